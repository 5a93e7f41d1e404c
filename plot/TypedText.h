#pragma once
// Text typed by the user in the windows: how it is read, how it is echoed in a
// message, and the messages that refuse it. Shared by every window that takes
// numbers, so that the same mistake gets the same answer everywhere.
#include "NumberText.h"

#include <QString>

namespace TypedText {

// The text as a message quotes it: control characters as blanks, cut at 40
// characters with an ellipsis.
QString Echo(const QString& text);

// A decimal number with '.', ',' or the user's own decimal separator and an
// optional exponent, blanks around allowed.
NumberText::Reading ReadFloat(const QString& text, const QString& decimalPoint);
NumberText::Reading ReadFloat(const QString& text); // the system locale's separator

// A component value: ReadFloat's numbers, or as engineers write them (4k7,
// 250pF, 1meg, 0,1u: NumberText::ScanValue), blanks around allowed.
NumberText::Reading ReadValue(const QString& text, const QString& decimalPoint);
NumberText::Reading ReadValue(const QString& text); // the system locale's separator

// "'%1' n'est pas une valeur entière correcte"
QString NotInteger(const QString& text);
// "'%1' n'est pas une valeur en virgule flottante correcte"
QString NotFloat(const QString& text);
// A frequency bound written with a unit; bound is "inférieure" or "supérieure".
QString NotHertz(const QString& bound, const QString& text);
// The text is a number, but not one the computation takes.
QString OutOfRange(const QString& text);
// The message of a reading that refused, NotFloat or OutOfRange.
QString Refused(const NumberText::Reading& r, const QString& text);
// The same, after the name of the box that held the text: "C2 : '22 n' n'est pas ...".
QString Refused(const NumberText::Reading& r, const QString& text, const QString& box);
// The network's gain or phase is no longer a number at freq Hz.
QString Overflow(long double freq);

// Why a frequency range p1..p2 (Hz) cannot be plotted, or empty when it can.
QString BoundsRefusal(long double p1, long double p2);

// The standard error box, over the active window.
void ShowError(const QString& message);

} // namespace TypedText
