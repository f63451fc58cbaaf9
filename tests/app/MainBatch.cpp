// Several files at once through the main form and the headless window, with the engine's jobs on
// real files: a batch as a table of inputs (files, a folder, a taken output, a failing file, Stop
// at the k-th file) to the containers, the job lines and the summary; the same for containers on
// the Decrypt page; and the command line with plain files and containers.
#include "tests/support/AppFixture.h"

#include "app/JobTable.h"
#include "app/MainControls.h"
#include "engine/OutputName.h"
#include "tests/support/TestSupport.h"

#include <algorithm>

namespace mv::test {
namespace {

namespace fs = std::filesystem;
using app::TBatchState;

constexpr const char* Password = "batch password 7";

class Batch : public TAppFixture
{
protected:
    TTempDir files;

    void SetUp() override
    {
        app::TMainServices services = Services();
        services.Jobs = app::DefaultJobTable(services.ProgramDirectory);
        CreateWith(std::move(services));
    }

    // The test's files: a.txt, b.txt, and docs/ holding c.txt and sub/d.txt, each a few job
    // steps long so that Stop can land inside one.
    void MakeFiles()
    {
        fs::create_directories(files / "docs/sub");
        WriteBytes(files / "a.txt", PseudoRandomBytes(70000, 1));
        WriteBytes(files / "b.txt", PseudoRandomBytes(90000, 2));
        WriteBytes(files / "docs/c.txt", PseudoRandomBytes(50000, 3));
        WriteBytes(files / "docs/sub/d.txt", PseudoRandomBytes(40000, 4));
    }

    std::vector<std::string> Paths(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back((files / name).string());
        return paths;
    }

    // Drops paths, types the password, presses Start and confirms the password.
    void EncryptBatch(const std::vector<std::string>& paths)
    {
        ASSERT_TRUE(window.UserDrop(paths));
        ASSERT_TRUE(window.UserType("edtPassword", Password));
        window.QueuePasswordAnswer(std::string(Password));
        ASSERT_TRUE(window.UserClick("btnStart"));
    }

