/*
 * Runs a modal popup for a tool's controls and a clipboard copy that expires. The constructor
 * registers the window class in the tool's own module, reads the screen's dpi, makes the message
 * and fixed fonts, and creates a window centred over the parent. It passes this to the window so
 * Procedure can route messages to Handle. Add and the other helpers work on children by id. Run
 * disables the parent and loops until Close sets closed or WM_QUIT arrives; Pump drains messages
 * during long work. CopyForAWhile shares clearTimer and copiedSequence with ClearClipboard, so
 * only one pending clear exists at a time.
 */
#include "plugins/win32/ToolWindow.h"

#include <commctrl.h>

#include <cstring>

namespace mv::plugins::win32 {

namespace {

constexpr const wchar_t* ClassName = L"MorvaneToolWindow";

// The module this code is linked into (the tool's DLL).
HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    // FROM_ADDRESS with a function of this code yields the module that contains it.
    // UNCHANGED_REFCOUNT means no FreeLibrary is owed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// clearTimer is the one pending clipboard timer (0 for none). copiedSequence is the clipboard's
// sequence number right after the last copy.
UINT_PTR clearTimer = 0;
DWORD copiedSequence = 0;

void CALLBACK ClearClipboard(HWND, UINT, UINT_PTR timer, DWORD)
{
    // This is a thread timer with no window; it is killed first so it fires once.
    KillTimer(nullptr, timer);
    clearTimer = 0;
    // Something copied since is the user's own and stays.
    if (GetClipboardSequenceNumber() != copiedSequence || !OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    CloseClipboard();
}

void SetClipboardBytes(UINT format, const void* bytes, size_t count)
{
    // Clipboard data must be movable global memory. Once SetClipboardData succeeds the system owns
    // it, so it is freed only on failure.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, count);
    if (!memory)
        return;
    std::memcpy(GlobalLock(memory), bytes, count);
    GlobalUnlock(memory);
    if (!SetClipboardData(format, memory))
        GlobalFree(memory);
}

} // namespace

HWND ParentWindow(const MorvaneApplication* application)
{
    // The result is nullptr when application, its window or its toolkit name is missing, or when
    // the toolkit is not Win32.
    if (!application || !application->ParentWindow || !application->WindowToolkit ||
        std::strcmp(application->WindowToolkit, MORVANE_TOOLKIT_WIN32) != 0)
        return nullptr;
    return static_cast<HWND>(application->ParentWindow);
}

std::wstring Wide(const std::string& utf8)
{
    // The first call counts wide characters and the second fills them. Empty input gives a count
    // of 0 and an empty string.
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), count);
    return wide;
}

std::string Utf8(const std::wstring& wide)
{
    // The same two passes as Wide, in the other direction.
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), count,
                        nullptr, nullptr);
    return utf8;
}

TToolWindow::TToolWindow(HWND parentWindow, const std::string& title, int width, int height)
    : parent(parentWindow)
{
    // The arrows and the progress bar are common controls, whatever the host registered.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TToolWindow::Procedure;
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_BTNFACE + 1 is Win32's way to give a system colour as a class brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName;
    RegisterClassExW(&windowClass); // already there when a copy pinned the library: the same one

    HDC screen = GetDC(nullptr);
    // At 150 % scaling LOGPIXELSY is 144, so Scaled(100) is MulDiv(100, 144, 96) = 150.
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // Both fonts belong to this object and are deleted in the destructor.
    font = CreateFontIndirectW(&metrics.lfMessageFont);
    LOGFONTW fixed = metrics.lfMessageFont;
    fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    // Keeps the message font's size and weight; only the pitch and face name change.
    wcscpy(fixed.lfFaceName, L"Consolas");
    fixedFont = CreateFontIndirectW(&fixed);

    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP | WS_CLIPCHILDREN;
    RECT frame{0, 0, Scaled(width), Scaled(height)};
    // The client size is grown to the outer frame size, so width and height mean the client area.
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    // Centred over the program's window, or the screen.
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent)
        GetWindowRect(parent, &over);
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;
    // Centring example: over spans 0–1920 and the frame is 600 wide, so left = (1920 − 600) / 2 =
    // 660. this goes to WM_NCCREATE as lpCreateParams.
    window =
        CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, ClassName, Wide(title).c_str(),
                        style, over.left + (over.right - over.left - frameWidth) / 2,
                        over.top + (over.bottom - over.top - frameHeight) / 2, frameWidth,
                        frameHeight, parent, nullptr, ThisModule(), this);
}

TToolWindow::~TToolWindow()
{
    // window is nullptr if creation failed.
    if (window)
        DestroyWindow(window);
    DeleteObject(font);
    DeleteObject(fixedFont);
    // A library that is let go must not leave its class behind; a pinned one keeps it.
    UnregisterClassW(ClassName, ThisModule());
}

