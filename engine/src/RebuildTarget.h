// Where stage 2 writes a rebuilt archive. As long as every byte written is the byte that
// already stands at the same place in the source, nothing is written at all: an intact
// archive is its own rebuilt archive, and stage 3 can read the source in place instead of a
// full copy of it. Where the first byte differs, the archive is split at the start of the
// item being written, as long as the items are decoded each on its own: the source holds
// the items before it in place, and the file gets the archive's start and everything from
// that item on, a small archive of its own where only the end differs. Otherwise the
// agreeing start is copied into the file, and from then on every write goes there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zeko {

class CFile;

class CRebuildTarget {
public:
    // file: the rebuilt archive's file, open for reading and writing, and empty. source: the
    // archive being repaired, or null when the rebuilt archive must be a file of its own.
    CRebuildTarget(CFile &file, CFile *source, std::span<uint8_t> copyBuffer);

    // Positions are those of the whole rebuilt archive, split or not.
    void Write(const void *data, size_t size);
    // Moves to position, which is at most Length() and, once split, not before the split.
    void SeekTo(uint64_t position);
    void SeekToEnd() { SeekTo(Length()); }
    uint64_t Position() const { return m_position; }
    uint64_t Length() const { return m_length; }

    // Appends up to size bytes that from holds at position; returns how many it held.
    uint64_t CopyFrom(CFile &from, uint64_t position, uint64_t size);

    // Says that an item, or the archive's end, begins at the current position, which is the
    // length so far. splittable: every item up to here and this one is decoded on its own
    // and the archive is not solid, so the library may read the items before this place
    // from one archive and the rest from another. An archive already split is joined again
    // where it is not.
    void BeginItem(bool splittable);

    // Whether the archive written so far is the source's first Length() bytes, unwritten.
    bool InPlace() const { return m_source != nullptr; }
    // The source while the archive is in place on it, else null.
    CFile *Source() const { return m_source; }

    // A split archive: the source holds its bytes before end; the file holds its first
    // startLength bytes (the same as the source's), then its bytes from end on.
    struct Split {
        uint64_t end;
        uint64_t startLength;
    };
    const std::optional<Split> &SplitAt() const { return m_split; }

    // Says that the items written since the last split may not be read from an archive of
    // their own: joins a split archive again; a later item may split it anew.
    void KeepWhole();

    // Stops reading the archive from the source from here on: splits it at the item begun
    // last where it may, else makes it a file of its own.
    void LeaveSource();
    // Makes the archive written so far a file of its own, whole.
    void Materialize();

private:
    bool SourceHolds(const void *data, size_t size);
    uint64_t FileOffset(uint64_t position) const;
    void CopyFromOrigin(uint64_t position, uint64_t size);
    void Join();

    CFile &m_file;
    CFile *m_source;
    CFile *const m_origin;  // the source, in place or not
    std::span<uint8_t> m_copyBuffer;
    uint64_t m_sourceLength = 0;
    uint64_t m_position = 0;
    uint64_t m_length = 0;
    std::optional<uint64_t> m_firstItem;  // where the first item begins: the archive's start ends
    uint64_t m_itemStart = 0;
    bool m_splittable = false;
    std::optional<Split> m_split;
    std::vector<uint8_t> m_compareBuffer;
};

}  // namespace zeko
