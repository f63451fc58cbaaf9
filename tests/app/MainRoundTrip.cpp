// Whole jobs driven through the main form and the headless window on real files, with the
// engine's jobs behind the Start button and every question answered by the test.
#include "tests/support/AppFixture.h"

#include "app/JobTable.h"
#include "app/MainControls.h"
#include "app/WipeReportTexts.h"
#include "engine/Work.h"
#include "platform/StorageMedium.h"
#include "tests/support/TestSupport.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace mv::test {
namespace {

class RoundTrip : public TAppFixture
{
protected:
    TTempDir files;

    void SetUp() override
    {
        app::TMainServices services = Services();
        services.Jobs = app::DefaultJobTable(services.ProgramDirectory);
        CreateWith(std::move(services));
    }

    void Encrypt(const std::filesystem::path& input, const std::string& password)
    {
        window.UserClick("btnEncrypt");
        window.QueueChooserAnswer(input.string());
        ASSERT_TRUE(window.UserClick("btnEncInput"));
        window.UserType("edtPassword", password);
        window.QueuePasswordAnswer(password);
        ASSERT_TRUE(window.UserClick("btnStart"));
    }

    void Decrypt(const std::filesystem::path& container, const std::filesystem::path& directory,
                 const std::string& password)
    {
        ASSERT_TRUE(window.UserClick("btnDecrypt"));
        window.QueueChooserAnswer(container.string());
        ASSERT_TRUE(window.UserClick("btnDecInput"));
        window.QueueChooserAnswer(directory.string());
        ASSERT_TRUE(window.UserClick("btnDecOutput"));
        window.UserType("edtPassword", password);
        ASSERT_TRUE(window.UserClick("btnStart"));
    }
};

TEST_F(RoundTrip, EncryptAndDecryptThroughTheWindow)
{
    const std::vector<uint8_t> plain = PseudoRandomBytes(100000, 7);
    WriteBytes(files / "report.txt", plain);
    std::filesystem::create_directory(files / "restored");
    window.SetChecked("chkIncludePass", true);
    window.SetChecked("chkIncludeCRC", true);
    window.UserClick("btnOptions");
    window.UserSelect("edtAlgorithm", 1);
    window.UserSelect("edtCipherMode", 2);

    Encrypt(files / "report.txt", "correct horse");
    EXPECT_TRUE(window.Messages().empty()) << window.Messages()[0].Text;
    ASSERT_TRUE(std::filesystem::exists(files / "report.mvx"));
    EXPECT_EQ(window.Items("lstJob"),
              std::vector<std::string>{"Encryption OK >> " + (files / "report.txt").string()});
    EXPECT_EQ(window.PageIndex(), app::PageStatus);
    EXPECT_FALSE(window.Enabled("btnStart"));
    EXPECT_TRUE(window.Enabled("btnExit"));
    EXPECT_FALSE(window.Enabled("btnStop"));
    EXPECT_EQ(window.Text("lblTask"), "Task : Nothing to do");
    EXPECT_GT(window.ProcessMessagesRounds(), 0);
    EXPECT_TRUE(window.WindowEnabled());
    EXPECT_FALSE(window.WaitWindowShown());
    // The CRC-32 is taken in the job's own pass: no waiting window of a pass of its own.
    EXPECT_TRUE(window.WaitHistory().empty());

    Decrypt(files / "report.mvx", files / "restored", "correct horse");
    EXPECT_TRUE(window.Messages().empty()) << window.Messages()[0].Text;
    EXPECT_EQ(ReadBytes(files / "restored" / "report.txt"), plain);
    ASSERT_EQ(window.Items("lstJob").size(), 3u);
    EXPECT_EQ(window.Items("lstJob")[1], "Decryption OK >> " + (files / "report.mvx").string());
    // Under it: the file it made, and where.
    EXPECT_EQ(window.Items("lstJob")[2],
              "    restored as report.txt in " + (files / "restored").string());
    EXPECT_EQ(window.FocusedControl(), "lstJob");
    EXPECT_EQ(window.ItemIndex("lstJob"), 1);
}

// The window's own containers give their names back exactly in either language (whose default
// code page differs), whatever the password's letters, and the job list says where they went.
TEST_F(RoundTrip, NamesComeBackAsTheyWereTypedInEitherLanguage)
{
    std::string long250;
    for (int i = 0; i < 100; ++i)
        long250 += "\xC8\x99"; // ș
    long250 += std::string(46, 'x') + ".txt";
    const std::vector<std::string> names = {"raport_\xC8\x99"
                                            "edin\xC8\x9B\xC4\x83.txt",
                                            "ni\xC3\xB1o.txt", long250};
    window.SetChecked("chkIncludePass", true);
    window.SetChecked("chkIncludeCRC", true);
    int n = 0;
    for (const std::string& name : names)
        for (const char* password : {"parola simpla", "par\xC4\x83la"})
            for (const int language : {0, 1}) {
                SCOPED_TRACE(name + " / " + password + " / " + std::to_string(language));
                const std::filesystem::path in = files / ("in" + std::to_string(n));
                const std::filesystem::path out = files / ("out" + std::to_string(n++));
                std::filesystem::create_directory(in);
                std::filesystem::create_directory(out);
                WriteBytes(in / name, {'d', 'a', 't', 'a'});
                window.UserClick("btnOptions");
                window.UserSelect("edtLanguage", language);
                Encrypt(in / name, password);
                const std::filesystem::path container =
                    in / (std::filesystem::path(name).stem().string() + ".mvx");
                ASSERT_TRUE(std::filesystem::exists(container));
                Decrypt(container, out, password);
                EXPECT_EQ(NamesIn(out), std::vector<std::string>{name});
                EXPECT_EQ(window.Items("lstJob").back(),
                          (language == 0 ? "    restored as " : "    restaurat ca ") + name +
                              " in " + out.string());
            }
}

// Nothing in these containers confirms what they restore. The window says so as a warning in the
// chosen language, with a job list line of its own; a file at the restored name stays as it was
// (the result goes beside it, without an overwrite question), and a wipe keeps the container.
TEST_F(RoundTrip, UnconfirmedDecryptionReplacesNothingAndWarns)
{
    struct TCase
    {
        const char* Name;
        bool Compress;
        bool ClearCompressedFlag;
        const char* Password;
        bool Wipe;
        bool NameTaken;
        int Language;
    };
    const TCase cases[] = {
        {"a typo onto the original, English", false, false, "right pasword", false, true, 0},
        {"a typo with a wipe, Romanian", false, false, "right pasword", true, false, 1},
        {"compressed flag cleared, wipe", true, true, "right password", true, false, 0},
        {"right password onto a file, Romanian", false, false, "right password", false, true, 1},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = "u" + std::to_string(n++);
        const auto plain = PseudoRandomBytes(40000, 5);
        WriteBytes(files / (name + ".bin"), plain);
        window.SetChecked("chkEncCompress", c.Compress);
        form->chkEncCompressClick();
        // The boxes a user may still untick: then nothing confirms the result.
        window.SetChecked("chkIncludePass", false);
        window.SetChecked("chkIncludeCRC", false);
        window.UserClick("btnOptions");
        window.UserSelect("edtLanguage", 0);
        Encrypt(files / (name + ".bin"), "right password");
        const std::filesystem::path container = files / (name + ".mvx");
        ASSERT_TRUE(std::filesystem::exists(container)) << window.Messages().size();
        if (c.ClearCompressedFlag) {
            auto bytes = ReadBytes(container);
            bytes[293] = 0;
            WriteBytes(container, bytes);
        }
        const auto containerBytes = ReadBytes(container);
        const std::filesystem::path out = files / name;
        std::filesystem::create_directory(out);
        const std::vector<uint8_t> original = {'o', 'n', 'l', 'y'};
        if (c.NameTaken)
            WriteBytes(out / (name + ".bin"), original);
        window.UserClick("btnOptions");
        window.UserSelect("edtLanguage", c.Language);
        window.SetChecked("chkDecWipeInput", c.Wipe);
        form->chkDecWipeInputClick();
        window.ClearMessages();
        Decrypt(container, out, c.Password);

        EXPECT_EQ(ReadBytes(container), containerBytes);
        EXPECT_TRUE(window.Confirmations().empty()) << window.Confirmations()[0];
        const std::filesystem::path result =
            out / (name + (c.NameTaken ? ".bin.unconfirmed" : ".bin"));
        // A compressed body read as a plain one restores its cipher bytes' worth of garbage.
        if (!c.ClearCompressedFlag) {
            EXPECT_EQ(ReadBytes(result).size(), plain.size());
        }
        EXPECT_TRUE(std::filesystem::exists(result));
        if (c.NameTaken) {
            EXPECT_EQ(ReadBytes(out / (name + ".bin")), original);
        }
        const std::string line =
            c.Language == 0 ? "Decryption not confirmed >> " : "Decriptare neconfirmata >> ";
        const std::vector<std::string> jobs = window.Items("lstJob");
        ASSERT_GE(jobs.size(), 2u);
        EXPECT_EQ(jobs[jobs.size() - 2], line + container.string());
        EXPECT_EQ(jobs.back(), (c.Language == 0 ? "    restored as " : "    restaurat ca ") +
                                   result.filename().string() +
                                   (c.Language == 0 ? " in " : " in ") + out.string());
        ASSERT_EQ(window.Messages().size(), 1u);
        EXPECT_EQ(window.Messages()[0].Kind, engine::TMessageKind::Warning);
        const std::string& said = window.Messages()[0].Text;
        const std::string headline =
            c.Language == 0 ? "Decryption not confirmed: Morvane could not check the password."
                            : "Decriptare neconfirmata: Morvane nu a putut verifica parola.";
        EXPECT_EQ(said.rfind(headline, 0), 0u) << said;
        EXPECT_EQ(said.find(result.string()) != std::string::npos, c.NameTaken) << said;
        EXPECT_EQ(said.find(container.string()) != std::string::npos, c.Wipe) << said;
    }
}

TEST_F(RoundTrip, TheStatusPageShowsTheTestAsAPhaseOfItsOwn)
{
    WriteBytes(files / "t.bin", PseudoRandomBytes(300000, 8));
    window.SetChecked("chkEncTestOutput", true);
    const std::string testing = "Task : Testing " + (files / "t.mvx").string();
    int testRounds = 0;
    window.OnProcessMessages([&](int) {
        if (window.Text("lblTask") != testing)
            return;
        ++testRounds;
        EXPECT_EQ(window.PageIndex(), app::PageStatus);
        EXPECT_TRUE(window.Enabled("btnStop"));
        EXPECT_EQ(window.Text("lblSpeed").rfind("Testing speed : ", 0), 0u)
            << window.Text("lblSpeed");
    });
    Encrypt(files / "t.bin", "pw");
    EXPECT_GT(testRounds, 0);
    EXPECT_TRUE(window.Messages().empty());
    EXPECT_TRUE(std::filesystem::exists(files / "t.mvx"));
    EXPECT_EQ(window.Text("lblTask"), "Task : Nothing to do");

    // Stop during the test: the input stays (although a wipe was asked), no output.
    std::filesystem::remove(files / "t.mvx");
    window.SetChecked("chkEncWipeInput", true);
    form->chkEncWipeInputClick();
    window.OnProcessMessages([&](int) {
        if (window.Text("lblTask") == testing && window.Enabled("btnStop"))
            window.UserClick("btnStop");
    });
    Encrypt(files / "t.bin", "pw");
    EXPECT_TRUE(std::filesystem::exists(files / "t.bin"));
    EXPECT_FALSE(std::filesystem::exists(files / "t.mvx"));
    EXPECT_EQ(window.Items("lstJob").back(), "Encryption STOPPED >> " + (files / "t.bin").string());
}

TEST_F(RoundTrip, WrongPasswordIsRefusedWithTheLanguagesMessage)
{
    WriteBytes(files / "a.bin", PseudoRandomBytes(5000, 1));
    window.SetChecked("chkIncludePass", true);
    Encrypt(files / "a.bin", "right");
    ASSERT_TRUE(std::filesystem::exists(files / "a.mvx"));
    std::filesystem::create_directory(files / "out");
    window.UserClick("btnOptions");
    window.UserSelect("edtLanguage", 1);
    Decrypt(files / "a.mvx", files / "out", "wrong");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Parola incorecta !"});
    EXPECT_TRUE(std::filesystem::is_empty(files / "out"));
    EXPECT_EQ(window.Items("lstJob").back().rfind("Decryption FAILED >> ", 0), 0u);
}

// A container refused as damaged, with a password its check value confirmed: the Status page
// maps the damage, and the window asks, in the language, whether to save what can be recovered.
// No leaves nothing; Yes keeps the salvage and its report beside the name.
// A damaged container in the window: one question, which says what happened and what a salvage
// writes (no error box before it, no question about the restored name after it); No leaves
// nothing, Yes keeps what can be recovered, and the job list holds the refusal once with its map
// and the salvage's own line.
TEST_F(RoundTrip, DamagedContainerAsksToSaveWhatCanBeRecovered)
{
    const std::string questions[] = {
        "The container is damaged. 2 chunks are intact.\n\nSave what can be recovered as "
        "text.txt.salvaged? Damaged parts are filled with zero bytes; text.txt is not touched.",
        "Containerul este deteriorat. 2 fragmente sunt intacte.\n\nSalvati ce se poate recupera "
        "ca text.txt.salvaged? Partile deteriorate sunt umplute cu octeti zero; text.txt nu este "
        "atins."};
    const std::string salvagedLines[] = {"Salvaged >> ", "Salvat >> "};
    const std::string maps[] = {
        "    chunk 2 of 3 (bytes 32767\u201365533 of the file) does not inflate: inflates to more "
        "bytes than the chunk holds",
        "    fragmentul 2 din 3 (octetii 32767\u201365533 ai fisierului) nu poate fi decomprimat: "
        "se decomprima in mai multi octeti decat are fragmentul"};
    const std::string intact[] = {"    2 chunks are intact", "    2 fragmente sunt intacte"};
    const std::string recovered[] = {" (recovered 2 of 3 chunks, 53.1 % of the bytes)",
                                     " (recuperate 2 din 3 fragmente, 53,1 % din octeti)"};
    const std::string damaged[] = {"damaged", "deteriorat"};
    std::filesystem::copy_file(DataPath("fixtures/salvage_chunk_flipped_bit.mvx"),
                               files / "damaged.mvx");
    for (int language : {0, 1}) {
        const std::filesystem::path out = files / ("out" + std::to_string(language));
        std::filesystem::create_directory(out);
        window.UserClick("btnOptions");
        window.UserSelect("edtLanguage", language);
        window.ClearMessages();
        const size_t before = window.Confirmations().size();
        window.QueueConfirm(engine::TAnswer::No);
        Decrypt(files / "damaged.mvx", out, "golden password");
        ASSERT_EQ(window.Confirmations().size(), before + 1);
        EXPECT_EQ(window.Confirmations().back(), questions[language]);
        EXPECT_TRUE(window.Messages().empty()) << "a box before the question";
        EXPECT_TRUE(std::filesystem::is_empty(out));
        auto items = window.Items("lstJob");
        ASSERT_GE(items.size(), 3u);
        EXPECT_EQ(items.end()[-3].rfind("Decryption FAILED >> ", 0), 0u);
        EXPECT_EQ(items.end()[-2], maps[language]);
        EXPECT_EQ(items.back(), intact[language]);

        // A file at the restored name: the damage is found only as the body is read, so the
        // decryption first asks whether it may replace that file; the salvage after it neither
        // asks about it again nor touches it.
        WriteBytes(out / "text.txt", {'k', 'e', 'e', 'p'});
        const size_t listed = items.size();
        window.QueueConfirm(engine::TAnswer::Yes);
        window.QueueConfirm(engine::TAnswer::Yes);
        Decrypt(files / "damaged.mvx", out, "golden password");
        ASSERT_EQ(window.Confirmations().size(), before + 3);
        EXPECT_EQ(window.Confirmations().end()[-2].rfind("Output file already exists", 0) == 0 ||
                      window.Confirmations().end()[-2].rfind("Fisierul de iesire exista", 0) == 0,
                  true)
            << window.Confirmations().end()[-2];
        EXPECT_EQ(window.Confirmations().back(), questions[language]);
        const std::filesystem::path salvaged = out / "text.txt.salvaged";
        EXPECT_EQ(ReadBytes(salvaged).size(), 70000u);
        EXPECT_TRUE(std::filesystem::exists(out / "text.txt.salvaged.txt"));
        EXPECT_EQ(ReadBytes(out / "text.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
        items = window.Items("lstJob");
        // The refusal listed once (by the run that found it), then the salvage's line.
        ASSERT_EQ(items.size(), listed + 4);
        EXPECT_EQ(items.end()[-4].rfind("Decryption FAILED >> ", 0), 0u);
        EXPECT_EQ(items.end()[-3], maps[language]);
        EXPECT_EQ(items.end()[-2], intact[language]);
        EXPECT_EQ(items.back(), salvagedLines[language] + salvaged.string() + recovered[language]);
        // One box: what was kept, where.
        ASSERT_EQ(window.Messages().size(), 1u);
        EXPECT_EQ(window.Messages()[0].Kind, engine::TMessageKind::Warning);
        EXPECT_EQ(window.Messages()[0].Text.find(damaged[language]), std::string::npos)
            << window.Messages()[0].Text;
        EXPECT_EQ(window.PageIndex(), app::PageStatus);
        EXPECT_TRUE(std::filesystem::exists(files / "damaged.mvx"));
    }
}

// In the Romanian window a damaged container and a cut one are told in Romanian from the first
// word to the last: the map under the refusal, the question, the salvage's line, its box and the
// report beside it, with every figure put in (Romanian counts, decimal comma, grouping dots).
TEST_F(RoundTrip, DamageAndSalvageAreToldInTheWindowsLanguage)
{
    window.UserClick("btnOptions");
    window.UserSelect("edtLanguage", 1);
    // A plain container of the window's (its header carries the plain length), cut to half its
    // body; OFB keeps every byte that is there.
    WriteBytes(files / "notes.txt", PseudoRandomBytes(100000, 11));
    window.SetChecked("chkIncludePass", true);
    window.SetChecked("chkIncludeCRC", true);
    window.UserClick("btnOptions");
    window.UserSelect("edtCipherMode", 3);
    Encrypt(files / "notes.txt", "golden password");
    ASSERT_TRUE(window.Messages().empty()) << window.Messages()[0].Text;
    std::filesystem::rename(files / "notes.mvx", files / "taiat.mvx");
    std::filesystem::resize_file(files / "taiat.mvx", 296 + 50000);
    std::filesystem::copy_file(DataPath("fixtures/salvage_chunk_flipped_bit.mvx"),
                               files / "stricat.mvx");
    std::filesystem::copy_file(DataPath("golden/aes-cbc-compressed.mvx"), files / "scurt.mvx");
    std::filesystem::resize_file(files / "scurt.mvx", 2400);

    const std::string save = "\n\nSalvati ce se poate recupera ca text.txt.salvaged? Partile "
                             "deteriorate sunt umplute cu octeti zero; text.txt nu este atins.";
    const struct
    {
        const char* Container;
        std::string Question;
        std::vector<std::string> Map; // under the refusal's line
        std::string Recovered;
        std::vector<std::string> Sections; // the report's titles, in order
    } cases[] = {
        {"stricat.mvx",
         "Containerul este deteriorat. 2 fragmente sunt intacte." + save,
         {"fragmentul 2 din 3 (octetii 32767\u201365533 ai fisierului) nu poate fi decomprimat: "
          "se decomprima in mai multi octeti decat are fragmentul",
          "2 fragmente sunt intacte"},
         "recuperate 2 din 3 fragmente, 53,1 % din octeti",
         {"Bune (restaurate, fiecare fragment verificat prin lungimea sa si Adler-32):",
          "Inlocuite cu zero (deteriorate; tot atatia octeti zero in locul lor):"}},
        {"scurt.mvx",
         "Containerul este deteriorat. 1 fragment este intact." + save,
         {"fragmentele de la 2 la 3 din 3 (octetii 32767\u201369999 ai fisierului) lipsesc: "
          "containerul este trunchiat in interiorul fragmentului 2",
          "1 fragment este intact"},
         "recuperate 1 din 3 fragmente, 46,8 % din octeti",
         {"Bune (restaurate, fiecare fragment verificat prin lungimea sa si Adler-32):",
          "Lipsa (nu sunt in fisierul salvat):"}},
        {"taiat.mvx",
         "Containerul este trunchiat: 50.000 din cei 100.000 de octeti ai sai sunt prezenti."
         "\n\nSalvati ce se poate recupera ca notes.txt.salvaged? Partile deteriorate sunt "
         "umplute cu octeti zero; notes.txt nu este atins.",
         {"octetii 50000\u201399999 ai fisierului lipsesc: containerul se termina inaintea lor"},
         "recuperati 50000 din 100000 de octeti, neverificati",
         {"Lipsa (nu sunt in fisierul salvat):",
          "Neverificate (decriptate; nimic nu arata care octeti sunt corecti):"}},
    };
    // Everything shown, less the paths it names, holds no English word of these texts, no mark
    // left unfilled and no letter outside ASCII but the dash of a byte range.
    const auto romanianThroughout = [&](std::string text) {
        for (size_t at; (at = text.find(files.Path().string())) != std::string::npos;)
            text.erase(at, files.Path().string().size());
        for (size_t at; (at = text.find("\u2013")) != std::string::npos;)
            text.erase(at, 3);
        EXPECT_EQ(text.find('{'), std::string::npos) << text;
        for (const char* english : {"chunk", "byte", "recovered", "missing", "damaged", "is intact",
                                    "are intact", "inflate", "unchecked", "of the", "container is",
                                    "container ends", "Salvaged", "Good", "Zeroed", "Notes"})
            EXPECT_EQ(text.find(english), std::string::npos) << english << " in " << text;
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        })) << text;
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Container);
        const std::filesystem::path out = files / ("iesire" + std::to_string(n++));
        std::filesystem::create_directory(out);
        window.ClearMessages();
        const size_t asked = window.Confirmations().size();
        window.QueueConfirm(engine::TAnswer::No);
        Decrypt(files / c.Container, out, "golden password");
        ASSERT_EQ(window.Confirmations().size(), asked + 1);
        EXPECT_EQ(window.Confirmations().back(), c.Question);
        romanianThroughout(window.Confirmations().back());
        EXPECT_TRUE(window.Messages().empty()) << window.Messages()[0].Text;
        auto items = window.Items("lstJob");
        ASSERT_GT(items.size(), c.Map.size());
        const std::vector<std::string> listed(items.end() - static_cast<long>(c.Map.size()),
                                              items.end());
        std::vector<std::string> expected;
        for (const std::string& line : c.Map)
            expected.push_back("    " + line);
        EXPECT_EQ(listed, expected);
        for (const std::string& line : listed)
            romanianThroughout(line);

