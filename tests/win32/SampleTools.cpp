// The sample tools as DLLs: listed from the program folder's Plugins\ with their texts, and run
// through the program's own call over its window, in Romanian, until the user closes them.
#include "app/Plugins.h"
#include "gui/win32/Win32Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mv::test {
namespace {

// Reads at most 511 characters: GetWindowTextW keeps the last of the 512 slots for the terminator,
// and the returned length excludes it, so a longer title comes back cut.
std::wstring TextOf(HWND window)
{
    wchar_t buffer[512];
    const int length = GetWindowTextW(window, buffer, 512);
    return std::wstring(buffer, static_cast<size_t>(length));
}

// What the timer saw of the tool's window before it closed it.
struct TSeen
{
    bool Found = false;
    std::wstring Title;
    bool OwnerDisabled = false;
    std::vector<std::wstring> ReadOnlyFields;
};
// Shared by the test and the timer callback; the test sets seen only while a tool runs, so a tick
// outside that finds null and does nothing.
TSeen* seen = nullptr;
HWND owner = nullptr;

BOOL CALLBACK CollectField(HWND child, LPARAM)
{
    wchar_t className[32];
    GetClassNameW(child, className, 32);
    // Both spellings of the edit class are accepted; only read-only edits are collected, in the
    // order EnumChildWindows visits them.
    if (std::wstring(className) == L"Edit" || std::wstring(className) == L"EDIT")
        if (GetWindowLongPtrW(child, GWL_STYLE) & ES_READONLY)
            seen->ReadOnlyFields.push_back(TextOf(child));
    return TRUE;
}

// Fires from the message loop that runs while the tool is open; Found makes it act only once, even
// if ticks arrive before the posted cancel is handled.
void CALLBACK LookAndClose(HWND, UINT, UINT_PTR, DWORD)
{
    HWND tool = FindWindowW(L"MorvaneToolWindow", nullptr);
    if (!tool || !seen || seen->Found)
        return;
    seen->Found = true;
    seen->Title = TextOf(tool);
    // A modal tool disables its owner, so a still-enabled owner here means the tool is not modal.
    seen->OwnerDisabled = !IsWindowEnabled(owner);
    EnumChildWindows(tool, &CollectField, 0);
    // Escape, as a user leaves it.
    PostMessageW(tool, WM_COMMAND, IDCANCEL, 0);
}

std::filesystem::path PluginsFolder()
{
    return std::filesystem::path(MORVANE_WINDOWS_PLUGINS);
}

TEST(SampleTools, AreListedWithTheirTexts)
{
    const std::vector<std::filesystem::path> found = app::PluginCandidates({PluginsFolder()});
    std::vector<std::string> names;
    for (const std::filesystem::path& library : found) {
        const std::optional<app::TPlugin> plugin = app::ReadPlugin(library);
        ASSERT_TRUE(plugin) << library.string();
        names.push_back(plugin->DisplayName);
        EXPECT_FALSE(plugin->EnglishDescription.empty());
        EXPECT_NE(plugin->RomanianDescription, plugin->EnglishDescription);
    }
    // Sorted so the comparison does not rely on the order the folder is listed in.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"File checksums (CRC-32, SHA-1, SHA-256)",
                                               "Password generator"}));
}

TEST(SampleTools, RunOverTheWindowInRomanianAndGiveItBack)
{
    gui::win32::TWin32Window window;
    // Set before any timer starts, because LookAndClose reads it.
    owner = window.Handle();
    struct TCase
    {
        const char* Library;
        std::wstring Title;
        // The read-only fields the tool opens with: the generated password, or the empty file
        // name and checksums.
        size_t Fields;
        size_t PasswordLength;
    };
    // A PasswordLength of 0 means no length check; the checksum tool opens with four empty
    // read-only fields.
    const TCase cases[] = {{"PasswordGenerator.dll", L"Generator de parole", 1, 20},
                           {"FileChecksum.dll", L"Sume de control", 4, 0}};
    for (const TCase& c : cases) {
        const std::optional<app::TPlugin> plugin = app::ReadPlugin(PluginsFolder() / c.Library);
        ASSERT_TRUE(plugin) << c.Library;
        MorvaneApplication application{};
        application.StructSize = sizeof application;
        application.ProgramVersion = "0.0.0.0";
        application.Language = MORVANE_LANGUAGE_ROMANIAN;
        application.ParentWindow = window.Handle();
        application.WindowToolkit = MORVANE_TOOLKIT_WIN32;
        TSeen looked;
        seen = &looked;
        // A thread timer with no window: its ticks are handled only while messages are pumped,
        // that is, inside RunPlugin, which returns once the tool closes.
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, &LookAndClose);
        app::RunPlugin(*plugin, application);
        KillTimer(nullptr, timer);
        // Cleared before the assertions, so an ASSERT that leaves early cannot leave seen pointing
        // at the dead local.
        seen = nullptr;
        EXPECT_TRUE(looked.Found) << c.Library;
        EXPECT_EQ(looked.Title, c.Title) << c.Library;
        EXPECT_TRUE(looked.OwnerDisabled) << c.Library << ": the tool is modal";
        ASSERT_EQ(looked.ReadOnlyFields.size(), c.Fields) << c.Library;
        if (c.PasswordLength) {
            EXPECT_EQ(looked.ReadOnlyFields[0].size(), c.PasswordLength);
        }
        // After the tool returns, the owner takes input again and no tool window remains.
        EXPECT_TRUE(IsWindowEnabled(window.Handle())) << c.Library;
        EXPECT_EQ(FindWindowW(L"MorvaneToolWindow", nullptr), nullptr) << c.Library;
    }
}

} // namespace
} // namespace mv::test
