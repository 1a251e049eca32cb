// The paragraph-closing fill removal done step by step with plain searches,
// exactly as the converter's steps read (and, as the converter does, with a
// delimiting blank where text after a removed run would join a control word):
// a reference for checking the converter's remembering searches in tests and
// fuzzers.
#pragma once

#include <string>

namespace wp1::test {

void ReferenceCloseParagraph(std::u16string& out, bool centre, bool right, char16_t mark);

}  // namespace wp1::test
