#include "TFSelFreq.h"

TFSelFreq* FSelFreq = nullptr;

TFSelFreq::TFSelFreq(QWidget* parent) : QDialog(parent) { setWindowTitle("Modifier la plage de fréquences"); }
