// The installation rules (cmake/Install.cmake and every install() of the project) as a user meets
// them: the project installed from this build into a fresh DESTDIR with the prefix /usr, then
// the installed programs run from there (the self-test, a round trip through a container and a
// self-decrypting file with --password-file), the desktop entry checked by desktop-file-validate,
// the MIME package by update-mime-database and against the containers' own bytes, and the
// AppStream metadata by appstreamcli.
#include "platform/Association.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XdgOpen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <tuple>

namespace mv::test {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The components the package is made of, as cmake/Package.cmake lists them.
std::vector<std::string> InstallComponents()
{
    std::vector<std::string> components;
    std::stringstream list(MORVANE_INSTALL_COMPONENTS);
    for (std::string component; std::getline(list, component, ',');)
        if (!component.empty())
            components.push_back(component);
    return components;
}

bool HaveTool(const std::string& tool)
{
    return RunCommand({"sh", "-c", "command -v " + tool}).Status == 0;
}

class Installed : public ::testing::Test
{
protected:
    TTempDir destdir;
    fs::path usr;

    // Installs component by component: an installation of a named component writes its own list
    // of files (install_manifest_<component>.txt), so the build's install_manifest.txt from a
    // user's own `cmake --install` stays as it was.
    void SetUp() override
    {
        usr = destdir / "usr";
        for (const std::string& component : InstallComponents()) {
            const TCommandResult installed =
                RunCommand({"cmake", "--install", MORVANE_BUILD_DIR, "--prefix", "/usr",
                            "--component", component},
                           {{"DESTDIR", destdir.Path().string()}});
            ASSERT_EQ(installed.Status, 0) << installed.Output;
        }
    }

