// The modal boxes and dialogs of the Win32 window: message boxes, the password dialog, the
// system's common item dialogs as choosers, and the waiting window.
// Before windows.h, whose macros take the names of its rotations.
#include "cipher/BitOps.h"

#include "gui/win32/Win32Window.h"
#include "platform/windows/WindowsText.h"

#include <shobjidl.h>

#include <memory>

namespace mv::gui::win32 {

namespace {

using platform::windows::Utf8OfWide;
using platform::windows::WideOfUtf8;

const std::wstring Title = L"Morvane";

// A wide copy of a secret that is overwritten before it is freed.
struct TWideSecret
{
    // Callers fill Text directly, either by aggregate initialisation or by assign. The destructor
    // wipes size() characters, so a buffer that still holds trailing nulls is wiped whole.
    std::wstring Text;
    ~TWideSecret()
    {
        // An empty string has no characters to overwrite, so SecureFill is called only when there
        // is text.
        if (!Text.empty())
            cipher::SecureFill(Text.data(), Text.size() * sizeof(wchar_t), 0);
    }
};

// ---- The password dialog -----------------------------------------------------------------------

struct TPasswordState
{
    // RunPasswordDialog owns this on its stack, and PasswordProc reaches it through GWLP_USERDATA.
    // Edit and Strength are the controls that PasswordProc reads and writes. Done ends the
    // dialog's message loop, and Accepted records whether OK ended it.
    const app::TPasswordDialog* Dialog = nullptr;
    HWND Edit = nullptr;
    HWND Strength = nullptr;
    bool Done = false;
    bool Accepted = false;
};

// A wiped wide buffer carries the text. length + 1 leaves room for the terminator that
// GetWindowTextW writes. The count actually copied, not the buffer size, bounds the conversion,
// and a count below zero is treated as zero, which gives an empty string.
std::string ControlText(HWND control)
{
    TWideSecret text;
    const int length = GetWindowTextLengthW(control);
    text.Text.assign(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.Text.data(), length + 1);
    return Utf8OfWide(text.Text.data(), static_cast<size_t>(std::max(0, copied)));
}

LRESULT CALLBACK PasswordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state stays null until RunPasswordDialog attaches it after making the controls, so
    // messages sent while the window is being built find no state.
    auto* state = reinterpret_cast<TPasswordState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        if (!state)
            break;
        // The OK and Cancel buttons send these ids, and so does IsDialogMessageW for Enter and
        // Escape. Either one ends the loop, but only IDOK marks the dialog accepted.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            state->Accepted = LOWORD(wParam) == IDOK;
            state->Done = true;
            return 0;
        }
        // Every edit of the field re-rates the typed text. The check on Strength keeps a dialog
        // without a strength label from calling Dialog->Strength.
        if (HIWORD(wParam) == EN_CHANGE && reinterpret_cast<HWND>(lParam) == state->Edit &&
            state->Strength) {
            std::string typed = ControlText(state->Edit);
            SetWindowTextW(state->Strength, WideOfUtf8(state->Dialog->Strength(typed)).c_str());
            cipher::SecureFill(typed.data(), typed.size(), 0);
        }
        return 0;
    // The close box only ends the loop. Accepted stays false, so the dialog returns no text.
    case WM_CLOSE:
        if (state)
            state->Done = true;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Child(HWND parent, const wchar_t* windowClass, const std::wstring& text, DWORD style,
           const app::TRect& rect, int id, HFONT font, DWORD exStyle = 0)
{
    // The control id travels in the hMenu argument, as child windows expect. Callers pass -1 for
    // controls that are never addressed by id.
    HWND child = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                                 rect.Left, rect.Top, rect.Width, rect.Height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    // TRUE makes the control redraw at once in the shared font.
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return child;
}

// A COM interface released when it goes.
template <class T> struct TReleaser
{
    void operator()(T* object) const { object->Release(); }
};
// Owns one reference, and destroying it calls Release. This way each early return in RunItemDialog
// releases every object obtained so far.
template <class T> using TCom = std::unique_ptr<T, TReleaser<T>>;

// "Description|pattern|Description|pattern" as the dialog's filter pairs.
std::vector<std::wstring> FilterParts(const std::string& filter)
{
    // "Text|*.txt|All|*.*" gives four parts, or two pairs. "A|*.a|B" gives three parts, and the
    // unpaired "B" is dropped. An empty filter gives one empty part, which is dropped, leaving
    // none.
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = filter.find('|', start);
        // On the last piece, bar is npos, and npos - start asks substr for the whole remainder of
        // the string.
        parts.push_back(WideOfUtf8(filter.substr(start, bar - start)));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    if (parts.size() % 2 != 0)
        parts.pop_back();
    return parts;
}

std::string ItemPath(IShellItem* item)
{
    PWSTR path = nullptr;
    // An item with no file system path gives an empty string, and callers skip empty paths.
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return {};
    std::string text = Utf8OfWide(path, wcslen(path));
    // The shell allocated the string, so it is freed with CoTaskMemFree after the conversion.
    CoTaskMemFree(path);
    return text;
}

// Runs a common item dialog of class with filter (for files) and options; the chosen items.
std::vector<std::string> RunItemDialog(HWND owner, const CLSID& dialogClass,
                                       const std::string& filter, FILEOPENDIALOGOPTIONS extra,
                                       const std::string& title = {})
{
    IFileDialog* created = nullptr;
    if (FAILED(
            CoCreateInstance(dialogClass, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&created))))
        return {};
    TCom<IFileDialog> dialog(created);
    // The dialog's own default flags are read first, so only the flags named here change.
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // No overwrite question and no default extension: the logic asks what it needs itself.
    options &= ~FOS_OVERWRITEPROMPT;
    // FOS_FORCEFILESYSTEM admits only items that have a file system path, which ItemPath can read.
    // FOS_NOCHANGEDIR leaves the process's current directory as it was. extra adds the caller's
    // flags.
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | extra);
    const std::vector<std::wstring> parts = FilterParts(filter);
    // Each spec points into the strings of parts, which stay alive until the function returns.
    std::vector<COMDLG_FILTERSPEC> specs;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        specs.push_back({parts[i].c_str(), parts[i + 1].c_str()});
    if (!specs.empty()) {
        dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
        // The type index counts from 1, so 1 selects the first pair.
        dialog->SetFileTypeIndex(1);
    }
    if (!title.empty())
        dialog->SetTitle(WideOfUtf8(title).c_str());
    // Show returns S_OK only when the user confirms a choice. A cancel or a failure gives an empty
    // result.
    if (dialog->Show(owner) != S_OK)
        return {};
    std::vector<std::string> chosen;
    // Only a multi-select open dialog is read as a list of results. Every other dialog yields its
    // single item through GetResult.
    if (extra & FOS_ALLOWMULTISELECT) {
        IFileOpenDialog* open = nullptr;
        if (FAILED(dialog->QueryInterface(IID_PPV_ARGS(&open))))
            return {};
        TCom<IFileOpenDialog> opened(open);
        IShellItemArray* results = nullptr;
        if (FAILED(opened->GetResults(&results)))
            return {};
        TCom<IShellItemArray> items(results);
        DWORD count = 0;
        // If GetCount fails, count stays 0 and the result is empty.
        items->GetCount(&count);
        for (DWORD i = 0; i < count; ++i) {
            IShellItem* item = nullptr;
            if (SUCCEEDED(items->GetItemAt(i, &item))) {
                // Each item is held so that it is released even when its path is empty and
                // skipped.
                TCom<IShellItem> held(item);
                if (std::string path = ItemPath(item); !path.empty())
                    chosen.push_back(std::move(path));
            }
        }
        return chosen;
    }
    IShellItem* item = nullptr;
    if (FAILED(dialog->GetResult(&item)))
        return {};
    TCom<IShellItem> held(item);
    if (std::string path = ItemPath(item); !path.empty())
        chosen.push_back(std::move(path));
    return chosen;
}