    std::vector<std::string> JobLines() const { return window.Items("lstJob"); }
};

TEST_F(Batch, EncryptsEachFileToItsOwnContainerAndSumsUp)
{
    const struct
    {
        const char* Name;
        std::vector<std::string> Inputs;
        const char* TakenOutput; // a file already at this output ("" none)
        engine::TAnswer Replace; // the answer to the question about it
        bool Wipe;
        int StopAt; // press Stop during this file (1-based; 0 never)
        // Each input's end, in the batch's order, with its container.
        std::vector<std::tuple<std::string, TBatchState, std::string>> Expected;
        std::vector<std::string> LinePrefixes;
    } cases[] = {
        {"two files and a folder",
         {"a.txt", "b.txt", "docs"},
         "",
         engine::TAnswer::Yes,
         false,
         0,
         {{"a.txt", TBatchState::Done, "a.mvx"},
          {"b.txt", TBatchState::Done, "b.mvx"},
          {"docs/c.txt", TBatchState::Done, "docs/c.mvx"},
          {"docs/sub/d.txt", TBatchState::Done, "docs/sub/d.mvx"}},
         {"Encryption OK >> ", "Encryption OK >> ", "Encryption OK >> ", "Encryption OK >> "}},
        {"a taken output kept",
         {"a.txt", "b.txt"},
         "b.mvx",
         engine::TAnswer::No,
         false,
         0,
         {{"a.txt", TBatchState::Done, "a.mvx"}, {"b.txt", TBatchState::Skipped, ""}},
         {"Encryption OK >> ", "Encryption SKIPPED (output exists) >> "}},
        {"a taken output replaced",
         {"a.txt", "b.txt"},
         "b.mvx",
         engine::TAnswer::Yes,
         false,
         0,
         {{"a.txt", TBatchState::Done, "a.mvx"}, {"b.txt", TBatchState::Done, "b.mvx"}},
         {"Encryption OK >> ", "Encryption OK >> "}},
        {"a failing file among wiped ones",
         {"a.txt", "missing.txt", "b.txt"},
         "",
         engine::TAnswer::Yes,
         true,
         0,
         {{"a.txt", TBatchState::Done, "a.mvx"},
          {"missing.txt", TBatchState::Failed, ""},
          {"b.txt", TBatchState::Done, "b.mvx"}},
         {"Encryption OK >> ", "Encryption FAILED >> ", "Encryption OK >> "}},
        {"Stop at the second file",
         {"a.txt", "b.txt", "docs"},
         "",
         engine::TAnswer::Yes,
         true,
         2,
         {{"a.txt", TBatchState::Done, "a.mvx"},
          {"b.txt", TBatchState::Stopped, ""},
          {"docs/c.txt", TBatchState::NotStarted, ""},
          {"docs/sub/d.txt", TBatchState::NotStarted, ""}},
         {"Encryption OK >> ", "Encryption STOPPED >> ", "Encryption NOT STARTED >> ",
          "Encryption NOT STARTED >> "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(files.Path());
        fs::create_directories(files.Path());
        MakeFiles();
        window.SetItems("lstJob", {});
        window.ClearMessages();
        const std::vector<uint8_t> takenBytes = {'o', 'l', 'd'};
        if (*c.TakenOutput) {
            WriteBytes(files / c.TakenOutput, takenBytes);
            window.QueueConfirm(c.Replace);
        }
        window.SetChecked("chkEncWipeInput", c.Wipe);
        bool pressed = false;
        const std::string stopLine = "File " + std::to_string(c.StopAt) + " of ";
        window.OnProcessMessages([&](int) {
            if (c.StopAt && !pressed && window.Text("lblBatch").rfind(stopLine, 0) == 0 &&
                window.Enabled("btnStop")) {
                pressed = true;
                window.UserClick("btnStop");
            }
        });
        const size_t dialogsBefore = window.PasswordDialogs().size();
        EncryptBatch(Paths(c.Inputs));
        window.OnProcessMessages({});
        EXPECT_EQ(window.PasswordDialogs().size(), dialogsBefore + 1) << "typed once";

        ASSERT_TRUE(form->LastBatch());
        const app::TBatchPlan& batch = *form->LastBatch();
        ASSERT_EQ(batch.Items.size(), c.Expected.size());
        const std::vector<std::string> lines = JobLines();
        // One line per file (a wipe's report indented under its line), then the batch's.
        ASSERT_EQ(static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                                    [](const std::string& l) {
                                                        return l.rfind("    ", 0) != 0;
                                                    })),
                  c.Expected.size() + 1);
        size_t line = 0;
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            const auto& [input, state, container] = c.Expected[i];
            SCOPED_TRACE(input);
            EXPECT_EQ(batch.Items[i].Input, files / input);
            EXPECT_EQ(batch.Items[i].State, state);
            while (lines[line].rfind("    ", 0) == 0) // a wipe's note under its job line
                ++line;
            EXPECT_EQ(lines[line++], c.LinePrefixes[i] + (files / input).string());
            const fs::path output = engine::ChangeFileExtension((files / input).string(), ".mvx");
            if (!container.empty()) {
                EXPECT_TRUE(fs::exists(files / container));
                EXPECT_NE(ReadBytes(files / container), takenBytes);
            } else if (*c.TakenOutput && output == files / c.TakenOutput) {
                EXPECT_EQ(ReadBytes(output), takenBytes) << "a skipped output stays as it was";
            } else {
                EXPECT_FALSE(fs::exists(output)) << "nothing left of a file not done";
            }
            // Wiped only once its container was complete and verified.
            const bool wiped = c.Wipe && state == TBatchState::Done;
            if (input != "missing.txt") {
                EXPECT_EQ(fs::exists(files / input), !wiped);
            }
        }
        // One summary: the counts, the failure with the job's reason, the files not done.
        ASSERT_EQ(window.Messages().size(), 1u);
        const std::string summary = window.Messages()[0].Text;
        EXPECT_EQ(lines.back(), summary.substr(0, summary.find('.')));
        const size_t done = app::CountOf(batch, TBatchState::Done);
        EXPECT_EQ(summary.rfind("Batch encryption: " + std::to_string(done) + " of " +
                                    std::to_string(c.Expected.size()) + " done",
                                0),
                  0u)
            << summary;
        if (app::CountOf(batch, TBatchState::Failed)) {
            EXPECT_NE(summary.find("Failed:\n  " + (files / "missing.txt").string() +
                                   ": Input file doesn't exist !"),
                      std::string::npos)
                << summary;
        }
        if (app::CountOf(batch, TBatchState::Skipped)) {
            EXPECT_NE(summary.find("Skipped (the output existed and was not to be replaced):\n  " +
                                   (files / "b.txt").string()),
                      std::string::npos)
                << summary;
        }
        if (c.StopAt) {
            EXPECT_NE(summary.find("Not started after Stop (untouched):\n  " +
                                   (files / "docs/c.txt").string()),
                      std::string::npos)
                << summary;
        }
        EXPECT_EQ(window.Messages()[0].Kind, done == c.Expected.size()
                                                 ? engine::TMessageKind::Information
                                                 : engine::TMessageKind::Warning);
        // The window is the user's again, and the password field empty.
        EXPECT_TRUE(window.Enabled("btnEncrypt"));
        EXPECT_FALSE(window.Enabled("btnStop"));
        EXPECT_EQ(window.Text("edtPassword"), "");
        window.UserClick("btnEncrypt");
    }
}

TEST_F(Batch, CollidingOutputsAndAnsweredNoStartNothing)
{
    WriteText(files / "report.txt", "text");
    WriteText(files / "report.doc", "document");
    fs::create_directories(files / "many");
    for (int i = 0; i < 21; ++i)
        WriteText(files / "many" / ("f" + std::to_string(i)), "x");
    const struct
    {
        std::vector<std::string> Inputs;
        bool Asked;          // the question about many files, answered No
        std::string Message; // the start of the one message, "" none
    } cases[] = {
        {{"report.txt", "report.doc"}, false, "Two files would be written to one output"},
        {{"many"}, true, ""},
    };
    for (const auto& c : cases) {
        window.ClearMessages();
        const auto names = files.Names();
        if (c.Asked)
            window.QueueConfirm(engine::TAnswer::No);
        ASSERT_TRUE(window.UserDrop(Paths(c.Inputs)));
        ASSERT_TRUE(window.UserType("edtPassword", Password));
        ASSERT_TRUE(window.UserClick("btnStart"));
        EXPECT_EQ(files.Names(), names) << "nothing written";
        EXPECT_EQ(fs::directory_iterator(files / "many") == fs::directory_iterator(), false);
        EXPECT_TRUE(window.PasswordDialogs().empty());
        if (c.Asked) {
            ASSERT_FALSE(window.Confirmations().empty());
            EXPECT_EQ(window.Confirmations().back().rfind(
                          "21 files (21 of them from folders) will be encrypted", 0),
                      0u);
        }
        if (c.Message.empty()) {
            EXPECT_TRUE(window.Messages().empty());
        } else {
            ASSERT_EQ(window.Messages().size(), 1u);
            EXPECT_EQ(window.Messages()[0].Text.rfind(c.Message, 0), 0u);
        }
    }
}

// Several containers chosen at once on the Decrypt page: one password tried on each, each file
// restored into the folder chosen; those that refuse the password are listed, and a file that is
// no container fails with the job's reason.
TEST_F(Batch, DecryptsSeveralContainersWithOnePassword)
{
    MakeFiles();
    EncryptBatch(Paths({"a.txt", "b.txt"}));
    ASSERT_EQ(app::CountOf(*form->LastBatch(), TBatchState::Done), 2u);
    fs::create_directories(files / "other");
    fs::rename(files / "docs/c.txt", files / "other/c.txt");
    window.ClearMessages();
    // A container of another password.
    window.UserClick("btnEncrypt");
    window.QueueChooserFiles({(files / "other/c.txt").string()});
    ASSERT_TRUE(window.UserClick("btnEncInput"));
    ASSERT_TRUE(window.UserType("edtPassword", "another one"));
    window.QueuePasswordAnswer(std::string("another one"));
    ASSERT_TRUE(window.UserClick("btnStart"));
    ASSERT_TRUE(fs::exists(files / "other/c.mvx"));
    window.ClearMessages();

    const fs::path restored = files / "restored";
    fs::create_directories(restored);
    ASSERT_TRUE(window.UserClick("btnDecrypt"));
    window.QueueChooserFiles(
        Paths({"a.mvx", "other/c.mvx", "docs/sub/d.txt", "b.mvx"}));
    ASSERT_TRUE(window.UserClick("btnDecInput"));
    EXPECT_EQ(window.Text("edtDecInput"), "4 containers: a.mvx, c.mvx, d.txt, b.mvx");
    EXPECT_EQ(window.Text("Label11"), "Output path (empty: beside each container)");
    ASSERT_TRUE(window.UserType("edtDecOutput", restored.string()));
    ASSERT_TRUE(window.UserType("edtPassword", Password));
    ASSERT_TRUE(window.UserClick("btnStart"));
    EXPECT_EQ(window.PasswordDialogs().size(), 2u) << "decrypting asks nothing more";

    const app::TBatchPlan& batch = *form->LastBatch();
    ASSERT_EQ(batch.Items.size(), 4u);
    EXPECT_EQ(batch.Items[0].State, TBatchState::Done);
    EXPECT_EQ(batch.Items[1].State, TBatchState::WrongPassword);
    EXPECT_EQ(batch.Items[2].State, TBatchState::Failed);
    EXPECT_EQ(batch.Items[3].State, TBatchState::Done);
    EXPECT_EQ(ReadBytes(restored / "a.txt"), PseudoRandomBytes(70000, 1));
    EXPECT_EQ(ReadBytes(restored / "b.txt"), PseudoRandomBytes(90000, 2));
    EXPECT_FALSE(fs::exists(restored / "c.txt"));
    ASSERT_EQ(window.Messages().size(), 1u);
    const std::string summary = window.Messages()[0].Text;
    EXPECT_NE(summary.find("These containers refuse the password:\n  " +
                           (files / "other/c.mvx").string()),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find((files / "docs/sub/d.txt").string() + ": Invalid input file type !"),
              std::string::npos)
        << summary;
    EXPECT_EQ(JobLines().back(), "Batch decryption: 2 of 4 done, 2 failed, 0 skipped");
}

// The command line: a plain file lands on the Encrypt page as a drop does, a container on the
// Decrypt page as ever, and the file managers' options put every name on their page.
TEST_F(Batch, CommandLineLandsEachNameOnItsPage)
{
    MakeFiles();
    EncryptBatch(Paths({"b.txt"}));
    ASSERT_TRUE(fs::exists(files / "b.mvx"));
    const std::string a = (files / "a.txt").string(), b = (files / "b.mvx").string(),
                      docs = (files / "docs").string();
    const struct
    {
        std::vector<std::string> Arguments;
        int Page;
        std::string EncInput, EncOutput, DecInput;
    } cases[] = {
        {{a}, app::PageEncrypt, a, (files / "a.mvx").string(), ""},
        {{b}, app::PageDecrypt, "", "", b},
        {{"/no/such/file.txt"}, app::PageDecrypt, "", "", "/no/such/file.txt"},
        {{docs}, app::PageEncrypt, "docs/", "", ""},
        {{a, b}, app::PageEncrypt, a, (files / "a.mvx").string(), b},
        {{"--encrypt", b}, app::PageEncrypt, b, b, ""},
        {{"--decrypt", a}, app::PageDecrypt, "", "", a},
        {{"--encrypt", "--", a, docs}, app::PageEncrypt, "2 items: a.txt, docs/", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.back());
        form.reset();
        for (const char* field : {"edtEncInput", "edtEncOutput", "edtDecInput"})
            window.SetText(field, "");
        Create(c.Arguments);
        EXPECT_EQ(window.PageIndex(), c.Page);
        EXPECT_EQ(window.Text("edtEncInput"), c.EncInput);
        EXPECT_EQ(window.Text("edtEncOutput"), c.EncOutput);
        EXPECT_EQ(window.Text("edtDecInput"), c.DecInput);
        EXPECT_EQ(window.FocusedControl(), "edtPassword");
    }
}

} // namespace
} // namespace mv::test
