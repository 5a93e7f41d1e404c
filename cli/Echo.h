#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace Cli {

// Text given by the user as it may be shown inside a one-line message: control
// characters escaped, and cut after `shown` characters with "...".
std::string Echo(const std::string& text, std::size_t shown = 40);

// The characters of `text`, nothing when it is not well-formed UTF-8.
std::optional<std::u32string> CodePoints(const std::string& text);

// Whether c is a control character: C0 and C1, and DEL.
bool IsControl(char32_t c);

} // namespace Cli
