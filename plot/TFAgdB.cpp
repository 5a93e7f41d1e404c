/*
 * Builds the fixed-size dialog for the dB scale factor. It offers a percentage field, starting at
 * 100, with a spin control, a "%" sign and an OK button. The magnitude window runs it modally and
 * passes the field's text to Rescale.
 */
#include "TFAgdB.h"

#include "PlotLook.h"
#include "UpDown.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TFAgdB::TFAgdB(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Redéfinir l'échelle des dB"));
    setFont(Plot::PlotFont());
    setFixedSize(429, 116);
    move(276, 165);

    EdfactAgdB = new QLineEdit("100", this);
    EdfactAgdB->setGeometry(200, 32, 41, 21);
    UpDown1 = new Plot::UpDown(EdfactAgdB, 5, 1000, 5, 100, this);
    UpDown1->setGeometry(241, 32, 16, 21);
    Label1 = new QLabel("%", this);
    QFont big = Plot::PlotFont();
    big.setPixelSize(19);
    Label1->setFont(big);
    Label1->move(272, 32);
    Label2 = new QLabel(tr("Facteur d'agrandissement / réduction"), this);
    Label2->move(8, 32);
    // The label starts at x 8 and the field at x 200. Minus a 4-pixel gap, the text gets 188
    // pixels.
    Plot::FitWidth(Label2, 200 - 8 - 4); // clear of the box
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
    BitBtn1->setGeometry(144, 80, 113, 25);
    // As the default button, OK is pressed by Enter in the field.
    BitBtn1->setDefault(true);

    connect(BitBtn1, &QPushButton::clicked, this, &TFAgdB::BitBtn1Click);
}

TFAgdB::~TFAgdB() = default;

// The caller reads the factor however the dialog was closed: OK only closes it.
void TFAgdB::BitBtn1Click() { accept(); }
