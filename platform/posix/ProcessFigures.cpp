/*
 * Measures the process's resident memory on Linux by reading /proc/self/statm and multiplying its
 * second field, a count of pages, by the system page size. The parsing lives in
 * ResidentSetFromStatm, which takes the text and page size as arguments. Any unreadable field or a
 * zero page size yields nullopt.
 */
#include "platform/ProcessFigures.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace mv::platform {

namespace {

// The next decimal number of text from position, skipping spaces before it.
std::optional<uint64_t> NextNumber(std::string_view text, size_t& position)
{
    // Only spaces and tabs are skipped; a newline or any other character before the digits makes
    // the parse fail.
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
        ++position;
    uint64_t value = 0;
    const char* begin = text.data() + position;
    const char* end = text.data() + text.size();
    auto [next, error] = std::from_chars(begin, end, value);
    // When there is no digit at position, or the value is too large for 64 bits, the result is
    // nullopt; position then stays just past the skipped spaces.
    if (error != std::errc() || next == begin)
        return std::nullopt;
    position += static_cast<size_t>(next - begin);
    return value;
}

} // namespace

std::optional<uint64_t> ResidentSetFromStatm(std::string_view statm, uint64_t pageSize)
{
    size_t position = 0;
    // The first field is only stepped over, but it must still parse for the second one to be
    // reached.
    if (!NextNumber(statm, position)) // total program size
        return std::nullopt;
    std::optional<uint64_t> residentPages = NextNumber(statm, position);
    if (!residentPages || pageSize == 0)
        return std::nullopt;
    // For example, "5000 1200 ..." with 4096-byte pages gives 1200 * 4096 = 4915200 bytes.
    return *residentPages * pageSize;
}

std::optional<uint64_t> ResidentSetBytes()
{
    std::ifstream in("/proc/self/statm");
    if (!in)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // sysconf returns -1 on failure, so any non-positive size is treated as unknown.
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return std::nullopt;
    return ResidentSetFromStatm(text, static_cast<uint64_t>(pageSize));
}

} // namespace mv::platform
