// Copying between files, and where temporary files go.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "File.h"

namespace zeko {

// Copies count bytes from source's position to target's position in chunks of the buffer's
// size, inside the system where the files allow it, else through the buffer. Stops early,
// without padding, when the source delivers fewer bytes than asked.
uint64_t CopyData(std::span<uint8_t> buffer, CFile &source, CFile &target, uint64_t count);

// TMPDIR, else /tmp, ending in a delimiter.
std::u16string GetSystemTempDir();

}  // namespace zeko
