#pragma once
// Replaces the text of a box as a user does: select all, erase, type. A long
// text comes pasted, as a user brings one: typed a key at a time it would take
// minutes.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

inline void TypeInto(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    if (text.size() > 100) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(box, text);
    }
}
