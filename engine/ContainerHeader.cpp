/*
 * Turns the 296-byte container header into fields and back, using fixed little-endian offsets, and
 * hides a checked 40-bit plain length in the two chunk fields of a plain body. It also draws
 * password check values from a fixed generator and reduces a stored name to a single file name,
 * adjusting it for Windows when needed. HeaderRefusal puts these name checks into words for the
 * user, and ReadContainerHeader decodes the bytes at an offset without looking at the mark.
 */
#include "engine/ContainerHeader.h"
#include "engine/Deflate.h"

#include "cipher/BitOps.h"
#include "engine/StoredName.h"
#include "engine/TextCodec.h"
#include "platform/FileStream.h"


#include <algorithm>
#include <cctype>

namespace mv::engine {

using cipher::LoadLE32;
using cipher::StoreLE32;

TContainerHeader CurrentHeader;

namespace {

// The 24-bit check of a plain length: the CRC-32 of a mark, the length and every byte of the
// header but the eight that hold them; never 0, which zeros left behind would give.
uint32_t PlainLengthCheck(std::span<const uint8_t, HeaderSize> bytes, int64_t length)
{
    // The five mark bytes come first, then the whole 64-bit length little-endian in bytes 5..12.
    // The check therefore covers the full length, not only the 40 bits that are stored.
    uint8_t lengthBytes[13] = {'M', 'V', 'l', 'e', 'n'};
    for (int i = 0; i < 8; ++i)
        lengthBytes[5 + i] = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (8 * i));
    uint32_t crc = flate::Crc32(0, lengthBytes, sizeof lengthBytes);
    // The CRC skips bytes 276..283, which hold the length and the check themselves. Every other
    // header byte, including the check values and flags, feeds into it.
    crc = flate::Crc32(crc, bytes.data(), OffsetChunkTableSize);
    crc = flate::Crc32(crc, bytes.data() + OffsetCheckValue, HeaderSize - OffsetCheckValue);
    const uint32_t check = crc & 0xFFFFFF;
    // A zero check is mapped to 1, so a field that is all zeros never passes: its upper 24 bits
    // read as 0, which no check equals.
    return check == 0 ? 1 : check;
}

} // namespace

void StorePlainLength(std::span<uint8_t, HeaderSize> bytes, int64_t length)
{
    // Only the low 32 bits are stored here. Bits above 39 are lost, so Encode calls this only for
    // lengths from 0 to MaxStoredPlainLength.
    StoreLE32(&bytes[OffsetChunkTableSize], static_cast<uint32_t>(length));
    const uint32_t check = PlainLengthCheck(bytes, length);
    // For example, length 0x123456789 stores 0x23456789 at 276, and 0x01 in the low byte at 280
    // with the check in the top 24 bits.
    StoreLE32(&bytes[OffsetLastChunkSize],
              static_cast<uint32_t>((length >> 32) & 0xFF) | (check << 8));
}

std::optional<int64_t> StoredPlainLength(std::span<const uint8_t, HeaderSize> bytes)
{
    const uint32_t last = LoadLE32(&bytes[OffsetLastChunkSize]);
    // At most 40 bits are reassembled, so the length is never negative.
    const int64_t length = static_cast<int64_t>(LoadLE32(&bytes[OffsetChunkTableSize])) |
                           static_cast<int64_t>(last & 0xFF) << 32;
    // Zeros or values left by another job fail here unless the recomputed check happens to match.
    if ((last >> 8) != PlainLengthCheck(bytes, length))
        return std::nullopt;
    return length;
}

