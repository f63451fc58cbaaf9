// Containers whose password and name are 8-bit strings of the Windows program's code pages: they
// open with the password typed as UTF-8, restore the name as UTF-8, and new containers are
// written in the code page the Windows program reads.
#include "engine/Work.h"

#include "cipher/CipherIds.h"
#include "engine/ContainerHeader.h"
#include "engine/TextCodec.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mv::engine {
namespace {

using test::ReadBytes;
using test::TRecordingHost;
using test::TTempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// The golden containers' password and name, as typed here and as stored there.
const std::string RomanianCedilla = "cuv\xC3\xA2nt \xC5\x9Fi \xC5\xA3"
                                    "ar\xC4\x83"; // ş ţ
const std::string RomanianCommaBelow = "cuv\xC3\xA2nt \xC8\x99i \xC8\x9B"
                                       "ar\xC4\x83"; // ș ț
const std::string Romanian1250 = "cuv\xE2nt \xBAi \xFE"
                                 "ar\xE3";
const std::string RomanianName = "raport_\xC5\x9F"
                                 "edin\xC5\xA3\xC4\x83.txt";
const std::string RomanianName1250 = "raport_\xBA"
                                     "edin\xFE\xE3.txt";
const std::string Spanish = "contrase\xC3\xB1"
                            "a del ni\xC3\xB1o";
const std::string Spanish1252 = "contrase\xF1"
                                "a del ni\xF1o";
const std::string SpanishName = "ni\xC3\xB1o.bin";
const std::string SpanishName1252 = "ni\xF1o.bin";

class CodePageContainers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CurrentHeader.Clear();
        fs::create_directory(in());
        fs::create_directory(out());
    }
    fs::path in() const { return root.Path() / "in"; }
    fs::path out() const { return root.Path() / "out"; }

    std::vector<std::string> OutNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A container as the Windows program writes it: the password and the name as 8-bit bytes.
    // The writer stores bytes that are not UTF-8 as they are, so the fixture holds exactly
    // those of a Windows system.
    fs::path WindowsContainer(const std::string& passwordBytes, const std::string& nameBytes,
                              const TJobOptions& options, size_t size = 50000)
    {
        plain = test::PseudoRandomBytes(size, size + 3);
        const fs::path source = in() / "source.bin";
        WriteBytes(source, plain);
        TRecordingHost writer;
        writer.PasswordText = passwordBytes;
        TJobOptions writing = options;
        writing.StoredName = nameBytes;
        const fs::path container = in() / "windows.mvx";
        fs::remove(container);
        const TJobResult written = options.EncCompress
                                       ? EncryptCompressedFile(writer, writing, source, container)
                                       : EncryptFile(writer, writing, source, container);
        EXPECT_EQ(written.Outcome, TJobOutcome::Finished) << writer.AllMessages();
        fs::remove(source);
        return container;
    }

    TJobResult Decrypt(const fs::path& container, const std::string& typed)
    {
        host = TRecordingHost();
        host.PasswordText = typed;
        return DecryptFile(host, options, container, out());
    }

    TTempDir root;
    TRecordingHost host;
    TJobOptions options;
    std::vector<uint8_t> plain;
};

