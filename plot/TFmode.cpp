#include "TFmode.h"

#include "Model.h"

#include "PlotState.h"
#include "PlotLook.h"
#include "RadioGroup.h"
#include "TFL_phase.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>


TFmode::TFmode(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Choisir le mode"));
    // A title bar without buttons: the unit is chosen with OK, nothing else.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(Plot::PlotFont());
    setFixedSize(235, 131);
    move(320, 186);

    RadioGroup1 = new Plot::RadioGroup(2, this);
    RadioGroup1->setTitle(" ");
    RadioGroup1->Item(0)->setText(tr("Degrés"));
    RadioGroup1->Item(1)->setText("Radians");
    RadioGroup1->SetColumns(1);
    RadioGroup1->setGeometry(36, 12, 157, 93);
    // OK lies over the right part of the group's frame: created after it, so on top.
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
    BitBtn1->setGeometry(128, 48, 57, 29);
    BitBtn1->setDefault(true);
    BitBtn1->raise();

    connect(BitBtn1, &QPushButton::clicked, this, &TFmode::BitBtn1Click);
    FormCreate();
}

TFmode::~TFmode() = default;

void TFmode::FormCreate() { RadioGroup1->SetItemIndex(0); }

void TFmode::Onshow() {
    Old_mode = RadioGroup1->ItemIndex();
    // Only a change confirmed in this showing calls for a conversion.
    ModeChanged = false;
}

void TFmode::BitBtn1Click() {
    const int item = RadioGroup1->ItemIndex();
    Model::Change c;
    c.radians = item == 1;
    Model::Apply(c);
    ModeChanged = item != Old_mode;
    accept();
}

void TFmode::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show is the window manager restoring the window, not a new showing.
    if (!e->spontaneous()) Onshow();
}

void TFmode::closeEvent(QCloseEvent* e) { e->ignore(); }

void TFmode::reject() {}
