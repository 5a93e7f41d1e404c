#pragma once
// A fresh program for every test: its ten windows made, hidden, by the
// application object as the program makes them, and all of it gone after the
// test with the model put back to its start.
#include "Application.h"
#include "Model.h"
#include "PlotWindowsFixture.h"
#include "TFAgArg.h"
#include "TFAgdB.h"
#include "TFC_trans.h"
#include "TFL_mag_phase.h"
#include "TFL_module.h"
#include "TFL_phase.h"
#include "TFLegend.h"
#include "TFSchema.h"
#include "TFSelFreq.h"
#include "TFmode.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class ProgramFixture : public testing::Test, public PlotNames {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    // A fresh program in place of the one there is; readDescription as the
    // program given an argument.
    void Start(bool readDescription = false) {
        Stop();
        program = std::make_unique<Application::Program>(readDescription);
        FC_trans = program->Range();
        Name(program->Plots());
        FL_mag_phase = program->Merged();
        FLegend = program->TitleBlock();
        FSchema = program->Schema();
    }
    void Stop() {
        FC_trans = nullptr;
        Forget();
        FL_mag_phase = nullptr;
        FLegend = nullptr;
        FSchema = nullptr;
        program.reset();
        Model::Reset();
    }

    // The range window shown and its OK clicked with the boxes as they stand.
    void ConfirmStartRange() {
        FC_trans->show();
        QTest::mouseClick(FC_trans->BTbornes, Qt::LeftButton);
    }

    std::unique_ptr<Application::Program> program;
    TFC_trans* FC_trans = nullptr;
    TFL_mag_phase* FL_mag_phase = nullptr;
    TFLegend* FLegend = nullptr;
    TFSchema* FSchema = nullptr;
};

#include "PlotFixture.h"

// The plot windows after the range window's OK, in the whole program.
using ProgramPlotFixture = PlotFixtureOn<ProgramFixture>;
