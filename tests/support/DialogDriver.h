#pragma once
// Acts on a modal dialog of a given class while the code under test waits in
// its exec(): types into it and presses its buttons as a user would.
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

struct DialogWatch {
    int seen = 0; // dialogs acted on
    QTimer timer; // a member: it stops and goes away with the watch
};

// While the returned watch lives, `act` runs once on every modal dialog of
// class T that opens.
template <class T>
std::shared_ptr<DialogWatch> OnModal(std::function<void(T*)> act) {
    auto watch = std::make_shared<DialogWatch>();
    watch->timer.setInterval(5);
    DialogWatch* w = watch.get();
    // Guarded: a dialog made where the last one was destroyed (two boxes on the
    // stack one after the other) is a new one, not the one acted on.
    auto done = std::make_shared<QPointer<QWidget>>();
    QObject::connect(&watch->timer, &QTimer::timeout, [w, act, done] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) *done = nullptr;
        T* d = qobject_cast<T*>(modal);
        if (!d || done->data() == d) return;
        *done = d;
        ++w->seen;
        act(d);
    });
    watch->timer.start();
    return watch;
}
