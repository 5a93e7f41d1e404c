#pragma once
// Program start and end: the ten windows, created once in a fixed order, and
// the error box that reports a value that does not convert.
#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace Application {

// Puts the computation back to its start state and creates every window,
// hidden. The range window is the main one: the caller shows it.
// readDescription: the program was started with an argument, which asks for
// the description file beside the program.
void CreateForms(bool readDescription = false);

// Shows the range window and, when the first argument names a circuit file
// (FILE.tonestack), confirms the file's range with its circuit and shows the
// magnitude window over it; a file refused is said in a message box.
void ShowFirst(int argc, const char* const* argv);

// Deletes every window (the program's end; also lets tests start afresh).
void DestroyForms();

// Ends the program: no more painting, then the event loop stops.
void Terminate();

// The standard error box, over the active window (TypedText::ShowError, for
// the callers that already speak to the application).
void ShowError(const QString& message);

// What the program prints instead of opening its windows when its first
// argument is --help, -h or --version; nothing for any other argument, which
// asks for the description file as always.
std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv);

// Qt's own French texts for the standard dialogs and message boxes.
void LoadFrenchTranslations();

} // namespace Application
