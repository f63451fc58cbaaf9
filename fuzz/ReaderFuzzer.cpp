// The container reader on hostile bytes: each input becomes an in-memory file (memfd) that
// DecryptFile reads through its ordinary path, with a fixed password, restoring into a directory
// on tmpfs that is emptied after every run. Both body kinds go through the real job: the plain
// reader, and the compressed reader that DecryptFile hands a compressed header to. Besides the
// sanitizers' findings, a run fails when a file is left that the outcome does not keep.
#include "engine/ContainerHeader.h"
#include "engine/Work.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzHost.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace mv;

namespace {

fs::path outputDirectory;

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
    const engine::TJobResult result =
        engine::DecryptFile(host, options, container.Path(), outputDirectory);

    const bool kept = result.Outcome == engine::TJobOutcome::Finished ||
                      result.Outcome == engine::TJobOutcome::CrcMismatch;
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(outputDirectory)) {
        ++left;
        if (!kept || entry.path() != result.OutputPath)
            std::abort(); // a partial or temporary output survived its job
        fs::remove(entry.path());
    }
    if (kept && left != 1)
        std::abort();
    engine::CurrentHeader.Clear();
    return 0;
}
