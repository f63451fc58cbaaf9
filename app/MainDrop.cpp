// Files dropped on the window.
#include "app/ContainerFile.h"
#include "app/Languages.h"
#include "app/MainForm.h"

#include <algorithm>
#include <cctype>

namespace mv::app {

namespace {

bool NamedAsContainer(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mvx";
}

} // namespace

void TMainForm::OnDrop(const std::vector<std::string>& paths)
{
    // The navigation buttons are disabled while a job runs; a drop then lands nowhere.
    if (paths.empty() || !window_.Enabled("btnEncrypt"))
        return;
    const auto file = std::find_if(paths.begin(), paths.end(), [](const std::string& path) {
        std::error_code error;
        return !std::filesystem::is_directory(path, error);
    });
    if (file == paths.end()) {
        // Refused now, not after the password was typed twice.
        window_.ShowMessage(TMessageKind::Plain,
                            DropFolderText(variabile_.CurrentLanguage, paths.front()));
        return;
    }
    // Its contents decide, so a self-decrypting file goes where it can be opened; a damaged
    // container still goes to the Decrypt page by its name, where the job says what is wrong.
    if (FindContainer(*file) || NamedAsContainer(*file)) {
        window_.Click("btnDecrypt");
        TakeDecryptInput(*file);
    } else {
        window_.Click("btnEncrypt");
        TakeEncryptInput(*file);
    }
    if (paths.size() > 1)
        window_.ShowMessage(TMessageKind::Information,
                            DropOneFileText(variabile_.CurrentLanguage, *file, paths.size() - 1));
    window_.SetFocus("edtPassword");
}

} // namespace mv::app
