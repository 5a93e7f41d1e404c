#pragma once
#include <string>

namespace Cli {

// The text of each command's --help, and of the tool's own.
std::string ResponseHelp();
std::string PlotHelp();
std::string PrintHelp();
std::string NetlistHelp();
std::string FamilyHelp();
std::string CircuitHelp();
std::string NetworksHelp();
std::string PolesHelp();
std::string CoefficientsHelp();
std::string RenderHelp();
std::string ImpulseHelp();
std::string ToleranceHelp();
std::string SensitivityHelp();
std::string FitHelp();
std::string MainHelp();

} // namespace Cli
