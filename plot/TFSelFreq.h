#pragma once
// Dialog of a new frequency range.
#include <QDialog>

class TFSelFreq : public QDialog {
    Q_OBJECT
public:
    explicit TFSelFreq(QWidget* parent = nullptr);
};

extern TFSelFreq* FSelFreq;
