#pragma once
// Accepts the next modal dialog (a message box) while the code under test waits
// in its exec(), and keeps its text for the test to check.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

struct ModalWatch {
    QString text;  // the message box's text, empty if none came
    int seen = 0;  // how many were accepted
    // Looks for the dialog. A member, so that it stops and goes away with the
    // watch: a timer of its own would outlive the test that asked for it.
    QTimer timer;
};

// Every modal dialog that appears while the returned watch lives is accepted.
inline std::shared_ptr<ModalWatch> AcceptModals() {
    auto watch = std::make_shared<ModalWatch>();
    watch->timer.setInterval(5);
    // The connection dies with the timer, hence with the watch: w cannot dangle.
    ModalWatch* w = watch.get();
    QObject::connect(&watch->timer, &QTimer::timeout, [w] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            w->text = box->text();
            ++w->seen;
            if (QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
                b->click();
            else
                box->accept();
        }
    });
    watch->timer.start();
    return watch;
}