THeaderBytes TContainerHeader::Encode() const
{
    // Zero-initialised, so the padding byte and any name-field bytes beyond NameTail stay zero.
    THeaderBytes bytes{};
    StoreLE32(&bytes[OffsetCrc32], Crc32);
    std::copy(Magic.begin(), Magic.end(), &bytes[OffsetMagic]);
    const size_t nameLength = std::min<size_t>(FileName.size(), MaxFileNameLength);
    bytes[OffsetFileName] = static_cast<uint8_t>(nameLength);
    std::copy_n(FileName.begin(), nameLength, &bytes[OffsetFileName + 1]);
    // The tail fills what the 255-byte field leaves after the name. A 10-byte name leaves room for
    // 245 tail bytes.
    const size_t tailLength =
        std::min(NameTail.size(), static_cast<size_t>(MaxFileNameLength) - nameLength);
    std::copy_n(NameTail.begin(), tailLength, &bytes[OffsetFileName + 1 + nameLength]);
    StoreLE32(&bytes[OffsetCipherId], static_cast<uint32_t>(CipherId));
    StoreLE32(&bytes[OffsetModeIndex], static_cast<uint32_t>(ModeIndex));
    StoreLE32(&bytes[OffsetChunkTableSize], static_cast<uint32_t>(ChunkTableSize));
    StoreLE32(&bytes[OffsetLastChunkSize], static_cast<uint32_t>(LastChunkSize));
    StoreLE32(&bytes[OffsetCheckValue], CheckValue1);
    StoreLE32(&bytes[OffsetCheckValue + 4], CheckValue2);
    bytes[OffsetHasPasswordCheck] = HasPasswordCheck ? 1 : 0;
    bytes[OffsetIsCompressed] = IsCompressed ? 1 : 0;
    bytes[OffsetHasCrc] = HasCrc ? 1 : 0;
    // This runs last because its check covers every other byte, and it overwrites the
    // ChunkTableSize and LastChunkSize just stored. Any later change to the bytes voids the check.
    if (!IsCompressed && PlainLength && *PlainLength >= 0 && *PlainLength <= MaxStoredPlainLength)
        StorePlainLength(bytes, *PlainLength);
    return bytes;
}

TContainerHeader TContainerHeader::Decode(std::span<const uint8_t, HeaderSize> bytes)
{
    TContainerHeader header;
    header.Crc32 = LoadLE32(&bytes[OffsetCrc32]);
    std::copy_n(&bytes[OffsetMagic], header.Magic.size(), header.Magic.begin());
    const uint8_t nameLength = bytes[OffsetFileName];
    // The length byte is at most 255, so the name stays inside its field.
    header.FileName.assign(reinterpret_cast<const char*>(&bytes[OffsetFileName + 1]), nameLength);
    // The tail is the whole remainder of the field, including zero bytes.
    header.NameTail.assign(reinterpret_cast<const char*>(&bytes[OffsetFileName + 1 + nameLength]),
                           static_cast<size_t>(MaxFileNameLength - nameLength));
    header.CipherId = static_cast<int32_t>(LoadLE32(&bytes[OffsetCipherId]));
    header.ModeIndex = static_cast<int32_t>(LoadLE32(&bytes[OffsetModeIndex]));
    header.ChunkTableSize = static_cast<int32_t>(LoadLE32(&bytes[OffsetChunkTableSize]));
    // The raw fields are kept even for a plain body, where they may hold the encoded length.
    header.LastChunkSize = static_cast<int32_t>(LoadLE32(&bytes[OffsetLastChunkSize]));
    header.CheckValue1 = LoadLE32(&bytes[OffsetCheckValue]);
    header.CheckValue2 = LoadLE32(&bytes[OffsetCheckValue + 4]);
    header.HasPasswordCheck = bytes[OffsetHasPasswordCheck] != 0;
    header.IsCompressed = bytes[OffsetIsCompressed] != 0;
    header.HasCrc = bytes[OffsetHasCrc] != 0;
    if (!header.IsCompressed)
        header.PlainLength = StoredPlainLength(bytes);
    return header;
}

std::array<uint8_t, 8> TContainerHeader::CheckBytes() const
{
    std::array<uint8_t, 8> bytes{};
    // The byte order matches bytes 284..291 of the encoded header.
    StoreLE32(&bytes[0], CheckValue1);
    StoreLE32(&bytes[4], CheckValue2);
    return bytes;
}

void TContainerHeader::SetCheckBytes(std::span<const uint8_t, 8> bytes)
{
    CheckValue1 = LoadLE32(&bytes[0]);
    CheckValue2 = LoadLE32(&bytes[4]);
}

namespace {

uint32_t generatorState = 0;

uint32_t Draw65535()
{
    generatorState = generatorState * 1664525u + 1013904223u;
    // This scales the 32-bit state into 0..65534, because (x * 65535) >> 32 is below 65535. For
    // example, x = 0x80000000 gives 32767.
    return static_cast<uint32_t>((static_cast<uint64_t>(generatorState) * 65535u) >> 32);
}

} // namespace

