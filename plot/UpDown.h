#pragma once
// Up-down arrows attached to an edit box: each click steps a position within
// [minimum, maximum] (no wrap-around) and writes it into the box as plain
// digits. A number typed into the box is where the next step starts from.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace Plot {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* associate, int minimum, int maximum, int increment, int position, QWidget* parent);

    int Position() const { return position; }
    void SetPosition(int p); // clamped; written into the box
    void StepUp();
    void StepDown();

    QToolButton* UpButton() const { return up; }
    QToolButton* DownButton() const { return down; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Step(int delta);
    QLineEdit* associate;
    int minimum, maximum, increment, position;
    QToolButton* up;
    QToolButton* down;
};

} // namespace Plot