    TCommandResult Cli(std::vector<std::string> arguments, const fs::path& directory = {})
    {
        arguments.insert(arguments.begin(), (usr / "bin/morvane-cli").string());
        return RunCommand(arguments, {}, directory);
    }
};

TEST_F(Installed, ProgramDirectoryLinksAndDesktopFilesAreInPlace)
{
    const struct
    {
        const char* Path;
        fs::file_type Type;
        bool Executable;
    } cases[] = {
        {"lib/morvane/morvane-cli", fs::file_type::regular, true},
        {"lib/morvane/extractor.dat", fs::file_type::regular, false},
#ifdef MORVANE_WITH_WINDOWS_MODULE
        {"lib/morvane/extractor-win64.dat", fs::file_type::regular, false},
#endif
        {"lib/morvane/Help/Morvane.html", fs::file_type::regular, false},
        {"lib/morvane/morvane.svg", fs::file_type::regular, false},
        {"bin/morvane-cli", fs::file_type::symlink, true},
        {"share/mime/packages/morvane.xml", fs::file_type::regular, false},
        {"share/icons/hicolor/scalable/apps/morvane.svg", fs::file_type::regular, false},
#ifdef MORVANE_WITH_WINDOW
        {"lib/morvane/morvane", fs::file_type::regular, true},
        {"lib/morvane/Plugins/PasswordGenerator.so", fs::file_type::regular, true},
        {"lib/morvane/Plugins/FileChecksum.so", fs::file_type::regular, true},
        {"bin/morvane", fs::file_type::symlink, true},
        {"share/applications/morvane.desktop", fs::file_type::regular, false},
        {"share/metainfo/org.example.morvane.metainfo.xml", fs::file_type::regular, false},
        {"share/applications/morvane-open-with.desktop", fs::file_type::regular, false},
        {"share/kio/servicemenus/morvane-encrypt.desktop", fs::file_type::regular, false},
        {"share/kio/servicemenus/morvane-decrypt.desktop", fs::file_type::regular, false},
        {"share/nemo/actions/morvane-encrypt.nemo_action", fs::file_type::regular, false},
        {"share/nemo/actions/morvane-decrypt.nemo_action", fs::file_type::regular, false},
        {"lib/morvane/nautilus-scripts/Encrypt with Morvane", fs::file_type::regular, true},
        {"lib/morvane/nautilus-scripts/Decrypt with Morvane", fs::file_type::regular, true},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(fs::symlink_status(usr / c.Path).type(), c.Type);
        EXPECT_EQ(::access((usr / c.Path).c_str(), X_OK) == 0, c.Executable);
    }
    // Relative links, so the tree works wherever it is unpacked.
    EXPECT_EQ(fs::read_symlink(usr / "bin/morvane-cli"), "../lib/morvane/morvane-cli");
    // Nothing lands outside the prefix.
    for (const auto& entry : fs::directory_iterator(destdir.Path()))
        EXPECT_EQ(entry.path().filename(), "usr");
}

#ifdef MORVANE_WITH_WINDOWS_MODULE
// The installed morvane-cli makes self-decrypting files for Windows by default, from the module
// installed beside it, and for Linux when told.
TEST_F(Installed, SelfDecryptingFilesCarryTheInstalledModuleOfTheirSystem)
{
    const TTempDir work;
    WriteText(work / "note.txt", "a note for a Windows user");
    WriteText(work / "password.txt", "a long enough password for this");
    for (const auto& [target, name, module] : {std::tuple{"", "note.exe", "extractor-win64.dat"},
                                               std::tuple{"linux", "note.run", "extractor.dat"}}) {
        SCOPED_TRACE(name);
        std::vector<std::string> words = {"encrypt", "--sfx", "--password-file", "password.txt"};
        if (*target)
            words.insert(words.end(), {"--sfx-target", target});
        words.push_back("note.txt");
        const TCommandResult made = Cli(words, work.Path());
        ASSERT_EQ(made.Status, 0) << made.Output;
        const std::vector<uint8_t> head = ReadBytes(usr / "lib/morvane" / module);
        const std::vector<uint8_t> file = ReadBytes(work / name);
        ASSERT_GT(file.size(), head.size());
        EXPECT_TRUE(std::equal(head.begin(), head.end(), file.begin()));
    }
}
#endif

TEST_F(Installed, CommandLineProgramRunsARoundTripFromThere)
{
    const TCommandResult selftest = Cli({"selftest"});
    EXPECT_EQ(selftest.Status, 0) << selftest.Output;
    // The version where the program offers it.
    const TCommandResult version = Cli({"--version"});
    if (version.Status == 0) {
        EXPECT_NE(version.Output.find("0.5.1.70"), std::string::npos) << version.Output;
    }

    TTempDir work;
    const std::vector<uint8_t> plain = PseudoRandomBytes(100'000, 14);
    WriteBytes(work / "report.txt", plain);
    std::ofstream(work / "password") << "correct horse";
    fs::create_directory(work / "out");
    const std::string password = (work / "password").string();

    const TCommandResult encrypted =
        Cli({"encrypt", "--password-file", password, "--crc", "--check", "-q", "report.txt"},
            work.Path());
    ASSERT_EQ(encrypted.Status, 0) << encrypted.Output;
    const TCommandResult decrypted = Cli(
        {"decrypt", "--password-file", password, "-q", "-d", (work / "out").string(), "report.mvx"},
        work.Path());
    ASSERT_EQ(decrypted.Status, 0) << decrypted.Output;
    EXPECT_EQ(ReadBytes(work / "out/report.txt"), plain);

    // A self-decrypting file takes the module beside the installed program, and restores itself.
    const TCommandResult sfx = Cli({"encrypt", "--password-file", password, "--sfx", "--sfx-target",
                                    "linux", "-q", "report.txt"},
                                   work.Path());
    ASSERT_EQ(sfx.Status, 0) << sfx.Output;
    fs::create_directory(work / "sfx-out");
    const TCommandResult restored = RunCommand({(work / "report.run").string(), "--password-file",
                                                password, "-q", "-d", (work / "sfx-out").string()});
    ASSERT_EQ(restored.Status, 0) << restored.Output;
    EXPECT_EQ(ReadBytes(work / "sfx-out/report.txt"), plain);
}

TEST_F(Installed, MimePackageNamesTheContainersByExtensionAndMark)
{
    const std::string package = Read(usr / "share/mime/packages/morvane.xml");
    // The same type as the per-user association writes, so the two never disagree.
    EXPECT_EQ(package, platform::MimePackageText());
    EXPECT_NE(package.find("<glob pattern=\"*.mvx\"/>"), std::string::npos);
    // The mark the magic names is the one real containers carry at offset 4.
    for (const char* golden : {"golden/twofish-cbc-plain.mvx", "golden/aes-ofb-compressed.mvx"}) {
        const std::vector<uint8_t> bytes = ReadBytes(DataPath(golden));
        ASSERT_GE(bytes.size(), 9u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 9),
                  (std::vector<uint8_t>{0x04, 'M', 'V', '*', '*'}))
            << golden;
    }
    if (!HaveTool("update-mime-database"))
        GTEST_SKIP() << "update-mime-database is not installed";
    const TCommandResult updated =
        RunCommand({"update-mime-database", (usr / "share/mime").string()});
    ASSERT_EQ(updated.Status, 0) << updated.Output;
    const std::string magic("[50:application/x-morvane-container]\n>4=\0\x01\x04\n1>5=\0\x04MV**\n",
                            55);
    EXPECT_NE(Read(usr / "share/mime/magic").find(magic), std::string::npos);
    EXPECT_NE(Read(usr / "share/mime/globs2").find("application/x-morvane-container:*.mvx"),
              std::string::npos);
}

TEST_F(Installed, ManualPagesAndCompletionWorkFromTheirInstalledPlaces)
{
    std::vector<fs::path> pages;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(usr / "share/man/man1", error))
        pages.push_back(entry.path());
    if (pages.empty())
        GTEST_SKIP() << "this tree installs no manual page";
    if (!HaveTool("man"))
        GTEST_SKIP() << "man is not installed";
    for (const fs::path& page : pages) {
        SCOPED_TRACE(page.string());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(page)));
        const TCommandResult rendered =
            RunCommand({"man", "-l", page.string()}, {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}});
        EXPECT_EQ(rendered.Status, 0) << rendered.Output;
        EXPECT_NE(rendered.Output.find("morvane"), std::string::npos) << rendered.Output;
    }
    const fs::path completion = usr / "share/bash-completion/completions/morvane-cli";
    if (fs::exists(completion)) {
        const TCommandResult parsed = RunCommand({"bash", "-n", completion.string()});
        EXPECT_EQ(parsed.Status, 0) << parsed.Output;
    }
}

