// The two languages of the interface. Each routine sets CurrentLanguage, replaces the whole text
// table and sets every caption and hint of the main window, then the Status page's four figures
// to their zero texts. Neither looks at the page shown, so the Start button reads the encrypt
// caption afterwards.
#pragma once

#include "app/MainWindow.h"
#include "app/Variabile.h"
#include "engine/JobHost.h"
#include "engine/Work.h"

#include <cstdint>
#include <string>

namespace mv::app {

// The web address the system picture opens (a placeholder under the reserved example domain).
inline constexpr const char* VendorAddress = "https://www.example.com/";

void ApplyEnglishTexts(TMainWindow& window, TVariabile& variabile);
void ApplyRomanianTexts(TMainWindow& window, TVariabile& variabile);
// 0 English; any other code Romanian (the language list has two entries).
void ApplyLanguage(TMainWindow& window, TVariabile& variabile, int language);

// Messages that name a file and so are built around it, in the language (1 Romanian, otherwise
// English): a settings save that failed, with the system's reason, and a manual that no program
// on this desktop opened.
std::string SettingsNotSavedText(uint8_t language, const std::string& path,
                                 const std::string& reason);
std::string HelpNotOpenedText(uint8_t language, const std::string& path);

// What "Check for updates" says: how this copy is updated (installedByPackage: it is the
// program the system's package manager installed) and its version.
std::string UpdateText(uint8_t language, const std::string& version, bool installedByPackage);
// A drop refused because it holds only folders: why, and the (first) folder.
std::string DropFolderText(uint8_t language, const std::string& folder);
// A drop of several items of which only taken is used; leftOut counts the others.
std::string DropOneFileText(uint8_t language, const std::string& taken, size_t leftOut);

// The texts of a salvage in the language: the question after a decryption refused as damaged,
// the salvage's job line and its message, and the damage texts.
void SetSalvageTexts(uint8_t language, engine::TJobTexts& texts);
// What a damaged or cut container is told with, in the language (1 Romanian, otherwise English).
engine::TDamageTexts DamageTexts(uint8_t language);

// The self-decrypting box's caption names the file of the system chosen: "(exe)" or "(run)".
void ShowSfxTargetInCaption(TMainWindow& window, engine::TSfxTarget target);

// The texts that say what a decryption restored and how its name and password were read.
void SetRestoredTexts(uint8_t language, engine::TJobTexts& texts);

// The title of a message box of kind in the language: "Morvane", and for a warning a title that
// says it is one, so a result that needs the user's eyes does not read as a success.
std::string MessageTitle(TMessageKind kind, uint8_t language);

} // namespace mv::app
