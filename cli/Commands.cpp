#include "cli/Commands.h"
#include "cli/ExitStatus.h"

#include "platform/TerminationSignals.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mv::cli {

namespace {

// Parts of a message joined into one line: the reason after a colon, a part that ends a sentence
// followed by a space only.
std::string OneLine(const std::vector<std::string>& parts)
{
    std::string line;
    for (size_t i = 0; i < parts.size(); ++i) {
        line += parts[i];
        if (i + 1 < parts.size()) {
            const char last = parts[i].back();
            line += last == '.' || last == '!' || last == ':' ? " " : ": ";
        }
    }
    return line;
}

// message under "morvane-cli: " and subject.
void ShowLines(const std::string& subject, const std::string& message)
{
    // The jobs put the system's reason on a line of its own under their text, as a message box
    // shows it; here that is one line, the reason after a colon. The lines of a damage map
    // (indented by the job) stay lines of their own, under the one that says what happened, and
    // what follows them is one line again.
    std::vector<std::string> before;
    std::vector<std::string> detail;
    std::vector<std::string> after;
    size_t from = 0;
    while (from <= message.size()) {
        const size_t newline = std::min(message.find('\n', from), message.size());
        const std::string part = message.substr(from, newline - from);
        from = newline + 1;
        if (part.empty())
            continue;
        if (part.rfind("  ", 0) == 0 && !before.empty())
            detail.push_back(part);
        else
            (detail.empty() ? before : after).push_back(part);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "morvane-cli: %s\n", PrintableName(subject + OneLine(before)).c_str());
    for (const std::string& line : detail)
        std::fprintf(stderr, "%s\n", PrintableName(line).c_str());
    if (!after.empty())
        std::fprintf(stderr, "morvane-cli: %s\n", PrintableName(subject + OneLine(after)).c_str());
}

} // namespace

void ShowError(const std::string& message)
{
    ShowLines({}, message);
}

void ShowFileError(const std::filesystem::path& path, const std::string& message)
{
    ShowLines(path.string() + ": ", message);
}

void EndIfSignalled()
{
    if (const int signal = platform::TerminationSignal()) {
        std::fflush(nullptr);
        platform::EndBySignal(signal);
    }
}

int RunCommand(const TCliArguments& arguments)
{
    switch (arguments.command) {
    case TCommand::Encrypt:
        return RunEncrypt(arguments);
    case TCommand::Decrypt:
        return RunDecrypt(arguments);
    case TCommand::Info:
        return RunInfo(arguments);
    case TCommand::Crc:
        return RunCrc(arguments);
    case TCommand::Wipe:
        return RunWipe(arguments);
    case TCommand::SelfTest:
        return RunSelfTest();
    case TCommand::Help:
        std::fputs(HelpText(arguments.helpTopic).c_str(), stdout);
        return ExitSuccess;
    case TCommand::Version:
        std::fputs(VersionText().c_str(), stdout);
        return ExitSuccess;
    }
    return ExitFailure;
}

} // namespace mv::cli
