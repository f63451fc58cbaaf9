// What the resource writers (icon_writer, picture_writer) share: little-endian fields, and the
// finished file written through the one writer of every output (invisible until complete, and
// replacing only the file that was at the name when the tool was asked to write it again).
#pragma once

#include "engine/JobOutput.h"
#include "platform/Exception.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mv::tools {

inline void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

// Writes bytes as path; the process's status: 0, or 1 after a line naming tool and the reason.
inline int WriteToolFile(const char* tool, const char* path, const std::vector<uint8_t>& bytes)
{
    const engine::TOutputTarget target = engine::InspectOutput(path, false);
    engine::TJobOutput file;
    std::string error;
    if (!file.Create(target, target.Existing, error)) {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return 1;
    }
    try {
        file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        file.Commit();
    } catch (const platform::Exception& e) {
        file.Discard();
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
        return 1;
    }
    return 0;
}

} // namespace mv::tools
