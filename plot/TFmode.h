#pragma once
// Dialog of the phase unit, degrees or radians. OK is its only way out.
#include <QDialog>

class QPushButton;
namespace Plot {
class RadioGroup;
}

class TFmode : public QDialog {
    Q_OBJECT
public:
    explicit TFmode(QWidget* parent = nullptr);
    ~TFmode() override;

    Plot::RadioGroup* RadioGroup1;
    QPushButton* BitBtn1;
    int Old_mode = 0;
    // The last confirmation chose another item than the one selected when the
    // dialog was shown.
    bool ModeChanged = false;

    void FormCreate();
    void Onshow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void reject() override;
};

