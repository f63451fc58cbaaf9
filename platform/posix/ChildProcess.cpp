/*
 * Runs other programs and waits for them. Each run returns the program's exit code. It returns
 * nothing when the program cannot be started, is ended by a signal, or cannot be waited for.
 * posix_spawn takes the first argument as the program's path and does not search PATH, so
 * FindProgram turns a bare name into an absolute path first. RunProgramReading also captures
 * standard output, and the environment overload builds a merged environment before spawning.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mv::platform {

namespace {

// The pointers borrow each string's buffer, so the array is valid only while arguments lives
// unchanged; the trailing null ends the list as exec expects.
std::vector<char*> Words(const std::vector<std::string>& arguments)
{
    std::vector<char*> words;
    for (const std::string& argument : arguments)
        words.push_back(const_cast<char*>(argument.c_str()));
    words.push_back(nullptr);
    return words;
}

TProgramStatus WaitFor(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal the program catches (Ctrl-C is the job's Stop) interrupts the wait only.
        if (errno != EINTR)
            return std::nullopt;
    }
    // A child ended by a signal has no exit code, so it is reported as nothing, the same as a
    // failed wait.
    if (!WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

TProgramStatus Spawn(const std::vector<std::string>& arguments,
                     const posix_spawn_file_actions_t* actions, char** environment)
{
    if (arguments.empty())
        return std::nullopt;
    std::vector<char*> words = Words(arguments);
    pid_t child = 0;
    if (posix_spawn(&child, arguments[0].c_str(), actions, nullptr, words.data(), environment) != 0)
        return std::nullopt;
    return WaitFor(child);
}

} // namespace

std::optional<std::filesystem::path> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // A name with a slash is already a path and is not looked up here.
    if (!path || name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    const std::string directories = path;
    size_t from = 0;
    // The loop runs while from <= size so that an empty last entry after a trailing colon is still
    // visited. With PATH "/usr/bin::bin:/bin", only /usr/bin and /bin are tried, because the empty
    // and relative entries are skipped.
    while (from <= directories.size()) {
        size_t colon = directories.find(':', from);
        if (colon == std::string::npos)
            colon = directories.size();
        const std::string directory = directories.substr(from, colon - from);
        from = colon + 1;
        if (directory.empty() || directory[0] != '/')
            continue;
        const std::filesystem::path candidate = std::filesystem::path(directory) / name;
        struct stat info
        {
        };
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

TProgramStatus RunProgramReading(const std::vector<std::string>& arguments, char* buffer,
                                 size_t capacity, size_t& length)
{
    length = 0;
    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of other children; the dup2 onto descriptor 1 gives this child
    // a copy without that flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> words = Words(arguments);
    pid_t child = 0;
    const int started = arguments.empty() ? EINVAL
                                          : posix_spawn(&child, arguments[0].c_str(), &actions,
                                                        nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or the read loop below would never see end of file
    // after the child exits.
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    // Read to the end, keeping what fits; what does not fit goes through a scratch buffer that is
    // cleared afterwards, since it may hold the tail of a secret.
    char scratch[256];
    for (;;) {
        // Once capacity bytes are kept, the rest is still drained so the child never blocks on a
        // full pipe; with capacity 4 and 10 bytes of output, length ends at 4.
        char* into = length < capacity ? buffer + length : scratch;
        const size_t room = length < capacity ? capacity - length : sizeof scratch;
        const ssize_t n = read(pipeEnds[0], into, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (into == buffer + length)
            length += static_cast<size_t>(n);
    }
    volatile char* clear = scratch;
    for (size_t i = 0; i < sizeof scratch; ++i)
        clear[i] = 0;
    close(pipeEnds[0]);
    return WaitFor(child);
}

TProgramStatus RunProgram(const std::vector<std::string>& arguments)
{
    return Spawn(arguments, nullptr, environ);
}

TProgramStatus RunProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // An inherited entry with no '=' counts as a name in full.
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& added : environment)
            replaced = replaced || added.substr(0, added.find('=')) == name;
        if (!replaced)
            entries.push_back(text);
    }
    // Any inherited entry whose name matches an added one was dropped above, so with LANG=en
    // inherited and LANG=C added the child sees LANG=C once.
    entries.insert(entries.end(), environment.begin(), environment.end());
    // words points into entries, which lives until Spawn has waited for the child.
    std::vector<char*> words = Words(entries);
    return Spawn(arguments, nullptr, words.data());
}

} // namespace mv::platform
