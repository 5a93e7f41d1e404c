#include "TFSchema.h"

#include "CircuitRules.h"
#include "Controls.h"
#include "Model.h"
#include "NumberText.h"
#include "SchematicPictures.h"
#include "TFL_module.h"
#include "Sweep.h"
#include "TFL_phase.h"
#include "TypedText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <string>

namespace UnSchema {

std::optional<long double> ToFloat(const QString& text, const QString& decimalPoint) {
    const NumberText::Reading r = TypedText::ReadValue(text, decimalPoint);
    if (r.refusal != NumberText::Refusal::None) return std::nullopt;
    return r.value;
}

} // namespace UnSchema

namespace {

// The schematic is drawn on cream paper.
const QColor cream(255, 251, 240);

template <class W>
W* Placed(W* w, int x, int y, int width, int height, bool bold) {
    w->setGeometry(x, y, width, height);
    if (bold) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
    return w;
}

QLineEdit* Edit(QWidget* parent, int x, int y, int w, int h, bool bold = false) {
    return Placed(new QLineEdit(parent), x, y, w, h, bold);
}

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w, int h, bool bold = false) {
    QLabel* label = Placed(new QLabel(QCoreApplication::translate("TFSchema", text), parent), x, y, w, h, bold);
    // The places were measured on the French words: a longer translation takes its room.
    if (label->text() != QString::fromUtf8(text)) label->resize(std::max(w, label->sizeHint().width()), h);
    return label;
}

QScrollBar* Pot(QWidget* parent, int x, int y, int w, int h) {
    auto* s = new QScrollBar(Qt::Vertical, parent);
    s->setGeometry(x, y, w, h);
    s->setRange(0, Controls::Max);
    s->setSingleStep(10);
    s->setPageStep(10);
    s->setValue(0);
    return s;
}

QPushButton* Button(QWidget* parent, const char* text, int x, int y, int w, int h) {
    auto* b = new QPushButton(QCoreApplication::translate("TFSchema", text), parent);
    b->setGeometry(x, y, w, h);
    b->setAutoDefault(false);
    return b;
}

void SetText(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setCursorPosition(0); // show the start of a long value
}

// The laws in the order of Controls::Taper.
QComboBox* NewLawBox(QWidget* parent, const char* tip, int x, int y) {
    auto* box = new QComboBox(parent);
    for (const char* law : {QT_TRANSLATE_NOOP("TFSchema", "linéaire"), "log 10 %", "log 15 %", "log 20 %", QT_TRANSLATE_NOOP("TFSchema", "log inverse")})
        box->addItem(QCoreApplication::translate("TFSchema", law));
    // A pixel smaller than the boxes' font, and as wide as its longest law:
    // "log inverse" shows whole when the list is closed.
    QFont f = box->font();
    f.setPixelSize(10);
    box->setFont(f);
    box->setGeometry(x, y, box->sizeHint().width(), 18);
    box->setToolTip(QCoreApplication::translate("TFSchema", tip));
    return box;
}

// The caption the drawing has always carried beside the pot: LIN or LOG, and
// INV for the reverse track.
QString LawCaption(Controls::Taper t) {
    switch (t) {
    case Controls::Taper::lin: return "LIN";
    case Controls::Taper::revlog: return "INV";
    default: return "LOG";
    }
}

// A setting refused, in a circuit file or typed in a step box; pot is the
// drawing's name for it.
QString SettingRefusal(const char* pot, const QString& text) {
    return QCoreApplication::translate("TFSchema", "Le réglage du potentiomètre %1 doit aller de 0 à 10 par pas de 0,1 "
                                                   "(valeur lue : '%2').")
        .arg(QCoreApplication::translate("TFSchema", pot), TypedText::Echo(text));
}

// An empty load box, "∞" or "aucune": no load resistor; and "none", which a
// circuit file written by the command line holds.
bool NoLoadText(const QString& text) { return CircuitFile::IsNoLoad(text.toStdString()); }

} // namespace

