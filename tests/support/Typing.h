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
        // QTest's key clicks know ASCII only; µ, μ and Ω come as a keyboard
        // layout gives them, a key event that carries the character.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(box, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}
