// Own overprint definitions: which character a pair of overprinted characters
// becomes. One definition a line: the pair as converted (two characters), then
// the result text (the rest of the line, possibly empty or longer).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wp1 {

// The result of the first line whose pair (its first two characters, the whole
// line when shorter) equals converted exactly; nothing when no line matches.
std::optional<std::u16string> MatchOwnDefinition(const std::vector<std::u16string>& lines,
                                                 std::u16string_view converted);

}  // namespace wp1
