#include "TFLegend.h"

TFLegend* FLegend = nullptr;

TFLegend::TFLegend(QWidget* parent) : QWidget(parent) { setWindowTitle("Editer le cartouche"); }
