/*
 * Turns circuit files into changes of the model and the schematic, and the schematic's boxes back
 * into a file. ReadFile is the one reading path: it loads, parses and checks a file the way the
 * schematic and the range window would, into an Opened record. Apply then sends its circuit and
 * range to the model as one change and fills the schematic, while CompareWith sends only the
 * circuit, as a reference. Decimal separators are converted between the file and the session's
 * locale in both directions. The menu entries go through Ask, whose last folder is kept at file
 * scope, and show any refusal in the error box themselves.
 */
#include "CircuitFiles.h"

#include "AppCursor.h"
#include "CircuitFile.h"
#include "Model.h"
#include "Sweep.h"
#include "TFSchema.h"
#include "TypedText.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cstring>

namespace CircuitFiles {

namespace {

// Paths in messages use the platform's separators, for example backslashes on Windows.
QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The size is passed, so the view need not end in a null.
QString Utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString NotACircuit(const QString& path, const QString& why) {
    return QCoreApplication::translate("CircuitFiles", "Le fichier %1 n'est pas un circuit : %2").arg(Shown(path), why);
}

// Gives one French message per parse problem, with the key and section converted from UTF-8. A
// newer version is the one case not phrased as "not a circuit". A value outside the listed cases
// falls through to a message with no reason. The size limit is shown in Kio by integer division,
// so a limit of 65536 bytes would show 64.
QString FileProblem(const QString& path, const CircuitFile::Problem& p) {
    using P = CircuitFile::Problem;
    const QString key = Utf8(p.key), section = Utf8(p.section);
    switch (p.what) {
    case P::TooLarge:
        return NotACircuit(path, QCoreApplication::translate("CircuitFiles", "il dépasse %1 Kio.").arg(CircuitFile::MaxBytes / 1024));
    case P::NotText: return NotACircuit(path, QCoreApplication::translate("CircuitFiles", "ce n'est pas un texte UTF-8."));
    case P::BadLine:
        return NotACircuit(path, QCoreApplication::translate("CircuitFiles", "la ligne %1 n'est ni une [section], ni une clé=valeur, ni un "
                                                   "commentaire.")
                                     .arg(p.line));
    case P::BadVersion:
        return NotACircuit(path, QCoreApplication::translate("CircuitFiles", "la clé %1 de la section [%2] n'est pas un nombre entier à "
                                                   "partir de 1.")
                                     .arg(key, section));
    case P::NewerVersion:
        return QCoreApplication::translate("CircuitFiles", "Le fichier %1 a été écrit par une version plus récente du programme : il n'est "
                                 "pas lu.")
            .arg(Shown(path));
    case P::UnknownSection:
        return NotACircuit(path, QCoreApplication::translate("CircuitFiles", "la ligne %1 ouvre la section [%2], que le programme ne connaît "
                                                   "pas.")
                                     .arg(p.line)
                                     .arg(section));
    case P::UnknownKey:
        return NotACircuit(path, QCoreApplication::translate("CircuitFiles", "la ligne %1 donne la clé %2 de la section [%3], que le "
                                                   "programme ne connaît pas.")
                                     .arg(p.line)
                                     .arg(key, section.isEmpty() ? QCoreApplication::translate("CircuitFiles", "(aucune)") : section));
    case P::Duplicate:
        return NotACircuit(path, QCoreApplication::translate("CircuitFiles", "la ligne %1 donne une deuxième fois la clé %2 de la section "
                                                   "[%3].")
                                     .arg(p.line)
                                     .arg(key, section));
    }
    return NotACircuit(path, QString());
}

// The boxes show the session's decimal separator; a file may hold the other
// one, written by a session in another language or by tonestack-cli.
std::string InSessionSeparator(std::string text) {
    // Every '.' and every ',' becomes the session's separator, which may be several bytes. In a
    // session whose separator is ',', "4.7k" and "4,7k" both read "4,7k".
    const std::string point = QLocale::system().decimalPoint().toStdString();
    std::string out;
    for (const char c : text) {
        if (c == '.' || c == ',')
            out += point;
        else
            out += c;
    }
    return out;
}

// A separator of neither kind is written as '.', which every reader takes.
std::string InFileSeparator(const std::string& text) {
    const std::string point = QLocale::system().decimalPoint().toStdString();
    // A session separator of '.' or ',' leaves the text as typed, ',' included; InSessionSeparator
    // takes either one on reading. Any other separator S is replaced wherever it occurs: "1S5"
    // gives "1.5", and the search resumes just past S, however many bytes it has.
    if (point == "." || point == "," || point.empty()) return text;
    // Built by appending: g++ 12 warns of an overlap in string::replace
    // that cannot happen.
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(point); at != std::string::npos; at = text.find(point, from)) {
        out.append(text, from, at - from);
        out += '.';
        from = at + point.size();
    }
    out.append(text, from);
    return out;
}

// The values typed in a box, whose decimal separator is the session's.
bool IsBox(int f) {
    // Only these kinds are typed in schematic boxes. Every other kind of key keeps its text as
    // written, in either direction.
    switch (CircuitFile::Keys()[f].kind) {
    case CircuitFile::Kind::Resistance:
    case CircuitFile::Kind::PotTotal:
    case CircuitFile::Kind::Capacitance:
    case CircuitFile::Kind::Load:
    case CircuitFile::Kind::LoadCapacitance: return true;
    default: return false;
    }
}

// A file read and checked whole, as the windows take it.
struct Opened {
    CircuitFile::Texts texts; // the boxes in the session's separator
    UserCircuit::Circuit circuit;
    // ReadFile fills these; on a refusal the caller discards the whole record.
    long double from = 0, to = 0;
    QPixmap picture;
};

// Returns the first refusal met, in this order: the file cannot be read (errno text in French), is
// not a regular file, is too large, or does not parse; a box is refused by the schematic; a bound
// is refused alone or as a pair; a value is refused by the command line; or there is no picture
// for its switch. Nothing is returned only when o is complete.
std::optional<QString> ReadFile(const TFSchema& schema, const QString& path, Opened& o) {
    // Regular files only: a named pipe would hold the whole program, and the
    // work in it, until something wrote to it.
    const CircuitFile::Loaded loaded = CircuitFile::Load(QFile::encodeName(path).toStdString());
    if (loaded.error)
        return QCoreApplication::translate("CircuitFiles", "Impossible de lire le fichier %1 : %2")
            .arg(Shown(path), WholeFile::French(std::strerror(loaded.error)));
    if (loaded.notRegular)
        return QCoreApplication::translate("CircuitFiles", "Impossible de lire le fichier %1 : ce n'est pas un fichier ordinaire (tube, "
                                 "périphérique ou dossier)")
            .arg(Shown(path));
    // Loading stopped before parsing, so the problem has no line (0), key or section.
    if (loaded.tooLarge) return FileProblem(path, CircuitFile::Problem{CircuitFile::Problem::TooLarge, 0, {}, {}});
    const CircuitFile::Parsed parsed = CircuitFile::Parse(loaded.bytes);
    if (parsed.problem) return FileProblem(path, *parsed.problem);
    o.texts = parsed.texts;
    for (int f = 0; f < CircuitFile::Count; ++f)
        if (IsBox(f)) o.texts.text[f] = InSessionSeparator(o.texts.text[f]);
    if (const auto refusal = TFSchema::Read(o.texts, o.circuit)) return *refusal;
    // The range as "Plage de fréquences" takes one.
    const std::pair<CircuitFile::Field, const char*> bounds[] = {{CircuitFile::From, QT_TRANSLATE_NOOP("CircuitFiles", "Borne inférieure")},
                                                                 {CircuitFile::To, QT_TRANSLATE_NOOP("CircuitFiles", "Borne supérieure")}};
    long double* values[] = {&o.from, &o.to};
    for (int i = 0; i < 2; ++i) {
        // The bounds are read from the file's own text, unconverted, by the file format's number
        // reader.
        const std::string& text = parsed.texts.text[bounds[i].first];
        const NumberText::Reading r = CircuitFile::ReadNumber(text);
        // The bound's name is only marked by QT_TRANSLATE_NOOP; it is translated here, in the same
        // context.
        if (r.refusal != NumberText::Refusal::None)
            return TypedText::Refused(r, QString::fromStdString(text), QCoreApplication::translate("CircuitFiles", bounds[i].second));
        // A bound with a unit is refused, named by its French name without the first word: "Borne
        // inférieure" gives "inférieure".
        if (r.unit != NumberText::Unit::None)
            return TypedText::NotHertz(QString::fromUtf8(bounds[i].second).section(' ', 1),
                                       QString::fromStdString(text));
        *values[i] = r.value;
    }
    if (const QString refusal = TypedText::BoundsRefusal(o.from, o.to); !refusal.isEmpty()) return refusal;
    // What the command line checks too: the two must agree on every file.
    if (CircuitFile::Check(parsed.texts).problem) return NotACircuit(path, QCoreApplication::translate("CircuitFiles", "une valeur est refusée."));
    QString refusal;
    // Gets the schematic picture for the file's switch position. When there is none, PictureFor
    // leaves its reason in refusal, and that reason is returned.
    const std::optional<QPixmap> picture = schema.PictureFor(o.circuit.switchClosed, refusal);
    if (!picture) return refusal;
    o.picture = *picture;
    return std::nullopt;
}

// The schematic is filled only after the model took the change without overflow. A refused file,
// or one whose curve overflows at some frequency, leaves the boxes as they were.
std::optional<QString> Apply(TFSchema& schema, const QString& path, bool confirm) {
    Opened o;
    if (const auto refusal = ReadFile(schema, path, o)) return refusal;
    Model::Change change;
    change.circuit = o.circuit;
    change.parts = UserCircuit::All;
    change.range = Model::Range{o.from, o.to};
    // confirm is false from the menu, and true only through StartWith.
    change.confirm = confirm;
    // The whole curve in view, as "Ajuster les échelles" puts it: the archive's
    // fit alone may run the curve's ends through the frequency labels.
    change.fit = true;
    change.fitWhole = true;
    const Model::Outcome outcome = Model::Apply(change);
    if (outcome.overflowAt) return TypedText::Overflow(*outcome.overflowAt);
    schema.ShowCircuit(o.texts, o.picture);
    return std::nullopt;
}

// Shared by the open and save dialogs. It is empty until the first dialog, which starts in the
// home folder.
QString folder; // where the last circuit file went or came from

// Uses Qt's own dialog, not the platform's. Saving accepts a new name and proposes "circuit";
// opening needs an existing file. The default suffix is CircuitFile::Suffix without its first
// character. A cancel or an empty selection gives an empty path and leaves folder as it was;
// otherwise folder becomes the chosen file's folder.
QString Ask(QWidget* parent, bool save) {
    Plot::SetAppCursor(Qt::ArrowCursor);
    if (folder.isEmpty()) folder = QDir::homePath();
    QFileDialog d(parent, save ? QCoreApplication::translate("CircuitFiles", "Enregistrer le circuit") : QCoreApplication::translate("CircuitFiles", "Ouvrir un circuit"),
                  folder, Filter());
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without it takes the suffix before the replace question.
    d.setDefaultSuffix(QString::fromUtf8(CircuitFile::Suffix + 1));
    if (save) d.selectFile("circuit");
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    const QString path = d.selectedFiles().first();
    folder = QFileInfo(path).absolutePath();
    return path;
}

} // namespace

