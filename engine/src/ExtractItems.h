// Stage 3: the rebuilt archive decoded item by item through the UnRAR library, every item
// delivered to the output directory and reported.
#pragma once

#include <cstdint>
#include <string>

namespace zeko {

class CRARFile5;

// Returns how many items the library could list. itemsInArchive, the number of items the
// rebuild wrote, bounds how many failed header reads can still be moving on.
uint64_t ExtractItems(const std::u16string &archivePath, CRARFile5 &archive, const std::u16string &outputDir,
                      uint64_t itemsInArchive);

}  // namespace zeko
