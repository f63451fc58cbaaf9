// libdeflate's own speed over a file cut into the compressed containers' chunks (32767 bytes, one
// zlib stream each at level 9), on a given number of threads: the limit bench/jobs holds the
// compressed jobs to. Nothing of Morvane runs here but the cutting; the file is read into memory
// first, and the chunks are taken by the threads in turn.
//
//   build/bin/deflate_bench FILE [THREADS [LEVEL [ROUNDS]]]
//
// Prints "compress MB/s" and "inflate MB/s" over the plain bytes: the best of ROUNDS (3) rounds.
#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr size_t ChunkSize = 32767;

struct TCompressorDeleter
{
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct TDecompressorDeleter
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Runs work(chunk, thread) over every chunk on `threads` threads; returns the seconds it took.
template <class TWork>
double OnThreads(size_t chunks, unsigned threads, TWork work)
{
    std::atomic<size_t> next{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (size_t i = next++; i < chunks; i = next++)
                work(i, t);
        });
    }
    for (std::thread& thread : pool)
        thread.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: deflate_bench FILE [THREADS [LEVEL [ROUNDS]]]\n");
        return 2;
    }
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2;
    const int level = argc > 3 ? std::atoi(argv[3]) : 9;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
    std::ifstream file(argv[1], std::ios::binary | std::ios::ate);
    std::vector<uint8_t> plain(file ? static_cast<size_t>(file.tellg()) : 0);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(plain.data()), static_cast<std::streamsize>(plain.size()));
    if (!file || plain.empty() || threads == 0) {
        std::fprintf(stderr, "deflate_bench: cannot read %s (or no threads)\n", argv[1]);
        return 1;
    }
    const size_t chunks = (plain.size() + ChunkSize - 1) / ChunkSize;
    auto length = [&](size_t i) { return std::min(ChunkSize, plain.size() - i * ChunkSize); };

    std::vector<std::unique_ptr<libdeflate_compressor, TCompressorDeleter>> compressors;
    std::vector<std::unique_ptr<libdeflate_decompressor, TDecompressorDeleter>> decompressors;
    for (unsigned t = 0; t < threads; ++t) {
        compressors.emplace_back(libdeflate_alloc_compressor(level));
        decompressors.emplace_back(libdeflate_alloc_decompressor());
    }
    const size_t bound = libdeflate_zlib_compress_bound(compressors[0].get(), ChunkSize);
    std::vector<std::vector<uint8_t>> streams(chunks, std::vector<uint8_t>(bound));
    std::vector<size_t> streamSizes(chunks);
    std::vector<std::vector<uint8_t>> restored(threads, std::vector<uint8_t>(ChunkSize));

    double compressSeconds = 1e30;
    double inflateSeconds = 1e30;
    std::atomic<bool> failed{false};
    for (int round = 0; round < rounds; ++round) {
        compressSeconds = std::min(compressSeconds, OnThreads(chunks, threads, [&](size_t i,
                                                                                   unsigned t) {
            streamSizes[i] =
                libdeflate_zlib_compress(compressors[t].get(), plain.data() + i * ChunkSize,
                                         length(i), streams[i].data(), streams[i].size());
        }));
        inflateSeconds = std::min(inflateSeconds, OnThreads(chunks, threads, [&](size_t i,
                                                                                 unsigned t) {
            size_t produced = 0;
            if (libdeflate_zlib_decompress(decompressors[t].get(), streams[i].data(),
                                           streamSizes[i], restored[t].data(), length(i),
                                           &produced) != LIBDEFLATE_SUCCESS ||
                produced != length(i))
                failed = true;
        }));
    }
    if (failed) {
        std::fprintf(stderr, "deflate_bench: a chunk did not inflate to its bytes\n");
        return 1;
    }
    size_t compressed = 0;
    for (size_t size : streamSizes)
        compressed += size;
    std::printf("compress %.1f\ninflate %.1f\ncompressed-bytes %zu\n",
                static_cast<double>(plain.size()) / compressSeconds / 1e6,
                static_cast<double>(plain.size()) / inflateSeconds / 1e6, compressed);
    return 0;
}
