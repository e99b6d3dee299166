// Where the UnRAR library stands in the rebuilt archive. The library keeps its own
// descriptor of the file and says nothing about its position; this finds that descriptor,
// so that stage 3 can tell a library that moves on from one that has gone back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zeko {

class CLibraryReadPosition {
public:
    // Looks, among the process's descriptors other than ours and those already known to
    // belong to other handles of the library, for the one open on the same file as ours.
    // Call it once the library has opened the archive, before another handle opens it.
    explicit CLibraryReadPosition(int ourDescriptor, const std::vector<int> &knownDescriptors = {});

    // The library's read offset, or nothing when its descriptor could not be told apart.
    std::optional<uint64_t> Current() const;
    // The library's descriptor, or -1.
    int Descriptor() const { return m_descriptor; }

private:
    int m_descriptor = -1;
};

}  // namespace zeko
