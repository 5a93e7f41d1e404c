#pragma once
#include "Options.h"
#include "PlotScene.h"

#include <QImage>
#include <QtMessageHandler>

#include <optional>
#include <string>

namespace Cli {

// Writes magnitude.png and phase.png as the program shows them right after a
// confirmation of that range and circuit. Returns the exit status.
int RunPlot(const PlotOptions& o, int argc, char** argv);

// Draws and writes the pictures of RunPlot once the application exists.
int DrawPlots(const PlotOptions& o);

// The model as the program has it right after a
// confirmation of that range and circuit, both plots at the size of the
// options. No window is made: the pictures are drawn from the scenes.
void DrawAsConfirmed(const PlotOptions& o);

// Both plots at the size the merge gives them, their axes otherwise kept.
void SizeBoth(int width, int height);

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

struct PlotScenes {
    Render::PlotScene magnitude, phase;
};
// The two plots' scenes as the windows show them after DrawAsConfirmed: the
// pictures and the title block of the options over the magnitude plot, as
// the legend menu and the title block editor's OK with its settings left
// alone put them, and each window's status bar.
PlotScenes ScenesOf(const PlotOptions& o, const OverlayPictures& pictures);

} // namespace Cli
