// One repair from start to end: open the source, scan it, rebuild, extract and report.
#pragma once

#include <cstdint>
#include <string>

#include "zeko/engine.h"

namespace zeko {

class CRARFile5;

// Returns 1 when the last stage listed at least one item, else 0.
int32_t RepairArchive(const TOptionsStruct *options, CRARFile5 &archive, const std::u16string &sourcePath,
                      const std::u16string &outputDir);

}  // namespace zeko
