#pragma once
// Dialog of the phase scale factor, a percentage of the scale in force.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace Plot {
class UpDown;
}

class TFAgArg : public QDialog {
    Q_OBJECT
public:
    explicit TFAgArg(QWidget* parent = nullptr);
    ~TFAgArg() override;

    QLineEdit* EdfactAgArg;
    Plot::UpDown* UpDown1;
    QLabel* Label1;
    QLabel* StaticText1;
    QPushButton* BitBtn1;

    void BitBtn1Click();
};

