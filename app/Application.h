#pragma once
// Program start and end: the ten windows, created once in a fixed order, and
// the error box that reports a value that does not convert.
#include <QString>

#include <optional>
#include <string>

class History;
class QWidget;
class TFAgArg;
class TFAgdB;
class TFC_trans;
class TFL_mag_phase;
class TFL_module;
class TFL_phase;
class TFLegend;
class TFSchema;
class TFSelFreq;
class TFmode;
namespace Plot {
class Windows;
}

namespace Application {

// The program's windows: made hidden, in a fixed order, on a computation put
// back to its start state, wired to each other, and deleted with the program.
// The range window is the main one: ShowFirst shows it.
class Program {
public:
    // readDescription: the program was started with an argument, which asks
    // for the description file beside the program.
    explicit Program(bool readDescription = false);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the range window and, when the first argument names a circuit file
    // (FILE.tonestack), confirms the file's range with its circuit and shows
    // the magnitude window over it; a file refused is said in a message box.
    void ShowFirst(int argc, const char* const* argv);

    // Ends the program: no more painting, then the event loop stops.
    void Terminate();

    TFC_trans* Range() const { return range; }
    // The plots and their dialogs.
    const Plot::Windows& Plots() const { return *plots; }
    TFL_module* Magnitude() const;
    TFL_phase* Phase() const;
    TFAgdB* GainScale() const;
    TFAgArg* PhaseScale() const;
    TFmode* PhaseUnit() const;
    TFSelFreq* RangeDialog() const;
    TFL_mag_phase* Merged() const { return merged; }
    TFLegend* TitleBlock() const { return titleBlock; }
    TFSchema* Schema() const { return schema; }
    // The user's changes, undone and redone, and the circuit's file.
    History& Changes() const { return *history; }

private:
    void Connect();

    TFC_trans* range;
    Plot::Windows* plots;
    TFL_mag_phase* merged;
    TFLegend* titleBlock;
    TFSchema* schema;
    History* history;
};

// The standard error box, over the active window (TypedText::ShowError, for
// the callers that already speak to the application).
void ShowError(const QString& message);

// What the program prints instead of opening its windows when its first
// argument is --help, -h or --version; nothing for any other argument, which
// asks for the description file as always.
std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv);

// Qt's own French texts for the standard dialogs and message boxes.
void LoadFrenchTranslations();

// What --lang asked for, taken out of the arguments so that the rest reads
// as it always has.
struct LanguageArgument {
    std::string language; // "fr" or "en"; empty when not asked
    std::string error;    // the one line that refuses the argument, if it is
};
LanguageArgument TakeLanguage(int& argc, char** argv);

// The windows' language: "en" or "fr", or empty for the one remembered from
// the menu (French when none was). French whatever the system's locale: the
// program's texts are written in French. A second call replaces the first.
void UseLanguage(const QString& language);

// The language remembered for the next start, and the one the windows speak.
void RememberLanguage(const QString& language);
QString Language();

} // namespace Application
