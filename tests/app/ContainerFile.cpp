// Where a file holds a container, from its bytes alone: a container from its first byte, the one
// before the trailer of a self-decrypting file (whatever module is in front of it), or none. The
// window's decrypt job reads a self-decrypting file through that range, and a dropped one goes to
// the Decrypt page.
#include "app/ContainerFile.h"
#include "app/JobTable.h"
#include "engine/ContainerHeader.h"
#include "engine/SfxTrailer.h"
#include "tests/support/AppFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace mv::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Golden(const std::string& name)
{
    return ReadBytes(DataPath("golden/" + name));
}

// A module of size bytes starting with mark, the container, then the trailer: the layout of a
// self-decrypting file for any system.
std::vector<uint8_t> SelfDecrypting(const std::string& mark, size_t size,
                                    const std::vector<uint8_t>& container)
{
    std::vector<uint8_t> bytes(mark.begin(), mark.end());
    bytes.resize(size, 0x90);
    bytes.insert(bytes.end(), container.begin(), container.end());
    const auto trailer =
        engine::EncodeSfxTrailer(static_cast<int64_t>(container.size()) - engine::HeaderSize);
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

TEST(FindContainer, FromTheBytesAndNeverTheName)
{
    TTempDir dir;
    const std::vector<uint8_t> container = Golden("aes-cbc-plain.mvx");
    const auto size = [](const std::vector<uint8_t>& bytes) {
        return static_cast<int64_t>(bytes.size());
    };
    std::vector<uint8_t> garbageTrailer(100, 'x');
    const auto wrong = engine::EncodeSfxTrailer(40); // leads to bytes without the mark
    garbageTrailer.insert(garbageTrailer.end(), wrong.begin(), wrong.end());
    const struct
    {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::optional<engine::TContainerRange> Expected;
    } cases[] = {
        {"report.mvx", container, engine::TContainerRange{}},
        {"report.bin", container, engine::TContainerRange{}},
        {"linux-sfx",
         SelfDecrypting("\x7f"
                        "ELF",
                        50000, container),
         engine::TContainerRange{50000, 50000 + size(container)}},
        {"windows.exe", SelfDecrypting("MZ", 4096, container),
         engine::TContainerRange{4096, 4096 + size(container)}},
        {"notes.txt", std::vector<uint8_t>(500, 'a'), std::nullopt},
        {"damaged.mvx", std::vector<uint8_t>(500, 'a'), std::nullopt},
        {"empty.mvx", {}, std::nullopt},
        {"trailer-to-nothing.exe", garbageTrailer, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(dir / c.Name, c.Bytes);
        const auto found = app::FindContainer(dir / c.Name);
        ASSERT_EQ(found.has_value(), c.Expected.has_value());
        if (found) {
            EXPECT_EQ(found->Begin, c.Expected->Begin);
            EXPECT_EQ(found->End, c.Expected->End);
        }
        const engine::TContainerRange range = app::DecryptRange(dir / c.Name);
        EXPECT_EQ(range.Begin, c.Expected ? c.Expected->Begin : 0);
    }
    EXPECT_FALSE(app::FindContainer(dir.Path()).has_value()) << "a folder";
    EXPECT_FALSE(app::FindContainer(dir / "missing").has_value());
}

// The window's decrypt job, as the Start button runs it, restores what the golden
// self-decrypting files carry, and plain containers as before.
TEST(DecryptFromTheWindow, SelfDecryptingFilesAndContainersRestore)
{
    const struct
    {
        const char* File;
        const char* Plain;
    } cases[] = {{"sfx-twofish-cbc-plain.exe", "mixed.bin"},
                 {"sfx-blowfish-ofb-compressed.exe", "text.txt"},
                 {"gost-cfb-plain.mvx", "mixed.bin"}};
    const app::TJobTable jobs = app::DefaultJobTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TTempDir out;
        TRecordingHost host;
        host.PasswordText = "golden password";
        const engine::TJobResult result =
            jobs.DecryptFile(host, {}, DataPath(std::string("golden/") + c.File), out.Path());
        ASSERT_EQ(result.Outcome, engine::TJobOutcome::Finished) << host.AllMessages();
        EXPECT_EQ(ReadBytes(out / c.Plain), Golden(c.Plain));
    }
}

class DroppedContainer : public TAppFixture
{
};

TEST_F(DroppedContainer, ASelfDecryptingFileGoesToTheDecryptPage)
{
    Create();
    TTempDir dir;
    const fs::path exe = dir / "report.exe";
    fs::copy_file(DataPath("golden/sfx-twofish-cbc-plain.exe"), exe);
    ASSERT_TRUE(window.UserDrop({exe.string()}));
    EXPECT_EQ(window.PageIndex(), app::PageDecrypt);
    EXPECT_EQ(window.Text("edtDecInput"), exe.string());
    EXPECT_EQ(variabile.DecInputFile, exe.string());
    EXPECT_EQ(variabile.DecOutputPath, dir.Path().string() + "/");
    EXPECT_EQ(window.FocusedControl(), "edtPassword");
    EXPECT_TRUE(window.Messages().empty());
}

// Several items or a folder make a batch on the Encrypt page, described in the current language,
// before any password is asked; the output field then names a folder (empty: beside each file).
TEST_F(DroppedContainer, SeveralItemsAndFoldersMakeABatchDescribedInTheLanguage)
{
    TTempDir dir;
    fs::create_directories(dir / "photos");
    WriteBytes(dir / "a.txt", {1});
    WriteBytes(dir / "b.txt", {2});
    const std::string a = (dir / "a.txt").string(), b = (dir / "b.txt").string(),
                      photos = (dir / "photos").string();
    const struct
    {
        int Language;
        std::vector<std::string> Paths;
        std::string Input;  // the Encrypt page's input field afterwards
        std::string Output; // its output field
        std::string OutputCaption;
    } cases[] = {
        {0, {a}, a, (dir / "a.mvx").string(), "Output file"},
        {0, {a, b}, "2 files: a.txt, b.txt", "", "Output folder (empty: beside each file)"},
        {0, {photos, b, a}, "3 items: photos/, b.txt, a.txt", "",
         "Output folder (empty: beside each file)"},
        {1, {a, b}, "2 fisiere: a.txt, b.txt", "", "Director de iesire (gol: langa fiecare fisier)"},
        {0, {photos}, "photos/", "", "Output folder (empty: beside each file)"},
        {1, {photos}, "photos/", "", "Director de iesire (gol: langa fiecare fisier)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        form.reset();
        window.ClearMessages();
        window.SetText("edtEncInput", "");
        variabile.EncInputFile.clear(); // the globals outlive a form, as in the program
        WriteText(SettingsFile(), "[Options]\nLanguage=" + std::to_string(c.Language) + "\n");
        Create();
        window.UserClick("btnOptions");
        ASSERT_TRUE(window.UserDrop(c.Paths));
        EXPECT_EQ(window.Text("edtEncInput"), c.Input);
        EXPECT_EQ(window.Text("edtEncOutput"), c.Output);
        EXPECT_EQ(window.Text("Label3"), c.OutputCaption);
        EXPECT_EQ(form->EncryptBatch().size(), c.Paths.size() == 1 && c.Paths[0] == a ? 0u
                                                                                       : c.Paths.size());
        EXPECT_TRUE(window.PasswordDialogs().empty());
        EXPECT_TRUE(window.Messages().empty());
        EXPECT_EQ(window.PageIndex(), app::PageEncrypt);
    }
    // Typing over the description makes the field one path again, with its caption.
    ASSERT_TRUE(window.UserType("edtEncInput", a));
    EXPECT_TRUE(form->EncryptBatch().empty());
    EXPECT_EQ(variabile.EncInputFile, a);
    EXPECT_EQ(window.Text("Label3"), "Fisier iesire");
}

// Enter in the password field or a path field starts the page's job as Start does; typed paths
// are the job's paths.
TEST_F(DroppedContainer, EnterAndTypedPathsStartThePagesJob)
{
    Create();
    ASSERT_TRUE(window.UserClick("btnDecrypt"));
    ASSERT_TRUE(window.UserType("edtDecInput", "/data/in.mvx"));
    ASSERT_TRUE(window.UserType("edtDecOutput", "/data/out/"));
    EXPECT_EQ(variabile.DecInputFile, "/data/in.mvx");
    EXPECT_EQ(variabile.DecOutputPath, "/data/out/");
    ASSERT_TRUE(window.UserPressEnter("edtPassword"));
    ASSERT_EQ(window.Messages().size(), 1u) << "Start's own check: no password";
    EXPECT_EQ(window.Messages()[0].Text, "Please enter password !");
    EXPECT_EQ(window.FocusedControl(), "edtPassword");
    ASSERT_TRUE(window.UserType("edtPassword", "pw"));
    ASSERT_TRUE(window.UserPressEnter("edtDecOutput"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Job, "DecryptFile");
    EXPECT_EQ(calls[0].Input, "/data/in.mvx");
    EXPECT_EQ(calls[0].Output, "/data/out/");
    // Not on a page without Start.
    ASSERT_TRUE(window.UserClick("btnOptions"));
    ASSERT_TRUE(window.UserPressEnter("edtPassword"));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DroppedContainer, AContainerOnTheCommandLineLeavesTheFocusInThePassword)
{
    Create({"/data/a.mvx"});
    EXPECT_EQ(window.PageIndex(), app::PageDecrypt);
    EXPECT_EQ(window.FocusedControl(), "edtPassword");
}

} // namespace
} // namespace mv::test
