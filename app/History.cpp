/*
 * Keeps undo and redo of the user's changes to the model as whole snapshots, and tracks the
 * circuit's file and whether it has unsaved changes. The model notifies History of each outcome,
 * and Told defers recording to the event loop. Record compares a fresh snapshot with the last one
 * and pushes a Step. Undo or redo hands a snapshot to Restore, which applies it with replaying set
 * so the notifications it causes are not recorded again. The stack's clean index stands for the
 * file on disk: Opened marks it, and MayQuit asks before any unsaved change is lost.
 */
#include "History.h"

#include "CircuitFiles.h"
#include "TFSchema.h"
#include "TypedText.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QUndoCommand>

#include <optional>
#include <utility>

// Compares what the model holds, not the box texts; the pot counts only while a family is shown.
// Two snapshots that differ only in how a box is written count as the same and make no step.
bool History::Snapshot::SameModel(const Snapshot& o) const {
    return rangeSet == o.rangeSet && circuit == o.circuit && range.p1 == o.range.p1 && range.p2 == o.range.p2 &&
           family == o.family && (!family || pot == o.pot) && reference == o.reference;
}

// One change of the user's: the state before it and after it. The state is
// already there when the step is pushed, so its first redo does nothing.
class History::Step : public QUndoCommand {
public:
    // QUndoStack asks mergeWith only of a step whose id equals the top step's and is not -1, that
    // is, the same pot. The merge also needs the same drag gesture and takes the later after
    // state, so one undo goes back to before the whole drag. push calls redo once, and first makes
    // that call do nothing.
    Step(History& h, Snapshot before, Snapshot after, int id, int gesture)
        : history(h), from(std::move(before)), to(std::move(after)), pot(id), drag(gesture) {}
    void undo() override { history.Restore(from); }
    void redo() override {
        if (std::exchange(first, false)) return;
        history.Restore(to);
    }
    int id() const override { return pot; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const Step*>(other);
        if (next->drag != drag) return false;
        to = next->to;
        return true;
    }

private:
    History& history;
    Snapshot from, to;
    int pot;
    int drag;
    bool first = true;
};

namespace {

// The pot whose setting alone tells before from after, as a step's id: the
// steps of a pot dragged merge into one. -1 for any other change.
int PotStep(const History::Snapshot& before, const History::Snapshot& after) {
    for (const UserCircuit::Pot p : {UserCircuit::Pot::mid, UserCircuit::Pot::bass, UserCircuit::Pot::treble}) {
        History::Snapshot moved = after;
        UserCircuit::Circuit was = before.circuit;
        UserCircuit::Setting(moved.circuit, p) = UserCircuit::Setting(was, p);
        if (moved.SameModel(before)) return 1 + static_cast<int>(p);
    }
    return -1;
}

// The same three key combinations that Attach binds.
bool IsUndoKey(const QKeyEvent* k) {
    const QKeyCombination key = k->keyCombination();
    return key == QKeyCombination(Qt::ControlModifier, Qt::Key_Z) ||
           key == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
           key == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
}

} // namespace

