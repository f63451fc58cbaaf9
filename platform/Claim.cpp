#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/Ini.h"

#include <cerrno>
#include <cstring>

namespace mv::platform {

TNameClaim ClaimName(const std::filesystem::path& hidden, const std::filesystem::path& finalPath,
                     const std::optional<TFileIdentity>& confirmed, std::string* error)
{
    std::string reason;
    const auto failed = [&] {
        if (error)
            *error = reason;
        return TNameClaim::Failed;
    };
    if (!confirmed) {
        // Nothing was there to replace: the name is taken only while it is still free, in one
        // step.
        if (RenameNoReplace(hidden, finalPath, &reason))
            return TNameClaim::Claimed;
        return errno == EEXIST ? TNameClaim::Taken : failed();
    }
    // One file may be replaced: swap the names in one step, then look at what came out. Anything
    // but the confirmed file is put back where it was.
    if (ExchangeNames(hidden, finalPath, &reason)) {
        if (IdentityOfName(hidden) == confirmed) {
            RemoveName(hidden);
            return TNameClaim::Claimed;
        }
        ExchangeNames(hidden, finalPath);
        return TNameClaim::Taken;
    }
    if (errno == ENOENT) {
        // The confirmed file went away meanwhile: the name is taken only while still free.
        if (RenameNoReplace(hidden, finalPath, &reason))
            return TNameClaim::Claimed;
        return errno == EEXIST ? TNameClaim::Taken : failed();
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // No exchange on this file system: look, then replace.
        if (IdentityOfName(finalPath) != confirmed)
            return TNameClaim::Taken;
        if (RenameReplace(hidden, finalPath, &reason))
            return TNameClaim::Claimed;
    }
    return failed();
}

bool ReplaceFile(const std::filesystem::path& path, const std::string& text, unsigned mode,
                 std::string* error)
{
    const auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A folder at the name is never swapped away: it is the reason the save failed.
    if (LookAtName(path, false).Kind == TNameKind::Directory)
        return fail(std::strerror(EISDIR));

    // Written under a hidden name of the job outputs' kind, created exclusively (a leftover or a
    // link planted at any name beside stays untouched), and complete on the disk before it is
    // given the name.
    std::string message;
    std::string reason;
    std::unique_ptr<TFileStream> file;
    std::filesystem::path hidden;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        hidden = HiddenNameBeside(path);
        file = CreateExclusive(hidden, path, message, &reason);
        if (!file && errno != EEXIST)
            break;
    }
    if (!file)
        return fail(reason);
    const auto abandon = [&](const std::string& why) {
        file.reset();
        RemoveName(hidden);
        return fail(why);
    };
    try {
        file->Write(text.data(), static_cast<int64_t>(text.size()));
        if (!SetPermissions(*file, mode, message, false))
            return abandon(std::strerror(errno));
        file->Sync();
        file->Close();
    } catch (const EStreamError& failure) {
        return abandon(failure.Reason());
    }
    // The file is the program's own: whatever is at the name when the save ends is what it
    // replaces. Something put there between the look and the exchange (another window saving at
    // the same moment) is looked at again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        switch (ClaimName(hidden, path, IdentityOfName(path), &reason)) {
        case TNameClaim::Claimed:
            SyncDirectory(path.has_parent_path() ? path.parent_path() : ".");
            return true;
        case TNameClaim::Taken:
            continue;
        case TNameClaim::Failed:
            return abandon(reason);
        }
    }
    return abandon(std::strerror(EEXIST));
}

} // namespace mv::platform
