#include "cli/JobPlan.h"

#include "engine/ContainerLocator.h"
#include "platform/FileSystem.h"

#include "engine/OutputName.h"
#include "engine/ContainerHeader.h"
#include "engine/JobBatch.h"
#include "engine/JobOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

namespace mv::cli {

namespace {

namespace fs = std::filesystem;

bool IsDirectory(const fs::path& path)
{
    return platform::LookAtName(path, true).Kind == platform::TNameKind::Directory;
}

// The regular files below directory, in name order, each with its path relative to it; what is
// not a regular file is skipped, and a directory that cannot be read is refused as a job.
void CollectFiles(const fs::path& directory, TJobPlan& plan,
                  std::vector<std::pair<fs::path, fs::path>>& files)
{
    engine::TFolderFiles found;
    engine::CollectFolderFiles(directory, found);
    for (auto& [unreadableDirectory, reason] : found.Unreadable) {
        TPlannedJob unreadable;
        unreadable.input = unreadableDirectory;
        unreadable.refusal = "cannot read the directory: " + reason;
        plan.jobs.push_back(std::move(unreadable));
    }
    plan.skipped.insert(plan.skipped.end(), found.Skipped.begin(), found.Skipped.end());
    files.insert(files.end(), found.Files.begin(), found.Files.end());
}

// The name a directory given with -r gets below -d DIR: its own last name ("docs" for "docs/",
// nothing for "." or "/", whose files go straight into DIR).
fs::path TreeName(const fs::path& directory)
{
    const fs::path name = engine::PathKey(directory).filename();
    return name == "." || name == ".." ? fs::path() : name;
}

std::string Quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}


// "-o -" is standard output, as the jobs name it.
fs::path OutputPath(const std::string& given)
{
    return given == "-" ? StandardOutputPath : platform::PathOfUtf8(given);
}

} // namespace

fs::path DefaultOutput(const fs::path& input, bool selfExtract, engine::TSfxTarget target)
{
    return platform::PathOfUtf8(
        engine::ChangeFileExtension(input.string(), engine::OutputExtension(selfExtract, target)));
}

fs::path ContainerDirectory(const fs::path& container)
{
    const fs::path parent = container.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

TJobPlan PlanEncryption(const TCliArguments& arguments)
{
    TJobPlan plan;
    const auto outputOf = [&arguments](const fs::path& input) {
        return DefaultOutput(input, arguments.selfExtract, arguments.sfxTarget);
    };
    const fs::path directory = platform::PathOfUtf8(arguments.directory);
    if (!directory.empty() && !IsDirectory(directory)) {
        plan.conflict = "-d " + Quoted(directory) + ": no such directory; nothing was done";
        return plan;
    }
    for (const std::string& given : arguments.inputs) {
        const fs::path input = platform::PathOfUtf8(given);
        if (IsDirectory(input) && !arguments.recursive) {
            TPlannedJob job;
            job.input = input;
            job.refusal = "is a directory; give -r to encrypt every file below it";
            plan.jobs.push_back(std::move(job));
            continue;
        }
        if (given == "-") {
            TPlannedJob job;
            job.input = StandardInputPath;
            job.storedName = arguments.storedName;
            if (!arguments.output.empty())
                job.output = OutputPath(arguments.output);
            else // --name NAME: NAME with the extension, beside or in DIR
                job.output =
                    (directory.empty() ? fs::path() : directory) / outputOf(platform::PathOfUtf8(arguments.storedName));
            if (job.storedName.empty())
                job.storedName = job.output == StandardOutputPath
                                     ? std::string("stdin")
                                     : engine::ChangeFileExtension(job.output.filename().string(), "");
            job.outputDirectory = job.output.parent_path();
            plan.jobs.push_back(std::move(job));
            continue;
        }
        if (!IsDirectory(input)) {
            TPlannedJob job;
            job.input = input;
            if (!arguments.output.empty())
                job.output = OutputPath(arguments.output);
            else if (!directory.empty())
                job.output = directory / outputOf(input.filename());
            else
                job.output = outputOf(input);
            job.outputDirectory = job.output.parent_path();
            plan.jobs.push_back(std::move(job));
            continue;
        }
        std::vector<std::pair<fs::path, fs::path>> files;
        CollectFiles(input, plan, files);
        const fs::path tree = directory.empty() ? fs::path() : directory / TreeName(input);
        for (auto& [path, relative] : files) {
            TPlannedJob job;
            job.input = path;
            job.output = outputOf(tree.empty() ? path : tree / relative);
            job.outputDirectory = job.output.parent_path();
            plan.jobs.push_back(std::move(job));
        }
    }
    // A pipe into a pipe: the header before the data would need what is known only at the end
    // of the input, and the output cannot be rewritten. Refused before anything is read.
    const bool pipeIn = std::find(arguments.inputs.begin(), arguments.inputs.end(), "-") !=
                            arguments.inputs.end() &&
                        !platform::StandardInputIsFile();
    const bool pipeOut = arguments.output == "-" ||
                         (!arguments.output.empty() &&
                          engine::InspectOutput(OutputPath(arguments.output), true).Kind ==
                              engine::TOutputKind::PassThrough);
    if (pipeIn && pipeOut && arguments.includeCrc && !arguments.crcAsked && !arguments.compress) {
        plan.crcLeftOut = true;
    } else if (pipeIn && arguments.output == "-" && (arguments.crcAsked || arguments.compress)) {
        const char* option = arguments.compress ? "--compress" : "--crc";
        plan.usage = std::string(option) +
                     " cannot be used from a pipe into a pipe: the header "
                     "before the data needs " +
                     (arguments.compress ? "the chunk sizes" : "the CRC-32") +
                     ", known only at the end of standard input, and standard output cannot be "
                     "rewritten; write to a file with -o FILE" +
                     (arguments.compress ? "" : ", or leave out --crc");
        return plan;
    }
    // The form of earlier versions, "encrypt INPUT OUTPUT": a missing input that bears the
    // output's extension is an output meant, and taken as an input the call would write the
    // first file's container under a name the script does not expect.
    const std::string extension = engine::OutputExtension(arguments.selfExtract, arguments.sfxTarget);
    for (const TPlannedJob& job : plan.jobs) {
        const std::string name = job.input.filename().string();
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
            !platform::NameExists(job.input)) {
            plan.usage = Quoted(job.input) + " does not exist; every name after encrypt is an "
                                             "input: name an output with -o";
            return plan;
        }
    }
    plan.conflict = FindConflict(plan.jobs);
    return plan;
}

