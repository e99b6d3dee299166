// What a source in which no RAR header was found may be instead, so that the log can say so
// in plain words.
#pragma once

#include <optional>
#include <string>

namespace zeko {

class CFileEx;

// The name of the archive or compression format whose signature the source starts with
// (ZIP, 7-Zip, gzip, ...), if it is one the engine knows.
std::optional<std::u16string> ForeignFormatName(CFileEx &source);

}  // namespace zeko
