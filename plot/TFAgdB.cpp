#include "TFAgdB.h"

TFAgdB* FAgdB = nullptr;

TFAgdB::TFAgdB(QWidget* parent) : QDialog(parent) { setWindowTitle("Redéfinir l'échelle des dB"); }