QString Filter() { return QCoreApplication::translate("CircuitFiles", "Circuits (*.tonestack)"); }

// TFSchema::Read is called only for its refusal; the circuit it builds is not used. The bounds
// written are the model's range once one is set, otherwise whatever Shown gave for From and To.
std::optional<QString> SaveTo(const TFSchema& schema, const QString& path) {
    CircuitFile::Texts texts = schema.Shown();
    // Checked as "Tracé" would take it: a file the program would refuse is not written.
    UserCircuit::Circuit c;
    if (const auto refusal = TFSchema::Read(texts, c)) return refusal;
    for (int f = 0; f < CircuitFile::Count; ++f)
        if (IsBox(f)) texts.text[f] = InFileSeparator(texts.text[f]);
    if (Model::RangeSet()) {
        texts.text[CircuitFile::From] = CircuitFile::FrequencyText(Model::p1);
        texts.text[CircuitFile::To] = CircuitFile::FrequencyText(Model::p2);
    }
    // Write turns the texts into the file's bytes. WholeFile::WriteBytes gives nothing on success,
    // or else the reason it failed.
    const std::string bytes = CircuitFile::Write(texts);
    const auto why = WholeFile::WriteBytes(QFile::encodeName(path).toStdString(),
                                           QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!why) return std::nullopt;
    const QString cannot = QCoreApplication::translate("CircuitFiles", "Impossible d'écrire le fichier %1 : %2").arg(Shown(path));
    // A folder counts as not an ordinary file only when WholeFile::Special says so for the path.
    // Any other reason not named here is given in French through WholeFile::French.
    if (*why == WholeFile::NotWritableKind || (*why == WholeFile::IsFolder && WholeFile::Special(path)))
        return cannot.arg(QCoreApplication::translate("CircuitFiles", "ce n'est pas un fichier ordinaire (tube, périphérique ou dossier)"));
    if (*why == WholeFile::CutShort) return cannot.arg(QCoreApplication::translate("CircuitFiles", "le fichier n'a pas été écrit en entier"));
    return cannot.arg(WholeFile::French(*why));
}

