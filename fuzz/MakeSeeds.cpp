// Writes the seed corpora of the fuzz targets into DIR/reader, DIR/salvage, DIR/chunk and DIR/name:
//   reader: containers of every cipher and mode, written by the engine's own jobs with the fuzz
//           password, as plain bodies (with and without check value and CRC-32) and compressed
//           bodies (one chunk, and two chunks with an empty last one);
//   salvage: damaged containers, written with the fuzz password and then broken as disks and
//           transfers break them: a flipped bit in a chunk, cut inside a chunk or inside the
//           table, a table entry too short or too long, header sizes that cannot be right, and a
//           plain body cut or flipped;
//   locator: reader seeds as they are, inside self-decrypting files (a module's bytes before
//           them and the trailer after), and with trailers that lead outside the file;
//   chunk:  zlib streams of text, random and repeated bytes at several levels and strategies,
//           each behind its expected length;
//   name:   FileName fields as new containers write them (names in both code pages, UTF-8, comma
//           below, long ones, controls and direction marks) and as the Windows program leaves
//           them (no tag, zeros or an earlier name behind), each after a byte of readings.
// Usage: fuzz_make_seeds DIR
#include "engine/ChunkCodec.h"
#include "engine/SfxTrailer.h"
#include "engine/TextCodec.h"
#include "engine/Work.h"
#include "fuzz/FuzzHost.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;
using namespace mv;

