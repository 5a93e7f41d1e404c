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
#include <QLocale>
#include <QPushButton>
#include <QStyle>

#include <cmath>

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

namespace {

// A bound as the boxes take it: a number as engineers write it (20k, 1meg),
// with no unit, a frequency having none of its own.
QString BoundRefusal(const NumberText::Reading& r, const QString& text, const char* bound) {
    if (r.refusal != NumberText::Refusal::None) return TypedText::Refused(r, text);
    if (r.unit != NumberText::Unit::None) return TypedText::NotHertz(QString::fromUtf8(bound), text);
    return {};
}

// A frequency in the box's notation: what it shows reads back the same.
QString BoundText(long double hz) {
    return QString::number(static_cast<double>(hz), 'g', 15).replace('.', QLocale::system().decimalPoint());
}

} // namespace

void TFSelFreq::showEvent(QShowEvent* e) {
    if (Model::RangeSet()) {
        Edit1->setText(BoundText(Model::p1));
        Edit2->setText(BoundText(Model::p2));
    }
    QDialog::showEvent(e);
}

void TFSelFreq::BTbornesClick() {
    // Everything is checked before the range changes, so a refused pair leaves
    // the plots exactly as they were.
    const NumberText::Reading lower = TypedText::ReadValue(Edit1->text());
    const NumberText::Reading upper = TypedText::ReadValue(Edit2->text());
    QString refusal = BoundRefusal(lower, Edit1->text(), "inférieure");
    QLineEdit* refused = Edit1;
    if (refusal.isEmpty()) {
        refusal = BoundRefusal(upper, Edit2->text(), "supérieure");
        refused = Edit2;
    }
    if (refusal.isEmpty()) {
        refusal = TypedText::BoundsRefusal(lower.value, upper.value);
        // The upper bound is judged first; every other refusal is the lower one's.
        refused = !(upper.value > 0) || !std::isfinite(upper.value) ? Edit2 : Edit1;
    }
    if (refusal.isEmpty()) {
        // Values the network takes one by one can still overflow it somewhere
        // in the new range: the model tries every column of the plot first.
        Model::Change c;
        c.range = Model::Range{lower.value, upper.value};
        c.fit = true;
        if (const Model::Outcome o = Model::Apply(c); o.overflowAt) refusal = TypedText::Overflow(*o.overflowAt);
        refused = Edit1;
    }
    if (!refusal.isEmpty()) {
        // The dialog stays, with what was typed: the refused bound is selected,
        // ready to be typed over.
        TypedText::ShowError(refusal);
        refused->setFocus();
        refused->selectAll();
        return;
    }
    accept();
}

void TFSelFreq::closeEvent(QCloseEvent* e) { e->ignore(); }

void TFSelFreq::reject() {}
