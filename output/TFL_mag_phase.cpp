#include "TFL_mag_phase.h"

TFL_mag_phase* FL_mag_phase = nullptr;

TFL_mag_phase::TFL_mag_phase(QWidget* parent) : QWidget(parent) { setWindowTitle("Magnitude et phase"); }
