#pragma once
// The user's changes of the circuit, one undo step each, and the circuit file
// they are measured against. The model knows nothing of it: after every change
// the model tells, what the user sees of it (the circuit and the boxes as
// typed, the range, the family, the reference) is compared with what it was,
// and a difference is a step whose undo gives the old state back to the model.
// The plots' size, scales, colours and mode are no steps.
#include "CircuitFile.h"
#include "Model.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <vector>

class QWidget;
class TFSchema;

class History : public QObject {
    Q_OBJECT
public:
    // What a step gives back.
    struct Snapshot {
        bool rangeSet = false;
        UserCircuit::Circuit circuit;
        Model::Range range;
        bool family = false;
        Family::Pot pot = Family::Pot::mid;
        std::vector<Network::Values> reference;
        CircuitFile::Texts texts; // the schematic's boxes as typed
        bool SameModel(const Snapshot& o) const;
    };

    explicit History(TFSchema& schema, QObject* parent = nullptr);
    ~History() override;

    // Undo and redo with the keyboard in window w: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y,
    // even from one of its boxes (a box's own undo would undo text the model never took).
    void Attach(QWidget* w);

    void Undo();
    void Redo();
    const QUndoStack& Stack() const { return stack; }

    // The changes told but not recorded yet become a step now.
    void Record();

    // The circuit file, empty before one is opened or saved.
    const QString& File() const { return file; }
    // A file opened or saved: the circuit as it stands is the file's.
    void Opened(const QString& path);
    void Saved(const QString& path) { Opened(path); }
    // The circuit differs from its file, or from the start without one.
    bool Modified();

    // Saves into the circuit's file, or asks for one first; false when the
    // user gave none or the file was not written (the message was shown).
    bool Save(QWidget* parent);
    // Before the program ends: while the circuit has unsaved changes, asks
    // whether to save them. False keeps the program running. Asked once.
    bool MayQuit(QWidget* parent);

signals:
    void fileChanged(const QString& path);
    void modifiedChanged(bool modified);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Step;
    Snapshot Take() const;
    void Restore(const Snapshot& s);
    void Told(const Model::Outcome& o);

    TFSchema& schema;
    QUndoStack stack;
    Snapshot last;
    QString file;
    bool pending = false;
    bool replaying = false;
    bool quitAgreed = false;
    // A press on a pot's bar begins a new drag: the steps of one drag merge.
    int gesture = 0;
};