History::History(TFSchema& schemaWindow, QObject* parent) : QObject(parent), schema(schemaWindow) {
    last = Take();
    // The QPointer makes a notification that arrives after the History is deleted do nothing.
    Model::Listen([self = QPointer<History>(this)](const Model::Outcome& o) {
        if (self) self->Told(o);
    });
    connect(&stack, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
    // Each press on one of the schematic's three sliders starts a new gesture, so two separate
    // drags of the same pot stay two steps.
    for (QScrollBar* bar : {schema.ScrollBarA, schema.ScrollBarB, schema.ScrollBarM})
        connect(bar, &QScrollBar::sliderPressed, this, [this] { ++gesture; });
}

History::~History() = default;

History::Snapshot History::Take() const {
    Snapshot s;
    s.rangeSet = Model::RangeSet();
    s.circuit = Model::Circuit();
    s.range = {Model::p1, Model::p2};
    s.family = Model::FamilyShown();
    s.pot = Model::FamilyPot();
    s.reference = Model::Reference();
    s.texts = schema.Shown();
    return s;
}

void History::Told(const Model::Outcome& o) {
    constexpr unsigned userVisible =
        Model::CircuitChanged | Model::RangeChanged | Model::FamilyChanged | Model::ReferenceChanged;
    // Ignored while Restore replays a snapshot, for outcomes no user sees, and when a Record is
    // already queued. All notifications from one event therefore give one step at most.
    if (replaying || !(o.what & userVisible) || pending) return;
    // Recorded once the event that made the change is done: a circuit file
    // fills the boxes only after the model has taken its circuit.
    pending = true;
    QTimer::singleShot(0, this, &History::Record);
}

// Runs from the queued timer, and directly from Undo, Redo, Opened and Modified to flush a queued
// change first. With nothing queued it does nothing.
void History::Record() {
    if (!pending) return;
    pending = false;
    Snapshot now = Take();
    // Nothing before the first range: the state it starts is where undo stops.
    if (!last.rangeSet) {
        last = std::move(now);
        return;
    }
    if (now.SameModel(last)) return;
    const int pot = PotStep(last, now);
    // std::exchange gives Step the previous snapshot and makes now the new last; now itself is
    // passed as the after state.
    stack.push(new Step(*this, std::exchange(last, now), now, pot, gesture));
}

// The circuit is always sent. The range and the family are sent only when they differ from the
// model's, and each then asks for fitted scales. If no picture fits the switch, the schematic
// keeps the picture it shows and the refusal is dropped. last becomes s, so the next Record
// compares with the restored state.
void History::Restore(const Snapshot& s) {
    Model::Change c;
    c.circuit = s.circuit;
    c.parts = UserCircuit::All;
    if (s.range.p1 != Model::p1 || s.range.p2 != Model::p2) {
        c.range = s.range;
        c.fit = true;
    }
    if (s.family != Model::FamilyShown() || (s.family && s.pot != Model::FamilyPot())) {
        c.family = s.family ? std::optional<Family::Pot>(s.pot) : std::optional<Family::Pot>();
        c.fit = true;
    }
    if (s.reference != Model::Reference())
        c.reference = s.reference.empty() ? std::optional<std::vector<Network::Values>>()
                                          : std::optional<std::vector<Network::Values>>(s.reference);
    replaying = true;
    Model::Apply(c);
    QString refusal;
    schema.ShowCircuit(s.texts, schema.PictureFor(s.circuit.switchClosed, refusal).value_or(schema.ImageSchem->pixmap()));
    replaying = false;
    last = s;
}

void History::Undo() {
    // A change still queued from this event is pushed first, so it is the one undone.
    Record();
    stack.undo();
}

void History::Redo() {
    Record();
    stack.redo();
}

// The shortcuts belong to the window, so they act while it is the active one. Every line edit the
// window has at this call gets the filter.
void History::Attach(QWidget* w) {
    const auto add = [this, w](QKeySequence keys, void (History::*act)()) {
        auto* s = new QShortcut(keys, w);
        connect(s, &QShortcut::activated, this, act);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), &History::Undo);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &History::Redo);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), &History::Redo);
    for (QLineEdit* box : w->findChildren<QLineEdit*>()) box->installEventFilter(this);
}

bool History::eventFilter(QObject* watched, QEvent* event) {
    // Left unaccepted, the keys go on to the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && IsUndoKey(static_cast<QKeyEvent*>(event))) return true;
    return QObject::eventFilter(watched, event);
}

// The current state becomes the clean one, since it matches the file. fileChanged is emitted only
// for a different path.
void History::Opened(const QString& path) {
    Record();
    stack.setClean();
    if (file == path) return;
    file = path;
    emit fileChanged(file);
}

// A change queued in this event is flushed first, so it counts.
bool History::Modified() {
    Record();
    return !stack.isClean();
}

// With no file yet, the save dialog chooses one; otherwise the file is written again in place. A
// failure is shown here and gives false.
bool History::Save(QWidget* parent) {
    if (file.isEmpty()) {
        const QString path = CircuitFiles::Enregistrer(schema, parent);
        if (path.isEmpty()) return false;
        Saved(path);
        return true;
    }
    if (const auto failure = CircuitFiles::SaveTo(schema, file)) {
        TypedText::ShowError(*failure);
        return false;
    }
    Saved(file);
    return true;
}

bool History::MayQuit(QWidget* parent) {
    // Once agreed, later calls pass without asking, so the range window's quit and the magnitude
    // window's quit do not ask twice. Closing the box without a button counts as Cancel. A failed
    // or cancelled save keeps the program running.
    if (quitAgreed || !Modified()) return quitAgreed = true;
    QMessageBox box(QMessageBox::Question, parent ? parent->windowTitle() : QString(),
                    tr("Le circuit a été modifié. Enregistrer les modifications ?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(tr("Enregistrer"));
    box.button(QMessageBox::Discard)->setText(tr("Ne pas enregistrer"));
    box.button(QMessageBox::Cancel)->setText(tr("Annuler"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Cancel) || !box.clickedButton()) return false;
    if (box.clickedButton() == box.button(QMessageBox::Save) && !Save(parent)) return false;
    return quitAgreed = true;
}