// Takes the vector by value, so the first path can be moved out. An empty choice, from a cancel or
// a failure, gives nullopt.
std::optional<std::string> One(std::vector<std::string> chosen)
{
    if (chosen.empty())
        return std::nullopt;
    return std::move(chosen.front());
}

const wchar_t* WaitClassName = L"MorvaneWaitWindow";

void RegisterClassOnce(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // The lookup succeeds once the class exists in this module, so repeated dialogs and a
    // re-created waiting window never register the class twice.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The system colour index plus one is the accepted way to give a class a system-colour
    // background brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

} // namespace

// ---- Message boxes -----------------------------------------------------------------------------

void TWin32Window::ShowMessage(app::TMessageKind kind, const std::string& text)
{
    // Plain keeps the icon at 0, which gives a box without an icon.
    UINT icon = 0;
    switch (kind) {
    case app::TMessageKind::Error:
        icon = MB_ICONERROR;
        break;
    case app::TMessageKind::Information:
        icon = MB_ICONINFORMATION;
        break;
    case app::TMessageKind::Warning:
        icon = MB_ICONWARNING;
        break;
    case app::TMessageKind::Plain:
        break;
    }
    MessageBoxW(window_, WideOfUtf8(text).c_str(), Title.c_str(), MB_OK | icon);
}