TEST_F(CodePageContainers, GoldenContainersOpenWithTheTypedPassword)
{
    const struct
    {
        const char* file;
        std::string typed;
        std::string name;
        const char* plainFile;
        const char* page;
    } cases[] = {
        {"cp1250-twofish-cbc-plain.mvx", RomanianCedilla, RomanianName, "text.txt", "1250"},
        {"cp1250-twofish-cbc-plain.mvx", RomanianCommaBelow, RomanianName, "text.txt", "1250"},
        {"cp1250-aes-cfb-compressed.mvx", RomanianCedilla, RomanianName, "text.txt", "1250"},
        {"cp1250-aes-cfb-compressed.mvx", RomanianCommaBelow, RomanianName, "text.txt", "1250"},
        {"cp1252-blowfish-cbc-plain.mvx", Spanish, SpanishName, "mixed.bin", "1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " typed " + c.typed);
        fs::remove_all(out());
        fs::create_directory(out());
        const fs::path golden = test::DataPath(std::string("golden/") + c.file);
        const TJobResult result = Decrypt(golden, c.typed);
        ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
        EXPECT_TRUE(result.Verified);
        EXPECT_EQ(result.OutputPath, out() / c.name);
        EXPECT_EQ(ReadBytes(out() / c.name),
                  ReadBytes(test::DataPath(std::string("golden/") + c.plainFile)));
        EXPECT_EQ(result.PasswordCodePage, c.page);
        ASSERT_EQ(host.JobLines.size(), 1u);
        EXPECT_EQ(host.JobLines[0], "Decryption OK >> " + golden.string() +
                                        " (password matched as code page " + c.page + ")");
        // One key setup per reading, the body decrypted once: no second pass.
        EXPECT_EQ(std::count_if(host.Events.begin(), host.Events.end(),
                                [](const std::string& e) { return e.rfind("Pass:", 0) == 0; }),
                  0);
    }
}

TEST_F(CodePageContainers, WrongPasswordStillFailsWithNothingWritten)
{
    for (const char* file : {"cp1250-twofish-cbc-plain.mvx", "cp1250-aes-cfb-compressed.mvx"}) {
        SCOPED_TRACE(file);
        // Right letters in the wrong code page's bytes are no password either.
        for (const std::string& typed :
             {std::string("cuv\xC3\xA2nt si tar\xC4\x83"), Spanish, Romanian1250 + "x"}) {
            const TJobResult result = Decrypt(test::DataPath(std::string("golden/") + file), typed);
            EXPECT_EQ(result.Outcome, TJobOutcome::InvalidPassword);
            EXPECT_TRUE(OutNames().empty());
        }
    }
}

// Every cipher once, plain and compressed, with and without check value and CRC-32.
TEST_F(CodePageContainers, EveryCipherAndBodyOpensWithTheTypedPassword)
{
    const struct
    {
        bool compress;
        bool check;
        bool crc;
    } bodies[] = {{false, true, true},   {false, true, false}, {false, false, true},
                  {false, false, false}, {true, true, true},   {true, true, false}};
    int row = 0;
    for (int algorithm = 0; algorithm < cipher::AlgorithmCount; ++algorithm) {
        for (const auto& body : bodies) {
            for (const bool spanish : {false, true}) {
                SCOPED_TRACE("algorithm " + std::to_string(algorithm) + " compress " +
                             std::to_string(body.compress) + " check " +
                             std::to_string(body.check) + " crc " + std::to_string(body.crc) +
                             (spanish ? " cp1252" : " cp1250"));
                fs::remove_all(out());
                fs::create_directory(out());
                TJobOptions writing;
                writing.AlgorithmIndex = static_cast<uint8_t>(algorithm);
                writing.CipherModeIndex = static_cast<uint8_t>(row++ % 4);
                writing.EncCompress = body.compress;
                writing.IncludePass = body.check;
                writing.IncludeCRC = body.crc;
                const fs::path container =
                    WindowsContainer(spanish ? Spanish1252 : Romanian1250,
                                     spanish ? SpanishName1252 : RomanianName1250, writing);
                const std::string name = spanish ? SpanishName : RomanianName;
                const TJobResult result = Decrypt(container, spanish ? Spanish : RomanianCedilla);
                ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
                // Without either nothing confirms the result: the first reading, unconfirmed.
                EXPECT_EQ(result.Unconfirmed, !body.compress && !body.crc);
                EXPECT_EQ(OutNames(), std::vector<std::string>{name});
                EXPECT_EQ(ReadBytes(out() / name), plain);
            }
        }
    }
}

TEST_F(CodePageContainers, WithoutCheckValueTheCrcTriesTheNextReading)
{
    // UTF-8 bytes (an earlier build, or a name outside both code pages): the 1250 reading comes
    // first, gives the wrong CRC-32, and the UTF-8 reading is the second and last pass.
    TJobOptions writing;
    writing.IncludePass = false;
    writing.IncludeCRC = true;
    const std::string typed = "paro\xC4\x83";
    const std::string name = "\xE6\x8A\xA5.bin"; // CJK: the writer takes UTF-8 for both
    const fs::path container = WindowsContainer(typed, name, writing, 70000);
    const TJobResult result = Decrypt(container, typed);
    ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
    EXPECT_TRUE(result.Verified);
    EXPECT_EQ(result.PasswordCodePage, "");
    EXPECT_EQ(OutNames(), std::vector<std::string>{name});
    EXPECT_EQ(ReadBytes(out() / name), plain);
    const std::vector<std::string> expectedPasses = {
        "Pass:CRC-32 mismatch; pass 2 of 2: password as typed (UTF-8)"};
    std::vector<std::string> passes;
    std::copy_if(host.Events.begin(), host.Events.end(), std::back_inserter(passes),
                 [](const std::string& e) { return e.rfind("Pass:", 0) == 0; });
    EXPECT_EQ(passes, expectedPasses);
    // The status page said which pass ran.
    EXPECT_NE(std::find(host.Events.begin(), host.Events.end(),
                        "Begin:Task : Decrypting " + container.string() +
                            " (pass 2 of 2: password as typed (UTF-8))"),
              host.Events.end());
    // The failed pass's plain bytes were wiped through the waiting window, like any partial
    // output.
    EXPECT_FALSE(host.WaitWindows.empty());
    EXPECT_EQ(host.JobLines, std::vector<std::string>{"Decryption OK >> " + container.string()});

    // A wrong password: every reading once, then the CRC-32 mismatch as always.
    fs::remove_all(out());
    fs::create_directory(out());
    const TJobResult wrong = Decrypt(container, "paro\xC4\x83x");
    EXPECT_EQ(wrong.Outcome, TJobOutcome::CrcMismatch);
    EXPECT_EQ(OutNames(), std::vector<std::string>{name + ".crc-mismatch"});
    EXPECT_NE(host.AllMessages().find("tried as code page 1250 and as typed (UTF-8)"),
              std::string::npos)
        << host.AllMessages();
}

TEST_F(CodePageContainers, NewContainersStoreTheCodePageBytes)
{
    const struct
    {
        std::string typed;
        std::string name;
        std::string passwordBytes;
        std::string nameBytes;
    } cases[] = {
        {RomanianCommaBelow,
         "raport_\xC8\x99"
         "edin\xC8\x9B\xC4\x83.txt",
         Romanian1250, RomanianName1250},
        {Spanish, SpanishName, Spanish1252, SpanishName1252},
        // Outside both code pages: UTF-8, and the round trip gives back the same name.
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", "\xE6\x8A\xA5\xE5\x91\x8A.txt",
         "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", "\xE6\x8A\xA5\xE5\x91\x8A.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = in() / c.name;
        plain = test::PseudoRandomBytes(1000, 5);
        WriteBytes(source, plain);
        TRecordingHost writer;
        writer.PasswordText = c.typed;
        TJobOptions writing;
        writing.IncludePass = true;
        writing.IncludeCRC = true;
        const fs::path container = in() / "new.mvx";
        fs::remove(container);
        ASSERT_EQ(EncryptFile(writer, writing, source, container).Outcome, TJobOutcome::Finished);
        const std::optional<TContainerHeader> header = ReadContainerHeader(container);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->FileName, c.nameBytes);
        // The key is SHA-1 of those bytes: a cipher keyed from them passes the check value.
        auto cipher = cipher::CreateCipherById(header->CipherId);
        cipher->CipherMode = static_cast<cipher::TMV_ciphermode>(header->ModeIndex);
        cipher->SetPassword(c.passwordBytes);
        std::array<uint8_t, 8> check = header->CheckBytes();
        cipher->DecryptBuffer(check.data(), check.data(), 8);
        EXPECT_TRUE(std::equal(check.begin(), check.begin() + 4, check.begin() + 4));

        fs::remove(source);
        fs::remove_all(out());
        fs::create_directory(out());
        const TJobResult back = Decrypt(container, c.typed);
        ASSERT_EQ(back.Outcome, TJobOutcome::Finished) << host.AllMessages();
        EXPECT_EQ(ReadBytes(back.OutputPath), plain);
    }
}

