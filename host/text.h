// Text from outside made safe to print: the sanitiser every message that
// quotes a file name, an archive entry or an option's value goes through.
#pragma once

#include <string>

namespace host {

// Text from outside (a file name, an archive's entry name) made safe to
// print to a terminal or standard error: every control character, C0
// (0x00-0x1F), DEL and C1 (0x80-0x9F, as a byte of its own or encoded as
// UTF-8 U+0080-U+009F), becomes '?'; with keepLineBreaks a "\n" stays.
// Other bytes stay as they are, valid UTF-8 or not.
std::string PrintableText(const std::string& text, bool keepLineBreaks = false);
}  // namespace host
