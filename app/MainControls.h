// Every control of the main window by name, with its kind, the page that holds it and its
// designed state. The headless window builds its controls from this table, the Qt window builds
// one widget per entry, and the contract test checks both against it. Captions that a language
// routine sets are not repeated here (they are applied before the window is first shown).
#pragma once

#include "engine/SfxTarget.h"
#include "engine/TextCodec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mv::app {

enum class TControlKind
{
    Button,       // flat speed button (also the Status page's btnStop)
    Label,        // static text
    GroupBox,     // captioned frame
    Edit,         // one-line edit field the user may type into
    ReadOnlyEdit, // one-line field the choosers fill
    PasswordEdit, // characters shown as "*"
    CheckBox,
    RadioButton, // the two radio buttons of the Options page form one group
    ComboBox,    // drop-down list
    ListBox,
    Memo,        // read-only multi-line text (edtTools)
    ProgressBar, // 0..100
    Image,
    Page // a page of PageControl1
};

// Page indexes of PageControl1.
inline constexpr int PageEncrypt = 0;
inline constexpr int PageDecrypt = 1;
inline constexpr int PageTools = 2;
inline constexpr int PageOptions = 3;
inline constexpr int PageAbout = 4;
inline constexpr int PageStatus = 5;
inline constexpr int PageCount = 6;
inline constexpr int NoPage = -1; // outside the page control: always visible

struct TControlSpec
{
    const char* Name;
    TControlKind Kind;
    int Page;         // NoPage, or the index of the page that holds it
    const char* Text; // designed text; nullptr when a language routine or the logic sets it
    bool Enabled;
    bool Checked;
};

// Fixed texts of the window that no language changes.
inline constexpr const char* ApplicationTitle = "Morvane";
inline constexpr const char* WindowCaption = "   ::: Morvane v0.5 beta 3 :::";
inline constexpr const char* StatusTitle = "Status";
// The caption under the system picture names the system this build was made for.
inline constexpr const char* DesignedForText = "Designed for " MORVANE_SYSTEM_NAME;

// The whole table, pages first (in page order).
std::span<const TControlSpec> MainControls();
// The entry of name, nullptr when there is none.
const TControlSpec* FindControl(std::string_view name);
// Name of the page at index ("tabEncrypt" ... "tabStatus").
const char* PageName(int index);

// The field a label or group box names, which its keyboard shortcut gives the focus to (the
// password group's to the password); nullptr for every other control.
const char* MnemonicField(std::string_view name);

// Items of the drop-down lists. The algorithm list says the key a password gives each cipher
// (SHA-1's 160 bits, as many as the cipher takes), in the language (1 Romanian, otherwise
// English); the mode list is the same in both languages.
const std::vector<std::string>& AlgorithmItems(int language = 0);
const std::vector<std::string>& CipherModeItems();
const std::vector<std::string>& LanguageItems();
// Items of "Code page of old containers" in the language (1 Romanian): 1250, then 1252.
const std::vector<std::string>& CodePageItems(uint8_t language);
// Items of the self-decrypting output's system in the language (1 Romanian): Windows, then Linux;
// the target of an entry (any other index reads as Windows, the default) and the entry of a
// target.
const std::vector<std::string>& SfxTargetItems(uint8_t language);
engine::TSfxTarget SfxTargetOfItem(int index);
int ItemOfSfxTarget(engine::TSfxTarget target);
// Items of "Password as" on the Decrypt page in the language: every reading, then 1250, 1252 and
// UTF-8 alone; the one reading an entry asks for (nothing: every reading).
const std::vector<std::string>& PasswordReadingItems(uint8_t language);
std::optional<engine::TCodePage> PasswordReadingOfItem(int index);
// The code page of an entry of that list, and the entry of a code page.
engine::TCodePage CodePageOfItem(int index);
int ItemOfCodePage(engine::TCodePage page);
// The code page a language reads old names in until the user chooses: 1250 for Romanian.
engine::TCodePage DefaultCodePage(uint8_t language);

} // namespace mv::app
