#include "platform/Ini.h"
#include "platform/windows/WindowsText.h"

// <windows.h> names its own ReplaceFileW so; here ReplaceFile is the one of platform/Ini.h.
#undef ReplaceFile


namespace mv::platform {

namespace {

using windows::ReasonOf;
using windows::Wide;

bool Fail(std::string* error, DWORD code)
{
    if (error)
        *error = ReasonOf(code);
    return false;
}

// Closes a handle when it goes out of scope.
class THandle
{
public:
    explicit THandle(HANDLE handle) : handle_(handle) {}
    ~THandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

constexpr const char* Spaces = " \t\r\n\f\v";

std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(Spaces);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(Spaces);
    return std::string(text.substr(first, last - first + 1));
}

// Where a ";" that follows a space (or starts the text) begins a comment, else npos.
size_t InlineComment(std::string_view text, size_t from = 0)
{
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] == ';' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t'))
            return i;
    return std::string_view::npos;
}

} // namespace

void ParseIniText(const std::string& text, const TIniKeyFunction& onKey)
{
    // The same reading as libinih's defaults, which the Linux side uses.
    std::string_view rest(text);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    std::string section;
    std::string previousKey;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // A NUL ends the text, as it ends a C string.
        if (const size_t nul = line.find('\0'); nul != std::string_view::npos) {
            line = line.substr(0, nul);
            rest = {};
        }
        const size_t first = line.find_first_not_of(Spaces);
        if (first == std::string_view::npos)
            continue;
        const std::string_view body = line.substr(first);
        if (body.front() == ';' || body.front() == '#')
            continue;
        if (first > 0 && !previousKey.empty()) {
            // An indented line continues the key before it.
            onKey(section, previousKey, Trimmed(body.substr(0, InlineComment(body))));
            continue;
        }
        if (body.front() == '[') {
            const size_t comment = InlineComment(body, 1);
            const size_t close = body.substr(0, comment).find(']', 1);
            if (close != std::string_view::npos) {
                section = std::string(body.substr(1, close - 1));
                previousKey.clear();
            }
            continue;
        }
        const std::string_view uncommented = body.substr(0, InlineComment(body));
        const size_t equals = uncommented.find_first_of("=:");
        if (equals == std::string_view::npos)
            continue;
        previousKey = Trimmed(uncommented.substr(0, equals));
        onKey(section, previousKey, Trimmed(uncommented.substr(equals + 1)));
    }
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::string* error,
                                         size_t maxBytes)
{
    // Shared with writers: another program holding the file open must not keep the settings
    // away. Overlapped-free, and only a disk file is read: a pipe or a device by that name never
    // holds the window at start.
    THandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        Fail(error, GetLastError());
        return std::nullopt;
    }
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        Fail(error, ERROR_BAD_FILE_TYPE);
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.Get(), &information)) {
        Fail(error, GetLastError());
        return std::nullopt;
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        Fail(error, ERROR_DIRECTORY);
        return std::nullopt;
    }
    const uint64_t size =
        (uint64_t{information.nFileSizeHigh} << 32) | uint64_t{information.nFileSizeLow};
    if (size > maxBytes) {
        Fail(error, ERROR_FILE_TOO_LARGE);
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) {
            Fail(error, GetLastError());
            return std::nullopt;
        }
        if (read == 0)
            break;
        text.append(buffer, read);
        if (text.size() > maxBytes) {
            Fail(error, ERROR_FILE_TOO_LARGE);
            return std::nullopt;
        }
    }
    return text;
}

bool CreateDirectories(const std::filesystem::path& directory, unsigned mode, std::string* error)
{
    (void)mode; // as in ReplaceFile: the folder's rights come from its parent
    std::error_code code;
    if (std::filesystem::is_directory(directory, code))
        return true;
    const std::filesystem::path parent = directory.parent_path();
    if (!parent.empty() && parent != directory && !CreateDirectories(parent, mode, error))
        return false;
    if (!CreateDirectoryW(Wide(directory).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        return Fail(error, GetLastError());
    if (!std::filesystem::is_directory(directory, code))
        return Fail(error, ERROR_DIRECTORY);
    return true;
}

bool WriteIniFile(const std::filesystem::path& path, const std::vector<TIniSection>& sections,
                  std::string* error)
{
    return ReplaceFile(path, IniText(sections), 0600, error);
}

} // namespace mv::platform
