// WipeFile: make sure the name still holds the file that was read, rename, overwrite in place,
// delete. WipeOpenFile: the overwriting alone, through an open file.
#include "cipher/BitOps.h"
#include "cipher/Sha1.h"
#include "engine/JobFrame.h"
#include "engine/Work.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace mv::engine {

namespace {

constexpr int64_t WipeBufferSize = 32768;
constexpr uint8_t QuickPattern[] = {0x00};
constexpr uint8_t SecurePatterns[] = {0x00, 0x01, 0x2A};
constexpr const char* WipedName = "wiped.file";

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

// The SHA-1 of an open file from its first byte to its end, letting the window breathe.
std::array<uint8_t, 20> DigestOfOpenFile(TJobHost& host, platform::TFileStream& file)
{
    cipher::TMV_sha1 sha;
    sha.Start();
    std::vector<uint8_t> buffer(1024 * 1024);
    for (int64_t offset = 0;;) {
        int64_t n = 0;
        try {
            n = file.ReadAt(buffer.data(), static_cast<int64_t>(buffer.size()), offset);
        } catch (const platform::EStreamError&) {
            n = 0; // a read error leaves a digest that cannot match: nothing is wiped
        }
        if (n <= 0)
            break;
        sha.AddBytes(buffer.data(), static_cast<int32_t>(n));
        offset += n;
        host.ProcessMessages();
    }
    std::array<uint8_t, 20> sum{};
    sha.Finish(sum.data());
    return sum;
}

} // namespace

std::string WipeReportText(const TJobTexts& texts, const platform::TMedium& medium)
{
    using K = platform::TMediumKind;
    const TWipeReportTexts& t = texts.WipeReport;
    std::string text;
    switch (medium.Kind) {
    case K::InPlace:
        text = t.InPlace;
        break;
    case K::Memory:
        text = t.Memory;
        break;
    case K::SolidState:
        text = t.SolidState;
        break;
    case K::CopyOnWrite:
        text = t.CopyOnWrite;
        break;
    case K::LogStructured:
        text = t.LogStructured;
        break;
    case K::SharedBlocks:
        text = t.SharedBlocks;
        break;
    case K::Network:
        text = t.Network;
        break;
    case K::OtherFileSystem:
        text = t.OtherFileSystem;
        break;
    case K::VirtualDisk:
        text = t.VirtualDisk;
        break;
    case K::UnknownDevice:
        text = t.UnknownDevice;
        break;
    }
    if (const size_t at = text.find("{fs}"); at != std::string::npos)
        text.replace(at, 4, medium.FileSystem);
    return text;
}

bool WipeOpenFile(TJobHost& host, platform::TFileStream& file, bool secureWipe, std::string* error)
{
    const std::span<const uint8_t> patterns = secureWipe ? std::span<const uint8_t>(SecurePatterns)
                                                         : std::span<const uint8_t>(QuickPattern);
    std::vector<uint8_t> buffer(WipeBufferSize);
    size_t passNumber = 0;
    try {
        const int64_t size = file.Size();
        const auto extents = platform::DataExtents(file, size);
        // Pass by pass over the whole file, each forced to the disk before the next begins:
        // otherwise only the last pattern would ever leave the page cache, and on ext4 none
        // before the delete. The file is never truncated or extended.
        for (const uint8_t pattern : patterns) {
            ++passNumber;
            std::fill(buffer.begin(), buffer.end(), pattern);
            for (const auto& [begin, end] : extents) {
                for (int64_t position = begin; position < end; position += WipeBufferSize) {
                    file.Seek(position, platform::TSeekOrigin::Begin);
                    file.Write(buffer.data(), std::min(WipeBufferSize, end - position));
                    host.ProcessMessages();
                }
            }
            file.Sync();
        }
        if (size == 0)
            host.ProcessMessages();
    } catch (const platform::EStreamError& e) {
        return Fail(error, passNumber == 0
                               ? std::string(e.what())
                               : "Wipe pass " + std::to_string(passNumber) + " of " +
                                     std::to_string(patterns.size()) + " failed: " + e.what());
    }
    return true;
}

bool WipeFile(TJobHost& host, const std::filesystem::path& path, bool secureWipe,
              std::string* error, const platform::TFileSnapshot* expected)
{
    TWipeExpectation expectation;
    expectation.Snapshot = expected;
    return WipeFile(host, path, secureWipe, error, expectation);
}

