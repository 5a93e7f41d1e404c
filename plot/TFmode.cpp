#include "TFmode.h"

TFmode* Fmode = nullptr;

TFmode::TFmode(QWidget* parent) : QDialog(parent) { setWindowTitle("Choisir le mode"); }
