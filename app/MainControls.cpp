/*
 * Holds one constant table of every main-window control: its name, kind, page, designed text and
 * designed enabled and checked state. Lookups by name and by page index read that table, and the
 * page lookup depends on the six pages coming first in page order. The rest supplies the drop-down
 * lists' items, with language 1 read as Romanian and every other value as English. It also maps
 * between a list entry's index and the engine value it stands for, with any unknown index falling
 * back to the first or default value.
 */
#include "app/MainControls.h"

#include <array>
#include <utility>

namespace mv::app {

namespace {

using K = TControlKind;

// clang-format off
constexpr std::array Controls = {
    // The six pages, in page order.
    TControlSpec{"tabEncrypt", K::Page, NoPage, nullptr, true, false},
    TControlSpec{"tabDecrypt", K::Page, NoPage, nullptr, true, false},
    TControlSpec{"tabTools", K::Page, NoPage, nullptr, true, false},
    TControlSpec{"tabOptions", K::Page, NoPage, nullptr, true, false},
    TControlSpec{"tabAbout", K::Page, NoPage, nullptr, true, false},
    TControlSpec{"tabStatus", K::Page, NoPage, nullptr, true, false},
    // Top row, left column, title band, password group, status line.
    TControlSpec{"Image2", K::Image, NoPage, nullptr, true, false},
    TControlSpec{"btnOptions", K::Button, NoPage, nullptr, true, false},
    TControlSpec{"btnHelp", K::Button, NoPage, nullptr, true, false},
    TControlSpec{"btnAbout", K::Button, NoPage, nullptr, true, false},
    TControlSpec{"btnExit", K::Button, NoPage, nullptr, true, false},
    TControlSpec{"btnEncrypt", K::Button, NoPage, nullptr, true, false},
    TControlSpec{"btnDecrypt", K::Button, NoPage, nullptr, true, false},
    TControlSpec{"btnTools", K::Button, NoPage, nullptr, true, false},
    TControlSpec{"btnStatus", K::Button, NoPage, nullptr, true, false},
    TControlSpec{"Image1", K::Image, NoPage, nullptr, true, false},
    TControlSpec{"lblDesignedFor", K::Label, NoPage, DesignedForText, true, false},
    TControlSpec{"lblTopCaption", K::Label, NoPage, nullptr, true, false},
    TControlSpec{"GroupBox1", K::GroupBox, NoPage, nullptr, true, false},
    TControlSpec{"edtPassword", K::PasswordEdit, NoPage, "", true, false},
    // What the typed password is worth, on the Encrypt page only.
    TControlSpec{"lblStrength", K::Label, NoPage, "", true, false},
    TControlSpec{"btnStart", K::Button, NoPage, nullptr, true, false},
    TControlSpec{"DownBar", K::Label, NoPage, "", true, false},
    // Encrypt page.
    TControlSpec{"Label4", K::Label, PageEncrypt, nullptr, true, false},
    TControlSpec{"Label2", K::Label, PageEncrypt, nullptr, true, false},
    TControlSpec{"edtEncInput", K::Edit, PageEncrypt, "", true, false},
    TControlSpec{"btnEncInput", K::Button, PageEncrypt, nullptr, true, false},
    TControlSpec{"Label3", K::Label, PageEncrypt, nullptr, true, false},
    TControlSpec{"edtEncOutput", K::Edit, PageEncrypt, "", true, false},
    TControlSpec{"btnEncOutput", K::Button, PageEncrypt, nullptr, true, false},
    TControlSpec{"GroupBox2", K::GroupBox, PageEncrypt, nullptr, true, false},
    TControlSpec{"chkEncCompress", K::CheckBox, PageEncrypt, nullptr, true, false},
    TControlSpec{"chkEncWipeInput", K::CheckBox, PageEncrypt, nullptr, true, false},
    TControlSpec{"chkEncTestOutput", K::CheckBox, PageEncrypt, nullptr, true, false},
    TControlSpec{"chkIncludePass", K::CheckBox, PageEncrypt, nullptr, true, false},
    TControlSpec{"chkIncludeCRC", K::CheckBox, PageEncrypt, nullptr, true, false},
    TControlSpec{"chkEncSelfExtract", K::CheckBox, PageEncrypt, nullptr, true, false},
    // What the self-decrypting output runs on: a choice only while that box is checked.
    TControlSpec{"Label14", K::Label, PageEncrypt, nullptr, false, false},
    TControlSpec{"edtSfxTarget", K::ComboBox, PageEncrypt, nullptr, false, false},
    // Decrypt page.
    TControlSpec{"Label9", K::Label, PageDecrypt, nullptr, true, false},
    TControlSpec{"Label10", K::Label, PageDecrypt, nullptr, true, false},
    TControlSpec{"edtDecInput", K::Edit, PageDecrypt, "", true, false},
    TControlSpec{"btnDecInput", K::Button, PageDecrypt, nullptr, true, false},
    TControlSpec{"Label11", K::Label, PageDecrypt, nullptr, true, false},
    TControlSpec{"edtDecOutput", K::Edit, PageDecrypt, "", true, false},
    TControlSpec{"btnDecOutput", K::Button, PageDecrypt, nullptr, true, false},
    TControlSpec{"GroupBox6", K::GroupBox, PageDecrypt, nullptr, true, false},
    TControlSpec{"chkDecWipeInput", K::CheckBox, PageDecrypt, nullptr, true, false},
    TControlSpec{"chkDecTestOutput", K::CheckBox, PageDecrypt, nullptr, true, false},
    TControlSpec{"Label15", K::Label, PageDecrypt, nullptr, true, false},
    TControlSpec{"edtPasswordReading", K::ComboBox, PageDecrypt, nullptr, true, false},
    // Tools page.
    TControlSpec{"GroupBox3", K::GroupBox, PageTools, nullptr, true, false},
    TControlSpec{"edtTools", K::Memo, PageTools, "", true, false},
    TControlSpec{"lstTools", K::ListBox, PageTools, nullptr, true, false},
    TControlSpec{"edtToolsExt", K::Label, PageTools, "", true, false},
    // Options page.
    TControlSpec{"GroupBox4", K::GroupBox, PageOptions, nullptr, true, false},
    TControlSpec{"Label1", K::Label, PageOptions, nullptr, true, false},
    TControlSpec{"edtAlgorithm", K::ComboBox, PageOptions, nullptr, true, false},
    TControlSpec{"Label12", K::Label, PageOptions, nullptr, true, false},
    TControlSpec{"edtCipherMode", K::ComboBox, PageOptions, nullptr, true, false},
    TControlSpec{"Label13", K::Label, PageOptions, nullptr, true, false},
    TControlSpec{"edtCodePage", K::ComboBox, PageOptions, nullptr, true, false},
    TControlSpec{"GroupBox5", K::GroupBox, PageOptions, nullptr, true, false},
    TControlSpec{"Label7", K::Label, PageOptions, nullptr, true, false},
    TControlSpec{"edtLanguage", K::ComboBox, PageOptions, nullptr, true, false},
    TControlSpec{"chkAssociate", K::CheckBox, PageOptions, nullptr, true, false},
    TControlSpec{"chkShowHint", K::CheckBox, PageOptions, nullptr, true, false},
    TControlSpec{"chk3PassWipe", K::CheckBox, PageOptions, nullptr, true, false},
    TControlSpec{"btnUpdate", K::Button, PageOptions, nullptr, true, false},
    TControlSpec{"FlatRadioButton1", K::RadioButton, PageOptions, nullptr, true, true},
    TControlSpec{"FlatRadioButton2", K::RadioButton, PageOptions, nullptr, true, false},
    TControlSpec{"edtTempPath", K::ReadOnlyEdit, PageOptions, "", false, false},
    TControlSpec{"btnTempPath", K::Button, PageOptions, nullptr, false, false},
    // About page.
    TControlSpec{"lblVersion", K::Label, PageAbout, nullptr, true, false},
    TControlSpec{"Label5", K::Label, PageAbout, nullptr, true, false},
    TControlSpec{"btnURL", K::Button, PageAbout, nullptr, true, false},
    TControlSpec{"lblCoding", K::Label, PageAbout, nullptr, true, false},
    TControlSpec{"lblUsedMemory", K::Label, PageAbout, nullptr, true, false},
    TControlSpec{"lblDisclaimer", K::Label, PageAbout, nullptr, true, false},
    // Status page.
    TControlSpec{"lblTask", K::Label, PageStatus, "Task : Nothing to do", true, false},
    TControlSpec{"ProgressBar1", K::ProgressBar, PageStatus, nullptr, true, false},
    // A batch of files: which file of how many, and the whole batch's progress (greyed while
    // no batch runs).
    TControlSpec{"lblBatch", K::Label, PageStatus, "", true, false},
    TControlSpec{"ProgressBar2", K::ProgressBar, PageStatus, nullptr, false, false},
    TControlSpec{"lblElapsed", K::Label, PageStatus, nullptr, true, false},
    TControlSpec{"lblRemaining", K::Label, PageStatus, nullptr, true, false},
    TControlSpec{"lblSpeed", K::Label, PageStatus, nullptr, true, false},
    TControlSpec{"lblRate", K::Label, PageStatus, nullptr, true, false},
    TControlSpec{"btnStop", K::Button, PageStatus, nullptr, false, false},
    TControlSpec{"lstJob", K::ListBox, PageStatus, nullptr, true, false},
};
// clang-format on

} // namespace

std::span<const TControlSpec> MainControls()
{
    // The span views the static array, so it stays valid for the whole program.
    return Controls;
}

const TControlSpec* FindControl(std::string_view name)
{
    // A linear scan that returns the first entry whose name matches exactly. Names are
    // case-sensitive, so `"edtpassword"` finds nothing.
    for (const TControlSpec& spec : Controls)
        if (name == spec.Name)
            return &spec;
    return nullptr;
}

const char* PageName(int index)
{
    // Valid only because entries 0 to 5 are the pages in page order. For example, 3 gives
    // `"tabOptions"`, while `NoPage` (-1) or 6 gives an empty name rather than a null pointer.
    return index >= 0 && index < PageCount ? Controls[static_cast<size_t>(index)].Name : "";
}

const char* MnemonicField(std::string_view name)
{
    // Each label or group box is paired with the field its shortcut focuses. A name found in
    // neither column, including the fields themselves, yields null.
    static constexpr std::pair<std::string_view, const char*> Fields[] = {
        {"Label2", "edtEncInput"},   {"Label3", "edtEncOutput"},
        {"Label10", "edtDecInput"},  {"Label11", "edtDecOutput"},
        {"Label1", "edtAlgorithm"},  {"Label12", "edtCipherMode"},
        {"Label7", "edtLanguage"},   {"GroupBox1", "edtPassword"},
        {"Label14", "edtSfxTarget"}, {"Label15", "edtPasswordReading"},
    };
    for (const auto& [label, field] : Fields)
        if (label == name)
            return field;
    return nullptr;
}

const std::vector<std::string>& AlgorithmItems(int language)
{
    // Every password gives the key SHA-1 makes of it, 160 bits, cut to what the cipher takes:
    // CAST-128 takes 128. The ciphers' larger maximum sizes are never used.
    static const std::vector<std::string> english = {
        "Twofish (160-bit key from the password)", "AES (Rijndael) (160-bit key from the password)",
        "Rc2 (160-bit key from the password)",     "Gost (160-bit key from the password)",
        "Cast128 (128-bit key from the password)", "Blowfish (160-bit key from the password)"};
    // Same order as the English list, so an item index names the same algorithm in either
    // language.
    static const std::vector<std::string> romanian = {
        "Twofish (cheie de 160 biti din parola)", "AES (Rijndael) (cheie de 160 biti din parola)",
        "Rc2 (cheie de 160 biti din parola)",     "Gost (cheie de 160 biti din parola)",
        "Cast128 (cheie de 128 biti din parola)", "Blowfish (cheie de 160 biti din parola)"};
    // Only 1 picks Romanian; 0, 2 or any other value gives English.
    return language == 1 ? romanian : english;
}

const std::vector<std::string>& CipherModeItems()
{
    // Identical in both languages, so it takes no language argument.
    static const std::vector<std::string> items = {
        "Cipher Block Chaining ( CBC )", "Cipher Feedback Old ( CFB 8 bit )",
        "Cipher Feedback ( CFB )", "Output Feedback ( OFB )"};
    return items;
}

const std::vector<std::string>& LanguageItems()
{
    // Positions are the language numbers used throughout: 0 English, 1 Romana.
    static const std::vector<std::string> items = {"English", "Romana"};
    return items;
}

const std::vector<std::string>& CodePageItems(uint8_t language)
{
    // Order must stay 1250 then 1252, because `CodePageOfItem` and `ItemOfCodePage` read index 1
    // as 1252.
    static const std::vector<std::string> english = {"Central European (1250)", "Western (1252)"};
    static const std::vector<std::string> romanian = {"Europa Centrala (1250)",
                                                      "Europa de Vest (1252)"};
    return language == 1 ? romanian : english;
}

const std::vector<std::string>& SfxTargetItems(uint8_t language)
{
    // Order must stay Windows then Linux to match `SfxTargetOfItem` and `ItemOfSfxTarget`.
    static const std::vector<std::string> english = {"for Windows", "for Linux"};
    static const std::vector<std::string> romanian = {"pentru Windows", "pentru Linux"};
    return language == 1 ? romanian : english;
}

engine::TSfxTarget SfxTargetOfItem(int index)
{
    // Only index 1 is Linux. Any other index, such as -1 for no selection, gives Windows, the
    // default.
    return index == 1 ? engine::TSfxTarget::Linux : engine::TSfxTarget::Windows;
}

int ItemOfSfxTarget(engine::TSfxTarget target)
{
    // The inverse of `SfxTargetOfItem`, so restoring a saved target selects the entry it came
    // from.
    return target == engine::TSfxTarget::Linux ? 1 : 0;
}

const std::vector<std::string>& PasswordReadingItems(uint8_t language)
{
    // Entry 0 allows every reading; entries 1 to 3 each restrict the password to one encoding.
    // `PasswordReadingOfItem` relies on this order.
    static const std::vector<std::string> english = {"every reading (1250, 1252, UTF-8)",
                                                     "code page 1250 only", "code page 1252 only",
                                                     "UTF-8 only"};
    static const std::vector<std::string> romanian = {"toate citirile (1250, 1252, UTF-8)",
                                                      "doar pagina de cod 1250",
                                                      "doar pagina de cod 1252", "doar UTF-8"};
    return language == 1 ? romanian : english;
}

std::optional<engine::TCodePage> PasswordReadingOfItem(int index)
{
    // For example, 2 gives 1252 only. Entry 0, no selection (-1) and any index past 3 all give
    // `nullopt`, meaning every reading is tried.
    switch (index) {
    case 1:
        return engine::TCodePage::Cp1250;
    case 2:
        return engine::TCodePage::Cp1252;
    case 3:
        return engine::TCodePage::Utf8;
    default:
        return std::nullopt;
    }
}

engine::TCodePage CodePageOfItem(int index)
{
    // Only index 1 is 1252. Every other index, including -1, reads as 1250.
    return index == 1 ? engine::TCodePage::Cp1252 : engine::TCodePage::Cp1250;
}

int ItemOfCodePage(engine::TCodePage page)
{
    // Any page other than 1252 selects entry 0, the 1250 entry.
    return page == engine::TCodePage::Cp1252 ? 1 : 0;
}

engine::TCodePage DefaultCodePage(uint8_t language)
{
    // Romanian (1) reads old names as 1250; any other language reads them as 1252.
    return language == 1 ? engine::TCodePage::Cp1250 : engine::TCodePage::Cp1252;
}

} // namespace mv::app
