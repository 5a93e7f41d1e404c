// tonestack-cli: the tone stack's response and plots from the command line.
#include "Netlist.h"
#include "NetlistReader.h"
#include "Options.h"
#include "Response.h"
#include "ToleranceCommand.h"
#include "FitCommand.h"
#include "TransferCommand.h"
#include "SoundCommand.h"
#ifdef TONESTACK_WITH_PLOT
#include "PlotCommand.h"
#include "PrintCommand.h"
#endif
#include "DrawingProgram.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {

// Output that could not be written (a full disk, a closed pipe) is a
// failure, whatever was computed: a table cut short must not look whole to a
// script. `why` is the errno of the failed write, 0 when it is not known.
int OutputFailed(const std::string& who, int why) {
    // With errno 0 no cause is known, so a plain "write error" is printed in place of the system's
    // text.
    std::cerr << who << ": standard output: " << (why ? std::strerror(why) : "write error") << '\n';
    // Exit status 2, the same that usage errors give, so a script sees a failure whether the
    // options or the output were at fault.
    return 2;
}

// Writes a command's whole output, its failure with the system's reason.
int Emit(const std::string& text, const std::string& command) {
    // Flushes what was already sent through std::cout so that it cannot come after this text,
    // which goes straight to stdout.
    std::cout.flush();
    // Cleared so that an errno left over from earlier calls is not reported as the reason this
    // write failed.
    errno = 0;
    // The write counts only if fwrite took every byte and the flush then succeeded; a short fwrite
    // means fflush is never called.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    return written ? 0 : OutputFailed("tonestack-cli " + command, errno);
}

