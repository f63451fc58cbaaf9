// The readers' way in: a container file opened once, its container found by the locator and its
// header accepted, or the refusal told.
#include "engine/DecryptFrame.h"

#include "engine/ContainerHeader.h"
#include "engine/StoredName.h"
#include "platform/FileSystem.h"

#include <cerrno>

namespace mv::engine {

TJobResult RefuseFileType(TJobHost& host, const std::filesystem::path& input,
                          const std::string& reason)
{
    const TJobTexts& texts = host.Texts();
    host.RefusedDisplay(LineDecryptFailed + input.string());
    host.ShowMessage(TMessageKind::Error, reason.empty()
                                              ? texts.InvalidFileType
                                              : texts.InvalidFileType + "\n(" + reason + ")");
    return JobResult(TJobOutcome::InvalidFileType, {}, reason);
}

std::optional<TJobResult> OpenContainer(TJobHost& host, const TJobOptions& options,
                                        const std::filesystem::path& path, TContainerRange range,
                                        TJobInput& input, TFoundContainer& container)
{
    const TJobTexts& texts = host.Texts();
    // A symlink loop is no missing file: the open below says what it is.
    if (!platform::IdentityOfPath(path) && errno != ELOOP) {
        host.ShowMessage(TMessageKind::Error, texts.InputMissing, TFocus::DecInput);
        return JobResult(TJobOutcome::InputMissing);
    }
    std::string error;
    if (input.Open(path, error) && input.IsStream()) {
        // The container is read by offsets (a range of its file, the table at its end).
        error = "A container cannot be read from a pipe; save it to a file first";
        input.Close();
    }
    if (!input.IsOpen()) {
        host.ShowMessage(TMessageKind::Error, texts.UnableToOpenInput + "\n" + error);
        return JobResult(TJobOutcome::InputUnopenable, {}, error);
    }
    const TContainerProbe& found = container.Found =
        LocateContainer(input.File(), options.OldCodePage, range);
    if (found.Fault != TProbeFault::None) {
        host.ShowMessage(TMessageKind::Error, texts.UnableToOpenInput + "\n" + found.Reason);
        return JobResult(TJobOutcome::InputUnopenable, {}, found.Reason);
    }
    // Too short to be a container, or no mark: refused before anything is created.
    if (!found.IsContainer())
        return RefuseFileType(host, path);
    CurrentHeader = found.Header;
    // Bytes read from a file are input: an unlisted cipher or mode, or a stored name that would
    // leave the chosen directory, make the file unusable, not the program.
    const std::optional<std::string> safeName = SafeFileName(CurrentHeader.FileName);
    if (const std::string why = HeaderRefusal(CurrentHeader); !why.empty() || !safeName)
        return RefuseFileType(host, path, why);
    container.StoredName = *safeName;
    return std::nullopt;
}

} // namespace mv::engine
