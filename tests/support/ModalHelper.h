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
};

// Every modal dialog that appears while the returned watch lives is accepted.
inline std::shared_ptr<ModalWatch> AcceptModals() {
    auto watch = std::make_shared<ModalWatch>();
    auto* timer = new QTimer;
    timer->setInterval(5);
    std::weak_ptr<ModalWatch> weak = watch;
    QObject::connect(timer, &QTimer::timeout, [timer, weak] {
        auto w = weak.lock();
        if (!w) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            w->text = box->text();
            ++w->seen;
            if (QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
                b->click();
            else
                box->accept();
        }
    });
    timer->start();
    return watch;
}
