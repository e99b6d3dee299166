// Where stage 2 writes a rebuilt archive. As long as every byte written is the byte that
// already stands at the same place in the source, nothing is written at all: an intact
// archive is its own rebuilt archive, and stage 3 can read the source in place instead of a
// full copy of it. The first byte that differs copies the agreeing start into the file, and
// from then on every write goes there.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zeko {

class CFile;

class CRebuildTarget {
public:
    // file: the rebuilt archive's file, open and empty. source: the archive being repaired,
    // or null when the rebuilt archive must be a file of its own.
    CRebuildTarget(CFile &file, CFile *source, std::span<uint8_t> copyBuffer);

    void Write(const void *data, size_t size);
    // Moves to position, which is at most Length().
    void SeekTo(uint64_t position);
    void SeekToEnd() { SeekTo(Length()); }
    uint64_t Position() const { return m_position; }
    uint64_t Length() const { return m_length; }

    // Appends up to size bytes that from holds at position; returns how many it held.
    uint64_t CopyFrom(CFile &from, uint64_t position, uint64_t size);

    // Whether the archive written so far is the source's first Length() bytes, unwritten.
    bool InPlace() const { return m_source != nullptr; }
    // The source while the archive is in place on it, else null.
    CFile *Source() const { return m_source; }
    // Makes the archive written so far a file of its own.
    void Materialize();

private:
    bool SourceHolds(const void *data, size_t size);

    CFile &m_file;
    CFile *m_source;
    std::span<uint8_t> m_copyBuffer;
    uint64_t m_sourceLength = 0;
    uint64_t m_position = 0;
    uint64_t m_length = 0;
    std::vector<uint8_t> m_compareBuffer;
};

}  // namespace zeko
