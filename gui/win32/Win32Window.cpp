// The window operations on the native controls, and the main window's messages.
#include "gui/win32/Win32Window.h"
#include "platform/windows/WindowsText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace mv::gui::win32 {

namespace {

using K = app::TControlKind;
using platform::windows::Utf8OfWide;
using platform::windows::WideOfUtf8;

// Control ids count up from this value. OnCommand subtracts it to index namesById_, so id 1003
// maps to namesById_[3].
constexpr int FirstControlId = 1000;
// Posted by WM_CLOSE: the Exit button's click runs after the close request, not inside it.
constexpr UINT ExitRequest = WM_APP + 1;

// The string is cut to the count actually copied, which drops the terminator slot.
std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(0, copied)));
    return Utf8OfWide(text);
}

// For these kinds the text lives in the native control, not in TControl::Text.
bool IsEdit(K kind)
{
    return kind == K::Edit || kind == K::ReadOnlyEdit || kind == K::PasswordEdit;
}

// The caption as a control shows it: "&" doubled (a literal ampersand), and one "&" before the
// first place of the shortcut letter.
std::wstring CaptionShown(const std::string& text, char mnemonic)
{
    std::string shown;
    // With no mnemonic, marked starts true, so only ampersands are doubled. The letter is matched
    // without regard to case, and a letter that never occurs adds no marker. For example, "Save &
    // go" with 's' becomes "&Save && go".
    bool marked = mnemonic == 0;
    for (char c : text) {
        if (!marked && std::tolower(static_cast<unsigned char>(c)) ==
                           std::tolower(static_cast<unsigned char>(mnemonic))) {
            shown += '&';
            marked = true;
        }
        shown += c;
        if (c == '&')
            shown += '&';
    }
    return WideOfUtf8(shown);
}

// A memo shows its lines with the system's line ends.
std::wstring MemoShown(const std::string& text)
{
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a bare "\n" gains a "\r", and an existing "\r\n" is kept. For example, "a\nb\r\nc"
        // becomes "a\r\nb\r\nc".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            shown += '\r';
        shown += text[i];
    }
    return WideOfUtf8(shown);
}

} // namespace

TWin32Window::TWin32Window()
{
    Build();
}

TWin32Window::~TWin32Window()
{
    // The waiting window is owned by window_ and is destroyed first.
    if (waitWindow_)
        DestroyWindow(waitWindow_);
    if (window_) {
        // No report of a close from here: the logic that would hear it may already be gone.
        events_ = nullptr;
        DestroyWindow(window_);
    }
    // The fonts and pictures are deleted only after the windows that drew with them are gone.
    if (font_)
        DeleteObject(font_);
    if (boldFont_)
        DeleteObject(boldFont_);
    for (auto& [name, control] : controls_)
        if (control.Picture)
            DeleteObject(control.Picture);
}

// ---- Finding controls --------------------------------------------------------------------------

TWin32Window::TControl& TWin32Window::Find(const std::string& name)
{
    // An unknown name throws std::logic_error rather than returning a dummy control.
    auto it = controls_.find(name);
    if (it == controls_.end())
        throw std::logic_error("no control named " + name);
    return it->second;
}

const TWin32Window::TControl& TWin32Window::Find(const std::string& name) const
{
    // The const overload reuses the non-const one, which only looks the control up.
    return const_cast<TWin32Window*>(this)->Find(name);
}

TWin32Window::TControl& TWin32Window::FindKind(const std::string& name,
                                               std::initializer_list<K> kinds)
{
    TControl& control = Find(name);
    // Asking a control for a property its kind lacks, such as Checked on a button, throws.
    if (std::find(kinds.begin(), kinds.end(), control.Spec->Kind) == kinds.end())
        throw std::logic_error("the control " + name + " has no such property");
    return control;
}

const TWin32Window::TControl& TWin32Window::FindKind(const std::string& name,
                                                     std::initializer_list<K> kinds) const
{
    return const_cast<TWin32Window*>(this)->FindKind(name, kinds);
}

HWND TWin32Window::ControlHandle(const std::string& control) const
{
    auto it = controls_.find(control);
    // Unlike Find, this returns nullptr for an unknown name instead of throwing.
    return it == controls_.end() ? nullptr : it->second.Handle;
}

// ---- Controls by name --------------------------------------------------------------------------

