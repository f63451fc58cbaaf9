// The association of *.mvx on Windows: the class and the extension under the user's classes,
// written and removed, in a key of the test's own under HKEY_CURRENT_USER (Wine's registry).
#include "platform/Association.h"
#include "platform/DesktopShell.h"
#include "platform/windows/WindowsText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mv::test {
namespace {

const std::wstring TestRoot = L"Software\\MorvaneTests";

platform::TAssociationPlaces TestPlaces()
{
    platform::TAssociationPlaces places;
    places.ClassesKey = "Software\\MorvaneTests\\Classes";
    places.RefreshDatabases = false;
    return places;
}

std::optional<std::wstring> Default(const std::wstring& key)
{
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, (TestRoot + L"\\Classes\\" + key).c_str(), nullptr,
                     RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

void SetDefault(const std::wstring& key, const std::wstring& text)
{
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (TestRoot + L"\\Classes\\" + key).c_str(), 0,
                              nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
}

class WindowsAssociation : public ::testing::Test
{
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, TestRoot.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, TestRoot.c_str()); }
};

TEST_F(WindowsAssociation, WritesTheClassAndTheExtensionAndRemovesThem)
{
    const auto places = TestPlaces();
    EXPECT_FALSE(platform::AssociationPresent(places));
    platform::WriteAssociation(places, L"C:\\Program Files\\Morvane\\morvane.exe", "morvane");
    EXPECT_TRUE(platform::AssociationPresent(places));
    EXPECT_EQ(Default(L".mvx"), L"Morvane.Container");
    EXPECT_EQ(Default(L"Morvane.Container\\shell\\open\\command"),
              L"\"C:\\Program Files\\Morvane\\morvane.exe\" \"%1\"");
    EXPECT_EQ(Default(L"Morvane.Container\\DefaultIcon"),
              L"\"C:\\Program Files\\Morvane\\morvane.exe\",0");
    // Explorer's verbs.
    EXPECT_EQ(Default(L"Morvane.Container\\shell\\decrypt"), L"Decrypt with Morvane");
    EXPECT_EQ(Default(L"Morvane.Container\\shell\\decrypt\\command"),
              L"\"C:\\Program Files\\Morvane\\morvane.exe\" --decrypt \"%1\"");
    for (const wchar_t* target : {L"*", L"Directory"}) {
        const std::wstring verb = std::wstring(target) + L"\\shell\\Morvane.Encrypt";
        EXPECT_EQ(Default(verb), L"Encrypt with Morvane");
        EXPECT_EQ(Default(verb + L"\\command"),
                  L"\"C:\\Program Files\\Morvane\\morvane.exe\" --encrypt \"%1\"");
    }
    // Another program's verb on every file stays when Morvane's goes.
    SetDefault(L"*\\shell\\Other.Verb", L"Other");

    platform::RemoveAssociation(places);
    EXPECT_EQ(Default(L"*\\shell\\Morvane.Encrypt"), std::nullopt);
    EXPECT_EQ(Default(L"Directory\\shell\\Morvane.Encrypt"), std::nullopt);
    EXPECT_EQ(Default(L"*\\shell\\Other.Verb"), L"Other");
    EXPECT_FALSE(platform::AssociationPresent(places));
    EXPECT_EQ(Default(L".mvx"), std::nullopt);
    HKEY opened = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (TestRoot + L"\\Classes\\.mvx").c_str(), 0, KEY_READ,
                            &opened),
              ERROR_SUCCESS)
        << "the extension's key goes with its value";
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (TestRoot + L"\\Classes\\Morvane.Container").c_str(),
                            0, KEY_READ, &opened),
              ERROR_SUCCESS);
}

TEST_F(WindowsAssociation, LeavesAnotherProgramsDefaultAlone)
{
    const auto places = TestPlaces();
    platform::WriteAssociation(places, L"C:\\Morvane\\morvane.exe", "morvane");
    // The user gave .mvx to another program since.
    SetDefault(L".mvx", L"Other.Program");
    platform::RemoveAssociation(places);
    EXPECT_EQ(Default(L".mvx"), L"Other.Program");
    EXPECT_EQ(Default(L"Morvane.Container"), std::nullopt);
    EXPECT_FALSE(platform::AssociationPresent(places));
}

// The installer's copy is the program in the folder the installer wrote down (in the test prefix's
// machine-wide key, which nothing else of the tests writes); every other copy is a portable one.
TEST(WindowsProgramSource, TheInstallersCopyIsTheOneInItsFolder)
{
    const wchar_t* key = L"Software\\Morvane";
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY, 0);
    using platform::TProgramSource;
    EXPECT_EQ(platform::ProgramSource(L"C:\\Program Files\\Morvane\\morvane.exe"),
              TProgramSource::PortableFolder)
        << "nothing installed";
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    const std::wstring folder = L"C:\\Program Files\\Morvane\\";
    RegSetValueExW(opened, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
    const struct
    {
        const wchar_t* Program;
        TProgramSource Source;
    } cases[] = {
        {L"C:\\Program Files\\Morvane\\morvane.exe", TProgramSource::WindowsInstaller},
        {L"c:\\program files\\MORVANE\\morvane.exe", TProgramSource::WindowsInstaller},
        {L"C:\\Program Files\\Morvane\\Plugins\\morvane.exe", TProgramSource::PortableFolder},
        {L"D:\\Morvane\\morvane.exe", TProgramSource::PortableFolder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ProgramSource(c.Program), c.Source)
            << platform::windows::Utf8OfWide(c.Program);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY, 0);
}

} // namespace
} // namespace mv::test
