// A rebuilt archive as stage 3 reads it: a file of its own, the source read in place, or, for
// an archive split where it stopped agreeing with the source, one part of each.
#pragma once

#include <list>

#include "RebuildArchive.h"
#include "TempArchive.h"

namespace zeko {

class CFile;
class CRebuildTarget;

// One archive the library reads, and where its items' data lie in it.
struct RebuiltPart {
    CTempArchive file;
    RebuiltLayout layout;
};

enum class PlacedInPlace { None, Partly, Whole };

// Once parts.back() has been rebuilt through target: where target left the archive on the
// source, the part reads the source in place; where target split it, a part that reads the
// source up to the split, with the items that lie there, goes before it, and its own items'
// places are those in its file.
PlacedInPlace SettleRebuiltPart(std::list<RebuiltPart> &parts, const CRebuildTarget &target, const CFile &source);

}  // namespace zeko
