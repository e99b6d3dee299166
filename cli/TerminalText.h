// Text from archives on its way to a terminal. Names may carry escape sequences that would
// retitle the terminal, clear it or hide what follows; they are shown escaped instead, the
// way `ls -b` shows them.
#pragma once

#include <string>
#include <string_view>

namespace zeko::cli {

// C0 and C1 control characters, DEL, the characters that reorder text direction and bytes
// that are not UTF-8 become C escapes (\n, \t, ...) or three-digit octal escapes (\033);
// a backslash becomes "\\". Line breaks stay as they are when keepLineBreaks is set.
std::string EscapeControls(std::string_view text, bool keepLineBreaks = false);

}  // namespace zeko::cli