TFSchema::TFSchema(QWidget* parent)
    : QWidget(parent), programDir(QCoreApplication::applicationDirPath()) {
    setWindowFlag(Qt::Window);
    setWindowTitle(tr("Schéma Tone Stack du Varnok interactif"));
    QFont f;
    // A narrow 11-pixel sans serif: the value boxes are sized for it.
    f.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans", "Helvetica"});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, cream);
    setPalette(pal);
    setAutoFillBackground(true);
    // An outer size of about 375 x 454 with the frame, at 535, 243: the
    // drawing's, with a column on the right for the laws and a row below for
    // the source and the load.
    resize(367, 427);
    move(535, 243);

    ScrollBarA = Pot(this, 216, 24, 25, 105);
    EditRa = Edit(this, 248, 24, 65, 21);
    EditPcA = Edit(this, 248, 104, 25, 21, true);
    BtCache = Button(this, QT_TRANSLATE_NOOP("TFSchema", "Cacher"), 280, 336, 65, 25);
    ScrollBarB = Pot(this, 216, 168, 25, 97);
    EditRB = Edit(this, 256, 168, 65, 21);
    EditPcB = Edit(this, 248, 248, 25, 21, true);
    ScrollBarM = Pot(this, 128, 208, 25, 97);
    EditRM = Edit(this, 72, 208, 49, 21);
    EditR1 = Edit(this, 40, 264, 49, 21);
    Label2 = Label(this, "R21 =", 8, 296, 29, 13);
    EditR21 = Edit(this, 40, 296, 49, 21);
    ImageSchem = new QLabel(this);
    ImageSchem->setGeometry(0, 0, 305, 353);
    ImageSchem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1 = Label(this, "R6 =", 8, 264, 23, 13);
    R21 = Label(this, "R21=", 8, 296, 26, 13);
    EditC2 = Edit(this, 160, 48, 49, 21);
    EditC3 = Edit(this, 160, 104, 49, 21);
    EditC4 = Edit(this, 88, 160, 49, 21);
    Label3 = Label(this, "LIN", 248, 48, 17, 13);
    Label4 = Label(this, "LOG", 256, 192, 22, 13);
    Label5 = Label(this, "LOG", 96, 232, 22, 13);
    Label6 = Label(this, QT_TRANSLATE_NOOP("TFSchema", "AIGUS"), 248, 80, 39, 13, true);
    Label7 = Label(this, QT_TRANSLATE_NOOP("TFSchema", "GRAVES"), 256, 208, 51, 13, true);
    Label8 = Label(this, QT_TRANSLATE_NOOP("TFSchema", "MEDIUMS"), 160, 280, 59, 13, true);
    EditR26 = Edit(this, 240, 304, 65, 21);
    EditPcM = Edit(this, 96, 280, 25, 21, true);
    BtTracC = Button(this, QT_TRANSLATE_NOOP("TFSchema", "Tracé"), 16, 336, 73, 25);
    Label9 = Label(this, "", 128, 344, 3, 13);
    RadioGroupSw = new RadioGroup(2, this);
    RadioGroupSw->setGeometry(88, 120, 49, 25);
    RadioGroupSw->setMaximumWidth(100);
    BtFichier = Button(this, QT_TRANSLATE_NOOP("TFSchema", "Fichier"), 144, 336, 73, 25); // clear of Label9
    MenuFichier = new QMenu(BtFichier);
    Ouvriruncircuit1 = MenuFichier->addAction(tr("Ouvrir un circuit…"), this, &TFSchema::circuitOpenAsked);
    Enregistrerlecircuit1 =
        MenuFichier->addAction(tr("Enregistrer le circuit…"), this, &TFSchema::circuitSaveAsked);
    BtFichier->setMenu(MenuFichier);
    for (QLabel* caption : {Label3, Label4, Label5}) {
        caption->setProperty("drawnWidth", caption->width());
        caption->setProperty("drawnText", caption->text());
    }
    // The treble law below the output's terminal and its "Sortie", which it
    // would hide beside them; the middle one ends before its LOG caption,
    // below the source's ground.
    ComboLoiA = NewLawBox(this, QT_TRANSLATE_NOOP("TFSchema", "Loi du potentiomètre des aigus"), 288, 78);
    ComboLoiB = NewLawBox(this, QT_TRANSLATE_NOOP("TFSchema", "Loi du potentiomètre des graves"), 280, 190);
    ComboLoiM = NewLawBox(this, QT_TRANSLATE_NOOP("TFSchema", "Loi du potentiomètre des médiums"), 0, 238);
    ComboLoiM->move(Label5->x() - 1 - ComboLoiM->width(), ComboLoiM->y());
    GroupSourceCharge = new QGroupBox(tr("Source et charge"), this);
    GroupSourceCharge->setGeometry(4, 364, 359, 58);
    Label(GroupSourceCharge, "R source", 8, 28, 46, 13);
    EditRSource = Edit(GroupSourceCharge, 54, 24, 56, 21);
    EditRSource->setToolTip(tr("Résistance de sortie de l'étage qui attaque l'entrée (0 : source idéale)"));
    Label(GroupSourceCharge, QT_TRANSLATE_NOOP("TFSchema", "R charge"), 120, 28, 46, 13);
    EditRCharge = Edit(GroupSourceCharge, 166, 24, 56, 21);
    EditRCharge->setToolTip(
        tr("Résistance de charge sur la sortie (vide, ∞ ou « aucune » : pas de résistance)"));
    Label(GroupSourceCharge, QT_TRANSLATE_NOOP("TFSchema", "C charge"), 232, 28, 46, 13);
    EditCCharge = Edit(GroupSourceCharge, 278, 24, 72, 21);
    EditCCharge->setToolTip(tr("Capacité de charge sur la sortie, en parallèle (0 : aucune)"));
    // The drawing lies under every control.
    ImageSchem->lower();

    ResetControls();

    connect(ScrollBarA, &QScrollBar::valueChanged, this, &TFSchema::OnChangeCursorA);
    connect(ScrollBarB, &QScrollBar::valueChanged, this, &TFSchema::OnChangeCursorB);
    connect(ScrollBarM, &QScrollBar::valueChanged, this, &TFSchema::OnChangeCursorM);
    connect(BtTracC, &QPushButton::clicked, this, &TFSchema::BtTracCClick);
    connect(BtCache, &QPushButton::clicked, this, &TFSchema::BtCacheClick);
    connect(RadioGroupSw, &RadioGroup::itemClicked, this, &TFSchema::RadioGroupSwClick);
    connect(ComboLoiA, &QComboBox::activated, this, [this] { ComboLoiChange(UserCircuit::Pot::treble); });
    connect(ComboLoiB, &QComboBox::activated, this, [this] { ComboLoiChange(UserCircuit::Pot::bass); });
    connect(ComboLoiM, &QComboBox::activated, this, [this] { ComboLoiChange(UserCircuit::Pot::mid); });
    // The step displays take a setting too, finer than the bars' steps.
    connect(EditPcA, &QLineEdit::editingFinished, this, [this] { SettingTyped(UserCircuit::Pot::treble); });
    connect(EditPcB, &QLineEdit::editingFinished, this, [this] { SettingTyped(UserCircuit::Pot::bass); });
    connect(EditPcM, &QLineEdit::editingFinished, this, [this] { SettingTyped(UserCircuit::Pot::mid); });
}

