// The candidate test of a large source run ahead of the scan on the other cores: chunk by
// chunk, each helper thread reads a chunk of its own and lists the offsets in it at which
// a header may start. The scan then only looks at those offsets; what it finds, the
// messages it sends and the order of both stay those of one pass over every offset.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zeko {

class CReadPlatform;

class CCandidateFinder {
public:
    struct Setup {
        unsigned threads;
        uint32_t chunkSize;
    };
    // The setup that suits a source of this length on this machine, or nothing where one
    // pass is as fast.
    static std::optional<Setup> SetupFor(uint64_t length);

    // Reads the source's descriptor through platform, as the scan's own reads do.
    CCandidateFinder(CReadPlatform &platform, int fd, uint64_t length, Setup setup);
    ~CCandidateFinder();
    CCandidateFinder(const CCandidateFinder &) = delete;
    CCandidateFinder &operator=(const CCandidateFinder &) = delete;

    // The first offset at or after from at which a header may start, or the first offset
    // with too few bytes behind it to tell; nothing where from is one of those, or where
    // the chunk that holds from could not be read whole or holds too many candidates to
    // list, so the scan looks itself.
    std::optional<uint64_t> NextCandidate(uint64_t from);

private:
    struct Chunk {
        bool usable = false;
        std::vector<uint64_t> candidates;
    };

    void Work();
    Chunk Examine(uint64_t index, std::vector<uint8_t> &buffer);

    CReadPlatform &m_platform;
    const int m_fd;
    const uint64_t m_length;
    const uint64_t m_settledEnd;  // offsets below it have every byte the test needs
    const Setup m_setup;
    const uint64_t m_chunks;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_scanChunk = 0;   // the chunk the scan stands in
    uint64_t m_nextChunk = 0;   // the next chunk a helper takes
    std::map<uint64_t, Chunk> m_done;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace zeko
