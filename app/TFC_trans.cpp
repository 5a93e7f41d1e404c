#include "TFC_trans.h"

#include "Model.h"
#include "NumberText.h"
#include "TypedText.h"
#include "Placement.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A whole number in 32 bits, as the range boxes take it.
std::optional<int> ToInteger(const QString& text) { return NumberText::ReadInt(text.toStdString()); }

} // namespace

TFC_trans::TFC_trans(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Tracé de transmittance"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(555, 265); // an outer size of about 563 x 299 with the frame

    GroupBox1 = new QGroupBox(tr("Plage de fréquences"), this);
    GroupBox1->setGeometry(140, 20, 249, 137);
    GroupBox1->setToolTip(tr("Confirmer"));
    Label1 = new QLabel(tr("Borne inférieure"), GroupBox1);
    Label1->move(8, 32);
    Label2 = new QLabel(tr("Borne supérieure"), GroupBox1);
    Label2->move(8, 64);
    // The boxes start a few pixels after the longer caption, which at some
    // fonts reaches the boxes' first place.
    const int boxX = std::max(112, 8 + std::max(Label1->sizeHint().width(), Label2->sizeHint().width()) + 6);
    Edit1 = new QLineEdit("10", GroupBox1);
    Edit1->setGeometry(boxX, 32, 89, 21);
    Label3 = new QLabel("Hz", GroupBox1);
    Label3->move(boxX + 96, 32);
    Edit2 = new QLineEdit("40000", GroupBox1);
    Edit2->setGeometry(boxX, 64, 89, 21);
    Label4 = new QLabel("Hz", GroupBox1);
    Label4->move(boxX + 96, 64);
    BTbornes = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", GroupBox1);
    BTbornes->setGeometry(72, 96, 105, 25);
    BTbornes->setDefault(true);
    BTQuit = new QPushButton(tr(" Quitter"), this);
    BTQuit->setGeometry(140, 212, 249, 33);
    BTQuit->setAutoDefault(false);

    connect(BTbornes, &QPushButton::clicked, this, &TFC_trans::BTbornesClick);
    connect(BTQuit, &QPushButton::clicked, this, &TFC_trans::BTQuitClick);

    Plot::CentreOnScreen(this);
}

TFC_trans::~TFC_trans() = default;

void TFC_trans::BTbornesClick() {
    // Both bounds are checked before anything changes, so the plots never mix a
    // new lower bound with an old upper one.
    const auto lower = ToInteger(Edit1->text());
    const auto upper = ToInteger(Edit2->text());
    const long double newP1 = lower && *lower == 0 ? 0.1L : lower.value_or(0);
    const long double newP2 = upper.value_or(0);
    // A lower bound of 0 has already become 0.1 Hz: the shared bounds check
    // then only ever finds the refusals this window has always given.
    const QString refusal = !lower   ? TypedText::NotInteger(Edit1->text())
                            : !upper ? TypedText::NotInteger(Edit2->text())
                                     : TypedText::BoundsRefusal(newP1, newP2);
    if (!refusal.isEmpty()) {
        TypedText::ShowError(refusal);
        return;
    }

    BTQuit->setText(tr("QUITTER "));
    emit confirming();
    Model::Confirm(newP1, newP2);
    emit confirmed();
}

void TFC_trans::ShowConfirmed(long double from, long double to) {
    // Its boxes take whole numbers: a bound with a fraction is left to its OK.
    const std::pair<QLineEdit*, long double> boxes[] = {{Edit1, from}, {Edit2, to}};
    for (const auto& [box, hz] : boxes)
        if (hz == static_cast<long double>(static_cast<long long>(hz)) && hz <= 2147483647.0L)
            box->setText(QString::number(static_cast<long long>(hz)));
    BTQuit->setText(tr("QUITTER "));
}

void TFC_trans::BTQuitClick() { emit quitAsked(); }

void TFC_trans::closeEvent(QCloseEvent* e) {
    e->accept();
    emit quitAsked();
}

void TFC_trans::reject() {}