std::string TWin32Window::Text(const std::string& control) const
{
    const TControl& found = Find(control);
    // Edits are read live from the window. Other kinds return the stored text, before any
    // ampersand or line-end conversion.
    if (IsEdit(found.Spec->Kind))
        return WindowText(found.Handle);
    return found.Text;
}

void TWin32Window::ShowCaption(const TControl& control)
{
    if (!control.Handle)
        return;
    const std::wstring shown = control.Spec->Kind == K::Memo
                                   ? MemoShown(control.Text)
                                   : CaptionShown(control.Text, control.Mnemonic);
    SetWindowTextW(control.Handle, shown.c_str());
}

void TWin32Window::SetText(const std::string& control, const std::string& text)
{
    TControl& found = Find(control);
    if (IsEdit(found.Spec->Kind)) {
        // EN_CHANGE follows at once and reports the change (OnCommand).
        if (WindowText(found.Handle) != text)
            SetWindowTextW(found.Handle, WideOfUtf8(text).c_str());
        return;
    }
    // A page's caption is written again even when its text is unchanged. Every other kind skips an
    // identical text.
    if (found.Text == text && found.Spec->Kind != K::Page)
        return;
    found.Text = text;
    ShowCaption(found);
}

std::string TWin32Window::Hint(const std::string& control) const
{
    return Find(control).Hint;
}

void TWin32Window::SetHint(const std::string& control, const std::string& hint)
{
    Find(control).Hint = hint;
}

bool TWin32Window::Enabled(const std::string& control) const
{
    const TControl& found = Find(control);
    // The live state is read when a handle exists. Otherwise the stored flag answers.
    return found.Handle ? IsWindowEnabled(found.Handle) != 0 : found.Enabled;
}

void TWin32Window::SetEnabled(const std::string& control, bool enabled)
{
    TControl& found = Find(control);
    // The flag is stored even when there is no handle, so Enabled still answers correctly.
    found.Enabled = enabled;
    if (found.Handle)
        EnableWindow(found.Handle, enabled);
}

void TWin32Window::SetFocus(const std::string& control)
{
    if (HWND handle = Find(control).Handle)
        ::SetFocus(handle);
}

bool TWin32Window::Checked(const std::string& control) const
{
    // The cached flag answers, not the control. SetChecked keeps the two in step.
    return FindKind(control, {K::CheckBox, K::RadioButton}).Checked;
}

