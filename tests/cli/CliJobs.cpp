// morvane-cli as scripts use it: the built program run as a child in a fresh directory, stdin
// from /dev/null (no terminal), passwords from files. Round trips, every exit status, the refusal
// to overwrite, and the output of info, crc, wipe and selftest.
#include "cipher/CipherIds.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mv::test {
namespace {

namespace fs = std::filesystem;

// Copies PseudoRandomBytes(size, seed) into a std::string, so the sample can be written with
// WriteFile and compared directly against what ReadFile returns.
std::string Sample(size_t size, uint64_t seed)
{
    std::vector<uint8_t> bytes = PseudoRandomBytes(size, seed);
    return std::string(bytes.begin(), bytes.end());
}

// Counts only the direct entries of directory, not those in its subdirectories. Tests use it to
// show that a failed job left nothing behind: any file a job creates, even a temporary one, raises
// the count. fs::directory_iterator throws if the directory does not exist.
size_t CountEntries(const fs::path& directory)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory))
        ++count;
    return count;
}

// Each test gets its own fixture and so its own TTempDir. Every child run and every helper below
// works inside that one directory, so names chosen by one test never meet another test's files.
class CliJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "pw" is the password the Encrypt helper always uses, and "wrong" is a different one for
        // the failure cases. The trailing newline is part of each file; PasswordFileFirstLineOnly
        // shows that only the first line, without its line end, is read.
        WriteFile(dir / "pw", "correct horse\n");
        WriteFile(dir / "wrong", "battery staple\n");
        // A password no warning is given for, where a test wants stderr for itself.
        WriteFile(dir / "strong", "xK9#mQ2$vL7pZ4wR and four more words\n");
    }

    // Passes dir with a trailing separator to RunCli. Tests such as DefaultOutputNameAndDirectory
    // give relative paths like "pw" and "report.txt", which only resolve because the child works
    // in this directory.
    TRunResult Run(std::vector<std::string> args) { return RunCli(std::move(args), dir / ""); }

    // Encrypts name (made with content) into name.mvx; asserts success.
    std::string Encrypt(const std::string& name, const std::string& content,
                        std::vector<std::string> options = {})
    {
        WriteFile(dir / name, content);
        // The options go between the password file and -o, so the input path is always the last
        // argument of every encryption this helper starts.
        std::vector<std::string> args = {"encrypt", "--password-file", dir / "pw"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("-o");
        args.push_back(dir / (name + ".mvx"));
        args.push_back(dir / name);
        TRunResult r = Run(args);
        // EXPECT rather than ASSERT lets a failed encryption fall through. The path is returned
        // anyway, and the caller's next check then reports the missing or wrong container.
        EXPECT_EQ(r.status, 0) << r.err;
        // Always returns dir / name + ".mvx", the name the tests later pass to decrypt, info and
        // wipe.
        return dir / (name + ".mvx");
    }

    TTempDir dir;
};

