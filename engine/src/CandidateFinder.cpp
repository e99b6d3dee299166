#include "CandidateFinder.h"

#include <algorithm>

#include "CandidateTest.h"
#include "FileEx.h"

namespace zeko {
namespace {

constexpr uint32_t kChunkSize = 1u << 20;
constexpr uint64_t kLookAheadChunks = 8;
constexpr unsigned kMostThreads = 8;
// Below this the helpers' start costs more than they save.
constexpr uint64_t kSmallestSource = 64u << 20;
// Data that is nearly all candidates is left to the scan rather than listed.
constexpr uint32_t kBytesPerCandidate = 64;

}  // namespace

std::optional<CCandidateFinder::Setup> CCandidateFinder::SetupFor(uint64_t length) {
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2 || length < kSmallestSource) return std::nullopt;
    return Setup{std::min(cores, kMostThreads), kChunkSize};
}

CCandidateFinder::CCandidateFinder(CReadPlatform &platform, int fd, uint64_t length, Setup setup)
    : m_platform(platform),
      m_fd(fd),
      m_length(length),
      m_settledEnd(length >= kSettledBytes ? length - kSettledBytes + 1 : 0),
      m_setup(setup),
      m_chunks((m_settledEnd + setup.chunkSize - 1) / setup.chunkSize) {
    for (unsigned i = 0; i < setup.threads; ++i) m_threads.emplace_back([this] { Work(); });
}

CCandidateFinder::~CCandidateFinder() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread &thread : m_threads) thread.join();
}

void CCandidateFinder::Work() {
    std::vector<uint8_t> buffer;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] {
            return m_stopping || (m_nextChunk < m_chunks && m_nextChunk < m_scanChunk + kLookAheadChunks);
        });
        if (m_stopping) return;
        const uint64_t index = m_nextChunk++;
        lock.unlock();
        Chunk chunk = Examine(index, buffer);
        lock.lock();
        if (index >= m_scanChunk) m_done[index] = std::move(chunk);
        m_changed.notify_all();
    }
}

CCandidateFinder::Chunk CCandidateFinder::Examine(uint64_t index, std::vector<uint8_t> &buffer) {
    const uint64_t first = index * m_setup.chunkSize;
    const uint64_t limit = std::min<uint64_t>(m_setup.chunkSize, m_settledEnd - first);
    // The test at the chunk's last offsets reads into the next one; a RAR 5.0 header is
    // judged from what the buffer holds, as the scan judges it from its window.
    const uint64_t wanted = std::min<uint64_t>(limit + CFileEx::kWindowSize, m_length - first);
    buffer.resize(wanted);
    for (uint64_t got = 0; got < wanted;) {
        const ssize_t read = m_platform.ReadAt(m_fd, buffer.data() + got, wanted - got, first + got);
        if (read <= 0) return {};
        got += static_cast<uint64_t>(read);
    }
    Chunk chunk{true, {}};
    CCandidateTest test;
    const std::span<const uint8_t> bytes(buffer);
    for (size_t at = 0; at < limit;) {
        const size_t found = test.FindFirst(bytes.subspan(at), static_cast<size_t>(limit - at));
        if (found == limit - at) break;
        if (chunk.candidates.size() == m_setup.chunkSize / kBytesPerCandidate) return {};
        chunk.candidates.push_back(first + at + found);
        at += found + 1;
    }
    return chunk;
}

std::optional<uint64_t> CCandidateFinder::NextCandidate(uint64_t from) {
    // What lies behind the length the helpers were given, a source that grew included, is
    // the scan's own to look at.
    if (from >= m_settledEnd) return std::nullopt;
    std::unique_lock lock(m_mutex);
    for (uint64_t index = from / m_setup.chunkSize; index < m_chunks; ++index) {
        if (index != m_scanChunk) {
            m_scanChunk = index;
            m_nextChunk = std::max(m_nextChunk, index);
            m_done.erase(m_done.begin(), m_done.lower_bound(index));
            m_changed.notify_all();
        }
        m_changed.wait(lock, [&] { return m_done.count(index) != 0; });
        const Chunk &chunk = m_done[index];
        const uint64_t chunkStart = index * m_setup.chunkSize;
        if (!chunk.usable) return chunkStart <= from ? std::nullopt : std::optional<uint64_t>(chunkStart);
        const auto next = std::lower_bound(chunk.candidates.begin(), chunk.candidates.end(), from);
        if (next != chunk.candidates.end()) return *next;
    }
    return m_settledEnd;
}

}  // namespace zeko
