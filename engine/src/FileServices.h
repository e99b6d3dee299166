// Copying between files and the place of the rebuilt archive.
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

// Creates a new, empty file with a unique name beginning "ZEKO" in tempDir (the system's
// temporary directory when empty) and returns its path. The file is created exclusively
// and left in place, so nobody can slip a file or link in under the name before the
// rebuild opens it. When no file can be created, the path is still unique but nothing exists
// there, and the rebuild's own open reports why.
std::u16string MakeTempFileName(const std::u16string &tempDir);

}  // namespace zeko
