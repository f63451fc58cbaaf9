// Files dropped on the window, and names given on the command line: each lands on the page it
// belongs to.
#include "app/ContainerFile.h"
#include "app/Languages.h"
#include "app/MainForm.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>

namespace mv::app {

namespace {

bool NamedAsContainer(const std::string& path)
{
    std::string extension = platform::PathOfUtf8(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mvx";
}

bool IsFolder(const std::string& path)
{
    return platform::LookAtName(platform::PathOfUtf8(path), true).Kind ==
           platform::TNameKind::Directory;
}

// Its contents decide, so a self-decrypting file goes where it can be opened; a damaged
// container still goes to the Decrypt page by its name, where the job says what is wrong.
bool BelongsToDecryptPage(const std::string& path)
{
    return !IsFolder(path) && (FindContainer(platform::PathOfUtf8(path)) || NamedAsContainer(path));
}

} // namespace

void TMainForm::OnDrop(const std::vector<std::string>& paths)
{
    // The navigation buttons are disabled while a job runs; a drop then lands nowhere.
    if (paths.empty() || !window_.Enabled("btnEncrypt"))
        return;
    OpenPaths(paths, TOpenAs::ByContent, true);
    window_.SetFocus("edtPassword");
}

void TMainForm::OpenPaths(const std::vector<std::string>& paths, TOpenAs as, bool tell)
{
    std::vector<std::string> plain;
    std::vector<std::string> containers;
    for (const std::string& path : paths) {
        const bool decrypt =
            as == TOpenAs::Decrypt || (as == TOpenAs::ByContent && BelongsToDecryptPage(path));
        (decrypt ? containers : plain).push_back(path);
    }
    if (!containers.empty()) {
        window_.Click("btnDecrypt");
        TakeDecryptInputs(containers);
    }
    if (!plain.empty()) {
        window_.Click("btnEncrypt");
        TakeEncryptInputs(plain);
    }
    if (tell && !plain.empty() && !containers.empty())
        window_.ShowMessage(
            TMessageKind::Information,
            ContainersOnDecryptPageText(variabile_.CurrentLanguage, containers.size()));
}

void TMainForm::TakeEncryptInputs(const std::vector<std::string>& paths)
{
    if (paths.size() == 1 && !IsFolder(paths.front()))
        return TakeEncryptInput(paths.front());
    encBatch_ = paths;
    std::string hint;
    for (const std::string& path : paths)
        hint += (hint.empty() ? "" : "\n") + path;
    describingBatch_ = true;
    window_.SetText("edtEncInput",
                    BatchInputText(variabile_.CurrentLanguage, TBatchKind::Encrypt, paths));
    window_.SetHint("edtEncInput", hint);
    describingBatch_ = false;
    variabile_.EncInputFile.clear();
    // Empty: each container beside its file; a folder typed or chosen takes them all.
    window_.SetText("edtEncOutput", "");
    window_.SetHint("edtEncOutput", "");
    ShowBatchCaptions();
}

void TMainForm::TakeDecryptInputs(const std::vector<std::string>& paths)
{
    if (paths.size() == 1 && !IsFolder(paths.front()))
        return TakeDecryptInput(paths.front());
    decBatch_ = paths;
    std::string hint;
    for (const std::string& path : paths)
        hint += (hint.empty() ? "" : "\n") + path;
    describingBatch_ = true;
    window_.SetText("edtDecInput",
                    BatchInputText(variabile_.CurrentLanguage, TBatchKind::Decrypt, paths));
    window_.SetHint("edtDecInput", hint);
    describingBatch_ = false;
    variabile_.DecInputFile.clear();
    window_.SetText("edtDecOutput", "");
    window_.SetHint("edtDecOutput", "");
    variabile_.DecOutputPath.clear();
    ShowBatchCaptions();
}

void TMainForm::ShowBatchCaptions()
{
    const uint8_t language = variabile_.CurrentLanguage;
    window_.SetText("Label3", encBatch_.empty()
                                  ? ControlCaption(language, "Label3")
                                  : BatchOutputCaption(language, TBatchKind::Encrypt));
    window_.SetText("Label11", decBatch_.empty()
                                   ? ControlCaption(language, "Label11")
                                   : BatchOutputCaption(language, TBatchKind::Decrypt));
    describingBatch_ = true;
    if (!encBatch_.empty())
        window_.SetText("edtEncInput", BatchInputText(language, TBatchKind::Encrypt, encBatch_));
    if (!decBatch_.empty())
        window_.SetText("edtDecInput", BatchInputText(language, TBatchKind::Decrypt, decBatch_));
    describingBatch_ = false;
}

} // namespace mv::app
