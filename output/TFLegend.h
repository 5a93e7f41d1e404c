#pragma once
// Editor of the title block.
#include <QWidget>

class TFLegend : public QWidget {
    Q_OBJECT
public:
    explicit TFLegend(QWidget* parent = nullptr);
};

extern TFLegend* FLegend;
