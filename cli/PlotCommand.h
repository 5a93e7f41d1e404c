#pragma once
#include "Options.h"

#include <QImage>
#include <QtMessageHandler>

#include <memory>
#include <optional>
#include <string>

class TFL_module;
class TFL_phase;
namespace Plot {
class Windows;
}

namespace Cli {

// Writes magnitude.png and phase.png as the program shows them right after a
// confirmation of that range and circuit. Returns the exit status.
int RunPlot(const PlotOptions& o, int argc, char** argv);

// The two plot windows, made as the program makes them (the phase window
// takes its size from the magnitude window), for as long as it lives.
struct PlotWindows {
    PlotWindows();
    ~PlotWindows();
    PlotWindows(const PlotWindows&) = delete;
    PlotWindows& operator=(const PlotWindows&) = delete;

    std::unique_ptr<Plot::Windows> plots;
    TFL_module* magnitude;
    TFL_phase* phase;
};

// Both plots painted as the program paints them right after a confirmation
// of that range and circuit, at the size of the options.
void DrawAsConfirmed(const PlotWindows& w, const PlotOptions& o);

// Qt's notes and the decoders' own lines on stderr (a headless machine
// without a runtime folder, libpng's complaint about a broken file) are not
// the tool's messages: while this lives, stderr goes nowhere and only Qt's
// critical and fatal messages reach the real one, so that a refusal stays the
// one line the tool writes after it.
class OthersMuted {
public:
    OthersMuted();
    ~OthersMuted();
    OthersMuted(const OthersMuted&) = delete;
    OthersMuted& operator=(const OthersMuted&) = delete;

private:
    QtMessageHandler before;
};

// The pictures of the options, read as the legend menu reads them.
struct OverlayPictures {
    QImage equation, schematic;
};

// Reads the options' pictures into `into`. Nothing when every given one was
// read; else the line that refuses the first that was not, naming the option,
// the file and the reader's reason. Needs the application.
std::optional<std::string> ReadPictures(const PlotOptions& o, OverlayPictures& into);

// The pictures and the title block of the options on the magnitude window,
// as the legend menu and the title block editor's OK put them.
void PutOverlays(const PlotWindows& w, const PlotOptions& o, const OverlayPictures& pictures);

} // namespace Cli
