// The controls of the main window and where they sit: a client area of 600 x 410 pixels at 96
// dots per inch, every control at fixed coordinates (the Qt window's places), scaled to the
// monitor's DPI. Controls are children of the main window itself, group boxes included (a
// control inside a group box would send its notifications to the box); a page's controls are
// shown only while it is the selected page. Creation order is the tab order, so every label
// comes just before the field its shortcut gives the focus to.
#include "gui/win32/Win32Window.h"
#include "platform/windows/WindowsText.h"

#include <commctrl.h>

#include <stdexcept>

namespace mv::gui::win32 {

namespace {

using K = app::TControlKind;

constexpr int PageLeft = 102, PageTop = 74; // the page area's corner in the window
constexpr int FirstControlId = 1000;

enum TAlign : DWORD
{
    Left = SS_LEFT,
    Centre = SS_CENTER,
    Right = SS_RIGHT
};

struct TPlacement
{
    const char* Name;
    int Page; // app::NoPage: window coordinates; otherwise coordinates inside the page area
    TPlace Place;
    DWORD Align = Left;
};

// clang-format off
constexpr TPlacement Placements[] = {
    {"Image2", app::NoPage, {6, 6, 300, 33}},
    {"btnOptions", app::NoPage, {334, 2, 65, 41}},
    {"btnHelp", app::NoPage, {400, 2, 65, 41}},
    {"btnAbout", app::NoPage, {466, 2, 65, 41}},
    {"btnExit", app::NoPage, {532, 2, 65, 41}},
    {"btnEncrypt", app::NoPage, {6, 50, 89, 57}},
    {"btnDecrypt", app::NoPage, {6, 111, 89, 57}},
    {"btnTools", app::NoPage, {6, 172, 89, 57}},
    {"btnStatus", app::NoPage, {6, 235, 89, 22}},
    {"Image1", app::NoPage, {6, 264, 89, 58}},
    {"lblDesignedFor", app::NoPage, {0, 324, 101, 40}, Centre},
    {"lblTopCaption", app::NoPage, {110, 50, 476, 22}},
    // The encrypt page.
    {"Label4", app::PageEncrypt, {4, 2, 484, 28}},
    {"Label2", app::PageEncrypt, {4, 31, 300, 16}},
    {"edtEncInput", app::PageEncrypt, {4, 47, 384, 22}},
    {"btnEncInput", app::PageEncrypt, {394, 47, 94, 22}},
    {"Label3", app::PageEncrypt, {4, 72, 300, 16}},
    {"edtEncOutput", app::PageEncrypt, {4, 88, 384, 22}},
    {"btnEncOutput", app::PageEncrypt, {394, 88, 94, 22}},
    {"GroupBox2", app::PageEncrypt, {4, 114, 484, 110}},
    {"chkEncCompress", app::PageEncrypt, {12, 132, 230, 19}},
    {"chkEncWipeInput", app::PageEncrypt, {12, 151, 230, 19}},
    {"chkEncTestOutput", app::PageEncrypt, {12, 170, 230, 19}},
    {"chkIncludePass", app::PageEncrypt, {248, 132, 236, 19}},
    {"chkIncludeCRC", app::PageEncrypt, {248, 151, 236, 19}},
    {"chkEncSelfExtract", app::PageEncrypt, {248, 170, 236, 19}},
    {"Label14", app::PageEncrypt, {266, 196, 80, 19}},
    {"edtSfxTarget", app::PageEncrypt, {348, 193, 130, 21}},
    // The decrypt page.
    {"Label9", app::PageDecrypt, {4, 4, 484, 30}},
    {"Label10", app::PageDecrypt, {4, 36, 300, 16}},
    {"edtDecInput", app::PageDecrypt, {4, 53, 384, 22}},
    {"btnDecInput", app::PageDecrypt, {394, 53, 94, 22}},
    {"Label11", app::PageDecrypt, {4, 80, 300, 16}},
    {"edtDecOutput", app::PageDecrypt, {4, 97, 384, 22}},
    {"btnDecOutput", app::PageDecrypt, {394, 97, 94, 22}},
    {"GroupBox6", app::PageDecrypt, {4, 126, 484, 73}},
    {"chkDecWipeInput", app::PageDecrypt, {12, 148, 466, 20}},
    {"chkDecTestOutput", app::PageDecrypt, {12, 171, 466, 20}},
    {"Label15", app::PageDecrypt, {4, 208, 146, 18}},
    {"edtPasswordReading", app::PageDecrypt, {152, 205, 336, 21}},
    // The tools page.
    {"GroupBox3", app::PageTools, {8, 2, 476, 192}},
    {"edtTools", app::PageTools, {18, 24, 456, 52}},
    {"lstTools", app::PageTools, {18, 82, 456, 102}},
    {"edtToolsExt", app::PageTools, {8, 198, 476, 26}},
    // The options page: three rows of lists, then the program's options.
    {"GroupBox4", app::PageOptions, {8, 0, 476, 86}},
    {"Label1", app::PageOptions, {18, 19, 140, 18}},
    {"edtAlgorithm", app::PageOptions, {160, 16, 314, 21}},
    {"Label12", app::PageOptions, {18, 41, 140, 18}},
    {"edtCipherMode", app::PageOptions, {160, 38, 314, 21}},
    {"Label13", app::PageOptions, {18, 63, 180, 18}},
    {"edtCodePage", app::PageOptions, {200, 60, 274, 21}},
    {"GroupBox5", app::PageOptions, {8, 88, 476, 138}},
    {"Label7", app::PageOptions, {18, 107, 140, 18}},
    {"edtLanguage", app::PageOptions, {160, 104, 126, 21}},
    {"btnUpdate", app::PageOptions, {298, 103, 176, 23}},
    {"chkAssociate", app::PageOptions, {16, 128, 458, 18}},
    {"chkShowHint", app::PageOptions, {16, 146, 458, 18}},
    {"chk3PassWipe", app::PageOptions, {16, 164, 458, 18}},
    {"FlatRadioButton1", app::PageOptions, {18, 183, 170, 18}},
    {"FlatRadioButton2", app::PageOptions, {198, 183, 200, 18}},
    {"edtTempPath", app::PageOptions, {18, 202, 356, 20}},
    {"btnTempPath", app::PageOptions, {382, 202, 92, 20}},
    // The about page: centred, 441 pixels wide.
    {"lblVersion", app::PageAbout, {25, 8, 441, 18}, Centre},
    {"Label5", app::PageAbout, {25, 30, 441, 18}, Centre},
    {"btnURL", app::PageAbout, {85, 54, 321, 22}},
    {"lblCoding", app::PageAbout, {25, 84, 441, 18}, Centre},
    {"lblUsedMemory", app::PageAbout, {25, 106, 441, 18}, Centre},
    {"lblDisclaimer", app::PageAbout, {25, 134, 441, 88}, Centre},
    // The status page.
    {"lblTask", app::PageStatus, {8, 2, 476, 28}, Centre},
    {"ProgressBar1", app::PageStatus, {8, 33, 400, 18}},
    {"btnStop", app::PageStatus, {414, 31, 70, 22}},
    {"lblBatch", app::PageStatus, {8, 54, 120, 16}},
    {"ProgressBar2", app::PageStatus, {130, 55, 278, 14}},
    {"lblElapsed", app::PageStatus, {8, 73, 232, 17}},
    {"lblRemaining", app::PageStatus, {8, 91, 232, 17}},
    {"lblSpeed", app::PageStatus, {252, 73, 232, 17}},
    {"lblRate", app::PageStatus, {252, 91, 232, 17}},
    {"lstJob", app::PageStatus, {8, 111, 476, 111}},
    // The password group under the pages, and the bar at the bottom.
    {"GroupBox1", app::NoPage, {102, 304, 492, 62}},
    {"lblStrength", app::NoPage, {112, 312, 330, 17}, Right},
    {"edtPassword", app::NoPage, {112, 330, 330, 22}},
    {"btnStart", app::NoPage, {452, 324, 132, 32}},
    {"DownBar", app::NoPage, {0, 388, 600, 20}, Centre},
};
// clang-format on

const wchar_t* WindowClassName = L"MorvaneMainWindow";

} // namespace

void TWin32Window::Create(const char* name, TPlace place, DWORD extraStyle)
{
    const app::TControlSpec* spec = app::FindControl(name);
    if (!spec)
        throw std::logic_error(std::string("no control named ") + name);
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD;
    DWORD exStyle = 0;
    switch (spec->Kind) {
    case K::Button:
        windowClass = L"BUTTON";
        style |= BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP;
        break;
    case K::Label:
        style |= extraStyle;
        break;
    case K::GroupBox:
        windowClass = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
    case K::Edit:
    case K::ReadOnlyEdit:
    case K::PasswordEdit:
        windowClass = L"EDIT";
        exStyle = WS_EX_CLIENTEDGE;
        style |= ES_AUTOHSCROLL | WS_TABSTOP;
        if (spec->Kind == K::ReadOnlyEdit)
            style |= ES_READONLY;
        if (spec->Kind == K::PasswordEdit)
            style |= ES_PASSWORD;
        break;
    case K::CheckBox:
        // The plain kind: the window changes the state itself, and reports every change.
        windowClass = L"BUTTON";
        style |= BS_CHECKBOX | BS_MULTILINE | WS_TABSTOP;
        break;
    case K::RadioButton:
        windowClass = L"BUTTON";
        style |= BS_RADIOBUTTON | WS_TABSTOP;
        break;
    case K::ComboBox:
        windowClass = WC_COMBOBOXW;
        style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
        place.Height = 220; // the height of the open list
        break;
    case K::ListBox:
        windowClass = WC_LISTBOXW;
        exStyle = WS_EX_CLIENTEDGE;
        style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
        break;
    case K::Memo:
        windowClass = L"EDIT";
        style |= ES_MULTILINE | ES_READONLY | WS_VSCROLL;
        break;
    case K::ProgressBar:
        windowClass = PROGRESS_CLASSW;
        break;
    case K::Image:
        // Drawn by the window (DrawPicture); the place takes clicks.
        style |= SS_NOTIFY | SS_OWNERDRAW;
        break;
    case K::Page:
        break;
    }
    const int id = FirstControlId + static_cast<int>(namesById_.size());
    namesById_.emplace_back(name);
    TControl control;
    control.Spec = spec;
    control.Place = place;
    control.Checked = spec->Checked;
    control.Enabled = spec->Enabled;
    if (spec->Kind != K::Page) {
        control.Handle = CreateWindowExW(exStyle, windowClass, L"", style, 0, 0, 0, 0, window_,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                         GetModuleHandleW(nullptr), nullptr);
        if (!control.Handle)
            throw std::runtime_error(std::string("cannot create the control ") + name + ": " +
                                     platform::windows::ReasonOf(GetLastError()));
        if (spec->Kind == K::ProgressBar)
            SendMessageW(control.Handle, PBM_SETRANGE32, 0, 100);
        // The banner and the logo, from the program's resources (gui/win32/pictures, written
        // from the Qt window's SVG files); a program without them draws the place empty.
        if (spec->Kind == K::Image)
            control.Picture = static_cast<HBITMAP>(
                LoadImageW(GetModuleHandleW(nullptr),
                           MAKEINTRESOURCEW(std::string_view(name) == "Image2" ? BannerPictureId
                                                                               : LogoPictureId),
                           IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        if (spec->Kind == K::CheckBox || spec->Kind == K::RadioButton)
            SendMessageW(control.Handle, BM_SETCHECK, spec->Checked ? BST_CHECKED : BST_UNCHECKED,
                         0);
        EnableWindow(control.Handle, spec->Enabled);
        if (spec->Page == app::NoPage || spec->Page == app::PageEncrypt)
            ShowWindow(control.Handle, SW_SHOWNA);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(control.Handle);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    controls_[name] = std::move(control);
    if (spec->Text)
        SetText(name, spec->Text);
}

void TWin32Window::Build()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &TWin32Window::WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = WindowClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered)
        throw std::runtime_error("cannot register the main window's class");
    // A fixed, titled window: no maximise box and no sizing border.
    // Not WS_CLIPCHILDREN: the group boxes are siblings over their controls and paint no
    // background of their own, so the window paints under them.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    window_ = CreateWindowExW(WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, WindowClassName,
                              platform::windows::WideOfUtf8(app::WindowCaption).c_str(), style,
                              CW_USEDEFAULT, CW_USEDEFAULT, 600, 410, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (!window_)
        throw std::runtime_error("cannot create the main window: " +
                                 platform::windows::ReasonOf(GetLastError()));
    // The monitor's DPI (Windows 10 1607 and later; before that the system's).
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    const auto dpiForWindow = reinterpret_cast<TGetDpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (dpiForWindow) {
        dpi_ = dpiForWindow(window_);
    } else {
        HDC screen = GetDC(window_);
        dpi_ = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(window_, screen);
    }
    if (dpi_ == 0)
        dpi_ = 96;
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
    SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);

    for (int index = 0; index < app::PageCount; ++index)
        Create(app::PageName(index), {}, 0);
    for (const TPlacement& placement : Placements) {
        TPlace place = placement.Place;
        if (placement.Page != app::NoPage) {
            place.Left += PageLeft;
            place.Top += PageTop;
        }
        Create(placement.Name, place, placement.Align);
    }
    // Every control of the table has its place: a control missing here would be one the logic
    // sets and the user never sees.
    for (const app::TControlSpec& spec : app::MainControls())
        if (!controls_.count(spec.Name))
            throw std::logic_error(std::string("no place for the control ") + spec.Name);
    ApplyFonts();
    PlaceControls();
}

void TWin32Window::ApplyFonts()
{
    // The system's message font at the window's DPI (Windows 10 1607 and later say it for any
    // DPI; before that, the system DPI's font is scaled).
    using TSystemParametersForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    const auto forDpi = reinterpret_cast<TSystemParametersForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_)) {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        HDC screen = GetDC(nullptr);
        const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        metrics.lfMessageFont.lfHeight =
            MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi_), systemDpi);
    }
    if (font_)
        DeleteObject(font_);
    if (boldFont_)
        DeleteObject(boldFont_);
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    LOGFONTW bold = metrics.lfMessageFont;
    bold.lfWeight = FW_BOLD;
    boldFont_ = CreateFontIndirectW(&bold);
    for (auto& [name, control] : controls_) {
        if (!control.Handle)
            continue;
        const bool isBold = name == "lblVersion" || name == "Label5";
        SendMessageW(control.Handle, WM_SETFONT,
                     reinterpret_cast<WPARAM>(isBold ? boldFont_ : font_), TRUE);
    }
    if (tooltip_)
        SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

void TWin32Window::PlaceControls()
{
    using TAdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    const auto adjust = reinterpret_cast<TAdjustForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    RECT frame{0, 0, Scaled(600), Scaled(410)};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    if (!adjust || !adjust(&frame, style, FALSE, exStyle, dpi_))
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (auto& [name, control] : controls_)
        if (control.Handle)
            SetWindowPos(control.Handle, nullptr, Scaled(control.Place.Left),
                         Scaled(control.Place.Top), Scaled(control.Place.Width),
                         Scaled(control.Place.Height), SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace mv::gui::win32