uint32_t NewCheckValue()
{
    const uint32_t low = Draw65535();
    const uint32_t high = Draw65535();
    // Each half is at most 65534, so neither half is ever 0xFFFF.
    return low | (high << 16);
}

bool HasKnownCipherAndMode(const TContainerHeader& header)
{
    static constexpr int32_t KnownIds[] = {1, 5, 6, 7, 8, 9};
    const bool knownId =
        std::find(std::begin(KnownIds), std::end(KnownIds), header.CipherId) != std::end(KnownIds);
    return knownId && header.ModeIndex >= 0 && header.ModeIndex <= 3;
}

std::optional<std::string> SafeFileName(std::string_view storedName)
{
    // Either separator counts. For example, "dir\\sub/a.txt" leaves "a.txt".
    const size_t cut = storedName.find_last_of("/\\");
    std::string_view last = cut == std::string_view::npos ? storedName : storedName.substr(cut + 1);
    // A drive prefix ("C:name", a name relative to a drive's current directory) separates too.
    if (last.size() >= 2 && last[1] == ':' &&
        ((last[0] >= 'A' && last[0] <= 'Z') || (last[0] >= 'a' && last[0] <= 'z')))
        last.remove_prefix(2);
    const bool hasControl = std::any_of(last.begin(), last.end(),
                                        [](char c) {
                                            const auto u = static_cast<unsigned char>(c);
                                            return u < 0x20 || u == 0x7F;
                                        }) ||
                            (IsValidUtf8(last) && !DeceptiveNameReason(last).empty());
    if (last.empty() || last == "." || last == ".." || hasControl)
        return std::nullopt;
    return std::string(last);
}

std::string WindowsFileName(const std::string& name)
{
    std::string taken = name;
    for (char& c : taken) {
        if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
            c = '_';
    }
    // This walks back from the end while dots or spaces remain. For example, "a. ." becomes
    // "a___".
    for (size_t i = taken.size(); i > 0 && (taken[i - 1] == '.' || taken[i - 1] == ' '); --i)
        taken[i - 1] = '_';
    // The device names count whatever follows the first dot, and whatever spaces end the stem.
    std::string stem = taken.substr(0, taken.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool device =
        stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" ||
        (stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
         stem[3] >= '1' && stem[3] <= '9') ||
        stem == "CONIN$" || stem == "CONOUT$";
    // For example, "com3.log" becomes "_com3.log".
    return device ? "_" + taken : taken;
}

std::string HeaderRefusal(const TContainerHeader& header)
{
    if (!HasKnownCipherAndMode(header))
        return "the cipher or mode it names is unknown";
    // Every 8-bit reading of the bytes has the same separators and controls: the tag's text, or
    // the bytes read in either code page, decide alike.
    const std::string text =
        ReadStoredName(header.FileName, header.NameTail, nullptr, TCodePage::Cp1252).Text;
    // When the name survives, there is no refusal. The steps after this only find words for why it
    // did not.
    if (SafeFileName(text))
        return {};
    const size_t cut = text.find_last_of("/\\");
    const std::string_view last =
        cut == std::string::npos ? std::string_view(text) : std::string_view(text).substr(cut + 1);
    // This repeats SafeFileName's cut but without the drive-prefix step, to tell an empty or
    // directory name from the other causes.
    if (last.empty() || last == "." || last == "..")
        return "the file name stored in it is empty or names a directory, not a file";
    if (std::string why = DeceptiveNameReason(last); !why.empty())
        return why;
    // What is left is a control character in the last element.
    return "the file name stored in it holds control characters";
}

std::string StoredFileName(const std::filesystem::path& inputPath)
{
    // The cut to 255 bytes keeps UTF-8 characters whole.
    return CutAtCharacter(inputPath.filename().string(), MaxFileNameLength);
}

std::optional<TContainerHeader> ReadContainerHeader(const std::filesystem::path& path,
                                                    int64_t offset)
{
    platform::TFileStream file(path, platform::TFileMode::OpenRead);
    THeaderBytes bytes{};
    file.Seek(offset, platform::TSeekOrigin::Begin);
    // A single Read must return all 296 bytes, otherwise nothing is returned. The mark is not
    // checked, so callers test HasMark themselves.
    if (file.Read(bytes.data(), HeaderSize) != HeaderSize)
        return std::nullopt;
    return TContainerHeader::Decode(bytes);
}

} // namespace mv::engine
