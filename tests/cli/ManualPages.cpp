// The manual pages render without a warning and name every command and option of the table
// (cli/CliArguments.cpp) that the help shows; the bash completion offers exactly those.
#include "cli/CliArguments.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace mv::cli {
namespace {

namespace fs = std::filesystem;
using test::TProcessOptions;
using test::TProcessResult;

const fs::path ManDirectory = MORVANE_MAN_DIR;

// The page as a reader sees it on an 80-column terminal.
TProcessResult Render(const fs::path& page, const fs::path& home)
{
    // The environment fixes what the output depends on: MANWIDTH=80 sets the layout width that the
    // line-length check relies on, a fixed locale keeps the output stable, cat as pager sends the
    // page straight to stdout, and HOME points at the test's temporary directory.
    TProcessOptions options;
    options.environment = {"MANWIDTH=80", "LC_ALL=C.UTF-8", "MANPAGER=cat", "PAGER=cat",
                           "HOME=" + home.string()};
    // With --warnings, man reports formatting warnings on stderr, which the tests require to be
    // empty; -l reads the given file path instead of searching for a page by name.
    return test::RunProcess({"/usr/bin/man", "--warnings", "-l", page.string()}, home, options);
}

// Builds an option's label as the page shows it; for example, short name "-x", long name
// "--example" and value name "N" give "-x, --example N", and without a short name just "--example
// N".
std::string Label(const TOptionSpec& option)
{
    std::string label = option.shortName ? std::string(option.shortName) + ", " : "";
    label += option.longName;
    if (option.valueName)
        label += std::string(" ") + option.valueName;
    return label;
}

// The text of a section of a rendered page: from its heading to the next heading.
std::string Section(const std::string& page, const std::string& heading)
{
    // The heading must stand alone on a line after a newline, so a heading in the page's first
    // line is not found and an empty string comes back.
    const size_t begin = page.find("\n" + heading + "\n");
    if (begin == std::string::npos)
        return {};
    // Skips the leading newline, the heading and its newline; for "SEE ALSO" (8 characters) that
    // is begin + 10, the first character of the body.
    size_t end = begin + heading.size() + 2;
    while ((end = page.find('\n', end)) != std::string::npos) {
        // A line that starts with an uppercase letter ends the section, because rendered headings
        // are flush left while body text is indented.
        if (end + 1 < page.size() && page[end + 1] >= 'A' && page[end + 1] <= 'Z')
            break;
        ++end;
    }
    // The result includes the heading itself, and runs to the page's end when no later line starts
    // with a capital.
    return page.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

class ManualPages : public ::testing::Test
{
protected:
    // A fresh directory for each test, used as HOME and as the working directory of the processes
    // run.
    test::TTempDir home;
};

TEST_F(ManualPages, RenderWithoutWarnings)
{
    const struct
    {
        const char* file;
        const char* title;
        const char* seeAlso;
    } pages[] = {{"morvane-cli.1", "MORVANE-CLI(1)", "morvane(1)"},
                 {"morvane.1", "MORVANE(1)", "morvane-cli(1)"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        const TProcessResult shown = Render(ManDirectory / page.file, home.Path());
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.err, "");
        // rfind with start position 0 can only match at the very beginning, so this checks that
        // the output starts with the title.
        EXPECT_EQ(shown.out.rfind(page.title, 0), 0u) << shown.out;
        EXPECT_NE(shown.out.find(std::string("Morvane ") + MORVANE_VERSION), std::string::npos);
        EXPECT_NE(Section(shown.out, "SEE ALSO").find(page.seeAlso), std::string::npos);
        std::istringstream lines(shown.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line; // bytes; the pages are ASCII
    }
}

TEST_F(ManualPages, NamesEveryCommandAndOptionTheHelpShows)
{
    const TProcessResult shown = Render(ManDirectory / "morvane-cli.1", home.Path());
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string& page = shown.out;
    const std::string synopsis = Section(page, "SYNOPSIS");
    for (const TCommandSpec& command : CommandSpecs())
        EXPECT_NE(synopsis.find(std::string("morvane-cli ") + command.name), std::string::npos)
            << command.name;
    // Only encrypt and decrypt have their own option sections, so options of other commands are
    // not checked here.
    for (const TCommand command : {TCommand::Encrypt, TCommand::Decrypt}) {
        const std::string heading =
            std::string("OPTIONS OF ") + (command == TCommand::Encrypt ? "ENCRYPT" : "DECRYPT");
        const std::string section = Section(page, heading);
        ASSERT_FALSE(section.empty()) << heading;
        for (const TOptionSpec& option : OptionSpecs()) {
            if (!(option.commands & CommandBit(command)))
                continue;
            // A hidden option must not appear anywhere in the page; a visible one must start a
            // line after the seven-space indent that rendered labels get.
            if (option.hidden)
                EXPECT_EQ(page.find(option.longName), std::string::npos) << option.longName;
            else // its own line, or its text beside it when the label is short
                EXPECT_TRUE(section.find("\n       " + Label(option) + "\n") != std::string::npos ||
                            section.find("\n       " + Label(option) + " ") != std::string::npos)
                    << heading << ": " << Label(option);
        }
    }
    EXPECT_NE(Section(page, "COMMANDS").find("--secure-wipe"), std::string::npos);
    const std::string status = Section(page, "EXIT STATUS");
    // Each exit status has to begin its own indented line and be followed by a space.
    for (const char* value : {"0", "1", "2", "3", "4", "5", "6", "128+N"})
        EXPECT_NE(status.find(std::string("\n       ") + value + " "), std::string::npos) << value;
    EXPECT_NE(status.find("130 for Ctrl-C"), std::string::npos);
}

// The completion, run by bash as it runs it at a Tab, for the words before the cursor.
std::set<std::string> Complete(const std::vector<std::string>& words, const fs::path& cwd)
{
    std::string array;
    // Each word becomes a single-quoted bash array element; for example, {"encrypt", "-a", ""}
    // gives " 'encrypt' '-a' ''".
    for (const std::string& word : words)
        array += " '" + word + "'";
    // Index 0 holds "morvane-cli", so words.size() is the index of the last word, which is the one
    // being completed.
    const std::string script = "source '" + std::string(MORVANE_COMPLETION) +
                               "'; COMP_WORDS=(morvane-cli" + array +
                               "); COMP_CWORD=" + std::to_string(words.size()) +
                               "; _morvane_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // --norc keeps a user's bash startup file out, and cwd is where the completion looks for file
    // names.
    const TProcessResult run = test::RunProcess({"/bin/bash", "--norc", "-c", script}, cwd);
    EXPECT_EQ(run.status, 0) << run.err;
    std::set<std::string> offered;
    std::istringstream lines(run.out);
    // printf with an empty COMPREPLY prints one empty line, so empty lines are skipped and nothing
    // offered gives an empty set.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            offered.insert(line);
    return offered;
}

TEST_F(ManualPages, CompletionOffersTheTable)
{
    std::set<std::string> commands = {"-h", "--help", "--version"};
    for (const TCommandSpec& command : CommandSpecs())
        commands.insert(command.name);
    EXPECT_EQ(Complete({""}, home.Path()), commands);

    for (const TCommandSpec& command : CommandSpecs()) {
        // Help takes command names rather than options, which is checked separately further down.
        if (command.command == TCommand::Help)
            continue;
        std::set<std::string> expected = {"-h", "--help"};
        for (const TOptionSpec& option : OptionSpecs())
            if ((option.commands & CommandBit(command.command)) && !option.hidden) {
                expected.insert(option.longName);
                if (option.shortName)
                    expected.insert(option.shortName);
            }
        EXPECT_EQ(Complete({command.name, "-"}, home.Path()), expected) << command.name;
    }
    EXPECT_EQ(Complete({"encrypt", "-a", ""}, home.Path()),
              std::set<std::string>(std::begin(AlgorithmNames), std::end(AlgorithmNames)));
    EXPECT_EQ(Complete({"encrypt", "--mode", ""}, home.Path()),
              std::set<std::string>(std::begin(ModeNames), std::end(ModeNames)));
    EXPECT_EQ(Complete({"encrypt", "--sfx", "--sfx-target", ""}, home.Path()),
              std::set<std::string>(std::begin(SfxTargetNames), std::end(SfxTargetNames)));
    // After "help", only the command names are offered, without the flags.
    commands.erase("-h");
    commands.erase("--help");
    commands.erase("--version");
    EXPECT_EQ(Complete({"help", ""}, home.Path()), commands);

    // Files elsewhere; only directories after -d; after "--" a dash begins a file's name.
    test::WriteFile(home.Path() / "report.txt", "x");
    // A file name that starts with a dash should be offered only after "--".
    test::WriteFile(home.Path() / "-odd", "x");
    fs::create_directory(home.Path() / "reports");
    // "rep" matches both the file and the directory.
    EXPECT_EQ(Complete({"encrypt", "rep"}, home.Path()),
              (std::set<std::string>{"report.txt", "reports"}));
    EXPECT_EQ(Complete({"decrypt", "-d", "rep"}, home.Path()), std::set<std::string>{"reports"});
    EXPECT_EQ(Complete({"encrypt", "--", "-o"}, home.Path()), std::set<std::string>{"-odd"});
}

} // namespace
} // namespace mv::cli
