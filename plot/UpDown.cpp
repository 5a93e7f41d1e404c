#include "UpDown.h"

#include "NumberText.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace Plot {

namespace {

QToolButton* Arrow(Qt::ArrowType type, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setArrowType(type);
    b->setFocusPolicy(Qt::NoFocus);
    // Held down, an arrow keeps stepping, as the keyboard's arrows do.
    b->setAutoRepeat(true);
    return b;
}

// Forwards the Up and Down keys of the box to the arrows.
class ArrowKeys : public QObject {
public:
    explicit ArrowKeys(UpDown* owner) : QObject(owner), arrows(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Up) {
                arrows->StepUp();
                return true;
            }
            if (key == Qt::Key_Down) {
                arrows->StepDown();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    UpDown* arrows;
};

} // namespace

UpDown::UpDown(QLineEdit* box, int lowest, int highest, int step, int start, QWidget* parent)
    : QWidget(parent), associate(box), minimum(lowest), maximum(highest), increment(step),
      position(std::clamp(start, lowest, highest)), up(Arrow(Qt::UpArrow, this)), down(Arrow(Qt::DownArrow, this)) {
    connect(up, &QToolButton::clicked, this, &UpDown::StepUp);
    connect(down, &QToolButton::clicked, this, &UpDown::StepDown);
    if (box) box->installEventFilter(new ArrowKeys(this));
}

void UpDown::SetPosition(int p) {
    position = std::clamp(p, minimum, maximum);
    // Plain digits: a thousands separator would not read back as a number.
    if (associate) associate->setText(QString::number(position));
}

void UpDown::StepUp() { Step(increment); }

void UpDown::StepDown() { Step(-increment); }

void UpDown::Step(int delta) {
    // The user may have typed a number since the last step: start from it.
    if (associate)
        if (const auto typed = NumberText::ReadInt(associate->text().toStdString()))
            position = std::clamp(*typed, minimum, maximum);
    // In long long: a step from near INT_MAX must not wrap around.
    SetPosition(static_cast<int>(std::clamp<long long>(static_cast<long long>(position) + delta, minimum, maximum)));
}

void UpDown::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The two arrows share the height, the upper one taking any odd pixel.
    const int upper = (height() + 1) / 2;
    up->setGeometry(0, 0, width(), upper);
    down->setGeometry(0, upper, width(), height() - upper);
}

} // namespace Plot
