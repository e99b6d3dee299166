/*
 * Keeps a rebuilt archive on the source while every written byte agrees with it, and at the first
 * that does not, moves it into the file, whole or split at the current item. Write and CopyFrom
 * reach LeaveSource on a disagreement; SeekTo, BeginItem and KeepWhole join a split again through
 * Join.
 */
#include "RebuildTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "File.h"
#include "FileFailure.h"
#include "FileServices.h"

namespace zeko {

CRebuildTarget::CRebuildTarget(CFile &file, CFile *source, std::span<uint8_t> copyBuffer)
    : m_file(file), m_source(source), m_origin(source), m_copyBuffer(copyBuffer) {
    if (m_source) m_sourceLength = m_source->GetLength();
}

bool CRebuildTarget::SourceHolds(const void *data, size_t size) {
    // Only an append within the source's length can agree; anything else counts as a difference.
    if (m_position != m_length || size > m_sourceLength - m_position) return false;
    m_compareBuffer.resize(size);
    m_source->Seek(static_cast<int64_t>(m_position), kSeekBegin);
    return m_source->Read(m_compareBuffer.data(), size) == size && std::memcmp(m_compareBuffer.data(), data, size) == 0;
}

uint64_t CRebuildTarget::FileOffset(uint64_t position) const {
    // With end 1000 and startLength 20, position 1500 lies at file offset 520.
    return m_split ? position - m_split->end + m_split->startLength : position;
}

void CRebuildTarget::Write(const void *data, size_t size) {
    if (m_source && !SourceHolds(data, size)) LeaveSource();
    if (!m_source) m_file.Write(data, size);
    m_position += size;
    m_length = std::max(m_length, m_position);
}

void CRebuildTarget::SeekTo(uint64_t position) {
    // Bytes before the split's end stand only in the source, so the file is made whole first.
    if (m_split && position < m_split->end) Join();
    if (!m_source) m_file.Seek(static_cast<int64_t>(FileOffset(position)), kSeekBegin);
    m_position = position;
}

uint64_t CRebuildTarget::CopyFrom(CFile &from, uint64_t position, uint64_t size) {
    if (m_source == &from && position == m_position && m_position == m_length) {
        // The bytes are already in place, so nothing moves; a copy reaching past the source's end
        // returns fewer than size, or 0.
        const uint64_t held = position < m_sourceLength ? std::min(size, m_sourceLength - position) : 0;
        m_position = m_length = position + held;
        return held;
    }
    LeaveSource();
    from.Seek(static_cast<int64_t>(position), kSeekBegin);
    const uint64_t copied = CopyData(m_copyBuffer, from, m_file, size);
    m_position += copied;
    m_length = std::max(m_length, m_position);
    return copied;
}

void CRebuildTarget::BeginItem(bool splittable) {
    if (!m_firstItem) m_firstItem = m_position;
    m_itemStart = m_position;
    m_splittable = splittable;
    if (!splittable) KeepWhole();
}

void CRebuildTarget::KeepWhole() {
    if (m_split) Join();
}

void CRebuildTarget::LeaveSource() {
    if (!m_source) return;
    // A split needs a splittable item that starts after the first item, so the source keeps at
    // least one item ahead of it.
    if (!m_splittable || !m_firstItem || m_itemStart <= *m_firstItem) {
        Materialize();
        return;
    }
    m_source = nullptr;
    m_split = Split{m_itemStart, *m_firstItem};
    m_file.Seek(0, kSeekBegin);
    // The file gets the archive's start before the first item, then the agreeing bytes of the
    // current item so far.
    CopyFromOrigin(0, m_split->startLength);
    CopyFromOrigin(m_split->end, m_length - m_split->end);
    m_file.Seek(static_cast<int64_t>(FileOffset(m_position)), kSeekBegin);
}

void CRebuildTarget::Materialize() {
    if (m_split) {
        Join();
        return;
    }
    if (!m_source) return;
    m_source = nullptr;
    m_file.Seek(0, kSeekBegin);
    CopyFromOrigin(0, m_length);
    m_file.Seek(static_cast<int64_t>(m_position), kSeekBegin);
}

void CRebuildTarget::CopyFromOrigin(uint64_t position, uint64_t size) {
    m_origin->Seek(static_cast<int64_t>(position), kSeekBegin);
    if (CopyData(m_copyBuffer, *m_origin, m_file, size) != size) {
        // The source shrank since the bytes were compared: the archive built on them is lost.
        throw CFileFailure::FromErrno(EIO, m_origin->GetFilePath());
    }
}

void CRebuildTarget::Join() {
    const Split split = *m_split;
    // The bytes from the split on move up behind the place the source's bytes before it
    // take, the last first, so that none is overwritten before it has moved.
    for (uint64_t left = m_length - split.end; left > 0;) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, m_copyBuffer.size()));
        left -= chunk;
        m_file.Seek(static_cast<int64_t>(split.startLength + left), kSeekBegin);
        // A zero-sized copy buffer raises here rather than looping forever.
        if (chunk == 0 || m_file.Read(m_copyBuffer.data(), chunk) != chunk) {
            throw CFileFailure::FromErrno(EIO, m_file.GetFilePath());
        }
        m_file.Seek(static_cast<int64_t>(split.end + left), kSeekBegin);
        m_file.Write(m_copyBuffer.data(), chunk);
    }
    m_file.Seek(static_cast<int64_t>(split.startLength), kSeekBegin);
    // The gap is filled last: with startLength 20, end 1000 and length 1500, the 500 tail bytes
    // have moved to 1000, and now source bytes 20 to 1000 fill file bytes 20 to 1000.
    CopyFromOrigin(split.startLength, split.end - split.startLength);
    m_split.reset();
    m_file.Seek(static_cast<int64_t>(m_position), kSeekBegin);
}

}  // namespace zeko
