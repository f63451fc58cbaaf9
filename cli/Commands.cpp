#include "cli/Commands.h"
#include "terminal/ExitStatus.h"
#include "terminal/Terminal.h"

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

// A paragraph of explanation, broken at spaces where it is longer than a terminal line; its later
// lines indented deeper than the paragraph's first.
void PrintWrapped(const std::string& line)
{
    constexpr size_t Width = 100;
    constexpr const char* Continued = "    ";
    size_t from = 0;
    bool first = true;
    while (from < line.size()) {
        const size_t room = first ? Width : Width - 4;
        size_t end = line.size();
        if (end - from > room) {
            const size_t space = line.rfind(' ', from + room);
            // A word longer than the width (a path) stays whole.
            end = space != std::string::npos && space > from ? space
                                                              : line.find(' ', from + room);
            if (end == std::string::npos)
                end = line.size();
        }
        terminal::Print(stderr, "%s%s\n", first ? "" : Continued,
                     line.substr(from, end - from).c_str());
        first = false;
        from = end;
        while (from < line.size() && line[from] == ' ')
            ++from;
    }
}

// message under "morvane-cli: " and subject.
void ShowLines(const std::string& subject, const std::string& message)
{
    // The jobs put the system's reason on a line of its own under their text, as a message box
    // shows it; here that is one line, the reason after a colon. The lines of a damage map
    // (indented by the job) stay lines of their own, under the one that says what happened, and
    // what follows them is one line again, with its own indented lines under it.
    std::fflush(stdout);
    std::vector<std::vector<std::string>> head; // paragraphs of lines
    auto flush = [&] {
        std::vector<std::string> all;
        for (const auto& paragraph : head)
            all.insert(all.end(), paragraph.begin(), paragraph.end());
        const std::string line = "morvane-cli: " + PrintableName(subject + OneLine(all));
        if (head.size() < 2 || line.size() <= 150) {
            if (!all.empty())
                terminal::Print(stderr, "%s\n", line.c_str());
        } else {
            // A warning of several paragraphs: the first says what happened, the others explain,
            // indented under it and broken at spaces.
            terminal::Print(stderr, "morvane-cli: %s\n",
                         PrintableName(subject + OneLine(head[0])).c_str());
            for (size_t i = 1; i < head.size(); ++i)
                for (const std::string& part : head[i])
                    PrintWrapped("  " + PrintableName(part));
        }
        head.clear();
    };
    bool said = false;
    bool paragraph = true;
    size_t from = 0;
    while (from <= message.size()) {
        const size_t newline = std::min(message.find('\n', from), message.size());
        const std::string part = message.substr(from, newline - from);
        from = newline + 1;
        if (part.empty()) {
            paragraph = true;
            continue;
        }
        if (part.rfind("  ", 0) == 0 && said) {
            flush();
            terminal::Print(stderr, "%s\n", PrintableName(part).c_str());
            paragraph = true;
        } else {
            if (paragraph || head.empty())
                head.emplace_back();
            head.back().push_back(part);
            paragraph = false;
        }
        said = true;
    }
    flush();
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
        terminal::Print(stdout, "%s", HelpText(arguments.helpTopic).c_str());
        return terminal::ExitSuccess;
    case TCommand::Version:
        terminal::Print(stdout, "%s", VersionText().c_str());
        return terminal::ExitSuccess;
    }
    return terminal::ExitFailure;
}

} // namespace mv::cli
