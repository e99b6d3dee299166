// Stage 3: the rebuilt archive decoded item by item through the UnRAR library, every item
// delivered to the output directory and reported.
#pragma once

#include <cstdint>
#include <vector>

#include "LibraryWalk.h"
#include "RebuildArchive.h"

namespace zeko {

class CItemOutput;
class CRARFile5;
class CTempArchive;

// Lists and decodes the items of one rebuilt archive, whose layout the rebuild returned, into
// output, and sends a report row for each. An item counts as recovered by the bytes that
// reached its file. With more than one walk, an archive without solid items is decoded by that
// many handles of the library side by side, each its own share of the items; messages,
// rows, numbers, names and files come out as one walk in order gives them. Returns the number
// of walks that ran.
unsigned ExtractItems(CTempArchive &rebuilt, const RebuiltLayout &layout, CRARFile5 &archive, CItemOutput &output,
                  ExtractTally &tally, unsigned walks = 1);

// The shares of that many walks side by side: of about equal work, counted as the bytes each
// item is read from plus those it unpacks to (as its header says), split where an item's data
// begins. Fewer where items are too few or too lopsided to give each walk a share.
std::vector<WalkShare> SplitIntoShares(const RebuiltLayout &layout, uint64_t archiveLength, unsigned walks);

// How many walks side by side suit an archive of this layout on this machine.
unsigned ExtractWalks(const RebuiltLayout &layout);

}  // namespace zeko