TFSchema::~TFSchema() = default;

void TFSchema::ResetControls() {
    for (QScrollBar* pot : {ScrollBarA, ScrollBarB, ScrollBarM}) {
        const QSignalBlocker quiet(pot);
        pot->setValue(0);
    }
    SetText(EditRa, "250000");
    SetText(EditPcA, "10");
    SetText(EditRB, "250000");
    SetText(EditPcB, "10");
    SetText(EditRM, "100000");
    SetText(EditR1, "100000");
    SetText(EditR21, "100000");
    SetText(EditC2, "250e-12");
    SetText(EditC3, "100e-9");
    SetText(EditC4, "47e-9");
    SetText(EditR26, "15000");
    SetText(EditPcM, "10");
    RadioGroupSw->SetItemIndex(0);
    SetText(EditRSource, "0");
    SetText(EditRCharge, QString::fromUtf8("∞"));
    SetText(EditCCharge, "0");
    const UserCircuit::Circuit defaults;
    for (const UserCircuit::Pot p : {UserCircuit::Pot::treble, UserCircuit::Pot::bass, UserCircuit::Pot::mid})
        ShowLaw(p, defaults);
    ShowStoredPicture();
}

QComboBox* TFSchema::LawBox(UserCircuit::Pot pot) const {
    return pot == UserCircuit::Pot::treble ? ComboLoiA : pot == UserCircuit::Pot::bass ? ComboLoiB : ComboLoiM;
}

QLabel* TFSchema::LawLabel(UserCircuit::Pot pot) const {
    return pot == UserCircuit::Pot::treble ? Label3 : pot == UserCircuit::Pot::bass ? Label4 : Label5;
}

QLineEdit* TFSchema::StepBox(UserCircuit::Pot pot) const {
    return pot == UserCircuit::Pot::treble ? EditPcA : pot == UserCircuit::Pot::bass ? EditPcB : EditPcM;
}

QScrollBar* TFSchema::Bar(UserCircuit::Pot pot) const {
    return pot == UserCircuit::Pot::treble ? ScrollBarA : pot == UserCircuit::Pot::bass ? ScrollBarB : ScrollBarM;
}