TEST_F(CliJobs, RoundTripEveryCipherAndMode)
{
    // Six ciphers times four modes gives 24 runs, all on the same 40000-byte plain file.
    const char* ciphers[] = {"twofish", "aes", "rc2", "gost", "cast128", "blowfish"};
    const char* modes[] = {"cbc", "cfb8", "cfb", "ofb"};
    // Without a CRC-32 nothing confirms the result: status 7 and its own job line.
    const std::vector<std::vector<std::string>> optionSets = {
        {"--no-check", "--no-crc"}, {"--no-crc"}, {"--no-check"}, {}};
    const std::string plain = Sample(40000, 7);
    WriteFile(dir / "plain.bin", plain);
    int round = 0;
    for (const char* cipher : ciphers)
        for (const char* mode : modes) {
            // round equals cipher index * 4 + mode index, so round % 4 is simply the mode index.
            // As a result cbc always runs with both flags off, cfb8 with --no-crc, cfb with
            // --no-check and ofb with the defaults, each set six times, once per cipher.
            const std::vector<std::string>& options = optionSets[round++ % optionSets.size()];
            SCOPED_TRACE(std::string(cipher) + " " + mode + " " + std::to_string(options.size()));
            // Each cipher and mode pair gets its own container and output directory, so no run
            // needs -f and none sees a file from a previous run.
            const std::string container = dir / (std::string(cipher) + "-" + mode + ".mvx");
            std::vector<std::string> args = {"encrypt",         "-a",      cipher, "-m", mode,
                                             "--password-file", dir / "pw"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back("-o");
            args.push_back(container);
            args.push_back(dir / "plain.bin");
            TRunResult e = Run(args);
            ASSERT_EQ(e.status, 0) << e.err;
            EXPECT_EQ(e.out, "Encryption OK >> " + (dir / "plain.bin").string() + "\n");
            const std::string bytes = ReadFile(container);
            // The body is exactly as long as the plain text for every cipher and mode (296 + 40000
            // = 40296 bytes), so no mode adds padding. The mark is then checked at offset 4, and
            // the body must differ from the plain bytes.
            ASSERT_EQ(bytes.size(), 296 + plain.size());
            EXPECT_EQ(bytes.substr(4, 5), std::string("\x04MV**", 5));
            EXPECT_NE(bytes.substr(296), plain);

            const std::string out = dir / (std::string("out-") + cipher + "-" + mode);
            fs::create_directory(out);
            // No -f and a fresh out directory, so a status 1 here would point at a leftover file
            // rather than at the cipher.
            TRunResult d = Run({"decrypt", "-d", out, "--password-file", dir / "pw", container});
            // For cbc and cfb8, whose option sets hold --no-crc, crc is false and the run must end
            // with status 7 and the "not confirmed" line. cfb and ofb keep a CRC-32 and expect 0
            // with "Decryption OK". Either way the restored file must equal the plain text.
            const bool crc = std::find(options.begin(), options.end(), "--no-crc") == options.end();
            ASSERT_EQ(d.status, crc ? 0 : 7) << d.err;
            EXPECT_EQ(d.out, (crc ? "Decryption OK >> " : "Decryption not confirmed >> ") +
                                 container + "\n  restored as plain.bin in " + out + "\n");
            EXPECT_EQ(ReadFile(out + "/plain.bin"), plain);
            // Neither progress nor questions reach a stderr that is not a terminal.
            EXPECT_EQ(e.err.find("elapsed"), std::string::npos) << e.err;
            EXPECT_EQ(d.err.find("elapsed"), std::string::npos) << d.err;
        }
}

TEST_F(CliJobs, RoundTripAroundTheStepBoundaries)
{
    // The sizes sit on both sides of 32768 and just below twice that, plus the empty and one-byte
    // files. Each size gets its own seed (size + 1) and its own name, so the containers do not
    // clash.
    for (size_t size :
         {size_t(0), size_t(1), size_t(32766), size_t(32767), size_t(32768), size_t(65534)}) {
        SCOPED_TRACE(size);
        const std::string name = "s" + std::to_string(size);
        const std::string plain = Sample(size, size + 1);
        // --crc and --check make every size confirmable, so status 0 is the only right answer
        // whatever the size.
        const std::string container = Encrypt(name, plain, {"--crc", "--check"});
        const std::string out = dir / ("out" + name);
        fs::create_directory(out);
        // Each size restores into its own out directory, so the restored file never meets one left
        // from an earlier size.
        TRunResult d = Run({"decrypt", "-q", "-d", out, "--password-file", dir / "pw", container});
        ASSERT_EQ(d.status, 0) << d.err;
        EXPECT_EQ(d.out, ""); // -q: no job line
        EXPECT_EQ(ReadFile(out + "/" + name), plain);
    }
}

TEST_F(CliJobs, DefaultOutputNameAndDirectory)
{
    const std::string plain = Sample(1000, 3);
    WriteFile(dir / "report.txt", plain);
    // The relative "pw" and "report.txt" resolve in dir. With no -o the container takes the
    // input's stem with .mvx in the same directory, so report.txt becomes report.mvx.
    TRunResult e = Run({"encrypt", "--password-file", "pw", "report.txt"});
    ASSERT_EQ(e.status, 0) << e.err;
    ASSERT_TRUE(Exists(dir / "report.mvx"));
    // Removing the plain file and moving the container into sub makes the decryption's destination
    // visible. A restore into the working directory would recreate dir/report.txt, which the last
    // check rules out.
    fs::remove(dir / "report.txt");
    fs::create_directory(dir / "sub");
    fs::rename(dir / "report.mvx", dir / "sub/report.mvx");
    // No -d: the container's own directory.
    TRunResult d = Run({"decrypt", "--password-file", "pw", "sub/report.mvx"});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(ReadFile(dir / "sub/report.txt"), plain);
    EXPECT_FALSE(Exists(dir / "report.txt"));
}

TEST_F(CliJobs, ExistingOutputIsRefusedWithoutForce)
{
    // The container is made first so the refusal below has an existing target. before keeps its
    // bytes to prove the refused run changed nothing.
    const std::string container = Encrypt("a.txt", "first");
    const std::string before = ReadFile(container);

    WriteFile(dir / "a.txt", "second version");
    TRunResult refused =
        Run({"encrypt", "--password-file", dir / "pw", "-o", container, dir / "a.txt"});
    // Without -f the existing output is not replaced even though the input changed. The run ends
    // with status 1, a hint naming --force on stderr, and the old container byte for byte.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(container), before);

    TRunResult forced =
        Run({"encrypt", "-f", "--password-file", dir / "pw", "-o", container, dir / "a.txt"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // The forced container holds the new 14-byte input, so its size is 296 + 14 = 310.
    EXPECT_EQ(ReadFile(container).size(), 296 + std::string("second version").size());

    // Decrypting next to an existing file of the stored name: refused, then forced.
    WriteFile(dir / "a.txt", "keep me");
    // Without -d the file is restored in the container's own directory, which is dir, where a.txt
    // now holds "keep me".
    TRunResult d1 = Run({"decrypt", "--password-file", dir / "pw", container});
    EXPECT_EQ(d1.status, 1);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "keep me");
    TRunResult d2 = Run({"decrypt", "--force", "--password-file", dir / "pw", container});
    EXPECT_EQ(d2.status, 0) << d2.err;
    // With --force the stored content replaces that file. Since the forced encryption above, the
    // container holds the second version.
    EXPECT_EQ(ReadFile(dir / "a.txt"), "second version");
}

// A device or FIFO named as output is written through: nothing to replace, so nothing is asked.
TEST_F(CliJobs, ADeviceOutputIsWrittenThroughWithoutAQuestion)
{
    WriteFile(dir / "in.txt", "to nowhere");
    // The strong password keeps the weak-password warning off stderr, so an empty stderr shows
    // that no overwrite question or notice was written either.
    const TRunResult r =
        Run({"encrypt", "--password-file", dir / "strong", "-o", "/dev/null", dir / "in.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir / "in.txt"), "to nowhere");
}

// Each message is one line that names its file, the system's reason after a colon.
TEST_F(CliJobs, MessagesAreOneLineNamingTheFile)
{
    // mkfifo returns 0 on success. No process writes to the FIFO; named as input, it must end the
    // job with status 1.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    WriteFile(dir / "in.txt", "x");
    const TRunResult fifo = Run({"encrypt", "--password-file", dir / "strong", dir / "fifo"});
    EXPECT_EQ(fifo.status, 1);
    // rfind(prefix, 0) == 0 is a starts-with test. The line must begin with the program name, then
    // the file, then the message, and the system's reason must follow the final ": ".
    EXPECT_EQ(fifo.err.rfind(
                  "morvane-cli: " + (dir / "fifo").string() + ": Unable to open input file: ", 0),
              0u)
        << fifo.err;
    // The output lies in a directory that does not exist, so creating it fails. This message names
    // the output path, not the input.
    const TRunResult output = Run({"encrypt", "--password-file", dir / "strong", "-o",
                                   dir / "no/such/x.mvx", dir / "in.txt"});
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err.rfind("morvane-cli: " + (dir / "no/such/x.mvx").string() +
                                   ": Unable to create output file: ",
                               0),
              0u)
        << output.err;
    // Each stderr must hold exactly one '\n' and no escaped newline "\x0A". So the system's reason
    // sits on the same line, neither split nor escaped.
    for (const TRunResult* r : {&fifo, &output}) {
        EXPECT_EQ(std::count(r->err.begin(), r->err.end(), '\n'), 1) << r->err;
        EXPECT_EQ(r->err.find("\\x0A"), std::string::npos) << r->err;
    }
}

TEST_F(CliJobs, ExitStatuses)
{
    const std::string plain = Sample(50000, 11);
    // Two containers of the same 50000 bytes. checked serves the wrong-password case (status 4);
    // withCrc serves the flipped-byte case (status 5).
    const std::string checked = Encrypt("checked.bin", plain, {"--check"});
    const std::string withCrc = Encrypt("crc.bin", plain, {"--crc"});
    // The text is well over 296 bytes, so length alone cannot reject it, and only its missing mark
    // makes it "not a container". short.mvx is the reverse: it has the mark but not the length.
    WriteFile(dir / "text.txt", "this is not a container, but it is long enough to be read as "
                                "a header of two hundred and ninety-six bytes if nobody looked "
                                "at its mark. " +
                                    std::string(300, 'x'));
    WriteFile(dir / "short.mvx", "\x04MV**");
    // Flip one body byte of the CRC-carrying container.
    std::string damaged = ReadFile(withCrc);
    // Offset 296 + 40000 is byte 40000 of the body, well inside the 50000 plain bytes, so the
    // damage hits the data and not the header.
    damaged[296 + 40000] ^= 0x01;
    WriteFile(dir / "flipped.mvx", damaged);
    fs::create_directory(dir / "out");

    // Each case gives arguments, the expected status, and text that stderr must contain. An empty
    // message matches any stderr, since find("") returns 0, so the command-line password case
    // checks only its status 2.
    struct
    {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message; // on stderr
    } cases[] = {
        {"usage: no command", {}, 2, "usage:"},
        {"usage: unknown cipher", {"encrypt", "-a", "des", "x"}, 2, "usage:"},
        {"usage: password on the command line", {"decrypt", "--password", "x", "c"}, 2, ""},
        {"not a container",
         {"decrypt", "-d", dir / "out", "--password-file", dir / "pw", dir / "text.txt"},
         3,
         "Invalid input file type !"},
        {"shorter than a header",
         {"decrypt", "-d", dir / "out", "--password-file", dir / "pw", dir / "short.mvx"},
         3,
         "Invalid input file type !"},
        {"info of a non-container", {"info", dir / "text.txt"}, 3, "Invalid input file type !"},
        {"wrong password",
         {"decrypt", "-d", dir / "out", "--password-file", dir / "wrong", checked},
         4,
         "Invalid password !"},
        {"crc mismatch",
         {"decrypt", "-d", dir / "out", "--password-file", dir / "pw", dir / "flipped.mvx"},
         5,
         "Invalid CRC32 for output file !"},
        {"missing input",
         {"encrypt", "--password-file", dir / "pw", dir / "nothing"},
         1,
         "Input file doesn't exist !"},
        {"missing container",
         {"decrypt", "--password-file", dir / "pw", dir / "nothing.mvx"},
         1,
         "Input file doesn't exist !"},
        {"missing password file",
         {"encrypt", "--password-file", dir / "none", dir / "text.txt"},
         1,
         "password file"},
        {"output is the input",
         {"encrypt", "--password-file", dir / "pw", "-f", "-o", checked, checked},
         1,
         "Input and output must not be the same !"},
    };
    // The cases run in array order and share dir/out. The status 3 and 4 cases come before "crc
    // mismatch", which leaves crc.bin.crc-mismatch in out; if that case moved ahead of them, their
    // emptiness check would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRunResult r = Run(c.args);
        EXPECT_FALSE(r.hung);
        // Besides the status, every case must end by itself rather than be reported by RunCli as
        // hung.
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Only the header and password failures (3 and 4) are checked for an empty out. The status
        // 1 and 2 cases never name out as their destination, and the CRC case keeps its output on
        // purpose.
        if (c.status == 3 || c.status == 4) {
            EXPECT_EQ(CountEntries(dir / "out"), 0u);
        }
    }
    // The refused jobs leave their line in the job list.
    TRunResult bad = Run({"decrypt", "-d", dir / "out", "--password-file", dir / "wrong", checked});
    EXPECT_EQ(bad.out, "Decryption FAILED >> " + checked + "\n");
    // A CRC-32 mismatch keeps the output beside its name, and says so with a colon.
    TRunResult crc = Run(
        {"decrypt", "-f", "-d", dir / "out", "--password-file", dir / "pw", dir / "flipped.mvx"});
    EXPECT_EQ(crc.out, "Decryption FAILED : " + (dir / "flipped.mvx").string() + "\n");
    // The kept file has the full plain length but sits under the suffixed name, and no crc.bin
    // appears, so a mismatched result never takes the stored name.
    EXPECT_EQ(ReadFile(dir / "out/crc.bin.crc-mismatch").size(), plain.size());
    EXPECT_FALSE(Exists(dir / "out/crc.bin"));
}

TEST_F(CliJobs, CompressedContainers)
{
    // Text compresses: the container is much smaller than the input, and comes back exactly.
    std::string text;
    // Every line carries its own number but repeats the same words. The roughly 100000 bytes must
    // shrink below text.size() / 3, about 33333 bytes.
    while (text.size() < 100000)
        text += "line " + std::to_string(text.size()) + " of a compressible text\n";
    const std::string container = Encrypt("text.txt", text, {"--compress", "--crc"});
    EXPECT_LT(fs::file_size(container), text.size() / 3);
    fs::create_directory(dir / "out");
    TRunResult r = Run({"decrypt", "-d", dir / "out", "--password-file", dir / "pw", container});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "out/text.txt"), text);
    // info needs no password to report the compressed flag.
    TRunResult info = Run({"info", container});
    EXPECT_NE(info.out.find("compressed:      yes"), std::string::npos) << info.out;

    // A damaged chunk table: exit status 6, the reason on stderr, nothing restored.
    std::string damaged = ReadFile(container);
    damaged[damaged.size() - 1] ^= 0x01;
    WriteFile(dir / "damaged.mvx", damaged);
    // out/text.txt is removed first, so the CountEntries check shows that the failed run restored
    // nothing, not even a partial file.
    fs::remove(dir / "out/text.txt");
    TRunResult bad =
        Run({"decrypt", "-d", dir / "out", "--password-file", dir / "pw", dir / "damaged.mvx"});
    EXPECT_FALSE(bad.hung);
    EXPECT_EQ(bad.status, 6) << bad.err;
    EXPECT_NE(bad.err.find("The container is damaged: "), std::string::npos) << bad.err;
    EXPECT_EQ(CountEntries(dir / "out"), 0u);
}

