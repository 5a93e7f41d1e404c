#pragma once
// The interactive schematic: the potentiometers, component values and switch
// through which the user changes the circuit. Every change writes the
// component values of the network and repaints both plots at once; the plots
// keep the scale and origin of the last archiving sweep.
#include "CircuitFile.h"
#include "RadioGroup.h"
#include "UserCircuit.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;

namespace UnSchema {

// A box's text as a number: '.', ',' or the user's decimal separator, an
// optional exponent ("250e-12") or an engineer's prefix and unit ("4k7",
// "250pF", "1meg"), blanks around it allowed. Anything else, or a value the
// network's doubles cannot hold, gives nothing.
std::optional<long double> ToFloat(const QString& text, const QString& decimalPoint);

class Reading; // the boxes a handler reads, with the first refusal

} // namespace UnSchema

// The switch is a radio group like the phase unit's.
using Plot::RadioGroup;

class TFSchema : public QWidget {
    Q_OBJECT
public:
    explicit TFSchema(QWidget* parent = nullptr);
    ~TFSchema() override;

    // Controls, in their stacking order: later ones lie over earlier ones.
    QScrollBar* ScrollBarA;
    QLineEdit* EditRa;
    QLineEdit* EditPcA;
    QPushButton* BtCache;
    QScrollBar* ScrollBarB;
    QLineEdit* EditRB;
    QLineEdit* EditPcB;
    QScrollBar* ScrollBarM;
    QLineEdit* EditRM;
    QLineEdit* EditR1;
    QLabel* Label2;
    QLineEdit* EditR21;
    QLabel* ImageSchem;
    QLabel* Label1;
    QLabel* R21;
    QLineEdit* EditC2;
    QLineEdit* EditC3;
    QLineEdit* EditC4;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLineEdit* EditR26;
    QLineEdit* EditPcM;
    QPushButton* BtTracC;
    QLabel* Label9;
    RadioGroup* RadioGroupSw;
    // Circuit files: a button with its menu, between "Tracé" and "Cacher".
    QPushButton* BtFichier;
    QMenu* MenuFichier;
    QAction* Ouvriruncircuit1;
    QAction* Enregistrerlecircuit1;
    // The law of each pot's track, beside its boxes, in the order of
    // Controls::Taper: "linéaire", "log 10 %", "log 15 %", "log 20 %",
    // "log inverse". A choice applies at once, to the pot as it stands.
    QComboBox* ComboLoiA;
    QComboBox* ComboLoiB;
    QComboBox* ComboLoiM;
    // The stage driving the input and the load on the output, below the
    // drawing; read by "Tracé" like the other boxes. An empty load resistance
    // box, "∞" or "aucune" is no load resistor.
    QGroupBox* GroupSourceCharge;
    QLineEdit* EditRSource;
    QLineEdit* EditRCharge;
    QLineEdit* EditCCharge;

    void OnChangeCursorA();
    void OnChangeCursorB();
    void OnChangeCursorM();
    void BtTracCClick();
    void BtCacheClick();
    void RadioGroupSwClick();
    void ComboLoiChange(UserCircuit::Pot pot);
    // A setting typed in pot's step box, taken with Return or on leaving the
    // box: 0 to 10 by tenths. The bar moves there and its handler runs.
    void SettingTyped(UserCircuit::Pot pot);

    // Back to the initial state: thumbs at the top, initial texts, switch open
    // with the stored drawing. Neither the model nor the plots are touched:
    // the range confirmation that calls this sets the model itself.
    void ResetControls();

    // Folder of the program: the switch pictures are looked up in images/
    // under the current directory first, then from here.
    QString ProgramDir() const { return programDir; }
    void SetProgramDir(const QString& dir) { programDir = dir; }

    // What the schematic shows, for a circuit file: every box as typed (the
    // source and load boxes too), the switch as the radio group shows it, the
    // laws the lists show and the bars' settings. The range is
    // not the schematic's: the defaults stand in it.
    CircuitFile::Texts Shown() const;
    // The circuit of texts as the boxes would take them (texts already in the
    // session's decimal separator), or the boxes' own refusal.
    static std::optional<QString> Read(const CircuitFile::Texts& texts, UserCircuit::Circuit& c);
    // The picture of the switch for a circuit about to be shown, or the
    // message that says it cannot be opened. The switch open is the stored drawing.
    std::optional<QPixmap> PictureFor(bool switchClosed, QString& refusal) const;
    // Shows texts and picture in the controls, as the model now holds them; no handler runs.
    void ShowCircuit(const CircuitFile::Texts& texts, const QPixmap& picture);

signals:
    void circuitOpenAsked();
    void circuitSaveAsked();

private:
    // The series resistor's boxes into c: EditR1 alone, or with EditR21 in
    // parallel when the switch is closed.
    void ReadSeries(UnSchema::Reading& r, bool switchClosed, UserCircuit::Circuit& c) const;
    // The source and load boxes into c.
    void ReadSourceLoad(UnSchema::Reading& r, UserCircuit::Circuit& c) const;
    QComboBox* LawBox(UserCircuit::Pot pot) const;
    QLineEdit* StepBox(UserCircuit::Pot pot) const;
    QScrollBar* Bar(UserCircuit::Pot pot) const;
    QLabel* LawLabel(UserCircuit::Pot pot) const;
    // The law box and the LIN/LOG caption of pot as the circuit c has them.
    void ShowLaw(UserCircuit::Pot pot, const UserCircuit::Circuit& c);
    // Shows a refusal. A scroll bar that called for it is let go first: the
    // box takes the mouse release, and a bar left pressed would go on stepping.
    static void Refuse(const QString& message, QScrollBar* pressed = nullptr);

    // Proposes the circuit c to the model, the network's `parts` mapped again
    // from it; a circuit the plots cannot draw is refused with a message
    // (letting go of a pressed scroll bar first) and false.
    static bool Propose(const UserCircuit::Circuit& c, unsigned parts, QScrollBar* pressed = nullptr);

    std::optional<QPixmap> LoadSwitchPicture(bool switchClosed) const;
    QString SwitchPictureRefusal(bool switchClosed) const;
    void ShowStoredPicture();

    QString programDir;
};

