#pragma once
// Radio buttons in a frame, one of them chosen: the schematic's switch (side
// by side), the phase unit (one under the other).
#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

namespace Plot {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(int count, QWidget* parent);

    // The chosen item, or -1 when none is.
    int ItemIndex() const;
    // Chooses an item without reporting a click.
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;
    // Columns of items, filled top to bottom; one per item unless set.
    void SetColumns(int columns);

signals:
    // A click of the user on an item (also on the one already chosen).
    void itemClicked(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Arrange();
    QButtonGroup* group;
    int columns;
};

} // namespace Plot
