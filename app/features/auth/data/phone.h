#pragma once
// Phone numbers as the auth pages and the service see them. Uzbek numbers (nine national
// digits after +998) are the common case and are shown grouped 2, 3, 2, 2.
#include <QtCore/QString>

namespace phone {

// The form the service expects: blanks and "()-" removed; "+..." kept, "00..." becomes
// "+...", twelve characters starting "998" get a "+", anything else gets "+998" in front.
// Empty when nothing is left.
QString phoneForTransport(QStringView text);

// Only the characters 0 to 9.
QString digitsOf(QStringView text);

// "+998 " and the digits with a blank before the 3rd, 6th and 8th (further digits stay in
// the last group).
QString formatUzPhone(QStringView digits);

// A number for display: local digits and "+998" with nine digits come out grouped; any other
// international number only loses its blanks and punctuation.
QString displayPhone(QStringView text);

}  // namespace phone
