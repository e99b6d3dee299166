#include "RebuildTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "File.h"
#include "FileServices.h"

namespace zeko {

CRebuildTarget::CRebuildTarget(CFile &file, CFile *source, std::span<uint8_t> copyBuffer)
    : m_file(file), m_source(source), m_copyBuffer(copyBuffer) {
    if (m_source) m_sourceLength = m_source->GetLength();
}

bool CRebuildTarget::SourceHolds(const void *data, size_t size) {
    if (m_position != m_length || size > m_sourceLength - m_position) return false;
    m_compareBuffer.resize(size);
    m_source->Seek(static_cast<int64_t>(m_position), kSeekBegin);
    return m_source->Read(m_compareBuffer.data(), size) == size && std::memcmp(m_compareBuffer.data(), data, size) == 0;
}

void CRebuildTarget::Write(const void *data, size_t size) {
    if (m_source && !SourceHolds(data, size)) Materialize();
    if (!m_source) m_file.Write(data, size);
    m_position += size;
    m_length = std::max(m_length, m_position);
}

void CRebuildTarget::SeekTo(uint64_t position) {
    if (!m_source) m_file.Seek(static_cast<int64_t>(position), kSeekBegin);
    m_position = position;
}

uint64_t CRebuildTarget::CopyFrom(CFile &from, uint64_t position, uint64_t size) {
    if (m_source == &from && position == m_position && m_position == m_length) {
        const uint64_t held = position < m_sourceLength ? std::min(size, m_sourceLength - position) : 0;
        m_position = m_length = position + held;
        return held;
    }
    Materialize();
    from.Seek(static_cast<int64_t>(position), kSeekBegin);
    const uint64_t copied = CopyData(m_copyBuffer, from, m_file, size);
    m_position += copied;
    m_length = std::max(m_length, m_position);
    return copied;
}

void CRebuildTarget::Materialize() {
    if (!m_source) return;
    CFile &source = *m_source;
    m_source = nullptr;
    m_file.Seek(0, kSeekBegin);
    source.Seek(0, kSeekBegin);
    if (CopyData(m_copyBuffer, source, m_file, m_length) != m_length) {
        // The source shrank since the bytes were compared: the archive built on them is lost.
        throw CFileFailure::FromErrno(EIO, source.GetFilePath());
    }
    m_file.Seek(static_cast<int64_t>(m_position), kSeekBegin);
}

}  // namespace zeko
