#pragma once
#include <stdexcept>

namespace Cli {

// A refused option: the message names the option and the value.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace Cli
