// The Win32 window against the contract the headless and Qt windows keep, and what only the
// native window has: every control placed inside its region, a page's controls shown only on
// their page, the caption's shortcut mark, and the notifications of real input (a click on a
// check box, typing, a list's keys, Enter, the close request, the password dialog). Runs under
// Wine with its null display driver: windows are made and messages flow without a screen.
#include "gui/win32/Win32Window.h"
#include "tests/support/WindowContract.h"

#include <string>
#include <vector>

namespace mv::test {
namespace {

using Events = std::vector<std::string>;
using gui::win32::TWin32Window;

std::wstring ShownText(HWND control)
{
    wchar_t buffer[512];
    const int length = GetWindowTextW(control, buffer, 512);
    return std::wstring(buffer, static_cast<size_t>(length));
}

bool Shown(HWND control)
{
    return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The control's rectangle in the window's client coordinates.
RECT PlaceOf(const TWin32Window& window, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST(Win32Window, KeepsTheSameContract)
{
    TWin32Window window;
    CheckWindowContract(window);
}

TEST(Win32Window, PlacesEveryControlInItsRegion)
{
    TWin32Window window;
    RECT client{};
    GetClientRect(window.Handle(), &client);
    // Under Wine's null driver the DPI is 96: the designed size itself.
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 410);
    const RECT pages{102, 74, 102 + 492, 74 + 226};
    for (const app::TControlSpec& spec : app::MainControls()) {
        if (spec.Kind == app::TControlKind::Page)
            continue;
        HWND control = window.ControlHandle(spec.Name);
        ASSERT_NE(control, nullptr) << spec.Name;
        const RECT place = PlaceOf(window, control);
        const RECT& region = spec.Page == app::NoPage ? client : pages;
        EXPECT_GE(place.left, region.left) << spec.Name;
        EXPECT_GE(place.top, region.top) << spec.Name;
        EXPECT_LE(place.right, region.right) << spec.Name;
        // A drop-down list's height is that of its open list; its closed box stays inside.
        if (spec.Kind != app::TControlKind::ComboBox) {
            EXPECT_LE(place.bottom, region.bottom) << spec.Name;
        }
        EXPECT_GT(place.right - place.left, 0) << spec.Name;
    }
}

TEST(Win32Window, ShowsAPagesControlsOnlyOnItsPage)
{
    TWin32Window window;
    struct TCase
    {
        int Page;
        const char* OnIt;
        const char* Elsewhere;
    };
    const TCase cases[] = {
        {app::PageDecrypt, "edtDecInput", "edtEncInput"},
        {app::PageOptions, "chkAssociate", "lstTools"},
        {app::PageStatus, "lstJob", "chkAssociate"},
        {app::PageEncrypt, "chkEncCompress", "lstJob"},
    };
    for (const TCase& c : cases) {
        window.SetPageIndex(c.Page);
        EXPECT_TRUE(Shown(window.ControlHandle(c.OnIt))) << c.OnIt;
        EXPECT_FALSE(Shown(window.ControlHandle(c.Elsewhere))) << c.Elsewhere;
        EXPECT_TRUE(Shown(window.ControlHandle("btnStart"))) << "outside the pages";
    }
}

TEST(Win32Window, MarksTheShortcutLetterOnScreenOnly)
{
    TWin32Window window;
    struct TCase
    {
        const char* Text;
        char Letter;
        const wchar_t* Shown;
    };
    const TCase cases[] = {
        {"Save & go", 'g', L"Save && &go"}, {"Start", 's', L"&Start"}, {"Start", 0, L"Start"},
        {"Start", 'q', L"Start"},           {"A&B", 'b', L"A&&&B"},
    };
    for (const TCase& c : cases) {
        window.SetText("btnStart", c.Text);
        window.SetMnemonic("btnStart", c.Letter);
        EXPECT_EQ(ShownText(window.ControlHandle("btnStart")), c.Shown) << c.Text;
        EXPECT_EQ(window.Text("btnStart"), c.Text);
    }
}

TEST(Win32Window, ReportsTheUsersInput)
{
    TWin32Window window;
    TEventRecorder events;
    window.SetEvents(&events);

    // A click on a check box toggles it and reports.
    HWND compress = window.ControlHandle("chkEncCompress");
    SendMessageW(compress, BM_CLICK, 0, 0);
    EXPECT_TRUE(window.Checked("chkEncCompress"));
    EXPECT_EQ(SendMessageW(compress, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(compress, BM_CLICK, 0, 0);
    EXPECT_FALSE(window.Checked("chkEncCompress"));
    EXPECT_EQ(events.Take(), (Events{"click:chkEncCompress", "click:chkEncCompress"}));

    // A click on a button reports it; on a disabled one, nothing.
    HWND input = window.ControlHandle("btnEncInput");
    SendMessageW(input, BM_CLICK, 0, 0);
    window.SetEnabled("btnEncInput", false);
    SendMessageW(input, BM_CLICK, 0, 0);
    EXPECT_EQ(events.Take(), (Events{"click:btnEncInput"}));

    // Typing into an edit field reports each change.
    HWND edit = window.ControlHandle("edtEncInput");
    SendMessageW(edit, WM_CHAR, L'a', 0);
    SendMessageW(edit, WM_CHAR, 0x0103, 0); // ă: the text is UTF-8 inside
    EXPECT_EQ(window.Text("edtEncInput"), "a\xC4\x83");
    EXPECT_EQ(events.Take(), (Events{"change:edtEncInput", "change:edtEncInput"}));

    // The arrow key in a drop-down list is the user's choice: it reports; the program's index
    // did not.
    window.SetItems("edtSfxTarget", {"Windows", "Linux"});
    window.SetItemIndex("edtSfxTarget", 0);
    SendMessageW(window.ControlHandle("edtSfxTarget"), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(window.ItemIndex("edtSfxTarget"), 1);
    EXPECT_EQ(events.Take(), (Events{"change:edtSfxTarget"}));

    // A line chosen in a list box is its click.
    window.SetPageIndex(app::PageTools);
    events.Take();
    window.SetItems("lstTools", {"one", "two"});
    SendMessageW(window.ControlHandle("lstTools"), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(window.ItemIndex("lstTools"), 0);
    EXPECT_EQ(events.Take(), (Events{"click:lstTools"}));
    window.SetPageIndex(app::PageEncrypt);
    events.Take();

    // Enter in an edit field is its Return; on a button, its click.
    MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(window.HandleKeyboard(enter));
    MSG onButton{window.ControlHandle("btnStart"), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(window.HandleKeyboard(onButton));
    EXPECT_EQ(events.Take(), (Events{"return:edtEncInput", "click:btnStart"}));

    // The close request is Exit while the user could press it, and nothing while a job runs.
    window.SetWindowEnabled(false);
    SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
    window.ProcessMessages();
    EXPECT_TRUE(events.Take().empty());
    window.SetWindowEnabled(true);
    SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
    window.ProcessMessages();
    EXPECT_EQ(events.Take(), (Events{"click:btnExit"}));
    window.SetEvents(nullptr);
}

TEST(Win32Window, TakesAltWithALetter)
{
    TWin32Window window;
    window.Show(); // shortcuts reach shown controls only
    TEventRecorder events;
    window.SetEvents(&events);
    window.SetText("chkIncludeCRC", "Include CRC");
    window.SetMnemonic("chkIncludeCRC", 'r');
    window.SetText("Label2", "Input file");
    window.SetMnemonic("Label2", 'i');
    HWND from = window.ControlHandle("edtEncOutput");
    ::SetFocus(from);

    // A check box's letter toggles it; a label's gives its field the focus.
    const bool before = window.Checked("chkIncludeCRC");
    MSG altR{from, WM_SYSCHAR, 'r', 1 << 29, 0, {}};
    EXPECT_TRUE(window.HandleKeyboard(altR));
    EXPECT_NE(window.Checked("chkIncludeCRC"), before);
    EXPECT_EQ(events.Take(), (Events{"click:chkIncludeCRC"}));
    MSG altI{from, WM_SYSCHAR, 'i', 1 << 29, 0, {}};
    EXPECT_TRUE(window.HandleKeyboard(altI));
    EXPECT_EQ(GetFocus(), window.ControlHandle("edtEncInput"));
    // A control on a page not shown takes no shortcut.
    window.SetMnemonic("chkDecWipeInput", 'w');
    MSG altW{from, WM_SYSCHAR, 'W', 1 << 29, 0, {}};
    window.HandleKeyboard(altW);
    EXPECT_FALSE(window.Checked("chkDecWipeInput"));
    EXPECT_TRUE(events.Take().empty());
    window.SetEvents(nullptr);
}

// ---- The password dialog -----------------------------------------------------------------------

// What the "user" does once the dialog is up: type text (replacing the selected initial value)
// and press OK, or press Cancel.
struct TDialogScript
{
    std::wstring Typed;
    int Button = IDOK;
    bool Found = false;
    std::wstring StrengthShown;
};
TDialogScript* script = nullptr;

void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = FindWindowW(gui::win32::PasswordDialogClass, nullptr);
    if (!box || !IsWindowVisible(box))
        return;
    KillTimer(nullptr, timer);
    script->Found = true;
    HWND edit = GetDlgItem(box, gui::win32::PasswordEditId);
    for (wchar_t c : script->Typed)
        SendMessageW(edit, WM_CHAR, c, 0);
    script->StrengthShown = ShownText(GetDlgItem(box, gui::win32::PasswordStrengthId));
    PostMessageW(box, WM_COMMAND, script->Button, 0);
}

TEST(Win32Window, RunsThePasswordDialog)
{
    TWin32Window window;
    app::TPasswordDialog dialog;
    dialog.Caption = "Confirm";
    dialog.Prompt = "Retype the password:";
    dialog.Value = "old";
    dialog.Layout.ClientWidth = 300;
    dialog.Layout.ClientHeight = 120;
    dialog.Layout.PromptLeft = 8;
    dialog.Layout.PromptTop = 8;
    dialog.Layout.Edit = {8, 28, 284, 0};
    dialog.Layout.Strength = {8, 56, 284, 18};
    dialog.Layout.Ok = {140, 84, 70, 26};
    dialog.Layout.Cancel = {220, 84, 70, 26};
    dialog.Strength = [](const std::string& typed) {
        return "length " + std::to_string(typed.size());
    };

    struct TCase
    {
        std::wstring Typed;
        int Button;
        std::optional<std::string> Result;
        std::wstring Strength;
    };
    const TCase cases[] = {
        {L"s\u0103m", IDOK, "s\xC4\x83m", L"length 4"}, // typed over the selected "old"
        {L"", IDOK, "old", L"length 3"},                // nothing typed: the value as given
        {L"new", IDCANCEL, std::nullopt, L"length 3"},
    };
    for (const TCase& c : cases) {
        TDialogScript acting{c.Typed, c.Button, false, {}};
        script = &acting;
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, &ActOnDialog);
        const std::optional<std::string> result = window.RunPasswordDialog(dialog);
        KillTimer(nullptr, timer);
        script = nullptr;
        EXPECT_TRUE(acting.Found);
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(acting.StrengthShown, c.Strength);
        EXPECT_TRUE(IsWindowEnabled(window.Handle())) << "the main window takes input again";
        EXPECT_EQ(FindWindowW(gui::win32::PasswordDialogClass, nullptr), nullptr);
    }
}

} // namespace
} // namespace mv::test
