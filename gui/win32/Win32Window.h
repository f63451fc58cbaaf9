// The main window on Win32: one native child window per control of app/MainControls.h, placed at
// the window's fixed pixel positions (scaled to the monitor's DPI), each window operation one
// message to its control, each notification forwarded to TWindowEvents under the control's name.
// The window decides nothing itself; what a click, a change or a page shown means is TMainForm's
// business.
//
// The two toolkit behaviours of the contract map onto Win32 as follows: check boxes and radio
// buttons are the plain (not automatic) kinds, so every change of state, the user's click
// included, goes through SetChecked, which reports it; a drop-down list reports only
// CBN_SELCHANGE, which Windows sends for the user's choice and never for CB_SETCURSEL; an edit
// field reports EN_CHANGE when its text really changed.
#pragma once

#include "app/MainControls.h"
#include "app/MainWindow.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace mv::gui::win32 {

// The password dialog's window class and the ids of its field and strength row.
inline constexpr const wchar_t* PasswordDialogClass = L"MorvanePasswordDialog";
inline constexpr int PasswordEditId = 100;
inline constexpr int PasswordStrengthId = 101;
// The pictures' bitmaps in morvane.exe's resources (gui/win32/morvane.rc.in).
inline constexpr int BannerPictureId = 101;
inline constexpr int LogoPictureId = 102;

// A control's place in the window's client area at 96 dots per inch.
struct TPlace
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

class TWin32Window : public app::TMainWindow
{
public:
    // Creates the window and its controls, hidden.
    TWin32Window();
    ~TWin32Window() override;
    TWin32Window(const TWin32Window&) = delete;
    TWin32Window& operator=(const TWin32Window&) = delete;

    // ---- app::TMainWindow ----------------------------------------------------------------------
    void SetEvents(app::TWindowEvents* events) override { events_ = events; }
    std::string Text(const std::string& control) const override;
    void SetText(const std::string& control, const std::string& text) override;
    std::string Hint(const std::string& control) const override;
    void SetHint(const std::string& control, const std::string& hint) override;
    bool Enabled(const std::string& control) const override;
    void SetEnabled(const std::string& control, bool enabled) override;
    void SetFocus(const std::string& control) override;
    bool Checked(const std::string& control) const override;
    void SetChecked(const std::string& control, bool checked) override;
    int ItemIndex(const std::string& control) const override;
    void SetItemIndex(const std::string& control, int index) override;
    std::vector<std::string> Items(const std::string& control) const override;
    void SetItems(const std::string& control, const std::vector<std::string>& items) override;
    void AddItem(const std::string& control, const std::string& item) override;
    int Position(const std::string& control) const override;
    void SetPosition(const std::string& control, int position) override;
    char Mnemonic(const std::string& control) const override;
    void SetMnemonic(const std::string& control, char letter) override;
    void Click(const std::string& control) override;
    int PageIndex() const override { return pageIndex_; }
    void SetPageIndex(int index) override;
    void SetShowHints(bool show) override;
    void SetWindowEnabled(bool enabled) override;
    void SetWindowVisible(bool visible) override;
    void Close() override;
    void ProcessMessages() override;
    void ShowMessage(app::TMessageKind kind, const std::string& text) override;
    app::TAnswer Confirm(const std::string& text) override;
    app::TAnswer AskYesNo(const std::string& text) override;
    app::TTextExtent DialogTextExtent(const std::string& text) override;
    std::optional<std::string> RunPasswordDialog(const app::TPasswordDialog& dialog) override;
    std::optional<std::string> OpenFileDialog(const std::string& filter) override;
    std::vector<std::string> OpenFilesDialog(const std::string& filter) override;
    std::optional<std::string> SaveFileDialog(const std::string& filter) override;
    std::optional<std::string> BrowseFolder(const std::string& prompt) override;
    void ShowWaitWindow(const std::string& caption, const std::string& fileName) override;
    void HideWaitWindow() override;

    // ---- For the program and the tests ---------------------------------------------------------
    HWND Handle() const { return window_; }
    // The child window of a control; nullptr for a page or a name that is not in the table.
    HWND ControlHandle(const std::string& control) const;
    // Shows the window in the middle of its monitor's work area.
    void Show();
    // Runs the message loop until the window is closed; the program's exit status.
    int Run();
    bool IsClosed() const { return closed_; }
    // Whether the wait window is on screen.
    bool WaitWindowShown() const;
    // Handles one message of the loop as the window's keyboard handling would (Enter, Tab,
    // Alt with a letter); false when the message is not the window's to handle.
    bool HandleKeyboard(MSG& message);

private:
    struct TControl
    {
        const app::TControlSpec* Spec = nullptr;
        HWND Handle = nullptr;
        TPlace Place;
        std::string Text;
        std::string Hint;
        std::wstring HintShown; // what the tooltip points at while it shows
        std::vector<std::string> Items;
        char Mnemonic = 0;
        bool Checked = false;
        bool Enabled = true; // for pages, which have no window
        HBITMAP Picture = nullptr; // a picture's bitmap, drawn by DrawPicture
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int code);

    // ---- Building (Win32WindowBuild.cpp) -------------------------------------------------------
    void Build();
    void Create(const char* name, TPlace place, DWORD extraStyle);
    void ApplyFonts();
    void PlaceControls();
    int Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

    TControl& Find(const std::string& name);
    const TControl& Find(const std::string& name) const;
    TControl& FindKind(const std::string& name, std::initializer_list<app::TControlKind> kinds);
    const TControl& FindKind(const std::string& name,
                             std::initializer_list<app::TControlKind> kinds) const;
    // Shows the caption with the shortcut letter marked and literal "&" kept.
    void ShowCaption(const TControl& control);
    // Draws a picture control: its bitmap (premultiplied, twice the place's size) scaled into it
    // over the window's background.
    void DrawPicture(const DRAWITEMSTRUCT& item) const;
    void ReportClick(const std::string& name);
    // Alt with letter: true when a control took it.
    bool PressAlt(wchar_t letter);
    bool Reachable(const std::string& name) const;

    std::map<std::string, TControl, std::less<>> controls_;
    std::vector<std::string> namesById_; // control ids are FirstControlId + index here
    app::TWindowEvents* events_ = nullptr;
    HWND window_ = nullptr;
    HWND tooltip_ = nullptr;
    HWND waitWindow_ = nullptr;
    HWND waitCaption_ = nullptr;
    HWND waitFileName_ = nullptr;
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    UINT dpi_ = 96;
    int pageIndex_ = app::PageEncrypt;
    bool closed_ = false;
    bool quitWhenClosed_ = false;
};

} // namespace mv::gui::win32
