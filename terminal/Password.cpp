#include "terminal/Password.h"

#include "cipher/BitOps.h"

#include "platform/Exception.h"
#include "platform/FileStream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace mv::terminal {

namespace {

// A first line longer than this is not a password but the wrong file.
constexpr size_t MaxPasswordLine = 65536;

} // namespace

bool ReadPasswordFile(const std::string& path, TSecretText& password, std::string& error)
{
    // Any kind of file: a pipe (a shell's process substitution) or a terminal serves as well.
    std::unique_ptr<platform::TFileStream> file;
    try {
        file = std::make_unique<platform::TFileStream>(std::filesystem::u8path(path),
                                                       platform::TFileMode::OpenRead);
    } catch (const platform::EStreamError&) {
        error = "Unable to read password file " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> buffer(MaxPasswordLine + 1);
    size_t length = 0;
    bool lineEnded = false;
    int readErrno = 0;
    while (length < buffer.size() && !lineEnded) {
        int64_t n = 0;
        try {
            // A byte at a time: a pipe or terminal is not read past the line's end (nor waited
            // on for more once it came).
            n = file->Read(buffer.data() + length, 1);
        } catch (const platform::EStreamError&) {
            readErrno = errno ? errno : EIO;
            break;
        }
        if (n == 0)
            break;
        char* newline = static_cast<char*>(std::memchr(buffer.data() + length, '\n', size_t(n)));
        if (newline) {
            lineEnded = true;
            length = static_cast<size_t>(newline - buffer.data());
        } else
            length += static_cast<size_t>(n);
    }
    file.reset();
    bool ok = true;
    if (readErrno != 0) {
        error = "Unable to read password file " + path + ": " + std::strerror(readErrno);
        ok = false;
    } else if (length > MaxPasswordLine) {
        error = "Unable to read password file " + path + ": its first line is too long";
        ok = false;
    } else {
        if (length > 0 && buffer[length - 1] == '\r')
            --length;
        password.Assign(buffer.data(), length);
    }
    cipher::SecureFill(buffer.data(), buffer.size(), 0);
    return ok;
}

namespace {

// One line typed without echo; false with the message when there is none to be had.
bool ReadTypedPassword(const char* prompt, TSecretText& password, std::string& error)
{
    if (!ReadSecretLine(prompt, password)) {
        error = InterruptRequested() ? "Interrupted" : MsgNoPassword;
        return false;
    }
    if (password.Text().size() > MaxTypedPassword) {
        password.Wipe();
        error = MsgPasswordTooLong;
        return false;
    }
    return true;
}

} // namespace

bool ObtainPassword(const std::string& passwordFile, bool confirm, TSecretText& password,
                    std::string& error)
{
    if (!passwordFile.empty()) {
        if (!ReadPasswordFile(passwordFile, password, error))
            return false;
    } else {
        if (!TerminalAvailable()) {
            error = MsgNoTerminal;
            return false;
        }
        for (int attempt = 1;; ++attempt) {
            if (!ReadTypedPassword(PasswordPrompt, password, error))
                return false;
            if (password.Empty() || !confirm)
                break;
            TSecretText again;
            if (!ReadTypedPassword(ConfirmPrompt, again, error)) {
                password.Wipe();
                if (error == MsgNoPassword)
                    error = MsgPasswordMismatch;
                return false;
            }
            if (again == password)
                break;
            password.Wipe();
            if (attempt == PasswordAttempts) {
                error = MsgPasswordMismatch;
                return false;
            }
            WriteToTerminal(std::string(MsgPasswordMismatch) + " Please type it again (" +
                            std::to_string(attempt + 1) + " of " +
                            std::to_string(PasswordAttempts) + ").\n");
        }
    }
    if (password.Empty()) {
        error = MsgNoPassword;
        return false;
    }
    return true;
}

} // namespace mv::terminal