void TFSchema::ShowLaw(UserCircuit::Pot pot, const UserCircuit::Circuit& c) {
    const Controls::Taper t = UserCircuit::TaperOf(c, pot);
    QComboBox* box = LawBox(pot);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(static_cast<int>(t));
    QLabel* caption = LawLabel(pot);
    caption->setText(LawCaption(t));
    // The captions keep the width they were drawn with; only a caption they
    // do not fit (LOG or INV beside the treble pot) takes what it needs, and
    // gives it back with its own text.
    const int drawn = caption->property("drawnWidth").toInt();
    const int needed = caption->fontMetrics().horizontalAdvance(caption->text()) + 2;
    const bool asDrawn = caption->text() == caption->property("drawnText").toString();
    caption->resize(asDrawn ? drawn : std::max(drawn, needed), caption->height());
}

// --- reading the boxes ------------------------------------------------------

namespace UnSchema {

namespace {

// The name a message gives the box: "R6", "AIGUS", "R charge".
QString BoxName(CircuitFile::Field f) {
    const std::string_view box = CircuitFile::Keys()[f].box;
    return QCoreApplication::translate("TFSchema", std::string(box).c_str());
}

// The part as a message opens on it: "La capacité C2".
QString PartName(CircuitFile::Field f) {
    const QString box = BoxName(f);
    switch (CircuitFile::Keys()[f].kind) {
    case CircuitFile::Kind::PotTotal: return QCoreApplication::translate("TFSchema", "La valeur totale du potentiomètre %1").arg(box);
    case CircuitFile::Kind::Capacitance: return QCoreApplication::translate("TFSchema", "La capacité %1").arg(box);
    case CircuitFile::Kind::Load: return QCoreApplication::translate("TFSchema", "La résistance de charge %1").arg(box);
    case CircuitFile::Kind::LoadCapacitance: return QCoreApplication::translate("TFSchema", "La capacité de charge %1").arg(box);
    default: return QCoreApplication::translate("TFSchema", "La résistance %1").arg(box);
    }
}

// The schematic's words for a refusal of the rules; `text` is the box's text
// as typed. The settings come from circuit files only, and are worded there.
QString Refused(const CircuitRules::Refusal& refusal, const QString& text) {
    using R = CircuitRules::Rule;
    const CircuitFile::Kind kind = CircuitFile::Keys()[refusal.part].kind;
    const QString part = PartName(refusal.part);
    const auto typed = [&text](const QString& why) {
        return QCoreApplication::translate("TFSchema", "%1 (valeur saisie : '%2').").arg(why, TypedText::Echo(text));
    };
    switch (refusal.rule) {
    case R::WrongUnit:
        // 47kΩ in a capacitor's box is a slip, not 47 000 farads.
        return typed(part + QCoreApplication::translate("TFSchema", " s'écrit %1 ou sans unité")
                                .arg(CircuitFile::UnitOf(kind) == NumberText::Unit::Farad
                                         ? QCoreApplication::translate("TFSchema", "en farads (F)")
                                         : QCoreApplication::translate("TFSchema", "en ohms (Ω, ohm ou R)")));
    case R::Negative: return typed(part + QCoreApplication::translate("TFSchema", " ne peut pas être négative"));
    case R::NotPositive:
        if (kind == CircuitFile::Kind::Load)
            return typed(QCoreApplication::translate("TFSchema", "La résistance de charge doit être supérieure à 0 ; vide, ∞ ou « aucune » : "
                                           "pas de résistance de charge"));
        return typed(part + QCoreApplication::translate("TFSchema", " doit être supérieure à 0"));
    case R::BothZero:
        return QCoreApplication::translate("TFSchema", "R6 et R21 ne peuvent pas valoir 0 toutes les deux quand l'interrupteur est fermé : "
                                 "leur mise en parallèle n'a pas de valeur.");
    case R::ParallelTooLarge: return QCoreApplication::translate("TFSchema", "R6 et R21 sont trop grandes pour être mises en parallèle.");
    case R::Range:
    case R::Syntax:
    case R::SettingRange:
    case R::SettingStep:
    case R::Bounds: break;
    }
    const QString box = kind == CircuitFile::Kind::PotTotal
                            ? QCoreApplication::translate("TFSchema", "Potentiomètre %1").arg(BoxName(refusal.part))
                            : BoxName(refusal.part);
    return QCoreApplication::translate("TFSchema", "%1 : %2").arg(
        box, refusal.rule == R::Range ? TypedText::OutOfRange(text) : TypedText::NotFloat(text));
}

} // namespace

// Reads boxes one after the other and keeps the first refusal; once a box is
// refused the others give nothing, so a handler checks everything it needs
// and then either applies all of it or nothing. The boxes are never written
// back: a value typed as 4k7 stays 4k7 on screen.
class Reading {
public:
    // `part` says which box a refusal is about: the message box hides the window.
    std::optional<long double> Value(CircuitFile::Field part, const QLineEdit* box) { return Value(part, box->text()); }
    // The same for a box's text that is not in its box yet (a circuit file's).
    std::optional<long double> Value(CircuitFile::Field part, const QString& text) {
        if (!message.isEmpty()) return std::nullopt;
        const NumberText::Reading r = TypedText::ReadValue(text);
        if (const auto refusal = CircuitRules::CheckNumber(part, text.toStdString(), r)) {
            message = Refused(*refusal, text);
            return std::nullopt;
        }
        return r.value;
    }
    void Refuse(const QString& why) {
        if (message.isEmpty()) message = why;
    }

