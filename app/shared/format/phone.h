#pragma once
// Phone numbers as the phone fields and the service see them. Uzbek numbers (nine national
// digits after +998) are the common case and are shown grouped 2, 3, 2, 2.
#include <QtCore/QString>

namespace phone {

// The form the service expects: blanks and "()-" removed; "+..." kept, "00..." becomes
// "+...", twelve characters starting "998" get a "+", anything else gets "+998" in front.
// Empty when nothing is left.
QString phoneForTransport(QStringView text);

// Only the characters 0 to 9.
QString digitsOf(QStringView text);

// The characters with a blank before the 3rd, 6th and 8th (further ones stay in the last
// group): "90 123 45 67".
QString groupUzDigits(QStringView digits);

// What a "+998 " field shows for a stored phone: its digits, less a leading 998 when there are
// twelve, at most nine of them, grouped as groupUzDigits does.
QString localUzDigits(QStringView stored);

// "+998 " and the digits grouped as groupUzDigits does.
QString formatUzPhone(QStringView digits);

// A number for display: local digits and "+998" with nine digits come out grouped; any other
// international number only loses its blanks and punctuation.
QString displayPhone(QStringView text);

}  // namespace phone
