// SHA-256 (FIPS 180-4), the digest download pages publish beside their files, for the checksum
// tool. Incremental: Add any number of times, then Finish once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mv::plugins {

class TSha256
{
public:
    using TDigest = std::array<uint8_t, 32>;

    TSha256();
    void Add(const void* bytes, size_t count);
    TDigest Finish();

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> block_{};
    size_t used_ = 0;
    uint64_t length_ = 0; // bytes added
};

} // namespace mv::plugins