    bool Good() const { return message.isEmpty(); }
    QString message;
};

// R6 and R21 as the closed switch puts them in parallel: false, with the
// refusal in r, when that has no value.
bool ParallelPair(Reading& r, long double r6, long double r21) {
    const auto refusal = CircuitRules::CheckSeries(true, r6, r21, {});
    if (refusal) r.Refuse(Refused(*refusal, {}));
    return !refusal;
}

} // namespace UnSchema

using UnSchema::Reading;

void TFSchema::ReadSeries(Reading& r, bool switchClosed, UserCircuit::Circuit& c) const {
    const auto r6 = r.Value(CircuitFile::R6, EditR1);
    if (!r6) return;
    if (!switchClosed) {
        c.R6 = *r6;
        c.switchClosed = false;
        return;
    }
    const auto r21 = r.Value(CircuitFile::R21, EditR21);
    if (!r21 || !UnSchema::ParallelPair(r, *r6, *r21)) return;
    c.R6 = *r6;
    c.R21 = *r21;
    c.switchClosed = true;
}

namespace UnSchema {

// The source and load boxes' texts into c, as "Tracé" reads the boxes.
void SourceLoad(Reading& r, const QString& source, const QString& load, const QString& capacitance,
                UserCircuit::Circuit& c) {
    const auto rs = r.Value(CircuitFile::SourceR, source);
    std::optional<long double> rl;
    if (!NoLoadText(load)) {
        rl = r.Value(CircuitFile::LoadR, load);
        if (!rl) return;
    }
    const auto cl = r.Value(CircuitFile::LoadC, capacitance);
    if (!r.Good()) return;
    c.sourceR = *rs;
    c.loadR = rl;
    c.loadC = *cl;
}

} // namespace UnSchema

void TFSchema::ReadSourceLoad(Reading& r, UserCircuit::Circuit& c) const {
    UnSchema::SourceLoad(r, EditRSource->text(), EditRCharge->text(), EditCCharge->text(), c);
}