bool WipeFile(TJobHost& host, const std::filesystem::path& path, bool secureWipe,
              std::string* error, const TWipeExpectation& expectation)
{
    const platform::TFileSnapshot* expected = expectation.Snapshot;
    TWaitWindow window(host, TextWipeCaption, path.string());
    if (error)
        error->clear();
    // A symlink's own bytes are no data: wipe the file it leads to, not a file by that name.
    std::error_code ignored;
    const std::filesystem::path target = std::filesystem::is_symlink(path, ignored)
                                             ? std::filesystem::canonical(path, ignored)
                                             : path;
    if (target.empty())
        return Fail(error, "Cannot wipe " + Quoted(path) + ": dangling symlink");

    // Opened without blocking (a FIFO put in its place would hold the open) and looked at before
    // anything is written: the name must still hold the very file the job read.
    std::string openError;
    std::unique_ptr<platform::TFileStream> opened =
        platform::OpenRegularFile(target, true, openError);
    if (!opened)
        return Fail(error, "Not wiped: " + openError);
    platform::TFileStream& file = *opened;
    const std::optional<platform::TFileSnapshot> now = platform::SnapshotOf(file);
    if (!now || (expected && !(*now == *expected)))
        return Fail(error, "Not wiped: " + Quoted(path) +
                               " is no longer the file that was read (it was replaced or "
                               "changed meanwhile); it was left as it is");
    // The bytes themselves, read once more from this very handle: the file to be destroyed must
    // hold exactly what the container holds.
    if (expectation.Digest && DigestOfOpenFile(host, file) != *expectation.Digest) {
        if (expectation.ContentChanged)
            *expectation.ContentChanged = true;
        return Fail(error, "Not wiped: " + Quoted(path) +
                               " changed after it was read (its bytes are not the ones that "
                               "were encrypted); it was left as it is");
    }
    // Overwriting in place reaches every name of the file: the other names would lose their
    // content while only this one goes away.
    const uint64_t names = platform::NameCount(file);
    if (names > 1)
        return Fail(error, "Not wiped: " + Quoted(path) + " has " + std::to_string(names) +
                               " names (hard links); overwriting it would destroy the content "
                               "of the others. Remove the other names first, or delete it");
    const platform::TFileIdentity identity = now->Identity;
    // Looked at before the overwrite: what the file lives on, and whether another copy shares
    // its blocks, decide what the overwrite can reach.
    const platform::TMedium medium = platform::DescribeMedium(file);

    // Never onto an existing "wiped.file": on a refused rename the file is wiped under its name.
    std::filesystem::path current = target;
    const std::filesystem::path wipedPath = target.parent_path() / WipedName;
    if (platform::RenameNoReplace(target, wipedPath)) {
        current = wipedPath;
        // Another file may have been put under the name between the look and the rename: that
        // one goes back, untouched.
        if (platform::IdentityOfName(wipedPath) != identity) {
            platform::RenameNoReplace(wipedPath, target);
            current = target;
        }
    }

    std::string failure;
    if (!WipeOpenFile(host, file, secureWipe, &failure)) {
        // A failed pass never deletes the file: it keeps (or gets back) the user's name, so it
        // is found again, and the message says which pass failed.
        if (current != target)
            platform::RenameNoReplace(current, target);
        return Fail(error,
                    "Wiping " + Quoted(path) + " failed, the file was not deleted: " + failure);
    }
    try {
        file.Close();
    } catch (const platform::EStreamError& e) {
        return Fail(error, e.what());
    }
    if (platform::IdentityOfName(current) != identity)
        return Fail(error, "Not deleted: " + Quoted(current) + " changed during the wipe");
    std::string reason;
    if (!platform::RemoveName(current, &reason))
        return Fail(error, "Cannot delete " + Quoted(current) + ": " + reason);
    // The link named the wiped file; it would only dangle now.
    if (target != path)
        platform::RemoveName(path);
    if (expectation.Report)
        *expectation.Report = WipeReportText(host.Texts(), medium);
    return true;
}

void RemoveDeadOutputs(TJobHost& host, const std::filesystem::path& directory, bool secureWipe)
{
    for (const std::filesystem::path& leftover :
         platform::DeadHiddenOutputs(directory.empty() ? std::filesystem::path(".") : directory)) {
        std::string error;
        if (WipeFile(host, leftover, secureWipe, &error))
            host.PassNote("Wiped and removed " + leftover.filename().string() +
                          ", left by a decryption into this folder that was killed");
        else
            host.PassNote("A decryption into this folder that was killed left " +
                          leftover.filename().string() + ", which could not be removed: " + error);
    }
}

} // namespace mv::engine
