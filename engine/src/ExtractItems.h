// Stage 3: the rebuilt archive decoded item by item through the UnRAR library, every item
// delivered to the output directory and reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeko {

class CRARFile5;
class CTempArchive;

// Returns how many items the library could list from the rebuilt archive, whose layout the
// rebuild returned. An item counts as recovered by the bytes that reached its file.
uint64_t ExtractItems(CTempArchive &rebuilt, const std::vector<uint64_t> &layout, CRARFile5 &archive,
                      const std::u16string &outputDir);

}  // namespace zeko
