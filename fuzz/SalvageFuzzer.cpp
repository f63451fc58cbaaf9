// The salvage on hostile bytes: each input is a container that the job decrypts as
// `morvane-cli decrypt --salvage` does, with the fixed password, into a directory on tmpfs that is
// emptied after every run. The salvage walk decrypts whole blocks, inflates them and searches
// each chunk's end on copies of the inflater, on exactly the containers known to be broken.
// Besides the sanitizers' findings, a run fails when a file is left that the outcome does not
// keep, and when a salvage writes more than the container can account for: every zeroed chunk
// needs stream bytes that could have held it (deflate gives at most 1032 bytes of one), and a
// plain body gives back no more bytes than it has.
#include "engine/ChunkCodec.h"
#include "engine/ContainerHeader.h"
#include "engine/Work.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzHost.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace mv;

namespace {

fs::path outputDirectory;

[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "salvage finding: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    outputDirectory = fuzz::MakeOutputDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TMemoryFile container(data, size);
    fuzz::TFuzzHost host;
    engine::TJobOptions options; // no wiping of the input: it is the fuzzer's buffer
    options.Salvage = true;
    const engine::TJobResult result =
        engine::DecryptFile(host, options, container.Path(), outputDirectory);

    const bool restored = result.Outcome == engine::TJobOutcome::Finished ||
                          result.Outcome == engine::TJobOutcome::CrcMismatch;
    const bool salvaged =
        result.Outcome == engine::TJobOutcome::Damaged && !result.Recovered.empty();
    const uintmax_t most = uintmax_t{size} * 1032 + engine::JobChunkSize;
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(outputDirectory)) {
        ++left;
        const bool isOutput = (restored || salvaged) && entry.path() == result.OutputPath;
        const bool isReport = salvaged && entry.path() == result.SalvageReport;
        if (!isOutput && !isReport)
            Finding("a file survived that the outcome does not keep");
        if (isOutput && salvaged && fs::file_size(entry.path()) > most)
            Finding("a salvage wrote more than the container can account for");
        fs::remove(entry.path());
    }
    if ((restored || salvaged) && left == 0)
        Finding("the outcome names a file that is not there");
    engine::CurrentHeader.Clear();
    return 0;
}