        window.QueueConfirm(engine::TAnswer::Yes);
        Decrypt(files / c.Container, out, "golden password");
        ASSERT_EQ(window.Confirmations().size(), asked + 2);
        EXPECT_EQ(window.Confirmations().back(), c.Question);
        const std::string restored =
            std::filesystem::exists(out / "text.txt.salvaged") ? "text.txt" : "notes.txt";
        const std::filesystem::path salvaged = out / (restored + ".salvaged");
        const std::filesystem::path report = out / (restored + ".salvaged.txt");
        ASSERT_TRUE(std::filesystem::exists(salvaged));
        items = window.Items("lstJob");
        EXPECT_EQ(items.back(), "Salvat >> " + salvaged.string() + " (" + c.Recovered + ")");
        romanianThroughout(items.back());
        ASSERT_EQ(window.Messages().size(), 1u);
        EXPECT_EQ(
            window.Messages()[0].Text,
            "Ce se putea recupera a fost salvat ca: " + salvaged.string() + " (" + c.Recovered +
                ").\n  Raportul zonelor bune si al celor inlocuite cu zero: " + report.string());
        romanianThroughout(window.Messages()[0].Text);

        const std::vector<uint8_t> bytes = ReadBytes(report);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.rfind("Salvat din: " + (files / c.Container).string() + "\nFisier salvat: " +
                                 salvaged.string() + "\n" + c.Recovered + "\n",
                             0),
                  0u)
            << text;
        size_t from = 0;
        for (const std::string& title : c.Sections) {
            const size_t at = text.find("\n" + title + "\n", from);
            EXPECT_NE(at, std::string::npos) << title << " in " << text;
            from = at == std::string::npos ? from : at + 1;
        }
        romanianThroughout(text);
    }
}