void TFSchema::Refuse(const QString& message, QScrollBar* pressed) {
    if (pressed) {
        // The handler runs inside the bar's mouse press, whose release the
        // message box will take: without one the bar keeps repeating its step.
        const QPointF outside(-1, -1);
        QMouseEvent release(QEvent::MouseButtonRelease, outside, pressed->mapToGlobal(outside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pressed, &release);
    }
    TypedText::ShowError(message);
}

// --- pictures and plots -----------------------------------------------------

void TFSchema::ShowStoredPicture() { ImageSchem->setPixmap(QPixmap(SchematicPictures::kStoredPicture)); }

QString TFSchema::SwitchPictureRefusal(bool switchClosed) const {
    return QCoreApplication::translate("TFSchema", "Impossible d'ouvrir le fichier %1").arg(SchematicPictures::relativePath(switchClosed));
}

std::optional<QPixmap> TFSchema::LoadSwitchPicture(bool switchClosed) const {
    // Without a file the compiled-in drawing serves; a file found but not
    // readable is the user's to fix, so it is named rather than passed over.
    const QString path = SchematicPictures::locate(switchClosed, programDir);
    QPixmap picture;
    if (!picture.load(path)) {
        TypedText::ShowError(SwitchPictureRefusal(switchClosed));
        return std::nullopt;
    }
    return picture;
}

namespace {
int Setting(const QScrollBar* pot) { return pot->maximum() - pot->value(); }
} // namespace

bool TFSchema::Propose(const UserCircuit::Circuit& c, unsigned parts, QScrollBar* pressed) {
    // Values each within the doubles can still overflow the computation
    // together (R6 = 1e308 with the switch open): the model tries every column
    // of the plot, and every curve of a family, before anything is drawn.
    Model::Change change;
    change.circuit = c;
    change.parts = parts;
    const Model::Outcome o = Model::Apply(change);
    if (!o.overflowAt) return true;
    Refuse(TypedText::Overflow(*o.overflowAt), pressed);
    return false;
}

// --- handlers ---------------------------------------------------------------

void TFSchema::OnChangeCursorA() {
    // The total is the one of the last "Tracé": EditRa waits for it.
    UserCircuit::Circuit c = Model::Circuit();
    c.treblePc = Setting(ScrollBarA);
    if (!Propose(c, UserCircuit::Treble, ScrollBarA)) return;
    EditPcA->setText(QString::number(Controls::StepDisplay(c.treblePc)));
}

void TFSchema::OnChangeCursorB() {
    Reading r;
    const auto rb = r.Value(CircuitFile::BassPot, EditRB);
    const auto r26 = r.Value(CircuitFile::R26, EditR26);
    if (!r.Good()) return Refuse(r.message, ScrollBarB);
    UserCircuit::Circuit c = Model::Circuit();
    c.bassPot = *rb;
    c.R26 = *r26;
    c.bassPc = Setting(ScrollBarB);
    if (!Propose(c, UserCircuit::Bass, ScrollBarB)) return;
    EditPcB->setText(QString::number(Controls::StepDisplay(c.bassPc)));
}

void TFSchema::OnChangeCursorM() {
    Reading r;
    const auto rm = r.Value(CircuitFile::MidPot, EditRM);
    if (!r.Good()) return Refuse(r.message, ScrollBarM);
    UserCircuit::Circuit c = Model::Circuit();
    c.midPot = *rm;
    c.midPc = Setting(ScrollBarM);
    if (!Propose(c, UserCircuit::Mid, ScrollBarM)) return;
    EditPcM->setText(QString::number(Controls::StepDisplay(c.midPc)));
}

void TFSchema::BtTracCClick() {
    // Every box is read and checked, and the whole circuit proposed at once,
    // so the model never holds half of the new values.
    Reading r;
    UserCircuit::Circuit c = Model::Circuit();
    ReadSeries(r, RadioGroupSw->ItemIndex() == 1, c);
    const auto c2 = r.Value(CircuitFile::C2, EditC2);
    const auto c3 = r.Value(CircuitFile::C3, EditC3);
    const auto c4 = r.Value(CircuitFile::C4, EditC4);
    const auto ra = r.Value(CircuitFile::TreblePot, EditRa);
    const auto rb = r.Value(CircuitFile::BassPot, EditRB);
    const auto r26 = r.Value(CircuitFile::R26, EditR26);
    const auto rm = r.Value(CircuitFile::MidPot, EditRM);
    ReadSourceLoad(r, c);
    if (!r.Good()) return Refuse(r.message);
    c.C2 = *c2;
    c.C3 = *c3;
    c.C4 = *c4;
    c.treblePot = *ra;
    c.bassPot = *rb;
    c.R26 = *r26;
    c.midPot = *rm;
    c.treblePc = Setting(ScrollBarA);
    c.bassPc = Setting(ScrollBarB);
    c.midPc = Setting(ScrollBarM);
    c.trebleTaper = static_cast<Controls::Taper>(ComboLoiA->currentIndex());
    c.bassTaper = static_cast<Controls::Taper>(ComboLoiB->currentIndex());
    c.midTaper = static_cast<Controls::Taper>(ComboLoiM->currentIndex());
    // The step boxes follow the bars whether or not the circuit is taken.
    EditPcA->setText(QString::number(Controls::StepDisplay(c.treblePc)));
    EditPcB->setText(QString::number(Controls::StepDisplay(c.bassPc)));
    EditPcM->setText(QString::number(Controls::StepDisplay(c.midPc)));
    Propose(c, UserCircuit::All);
}

void TFSchema::BtCacheClick() { hide(); }

void TFSchema::ComboLoiChange(UserCircuit::Pot pot) {
    // The law applies to the pot as the model has it, total and setting; a
    // law the plots cannot draw leaves the box on the law in force.
    UserCircuit::Circuit c = Model::Circuit();
    UserCircuit::TaperOf(c, pot) = static_cast<Controls::Taper>(LawBox(pot)->currentIndex());
    if (Propose(c, UserCircuit::PartOf(pot))) return ShowLaw(pot, c);
    ShowLaw(pot, Model::Circuit());
}

void TFSchema::SettingTyped(UserCircuit::Pot pot) {
    QLineEdit* box = StepBox(pot);
    QScrollBar* bar = Bar(pot);
    // Return in a box the user has not typed in would take the rounded step
    // display for a setting, and move a bar left between two steps.
    if (!box->isModified()) return;
    const QString typed = box->text();
    const std::optional<int> pc = CircuitFile::ReadSetting(typed.toStdString());
    if (!pc) {
        const char* name = pot == UserCircuit::Pot::treble ? "AIGUS"
                           : pot == UserCircuit::Pot::bass ? "GRAVES"
                                                           : "MEDIUMS";
        return Refuse(SettingRefusal(name, typed));
    }
    // The bar's own handler reads the other boxes and proposes the circuit;
    // it runs even when the bar is already there, the model may differ.
    const int before = bar->value();
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(Controls::Max - *pc);
    }
    if (pot == UserCircuit::Pot::treble) OnChangeCursorA();
    if (pot == UserCircuit::Pot::bass) OnChangeCursorB();
    if (pot == UserCircuit::Pot::mid) OnChangeCursorM();
    UserCircuit::Circuit now = Model::Circuit();
    if (UserCircuit::Setting(now, pot) != *pc) {
        const QSignalBlocker quiet(bar);
        bar->setValue(before);
        return;
    }
    // The whole-step display would hide the tenth just typed.
    SetText(box, typed);
    box->setModified(false);
}

