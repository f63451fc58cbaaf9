// The About page's version and memory lines, the Help button with and without the manual, the
// links that open it, the picture's address and what "Check for updates" says.
#include "app/About.h"
#include "app/Languages.h"
#include "platform/DesktopShell.h"
#include "tests/support/AppFixture.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

// Builds the main form with About services that each test steers through the fields below, so a
// test changes a field, not the services, to get a new figure or outcome.
class MainAbout : public TAppFixture
{
protected:
    std::vector<std::string> opened;
    // ResidentBytes reads this at each call, so changing it between visits changes the next
    // visit's line. 5,000,000 bytes shows as 4882, since 5,000,000 / 1024 = 4882.8 and the
    // fraction is dropped. An empty optional makes the lookup fail.
    std::optional<uint64_t> residentBytes = 5'000'000;
    // Whether the stand-in desktop has a program that opens the manual.
    bool openerFound = true;

    // Starts from the fixture's usual services and replaces three of them. The lambdas capture
    // this, so the fixture must outlive any form built from them.
    app::TMainServices AboutServices()
    {
        app::TMainServices services = Services();
        services.ProgramVersion = [] { return app::GetProgramVersion(); };
        // The address is recorded before failure is decided, so a failed open still shows in
        // opened. The failure callback runs only when the caller passes one and openerFound is
        // false.
        services.OpenAddress = [this](const std::string& address, std::function<void()> failed) {
            opened.push_back(address);
            if (failed && !openerFound)
                failed();
        };
        services.ResidentBytes = [this] { return residentBytes; };
        return services;
    }

    // The settings file is written before creating the form because the language is read at
    // creation. Here 0 gives English text and 1 Romanian.
    void CreateInLanguage(int language)
    {
        WriteText(SettingsFile(), "[Options]\nLanguage=" + std::to_string(language) + "\n");
        CreateWith(AboutServices());
    }
};

TEST_F(MainAbout, VersionComesFromTheBuild)
{
    // The version line puts the build's version in parentheses after the product name. Until the
    // About page is shown, the label holds the language's initial text, and the two languages
    // differ by a trailing space.
    EXPECT_EQ(app::GetProgramVersion(), "0.5.1.70");
    EXPECT_EQ(app::VersionLine("0.5.1.70"), "Morvane v0.5 beta 3 ( 0.5.1.70 )");
    for (int language : {0, 1}) {
        // Resetting first lets each pass create a fresh form under the new language setting.
        form.reset();
        CreateInLanguage(language);
        EXPECT_EQ(window.Text("lblVersion"),
                  language == 0 ? "Morvane v0.5 beta 3 " : "Morvane v0.5 beta 3")
            << "the language's initial text until the page is shown";
        window.UserClick("btnAbout");
        EXPECT_EQ(window.Text("lblVersion"), "Morvane v0.5 beta 3 ( 0.5.1.70 )");
    }
}