// The questions that cost nothing come first: a wrong password is told before anything is asked
// about the file at the restored name, which only a right one may replace.
TEST_F(RoundTrip, ThePasswordIsCheckedBeforeTheOverwriteQuestion)
{
    WriteBytes(files / "notes.txt", {'o', 'r', 'i', 'g'});
    window.SetChecked("chkIncludePass", true);
    window.SetChecked("chkIncludeCRC", true);
    std::filesystem::create_directory(files / "in");
    WriteBytes(files / "in" / "notes.txt", {'n', 'e', 'w'});
    Encrypt(files / "in" / "notes.txt", "right password");
    const std::filesystem::path container = files / "in" / "notes.mvx";
    ASSERT_TRUE(std::filesystem::exists(container));
    const struct
    {
        bool Taken;
        const char* Password;
        size_t Questions;
        const char* Box; // the one box, if any
        std::vector<uint8_t> After;
    } cases[] = {
        {true, "wrong password", 0, "Invalid password !", {'o', 'r', 'i', 'g'}},
        {true, "right password", 1, nullptr, {'n', 'e', 'w'}},
        {false, "wrong password", 0, "Invalid password !", {}},
        {false, "right password", 0, nullptr, {'n', 'e', 'w'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Taken ? "taken, " : "free, ") + c.Password);
        std::filesystem::remove(files / "notes.txt");
        if (c.Taken)
            WriteBytes(files / "notes.txt", {'o', 'r', 'i', 'g'});
        window.ClearMessages();
        const size_t asked = window.Confirmations().size();
        window.QueueConfirm(engine::TAnswer::Yes);
        Decrypt(container, files.Path(), c.Password);
        EXPECT_EQ(window.Confirmations().size() - asked, c.Questions) << window.Confirmations().back();
        if (c.Box) {
            ASSERT_EQ(window.Messages().size(), 1u);
            EXPECT_EQ(window.Messages()[0].Text, c.Box);
        } else {
            EXPECT_TRUE(window.Messages().empty());
        }
        if (c.After.empty())
            EXPECT_FALSE(std::filesystem::exists(files / "notes.txt"));
        else
            EXPECT_EQ(ReadBytes(files / "notes.txt"), c.After);
    }
}

