// How the repair target reads its input, shared with the seed writer: the first byte holds
// the options, the rest is the source, or, split at each kVolumeSeparator (at most
// kMostVolumes - 1 of them count), the volumes of a set, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zeko::fuzz {

// Bits of the first byte. The low five are the repair's options.
constexpr uint8_t kFastScan = 0x01;
constexpr uint8_t kFreshMainHead = 0x02;
constexpr uint8_t kVolumeOption = 0x04;
constexpr uint8_t kSolidOption = 0x08;
constexpr uint8_t kPasswordOption = 0x10;
constexpr uint8_t kOldNaming = 0x20;     // set.rar, set.r00, ... instead of set.part1.rar, ...
constexpr uint8_t kSecondIsSource = 0x40;  // the repair is asked for the second volume
constexpr uint8_t kGapAfterFirst = 0x80;   // the volume behind the first is missing

constexpr std::string_view kVolumeSeparator = "<ZEKO-VOL>";
constexpr size_t kMostVolumes = 3;

}  // namespace zeko::fuzz
