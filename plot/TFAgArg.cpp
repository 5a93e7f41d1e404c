/*
 * Builds the fixed-size dialog for the phase scale factor. It offers a percentage field with a
 * spin control, a "%" sign and an OK button. The caller runs it modally and then reads the text of
 * EdfactAgArg, which starts at 100.
 */
#include "TFAgArg.h"

#include "PlotLook.h"
#include "UpDown.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TFAgArg::TFAgArg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Echelle des phases"));
    setFont(Plot::PlotFont());
    setFixedSize(330, 132);
    move(297, 200);

    EdfactAgArg = new QLineEdit("100", this);
    EdfactAgArg->setGeometry(200, 44, 49, 21);
    UpDown1 = new Plot::UpDown(EdfactAgArg, 5, 1000, 5, 100, this);
    UpDown1->setGeometry(249, 44, 16, 21);
    Label1 = new QLabel(tr("Facteur d'agrandissement / réduction"), this);
    Label1->move(12, 48);
    // The label begins at x 12 and the field at x 200. With a 4-pixel gap this leaves 184 pixels
    // for the text.
    Plot::FitWidth(Label1, 200 - 12 - 4); // clear of the box
    StaticText1 = new QLabel("%", this);
    QFont big = Plot::PlotFont();
    big.setPixelSize(19);
    StaticText1->setFont(big);
    StaticText1->setGeometry(268, 44, 19, 28);
    // Making OK the default button lets Enter in the field close the dialog.
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
    BitBtn1->setGeometry(124, 84, 73, 25);
    BitBtn1->setDefault(true);

    connect(BitBtn1, &QPushButton::clicked, this, &TFAgArg::BitBtn1Click);
}

TFAgArg::~TFAgArg() = default;

// The caller reads the factor however the dialog was closed: OK only closes it.
void TFAgArg::BitBtn1Click() { accept(); }
