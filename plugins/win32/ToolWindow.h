// What the sample tools' Win32 dialogs share: a modal window of the program's own window, laid
// out in pixels at 96 dpi and scaled to the screen's, with the system's message font, Tab, Enter
// and Escape; and a copy to the clipboard that is taken off it again after a while.
#pragma once

#include "plugins/MorvanePlugin.h"

#include <windows.h>

#include <functional>
#include <string>

namespace mv::plugins::win32 {

// The program's window when it is a Win32 one, nullptr otherwise.
HWND ParentWindow(const MorvaneApplication* application);

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

class TToolWindow
{
public:
    // A window of width × height (client area, 96-dpi pixels) over parent, titled title.
    TToolWindow(HWND parent, const std::string& title, int width, int height);
    ~TToolWindow();
    TToolWindow(const TToolWindow&) = delete;
    TToolWindow& operator=(const TToolWindow&) = delete;

    // A child control of class className with id at 96-dpi pixels.
    HWND Add(const wchar_t* className, const std::string& text, DWORD style, int x, int y,
             int width, int height, int id = 0);
    HWND Control(int id) const { return GetDlgItem(window, id); }
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    bool Checked(int id) const;
    void SetChecked(int id, bool checked);
    void Enable(int id, bool enabled);
    // The control shows the system's fixed-pitch font.
    void UseFixedFont(int id);
    // Enter presses this button.
    void SetDefaultButton(int id) { defaultButton = id; }
    // The colour of a static control's text (the comparison's verdict).
    void SetTextColour(int id, COLORREF colour);

    // WM_COMMAND from a control: its id and notification code. IDCANCEL (Escape, the close box)
    // closes the window unless the handler returns true.
    std::function<bool(int id, int code)> OnCommand;

    // Shows the window and runs its messages until it is closed, the parent disabled meanwhile.
    void Run();
    void Close();
    // Runs the messages that are waiting (a long pass lets the window repaint and take Stop).
    void Pump();
    HWND Handle() const { return window; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    int Scaled(int pixels) const { return MulDiv(pixels, dpi, 96); }

    HWND parent;
    HWND window = nullptr;
    HFONT font = nullptr;
    HFONT fixedFont = nullptr;
    int dpi = 96;
    int defaultButton = 0;
    bool closed = false;
    int colouredId = 0;
    COLORREF colour = 0;
};

// Puts text on the clipboard, kept out of the clipboard's history, and takes it off again after
// milliseconds unless something else was copied since. The tool's library stays loaded from then
// on: the timer runs its code after the program has let the library go.
void CopyForAWhile(HWND owner, const std::string& text, unsigned milliseconds);

} // namespace mv::plugins::win32
