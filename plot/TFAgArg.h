#pragma once
// Dialog of the phase scale factor.
#include <QDialog>

class TFAgArg : public QDialog {
    Q_OBJECT
public:
    explicit TFAgArg(QWidget* parent = nullptr);
};

extern TFAgArg* FAgArg;