HWND TToolWindow::Add(const wchar_t* className, const std::string& text, DWORD style, int x, int y,
                      int width, int height, int id)
{
    // Only EDIT controls get the sunken client edge.
    const DWORD extended = std::wcscmp(className, L"EDIT") == 0 ? WS_EX_CLIENTEDGE : 0;
    HWND control =
        CreateWindowExW(extended, className, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                        Scaled(x), Scaled(y), Scaled(width), Scaled(height), window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
    // Without WM_SETFONT a control would draw in the system font, not the message font.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

std::string TToolWindow::Text(int id) const
{
    HWND control = Control(id);
    // The +1 is for the terminating zero; the string is then cut to the count actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), text.size())));
    return Utf8(text);
}

void TToolWindow::SetText(int id, const std::string& text)
{
    SetWindowTextW(Control(id), Wide(text).c_str());
}

bool TToolWindow::Checked(int id) const
{
    return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TToolWindow::SetChecked(int id, bool checked)
{
    SendMessageW(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TToolWindow::Enable(int id, bool enabled)
{
    EnableWindow(Control(id), enabled);
}

void TToolWindow::UseFixedFont(int id)
{
    SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont), TRUE);
}

void TToolWindow::SetTextColour(int id, COLORREF textColour)
{
    // Only one control is coloured at a time; a later call replaces the earlier id. The
    // invalidation makes the control repaint, which sends WM_CTLCOLORSTATIC.
    colouredId = id;
    colour = textColour;
    InvalidateRect(Control(id), nullptr, TRUE);
}

void TToolWindow::Run()
{
    // The parent is disabled so the user cannot use the program's window while the tool is open.
    if (parent)
        EnableWindow(parent, FALSE);
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (!closed) {
        // GetMessageW returns -1 on error and 0 on WM_QUIT.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: its loop gets the quit again.
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // IsDialogMessageW supplies Tab, Enter and Escape, with WS_EX_CONTROLPARENT on the window.
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The parent is enabled and activated before this window is hidden, so it, rather than another
    // program, becomes active.
    if (parent) {
        EnableWindow(parent, TRUE);
        SetActiveWindow(parent);
    }
    // The window is hidden, not destroyed; the destructor destroys it.
    ShowWindow(window, SW_HIDE);
}

void TToolWindow::Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is reposted for the program and closed is set, so Run's loop ends once the long
        // work returns.
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            closed = true;
            return;
        }
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void TToolWindow::Close()
{
    // Close only sets the flag; Run's loop stops after the current message returns.
    closed = true;
}

LRESULT CALLBACK TToolWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message that carries lpCreateParams. Earlier messages find no
    // pointer in GWLP_USERDATA and go to DefWindowProcW. Setting window here lets Handle work
    // before CreateWindowExW returns.
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<TToolWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TToolWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->Handle(message, wParam, lParam)
                : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TToolWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // An empty OnCommand counts as unhandled.
        const bool handled = OnCommand && OnCommand(id, HIWORD(wParam));
        if (id == IDCANCEL && !handled)
            Close();
        return 0;
    }
    case WM_CLOSE:
        // The close box goes through IDCANCEL, so OnCommand can refuse it the same way as Escape.
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
        return 0;
    case DM_GETDEFID:
        // This tells IsDialogMessageW which button Enter presses; DC_HASDEFID marks the id as
        // valid, and 0 means no default.
        return defaultButton ? MAKELRESULT(defaultButton, DC_HASDEFID) : 0;
    case WM_CTLCOLORSTATIC:
        if (colouredId && reinterpret_cast<HWND>(lParam) == Control(colouredId)) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, colour);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            // The brush comes from GetSysColorBrush, a system brush that is never deleted here.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void CopyForAWhile(HWND owner, const std::string& text, unsigned milliseconds)
{
    // If another window holds the clipboard, nothing is copied and no timer starts.
    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    const std::wstring wide = Wide(text);
    // The size counts the terminating zero: "abc" is 4 wide characters, or 8 bytes.
    SetClipboardBytes(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    // Kept out of the clipboard's history and of other machines' clipboards.
    SetClipboardBytes(RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"), "",
                      1);
    // A DWORD of 0 in these two formats says no to history and cloud upload.
    const DWORD no = 0;
    SetClipboardBytes(RegisterClipboardFormatW(L"CanIncludeInClipboardHistory"), &no, sizeof no);
    SetClipboardBytes(RegisterClipboardFormatW(L"CanUploadToCloudClipboard"), &no, sizeof no);
    CloseClipboard();
    // The sequence number is read after CloseClipboard, so ClearClipboard matches it only if
    // nothing changed the clipboard since.
    copiedSequence = GetClipboardSequenceNumber();
    // The timer's code is in this library: it stays loaded until the process ends.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&ClearClipboard), &pinned);
    // A new copy restarts the timer, so only the last copy's delay counts.
    if (clearTimer)
        KillTimer(nullptr, clearTimer);
    // A thread timer fires only while this thread takes messages, through Run, Pump or the
    // program's own loop.
    clearTimer = SetTimer(nullptr, 0, milliseconds, &ClearClipboard);
}

} // namespace mv::plugins::win32