#ifdef MORVANE_WITH_WINDOW
TEST_F(Installed, DesktopEntryIsValidAndOpensContainers)
{
    const fs::path entry = usr / "share/applications/morvane.desktop";
    const std::string text = Read(entry);
    EXPECT_NE(text.find("\nExec=/usr/bin/morvane %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nMimeType=application/x-morvane-container;\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=morvane\n"), std::string::npos);
    // The package's names are not the per-user association's, so unticking never removes them.
    EXPECT_NE(entry.filename(), platform::AssociationDesktopId);
    EXPECT_NE(fs::path("morvane.xml"), platform::TAssociationPlaces{}.MimePackage().filename());
    if (!HaveTool("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const TCommandResult validated = RunCommand({"desktop-file-validate", entry.string()});
    EXPECT_EQ(validated.Status, 0) << validated.Output;
    EXPECT_EQ(validated.Output.find("error"), std::string::npos) << validated.Output;
}

// Installed under a prefix of its own (its menu entry then names that prefix), with the window
// replaced by a script that writes down its arguments: xdg-open without a desktop environment,
// as on openbox, i3 or LXDE, starts the program with the container as its one argument.
TEST(InstalledUnderAPrefix, XdgOpenWithoutADesktopOpensAContainerWithTheProgram)
{
    if (const std::string missing = XdgOpenMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    for (const char* tool : {"update-mime-database", "update-desktop-database"})
        if (!HaveTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    TTempDir root;
    const fs::path prefix = root / "prefix";
    for (const std::string& component : InstallComponents()) {
        const TCommandResult installed =
            RunCommand({"cmake", "--install", MORVANE_BUILD_DIR, "--prefix", prefix.string(),
                        "--component", component});
        ASSERT_EQ(installed.Status, 0) << installed.Output;
    }
    const fs::path entry = prefix / "share/applications/morvane.desktop";
    ASSERT_NE(Read(entry).find("\nExec=" + (prefix / "bin/morvane").string() + " %f\n"),
              std::string::npos)
        << Read(entry);
    const fs::path record = root / "arguments";
    WriteArgumentRecorder(prefix / "lib/morvane/morvane", record);
    ASSERT_EQ(RunCommand({"update-mime-database", (prefix / "share/mime").string()}).Status, 0);
    ASSERT_EQ(
        RunCommand({"update-desktop-database", (prefix / "share/applications").string()}).Status,
        0);

    const fs::path container = root / "my report.mvx";
    WriteFile(container, std::string(400, 'A'));
    const TCommandResult opened =
        XdgOpenWithoutDesktop(container, {prefix / "share", root / "config", root / "home"});
    EXPECT_EQ(opened.Status, 0) << opened.Output;
    EXPECT_EQ(Read(record), container.string() + "\n") << opened.Output;
}

// The value of key in group of a desktop-entry-like file ("" when absent).
std::string KeyOf(const std::string& text, const std::string& group, const std::string& key)
{
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[')
            current = line;
        else if (current == "[" + group + "]" && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// An Exec line as a desktop entry's reader runs it: split into arguments (a double-quoted
// argument takes a backslash before ", `, $ and \), then %F made one argument per file, %f the
// first file, %U and %u their file: addresses; the other codes go.
std::vector<std::string> ExpandDesktopExec(const std::string& exec, const std::vector<fs::path>& files)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size())
                word += exec[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    std::vector<std::string> arguments;
    for (const std::string& w : words) {
        if (w == "%F" || w == "%U") {
            for (const fs::path& file : files)
                arguments.push_back(w == "%F" ? file.string() : "file://" + file.string());
        } else if (w == "%f" || w == "%u") {
            if (!files.empty())
                arguments.push_back(w == "%f" ? files[0].string() : "file://" + files[0].string());
        } else if (!(w.size() == 2 && w[0] == '%')) {
            arguments.push_back(w);
        }
    }
    return arguments;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The file managers' actions, installed under a prefix of their own with the window replaced by
// a script that writes down its arguments: each file validated by the tool its format has, and
// its command run as its file manager runs it on two selected files (with a space in one name),
// the program receiving the page's option and the files.
TEST(InstalledUnderAPrefix, FileManagerActionsAreValidAndPassTheSelectedFiles)
{
    if (!HaveTool("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    TTempDir root;
    const fs::path prefix = root / "prefix";
    for (const std::string& component : InstallComponents()) {
        const TCommandResult installed =
            RunCommand({"cmake", "--install", MORVANE_BUILD_DIR, "--prefix", prefix.string(),
                        "--component", component});
        ASSERT_EQ(installed.Status, 0) << installed.Output;
    }
    const fs::path record = root / "arguments";
    WriteArgumentRecorder(prefix / "lib/morvane/morvane", record);
    const fs::path folder = root / "selected";
    fs::create_directories(folder);
    const std::vector<fs::path> files = {folder / "my report.txt", folder / "b.mvx"};
    for (const fs::path& file : files)
        WriteFile(file, "x");

    enum TKind
    {
        DesktopEntry, // read by the rules of freedesktop desktop entries (Dolphin, "Open with")
        ServiceMenu,  // Dolphin's: a desktop entry of KDE's type Service
        NemoAction,   // Nemo: tokens quoted as Quote= says, the line split as a shell does
        NautilusScript
    };
    const struct
    {
        const char* Path;
        TKind Kind;
        const char* Group; // the group holding Exec
        std::vector<std::string> Before; // the arguments before the files
    } cases[] = {
        {"share/applications/morvane-open-with.desktop", DesktopEntry, "Desktop Entry", {}},
        {"share/kio/servicemenus/morvane-encrypt.desktop", ServiceMenu, "Desktop Action encrypt",
         {"--encrypt"}},
        {"share/kio/servicemenus/morvane-decrypt.desktop", ServiceMenu, "Desktop Action decrypt",
         {"--decrypt"}},
        {"share/nemo/actions/morvane-encrypt.nemo_action", NemoAction, "Nemo Action",
         {"--encrypt"}},
        {"share/nemo/actions/morvane-decrypt.nemo_action", NemoAction, "Nemo Action",
         {"--decrypt"}},
        {"lib/morvane/nautilus-scripts/Encrypt with Morvane", NautilusScript, "",
         {"--encrypt", "--"}},
        {"lib/morvane/nautilus-scripts/Decrypt with Morvane", NautilusScript, "",
         {"--decrypt", "--"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const fs::path installed = prefix / c.Path;
        const std::string text = Read(installed);
        ASSERT_FALSE(text.empty());
        TCommandResult ran;
        fs::remove(record);
        switch (c.Kind) {
        case DesktopEntry:
        case ServiceMenu: {
            const TCommandResult validated = RunCommand({"desktop-file-validate", installed.string()});
            // Dolphin's service menus are KDE's own type, whose MimeType and Actions the
            // validator knows only for applications: those two are all it may say.
            for (const std::string& line : Lines(validated.Output)) {
                if (c.Kind == ServiceMenu &&
                    (line.find("key \"MimeType\" is present in group \"Desktop Entry\", but the "
                               "type is \"Service\"") != std::string::npos ||
                     line.find("key \"Actions\" is present in group \"Desktop Entry\", but the "
                               "type is \"Service\"") != std::string::npos))
                    continue;
                ADD_FAILURE() << line;
            }
            if (c.Kind == DesktopEntry) {
                EXPECT_EQ(validated.Status, 0) << validated.Output;
                // Offered for any file, never the menu's nor the default of a type of its own.
                EXPECT_EQ(KeyOf(text, c.Group, "NoDisplay"), "true");
                EXPECT_EQ(KeyOf(text, c.Group, "MimeType"), "application/octet-stream;");
            }
            ran = RunCommand(ExpandDesktopExec(KeyOf(text, c.Group, "Exec"), files));
            break;
        }
        case NemoAction: {
            // Nemo's own format has no validator: its group, and the keys Nemo needs.
            EXPECT_EQ(text.rfind("[Nemo Action]\n", 0), 0u);
            for (const char* key : {"Name", "Exec", "Selection"})
                EXPECT_FALSE(KeyOf(text, c.Group, key).empty()) << key;
            EXPECT_TRUE(!KeyOf(text, c.Group, "Extensions").empty() ||
                        !KeyOf(text, c.Group, "Mimetypes").empty());
            ASSERT_EQ(KeyOf(text, c.Group, "Quote"), "double");
            std::string command = KeyOf(text, c.Group, "Exec");
            std::string quoted;
            for (const fs::path& file : files)
                quoted += (quoted.empty() ? "\"" : " \"") + file.string() + "\"";
            command.replace(command.find("%F"), 2, quoted);
            ran = RunCommand({"sh", "-c", command});
            break;
        }
        case NautilusScript:
            // Run in the folder shown, with the selected names.
            EXPECT_EQ(text.rfind("#!/bin/sh\n", 0), 0u);
            ran = RunCommand({installed.string(), files[0].filename().string(),
                              files[1].filename().string()},
                             {{"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS",
                               files[0].string() + "\n" + files[1].string() + "\n"}},
                             folder);
            break;
        }
        EXPECT_EQ(ran.Status, 0) << ran.Output;
        std::string expected;
        for (const std::string& before : c.Before)
            expected += before + "\n";
        for (const fs::path& file : files)
            expected += file.string() + "\n";
        EXPECT_EQ(Read(record), expected);
    }
}

TEST_F(Installed, AppStreamMetadataIsValid)
{
    const fs::path metainfo = usr / "share/metainfo/org.example.morvane.metainfo.xml";
    const std::string text = Read(metainfo);
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">morvane.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(text.find(std::string("<release version=\"") + MORVANE_VERSION + "\""),
              std::string::npos)
        << "the release named is the project's version";
    if (!HaveTool("appstreamcli"))
        GTEST_SKIP() << "appstreamcli is not installed";
    const TCommandResult validated =
        RunCommand({"appstreamcli", "validate", "--no-net", "--pedantic", metainfo.string()});
    EXPECT_EQ(validated.Status, 0) << validated.Output;
}
#endif

} // namespace
} // namespace mv::test
