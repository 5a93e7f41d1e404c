#include "Netlist.h"

namespace Netlist {

std::string Text(long double, long double, int) { return {}; }

} // namespace Netlist