void TFSchema::RadioGroupSwClick() {
    const int item = RadioGroupSw->ItemIndex();
    if (item != 0 && item != 1) return;
    const bool closed = item == 1;
    // A refused value or a missing picture leaves the radio where the user
    // put it, and the picture and the model as they were.
    Reading r;
    UserCircuit::Circuit c = Model::Circuit();
    ReadSeries(r, closed, c);
    if (!r.Good()) return Refuse(r.message);
    const std::optional<QPixmap> picture = LoadSwitchPicture(closed);
    if (!picture) return;
    if (Propose(c, UserCircuit::Series)) ImageSchem->setPixmap(*picture);
}

// --- circuit files ----------------------------------------------------------

namespace {

QLineEdit* BoxOf(const TFSchema& w, CircuitFile::Field f) {
    switch (f) {
    case CircuitFile::R6: return w.EditR1;
    case CircuitFile::R21: return w.EditR21;
    case CircuitFile::C2: return w.EditC2;
    case CircuitFile::C3: return w.EditC3;
    case CircuitFile::C4: return w.EditC4;
    case CircuitFile::TreblePot: return w.EditRa;
    case CircuitFile::BassPot: return w.EditRB;
    case CircuitFile::MidPot: return w.EditRM;
    case CircuitFile::R26: return w.EditR26;
    case CircuitFile::SourceR: return w.EditRSource;
    case CircuitFile::LoadR: return w.EditRCharge;
    case CircuitFile::LoadC: return w.EditCCharge;
    default: return nullptr;
    }
}

QScrollBar* BarOf(const TFSchema& w, CircuitFile::Field f) {
    switch (f) {
    case CircuitFile::Treble: return w.ScrollBarA;
    case CircuitFile::Bass: return w.ScrollBarB;
    case CircuitFile::Mid: return w.ScrollBarM;
    default: return nullptr;
    }
}

// The pot whose law a field is.
std::optional<UserCircuit::Pot> LawOf(CircuitFile::Field f) {
    switch (f) {
    case CircuitFile::TrebleTaper: return UserCircuit::Pot::treble;
    case CircuitFile::BassTaper: return UserCircuit::Pot::bass;
    case CircuitFile::MidTaper: return UserCircuit::Pot::mid;
    default: return std::nullopt;
    }
}

} // namespace

CircuitFile::Texts TFSchema::Shown() const {
    CircuitFile::Texts t = CircuitFile::Defaults();
    for (int f = 0; f < CircuitFile::Count; ++f) {
        const auto field = static_cast<CircuitFile::Field>(f);
        if (const QLineEdit* box = BoxOf(*this, field)) t.text[f] = box->text().toStdString();
        if (const QScrollBar* bar = BarOf(*this, field)) t.text[f] = CircuitFile::SettingText(Setting(bar));
        if (const auto pot = LawOf(field))
            t.text[f] = CircuitFile::TaperText(static_cast<Controls::Taper>(LawBox(*pot)->currentIndex()));
    }
    t.text[CircuitFile::Switch] = CircuitFile::SwitchText(RadioGroupSw->ItemIndex() == 1);
    return t;
}

