#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace Plot {

RadioGroup::RadioGroup(int count, QWidget* parent) : QGroupBox(parent), group(new QButtonGroup(this)) {
    for (int i = 0; i < count; ++i) group->addButton(new QRadioButton(this), i);
    connect(group, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::ItemIndex() const { return group->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
    const QSignalBlocker quiet(group);
    if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

QRadioButton* RadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(group->button(index)); }

void RadioGroup::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    // Items in columns side by side, each centred in its cell.
    const auto items = group->buttons();
    if (items.isEmpty()) return;
    const int cell = (width() - 4) / static_cast<int>(items.size());
    for (int i = 0; i < items.size(); ++i) {
        QAbstractButton* b = group->button(i);
        const QSize hint = b->sizeHint();
        const int w = std::min(hint.width(), cell);
        const int h = std::min(hint.height(), height() - 4);
        b->setGeometry(2 + i * cell + (cell - w) / 2, (height() - h) / 2, w, h);
    }
}

} // namespace Plot