app::TAnswer TWin32Window::Confirm(const std::string& text)
{
    // Closing the box and a failed call land in the default branch, so anything but Yes or No
    // counts as Cancel.
    switch (MessageBoxW(window_, WideOfUtf8(text).c_str(), Title.c_str(),
                        MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return app::TAnswer::Yes;
    case IDNO:
        return app::TAnswer::No;
    default:
        return app::TAnswer::Cancel;
    }
}

app::TAnswer TWin32Window::AskYesNo(const std::string& text)
{
    // Any result other than IDYES, including a failed call, counts as No.
    return MessageBoxW(window_, WideOfUtf8(text).c_str(), Title.c_str(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES
               ? app::TAnswer::Yes
               : app::TAnswer::No;
}

// ---- The password dialog -----------------------------------------------------------------------

app::TTextExtent TWin32Window::DialogTextExtent(const std::string& text)
{
    // The text is measured in font_ on the main window's DC, and the previous font is restored
    // before the DC is released. The result is the text's width and height in pixels, in the same
    // font the dialog controls use.
    const std::wstring wide = WideOfUtf8(text);
    HDC context = GetDC(window_);
    HGDIOBJ previous = SelectObject(context, font_);
    SIZE size{};
    GetTextExtentPoint32W(context, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(context, previous);
    ReleaseDC(window_, context);
    return {size.cx, size.cy};
}

std::optional<std::string> TWin32Window::RunPasswordDialog(const app::TPasswordDialog& dialog)
{
    RegisterClassOnce(PasswordDialogClass, &PasswordProc);
    const app::TPasswordDialogLayout& layout = dialog.Layout;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    // The layout gives the client size. AdjustWindowRectEx grows it by the caption and borders of
    // these styles, so the client area comes out exactly ClientWidth by ClientHeight.
    RECT frame{0, 0, layout.ClientWidth, layout.ClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred on the main window.
    RECT owner{};
    GetWindowRect(window_, &owner);
    // For an owner spanning x from 100 to 900 and a dialog 300 wide, left = 100 + (800 - 300) / 2
    // = 350. A dialog wider than its owner starts to the left of the owner's edge.
    const int left = owner.left + (owner.right - owner.left - width) / 2;
    const int top = owner.top + (owner.bottom - owner.top - height) / 2;
    HWND box = CreateWindowExW(exStyle, PasswordDialogClass, WideOfUtf8(dialog.Caption).c_str(),
                               style, left, top, width, height, window_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!box)
        return std::nullopt;
    TPasswordState state;
    state.Dialog = &dialog;

    // The box's DC with font_ selected measures the prompt and gives the font's height for the
    // edit field.
    HDC context = GetDC(box);
    HGDIOBJ previous = SelectObject(context, font_);
    const std::wstring prompt = WideOfUtf8(dialog.Prompt);
    SIZE promptSize{};
    GetTextExtentPoint32W(context, prompt.c_str(), static_cast<int>(prompt.size()), &promptSize);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    SelectObject(context, previous);
    ReleaseDC(box, context);

    // The label is sized to exactly the measured prompt text.
    Child(box, L"STATIC", prompt, SS_LEFT | SS_NOPREFIX,
          {layout.PromptLeft, layout.PromptTop, promptSize.cx, promptSize.cy}, -1, font_);
    app::TRect edit = layout.Edit;
    // A layout height of 0 means the height comes from the font. For example, tmHeight 16 gives an
    // edit 24 high.
    if (edit.Height == 0)
        edit.Height = metrics.tmHeight + 8;
    state.Edit = Child(box, L"EDIT", L"", ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, edit,
                       PasswordEditId, font_, WS_EX_CLIENTEDGE);
    SendMessageW(state.Edit, EM_SETLIMITTEXT, static_cast<WPARAM>(layout.MaxLength), 0);
    // The strength label exists only when the dialog has a Strength callback, and PasswordProc
    // checks state.Strength before using it.
    if (dialog.Strength)
        state.Strength = Child(box, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, layout.Strength,
                               PasswordStrengthId, font_);
    Child(box, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, layout.Ok, IDOK, font_);
    Child(box, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, layout.Cancel, IDCANCEL, font_);
    // The state is attached only after every child exists. The SetWindowTextW just below then
    // raises EN_CHANGE with the state present, so the preset Value is already rated.
    SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    {
        // The wide copy of the preset value is wiped when this block ends.
        TWideSecret initial{WideOfUtf8(dialog.Value)};
        SetWindowTextW(state.Edit, initial.Text.c_str());
    }
    // Selecting the whole text means the first keystroke replaces the preset value.
    SendMessageW(state.Edit, EM_SETSEL, 0, -1);

    // Modal: the main window takes no input until the dialog is closed.
    const bool ownerEnabled = IsWindowEnabled(window_) != 0;
    EnableWindow(window_, FALSE);
    ShowWindow(box, SW_SHOW);
    ::SetFocus(state.Edit);
    MSG message;
    // The loop ends when Done is set, or when GetMessageW returns 0 for WM_QUIT (or below 0 on
    // error). IsDialogMessageW gives the box Tab, Enter and Escape handling.
    while (!state.Done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(box, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (!state.Done) // WM_QUIT: for the main loop
        PostQuitMessage(static_cast<int>(message.wParam));
    std::optional<std::string> result;
    // The text is read before the window is destroyed. A cancel leaves result empty.
    if (state.Accepted)
        result = ControlText(state.Edit);
    // The field's text goes with its window; overwrite it first.
    SetWindowTextW(state.Edit, L"");
    EnableWindow(window_, ownerEnabled);
    // Detaching the state first keeps messages sent during destruction away from a stack object
    // that is about to go out of scope.
    SetWindowLongPtrW(box, GWLP_USERDATA, 0);
    DestroyWindow(box);
    // Disabling the main window let activation move elsewhere, so the main window is activated
    // again.
    SetActiveWindow(window_);
    return result;
}

// ---- Choosers ----------------------------------------------------------------------------------

std::optional<std::string> TWin32Window::OpenFileDialog(const std::string& filter)
{
    // The file and its folder must exist. The first chosen path, or nothing on cancel, is
    // returned.
    return One(RunItemDialog(window_, CLSID_FileOpenDialog, filter,
                             FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST));
}

std::vector<std::string> TWin32Window::OpenFilesDialog(const std::string& filter)
{
    // All chosen paths are returned, and the vector is empty on cancel.
    return RunItemDialog(window_, CLSID_FileOpenDialog, filter,
                         FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_ALLOWMULTISELECT);
}

std::optional<std::string> TWin32Window::SaveFileDialog(const std::string& filter)
{
    // No extra flags are passed. Because RunItemDialog removes the overwrite prompt, an existing
    // file is returned without any question.
    return One(RunItemDialog(window_, CLSID_FileSaveDialog, filter, 0));
}

std::optional<std::string> TWin32Window::BrowseFolder(const std::string& prompt)
{
    // With an empty filter no file types are set, and the prompt becomes the dialog's title.
    return One(RunItemDialog(window_, CLSID_FileOpenDialog, {}, FOS_PICKFOLDERS, prompt));
}

// ---- The waiting window ------------------------------------------------------------------------

void TWin32Window::ShowWaitWindow(const std::string& caption, const std::string& fileName)
{
    // The window is created on the first call and reused afterwards, so later calls only change
    // its two texts.
    if (!waitWindow_) {
        // DefWindowProcW as the procedure gives the window no behaviour of its own.
        RegisterClassOnce(WaitClassName, &DefWindowProcW);
        const int width = Scaled(360), height = Scaled(80);
        RECT owner{};
        GetWindowRect(window_, &owner);
        waitWindow_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, WaitClassName,
                                      Title.c_str(), WS_POPUP | WS_BORDER,
                                      owner.left + (owner.right - owner.left - width) / 2,
                                      owner.top + (owner.bottom - owner.top - height) / 2, width,
                                      height, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The group box draws the frame and shows the caption as its title.
        waitCaption_ =
            Child(waitWindow_, L"BUTTON", L"", BS_GROUPBOX,
                  {Scaled(8), Scaled(4), width - Scaled(18), height - Scaled(14)}, -1, font_);
        // SS_PATHELLIPSIS shortens a path that is too long by putting an ellipsis in its middle.
        waitFileName_ =
            Child(waitWindow_, L"STATIC", L"", SS_CENTER | SS_NOPREFIX | SS_PATHELLIPSIS,
                  {Scaled(16), Scaled(30), width - Scaled(34), Scaled(20)}, -1, font_);
    }
    SetWindowTextW(waitCaption_, WideOfUtf8(caption).c_str());
    SetWindowTextW(waitFileName_, WideOfUtf8(fileName).c_str());
    // SW_SHOWNOACTIVATE shows the window without taking activation from the main window.
    // UpdateWindow then paints it at once instead of waiting for the message loop.
    ShowWindow(waitWindow_, SW_SHOWNOACTIVATE);
    UpdateWindow(waitWindow_);
}

void TWin32Window::HideWaitWindow()
{
    // The window is only hidden. The destructor destroys it.
    if (waitWindow_)
        ShowWindow(waitWindow_, SW_HIDE);
}

bool TWin32Window::WaitWindowShown() const
{
    // This is false before the first ShowWindow call creates the window.
    return waitWindow_ && IsWindowVisible(waitWindow_);
}

} // namespace mv::gui::win32
