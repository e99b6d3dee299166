// Stage 3: the rebuilt archive decoded item by item through the UnRAR library, every item
// delivered to the output directory and reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeko {

class CItemOutput;
class CRARFile5;
class CTempArchive;

// What the walks of one repair's rebuilt archives have done so far: the header reads, which
// number the error texts, and the items listed, which number the report's rows.
struct ExtractTally {
    uint64_t reads = 0;
    uint64_t listed = 0;
};

// Lists and decodes the items of one rebuilt archive, whose layout the rebuild returned, into
// output, and sends a report row for each. An item counts as recovered by the bytes that
// reached its file.
void ExtractItems(CTempArchive &rebuilt, const std::vector<uint64_t> &layout, CRARFile5 &archive, CItemOutput &output,
                  ExtractTally &tally);

}  // namespace zeko
