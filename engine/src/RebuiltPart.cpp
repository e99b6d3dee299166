/*
 * Turns the last rebuilt part into what stage 3 reads once its target is done: the source in
 * place, its own file, or, for a split target, a new part reading the source up to the split
 * placed before it, with the layout's entries divided between the two.
 */
#include "RebuiltPart.h"

#include <algorithm>
#include <iterator>

#include "RebuildTarget.h"

namespace zeko {

PlacedInPlace SettleRebuiltPart(std::list<RebuiltPart> &parts, const CRebuildTarget &target, const CFile &source) {
    RebuiltPart &part = parts.back();
    if (target.InPlace()) {
        part.file.ReadInPlace(source, target.Length());
        return PlacedInPlace::Whole;
    }
    const std::optional<CRebuildTarget::Split> &split = target.SplitAt();
    if (!split) return PlacedInPlace::None;

    // Inserting into a std::list keeps the reference part valid.
    RebuiltPart &front = *parts.emplace(std::prev(parts.end()));
    front.file.ReadInPlace(source, split->end);
    RebuiltLayout &rest = part.layout;
    // An item without data that ends at the split starts its data there too.
    const auto before = static_cast<size_t>(
        std::upper_bound(rest.dataStarts.begin(), rest.dataStarts.end(), split->end) - rest.dataStarts.begin());
    const size_t sizesBefore = std::min(before, rest.unpackedSizes.size());
    front.layout.dataStarts.assign(rest.dataStarts.begin(), rest.dataStarts.begin() + static_cast<std::ptrdiff_t>(before));
    front.layout.unpackedSizes.assign(rest.unpackedSizes.begin(),
                                      rest.unpackedSizes.begin() + static_cast<std::ptrdiff_t>(sizesBefore));
    front.layout.solidItems = rest.solidItems;
    // The front's walk stops at its last item, since the rest follows in the next part.
    front.layout.readsToEnd = false;
    rest.dataStarts.erase(rest.dataStarts.begin(), rest.dataStarts.begin() + static_cast<std::ptrdiff_t>(before));
    rest.unpackedSizes.erase(rest.unpackedSizes.begin(), rest.unpackedSizes.begin() + static_cast<std::ptrdiff_t>(sizesBefore));
    // Cut items that must be decoded alone are never split off.
    front.layout.cutDecodedStarts = std::move(rest.cutDecodedStarts);
    rest.cutDecodedStarts.clear();
    // The rest's starts become offsets in its file: end 1000 and startLength 20 turn 1500 into
    // 520.
    for (uint64_t &start : rest.dataStarts) start = start - split->end + split->startLength;
    return PlacedInPlace::Partly;
}

}  // namespace zeko
