// EncryptToSelfExtractor and EncryptCompressedToSelfExtractor: the container writers' own frames,
// with the SFX module's bytes before the container and the trailer after it.
#include "engine/WorkSfx.h"

#include "engine/ContainerHeader.h"
#include "engine/JobInput.h"
#include "engine/JobOutput.h"
#include "engine/OutputFraming.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/ProgramPath.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace mv::engine {

std::filesystem::path SfxModulePath(TSfxTarget target,
                                    const std::filesystem::path& programDirectory)
{
    const std::filesystem::path directory =
        programDirectory.empty() ? platform::ProgramDirectory() : programDirectory;
    return directory / SfxModuleName(target);
}

namespace {

// The module opened for reading, with its size; nothing, with the reason in error, when it cannot
// be opened or is empty (an empty file is no program: a self-decrypting file built on it would not
// run).
std::unique_ptr<platform::TFileStream> OpenModuleFile(const std::filesystem::path& path,
                                                      int64_t& size, std::string& error)
{
    std::unique_ptr<platform::TFileStream> module = OpenInputFile(path, error);
    try {
        if (module)
            size = module->Size();
    } catch (const platform::EStreamError& e) {
        error = e.what();
        module.reset();
    }
    if (module && size == 0) {
        error = "\"" + path.string() + "\" is empty";
        module.reset();
    }
    return module;
}

} // namespace

std::optional<std::string> SfxModuleMissing(TSfxTarget target,
                                            const std::filesystem::path& programDirectory)
{
    const std::filesystem::path path = SfxModulePath(target, programDirectory);
    int64_t size = 0;
    std::string error;
    if (OpenModuleFile(path, size, error))
        return std::nullopt;
    return std::string(TextSfxModuleMissing) + "\n" + path.string();
}

// ---- The jobs ----------------------------------------------------------------------------------

namespace {

// The module, opened once the input was found, held open until its bytes are copied.
class TSfxFraming
{
public:
    TSfxFraming(TJobHost& host, TSfxTarget target, const std::filesystem::path& programDirectory)
        : host(host), modulePath(SfxModulePath(target, programDirectory))
    {
    }

    TOutputFraming Hooks()
    {
        TOutputFraming framing;
        framing.Prepare = [this] { return OpenModule(); };
        framing.WriteLeading = [this](TJobOutput& output) { CopyModule(output); };
        framing.WriteTrailing = [this](TJobOutput& output) { WriteTrailer(output); };
        // The output is a program: mode 0755 less the umask, given to the finished file only,
        // so its name never carries a non-executable version.
        framing.OutputMode = 0755;
        return framing;
    }

private:
    // Before the output exists: without a module there is nothing to build, and an existing file
    // of the output's name must stay as it is.
    std::optional<TJobResult> OpenModule()
    {
        std::string error;
        module = OpenModuleFile(modulePath, moduleSize, error);
        if (module)
            return std::nullopt;
        // The path says which module is missing: the two targets have one each, and a user who
        // chose the other target may still have a complete installation.
        host.ShowMessage(TMessageKind::Error,
                         std::string(TextSfxModuleMissing) + "\n" + modulePath.string());
        TJobResult result;
        result.Outcome = TJobOutcome::Unsupported;
        result.Detail = error;
        return result;
    }

    void CopyModule(TJobOutput& output)
    {
        std::vector<uint8_t> buffer(1 << 16);
        int64_t copied = 0;
        while (copied < moduleSize) {
            const int64_t wanted = std::min<int64_t>(buffer.size(), moduleSize - copied);
            const int64_t n = module->Read(buffer.data(), wanted);
            if (n <= 0)
                throw platform::EStreamError("The SFX module \"" + modulePath.string() +
                                             "\" became shorter while it was copied");
            output.Write(buffer.data(), n);
            copied += n;
        }
        module.reset();
    }

    void WriteTrailer(TJobOutput& output)
    {
        // Counted, not asked of the file: the output may be a FIFO or device written through.
        const int64_t payloadLength = output.BytesWritten() - moduleSize - HeaderSize;
        const TSfxTrailerBytes trailer = EncodeSfxTrailer(payloadLength);
        output.Write(trailer.data(), SfxTrailerSize);
    }

    TJobHost& host;
    const std::filesystem::path modulePath;
    std::unique_ptr<platform::TFileStream> module;
    int64_t moduleSize = 0;
};

} // namespace

TJobResult EncryptToSelfExtractor(TJobHost& host, const TJobOptions& options,
                                  const std::filesystem::path& input,
                                  const std::filesystem::path& output,
                                  const std::filesystem::path& programDirectory)
{
    TSfxFraming framing(host, options.SfxTarget, programDirectory);
    return EncryptFramedFile(host, options, input, output, framing.Hooks());
}

TJobResult EncryptCompressedToSelfExtractor(TJobHost& host, const TJobOptions& options,
                                            const std::filesystem::path& input,
                                            const std::filesystem::path& output,
                                            const std::filesystem::path& programDirectory)
{
    TSfxFraming framing(host, options.SfxTarget, programDirectory);
    return EncryptCompressedFramedFile(host, options, input, output, framing.Hooks());
}

} // namespace mv::engine