namespace {

std::vector<uint8_t> Text(size_t count)
{
    const std::string line = "0042 the quick brown fox jumps over the lazy dog\n";
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(line[i % line.size()]);
    return bytes;
}

std::vector<uint8_t> Random(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(generator());
    return bytes;
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

const char* const CipherNames[] = {"twofish", "aes", "rc2", "gost", "cast128", "blowfish"};
const char* const ModeNames[] = {"cbc", "cfb8", "cfb", "ofb"};

int ReaderSeeds(const fs::path& directory, const fs::path& work)
{
    int count = 0;
    fuzz::TFuzzHost host;
    for (uint8_t algorithm = 0; algorithm < 6; ++algorithm) {
        for (uint8_t mode = 0; mode < 4; ++mode) {
            struct TKind
            {
                const char* name;
                bool compressed, pass, crc;
                std::vector<uint8_t> plain;
            };
            const TKind kinds[] = {
                {"plain", false, true, true, Random(200, algorithm * 4 + mode)},
                {"plain-nocheck", false, false, false, Text(100)},
                {"compressed", true, true, true, Text(1000)},
                {"compressed-2chunks", true, false, true, Text(32767)},
            };
            for (const TKind& kind : kinds) {
                // Only Twofish CBC carries the larger two-chunk body; the rest stay small.
                if (kind.plain.size() > 10000 && (algorithm != 0 || mode != 0))
                    continue;
                const fs::path input = work / "s.bin";
                Write(input, kind.plain);
                engine::TJobOptions options;
                options.AlgorithmIndex = algorithm;
                options.CipherModeIndex = mode;
                options.IncludePass = kind.pass;
                options.IncludeCRC = kind.crc;
                const fs::path output = directory / (std::string(CipherNames[algorithm]) + "-" +
                                                     ModeNames[mode] + "-" + kind.name + ".mvx");
                fs::remove(output);
                const engine::TJobResult result =
                    kind.compressed ? engine::EncryptCompressedFile(host, options, input, output)
                                    : engine::EncryptFile(host, options, input, output);
                if (result.Outcome != engine::TJobOutcome::Finished)
                    throw std::runtime_error("cannot write " + output.string());
                ++count;
            }
        }
    }
    return count;
}

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int SalvageSeeds(const fs::path& directory, const fs::path& work)
{
    int count = 0;
    fuzz::TFuzzHost host;
    // A few ciphers, one per mode: the walk differs by mode (whole blocks, byte mode, feedback).
    const uint8_t pairs[][2] = {{0, 0}, {1, 3}, {4, 1}, {5, 2}};
    for (const auto& pair : pairs) {
        const std::string stem = std::string(CipherNames[pair[0]]) + "-" + ModeNames[pair[1]];
        engine::TJobOptions options;
        options.AlgorithmIndex = pair[0];
        options.CipherModeIndex = pair[1];
        options.IncludePass = true;
        options.IncludeCRC = true;
        const fs::path input = work / "s.bin";
        // Three whole chunks and a short last one, each compressing to a few hundred bytes.
        auto text = Text(3 * 32767 + 500);
        for (size_t i = 0; i < text.size(); i += 997)
            text[i] = static_cast<uint8_t>(i / 997);
        Write(input, text);
        const fs::path compressed = work / "c.mvx";
        const fs::path plain = work / "p.mvx";
        fs::remove(compressed);
        fs::remove(plain);
        if (engine::EncryptCompressedFile(host, options, input, compressed).Outcome !=
                engine::TJobOutcome::Finished ||
            engine::EncryptFile(host, options, input, plain).Outcome !=
                engine::TJobOutcome::Finished)
            throw std::runtime_error("cannot write the salvage seeds");
        const std::vector<uint8_t> whole = ReadAll(compressed);
        const size_t table = 8; // four chunks, two bytes each
        // The stream of the first chunk, by the table's first entry.
        const size_t firstChunk =
            static_cast<size_t>(whole[whole.size() - table] << 8 | whole[whole.size() - table + 1]);
        auto variant = [&](const std::string& name, std::vector<uint8_t> bytes) {
            Write(directory / (stem + "-" + name + ".mvx"), bytes);
            ++count;
        };
        auto flipped = whole;
        flipped[engine::HeaderSize + firstChunk + 40] ^= 0x04; // inside the second chunk
        variant("chunk-flipped", flipped);
        variant("cut-in-last-chunk", {whole.begin(), whole.end() - table - 30});
        variant("cut-in-table", {whole.begin(), whole.end() - 3});
        for (const int delta : {-3, 3}) {
            auto entry = whole;
            const size_t at = whole.size() - table + 1;
            entry[at] = static_cast<uint8_t>(entry[at] + delta);
            variant(delta < 0 ? "entry-short" : "entry-long", entry);
        }
        auto sizes = whole;
        sizes[engine::OffsetLastChunkSize + 2] = 0x7F; // far beyond a chunk
        variant("last-chunk-size-impossible", sizes);
        const std::vector<uint8_t> plainBytes = ReadAll(plain);
        variant("plain-cut", {plainBytes.begin(), plainBytes.begin() + plainBytes.size() / 2 + 3});
        auto plainFlipped = plainBytes;
        plainFlipped[plainBytes.size() - 100] ^= 0x80;
        variant("plain-flipped", plainFlipped);
    }
    return count;
}

int LocatorSeeds(const fs::path& directory, const fs::path& readers)
{
    int count = 0;
    // A module's first bytes, as both systems' modules begin.
    const std::vector<std::vector<uint8_t>> modules = {{0x7F, 'E', 'L', 'F', 2, 1, 1, 0},
                                                       {'M', 'Z', 0x90, 0, 3, 0, 0, 0}};
    for (const char* name : {"aes-cbc-plain.mvx", "twofish-cbc-compressed.mvx",
                             "gost-cfb8-plain-nocheck.mvx"}) {
        const std::vector<uint8_t> container = ReadAll(readers / name);
        Write(directory / name, container);
        ++count;
        for (size_t m = 0; m < modules.size(); ++m) {
            std::vector<uint8_t> module = modules[m];
            const std::vector<uint8_t> body = Random(600, static_cast<uint32_t>(m + 7));
            module.insert(module.end(), body.begin(), body.end());
            const int64_t payload = static_cast<int64_t>(container.size()) - engine::HeaderSize;
            for (const int64_t claimed : {payload, payload + 1, int64_t{-1}, payload + 100000}) {
                std::vector<uint8_t> file = module;
                file.insert(file.end(), container.begin(), container.end());
                const engine::TSfxTrailerBytes trailer = engine::EncodeSfxTrailer(claimed);
                file.insert(file.end(), trailer.begin(), trailer.end());
                Write(directory / ("sfx-" + std::to_string(m) + "-" + std::to_string(claimed) +
                                   "-" + name),
                      file);
                ++count;
            }
        }
    }
    return count;
}

int ChunkSeeds(const fs::path& directory)
{
    int count = 0;
    const std::vector<std::vector<uint8_t>> plains = {{},
                                                      Text(1),
                                                      Text(1000),
                                                      Text(32767),
                                                      Random(300, 1),
                                                      Random(4000, 2),
                                                      std::vector<uint8_t>(32767, 0)};
    const int parameters[][2] = {{9, Z_DEFAULT_STRATEGY},
                                 {0, Z_DEFAULT_STRATEGY},
                                 {1, Z_DEFAULT_STRATEGY},
                                 {6, Z_FILTERED},
                                 {9, Z_HUFFMAN_ONLY},
                                 {9, Z_RLE},
                                 {9, Z_FIXED}};
    for (size_t p = 0; p < plains.size(); ++p) {
        for (const auto& parameter : parameters) {
            const auto& plain = plains[p];
            std::vector<uint8_t> seed = {static_cast<uint8_t>(plain.size() >> 8),
                                         static_cast<uint8_t>(plain.size())};
            uLongf length = compressBound(static_cast<uLong>(plain.size()));
            std::vector<uint8_t> stream(length);
            z_stream z{};
            deflateInit2(&z, parameter[0], Z_DEFLATED, 15, 8, parameter[1]);
            z.next_in = const_cast<Bytef*>(plain.data());
            z.avail_in = static_cast<uInt>(plain.size());
            z.next_out = stream.data();
            z.avail_out = static_cast<uInt>(stream.size());
            deflate(&z, Z_FINISH);
            stream.resize(z.total_out);
            deflateEnd(&z);
            seed.insert(seed.end(), stream.begin(), stream.end());
            Write(directory / ("zlib-" + std::to_string(p) + "-" + std::to_string(parameter[0]) +
                               "-" + std::to_string(parameter[1])),
                  seed);
            ++count;
        }
    }
    engine::TChunkCompressor compressor;
    for (size_t p = 0; p < plains.size(); ++p) {
        const auto stream = compressor.Compress(plains[p]);
        std::vector<uint8_t> seed = {static_cast<uint8_t>(plains[p].size() >> 8),
                                     static_cast<uint8_t>(plains[p].size())};
        seed.insert(seed.end(), stream.begin(), stream.end());
        Write(directory / ("chunk-" + std::to_string(p)), seed);
        ++count;
    }
    return count;
}

int NameSeeds(const fs::path& directory)
{
    std::vector<std::string> names = {
        "report.txt",
        "raport_\xC8\x99"
        "edin\xC8\x9B\xC4\x83.txt",
        "raport_\xC5\x9F"
        "edin\xC5\xA3\xC4\x83.txt",
        "ni\xC3\xB1o.txt",
        "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt",
        "invoice\xE2\x80\xAEtxt.exe",
        "c1\xC2\x9B"
        "31m",
        "a/b\\..\\CON.txt",
        std::string(120, '\xC8') + ".txt", // raw bytes of a name that is no UTF-8
    };
    std::string longRomanian;
    for (int i = 0; i < 120; ++i)
        longRomanian += "\xC8\x99";
    names.push_back(longRomanian);
    int count = 0;
    for (const std::string& name : names) {
        const engine::TContainerText text = engine::TextForContainer("parola", name, 255);
        for (const bool tagged : {true, false}) {
            std::vector<uint8_t> seed = {static_cast<uint8_t>(count & 0x0F),
                                         static_cast<uint8_t>(text.Name.size())};
            seed.insert(seed.end(), text.Name.begin(), text.Name.end());
            if (tagged)
                seed.insert(seed.end(), text.NameTail.begin(), text.NameTail.end());
            else
                seed.insert(seed.end(), {'o', 'l', 'd', '.', 't', 'x', 't'});
            Write(directory / ("name-" + std::to_string(count)), seed);
            ++count;
        }
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds DIR\n");
        return 2;
    }
    try {
        const fs::path root = argv[1];
        fs::create_directories(root / "reader");
        fs::create_directories(root / "salvage");
        fs::create_directories(root / "locator");
        fs::create_directories(root / "chunk");
        fs::create_directories(root / "name");
        const fs::path work = root / "work";
        fs::create_directories(work);
        const int readers = ReaderSeeds(root / "reader", work);
        const int salvages = SalvageSeeds(root / "salvage", work);
        const int locators = LocatorSeeds(root / "locator", root / "reader");
        const int chunks = ChunkSeeds(root / "chunk");
        const int names = NameSeeds(root / "name");
        fs::remove_all(work);
        std::printf("%d reader, %d salvage, %d locator, %d chunk and %d name seeds in %s\n",
                    readers, salvages, locators, chunks, names, argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
