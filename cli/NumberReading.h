#pragma once
// The values of the options: numbers with or without an SI suffix.
#include "NumberText.h"

#include <optional>
#include <string>
#include <string_view>

namespace Cli {

// A number in plain or exponent notation, or with an SI suffix (250p, 47n, 1M;
// micro as u, µ or μ), 0 or within the doubles' range.
std::optional<long double> ParseValue(const std::string& text);

// The same reading with its refusal, which the option parser words as syntax
// or range.
NumberText::Reading ReadValue(std::string_view text);

} // namespace Cli