std::optional<QString> TFSchema::Read(const CircuitFile::Texts& texts, UserCircuit::Circuit& c) {
    // The boxes in the table's order, each as its own handler reads it, so a
    // refusal is the very message that box gives.
    Reading r;
    long double* values[] = {&c.R6, &c.R21, &c.C2, &c.C3, &c.C4, &c.treblePot, &c.bassPot, &c.midPot, &c.R26};
    for (int f = CircuitFile::R6; f <= CircuitFile::R26; ++f) {
        const auto v = r.Value(static_cast<CircuitFile::Field>(f), QString::fromStdString(texts.text[f]));
        if (!v) return r.message;
        *values[f] = *v;
    }
    const std::optional<bool> closed = CircuitFile::ReadSwitch(texts.text[CircuitFile::Switch]);
    if (!closed)
        return QCoreApplication::translate("TFSchema", "L'interrupteur doit être « open » (ouvert) ou « closed » (fermé) (valeur lue : '%1').")
            .arg(TypedText::Echo(QString::fromStdString(texts.text[CircuitFile::Switch])));
    c.switchClosed = *closed;
    if (c.switchClosed && !UnSchema::ParallelPair(r, c.R6, c.R21)) return r.message;
    const auto text = [&texts](CircuitFile::Field f) { return QString::fromStdString(texts.text[f]); };
    UnSchema::SourceLoad(r, text(CircuitFile::SourceR), text(CircuitFile::LoadR), text(CircuitFile::LoadC), c);
    if (!r.Good()) return r.message;
    const char* const pots[] = {"AIGUS", "GRAVES", "MEDIUMS"};
    for (int f = CircuitFile::TrebleTaper; f <= CircuitFile::MidTaper; ++f) {
        const std::optional<Controls::Taper> t = CircuitFile::ReadTaper(texts.text[f]);
        if (!t)
            return QCoreApplication::translate("TFSchema", "La loi du potentiomètre %1 doit être lin, log10, log15, log20 ou revlog (valeur "
                                     "lue : '%2').")
                .arg(QCoreApplication::translate("TFSchema", pots[f - CircuitFile::TrebleTaper]), TypedText::Echo(text(static_cast<CircuitFile::Field>(f))));
        UserCircuit::TaperOf(c, *LawOf(static_cast<CircuitFile::Field>(f))) = *t;
    }
    for (int f = CircuitFile::Treble; f <= CircuitFile::Mid; ++f) {
        const std::optional<int> pc = CircuitFile::ReadSetting(texts.text[f]);
        if (!pc) return SettingRefusal(pots[f - CircuitFile::Treble], QString::fromStdString(texts.text[f]));
        UserCircuit::Setting(c, f == CircuitFile::Treble ? UserCircuit::Pot::treble
                                : f == CircuitFile::Bass ? UserCircuit::Pot::bass
                                                         : UserCircuit::Pot::mid) = *pc;
    }
    return std::nullopt;
}

std::optional<QPixmap> TFSchema::PictureFor(bool switchClosed, QString& refusal) const {
    if (!switchClosed) return QPixmap(SchematicPictures::kStoredPicture);
    const QString path = SchematicPictures::locate(true, programDir);
    QPixmap picture;
    if (path.isEmpty() || !picture.load(path)) {
        refusal = SwitchPictureRefusal(true);
        return std::nullopt;
    }
    return picture;
}

void TFSchema::ShowCircuit(const CircuitFile::Texts& texts, const QPixmap& picture) {
    for (int f = 0; f < CircuitFile::Count; ++f) {
        const auto field = static_cast<CircuitFile::Field>(f);
        if (QLineEdit* box = BoxOf(*this, field)) SetText(box, QString::fromStdString(texts.text[f]));
    }
    const UserCircuit::Circuit& c = Model::Circuit();
    const std::pair<QScrollBar*, int> bars[] = {
        {ScrollBarA, c.treblePc}, {ScrollBarB, c.bassPc}, {ScrollBarM, c.midPc}};
    for (const auto& [bar, pc] : bars) {
        const QSignalBlocker quiet(bar);
        bar->setValue(bar->maximum() - pc);
    }
    EditPcA->setText(QString::number(Controls::StepDisplay(c.treblePc)));
    EditPcB->setText(QString::number(Controls::StepDisplay(c.bassPc)));
    EditPcM->setText(QString::number(Controls::StepDisplay(c.midPc)));
    for (const UserCircuit::Pot p : {UserCircuit::Pot::treble, UserCircuit::Pot::bass, UserCircuit::Pot::mid})
        ShowLaw(p, c);
    {
        const QSignalBlocker quiet(RadioGroupSw);
        RadioGroupSw->SetItemIndex(c.switchClosed ? 1 : 0);
    }
    ImageSchem->setPixmap(picture);
}