std::optional<QString> OpenFrom(TFSchema& schema, const QString& path) { return Apply(schema, path, false); }

// The schematic serves only ReadFile's picture check; nothing of it changes. The change carries
// only the reference, one network built from the file's circuit, so no fit is asked and an
// overflow is reported at its frequency.
std::optional<QString> CompareWith(const TFSchema& schema, const QString& path) {
    Opened o;
    if (const auto refusal = ReadFile(schema, path, o)) return refusal;
    // The file's circuit only: the reference is drawn over the range in force.
    Model::Change change;
    change.reference = std::vector<Network::Values>{UserCircuit::ToNetwork(o.circuit)};
    const Model::Outcome outcome = Model::Apply(change);
    if (outcome.overflowAt) return TypedText::Overflow(*outcome.overflowAt);
    return std::nullopt;
}

std::optional<QString> StartWith(TFSchema& schema, const QString& path) { return Apply(schema, path, true); }

bool IsCircuitFile(const QString& argument) {
    // A case-insensitive suffix test on the text alone: "A.TONESTACK" counts, whether or not the
    // file exists.
    return argument.endsWith(QString::fromUtf8(CircuitFile::Suffix), Qt::CaseInsensitive);
}

// Errors are shown here, so the caller gets either a path to record or nothing; Ouvrir works the
// same way. Comparer returns nothing, since a reference never becomes the history's file.
QString Enregistrer(const TFSchema& schema, QWidget* parent) {
    const QString path = Ask(parent, true);
    if (path.isEmpty()) return {};
    if (const auto failure = SaveTo(schema, path)) {
        TypedText::ShowError(*failure);
        return {};
    }
    return path;
}

void Comparer(const TFSchema& schema, QWidget* parent) {
    const QString path = Ask(parent, false);
    if (path.isEmpty()) return;
    if (const auto failure = CompareWith(schema, path)) TypedText::ShowError(*failure);
}

QString Ouvrir(TFSchema& schema, QWidget* parent) {
    const QString path = Ask(parent, false);
    if (path.isEmpty()) return {};
    if (const auto failure = OpenFrom(schema, path)) {
        TypedText::ShowError(*failure);
        return {};
    }
    return path;
}

} // namespace CircuitFiles
