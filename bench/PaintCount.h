#pragma once
// Counts the paint events a widget receives, as an event filter: the benches
// wait for or measure the copy of a plot to its window with it.
#include <QEvent>
#include <QObject>

class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
