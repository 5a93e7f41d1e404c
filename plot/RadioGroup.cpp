/*
 * Lays radio buttons out inside a group box by hand. The buttons carry ids 0 to count−1 in a
 * QButtonGroup, and that group reports user clicks as itemClicked. Arrange places every button
 * again whenever the box is resized or its column count changes. The columns fill top to bottom.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace Plot {

RadioGroup::RadioGroup(int count, QWidget* parent)
    : QGroupBox(parent), group(new QButtonGroup(this)), columns(std::max(count, 1)) {
    for (int i = 0; i < count; ++i) group->addButton(new QRadioButton(this), i);
    connect(group, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::ItemIndex() const { return group->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
    // Blocks the group's signals while the check changes. An index that has no button is ignored.
    const QSignalBlocker quiet(group);
    if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

QRadioButton* RadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(group->button(index)); }

void RadioGroup::SetColumns(int n) {
    // The same clamp as in the constructor, so zero or a negative count gives one column.
    columns = std::max(n, 1);
    Arrange();
}

void RadioGroup::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    Arrange();
}

void RadioGroup::Arrange() {
    const auto items = group->buttons();
    if (items.isEmpty()) return;
    const int count = static_cast<int>(items.size());
    // Rows are the item count divided by columns, rounded up. With 5 items in 2 columns there are
    // 3 rows. Items 0, 1 and 2 fill column 0, and items 3 and 4 fill column 1.
    const int rows = (count + columns - 1) / columns;
    // A 2-pixel margin on each side. The remaining width is split evenly between the columns.
    const int cell = (width() - 4) / columns;
    // One row (the switch, a frame hardly taller than a button): each item
    // centred in its cell. Several rows make a list: items lined up on the
    // left, in bands below the caption.
    const int top = rows == 1 ? 0 : fontMetrics().height();
    const int band = rows == 1 ? height() : (height() - top - 4) / rows;
    for (int i = 0; i < count; ++i) {
        QAbstractButton* b = group->button(i);
        const int column = i / rows, row = i % rows;
        const QSize hint = b->sizeHint();
        // In a list each button stays 8 pixels short of its cell, after its 6-pixel left indent.
        const int w = std::min(hint.width(), rows == 1 ? cell : cell - 8);
        const int h = std::min(hint.height(), rows == 1 ? height() - 4 : band);
        const int x = 2 + column * cell + (rows == 1 ? (cell - w) / 2 : 6);
        b->setGeometry(x, top + row * band + (band - h) / 2, w, h);
    }
}

} // namespace Plot
