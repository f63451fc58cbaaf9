// Whole jobs through morvane.exe's window as a Romanian user drives it under Wine: the language
// chosen on the Options page, a file named "ședință.txt" typed in, the password typed and
// confirmed in the program's own dialog (answered from a timer while it runs), Start pressed; then
// the container decrypted on the Decrypt page with the same password, the file compared, and the
// settings saved on closing.
#include "app/MainForm.h"
#include "gui/win32/Win32Window.h"
#include "platform/windows/WindowsText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mv::test {
namespace {

namespace fs = std::filesystem;
using platform::windows::Utf8OfWide;

std::wstring Wide(const std::string& utf8)
{
    return platform::windows::WideOfUtf8(utf8);
}

// Replaces what an edit holds by typing text into it, a character at a time.
void TypeInto(HWND edit, const std::wstring& text)
{
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    for (wchar_t c : text)
        SendMessageW(edit, WM_CHAR, c, 0);
}

// Drops files on the window as Explorer does: a DROPFILES block of wide names, each ending in a
// zero, the list in two; the window takes it over (DragFinish frees it).
void Drop(HWND window, const std::vector<std::filesystem::path>& files)
{
    std::wstring names;
    for (const std::filesystem::path& file : files)
        names += file.wstring() + L'\0';
    names += L'\0';
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

// A message box the test did not expect is read and closed, so that the test fails saying what
// it said instead of waiting for a user.
std::vector<std::wstring> unexpectedBoxes;

BOOL CALLBACK ReadBoxText(HWND child, LPARAM)
{
    wchar_t className[16];
    GetClassNameW(child, className, 16);
    wchar_t text[1024];
    if (std::wstring(className) == L"Static" && GetWindowTextW(child, text, 1024) > 0)
        unexpectedBoxes.back() += text;
    return TRUE;
}

// A visible dialog box of this process, if any.
HWND OwnDialogBox()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) {
            wchar_t className[16];
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
                GetClassNameW(window, className, 16) && std::wstring(className) == L"#32770") {
                *reinterpret_cast<HWND*>(result) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK CloseUnexpectedBox(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = OwnDialogBox();
    if (!box)
        return;
    unexpectedBoxes.emplace_back();
    EnumChildWindows(box, &ReadBoxText, 0);
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(box, WM_CLOSE, 0, 0);
}

// The password dialog's answer: the confirmation typed, then OK.
std::wstring confirmation;
bool confirmed = false;

void CALLBACK ConfirmPassword(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = FindWindowW(gui::win32::PasswordDialogClass, nullptr);
    if (!box || !IsWindowVisible(box) || confirmed)
        return;
    confirmed = true;
    HWND edit = GetDlgItem(box, gui::win32::PasswordEditId);
    for (wchar_t c : confirmation)
        SendMessageW(edit, WM_CHAR, c, 0);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(Win32WindowJobs, ARomanianUserEncryptsAndDecryptsThroughTheWindow)
{
    const fs::path work = fs::temp_directory_path() / L"Dosar \u0219edin\u021b\u0103";
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path plain = work / L"\u0219edin\u021b\u0103.txt";
    std::string content;
    for (int i = 0; i < 20000; ++i)
        content += "r\xC3\xA2nd " + std::to_string(i) + " din procesul-verbal\n";
    test::WriteText(plain, content);
    const std::wstring password = L"parol\u0103 de test";

    gui::win32::TWin32Window window;
    app::TMainForm form(window, app::ProcessVariabile(), app::SystemServices());
    form.FormCreate({});
    window.Show();

    // The Options page: Romanian.
    window.Click("btnOptions");
    HWND language = window.ControlHandle("edtLanguage");
    SendMessageW(language, CB_SETCURSEL, 1, 0);
    SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(language), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(language));
    EXPECT_EQ(window.Text("btnEncrypt").find("Cript"), 0u) << window.Text("btnEncrypt");

    const UINT_PTR watchdog = SetTimer(nullptr, 0, 50, &CloseUnexpectedBox);
    unexpectedBoxes.clear();
    // The file dropped from Explorer: the Encrypt page with the input and its container's name.
    Drop(window.Handle(), {plain});
    EXPECT_EQ(window.PageIndex(), app::PageEncrypt);
    EXPECT_EQ(Wide(window.Text("edtEncInput")), plain.wstring());
    const fs::path container = work / L"\u0219edin\u021b\u0103.mvx";
    EXPECT_EQ(Wide(window.Text("edtEncOutput")), container.wstring());
    TypeInto(window.ControlHandle("edtPassword"), password);
    confirmation = password;
    confirmed = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &ConfirmPassword);
    SendMessageW(window.ControlHandle("btnStart"), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(confirmed) << "the password was asked again";
    ASSERT_TRUE(fs::exists(container));
    const std::vector<std::string> encrypted = window.Items("lstJob");
    ASSERT_FALSE(encrypted.empty());
    EXPECT_EQ(Wide(encrypted.back()), L"Encryption OK >> " + plain.wstring());

    fs::remove(plain);
    // The container dropped: the Decrypt page, restoring beside it.
    Drop(window.Handle(), {container});
    EXPECT_EQ(window.PageIndex(), app::PageDecrypt);
    TypeInto(window.ControlHandle("edtPassword"), password);
    SendMessageW(window.ControlHandle("btnStart"), BM_CLICK, 0, 0);
    ASSERT_TRUE(fs::exists(plain)) << "restored under its stored name";
    EXPECT_TRUE(test::ReadFile(plain) == content) << "the restored file differs";
    const std::vector<std::string> decrypted = window.Items("lstJob");
    ASSERT_GE(decrypted.size(), 2u);
    // The password's letters were stored in code page 1250, as the Windows program stores them,
    // and the line says so.
    EXPECT_EQ(Wide(decrypted[decrypted.size() - 2]),
              L"Decryption OK >> " + container.wstring() +
                  L" (parola s-a potrivit ca pagina de cod 1250)");
    KillTimer(nullptr, watchdog);
    EXPECT_TRUE(unexpectedBoxes.empty()) << Utf8OfWide(unexpectedBoxes.front());
    // Closing saves the settings in %APPDATA%\Morvane, through the same claim as every output.
    const fs::path settings = fs::path(_wgetenv(L"APPDATA")) / L"Morvane" / L"Morvane.ini";
    fs::remove(settings);
    form.FormClose();
    EXPECT_NE(test::ReadFile(settings).find("Language=1"), std::string::npos)
        << test::ReadFile(settings);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(settings.parent_path()), fs::directory_iterator()), 1)
        << "nothing but the settings file";
    fs::remove(settings);
    fs::remove_all(work);
}

} // namespace
} // namespace mv::test
