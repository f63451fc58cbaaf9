// The choosers' handlers, the output extension rule and the temporary-directory controls.
#include "tests/support/AppFixture.h"

#include "engine/OutputName.h"

namespace mv::test {
namespace {

TEST(OutputName, ExtensionRuleAndDirectoryPart)
{
    const struct
    {
        const char* Path;
        const char* Mvx;
        const char* Exe; // self-decrypting, for Windows
        const char* Run; // self-decrypting, for Linux
    } cases[] = {
        {"/docs/report.txt", "/docs/report.mvx", "/docs/report.exe", "/docs/report.run"},
        {"/docs/notes", "/docs/notes.mvx", "/docs/notes.exe", "/docs/notes.run"},
        {"/v1.2/data", "/v1.2/data.mvx", "/v1.2/data.exe", "/v1.2/data.run"},
        {"/x.mvx", "/x.mvx", "/x.exe", "/x.run"},
        {"/x.exe", "/x.mvx", "/x.exe", "/x.run"},
        {"/a/b.tar.gz", "/a/b.tar.mvx", "/a/b.tar.exe", "/a/b.tar.run"},
        {"name.", "name.mvx", "name.exe", "name.run"},
        {"/home/u/.profile", "/home/u/.profile.mvx", "/home/u/.profile.exe",
         "/home/u/.profile.run"},
        {"plain", "plain.mvx", "plain.exe", "plain.run"},
    };
    using engine::TSfxTarget;
    for (const auto& c : cases) {
        // A container's name is the same whatever the system a self-decrypting file would be for.
        for (const TSfxTarget target : {TSfxTarget::Windows, TSfxTarget::Linux})
            EXPECT_EQ(engine::ChangeFileExtension(c.Path, engine::OutputExtension(false, target)), c.Mvx)
                << c.Path;
        EXPECT_EQ(engine::ChangeFileExtension(c.Path, engine::OutputExtension(true, TSfxTarget::Windows)),
                  c.Exe)
            << c.Path;
        EXPECT_EQ(engine::ChangeFileExtension(c.Path, engine::OutputExtension(true, TSfxTarget::Linux)),
                  c.Run)
            << c.Path;
    }
    EXPECT_EQ(engine::DirectoryPart("/d/a/b.mvx"), "/d/a/");
    EXPECT_EQ(engine::DirectoryPart("/b.mvx"), "/");
    EXPECT_EQ(engine::DirectoryPart("b.mvx"), "");
}

class Choosers : public TAppFixture
{
};

TEST_F(Choosers, EncryptInputProposesTheOutput)
{
    Create();
    window.QueueChooserAnswer("/docs/report.txt");
    ASSERT_TRUE(window.UserClick("btnEncInput"));
    EXPECT_EQ(window.ChooserRequests(),
              std::vector<std::string>{
                  "open:All files (*.*)|*.*|Text files (*.txt)|*.TXT|Programs (*.exe)|*.EXE"});
    EXPECT_EQ(window.Text("edtEncInput"), "/docs/report.txt");
    EXPECT_EQ(window.Hint("edtEncInput"), "/docs/report.txt");
    EXPECT_EQ(variabile.EncInputFile, "/docs/report.txt");
    EXPECT_EQ(window.Text("edtEncOutput"), "/docs/report.mvx");
    EXPECT_EQ(window.Hint("edtEncOutput"), "/docs/report.mvx");
    EXPECT_EQ(variabile.EncOutputFile, "/docs/report.mvx");

    window.SetChecked("chkEncSelfExtract", true);
    window.QueueChooserAnswer("/docs/other.txt");
    ASSERT_TRUE(window.UserClick("btnEncInput"));
    EXPECT_EQ(variabile.EncOutputFile, "/docs/other.exe");
}

TEST_F(Choosers, CancelledChoosersChangeNothing)
{
    Create();
    for (const char* button : {"btnEncInput", "btnEncOutput"})
        ASSERT_TRUE(window.UserClick(button));
    window.UserClick("btnDecrypt");
    for (const char* button : {"btnDecInput", "btnDecOutput"})
        ASSERT_TRUE(window.UserClick(button));
    window.UserClick("btnOptions");
    window.UserClick("FlatRadioButton2");
    ASSERT_TRUE(window.UserClick("btnTempPath"));
    EXPECT_EQ(window.ChooserRequests().size(), 5u);
    EXPECT_EQ(window.Text("edtEncInput"), "");
    EXPECT_EQ(window.Text("edtEncOutput"), "");
    EXPECT_EQ(window.Text("edtDecInput"), "");
    EXPECT_EQ(window.Text("edtDecOutput"), Home());
    EXPECT_EQ(window.Text("edtTempPath"), Temp());
    EXPECT_EQ(variabile.EncOutputFile, "");
    EXPECT_EQ(variabile.DecOutputPath, Home());
}

TEST_F(Choosers, AContainerAsInputIsProposedAsItsOwnOutputAndRefused)
{
    Create();
    window.QueueChooserAnswer("/x.mvx");
    window.UserClick("btnEncInput");
    EXPECT_EQ(window.Text("edtEncOutput"), "/x.mvx");
    window.UserType("edtPassword", "pw");
    window.UserClick("btnStart");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Input and output must not be the same !"});
}

TEST_F(Choosers, SaveDialogDecidesTheExtensionByTheOutputKind)
{
    Create();
    window.QueueChooserAnswer("/out/name.txt");
    ASSERT_TRUE(window.UserClick("btnEncOutput"));
    EXPECT_EQ(window.ChooserRequests().back(),
              "save:Morvane files (*.mvx)|*.MVX|All files (*.*)|*.*");
    EXPECT_EQ(window.Text("edtEncOutput"), "/out/name.mvx");
    EXPECT_EQ(window.Hint("edtEncOutput"), "/out/name.mvx");
    EXPECT_EQ(variabile.EncOutputFile, "/out/name.mvx");
    window.SetChecked("chkEncSelfExtract", true);
    window.QueueChooserAnswer("/out/name.txt");
    window.UserClick("btnEncOutput");
    EXPECT_EQ(variabile.EncOutputFile, "/out/name.exe");
}

TEST_F(Choosers, SelfExtractSwitchesTheExtensionBackAndForth)
{
    Create();
    window.UserType("edtEncOutput", "/out/x.dat");
    EXPECT_EQ(variabile.EncOutputFile, "/out/x.dat") << "typing updates the global at once";
    window.UserClick("chkEncSelfExtract");
    EXPECT_EQ(window.Text("edtEncOutput"), "/out/x.exe");
    EXPECT_EQ(variabile.EncOutputFile, "/out/x.exe");
    EXPECT_TRUE(variabile.SelfExtract);
    window.UserClick("chkEncSelfExtract");
    EXPECT_EQ(window.Text("edtEncOutput"), "/out/x.mvx");
    EXPECT_EQ(variabile.EncOutputFile, "/out/x.mvx");
    EXPECT_FALSE(variabile.SelfExtract);

    window.UserType("edtEncOutput", "");
    window.UserClick("chkEncSelfExtract");
    EXPECT_EQ(window.Text("edtEncOutput"), "") << "an empty field stays empty";
    EXPECT_TRUE(variabile.SelfExtract);
}

// The system of a self-decrypting file: a choice only while the box is checked, Windows until
// the user chooses, and the output's extension follows it (".exe", ".run").
TEST_F(Choosers, TheSelfDecryptingSystemIsChosenBesideTheBox)
{
    Create();
    EXPECT_EQ(window.Items("edtSfxTarget"), (std::vector<std::string>{"for Windows", "for Linux"}));
    EXPECT_EQ(window.ItemIndex("edtSfxTarget"), 0);
    EXPECT_EQ(variabile.SfxTarget, engine::TSfxTarget::Windows);
    for (const char* control : {"Label14", "edtSfxTarget"})
        EXPECT_FALSE(window.Enabled(control)) << control;
    EXPECT_FALSE(window.UserSelect("edtSfxTarget", 1)) << "chosen while the box is unchecked";

    window.UserType("edtEncOutput", "/out/x.dat");
    window.UserClick("chkEncSelfExtract");
    for (const char* control : {"Label14", "edtSfxTarget"})
        EXPECT_TRUE(window.Enabled(control)) << control;
    EXPECT_EQ(window.Text("edtEncOutput"), "/out/x.exe");
    ASSERT_TRUE(window.UserSelect("edtSfxTarget", 1));
    EXPECT_EQ(variabile.SfxTarget, engine::TSfxTarget::Linux);
    EXPECT_EQ(window.Text("edtEncOutput"), "/out/x.run");
    EXPECT_EQ(variabile.EncOutputFile, "/out/x.run");
    EXPECT_EQ(variabile.JobOptions().SfxTarget, engine::TSfxTarget::Linux);
    // A chosen input and a saved name take the system's extension too.
    window.QueueChooserAnswer("/docs/report.txt");
    ASSERT_TRUE(window.UserClick("btnEncInput"));
    EXPECT_EQ(variabile.EncOutputFile, "/docs/report.run");
    window.QueueChooserAnswer("/out/name.exe");
    ASSERT_TRUE(window.UserClick("btnEncOutput"));
    EXPECT_EQ(variabile.EncOutputFile, "/out/name.run");
    ASSERT_TRUE(window.UserSelect("edtSfxTarget", 0));
    EXPECT_EQ(variabile.EncOutputFile, "/out/name.exe");
    EXPECT_EQ(variabile.SfxTarget, engine::TSfxTarget::Windows);

    // Unchecked: a container again, and the choice kept but out of reach.
    ASSERT_TRUE(window.UserSelect("edtSfxTarget", 1));
    window.UserClick("chkEncSelfExtract");
    EXPECT_EQ(variabile.EncOutputFile, "/out/name.mvx");
    EXPECT_FALSE(window.Enabled("edtSfxTarget"));
    EXPECT_EQ(variabile.SfxTarget, engine::TSfxTarget::Linux);
    window.UserClick("chkEncSelfExtract");
    EXPECT_EQ(variabile.EncOutputFile, "/out/name.run");
}

TEST_F(Choosers, DecryptInputSetsTheDirectoryAndAFolderReplacesIt)
{
    Create();
    window.UserClick("btnDecrypt");
    window.QueueChooserAnswer("/a/b.mvx");
    ASSERT_TRUE(window.UserClick("btnDecInput"));
    EXPECT_EQ(window.ChooserRequests().back(),
              "open:Morvane files (*.mvx)|*.MVX|All files (*.*)|*.*");
    EXPECT_EQ(window.Text("edtDecInput"), "/a/b.mvx");
    EXPECT_EQ(window.Hint("edtDecInput"), "/a/b.mvx");
    EXPECT_EQ(variabile.DecInputFile, "/a/b.mvx");
    EXPECT_EQ(window.Text("edtDecOutput"), "/a/");
    EXPECT_EQ(window.Hint("edtDecOutput"), "/a/");
    EXPECT_EQ(variabile.DecOutputPath, "/a/");

    window.QueueChooserAnswer("/out");
    ASSERT_TRUE(window.UserClick("btnDecOutput"));
    EXPECT_EQ(window.ChooserRequests().back(), "folder:Please select output path...");
    EXPECT_EQ(window.Text("edtDecOutput"), "/out");
    EXPECT_EQ(variabile.DecOutputPath, "/out");
    EXPECT_EQ(window.Hint("edtDecOutput"), "/a/") << "the hint is not changed";
}

TEST_F(Choosers, TemporaryDirectoryControls)
{
    Create();
    window.UserClick("btnOptions");
    EXPECT_FALSE(window.UserClick("btnTempPath")) << "disabled until Select path";
    ASSERT_TRUE(window.UserClick("FlatRadioButton2"));
    EXPECT_TRUE(window.Enabled("edtTempPath"));
    EXPECT_TRUE(window.Enabled("btnTempPath"));
    window.QueueChooserAnswer("/scratch");
    ASSERT_TRUE(window.UserClick("btnTempPath"));
    EXPECT_EQ(window.ChooserRequests().back(), "folder:Please select temporary files path...");
    EXPECT_EQ(window.Text("edtTempPath"), "/scratch");
    ASSERT_TRUE(window.UserClick("FlatRadioButton1"));
    EXPECT_EQ(window.Text("edtTempPath"), Temp());
    EXPECT_FALSE(window.Enabled("edtTempPath"));
    EXPECT_FALSE(window.Enabled("btnTempPath"));
}

} // namespace
} // namespace mv::test
