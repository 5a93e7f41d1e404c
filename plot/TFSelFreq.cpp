#include "TFSelFreq.h"

#include "Model.h"
#include "PlotLook.h"
#include "Sweep.h"
#include "TFL_module.h"
#include "TypedText.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TFSelFreq::TFSelFreq(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Modifier la plage de fréquences"));
    // A title bar without buttons: the range is left with OK, nothing else.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(Plot::PlotFont());
    setFixedSize(340, 176);
    move(200, 116);

    GroupBox1 = new QGroupBox(tr("Plage de fréquences"), this);
    GroupBox1->setGeometry(36, 16, 249, 149);
    Label1 = new QLabel(tr("Borne inférieure"), GroupBox1);
    Label1->move(8, 36);
    Edit1 = new QLineEdit("1", GroupBox1);
    Edit1->setGeometry(112, 32, 89, 21);
    Label3 = new QLabel("Hz", GroupBox1);
    Label3->move(208, 36);
    Label2 = new QLabel(tr("Borne supérieure"), GroupBox1);
    Label2->move(8, 68);
    Edit2 = new QLineEdit("100000", GroupBox1);
    Edit2->setGeometry(112, 64, 89, 21);
    Label4 = new QLabel("Hz", GroupBox1);
    Label4->move(208, 68);
    BTbornes = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", GroupBox1);
    BTbornes->setGeometry(72, 112, 105, 25);
    BTbornes->setDefault(true);

    connect(BTbornes, &QPushButton::clicked, this, &TFSelFreq::BTbornesClick);
}

TFSelFreq::~TFSelFreq() = default;

void TFSelFreq::BTbornesClick() {
    // Everything is checked before the range changes, so a refused pair leaves
    // the plots exactly as they were.
    const NumberText::Reading lower = TypedText::ReadFloat(Edit1->text());
    const NumberText::Reading upper = TypedText::ReadFloat(Edit2->text());
    QString refusal;
    if (lower.refusal != NumberText::Refusal::None)
        refusal = TypedText::Refused(lower, Edit1->text());
    else if (upper.refusal != NumberText::Refusal::None)
        refusal = TypedText::Refused(upper, Edit2->text());
    else
        refusal = TypedText::BoundsRefusal(lower.value, upper.value);
    if (refusal.isEmpty()) {
        // Values the network takes one by one can still overflow it somewhere
        // in the new range: the model tries every column of the plot first.
        Model::Change c;
        c.range = Model::Range{lower.value, upper.value};
        c.fit = true;
        if (const Model::Outcome o = Model::Apply(c); o.overflowAt) refusal = TypedText::Overflow(*o.overflowAt);
    }
    if (!refusal.isEmpty()) {
        done(QDialog::Rejected);
        TypedText::ShowError(refusal);
        return;
    }
    accept();
}

void TFSelFreq::closeEvent(QCloseEvent* e) { e->ignore(); }

void TFSelFreq::reject() {}