// info checks the chunk fields as decrypt does: sizes computed from fields decrypt rejects would
// be nonsense (a plain size of -32762 bytes), so both say the container is damaged, with status 6.
TEST_F(CliJobs, InfoRefusesTheChunkFieldsDecryptRefuses)
{
    std::string text;
    while (text.size() < 70000)
        text += "a line of text that compresses well " + std::to_string(text.size()) + "\n";
    const std::string container = Encrypt("chunks.txt", text, {"--compress"});
    const std::string good = ReadFile(container);
    // field copies the good container and writes value over the four bytes at offset, lowest byte
    // first. For example, 5 becomes 05 00 00 00, and 0xFFFFFFF0 becomes F0 FF FF FF, which is -16
    // when read as a signed 32-bit number.
    const auto field = [&](size_t offset, uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // Each case changes one field at offset 276 or 280 and nothing else. The rest of the container
    // stays valid, so any refusal can only come from that field.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no chunk table", field(276, 0)},
        {"odd chunk table", field(276, 5)},
        {"chunk table larger than the file", field(276, 0x7FFFFFF0)},
        {"last chunk longer than a chunk", field(280, 40000)},
        {"negative last chunk", field(280, 0xFFFFFFF0)},
    };
    fs::create_directory(dir / "out");
    // The same bad.mvx is rewritten for every case. info must print nothing on stdout and decrypt
    // must leave out empty, so neither command gets as far as showing or restoring anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "bad.mvx", c.bytes);
        const TRunResult info = Run({"info", dir / "bad.mvx"});
        EXPECT_EQ(info.status, 6) << info.out << info.err;
        EXPECT_EQ(info.out, "");
        EXPECT_NE(info.err.find("bad.mvx: The container is damaged: "), std::string::npos)
            << info.err;
        const TRunResult d =
            Run({"decrypt", "-d", dir / "out", "--password-file", dir / "pw", dir / "bad.mvx"});
        EXPECT_EQ(d.status, 6) << d.err;
        EXPECT_EQ(CountEntries(dir / "out"), 0u);
    }
    // The unmodified container must still pass, with a plain size equal to the text's length, so
    // the field checks do not reject a good container.
    const TRunResult info = Run({"info", container});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("plain size:      " + std::to_string(text.size()) + " bytes\n"),
              std::string::npos)
        << info.out;
}

