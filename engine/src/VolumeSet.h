// The volumes of the multi-volume set a source belongs to, found by their names: the new
// naming (name.part1.rar, name.part2.rar, ...) and the old one (name.rar, name.r00, name.r01,
// ..., name.r99, name.s00, ...).
#pragma once

#include <string>
#include <vector>

namespace zeko {

// Every volume of the set, in order, from the first to the last one present in the source's
// directory; a volume missing in between has an empty path. A name that follows neither
// naming gives the source alone.
std::vector<std::u16string> FindVolumes(const std::u16string &sourcePath);

}  // namespace zeko
