#include "TFSchema.h"

TFSchema* FSchema = nullptr;

TFSchema::TFSchema(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Schéma Tone Stack du Varnok interactif");
    setWindowFlag(Qt::Window);
}

void TFSchema::ResetControls() {}
