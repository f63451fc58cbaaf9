// morvane.exe: the window on Win32. The logic (app/) drives a TWin32Window; this file only wires
// the two together with the real program's services and runs the message loop.
#include "app/MainControls.h"
#include "app/MainForm.h"
#include "gui/win32/Win32Window.h"
#include "platform/ProgramPath.h"
#include "platform/windows/WindowsText.h"
#include "plugins/MorvanePlugin.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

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
