#include "TypedText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>

#include <cmath>

namespace TypedText {

QString Echo(const QString& text) {
    // A pasted page of digits would make a message box wider than the screen.
    constexpr int most = 40;
    QString t = text;
    for (QChar& c : t)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    return t.size() > most ? t.left(most) + QString::fromUtf8("…") : t;
}

NumberText::Reading ReadFloat(const QString& text, const QString& decimalPoint) {
    // '.' and ',' in every session, as a value copied from anywhere is
    // written; a text with two separators is refused rather than guessed at.
    return NumberText::ScanReal(text.trimmed().toStdString(), decimalPoint.toStdString());
}

NumberText::Reading ReadFloat(const QString& text) { return ReadFloat(text, QLocale::system().decimalPoint()); }

NumberText::Reading ReadValue(const QString& text, const QString& decimalPoint) {
    // The separator as in ReadFloat; "4k7" needs none at all.
    return NumberText::ScanValue(text.trimmed().toStdString(), decimalPoint.toStdString());
}

NumberText::Reading ReadValue(const QString& text) { return ReadValue(text, QLocale::system().decimalPoint()); }

QString NotInteger(const QString& text) {
    return QCoreApplication::translate("TypedText", "'%1' n'est pas une valeur entière correcte").arg(Echo(text));
}

QString NotFloat(const QString& text) {
    return QCoreApplication::translate("TypedText", "'%1' n'est pas une valeur en virgule flottante correcte").arg(Echo(text));
}

QString NotHertz(const QString& bound, const QString& text) {
    // The bound's word, which the callers give in French.
    [[maybe_unused]] static const char* const words[] = {QT_TRANSLATE_NOOP("TypedText", "inférieure"),
                                                         QT_TRANSLATE_NOOP("TypedText", "supérieure")};
    return QCoreApplication::translate("TypedText", "La borne %1 est un nombre de hertz, sans unité (valeur lue : '%2').")
        .arg(QCoreApplication::translate("TypedText", bound.toUtf8().constData()), Echo(text));
}

QString OutOfRange(const QString& text) {
    return QCoreApplication::translate("TypedText", "'%1' est hors de la plage des nombres que le calcul accepte : 0, ou de "
                             "2,3e-308 à 1,7e308 en valeur absolue.")
        .arg(Echo(text));
}

QString Refused(const NumberText::Reading& r, const QString& text) {
    switch (r.refusal) {
    case NumberText::Refusal::None: return {};
    case NumberText::Refusal::Range: return OutOfRange(text);
    case NumberText::Refusal::Syntax: break;
    }
    return NotFloat(text);
}

QString Refused(const NumberText::Reading& r, const QString& text, const QString& box) {
    if (r.refusal == NumberText::Refusal::None) return {};
    return QCoreApplication::translate("TypedText", "%1 : %2").arg(box, Refused(r, text));
}

QString Overflow(long double freq) {
    return QCoreApplication::translate("TypedText", "Avec ces valeurs le calcul déborde : à %1 Hz le gain ou la phase n'est plus un "
                             "nombre, ou n'a plus de chiffres sûrs. Les valeurs précédentes sont gardées.")
        .arg(QLocale::system().toString(static_cast<double>(freq), 'g', 6));
}

QString BoundsRefusal(long double p1, long double p2) {
    // The upper bound first: with it wrong, nothing said of the lower one helps.
    if (!(p2 > 0) || !std::isfinite(p2))
        return QCoreApplication::translate("TypedText", "La borne supérieure doit être un nombre de hertz supérieur à 0.");
    if (p1 < 0) return QCoreApplication::translate("TypedText", "La borne inférieure ne peut pas être négative.");
    // The sweep is logarithmic: a lower bound of 0 has no column.
    if (p1 == 0) return QCoreApplication::translate("TypedText", "La borne inférieure doit être un nombre de hertz supérieur à 0.");
    if (!(p1 < p2)) return QCoreApplication::translate("TypedText", "La borne inférieure doit être plus petite que la borne supérieure.");
    return {};
}

void ShowError(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::translate("TypedText", "Erreur"), message);
}

} // namespace TypedText
