#include "engine/JobOutput.h"

#include "cipher/BitOps.h"
#include "cipher/Sha1.h"
#include "engine/ChunkCodec.h"
#include "engine/Deflate.h"
#include "engine/JobFrame.h"
#include "engine/JobHost.h"
#include "engine/JobInput.h"
#include "engine/StageClock.h"
#include "engine/Work.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mv::engine {

using platform::EStreamError;
using platform::TFileStream;
using platform::TSeekOrigin;

namespace {

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

std::filesystem::path DirectoryOf(const std::filesystem::path& path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

} // namespace

TOutputTarget InspectOutput(const std::filesystem::path& path, bool followLinks)
{
    TOutputTarget target;
    target.Path = path;
    target.FollowLinks = followLinks;
    if (IsStandardOutputPath(path)) {
        target.Kind = TOutputKind::PassThrough;
        target.StandardOutput = true;
        target.What = "standard output";
        return target;
    }
    const platform::TNameLook look = platform::LookAtName(path, followLinks);
    target.Existing = look.Identity;
    target.What = look.What;
    switch (look.Kind) {
    case platform::TNameKind::Absent:
        target.Kind = TOutputKind::Absent;
        break;
    case platform::TNameKind::Regular:
        target.Kind = TOutputKind::Existing;
        break;
    case platform::TNameKind::Directory:
        target.Kind = TOutputKind::Directory;
        break;
    case platform::TNameKind::PassThrough:
        target.Kind = TOutputKind::PassThrough;
        break;
    case platform::TNameKind::Disk:
        target.Kind = TOutputKind::Refused;
        break;
    }
    return target;
}

bool ConfirmOverwrite(TJobHost& host, const TOutputTarget& target,
                      std::optional<platform::TFileIdentity>& confirmed)
{
    confirmed.reset();
    if (target.Kind != TOutputKind::Existing)
        return true;
    // The question names its file: a user who decrypts into a busy folder must see which file
    // a Yes would replace.
    if (host.Confirm(host.Texts().OverwriteQuestion + "\n\n" + target.Path.string()) !=
        TAnswer::Yes)
        return false;
    confirmed = target.Existing;
    return true;
}

bool TJobOutput::Create(const std::filesystem::path& path, std::string& error)
{
    TOutputTarget target = InspectOutput(path, false);
    return Create(target, target.Existing, error);
}

bool TJobOutput::Create(const TOutputTarget& target,
                        std::optional<platform::TFileIdentity> confirmedIdentity,
                        std::string& error, unsigned mode)
{
    finalPath = target.Path;
    finalMode = mode;
    confirmed = confirmedIdentity;
    switch (target.Kind) {
    case TOutputKind::Directory:
        error = Quoted(finalPath) + " is a directory";
        return false;
    case TOutputKind::Refused:
        error = Quoted(finalPath) + " is " + target.What + "; nothing is written onto a disk";
        return false;
    case TOutputKind::PassThrough:
        // The one named by the user may be reached through a symlink; a stored name may not.
        file = target.StandardOutput
                   ? platform::OpenStandardOutput(finalPath, error)
                   : platform::OpenPassThrough(finalPath, target.FollowLinks, target.What, error);
        passThrough = file != nullptr;
        return passThrough;
    case TOutputKind::Absent:
    case TOutputKind::Existing:
        break;
    }

    const std::filesystem::path directory = DirectoryOf(finalPath);
    // A name the file system cannot hold would fail only at the end, after the whole job, and
    // then name the hidden file: refused now, by its own name.
    const size_t longest = platform::LongestName(directory);
    if (finalPath.filename().string().size() > longest) {
        error = "Cannot create " + Quoted(finalPath) + ": its name has " +
                std::to_string(finalPath.filename().string().size()) +
                " bytes, and this file system takes at most " + std::to_string(longest);
        return false;
    }
    bool unsupported = false;
    file = platform::CreateUnnamed(directory, finalPath, unsupported, error);
    if (file) {
        unnamed = true;
        return true;
    }
    // No unnamed files on this file system: a hidden name, never through a link.
    if (!unsupported)
        return false;
    // A hidden name on a file system without permissions (FAT) can be read by anyone who can
    // read the stick, and stays after a kill: plain bytes go to an unnamed file elsewhere while
    // they are written, and come here only once complete.
    if (plainSizeHint >= 0) {
        std::string why;
        if (const auto staging = platform::StagingDirectory(plainSizeHint, &why)) {
            std::string refused;
            file = platform::CreateUnnamed(*staging, finalPath, unsupported, refused);
            if (file) {
                staged = true;
                return true;
            }
            why = "the temporary folder " + staging->string() + " takes no unnamed file" +
                  (refused.empty() ? std::string() : " (" + refused + ")");
        }
        plainOnMediumReason = why;
    }
    file = CreateHidden(error);
    return file != nullptr;
}

std::unique_ptr<TFileStream> TJobOutput::CreateHidden(std::string& error)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporaryPath = platform::HiddenNameBeside(finalPath);
        error.clear();
        auto named = platform::CreateExclusive(temporaryPath, finalPath, error);
        if (named)
            return named;
        if (errno != EEXIST)
            break;
    }
    if (error.empty())
        error = "no free temporary name beside " + Quoted(finalPath);
    temporaryPath.clear();
    return nullptr;
}

