// The one front door: what a file holds, from its bytes, for every kind of file a reader meets:
// a container, the same container inside a self-decrypting file of either system, trailers that
// lead nowhere or outside the file, headers the decrypt job refuses, compressed bodies whose
// table cannot be right, and names that are no regular file at all.
#include "engine/ContainerLocator.h"

#include "engine/SfxTrailer.h"
#include "platform/FileStream.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace mv::engine {
namespace {

using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;

std::vector<uint8_t> Golden(const std::string& name)
{
    return ReadBytes(test::DataPath(name));
}

// A module's bytes, the container, and a trailer that claims payload bytes after its header.
std::vector<uint8_t> SelfDecrypting(const std::vector<uint8_t>& module,
                                    const std::vector<uint8_t>& container, int64_t claimed)
{
    std::vector<uint8_t> file = module;
    file.insert(file.end(), container.begin(), container.end());
    const TSfxTrailerBytes trailer = EncodeSfxTrailer(claimed);
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
}

TEST(ContainerLocator, EveryKindOfFile)
{
    const std::vector<uint8_t> plain = Golden("golden/aes-cbc-plain.mvx");
    const std::vector<uint8_t> compressed = Golden("golden/twofish-cfb-compressed.mvx");
    const std::vector<uint8_t> elf = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 1, 2, 3};
    const std::vector<uint8_t> mz = {'M', 'Z', 0x90, 0, 3, 0, 0, 0};
    const auto payload = [](const std::vector<uint8_t>& c) {
        return static_cast<int64_t>(c.size()) - HeaderSize;
    };
    struct TCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
        TContainerKind kind;
        int64_t begin; // the container's first byte, when there is one
        TSfxFault trailer;
        const char* refusal; // beginning of Refusal, or of Damage with a '!' in front
    };
    const TCase cases[] = {
        {"a container", plain, TContainerKind::Container, 0, TSfxFault::None, ""},
        {"a compressed container", compressed, TContainerKind::Container, 0, TSfxFault::None, ""},
        {"in a Linux module", SelfDecrypting(elf, plain, payload(plain)),
         TContainerKind::SelfDecrypting, 11, TSfxFault::None, ""},
        {"in a Windows module", SelfDecrypting(mz, compressed, payload(compressed)),
         TContainerKind::SelfDecrypting, 8, TSfxFault::None, ""},
        {"a trailer that claims too much", SelfDecrypting(mz, plain, payload(plain) + 100),
         TContainerKind::None, 0, TSfxFault::PayloadOutOfFile, ""},
        {"a negative payload", SelfDecrypting(mz, plain, -1), TContainerKind::None, 0,
         TSfxFault::PayloadOutOfFile, ""},
        {"a trailer one byte short of the mark", SelfDecrypting(mz, plain, payload(plain) - 1),
         TContainerKind::None, 0, TSfxFault::None, ""},
        {"neither", std::vector<uint8_t>(1000, 'x'), TContainerKind::None, 0, TSfxFault::NoTrailer,
         ""},
        {"empty", {}, TContainerKind::None, 0, TSfxFault::NoTrailer, ""},
        {"a header cut short", {plain.begin(), plain.begin() + 200}, TContainerKind::None, 0,
         TSfxFault::NoTrailer, ""},
        {"an unlisted cipher", Golden("fixtures/header_unlisted_cipher.mvx"),
         TContainerKind::Container, 0, TSfxFault::None, "the cipher or mode"},
        {"an odd table size", Golden("fixtures/table_size_odd.mvx"), TContainerKind::Container, 0,
         TSfxFault::None, "!ChunkTableSize"},
        {"a table that does not add up", Golden("fixtures/table_size_mismatch.mvx"),
         TContainerKind::Container, 0, TSfxFault::None, "!the chunk table"},
    };
    test::TTempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "file";
        WriteBytes(file, c.bytes);
        const TContainerProbe probe = LocateContainer(file);
        EXPECT_EQ(probe.Fault, TProbeFault::None) << probe.Reason;
        EXPECT_EQ(probe.FileSize, static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(probe.Kind, c.kind);
        EXPECT_EQ(probe.Trailer, c.trailer);
        if (c.kind != TContainerKind::None) {
            EXPECT_EQ(probe.Range.Begin, c.begin);
            EXPECT_EQ(probe.Range.End, static_cast<int64_t>(c.bytes.size()) -
                                           (c.kind == TContainerKind::SelfDecrypting
                                                ? SfxTrailerSize
                                                : 0));
            const std::string refusal = c.refusal;
            if (refusal.empty()) {
                EXPECT_TRUE(probe.Refusal.empty()) << probe.Refusal;
                EXPECT_TRUE(probe.Damage.empty()) << probe.Damage;
            } else if (refusal[0] == '!') {
                EXPECT_EQ(probe.Damage.rfind(refusal.substr(1), 0), 0u) << probe.Damage;
            } else {
                EXPECT_EQ(probe.Refusal.rfind(refusal, 0), 0u) << probe.Refusal;
            }
        }
        // Through the open file the answer is the same.
        platform::TFileStream open(file, platform::TFileMode::OpenRead);
        const TContainerProbe again = LocateContainer(open, TCodePage::Cp1252);
        EXPECT_EQ(again.Kind, probe.Kind);
        EXPECT_EQ(again.Range.Begin, probe.Range.Begin);
        EXPECT_EQ(again.Range.End, probe.Range.End);
        EXPECT_EQ(again.Damage, probe.Damage);
    }
}

TEST(ContainerLocator, WhatItReadsOfAContainer)
{
    test::TTempDir dir;
    const fs::path file = dir / "c.mvx";
    WriteBytes(file, Golden("golden/twofish-cfb-compressed.mvx"));
    const TContainerProbe probe = LocateContainer(file);
    ASSERT_TRUE(probe.IsContainer());
    EXPECT_EQ(probe.RestoredName, "text.txt");
    EXPECT_EQ(probe.Name.Text, "text.txt");
    EXPECT_EQ(probe.Table.size(), static_cast<size_t>(probe.Header.ChunkTableSize));
    EXPECT_EQ(PlainSizeOf(probe), 70000);
    // Where the caller knows it lies: read there, and kept inside the file.
    platform::TFileStream open(file, platform::TFileMode::OpenRead);
    const TContainerProbe there =
        LocateContainer(open, TCodePage::Cp1252, TContainerRange{0, probe.FileSize + 1000});
    EXPECT_EQ(there.Range.End, probe.FileSize);
    EXPECT_EQ(there.Kind, TContainerKind::Container);
    const TContainerProbe nowhere =
        LocateContainer(open, TCodePage::Cp1252, TContainerRange{HeaderSize, -1});
    EXPECT_EQ(nowhere.Kind, TContainerKind::None);
}

TEST(ContainerLocator, NamesThatAreNoRegularFile)
{
    test::TTempDir dir;
    fs::create_directory(dir / "folder");
    EXPECT_EQ(LocateContainer(dir / "missing").Fault, TProbeFault::Missing);
    EXPECT_EQ(LocateContainer(dir / "folder").Fault, TProbeFault::NotRegular);
#ifndef _WIN32
    // A FIFO named by mistake is never opened: nothing blocks.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(LocateContainer(dir / "fifo").Fault, TProbeFault::NotRegular);
#endif
}

} // namespace
} // namespace mv::engine