TEST_F(RoundTrip, OverwriteQuestionAnsweredNoKeepsTheOldOutput)
{
    // The question names the file a Yes would replace, in either language.
    const std::string path = (files / "a.mvx").string();
    const std::string questions[] = {"Output file already exists - Overwrite?\n\n" + path,
                                     "Fisierul de iesire exista - Suprascrieti?\n\n" + path};
    WriteBytes(files / "a.bin", PseudoRandomBytes(3000, 2));
    WriteBytes(files / "a.mvx", {1, 2, 3});
    for (int language : {0, 1}) {
        window.UserClick("btnOptions");
        window.UserSelect("edtLanguage", language);
        window.QueueConfirm(engine::TAnswer::No);
        Encrypt(files / "a.bin", "pw");
        ASSERT_EQ(window.Confirmations().size(), static_cast<size_t>(language + 1));
        EXPECT_EQ(window.Confirmations().back(), questions[language]);
        EXPECT_EQ(ReadBytes(files / "a.mvx"), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_TRUE(window.Items("lstJob").empty());
    }
}

TEST_F(RoundTrip, StopDuringAJobEndsItStopped)
{
    WriteBytes(files / "big.bin", PseudoRandomBytes(10 * 32767, 3));
    window.OnProcessMessages([this](int round) {
        if (round == 4) {
            EXPECT_TRUE(window.UserClick("btnStop"));
        }
    });
    Encrypt(files / "big.bin", "pw");
    ASSERT_FALSE(window.Items("lstJob").empty());
    EXPECT_EQ(window.Items("lstJob").back(),
              "Encryption STOPPED >> " + (files / "big.bin").string());
    EXPECT_FALSE(std::filesystem::exists(files / "big.mvx"));
    EXPECT_FALSE(window.Enabled("btnStop"));
    EXPECT_TRUE(window.Enabled("btnEncrypt"));
}

TEST_F(RoundTrip, CompressedContainerThroughTheWindow)
{
    std::string text;
    while (text.size() < 100000)
        text += "Compressed chunks of a plain text file, through the window. ";
    const std::vector<uint8_t> plain(text.begin(), text.end());
    WriteBytes(files / "notes.txt", plain);
    std::filesystem::create_directory(files / "restored");
    window.SetChecked("chkEncCompress", true);
    Encrypt(files / "notes.txt", "pw");
    EXPECT_TRUE(window.Messages().empty()) << window.Messages()[0].Text;
    ASSERT_TRUE(std::filesystem::exists(files / "notes.mvx"));
    EXPECT_LT(std::filesystem::file_size(files / "notes.mvx"), plain.size() / 4);

    Decrypt(files / "notes.mvx", files / "restored", "pw");
    EXPECT_TRUE(window.Messages().empty()) << window.Messages()[0].Text;
    EXPECT_EQ(ReadBytes(files / "restored" / "notes.txt"), plain);
}

// The self-decrypting output starts with the module of the chosen system found beside the
// program, under that system's name; without that module (the other system's does not stand in)
// the job is refused, naming the file, before anything is written.
TEST_F(RoundTrip, SelfDecryptingOutputThroughTheWindow)
{
    WriteBytes(files / "a.bin", PseudoRandomBytes(5000, 4));
    window.SetChecked("chkEncSelfExtract", true);
    const struct
    {
        int Item;
        const char* Module;
        const char* Output;
        size_t ModuleSize;
    } cases[] = {{0, "extractor-win64.dat", "a.exe", 50000}, {1, "extractor.dat", "a.run", 30000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Module);
        window.UserClick("btnEncrypt");
        ASSERT_TRUE(window.UserSelect("edtSfxTarget", c.Item));
        Encrypt(files / "a.bin", "pw");
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                      "Unable to find SFX module. Please reinstall Morvane!\n" +
                                      (programDir.Path() / c.Module).string()});
        EXPECT_FALSE(std::filesystem::exists(files / c.Output));
        window.ClearMessages();

        const std::vector<uint8_t> module = PseudoRandomBytes(c.ModuleSize, c.ModuleSize);
        WriteBytes(programDir.Path() / c.Module, module);
        Encrypt(files / "a.bin", "pw");
        EXPECT_TRUE(window.Messages().empty()) << window.Messages()[0].Text;
        const auto written = ReadBytes(files / c.Output);
        ASSERT_EQ(written.size(), c.ModuleSize + 296 + 5000 + 16);
        EXPECT_TRUE(std::equal(module.begin(), module.end(), written.begin()));
        EXPECT_NE(std::filesystem::status(files / c.Output).permissions() &
                      std::filesystem::perms::owner_exec,
                  std::filesystem::perms::none);
    }
}

