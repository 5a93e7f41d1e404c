#pragma once
// Dialog of the phase unit, degrees or radians.
#include <QDialog>

class TFmode : public QDialog {
    Q_OBJECT
public:
    explicit TFmode(QWidget* parent = nullptr);
};

extern TFmode* Fmode;
