#pragma once
// The two plots in one picture.
#include <QWidget>

class TFL_mag_phase : public QWidget {
    Q_OBJECT
public:
    explicit TFL_mag_phase(QWidget* parent = nullptr);
};

extern TFL_mag_phase* FL_mag_phase;