TEST_F(CodePageContainers, NameCutAt255BytesStaysUtf8)
{
    std::string longName;
    for (int i = 0; i < 150; ++i)
        longName += "\xD1\x8F"; // я: two bytes, in neither code page
    const fs::path container = WindowsContainer("secret", longName, {}, 100);
    const std::optional<TContainerHeader> header = ReadContainerHeader(container);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->FileName.size(), 254u);
    EXPECT_TRUE(IsValidUtf8(header->FileName));
    const TJobResult result = Decrypt(container, "secret");
    ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
    EXPECT_EQ(result.OutputPath.filename().string(), header->FileName);
}

// An ASCII password tells nothing: the name's letters decide where only one code page makes
// words of them (a Romanian name is a jumble in 1252), the setting where both do ("casă" and
// "casã"), and the job says which and what the other code page gives.
TEST_F(CodePageContainers, AnAsciiPasswordLeavesTheNameToItsLettersThenTheSetting)
{
    TJobOptions writing;
    writing.IncludePass = true;
    writing.IncludeCRC = true;
    const struct
    {
        std::string stored;
        TCodePage setting;
        std::string restored;
        std::string note;
    } cases[] = {
        {RomanianName1250, TCodePage::Cp1250, RomanianName,
         "name read as code page 1250 by its letters; code page 1252 gives \"raport_\xC2\xBA"
         "edin\xC3\xBE\xC3\xA3.txt\""},
        {RomanianName1250, TCodePage::Cp1252, RomanianName,
         "name read as code page 1250 by its letters; code page 1252 gives \"raport_\xC2\xBA"
         "edin\xC3\xBE\xC3\xA3.txt\""},
        {"cas\xE3.txt", TCodePage::Cp1250, "cas\xC4\x83.txt",
         "name read as code page 1250 by the setting; code page 1252 gives \"cas\xC3\xA3.txt\""},
        {"cas\xE3.txt", TCodePage::Cp1252, "cas\xC3\xA3.txt",
         "name read as code page 1252 by the setting; code page 1250 gives \"cas\xC4\x83.txt\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restored);
        const fs::path container = WindowsContainer("secret", c.stored, writing, 100);
        fs::remove_all(out());
        fs::create_directory(out());
        options.OldCodePage = c.setting;
        const TJobResult result = Decrypt(container, "secret");
        ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
        EXPECT_EQ(OutNames(), std::vector<std::string>{c.restored});
        EXPECT_TRUE(result.NameCodePageGuessed);
        EXPECT_EQ(result.PasswordCodePage, "");
        EXPECT_NE(std::find(host.JobNotes.begin(), host.JobNotes.end(), c.note),
                  host.JobNotes.end());
    }
}

} // namespace
} // namespace mv::engine
