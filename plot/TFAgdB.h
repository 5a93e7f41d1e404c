#pragma once
// Dialog of the dB scale factor.
#include <QDialog>

class TFAgdB : public QDialog {
    Q_OBJECT
public:
    explicit TFAgdB(QWidget* parent = nullptr);
};

extern TFAgdB* FAgdB;
