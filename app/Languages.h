// The two languages of the interface. Each routine sets CurrentLanguage, replaces the whole text
// table and sets every caption and hint of the main window, then the Status page's four figures
// to their zero texts. Neither looks at the page shown, so the Start button reads the encrypt
// caption afterwards.
#pragma once

#include "app/Batch.h"
#include "app/MainWindow.h"
#include "app/Variabile.h"
#include "engine/JobHost.h"
#include "engine/Work.h"
#include "platform/DesktopShell.h"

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
std::string UpdateText(uint8_t language, const std::string& version,
                       platform::TProgramSource source);

// The caption a language routine gives control, in the language; empty for a control it leaves.
std::string ControlCaption(uint8_t language, const std::string& control);

// ---- Several files at once ----------------------------------------------------------------------
// The input field of a batch: how many were taken, and their names ("3 files: a.txt, b.txt, c.txt";
// a folder's name ends in "/").
std::string BatchInputText(uint8_t language, TBatchKind kind, const std::vector<std::string>& inputs);
// The caption over the output field while it holds a batch's output folder (empty: beside each).
std::string BatchOutputCaption(uint8_t language, TBatchKind kind);
// The Status page's line of a batch: "File 3 of 12".
std::string BatchFileText(uint8_t language, size_t number, size_t count);
// Asked before a batch that folders made large.
std::string ManyFilesQuestion(uint8_t language, const TBatchPlan& plan);
// Asked before the password when outputs of the batch already exist: Yes replaces them, No skips
// those files, Cancel starts nothing.
std::string TakenOutputsQuestion(uint8_t language, const TBatchPlan& plan,
                                 const std::vector<size_t>& taken);
// Why a batch whose outputs collide is refused.
std::string BatchConflictText(uint8_t language, const TBatchPlan& plan);
// A batch that holds no file to work on; an output folder that is not one.
std::string EmptyBatchText(uint8_t language, const TBatchPlan& plan);
std::string NoOutputFolderText(uint8_t language, const std::string& folder);
// A drop that held containers and other files: the containers went to the Decrypt page.
std::string ContainersOnDecryptPageText(uint8_t language, size_t containers);
// The end of a batch: the summary box, and its one line in the job list.
std::string BatchSummaryText(uint8_t language, const TBatchPlan& plan);
std::string BatchSummaryLine(uint8_t language, const TBatchPlan& plan);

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
