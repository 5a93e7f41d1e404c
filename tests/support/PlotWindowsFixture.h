#pragma once
// A fresh set of plot windows for every test, made as the program makes them
// (Plot::Windows), without the schematic or the output windows, and all of it
// gone after the test with the model put back to its start.
#include "Model.h"
#include "PlotWindows.h"
#include "TFAgArg.h"
#include "TFAgdB.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFSelFreq.h"
#include "TFmode.h"

#include <gtest/gtest.h>

#include <memory>

// The plot windows and their dialogs under the names the program gives them,
// for the fixtures that make them.
struct PlotNames {
    void Name(const Plot::Windows& w) {
        FL_module = w.magnitude;
        FL_phase = w.phase;
        FAgdB = w.gainScale;
        FAgArg = w.phaseScale;
        Fmode = w.phaseUnit;
        FSelFreq = w.rangeDialog;
    }
    void Forget() { *this = PlotNames{}; }

    TFL_module* FL_module = nullptr;
    TFL_phase* FL_phase = nullptr;
    TFAgdB* FAgdB = nullptr;
    TFAgArg* FAgArg = nullptr;
    TFmode* Fmode = nullptr;
    TFSelFreq* FSelFreq = nullptr;
};

class PlotWindowsFixture : public testing::Test, public PlotNames {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    // A fresh set of windows in place of the one there is.
    void Start() {
        Stop();
        Model::Reset();
        plots = std::make_unique<Plot::Windows>();
        Name(*plots);
    }
    void Stop() {
        Forget();
        plots.reset();
        Model::Reset();
    }

    // What the range window's OK does with its boxes as they stand at start
    // (10 Hz to 40 kHz), for the plots.
    void ConfirmStartRange() {
        Model::Confirm(10, 40000);
        FL_module->show();
        FL_module->raise();
        FL_module->activateWindow();
    }

    std::unique_ptr<Plot::Windows> plots;
};
