#include "TFAgArg.h"

TFAgArg* FAgArg = nullptr;

TFAgArg::TFAgArg(QWidget* parent) : QDialog(parent) { setWindowTitle("Echelle des phases"); }
