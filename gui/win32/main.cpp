// morvane.exe: the window on Win32. The logic (app/) drives a TWin32Window; this file only wires
// the two together with the real program's services and runs the message loop.
#include "app/MainControls.h"
#include "app/MainForm.h"
#include "app/ProgramHelp.h"
#include "gui/win32/Win32Window.h"
#include "platform/ProgramPath.h"
#include "platform/windows/WindowsText.h"
#include "plugins/MorvanePlugin.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const LastParagraph =
    "From a console or a batch file, morvane-cli.exe does the same jobs\n"
    "(morvane-cli.exe --help); the window's Help button opens the manual.\n";

// --help and --version from a window program: written to standard output where it was
// redirected (a file, a pipe), to the console the program was started from, and otherwise, when
// it was started by a double click or a shortcut, shown in a message box.
void Answer(const std::string& text)
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const DWORD type =
        output && output != INVALID_HANDLE_VALUE ? GetFileType(output) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
        DWORD written = 0;
        WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::wstring wide = mv::platform::windows::WideOfUtf8(text);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        DWORD written = 0;
        if (console != INVALID_HANDLE_VALUE &&
            WriteConsoleW(console, wide.c_str(), static_cast<DWORD>(wide.size()), &written,
                          nullptr)) {
            CloseHandle(console);
            return;
        }
        if (console != INVALID_HANDLE_VALUE)
            CloseHandle(console);
    }
    MessageBoxW(nullptr, wide.c_str(), L"Morvane", MB_OK | MB_ICONINFORMATION);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The common item dialogs and the shell want a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    int status = 0;
    try {
        // The arguments after the program's name, as UTF-8.
        std::vector<std::string> arguments = mv::platform::Utf8Arguments(__argc, __wargv);
        if (!arguments.empty())
            arguments.erase(arguments.begin());
        if (const std::optional<std::string> answer =
                mv::app::WindowTerminalAnswer(arguments, LastParagraph)) {
            Answer(*answer);
            if (SUCCEEDED(com))
                CoUninitialize();
            return 0;
        }

        mv::gui::win32::TWin32Window window;
        mv::app::TMainServices services = mv::app::SystemServices();
        services.ParentWindowHandle = [&window] { return static_cast<void*>(window.Handle()); };
        services.ParentWindowToolkit = MORVANE_TOOLKIT_WIN32;
        mv::app::TMainForm form(window, mv::app::ProcessVariabile(), std::move(services));
        // The window's logic reads its own options ("--encrypt", "--decrypt", "--").
        form.FormCreate(arguments);
        window.Show();
        status = window.Run();
    } catch (const std::exception& error) {
        MessageBoxW(nullptr, mv::platform::windows::WideOfUtf8(error.what()).c_str(), L"Morvane",
                    MB_OK | MB_ICONERROR);
        status = 1;
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return status;
}
