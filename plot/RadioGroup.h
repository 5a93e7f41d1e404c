#pragma once
// Radio buttons side by side in a frame, one of them chosen: the schematic's
// switch, the phase unit.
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

signals:
    // A click of the user on an item (also on the one already chosen).
    void itemClicked(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QButtonGroup* group;
};

} // namespace Plot