void TJobOutput::Unstage()
{
    if (!staged)
        return;
    Flush();
    DropPending();
    runs.reset();
    std::string error;
    std::unique_ptr<TFileStream> beside = CreateHidden(error);
    if (!beside)
        throw EStreamError(error);
    // Copied in runs through a buffer that is overwritten afterwards: it held plain bytes.
    TWipedBuffer buffer(BackgroundRunSize);
    int64_t offset = 0;
    try {
        for (;;) {
            const int64_t n =
                file->ReadAt(buffer.data(), static_cast<int64_t>(buffer.size()), offset);
            if (n == 0)
                break;
            beside->Write(buffer.data(), n);
            offset += n;
        }
    } catch (const EStreamError&) {
        beside.reset();
        platform::RemoveName(temporaryPath);
        temporaryPath.clear();
        throw;
    }
    // The unnamed file in the temporary directory vanishes when it is closed.
    file = std::move(beside);
    staged = false;
}

TJobOutput::~TJobOutput()
{
    DropPending();
    // Reached with an open file only when the job is left by an exception it does not handle (a
    // test host's internal error); the file then holds at most cipher bytes or a partial output.
    if (file) {
        file.reset();
        if (!temporaryPath.empty())
            platform::RemoveName(temporaryPath);
    }
}

void TJobOutput::Rethrow(const EStreamError& error) const
{
    std::string text = error.what();
    const std::string temporary = temporaryPath.string();
    if (!temporary.empty()) {
        if (const size_t at = text.find(temporary); at != std::string::npos)
            text.replace(at, temporary.size(), finalPath.string());
    }
    throw EStreamError(text);
}

