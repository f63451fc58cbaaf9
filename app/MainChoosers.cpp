/*
 * Handlers for the Encrypt, Decrypt and Options choosers. They move a dialog's pick or a typed
 * edit into the window's fields and hints, and into the matching `variabile_` members. Taking one
 * input path empties that page's batch and refreshes the captions through `ShowBatchCaptions`.
 * Typing over a batch description does the same. The proposed encryption output's extension always
 * comes from `EncryptExtension`, which reads the self-extract box and the system list. Because of
 * that, changes to either control rename the output through `RenameEncryptOutput`.
 */
#include "app/Languages.h"
#include "app/MainControls.h"
#include "app/MainForm.h"
#include "engine/OutputName.h"

namespace mv::app {

namespace {

// clang-format off
constexpr const char* EncInputFilter =
    "All files (*.*)|*.*|Text files (*.txt)|*.TXT|Programs (*.exe)|*.EXE";
constexpr const char* EncOutputFilter = "Morvane files (*.mvx)|*.MVX|All files (*.*)|*.*";
constexpr const char* DecInputFilter = "Morvane files (*.mvx)|*.MVX|All files (*.*)|*.*";
constexpr const char* DecOutputPrompt = "Please select output path...";
constexpr const char* TempPathPrompt = "Please select temporary files path...";
// clang-format on

} // namespace

void TMainForm::btnEncInputClick()
{
    // An empty result leaves the page untouched. Otherwise one file goes to `TakeEncryptInput`,
    // and several files or a folder become a batch.
    if (const std::vector<std::string> chosen = window_.OpenFilesDialog(EncInputFilter);
        !chosen.empty())
        TakeEncryptInputs(chosen);
}

void TMainForm::TakeEncryptInput(const std::string& path)
{
    // The batch is cleared before `ShowBatchCaptions`, so `Label3` gets back its single-file
    // caption.
    encBatch_.clear();
    ShowBatchCaptions();
    window_.SetText("edtEncInput", path);
    window_.SetHint("edtEncInput", path);
    variabile_.EncInputFile = path;
    // The proposed output; the change runs edtEncOutputChange.
    window_.SetText("edtEncOutput", engine::ChangeFileExtension(path, EncryptExtension()));
    window_.SetHint("edtEncOutput", window_.Text("edtEncOutput"));
    variabile_.EncOutputFile = window_.Text("edtEncOutput");
}

void TMainForm::edtEncInputChange()
{
    // `ShowBatchCaptions` and `TakeEncryptInputs` raise `describingBatch_` while they write a
    // batch description into the field. Returning here keeps that description from being stored as
    // a path and from dropping the batch it describes.
    if (describingBatch_)
        return;
    // Typed over a batch's description: the field is one path again.
    if (!encBatch_.empty()) {
        encBatch_.clear();
        ShowBatchCaptions();
    }
    variabile_.EncInputFile = window_.Text("edtEncInput");
}

void TMainForm::edtDecInputChange()
{
    if (describingBatch_)
        return;
    if (!decBatch_.empty()) {
        decBatch_.clear();
        ShowBatchCaptions();
    }
    variabile_.DecInputFile = window_.Text("edtDecInput");
}

void TMainForm::edtDecOutputChange()
{
    variabile_.DecOutputPath = window_.Text("edtDecOutput");
}

void TMainForm::btnEncOutputClick()
{
    // A batch's output is a folder: each file's container goes into it.
    if (!encBatch_.empty()) {
        // No extension is forced here, because the folder's name is kept as chosen.
        if (const std::optional<std::string> folder = window_.BrowseFolder(DecOutputPrompt)) {
            window_.SetText("edtEncOutput", *folder);
            window_.SetHint("edtEncOutput", *folder);
        }
        return;
    }
    const std::optional<std::string> chosen = window_.SaveFileDialog(EncOutputFilter);
    if (!chosen)
        return;
    // Whatever filter was selected or extension typed, the output kind decides the extension.
    const std::string output = engine::ChangeFileExtension(*chosen, EncryptExtension());
    window_.SetText("edtEncOutput", output);
    window_.SetHint("edtEncOutput", output);
    variabile_.EncOutputFile = output;
}

void TMainForm::edtEncOutputChange()
{
    variabile_.EncOutputFile = window_.Text("edtEncOutput");
}

std::string TMainForm::EncryptExtension() const
{
    // An unchosen system list (index -1) reads as Windows.
    return engine::OutputExtension(window_.Checked("chkEncSelfExtract"),
                           SfxTargetOfItem(window_.ItemIndex("edtSfxTarget")));
}

void TMainForm::RenameEncryptOutput()
{
    // An empty output stays empty, so no bare extension is ever proposed.
    const std::string output = window_.Text("edtEncOutput");
    // A batch's output folder keeps its name; each container gets the extension at Start.
    if (!output.empty() && encBatch_.empty())
        window_.SetText("edtEncOutput", engine::ChangeFileExtension(output, EncryptExtension()));
    variabile_.EncOutputFile = window_.Text("edtEncOutput");
}

void TMainForm::chkEncSelfExtractClick()
{
    const bool selfExtract = window_.Checked("chkEncSelfExtract");
    RenameEncryptOutput();
    variabile_.SelfExtract = selfExtract;
    // The system is a choice of self-decrypting output only.
    window_.SetEnabled("Label14", selfExtract);
    window_.SetEnabled("edtSfxTarget", selfExtract);
}

void TMainForm::edtSfxTargetChange()
{
    variabile_.SfxTarget = SfxTargetOfItem(window_.ItemIndex("edtSfxTarget"));
    ShowSfxTargetInCaption(window_, variabile_.SfxTarget);
    RenameEncryptOutput();
}

void TMainForm::edtPasswordReadingChange()
{
    variabile_.PasswordReading = PasswordReadingOfItem(window_.ItemIndex("edtPasswordReading"));
}

void TMainForm::btnDecInputClick()
{
    if (const std::vector<std::string> chosen = window_.OpenFilesDialog(DecInputFilter);
        !chosen.empty())
        TakeDecryptInputs(chosen);
}

void TMainForm::TakeDecryptInput(const std::string& path)
{
    decBatch_.clear();
    ShowBatchCaptions();
    window_.SetText("edtDecInput", path);
    window_.SetHint("edtDecInput", path);
    // By default the decrypted output goes into the container's own folder.
    const std::string directory = engine::DirectoryPart(path);
    window_.SetText("edtDecOutput", directory);
    window_.SetHint("edtDecOutput", directory);
    variabile_.DecOutputPath = directory;
    variabile_.DecInputFile = window_.Text("edtDecInput");
}

void TMainForm::btnDecOutputClick()
{
    const std::optional<std::string> chosen = window_.BrowseFolder(DecOutputPrompt);
    if (!chosen)
        return;
    window_.SetText("edtDecOutput", *chosen);
    variabile_.DecOutputPath = *chosen;
}

void TMainForm::btnTempPathClick()
{
    // A cancelled dialog keeps the previous path.
    if (const std::optional<std::string> chosen = window_.BrowseFolder(TempPathPrompt))
        window_.SetText("edtTempPath", *chosen);
}

void TMainForm::FlatRadioButton1Click()
{
    window_.SetEnabled("edtTempPath", false);
    window_.SetEnabled("btnTempPath", false);
    // Without a `TempDirectory` service, the field is emptied.
    window_.SetText("edtTempPath", services_.TempDirectory ? services_.TempDirectory() : "");
}

void TMainForm::FlatRadioButton2Click()
{
    window_.SetEnabled("edtTempPath", true);
    window_.SetEnabled("btnTempPath", true);
}

} // namespace mv::app
