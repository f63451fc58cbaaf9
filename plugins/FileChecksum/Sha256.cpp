#include "FileChecksum/Sha256.h"

#include <algorithm>

namespace mv::plugins {

namespace {

using u128 = unsigned __int128;

// The largest r with r^power <= value.
u128 IntegerRoot(u128 value, int power)
{
    u128 low = 0, high = u128(1) << (128 / power + 1);
    while (low < high) {
        const u128 middle = (low + high + 1) / 2;
        u128 raised = 1;
        bool over = false;
        for (int i = 0; i < power && !over; ++i) {
            if (raised > value / middle)
                over = true;
            else
                raised *= middle;
        }
        if (over || raised > value)
            high = middle - 1;
        else
            low = middle;
    }
    return low;
}

// The standard's constants are the first 32 bits of the fractional parts of the square roots
// (initial state) and cube roots (round constants) of the first primes; they are worked out
// from that definition, exactly, in integers: the root of p * 2^(32 * power), taken mod 2^32.
struct TConstants
{
    std::array<uint32_t, 8> Initial{};
    std::array<uint32_t, 64> Round{};

    TConstants()
    {
        int found = 0;
        for (uint32_t candidate = 2; found < 64; ++candidate) {
            bool prime = true;
            for (uint32_t d = 2; d * d <= candidate; ++d)
                prime = prime && candidate % d != 0;
            if (!prime)
                continue;
            if (found < 8)
                Initial[found] = static_cast<uint32_t>(IntegerRoot(u128(candidate) << 64, 2));
            Round[found] = static_cast<uint32_t>(IntegerRoot(u128(candidate) << 96, 3));
            ++found;
        }
    }
};

const TConstants& Constants()
{
    static const TConstants constants;
    return constants;
}

constexpr uint32_t Rotr(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

} // namespace

TSha256::TSha256() : state_(Constants().Initial) {}

void TSha256::Compress(const uint8_t* block)
{
    const std::array<uint32_t, 64>& k = Constants().Round;
    uint32_t w[64];
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t(block[4 * t]) << 24 | uint32_t(block[4 * t + 1]) << 16 |
               uint32_t(block[4 * t + 2]) << 8 | uint32_t(block[4 * t + 3]);
    for (int t = 16; t < 64; ++t) {
        const uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int t = 0; t < 64; ++t) {
        const uint32_t t1 =
            h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[t] + w[t];
        const uint32_t t2 =
            (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

void TSha256::Add(const void* bytes, size_t count)
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    length_ += count;
    while (count > 0) {
        if (used_ == 0 && count >= block_.size()) {
            Compress(in);
            in += block_.size();
            count -= block_.size();
            continue;
        }
        const size_t take = std::min(count, block_.size() - used_);
        for (size_t i = 0; i < take; ++i)
            block_[used_ + i] = in[i];
        used_ += take;
        in += take;
        count -= take;
        if (used_ == block_.size()) {
            Compress(block_.data());
            used_ = 0;
        }
    }
}

TSha256::TDigest TSha256::Finish()
{
    const uint64_t bits = length_ * 8;
    const uint8_t one = 0x80, zero = 0;
    Add(&one, 1);
    while (used_ != 56)
        Add(&zero, 1);
    uint8_t tail[8];
    for (int i = 0; i < 8; ++i)
        tail[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Add(tail, 8);
    TDigest digest;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
    return digest;
}

} // namespace mv::plugins