TJobPlan PlanDecryption(const TCliArguments& arguments)
{
    TJobPlan plan;
    const fs::path directory = platform::PathOfUtf8(arguments.directory);
    if (!directory.empty() && !IsDirectory(directory)) {
        plan.conflict = "-d " + Quoted(directory) + ": no such directory; nothing was done";
        return plan;
    }
    for (const std::string& given : arguments.inputs) {
        TPlannedJob job;
        const bool standardInput = given == "-";
        job.input = standardInput ? StandardInputPath : platform::PathOfUtf8(given);
        job.outputDirectory = !directory.empty() ? directory
                              : standardInput    ? fs::path(".")
                                                 : ContainerDirectory(job.input);
        // Standard input that is a file is looked at like any file (the probe opens it anew and
        // reads by offsets, taking nothing from the stream); a pipe is left to the job, which
        // says why it cannot read a container from one.
        const engine::TContainerProbe probe = engine::LocateContainer(job.input, OldCodePageOf(arguments));
        if (probe.Fault == engine::TProbeFault::NotRegular && !standardInput)
            job.refusal = IsDirectory(job.input) ? "is a directory, not a container"
                                                 : "is not a regular file";
        // What cannot be read now is left to the job, which says why with its own status.
        if (probe.Fault == engine::TProbeFault::None && probe.Kind != engine::TContainerKind::None) {
            job.range = probe.Range;
            if (probe.Kind == engine::TContainerKind::Container)
                job.range = {}; // the whole file, as the job reads a container given alone
            // An 8-bit name as the job reads it when the password tells nothing; the job asks
            // again itself when the password's code page gives another name.
            if (!probe.RestoredName.empty())
                job.output = platform::JoinUtf8(job.outputDirectory, probe.RestoredName);
            job.replacesNothing = !probe.Header.HasCrc && !probe.Header.IsCompressed;
        }
        // -o: the name given instead of the stored one (still checked by the job).
        if (!arguments.output.empty())
            job.output = OutputPath(arguments.output);
        plan.jobs.push_back(std::move(job));
    }
    plan.conflict = FindConflict(plan.jobs);
    return plan;
}

std::string FindConflict(const std::vector<TPlannedJob>& jobs)
{
    std::vector<const TPlannedJob*> considered;
    std::vector<engine::TBatchPaths> paths;
    for (const TPlannedJob& job : jobs) {
        if (!job.refusal.empty())
            continue;
        considered.push_back(&job);
        paths.push_back({job.input, job.output});
    }
    // Standard input and output are read and written through: nothing collides with them.
    const engine::TBatchConflict conflict =
        engine::FindBatchConflict(paths, {StandardInputPath, StandardOutputPath});
    if (!conflict)
        return {};
    const TPlannedJob& first = *considered[conflict.First];
    const TPlannedJob& second = *considered[conflict.Second];
    switch (conflict.Kind) {
    case engine::TBatchConflict::TKind::None:
        break;
    case engine::TBatchConflict::TKind::SameOutput:
        return Quoted(first.input) + " and " + Quoted(second.input) +
               " would both be written to " + Quoted(second.output) + "; nothing was done";
    case engine::TBatchConflict::TKind::OwnInput:
        return Quoted(first.input) +
               ": Input and output must not be the same ! (its output "
               "would be " +
               Quoted(first.output) + "); nothing was done";
    case engine::TBatchConflict::TKind::OtherInput:
        return "the output of " + Quoted(first.input) + " would be " + Quoted(first.output) +
               ", which is one of the inputs (" + Quoted(second.input) +
               "); nothing was done (every name given is an input; -o names an output)";
    }
    return {};
}

} // namespace mv::cli
