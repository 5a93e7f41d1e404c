#pragma once
// Dialog of a new frequency range. OK is its only way out; it is accepted only
// when both bounds make a range the plots can draw. It opens on the range in
// force, and a refused bound leaves it open with that bound selected.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFSelFreq : public QDialog {
    Q_OBJECT
public:
    explicit TFSelFreq(QWidget* parent = nullptr);
    ~TFSelFreq() override;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* BTbornes;

    void BTbornesClick();

protected:
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void reject() override;
};