int Run(int argc, char** argv) {
    // The program's own name is dropped, so args[0] is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << Cli::MainHelp();
        // No arguments at all prints the help but exits with 2, since no command was given; an
        // explicit help request exits with 0.
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "tonestack-cli " << TONESTACK_VERSION << '\n';
        return 0;
    }
    const std::string command = args[0];
    // The command word is removed so that each parser sees only its own options.
    args.erase(args.begin());
    try {
        bool help = false;
        if (command == "response") {
            const auto o = Cli::ParseResponse(args, help);
            if (help) {
                std::cout << Cli::ResponseHelp();
                return 0;
            }
            // Built in full first so that nothing reaches stdout if anything fails.
            std::ostringstream out;
            Cli::PrintResponse(o, out);
            return Emit(out.str(), command);
        }
        if (command == "family") {
            const auto o = Cli::ParseFamily(args, help);
            if (help) {
                std::cout << Cli::FamilyHelp();
                return 0;
            }
            std::ostringstream out;
            Cli::PrintFamily(o, out);
            return Emit(out.str(), command);
        }
        if (command == "netlist") {
            const auto o = Cli::ParseNetlist(args, help);
            if (help) {
                std::cout << Cli::NetlistHelp();
                return 0;
            }
            std::string text;
            try {
                if (o.network) {
                    // At least as many points per decade as the columns, as the default network's deck.
                    const long double decades = std::log10(o.range.to / o.range.from);
                    const long double perDecade = std::ceil((o.range.columns + 1e-6L) / decades);
                    // Written as a negation so that an infinite count, which a range of zero
                    // decades gives, and NaN also fail here before the cast to int.
                    if (!(perDecade <= 1e6L))
                        throw Netlist::Unwritable("--to: too close to --from for a sweep by decades");
                    return Emit(NetlistReader::Deck(*o.network, static_cast<double>(o.range.from),
                                                    static_cast<double>(o.range.to), static_cast<int>(perDecade)),
                                command);
                }
                text = Netlist::Text(o.circuit, o.range.from, o.range.to, o.range.columns,
                                     o.columnsExact ? Netlist::Analysis::Columns : Netlist::Analysis::Decades);
            } catch (const Netlist::Unwritable& e) {
                std::cerr << "tonestack-cli netlist: " << e.what() << '\n';
                return 2;
            }
            return Emit(text, command);
        }
        if (command == "poles" || command == "coefficients") {
            const auto o = Cli::ParseTransfer(args, help);
            if (help) {
                std::cout << (command == "poles" ? Cli::PolesHelp() : Cli::CoefficientsHelp());
                return 0;
            }
            std::ostringstream out;
            if (command == "poles")
                Cli::PrintPoles(o, out);
            else
                Cli::PrintCoefficients(o, out);
            return Emit(out.str(), command);
        }
        if (command == "tolerance") {
            const auto o = Cli::ParseTolerance(args, help);
            if (help) {
                std::cout << Cli::ToleranceHelp();
                return 0;
            }
            std::ostringstream out;
            Cli::PrintTolerance(o, out);
            return Emit(out.str(), command);
        }
        if (command == "sensitivity") {
            const auto o = Cli::ParseSensitivity(args, help);
            if (help) {
                std::cout << Cli::SensitivityHelp();
                return 0;
            }
            std::ostringstream out;
            Cli::PrintSensitivity(o, out);
            return Emit(out.str(), command);
        }
        if (command == "fit") {
            const auto o = Cli::ParseFit(args, help);
            if (help) {
                std::cout << Cli::FitHelp();
                return 0;
            }
            std::ostringstream out;
            Cli::PrintFit(o, out);
            return Emit(out.str(), command);
        }
        if (command == "render") {
            const auto o = Cli::ParseRender(args, help);
            if (help) {
                std::cout << Cli::RenderHelp();
                return 0;
            }
            // render and impulse write their own files, so nothing passes through Emit and success
            // is 0.
            Cli::RunRender(o);
            return 0;
        }
        if (command == "impulse") {
            const auto o = Cli::ParseImpulse(args, help);
            if (help) {
                std::cout << Cli::ImpulseHelp();
                return 0;
            }
            Cli::RunImpulse(o);
            return 0;
        }
        if (command == "networks") {
            if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
                std::cout << Cli::NetworksHelp();
                return 0;
            }
            // networks has no parser: no argument lists every network, and one argument prints
            // that network.
            if (args.size() > 1) throw Cli::UsageError("one network at most (see --help)");
            std::ostringstream out;
            if (args.empty())
                Cli::PrintNetworks(out);
            else
                Cli::PrintNetwork(args[0], out);
            return Emit(out.str(), command);
        }
        if (command == "circuit") {
            const auto o = Cli::ParseCircuit(args, help);
            if (help) {
                std::cout << Cli::CircuitHelp();
                return 0;
            }
            return Emit(CircuitFile::Write(o.texts), command);
        }
        if (command == "plot") {
            const auto o = Cli::ParsePlot(args, help);
            if (help) {
                std::cout << Cli::PlotHelp();
                return 0;
            }
#ifdef TONESTACK_WITH_PLOT
            return Cli::RunPlot(o, argc, argv);
#elif defined(TONESTACK_DRAW_FROM_BINDIR)
            (void)o; // checked here, so that a usage error costs no toolkit
            return Cli::RunDrawingProgram(argv, command);
#else
            std::cerr << "tonestack-cli: plot: this build has no plot windows\n";
            return 1;
#endif
        }
        if (command == "print") {
            const auto o = Cli::ParsePrint(args, help);
            if (help) {
                std::cout << Cli::PrintHelp();
                return 0;
            }
#ifdef TONESTACK_WITH_PLOT
            return Cli::RunPrint(o, argc, argv);
#elif defined(TONESTACK_DRAW_FROM_BINDIR)
            (void)o; // checked here, so that a usage error costs no toolkit
            return Cli::RunDrawingProgram(argv, command);
#else
            std::cerr << "tonestack-cli: print: this build has no plot windows\n";
            return 1;
#endif
        }
        // The unknown word goes through Cli::Echo before it is printed, as the paths in other
        // messages do.
        std::cerr << "tonestack-cli: unknown command '" << Cli::Echo(command)
                  << "' (response, family, netlist, networks, poles, coefficients, tolerance, sensitivity, fit, render,"
                     " impulse, plot, print or circuit; see --help)\n";
        return 2;
    } catch (const Cli::UsageError& e) {
        std::cerr << "tonestack-cli " << command << ": " << e.what() << '\n';
        return 2;
    }
}

} // namespace

int main(int argc, char** argv) {
#ifdef TONESTACK_WITH_PLOT
    // Handed over by tonestack-cli, or started by hand: either way the
    // programs this one starts (the picture reader) are no hand-over.
    ::unsetenv(Cli::HandOverMark);
#endif
    // Run's status is kept unless the final flush below fails.
    const int status = Run(argc, argv);
    // What the commands wrote themselves (help texts, the pictures' names).
    errno = 0;
    std::cout.flush();
    // Also catches a bad std::cout state left by any earlier write outside Emit, such as a help
    // text cut short by a closed pipe, and turns even a successful Run into status 2.
    const bool written = std::cout.good() && std::fflush(stdout) == 0;
    return written ? status : OutputFailed("tonestack-cli", errno);
}