// A wipe after the job adds what it reached under the job's line, in the window's language; the
// job's line stays the one selected.
TEST_F(RoundTrip, AWipeSaysWhatItReachedUnderTheJobsLine)
{
    const auto report = [](const std::filesystem::path& file, uint8_t language) {
        const int handle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        engine::TJobTexts texts;
        texts.WipeReport = app::WipeReportTexts(language);
        const std::string text = engine::WipeReportText(texts, platform::DescribeMedium(handle));
        ::close(handle);
        return "    " + text;
    };
    WriteFile(files / "a.txt", "first");
    WriteFile(files / "b.txt", "second");
    const std::string englishNote = report(files / "a.txt", 0);
    const std::string romanianNote = report(files / "b.txt", 1);
    EXPECT_NE(englishNote, romanianNote);
    window.SetChecked("chkIncludePass", true);
    window.SetChecked("chkIncludeCRC", true);
    window.SetChecked("chkEncWipeInput", true);

    Encrypt(files / "a.txt", "correct horse");
    EXPECT_TRUE(window.Messages().empty()) << window.Messages()[0].Text;
    EXPECT_FALSE(std::filesystem::exists(files / "a.txt"));
    EXPECT_EQ(
        window.Items("lstJob"),
        (std::vector<std::string>{"Encryption OK >> " + (files / "a.txt").string(), englishNote}));
    EXPECT_EQ(window.ItemIndex("lstJob"), 0);

    window.UserClick("btnOptions");
    window.UserSelect("edtLanguage", 1);
    Encrypt(files / "b.txt", "correct horse");
    ASSERT_EQ(window.Items("lstJob").size(), 4u);
    EXPECT_EQ(window.Items("lstJob")[3], romanianNote);
    EXPECT_EQ(window.ItemIndex("lstJob"), 2);
}

} // namespace
} // namespace mv::test
