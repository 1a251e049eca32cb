// A Windows command line. A Windows program gets its arguments as one text
// that its C runtime splits again (CommandLineToArgvW's rules): blanks
// separate words, double quotes group them, and backslashes are literal
// except before a double quote. The flux reader is started that way on
// Windows; the quoting is plain text work, so it is tested everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wp1 {

// The word as the runtime will give it back: unchanged when it has no blank
// and no double quote, quoted otherwise (an empty word is "").
std::u16string QuoteWindowsArgument(std::u16string_view word);

// The words, each quoted as needed, joined by single spaces.
std::u16string WindowsCommandLine(const std::vector<std::u16string>& words);

}  // namespace wp1
