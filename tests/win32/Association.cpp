// The association of *.mvx on Windows: the class and the extension under the user's classes,
// written and removed, in a key of the test's own under HKEY_CURRENT_USER (Wine's registry).
#include "platform/Association.h"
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

    platform::RemoveAssociation(places);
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

} // namespace
} // namespace mv::test
