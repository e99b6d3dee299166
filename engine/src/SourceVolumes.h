// The files a repair reads: the source alone, or, with the volume option, every volume of
// the set it belongs to, opened for stage 1 and kept open for stage 2.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FileEx.h"

namespace zeko {

class CCommunicator;
struct ScanResult;

class CSourceVolumes {
public:
    // The source itself must already be open; the other volumes of its set are opened here.
    // A volume that is missing or cannot be opened is a gap in the set.
    CSourceVolumes(CFileEx &source, const std::u16string &sourcePath, bool wholeSet);

    size_t Count() const { return m_volumes.size(); }
    bool IsSet() const { return m_volumes.size() > 1; }
    // Where the source itself stands in the set.
    uint16_t SourceIndex() const { return m_sourceIndex; }
    // The open volume at index, or null for a gap.
    CFileEx *Volume(size_t index) const { return m_volumes[index]; }

    // Stage 1 over every volume in turn, with one progress over the set and a log line
    // naming each volume of a set.
    void Scan(CCommunicator &comm, bool fastScan, ScanResult &result) const;

private:
    std::vector<std::u16string> m_paths;
    std::vector<std::unique_ptr<CFileEx>> m_opened;
    std::vector<CFileEx *> m_volumes;
    uint16_t m_sourceIndex = 0;
};

}  // namespace zeko
