#pragma once
// The interactive schematic: the potentiometers, component values and switch
// through which the user changes the circuit.
#include <QWidget>

class TFSchema : public QWidget {
    Q_OBJECT
public:
    explicit TFSchema(QWidget* parent = nullptr);

    // Back to the initial settings and texts.
    void ResetControls();
};

extern TFSchema* FSchema;
