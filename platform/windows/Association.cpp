#include "platform/Association.h"
#include "platform/windows/WindowsText.h"

#include <optional>

#include <shlobj.h>

namespace mv::platform {

namespace {

using windows::ReasonOf;
using windows::Utf8OfWide;
using windows::WideOfUtf8;

constexpr const wchar_t* Extension = L".mvx";
constexpr const wchar_t* ProgId = L"Morvane.Container";
constexpr const wchar_t* TypeName = L"Morvane container";
// Explorer's verbs: "Encrypt with Morvane" on every file and folder, "Decrypt with Morvane" on a
// container (whose double click opens the Decrypt page as before).
constexpr const wchar_t* EncryptVerb = L"shell\\Morvane.Encrypt";
constexpr const wchar_t* EncryptVerbText = L"Encrypt with Morvane";
constexpr const wchar_t* DecryptVerbText = L"Decrypt with Morvane";
constexpr const wchar_t* EncryptTargets[] = {L"*", L"Directory"};

class TKey
{
public:
    TKey() = default;
    ~TKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

std::wstring Below(const TAssociationPlaces& places, const std::wstring& name)
{
    return WideOfUtf8(places.ClassesKey) + L"\\" + name;
}

// Sets the value name (the default value when empty) of the key (created when missing) to text.
void SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& text)
{
    TKey opened;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, opened.Out(), nullptr);
    if (status == ERROR_SUCCESS)
        status = RegSetValueExW(opened.Get(), name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        throw EAssociationError("HKEY_CURRENT_USER\\" + Utf8OfWide(key) + ": " +
                                ReasonOf(static_cast<DWORD>(status)));
}

void SetDefault(const std::wstring& key, const std::wstring& text)
{
    SetValue(key, L"", text);
}

// The default value of the key; nothing when the key or the value is missing.
std::optional<std::wstring> Default(const std::wstring& key)
{
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

bool KeyExists(const std::wstring& key)
{
    TKey opened;
    return RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, opened.Out()) ==
           ERROR_SUCCESS;
}

void Refresh(const TAssociationPlaces& places)
{
    if (places.RefreshDatabases)
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

} // namespace

TAssociationPlaces UserAssociationPlaces()
{
    return {};
}

void WriteAssociation(const TAssociationPlaces& places, const std::filesystem::path& programFile,
                      const std::string& icon)
{
    // The program's own icon stands for its containers; the desktop's icon names mean nothing
    // here.
    (void)icon;
    const std::wstring program = L"\"" + programFile.wstring() + L"\"";
    SetDefault(Below(places, ProgId), TypeName);
    SetDefault(Below(places, ProgId) + L"\\DefaultIcon", program + L",0");
    SetDefault(Below(places, ProgId) + L"\\shell\\open\\command", program + L" \"%1\"");
    // A double click opens (the Decrypt page); the other verb is in the menu.
    SetDefault(Below(places, ProgId) + L"\\shell", L"open");
    SetDefault(Below(places, ProgId) + L"\\shell\\decrypt", DecryptVerbText);
    SetDefault(Below(places, ProgId) + L"\\shell\\decrypt\\command",
               program + L" --decrypt \"%1\"");
    for (const wchar_t* target : EncryptTargets) {
        const std::wstring verb = Below(places, target) + L"\\" + EncryptVerb;
        SetDefault(verb, EncryptVerbText);
        SetValue(verb, L"Icon", program + L",0");
        SetDefault(verb + L"\\command", program + L" --encrypt \"%1\"");
    }
    SetDefault(Below(places, Extension), ProgId);
    Refresh(places);
}

void RemoveAssociation(const TAssociationPlaces& places)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, Below(places, ProgId).c_str());
    for (const wchar_t* target : EncryptTargets)
        RegDeleteTreeW(HKEY_CURRENT_USER, (Below(places, target) + L"\\" + EncryptVerb).c_str());
    // The extension's key goes only while it still names this program's class and holds nothing
    // else: a default the user gave another program stays.
    const std::wstring extension = Below(places, Extension);
    if (Default(extension) == std::wstring(ProgId)) {
        TKey opened;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, extension.c_str(), 0, KEY_SET_VALUE | KEY_READ,
                          opened.Out()) == ERROR_SUCCESS) {
            RegDeleteValueW(opened.Get(), nullptr);
            DWORD subkeys = 0, values = 0;
            if (RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr,
                                 nullptr, &values, nullptr, nullptr, nullptr,
                                 nullptr) == ERROR_SUCCESS &&
                subkeys == 0 && values == 0)
                RegDeleteKeyW(HKEY_CURRENT_USER, extension.c_str());
        }
    }
    Refresh(places);
}

bool AssociationPresent(const TAssociationPlaces& places)
{
    return KeyExists(Below(places, ProgId)) ||
           Default(Below(places, Extension)) == std::wstring(ProgId);
}

} // namespace mv::platform