TEST_F(CliJobs, NoTerminalAndNoPasswordFileFailsAtOnce)
{
    const std::string container = Encrypt("p.txt", "plain");
    // stdin is /dev/null and no --password-file is given. Each command must fail at once with
    // status 1 and a hint naming --password-file, and RunCli must not report it hung.
    for (auto args :
         std::vector<std::vector<std::string>>{{"encrypt", "-o", dir / "new.mvx", dir / "p.txt"},
                                               {"decrypt", "-d", dir / "", container}}) {
        SCOPED_TRACE(args[0]);
        TRunResult r = Run(args); // stdin is /dev/null
        EXPECT_FALSE(r.hung);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("--password-file"), std::string::npos) << r.err;
    }
    // The refused encryption creates no container and leaves its input as it was.
    EXPECT_FALSE(Exists(dir / "new.mvx"));
    EXPECT_EQ(ReadFile(dir / "p.txt"), "plain");
}

TEST_F(CliJobs, PasswordFileFirstLineOnly)
{
    // crlf has a CRLF line end and a second line; bare has no line end at all. Encrypting with
    // crlf and then decrypting with pw and with bare succeeds only if "\r\n" and "\n" are both cut
    // off and the rest of the file is ignored, so all three read "correct horse".
    WriteFile(dir / "crlf", "correct horse\r\nsecond line is ignored\n");
    WriteFile(dir / "bare", "correct horse");
    WriteFile(dir / "empty", "\n");
    WriteFile(dir / "p.txt", Sample(100, 5));
    // --check stores the check value, so a password read differently from any of the three files
    // would end the decryptions with status 4 rather than 0.
    TRunResult e = Run({"encrypt", "--check", "--password-file", dir / "crlf", dir / "p.txt"});
    ASSERT_EQ(e.status, 0) << e.err;
    fs::create_directory(dir / "out");
    for (const char* file : {"pw", "bare"}) {
        // -f is needed because the second decryption restores p.txt into out again.
        TRunResult d =
            Run({"decrypt", "-f", "-d", dir / "out", "--password-file", dir / file, dir / "p.mvx"});
        EXPECT_EQ(d.status, 0) << file << ": " << d.err;
    }
    // -f is needed because p.mvx already exists, so the only reason left for status 1 is the empty
    // first line.
    TRunResult empty = Run({"encrypt", "-f", "--password-file", dir / "empty", dir / "p.txt"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("Please enter password !"), std::string::npos) << empty.err;
}

// Every kind of container, the right and a wrong password, the restored name free or taken (with
// -f): the status tells a script what happened, and a result nothing confirmed, or one known
// wrong, never replaces the file that stood at its name.
TEST_F(CliJobs, StatusAndFilesForEveryContainerAndPassword)
{
    // Check means a stored check value catches a wrong password. Confirmable means something in
    // the container confirms the result. Per the table, the compressed kinds are confirmable even
    // with --no-crc.
    struct TKind
    {
        const char* Name;
        std::vector<std::string> Options;
        bool Check;
        bool Confirmable;
    };
    const TKind kinds[] = {
        {"nothing stored", {"--no-check", "--no-crc"}, false, false},
        {"check value", {"--no-crc"}, true, false},
        {"CRC-32", {"--no-check"}, false, true},
        {"the defaults", {}, true, true},
        {"compressed", {"--compress", "--no-crc"}, true, true},
        {"compressed, CRC-32", {"--compress"}, true, true},
    };
    const std::string plain = Sample(60000, 77);
    const std::string original = "the only copy of yesterday's report\n";
    // n gives each of the 6 * 2 * 2 = 24 runs its own file name, so no container or result meets
    // another run's.
    int n = 0;
    for (const TKind& kind : kinds)
        for (const bool right : {true, false})
            for (const bool taken : {false, true}) {
                SCOPED_TRACE(std::string(kind.Name) + (right ? ", right" : ", wrong") +
                             " password, name " + (taken ? "taken" : "free"));
                const std::string name = "r" + std::to_string(n++) + ".txt";
                const std::string container = Encrypt(name, plain, kind.Options);
                // Encrypt left the plain file at name. It is removed so that "free" really means
                // free; for "taken" it is replaced by the original, which must survive.
                fs::remove(dir / name);
                if (taken)
                    WriteFile(dir / name, original);
                TRunResult d = Run({"decrypt", "-f", "--password-file",
                                    dir / (right ? "pw" : "wrong"), container});
                // The expected outcomes, in order: a check value catches a wrong password first
                // (status 4, nothing kept). With nothing to confirm the result, status is 7, and
                // the result is kept at the name when free or beside it as .unconfirmed when
                // taken. A confirmable kind with a wrong password fails confirmation (status 5,
                // kept as .crc-mismatch). Otherwise status is 0 at the name. Example: "CRC-32"
                // with the wrong password has Check false and Confirmable true, so status 5.
                int status = 0;
                std::string kept; // where the result is, "" for nowhere
                if (!right && kind.Check) {
                    status = 4;
                } else if (!kind.Confirmable) {
                    status = 7;
                    kept = taken ? name + ".unconfirmed" : name;
                } else if (!right) {
                    status = 5;
                    kept = name + ".crc-mismatch";
                } else {
                    kept = name;
                }
                EXPECT_EQ(d.status, status) << d.err;
                if (status == 7) {
                    EXPECT_EQ(d.out, "Decryption not confirmed >> " + container +
                                         "\n  restored as " + kept + " in " + dir.Path().string() +
                                         "\n");
                    EXPECT_NE(d.err.find("Decryption not confirmed: Morvane could not check the "
                                         "password."),
                              std::string::npos)
                        << d.err;
                }
                // When the result lies elsewhere, a taken name must still hold the original and a
                // free name must stay empty. decrypt ran with -f, so it is the program's own rule
                // that keeps the original.
                if (taken && kept != name)
                    EXPECT_EQ(ReadFile(dir / name), original) << "the existing file changed";
                if (!taken && kept != name)
                    EXPECT_FALSE(Exists(dir / name));
                // Every kept result has the plain length, but it equals the plain text only with
                // the right password.
                if (!kept.empty()) {
                    EXPECT_EQ(ReadFile(dir / kept).size(), plain.size());
                    EXPECT_EQ(ReadFile(dir / kept) == plain, right);
                }
            }
}

// Without -f and without a terminal, a file at the restored name is not replaced and the call
// fails, but only where a Yes could replace it: an unconfirmed result is kept beside it without
// a question.
TEST_F(CliJobs, AnUnconfirmedResultNeedsNoOverwriteAnswer)
{
    // --no-crc leaves only the check value. The right password passes it, yet nothing confirms the
    // content, so the result is status 7 with a.txt.unconfirmed beside the old a.txt and no
    // "already exists" refusal.
    const std::string container = Encrypt("a.txt", "new text", {"--no-crc"});
    WriteFile(dir / "a.txt", "old text");
    TRunResult d = Run({"decrypt", "--password-file", dir / "pw", container});
    EXPECT_EQ(d.status, 7) << d.err;
    EXPECT_EQ(ReadFile(dir / "a.txt"), "old text");
    EXPECT_EQ(ReadFile(dir / "a.txt.unconfirmed"), "new text");
    EXPECT_EQ(d.err.find("already exists"), std::string::npos) << d.err;

    // The defaults store a CRC-32, so this result could replace b.txt. Without -f and without a
    // terminal, that is refused with status 1 and b.txt is kept.
    const std::string summed = Encrypt("b.txt", "new text");
    WriteFile(dir / "b.txt", "old text");
    TRunResult e = Run({"decrypt", "--password-file", dir / "pw", summed});
    EXPECT_EQ(e.status, 1) << e.err;
    EXPECT_EQ(ReadFile(dir / "b.txt"), "old text");
    EXPECT_NE(e.err.find("already exists"), std::string::npos) << e.err;
}

// The defaults store both; --no-check and --no-crc leave them out, and a pipe into a pipe leaves
// out the default CRC-32 with a note, while an explicit --crc is refused there.
TEST_F(CliJobs, CheckValueAndCrcAreStoredByDefault)
{
    struct TCase
    {
        std::vector<std::string> Options;
        bool Check;
        bool Crc;
    };
    // The first row shows that the defaults store both values; the second shows that the explicit
    // flags change nothing.
    const TCase cases[] = {
        {{}, true, true},
        {{"--check", "--crc"}, true, true},
        {{"--no-check"}, false, true},
        {{"--no-crc"}, true, false},
        {{"--no-check", "--no-crc"}, false, false},
    };
    int n = 0;
    for (const TCase& c : cases) {
        // Each case encrypts "x" into its own d<n>.txt, so the header is read from a fresh
        // container every time.
        const std::string name = "d" + std::to_string(n++) + ".txt";
        const std::string bytes = ReadFile(Encrypt(name, "x", c.Options));
        ASSERT_GE(bytes.size(), 296u);
        // The header's flag bytes: password check, CRC-32.
        EXPECT_EQ(bytes[292] != 0, c.Check) << name;
        EXPECT_EQ(bytes[294] != 0, c.Crc) << name;
    }
    // No password file is given, which elsewhere ends in status 1. Status 2 here shows that the
    // clashing options are refused before any password is sought.
    TRunResult both = Run({"encrypt", "--crc", "--no-crc", dir / "d0.txt"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--crc and --no-crc cannot be given together"), std::string::npos)
        << both.err;
}

// What went wrong is said by its name, before any work where it can be known then.
TEST_F(CliJobs, MessagesNameTheRealReason)
{
    // A symbolic link that leads to itself is no missing file.
    fs::create_symlink(dir / "loop", dir / "loop");
    // A link pointing to itself makes opening fail with ELOOP, whose system text is "Too many
    // levels of symbolic links". The message must carry that reason instead of calling the file
    // missing.
    TRunResult loop = Run({"encrypt", "--password-file", dir / "pw", dir / "loop"});
    EXPECT_EQ(loop.status, 1);
    EXPECT_EQ(loop.err.find("doesn't exist"), std::string::npos) << loop.err;
    EXPECT_NE(loop.err.find("Too many levels of symbolic links"), std::string::npos) << loop.err;

    // A name the file system cannot hold: refused at once, by the output's own name.
    const std::string longName = std::string(255, 'n');
    WriteFile(dir / longName, Sample(100000, 3));
    // 255 bytes is the longest file name many Linux file systems accept. Adding ".mvx" gives 259
    // bytes, so the default output name cannot be created, and the run must say so by that name.
    TRunResult tooLong = Run({"encrypt", "--password-file", dir / "pw", dir / longName});
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_NE(tooLong.err.find(longName + ".mvx\": its name has 259 bytes"), std::string::npos)
        << tooLong.err;
    EXPECT_EQ(tooLong.err.find(".part"), std::string::npos) << tooLong.err;
    // Five entries means the refused run left neither its output nor any .part file.
    EXPECT_EQ(CountEntries(dir.Path()), 5u); // pw, wrong, strong, loop and the input

    // A stored name with nothing usable left: the reason follows the refusal.
    std::string header(296, '\0');
    header.replace(4, 5, "\x04MV**");
    // header[9] is the stored name's length, and the name starts at offset 10, as in
    // InfoShowsAHostileNameHarmlessly. Here the name is "..", which can name no file.
    header[9] = 2;
    header.replace(10, 2, "..");
    header[268] = 6;
    WriteFile(dir / "dots.mvx", header);
    TRunResult dots = Run({"decrypt", "--password-file", dir / "pw", dir / "dots.mvx"});
    EXPECT_EQ(dots.status, 3);
    EXPECT_NE(dots.err.find("Invalid input file type !"), std::string::npos) << dots.err;
    EXPECT_NE(dots.err.find("names a directory, not a file"), std::string::npos) << dots.err;
}

TEST_F(CliJobs, WipeAfterTheJobs)
{
    const std::string plain = Sample(70000, 9);
    // --wipe on encryption removes w.bin. The decryption then wipes the container and restores
    // w.bin in its place.
    const std::string container = Encrypt("w.bin", plain, {"--wipe", "--crc"});
    EXPECT_FALSE(Exists(dir / "w.bin"));
    TRunResult d =
        Run({"decrypt", "--wipe", "--secure-wipe", "--password-file", dir / "pw", container});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_FALSE(Exists(container));
    EXPECT_EQ(ReadFile(dir / "w.bin"), plain);
    EXPECT_FALSE(Exists(dir / "wiped.file"));
}

// A wipe after a decryption that nothing in the container confirmed keeps the container, says
// why on stderr and ends with a status of its own; a confirmed one wipes.
TEST_F(CliJobs, WipeAfterAnUnconfirmedDecryptionKeepsTheContainer)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::string> EncryptOptions;
        const char* PasswordFile;
        int ClearedByte; // -1: none
        int Status;
    };
    // ClearedByte rewrites one header byte after encryption; -1 leaves the container as made. Only
    // the two confirmable rows expect status 0.
    const TCase cases[] = {
        {"a typo, nothing stored", {"--no-check", "--no-crc"}, "wrong", -1, 7},
        {"check value only", {"--no-crc"}, "pw", -1, 7},
        {"compressed flag cleared", {"--compress", "--no-crc"}, "pw", 293, 7},
        {"with a CRC-32", {"--no-check"}, "pw", -1, 0},
        {"compressed", {"--compress", "--no-crc"}, "pw", -1, 0},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // n is incremented before Sample runs, so the names go from u0.bin to u4.bin and the seeds
        // from 41 to 45.
        const std::string name = "u" + std::to_string(n++) + ".bin";
        const std::string plain = Sample(50000, 40 + n);
        std::vector<std::string> encryptOptions = c.EncryptOptions;
        encryptOptions.push_back("--wipe");
        const std::string container = Encrypt(name, plain, encryptOptions);
        // Encrypt with --wipe already removed the plain file, so its existence after decryption
        // shows it was restored in every case, confirmed or not.
        EXPECT_FALSE(Exists(dir / name));
        std::string bytes = ReadFile(container);
        if (c.ClearedByte >= 0) {
            bytes[static_cast<size_t>(c.ClearedByte)] = 0;
            WriteFile(container, bytes);
        }
        TRunResult d =
            Run({"decrypt", "--wipe", "--password-file", dir / c.PasswordFile, container});
        EXPECT_EQ(d.status, c.Status) << d.err;
        EXPECT_TRUE(Exists(dir / name));
        // An unconfirmed run must leave the container exactly as it was handed in, including the
        // cleared byte, and must name it on stderr.
        if (c.Status == 7) {
            EXPECT_EQ(ReadFile(container), bytes);
            EXPECT_NE(d.err.find("The container was not wiped: " + container), std::string::npos)
                << d.err;
        } else {
            EXPECT_FALSE(Exists(container));
            EXPECT_EQ(ReadFile(dir / name), plain);
        }
    }
}

TEST_F(CliJobs, VerifyTestsTheOutputOfEveryJob)
{
    const std::string plain = Sample(100000, 3);
    const std::vector<std::string> optionSets[] = {
        {"--verify"}, {"--verify", "--compress"}, {"--verify", "--crc", "-m", "cfb8"}};
    // The three variants reuse the names v.bin and v.bin.mvx, so the container is removed after
    // each round and the next Encrypt, which passes no -f, can write it again.
    for (const std::vector<std::string>& options : optionSets) {
        const std::string container = Encrypt("v.bin", plain, options);
        // v.bin is removed so that decrypt restores it into a free name. After the last round it
        // exists again and serves as input for the FIFO case.
        fs::remove(dir / "v.bin");
        TRunResult d = Run({"decrypt", "--verify", "--password-file", dir / "pw", container});
        EXPECT_EQ(d.status, 0) << d.err;
        EXPECT_EQ(ReadFile(dir / "v.bin"), plain);
        fs::remove(container);
    }
    // A FIFO cannot be read back: refused before anything is written.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // No process reads the pipe, and opening a FIFO for writing blocks until one does. So this run
    // can end with status 1 only if the refusal comes before the output is opened.
    TRunResult f = Run(
        {"encrypt", "--verify", "--password-file", dir / "pw", "-o", dir / "pipe", dir / "v.bin"});
    EXPECT_EQ(f.status, 1);
    EXPECT_NE(f.err.find("cannot be tested"), std::string::npos) << f.err;
}

TEST_F(CliJobs, InfoShowsThePlainFields)
{
    WriteFile(dir / "nine.txt", "123456789");
    // "123456789" has the standard CRC-32 check value cbf43926, and the container is 296 + 9 = 305
    // bytes.
    TRunResult e = Run({"encrypt", "-a", "cast128", "-m", "ofb", "--check", "--crc",
                        "--password-file", dir / "pw", "-o", dir / "nine.mvx", dir / "nine.txt"});
    ASSERT_EQ(e.status, 0) << e.err;
    TRunResult i = Run({"info", dir / "nine.mvx"});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(i.out, "name:            nine.txt\n"
                     "cipher:          cast128 (id 7)\n"
                     "mode:            ofb (3)\n"
                     "password check:  yes\n"
                     "crc32:           cbf43926\n"
                     "compressed:      no\n"
                     "container size:  305 bytes\n"
                     "plain size:      9 bytes\n");
    // An empty file encrypted with both flags off shows "none" for the CRC, and with no -a or -m
    // it shows the default cipher and mode.
    const std::string bare = Encrypt("b", "", {"--no-check", "--no-crc"});
    TRunResult j = Run({"info", bare});
    EXPECT_NE(j.out.find("password check:  no\ncrc32:           none\n"), std::string::npos)
        << j.out;
    EXPECT_NE(j.out.find("cipher:          twofish (id 6)\nmode:            cbc (0)\n"),
              std::string::npos)
        << j.out;
}

TEST_F(CliJobs, InfoShowsAHostileNameHarmlessly)
{
    // A container laid out by hand with a stored name full of terminal controls.
    std::string header(296, '\0');
    header.replace(4, 5, "\x04MV**");
    const std::string name = "a\x1b]0;pwned\x07\xc3\xa9\\b";
    header[9] = char(name.size());
    header.replace(10, name.size(), name);
    header[268] = 6;
    WriteFile(dir / "hostile.mvx", header);
    TRunResult i = Run({"info", dir / "hostile.mvx"});
    ASSERT_EQ(i.status, 0) << i.err;
    // Controls become \xNN escapes, and so does the backslash (\x5C), so that literal text in a
    // name cannot pass for an escape. The valid UTF-8 letter passes through unchanged.
    EXPECT_NE(i.out.find("name:            a\\x1B]0;pwned\\x07\xc3\xa9\\x5Cb\n"), std::string::npos)
        << i.out;
}

TEST_F(CliJobs, CrcPrintsEightHexDigits)
{
    WriteFile(dir / "nine", "123456789");
    WriteFile(dir / "empty", "");
    // cbf43926 is the well-known CRC-32 of "123456789". An empty file gives 00000000, still eight
    // digits.
    EXPECT_EQ(Run({"crc", dir / "nine"}).out, "cbf43926\n");
    EXPECT_EQ(Run({"crc", dir / "empty"}).out, "00000000\n");
    // A missing file ends with status 1 and prints nothing on stdout, so a script cannot take an
    // error for a checksum.
    TRunResult missing = Run({"crc", dir / "none"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
}

TEST_F(CliJobs, WipeCommand)
{
    WriteFile(dir / "secret", Sample(40000, 1));
    TRunResult w = Run({"wipe", "--secure-wipe", dir / "secret"});
    EXPECT_EQ(w.status, 0) << w.err;
    // The three remaining entries are the SetUp files, so the wipe removed the file itself.
    EXPECT_EQ(CountEntries(dir.Path()), 3u); // the three password files only

    // A link is refused: wiping it would overwrite the file it points to.
    WriteFile(dir / "target", "stay");
    fs::create_symlink(dir / "target", dir / "link");
    // Status 1, and both the link and its target stay as they were.
    TRunResult l = Run({"wipe", dir / "link"});
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(ReadFile(dir / "target"), "stay");
    EXPECT_TRUE(Exists(dir / "link"));
    // A missing file is refused with status 1 as well.
    EXPECT_EQ(Run({"wipe", dir / "none"}).status, 1);
}

// Below "Fair" an encryption says so in one line on stderr, and still encrypts; -q silences it,
// and a strong password gets none. Decrypting never judges the password.
TEST_F(CliJobs, WeakPasswordWarning)
{
    // The same weak file serves every run here. The quiet and strong runs need --force because
    // plain.mvx exists after the first run.
    WriteFile(dir / "weak", "summer2024\n");
    WriteFile(dir / "plain", "data");
    const std::string warning = "morvane-cli: warning: weak password: Very weak";
    TRunResult weak = Run({"encrypt", "--password-file", dir / "weak", dir / "plain"});
    EXPECT_EQ(weak.status, 0) << weak.err;
    // The warning must open stderr and be its only line.
    EXPECT_EQ(weak.err.find(warning), 0u) << weak.err;
    EXPECT_EQ(std::count(weak.err.begin(), weak.err.end(), '\n'), 1) << weak.err;
    EXPECT_TRUE(Exists(dir / "plain.mvx"));

    TRunResult quiet =
        Run({"encrypt", "-q", "--force", "--password-file", dir / "weak", dir / "plain"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");

    TRunResult strong =
        Run({"encrypt", "--force", "--password-file", dir / "strong", dir / "plain"});
    EXPECT_EQ(strong.status, 0) << strong.err;
    EXPECT_EQ(strong.err, "");

    // plain.mvx was last written with the strong password, so the weak one is wrong for it here.
    // Only stderr is checked for the absence of a strength warning, not the status.
    TRunResult decrypt = Run(
        {"decrypt", "--force", "--password-file", dir / "weak", "-d", dir / "", dir / "plain.mvx"});
    EXPECT_EQ(decrypt.err.find("weak password"), std::string::npos) << decrypt.err;
}

// What a wipe reached goes to stderr, naming the file: for the wipe command, and after an
// encryption or decryption with --wipe unless -q. On tmpfs the pages themselves were overwritten.
TEST_F(CliJobs, WipeReport)
{
    WriteFile(dir / "plain", "data");
    TRunResult encrypted =
        Run({"encrypt", "--wipe", "--password-file", dir / "strong", dir / "plain"});
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    // The wipe report must start with the program name and the wiped file's path and be stderr's
    // only line. Its wording depends on the file system, so either report is accepted.
    const std::string prefix = "morvane-cli: " + (dir / "plain").string() + ": ";
    EXPECT_EQ(encrypted.err.rfind(prefix, 0), 0u) << encrypted.err;
    EXPECT_TRUE(encrypted.err.find(": Wiped: ") != std::string::npos ||
                encrypted.err.find(": Deleted; the overwrite may not reach") != std::string::npos)
        << encrypted.err;
    EXPECT_EQ(std::count(encrypted.err.begin(), encrypted.err.end(), '\n'), 1) << encrypted.err;

    // -q silences the wipe report as well, while the container is still removed.
    TRunResult quiet = Run({"decrypt", "-q", "--wipe", "--password-file", dir / "strong", "-d",
                            dir / "", dir / "plain.mvx"});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_FALSE(Exists(dir / "plain.mvx"));

    if (fs::is_directory("/dev/shm")) {
        // /dev/shm is a tmpfs mount on common Linux systems. The process id keeps the name apart
        // from other test processes running at once; the file lies outside dir, so the wipe itself
        // must remove it.
        const fs::path inMemory =
            fs::path("/dev/shm") / ("morvane-wipe-" + std::to_string(::getpid()));
        WriteFile(inMemory, "in memory");
        TRunResult wiped = Run({"wipe", inMemory});
        EXPECT_EQ(wiped.status, 0) << wiped.err;
        EXPECT_EQ(wiped.err, "morvane-cli: " + inMemory.string() +
                                 ": Wiped: overwritten in memory (tmpfs); a copy the system put "
                                 "in swap is not reached\n");
        EXPECT_FALSE(Exists(inMemory));
    }
}

TEST_F(CliJobs, SelfTestAndHelp)
{
    TRunResult s = Run({"selftest"});
    EXPECT_EQ(s.status, 0) << s.out << s.err;
    std::string expected;
    // expected is built from the SelfTests table, so every entry must pass and print, one line
    // each, in table order.
    for (const cipher::TSelfTestEntry& entry : cipher::SelfTests)
        expected += std::string(entry.name) + " passed\n";
    EXPECT_EQ(s.out, expected);
    // Help goes to stdout with status 0 and an empty stderr.
    TRunResult h = Run({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out.rfind("usage: morvane-cli COMMAND", 0), 0u) << h.out;
    EXPECT_EQ(h.err, "");
}

} // namespace
} // namespace mv::test

namespace mv::test {
namespace {

// The Windows program's containers: the password typed as UTF-8 opens them, the job line says
// which code page matched, info reads the 8-bit name in the code page of --codepage.
TEST_F(CliJobs, ContainersOfTheWindowsProgramOpenWithTheTypedPassword)
{
    // The container comes from the test data. The password, written in "typed" as UTF-8, opens it,
    // and the job line names code page 1250 as the match.
    const std::string golden = DataPath("golden/cp1250-twofish-cbc-plain.mvx").string();
    WriteFile(dir / "typed", "cuv\xC3\xA2nt \xC8\x99i \xC8\x9B"
                             "ar\xC4\x83\n"); // comma below
    const TRunResult opened =
        Run({"decrypt", "--password-file", dir / "typed", "-d", dir / "", golden});
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.out, "Decryption OK >> " + golden +
                              " (password matched as code page 1250)\n  restored as raport_\xC5\x9F"
                              "edin\xC5\xA3\xC4\x83.txt in " +
                              dir.Path().string() + "\n");
    // The restored name is the stored name shown in UTF-8, the same bytes as in the job line.
    const fs::path restored = dir / "raport_\xC5\x9F"
                                    "edin\xC5\xA3\xC4\x83.txt";
    EXPECT_EQ(ReadFile(restored), ReadFile(DataPath("golden/text.txt")));

    // "wrong" ends with status 4, the check-value refusal. -f is needed because the restored name
    // already exists.
    const TRunResult wrong =
        Run({"decrypt", "--password-file", dir / "wrong", "-f", "-d", dir / "", golden});
    EXPECT_EQ(wrong.status, 4) << wrong.err;

    // Without the password the name's letters tell its code page, whatever --codepage says.
    const struct
    {
        std::vector<std::string> options;
        std::string nameLine;
    } infos[] = {
        {{"--codepage", "1252"},
         "name:            raport_\xC5\x9F"
         "edin\xC5\xA3\xC4\x83.txt\nname code page:  1250, by its letters"},
        {{"--codepage", "1250"},
         "name:            raport_\xC5\x9F"
         "edin\xC5\xA3\xC4\x83.txt\nname code page:  1250, by its letters"},
    };
    // Both --codepage values print the same name and report 1250 as found by the name's letters,
    // so info without a password does not follow --codepage when the letters decide.
    for (const auto& info : infos) {
        std::vector<std::string> args = {"info"};
        args.insert(args.end(), info.options.begin(), info.options.end());
        args.push_back(golden);
        const TRunResult shown = Run(args);
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.out.rfind(info.nameLine, 0), 0u) << shown.out;
    }
    // An unknown code page is a usage error: status 2, with the rejected value quoted on stderr.
    const TRunResult bad = Run({"info", "--codepage", "437", golden});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--codepage: unknown code page \"437\""), std::string::npos) << bad.err;
}

} // namespace
} // namespace mv::test
