#pragma once
// Dialog of the dB scale factor, a percentage of the scale in force.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace Plot {
class UpDown;
}

class TFAgdB : public QDialog {
    Q_OBJECT
public:
    explicit TFAgdB(QWidget* parent = nullptr);
    ~TFAgdB() override;

    QLineEdit* EdfactAgdB;
    Plot::UpDown* UpDown1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* BitBtn1;

    void BitBtn1Click();
};

