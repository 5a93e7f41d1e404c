#pragma once
// The title block as its editor hands it to the magnitude plot when confirmed.
#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

struct TitleBlockText {
    QString text;
    QFont font;
    Qt::Alignment alignment;
    QSize size;
    QColor background;
};