void TWin32Window::SetChecked(const std::string& control, bool checked)
{
    TControl& found = FindKind(control, {K::CheckBox, K::RadioButton});
    // An unchanged state sends no message and reports no click.
    if (found.Checked == checked)
        return;
    found.Checked = checked;
    SendMessageW(found.Handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (found.Spec->Kind == K::RadioButton) {
        if (!checked)
            return; // a radio button leaving its state reports nothing
        // The window's radio buttons form one group: the others leave theirs quietly.
        for (auto& [name, other] : controls_) {
            if (&other != &found && other.Spec->Kind == K::RadioButton && other.Checked) {
                other.Checked = false;
                SendMessageW(other.Handle, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
    }
    // A toggled check box and a newly checked radio button both report a click, and this happens
    // after the rest of the group has been cleared.
    ReportClick(control);
}

int TWin32Window::ItemIndex(const std::string& control) const
{
    const TControl& found = FindKind(control, {K::ComboBox, K::ListBox});
    const UINT message = found.Spec->Kind == K::ComboBox ? CB_GETCURSEL : LB_GETCURSEL;
    const auto index = static_cast<int>(SendMessageW(found.Handle, message, 0, 0));
    // Any negative result, such as CB_ERR or LB_ERR when nothing is selected, is returned as -1.
    return index < 0 ? -1 : index;
}

void TWin32Window::SetItemIndex(const std::string& control, int index)
{
    // Neither message notifies: the program's choice reports nothing.
    const TControl& found = FindKind(control, {K::ComboBox, K::ListBox});
    const UINT message = found.Spec->Kind == K::ComboBox ? CB_SETCURSEL : LB_SETCURSEL;
    // An index of -1 removes the selection.
    SendMessageW(found.Handle, message, static_cast<WPARAM>(index), 0);
}

std::vector<std::string> TWin32Window::Items(const std::string& control) const
{
    return FindKind(control, {K::ComboBox, K::ListBox}).Items;
}

void TWin32Window::SetItems(const std::string& control, const std::vector<std::string>& items)
{
    TControl& found = FindKind(control, {K::ComboBox, K::ListBox});
    const bool combo = found.Spec->Kind == K::ComboBox;
    // The native list and the cache are cleared together. Each item is then added through AddItem,
    // which keeps the two in step.
    SendMessageW(found.Handle, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    found.Items.clear();
    for (const std::string& item : items)
        AddItem(control, item);
}

void TWin32Window::AddItem(const std::string& control, const std::string& item)
{
    TControl& found = FindKind(control, {K::ComboBox, K::ListBox});
    const std::wstring text = WideOfUtf8(item);
    const bool combo = found.Spec->Kind == K::ComboBox;
    SendMessageW(found.Handle, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(text.c_str()));
    found.Items.push_back(item);
    if (!combo) // the job list keeps its newest line in view
        SendMessageW(found.Handle, LB_SETTOPINDEX, found.Items.size() - 1, 0);
}

int TWin32Window::Position(const std::string& control) const
{
    return static_cast<int>(
        SendMessageW(FindKind(control, {K::ProgressBar}).Handle, PBM_GETPOS, 0, 0));
}

void TWin32Window::SetPosition(const std::string& control, int position)
{
    // Out-of-range positions are clamped, so 130 becomes 100 and -5 becomes 0.
    SendMessageW(FindKind(control, {K::ProgressBar}).Handle, PBM_SETPOS,
                 static_cast<WPARAM>(std::clamp(position, 0, 100)), 0);
}

char TWin32Window::Mnemonic(const std::string& control) const
{
    return Find(control).Mnemonic;
}

void TWin32Window::SetMnemonic(const std::string& control, char letter)
{
    TControl& found = Find(control);
    // An unchanged letter skips rewriting the caption.
    if (found.Mnemonic == letter)
        return;
    found.Mnemonic = letter;
    ShowCaption(found);
}

void TWin32Window::Click(const std::string& control)
{
    TControl& found = Find(control);
    // Check boxes and radio buttons go through SetChecked, which reports the click itself. A radio
    // button that is already checked reports nothing.
    switch (found.Spec->Kind) {
    case K::CheckBox:
        SetChecked(control, !found.Checked);
        break;
    case K::RadioButton:
        SetChecked(control, true);
        break;
    default:
        ReportClick(control);
        break;
    }
}

void TWin32Window::ReportClick(const std::string& name)
{
    // While events_ is null, clicks are dropped. The destructor sets it to null.
    if (events_)
        events_->OnClick(name);
}

bool TWin32Window::Reachable(const std::string& name) const
{
    const TControl& found = Find(name);
    // A control is reachable when the main window is enabled, the control has a handle and is
    // enabled, and it belongs to no page or to the current page. Enter, the Alt shortcuts and the
    // close request all check this.
    return IsWindowEnabled(window_) && found.Handle && IsWindowEnabled(found.Handle) &&
           (found.Spec->Page == app::NoPage || found.Spec->Page == pageIndex_);
}

// ---- Pages and the whole window ----------------------------------------------------------------

void TWin32Window::SetPageIndex(int index)
{
    // An out-of-range index or the current index changes nothing and raises no OnShow.
    if (index < 0 || index >= app::PageCount || index == pageIndex_)
        return;
    pageIndex_ = index;
    for (auto& [name, control] : controls_)
        if (control.Handle && control.Spec->Page != app::NoPage)
            ShowWindow(control.Handle, control.Spec->Page == index ? SW_SHOWNA : SW_HIDE);
    if (events_)
        events_->OnShow(app::PageName(index));
}

void TWin32Window::SetShowHints(bool show)
{
    // This turns every hint of the one tooltip on or off together.
    SendMessageW(tooltip_, TTM_ACTIVATE, show ? TRUE : FALSE, 0);
}

void TWin32Window::SetWindowEnabled(bool enabled)
{
    EnableWindow(window_, enabled);
}

void TWin32Window::SetWindowVisible(bool visible)
{
    ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
}

void TWin32Window::Close()
{
    // A second call does nothing. OnClose runs before closed_ is set, and the window is hidden,
    // not destroyed.
    if (closed_)
        return;
    if (events_)
        events_->OnClose();
    closed_ = true;
    HideWaitWindow();
    ShowWindow(window_, SW_HIDE);
    // Only Run sets quitWhenClosed_, so a Close made before Run just hides the window.
    if (quitWhenClosed_)
        PostQuitMessage(0);
}

bool TWin32Window::HandleKeyboard(MSG& message)
{
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // Enter in an edit field is its Return; on a button, its click.
        for (auto& [name, control] : controls_) {
            // Only the control that received the key is considered. A key in any other window
            // falls through to the dialog handling.
            if (control.Handle != message.hwnd)
                continue;
            if (IsEdit(control.Spec->Kind)) {
                if (events_)
                    events_->OnReturn(name);
                // Enter in an edit is consumed even when no events_ listens.
                return true;
            }
            if (control.Spec->Kind == K::Button) {
                // Enter on an unreachable button is consumed without a click.
                if (Reachable(name))
                    ReportClick(name);
                return true;
            }
        }
    }
    // Alt with a letter arrives as WM_SYSCHAR. When no shortcut matches, the message goes on to
    // IsDialogMessageW.
    if (message.message == WM_SYSCHAR && PressAlt(static_cast<wchar_t>(message.wParam)))
        return true;
    // Tab and the arrows, as in a dialog.
    return IsDialogMessageW(window_, &message) != 0;
}

bool TWin32Window::PressAlt(wchar_t letter)
{
    // The shortcuts are the logic's (app/MainControls.h names each label's field), not the
    // dialog manager's guess from the order of the windows: the reachable control whose letter
    // it is is clicked, or its field takes the focus.
    if (letter > 0x7F)
        return false;
    // Passing through unsigned char keeps tolower from receiving a negative char.
    const auto lower = [](int c) { return std::tolower(static_cast<unsigned char>(c)); };
    for (const auto& [name, control] : controls_) {
        // The first reachable match in the order of controls_ wins.
        if (control.Mnemonic == 0 || lower(control.Mnemonic) != lower(letter) || !Reachable(name))
            continue;
        if (const char* field = app::MnemonicField(name)) {
            // When the label's field is unreachable, false sends the key on to IsDialogMessageW.
            if (!Reachable(field))
                return false;
            ::SetFocus(Find(field).Handle);
            return true;
        }
        ::SetFocus(control.Handle);
        // A control without a field takes the focus and is then clicked as Click defines.
        Click(name);
        return true;
    }
    return false;
}

void TWin32Window::ProcessMessages()
{
    MSG message;
    // The loop drains every message already queued and returns without waiting for more.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // For the loop that waits for it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!HandleKeyboard(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void TWin32Window::Show()
{
    // The window is centred on the work area, which leaves out the taskbar. A 600-wide window on a
    // work area from 0 to 1920 gets left = 660.
    HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT frame{};
    GetWindowRect(window_, &frame);
    // If the monitor information cannot be read, the window stays where it was.
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& area = info.rcWork;
        const int width = frame.right - frame.left, height = frame.bottom - frame.top;
        SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                     area.top + (area.bottom - area.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

int TWin32Window::Run()
{
    // The flag is set before the check, so a Close during Run posts the quit. A window that is
    // already closed returns 0 at once.
    quitWhenClosed_ = true;
    if (closed_)
        return 0;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!HandleKeyboard(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // After WM_QUIT, wParam holds the code given to PostQuitMessage.
    return static_cast<int>(message.wParam);
}

// ---- Messages ----------------------------------------------------------------------------------

LRESULT CALLBACK TWin32Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the earliest message carrying lpCreateParams, used here as the TWin32Window
    // pointer. Messages before it find no pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<TWin32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // window_ is set here so that OnMessage can use it during creation, before CreateWindowExW
        // returns.
        self->window_ = window;
    }
    auto* self = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

void TWin32Window::OnCommand(int id, int code)
{
    const int index = id - FirstControlId;
    // Ids outside the range of known controls, such as the -1 of unaddressed children, are
    // ignored.
    if (index < 0 || index >= static_cast<int>(namesById_.size()))
        return;
    const std::string& name = namesById_[static_cast<size_t>(index)];
    auto it = controls_.find(name);
    if (it == controls_.end())
        return; // a notification while the control is being made
    TControl& control = it->second;
    // A disabled control takes no click, whoever sends one (BM_CLICK clicks it regardless).
    if (code == BN_CLICKED && !IsWindowEnabled(control.Handle))
        return;
    switch (control.Spec->Kind) {
    case K::Button:
        if (code == BN_CLICKED)
            ReportClick(name);
        break;
    case K::CheckBox:
        // The toggle goes through SetChecked, which updates the flag, the check mark and the radio
        // group, and reports the click.
        if (code == BN_CLICKED)
            SetChecked(name, !control.Checked);
        break;
    case K::RadioButton:
        if (code == BN_CLICKED)
            SetChecked(name, true);
        break;
    case K::Edit:
    case K::ReadOnlyEdit:
    case K::PasswordEdit:
        // Read-only edits report changes too, including those made through SetText.
        if (code == EN_CHANGE && events_)
            events_->OnChange(name);
        break;
    case K::ComboBox:
        if (code == CBN_SELCHANGE && events_)
            events_->OnChange(name);
        break;
    case K::ListBox:
        // A change of selection counts as a click, and a double click is reported separately.
        if (code == LBN_SELCHANGE)
            ReportClick(name);
        else if (code == LBN_DBLCLK && events_)
            events_->OnDoubleClick(name);
        break;
    case K::Image:
        if (code == STN_CLICKED)
            ReportClick(name);
        else if (code == STN_DBLCLK && events_)
            events_->OnDoubleClick(name);
        break;
    default:
        break;
    }
}

void TWin32Window::DrawPicture(const DRAWITEMSTRUCT& item) const
{
    // The background is filled for every owner-drawn item, even one with no picture.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    for (const auto& [name, control] : controls_) {
        if (control.Handle != item.hwndItem || !control.Picture)
            continue;
        BITMAP bitmap{};
        GetObjectW(control.Picture, sizeof bitmap, &bitmap);
        HDC source = CreateCompatibleDC(item.hDC);
        HGDIOBJ old = SelectObject(source, control.Picture);
        // AC_SRC_ALPHA blends by each pixel's own alpha, which AlphaBlend treats as premultiplied.
        // The picture is stretched to the item's rectangle.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(item.hDC, item.rcItem.left, item.rcItem.top,
                   item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top,
                   source, 0, 0, bitmap.bmWidth, bitmap.bmHeight, blend);
        SelectObject(source, old);
        DeleteDC(source);
    }
}

LRESULT TWin32Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // An lParam of 0 means the command came from a menu or an accelerator, not from a control,
        // and it is ignored.
        if (lParam != 0)
            OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TTN_GETDISPINFOW) {
            // The hint of the control the pointer rests on, kept alive while it shows.
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            for (auto& [name, control] : controls_) {
                // The tool's id is compared with the control's handle. HintShown keeps the wide
                // text alive after this message returns, for as long as the tooltip reads it.
                if (reinterpret_cast<UINT_PTR>(control.Handle) == header->idFrom) {
                    control.HintShown = WideOfUtf8(control.Hint);
                    info->lpszText = control.HintShown.data();
                    break;
                }
            }
            return 0;
        }
        break;
    }
    case WM_DRAWITEM:
        DrawPicture(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        // TRUE tells Windows the item was drawn.
        return TRUE;
    case WM_CLOSE:
        // The close box or Alt+F4: Exit when the user could press it, that is when no job runs;
        // ignored otherwise.
        if (Reachable("btnExit"))
            PostMessageW(window_, ExitRequest, 0, 0);
        return 0;
    case ExitRequest:
        // Reachability is checked again when the request arrives, because things may have changed
        // since it was posted. closed_ stops a click after Close.
        if (!closed_ && Reachable("btnExit"))
            ReportClick("btnExit");
        return 0;
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(wParam);
        std::vector<std::string> paths;
        // Index 0xFFFFFFFF asks for the number of files. The per-file length leaves out the
        // terminator, so the buffer gets one more character and is then cut back.
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(length + 1, L'\0');
            DragQueryFileW(drop, i, path.data(), length + 1);
            path.resize(length);
            paths.push_back(Utf8OfWide(path));
        }
        // The drop handle is always freed. Drops that arrive while the window is disabled are then
        // ignored.
        DragFinish(drop);
        if (IsWindowEnabled(window_) && !paths.empty() && events_)
            events_->OnDrop(paths);
        return 0;
    }
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: fonts and places follow, in the rectangle Windows
        // suggests.
        dpi_ = HIWORD(wParam);
        ApplyFonts();
        PlaceControls();
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // Only the suggested top-left corner is applied. SWP_NOSIZE keeps the window's current
        // size.
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        // Clearing the user data sends later messages, such as WM_NCDESTROY, to DefWindowProcW.
        // Setting window_ to null tells the destructor there is nothing left to destroy.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        window_ = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace mv::gui::win32
