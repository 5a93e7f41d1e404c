#pragma once
#include <cstddef>
#include <string>

namespace Cli {

// Text given by the user as it may be shown inside a one-line message: control
// characters escaped, and cut after `shown` characters with "...".
std::string Echo(const std::string& text, std::size_t shown = 40);

} // namespace Cli