TEST_F(MainAbout, MemoryLineIsWholeKibibytesAfterTheLanguagesPrefix)
{
    // Cases: 1023 bytes gives 0 and 1024 gives 1. 8,796,093,022,208 bytes is 2^43 and gives 2^33 =
    // 8589934592, more than 32 bits hold. With nullopt, the same English sentence comes back
    // whichever prefix is passed.
    const struct
    {
        std::optional<uint64_t> Bytes;
        const char* English;
        const char* Romanian;
    } cases[] = {
        {5'000'000, "Used memory : 4882 KBytes", "Memorie folosita : 4882 KBytes"},
        {1023, "Used memory : 0 KBytes", "Memorie folosita : 0 KBytes"},
        {1024, "Used memory : 1 KBytes", "Memorie folosita : 1 KBytes"},
        {8'796'093'022'208, "Used memory : 8589934592 KBytes",
         "Memorie folosita : 8589934592 KBytes"},
        {std::nullopt, "Unable to retrieve memory usage structure!",
         "Unable to retrieve memory usage structure!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::UsedMemoryLine("Used memory : ", c.Bytes), c.English);
        EXPECT_EQ(app::UsedMemoryLine("Memorie folosita : ", c.Bytes), c.Romanian);
    }
    // Through the form the label shows the first case's figure, because residentBytes starts at
    // 5,000,000.
    for (int language : {0, 1}) {
        form.reset();
        CreateInLanguage(language);
        window.UserClick("btnAbout");
        EXPECT_EQ(window.Text("lblUsedMemory"),
                  language == 0 ? cases[0].English : cases[0].Romanian);
    }
}

TEST_F(MainAbout, EveryVisitShowsTheCurrentFigure)
{
    CreateWith(AboutServices());
    window.UserClick("btnAbout");
    EXPECT_EQ(window.Text("lblUsedMemory"), "Used memory : 4882 KBytes");
    residentBytes = 10'240;
    // Visiting another page between About clicks shows that the figure is read again each time the
    // page is shown, not kept from the first visit.
    window.UserClick("btnEncrypt");
    window.UserClick("btnAbout");
    EXPECT_EQ(window.Text("lblUsedMemory"), "Used memory : 10 KBytes");
    residentBytes.reset();
    window.UserClick("btnOptions");
    window.UserClick("btnAbout");
    EXPECT_EQ(window.Text("lblUsedMemory"), "Unable to retrieve memory usage structure!");
}

TEST_F(MainAbout, HelpOpensTheManualBesideTheProgram)
{
    // The manual is looked for as Help/Morvane.html under the program directory, and it must exist
    // before the click.
    fs::create_directories(programDir / "Help");
    WriteText(programDir / "Help" / "Morvane.html", "<html></html>");
    CreateWith(AboutServices());
    ASSERT_TRUE(window.UserClick("btnHelp"));
    // The opener gets a file URL built from the path, and a successful open leaves no message.
    EXPECT_EQ(opened, std::vector<std::string>{
                          platform::FileUrl(programDir.Path() / "Help" / "Morvane.html")});
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(MainAbout, HelpWithoutTheManualSaysSoInTheCurrentLanguage)
{
    const struct
    {
        int Language;
        bool HelpDirectory;
        const char* Message;
    } cases[] = {
        {0, false, "Help file not found! Try to reinstall Morvane."},
        {1, false, "Fisierul help nu este gasit. Incercati sa reinstalati Morvane!"},
        // A directory of that name is no manual either.
        {0, true, "Help file not found! Try to reinstall Morvane."},
    };
    for (const auto& c : cases) {
        // Clears the previous case's Help tree, including the directory the third case makes, so
        // every case starts from the same state.
        fs::remove_all(programDir / "Help");
        if (c.HelpDirectory)
            fs::create_directories(programDir / "Help" / "Morvane.html");
        window.ClearMessages();
        form.reset();
        CreateInLanguage(c.Language);
        window.UserClick("btnHelp");
        ASSERT_EQ(window.Messages().size(), 1u);
        EXPECT_EQ(window.Messages()[0].Text, c.Message);
        EXPECT_EQ(window.Messages()[0].Kind, engine::TMessageKind::Plain);
    }
    // With no manual no open is tried in any case, so opened stays empty across the loop.
    EXPECT_TRUE(opened.empty());
}

TEST_F(MainAbout, AManualNoProgramOpensIsNamedInTheCurrentLanguage)
{
    fs::create_directories(programDir / "Help");
    WriteText(programDir / "Help" / "Morvane.html", "<html></html>");
    // The message names this plain path, not the file URL given to the opener.
    const std::string manual = (programDir.Path() / "Help" / "Morvane.html").string();
    const struct
    {
        int Language;
        bool Service; // an opener at all
        const char* Message;
    } cases[] = {
        {0, true, "No program could open the help file. Open it in a browser:\n"},
        {1, true,
         "Niciun program nu a putut deschide fisierul help. Deschideti-l intr-un browser:\n"},
        {0, false, "No program could open the help file. Open it in a browser:\n"},
    };
    // Set for all cases, so whenever OpenAddress is present it records the address and then calls
    // the failure callback.
    openerFound = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        form.reset();
        window.ClearMessages();
        opened.clear();
        WriteText(SettingsFile(), "[Options]\nLanguage=" + std::to_string(c.Language) + "\n");
        app::TMainServices services = AboutServices();
        if (!c.Service)
            services.OpenAddress = nullptr;
        CreateWith(std::move(services));
        ASSERT_TRUE(window.UserClick("btnHelp"));
        EXPECT_EQ(opened.size(), c.Service ? 1u : 0u);
        ASSERT_EQ(window.Messages().size(), 1u);
        EXPECT_EQ(window.Messages()[0].Kind, engine::TMessageKind::Information);
        // The kind is Information, unlike the Plain message for a missing manual. The text ends
        // with a newline and then the manual's path.
        EXPECT_EQ(window.Messages()[0].Text, c.Message + manual);
    }
}

TEST_F(MainAbout, TheBuiltManualCoversEveryPage)
{
    // MORVANE_BUILT_HELP_FILE names the manual produced by the build. An empty read stops the test
    // at once and prints that path.
    const std::string manual = ReadText(MORVANE_BUILT_HELP_FILE);
    ASSERT_FALSE(manual.empty()) << MORVANE_BUILT_HELP_FILE;
    // Each section is matched by its id attribute as raw text, so a renamed id fails here even if
    // its heading stays the same.
    for (const char* section :
         {"id=\"encrypt\"", "id=\"decrypt\"", "id=\"tools\"", "id=\"options\"", "id=\"about\"",
          "id=\"status\"", "id=\"check-value\"", "id=\"wiping\"", "id=\"command-line\"",
          "id=\"self-decrypting\"", "id=\"settings\"", "id=\"installing\""})
        EXPECT_NE(manual.find(section), std::string::npos) << section;
}

// The About page's button and the banner open the installed manual, as Help does; only the
// system picture opens a web address.
TEST_F(MainAbout, LinksOpenTheManualAndThePictureItsAddress)
{
    fs::create_directories(programDir / "Help");
    WriteText(programDir / "Help" / "Morvane.html", "<html></html>");
    // Button and banner cases compare against this file URL, so they must open the same address
    // Help does.
    const std::string manual = platform::FileUrl(programDir.Path() / "Help" / "Morvane.html");
    const struct
    {
        int Language;
        const char* Page;
        const char* Control;
        bool DoubleClick;
        std::string Address;
    } cases[] = {
        {0, "btnAbout", "btnURL", false, manual},
        {1, "btnAbout", "btnURL", false, manual},
        {0, "btnEncrypt", "Image2", true, manual},
        {1, "btnEncrypt", "Image2", true, manual},
        {0, "btnDecrypt", "Image1", true, app::VendorAddress},
        {1, "btnTools", "Image1", true, app::VendorAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control);
        form.reset();
        opened.clear();
        CreateInLanguage(c.Language);
        // The page is chosen first and the control is then used while it is shown. Image1 is tried
        // from both the Decrypt and the Tools page.
        window.UserClick(c.Page);
        ASSERT_TRUE(c.DoubleClick ? window.UserDoubleClick(c.Control)
                                  : window.UserClick(c.Control));
        EXPECT_EQ(opened, std::vector<std::string>{c.Address});
    }
    // A single click on a picture opens nothing.
    opened.clear();
    // The form is still on the last case's page, where a single click on either picture must open
    // nothing.
    window.UserClick("Image1");
    window.UserClick("Image2");
    EXPECT_TRUE(opened.empty());
}

// "Check for updates" fetches nothing and opens nothing: it says how this copy is updated, with
// its version, in the current language.
TEST_F(MainAbout, CheckForUpdatesSaysHowThisCopyIsUpdated)
{
    const struct
    {
        int Language;
        platform::TProgramSource Source;
        const char* Says;
    } cases[] = {
        {0, platform::TProgramSource::SystemPackage,
         "installed from its Debian package: new versions come through the system's "
         "package manager"},
        {1, platform::TProgramSource::SystemPackage,
         "instalata din pachetul ei Debian: versiunile noi vin prin managerul de "
         "pachete al sistemului"},
        {0, platform::TProgramSource::OwnBuild,
         "was not installed by the system's package manager. For a new version, build "
         "it from its sources as their README says"},
        {1, platform::TProgramSource::OwnBuild,
         "nu a fost instalata de managerul de pachete al sistemului"},
        {0, platform::TProgramSource::WindowsInstaller,
         "was installed by its Windows installer: for a new version, run the new version's "
         "installer"},
        {1, platform::TProgramSource::WindowsInstaller,
         "a fost instalata de programul ei de instalare pentru Windows"},
        {0, platform::TProgramSource::PortableFolder,
         "a portable copy in its own folder: for a new version, unpack the new version's "
         "portable zip"},
        {1, platform::TProgramSource::PortableFolder, "o copie portabila in propriul dosar"},
    };
    for (const auto& c : cases) {
        // The source's numeric value goes into the trace so that a failing case can be told apart
        // from the others.
        SCOPED_TRACE(std::to_string(c.Language) + " " + std::to_string(static_cast<int>(c.Source)));
        form.reset();
        window.ClearMessages();
        opened.clear();
        WriteText(SettingsFile(), "[Options]\nLanguage=" + std::to_string(c.Language) + "\n");
        app::TMainServices services = AboutServices();
        // Captures c by reference, which is valid only for this pass; the form built with it is
        // reset at the start of the next pass.
        services.ProgramSource = [&c] { return c.Source; };
        CreateWith(std::move(services));
        // The Update button is reached from the Options page.
        window.UserClick("btnOptions");
        ASSERT_TRUE(window.UserClick("btnUpdate"));
        EXPECT_TRUE(opened.empty());
        ASSERT_EQ(window.Messages().size(), 1u);
        EXPECT_EQ(window.Messages()[0].Kind, engine::TMessageKind::Information);
        // Only one fragment of each message is checked, and the version is checked separately, so
        // the rest of the wording can change without failing these cases.
        EXPECT_NE(window.Messages()[0].Text.find(c.Says), std::string::npos)
            << window.Messages()[0].Text;
        EXPECT_NE(window.Messages()[0].Text.find(app::GetProgramVersion()), std::string::npos);
    }
}

} // namespace
} // namespace mv::test