void TJobOutput::Flush()
{
    if (!runs)
        return;
    try {
        runs->Flush();
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
}

void TJobOutput::DropPending()
{
    if (runs)
        runs->Abandon();
}

TWriteBehind& TJobOutput::Runs()
{
    if (!runs) {
        // A device or FIFO may take a write only when its reader comes: that write stays on the
        // job's thread, where Stop and a signal can end it.
        runs = std::make_unique<TWriteBehind>(
            [this](const uint8_t* bytes, size_t count) { WriteRun(bytes, count); }, !passThrough,
            runBytes);
    }
    return *runs;
}

void TJobOutput::SumCrc32(const void* bytes, size_t count)
{
    if (!sumCrc32)
        return;
    const TStageTimer summing(TStage::Crc, static_cast<int64_t>(count));
    crc32 = flate::Crc32(crc32, bytes, count);
}

void TJobOutput::WriteRun(const uint8_t* bytes, size_t count)
{
    if (digest) {
        const TStageTimer digesting(TStage::Digest, static_cast<int64_t>(count));
        digest->AddBytes(bytes, static_cast<int32_t>(count));
    }
    const TStageTimer writing(TStage::Write, static_cast<int64_t>(count));
    file->Write(bytes, static_cast<int64_t>(count));
}

int64_t TJobOutput::Read(void* buffer, int64_t count)
{
    Flush();
    try {
        return file->Read(buffer, count);
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
}

int64_t TJobOutput::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    try {
        Runs().Write(buffer, static_cast<size_t>(count));
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
    SumCrc32(buffer, static_cast<size_t>(count));
    bytesWritten += count;
    return count;
}

uint8_t* TJobOutput::WriteRoom(size_t count)
{
    try {
        room = Runs().Room(count);
        return room;
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
}

void TJobOutput::Wrote(size_t count)
{
    SumCrc32(room, count);
    try {
        Runs().Filled(count);
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
    bytesWritten += static_cast<int64_t>(count);
}

int64_t TJobOutput::Seek(int64_t offset, TSeekOrigin origin)
{
    Flush();
    if (passThrough)
        throw EStreamError("Cannot seek in " + Quoted(finalPath) + ": it is not a regular file");
    try {
        return file->Seek(offset, origin);
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
}

int64_t TJobOutput::Size()
{
    if (passThrough)
        return bytesWritten;
    Flush();
    try {
        return file->Size();
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
}

void TJobOutput::WriteAt(int64_t offset, const void* buffer, int64_t count)
{
    if (passThrough)
        throw EStreamError("Cannot rewrite part of " + Quoted(finalPath) +
                           ": it is not a regular file");
    Flush();
    try {
        file->WriteAt(buffer, count, offset);
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
}

void TJobOutput::SyncDirectory() const
{
    // The new name must reach the disk too before an input is wiped.
    platform::SyncDirectory(DirectoryOf(finalPath));
}

void TJobOutput::SetFinalPermissions()
{
    std::string error;
    if (!platform::SetPermissions(*file, finalMode, error))
        throw EStreamError(error);
}

void TJobOutput::NameHidden()
{
    if (!unnamed)
        return;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path hidden = platform::HiddenNameBeside(finalPath);
        if (platform::NameUnnamed(*file, hidden)) {
            temporaryPath = hidden;
            unnamed = false;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw EStreamError("Cannot name the finished output beside " + Quoted(finalPath) + ": " +
                       std::strerror(errno));
}

void TJobOutput::Claim()
{
    if (!confirmed && unnamed) {
        // An unnamed file takes a free name in one step, without a hidden name between.
        if (platform::NameUnnamed(*file, finalPath)) {
            unnamed = false;
            return;
        }
        if (errno == EEXIST)
            throw ENameTaken(Quoted(finalPath) + " is not the file it was when the job began");
        // No way to link the unnamed file here: through a hidden name, as every other output.
    }
    NameHidden();
    std::string reason;
    switch (platform::ClaimName(temporaryPath, finalPath, confirmed, &reason)) {
    case platform::TNameClaim::Claimed:
        temporaryPath.clear();
        return;
    case platform::TNameClaim::Taken:
        throw ENameTaken(Quoted(finalPath) + " is not the file it was when the job began");
    case platform::TNameClaim::Failed:
        break;
    }
    throw EStreamError("Cannot give the finished output its name " + Quoted(finalPath) + ": " +
                       reason);
}

void TJobOutput::Commit()
{
    Flush();
    const TStageTimer committing(TStage::Commit);
    DropPending();
    if (passThrough) {
        // A device or FIFO: what was written is there; nothing to sync or to name.
        try {
            file->Close();
        } catch (const EStreamError& e) {
            file.reset();
            Rethrow(e);
        }
        file.reset();
        return;
    }
    try {
        Unstage();
        file->Sync();
        SetFinalPermissions();
    } catch (const ENameTaken&) {
        throw;
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
    Claim();
    file->Close();
    file.reset();
    SyncDirectory();
}

std::filesystem::path TJobOutput::CommitBeside(const std::string& suffix)
{
    if (passThrough) {
        Commit();
        return finalPath;
    }
    Unstage();
    Flush();
    DropPending();
    file->Sync();
    SetFinalPermissions();
    NameHidden();
    // The kept copy's name fits the file system's limit whatever the stored name's length: the
    // stem gives way, the extension and the suffix stay (the message names what was used).
    const std::filesystem::path directory =
        finalPath.has_parent_path() ? finalPath.parent_path() : std::filesystem::path(".");
    const std::string name = finalPath.filename().string();
    for (int number = 0; number < 1000; ++number) {
        const std::filesystem::path beside = platform::JoinUtf8(
            directory, platform::NameWithSuffix(
                           name, number == 0 ? suffix : suffix + "." + std::to_string(number)));
        std::string reason;
        if (platform::RenameNoReplace(temporaryPath, beside, &reason)) {
            temporaryPath.clear();
            file->Close();
            file.reset();
            SyncDirectory();
            return beside;
        }
        // The hidden name is the job's own business: the message names the one it wanted.
        if (errno != EEXIST)
            throw EStreamError("Cannot keep the output as " + Quoted(beside) + ": " + reason);
    }
    throw EStreamError("No free name beside " + Quoted(finalPath));
}

void TJobOutput::TakeDigest()
{
    if (runs)
        runs->Wait();
    digest = std::make_unique<cipher::TMV_sha1>();
    digest->Start();
}

TDigest TJobOutput::WrittenDigest()
{
    TDigest sum{};
    if (!digest)
        return sum;
    if (runs) {
        runs->Wait();
        // The bytes still gathered are written later, when the sum has ended.
        const std::span<const uint8_t> gathered = runs->Gathered();
        if (!gathered.empty())
            digest->AddBytes(gathered.data(), static_cast<int32_t>(gathered.size()));
    }
    digest->Finish(sum.data());
    digest.reset();
    return sum;
}

void TJobOutput::DropCache()
{
    Unstage();
    Flush();
    if (passThrough || !file)
        throw EStreamError("Cannot read back " + Quoted(finalPath) +
                           ": it is not a regular file, so its content cannot be tested");
    try {
        file->Sync();
    } catch (const EStreamError& e) {
        Rethrow(e);
    }
    file->DropCachedPages();
}

void TJobOutput::Discard(TJobHost* wipeHost, bool secureWipe)
{
    // What was not written yet never reaches the disk.
    DropPending();
    if (!file)
        return;
    if (wipeHost && !passThrough) {
        // Through the open file: an unnamed output has no name to wipe by.
        TWaitWindow window(*wipeHost, TextWipeCaption, finalPath.string());
        WipeOpenFile(*wipeHost, *file, secureWipe);
    }
    try {
        file->Close();
    } catch (const EStreamError&) {
        // Removed next; a failed close changes nothing there.
    }
    file.reset();
    if (!temporaryPath.empty())
        platform::RemoveName(temporaryPath);
    temporaryPath.clear();
}

} // namespace mv::engine
