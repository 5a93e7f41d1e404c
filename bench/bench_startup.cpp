// The program's start as main.cpp makes it, up to the range window on screen,
// timed from the launch stamp the calling script puts in TONESTACK_LAUNCH_NS
// (nanoseconds since the epoch, taken just before the launch). With the
// argument "windows" it goes on as a user would, confirming the range and
// opening the schematic and the phase plot, and reports the memory the
// process then holds. Run by startup_memory.sh.
#include "Application.h"
#include "TFC_trans.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFSchema.h"

#include "PaintCount.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Events are handled until the window has painted itself, or a few seconds pass.
bool UntilPainted(QWidget* w) {
    PaintCount count;
    w->installEventFilter(&count);
    QElapsedTimer waited;
    waited.start();
    while (count.paints == 0 && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    w->removeEventFilter(&count);
    return count.paints > 0;
}

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A line of /proc/self/status, in kB.
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const bool windows = argc > 1 && std::strcmp(argv[1], "windows") == 0;
    const char* launch = std::getenv("TONESTACK_LAUNCH_NS");

    // As main.cpp does.
    QApplication app(argc, argv);
    QApplication::setApplicationName("tonestack");
    Application::LoadFrenchTranslations();
    const Application::Program program(false);
    TFC_trans* const FC_trans = program.Range();
    TFL_module* const FL_module = program.Magnitude();
    TFL_phase* const FL_phase = program.Phase();
    TFSchema* const FSchema = program.Schema();
    FC_trans->show();
    if (!UntilPainted(FC_trans)) {
        std::fprintf(stderr, "the range window did not paint\n");
        return 1;
    }
    if (launch) std::printf("range window painted %.1f ms after launch\n", (NowNs() - std::atoll(launch)) / 1e6);
    std::printf("range window open: VmRSS %ld kB\n", StatusKb("VmRSS:"));

    if (windows) {
        FC_trans->BTbornesClick();
        if (!UntilPainted(FL_module)) return 1;
        FL_module->SCHEMA1Click();
        if (!UntilPainted(FSchema)) return 1;
        QApplication::processEvents();
        std::printf("range, magnitude and schematic windows open: VmRSS %ld kB\n", StatusKb("VmRSS:"));
        // The phase plot takes the magnitude plot's place on the screen.
        FL_module->Phase1Click();
        if (!UntilPainted(FL_phase)) return 1;
        QApplication::processEvents();
        std::printf("range, phase and schematic windows open: VmRSS %ld kB; peak VmHWM %ld kB\n", StatusKb("VmRSS:"),
                    StatusKb("VmHWM:"));
    }
    return 0;
}
