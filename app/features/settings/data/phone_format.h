#pragma once
// The settings' own phone forms: the display form "+998 90 123 45 67", the nine local digits the
// profile form edits, and the form sent back to the service. Short or foreign numbers pass
// through rather than being forced into the Uzbek shape.
#include <QtCore/QString>

#include <optional>

namespace settings {

// "—" for an absent or empty number.
QString formatPhone(const std::optional<QString>& phone);
// What follows "+998 " in the display form; empty for an absent number.
QString localPhonePart(const std::optional<QString>& phone);
// Twelve characters or more get a "+", nine-character inputs and longer "+998"; shorter stay bare.
QString normalizePhone(const QString& phone);

}  // namespace settings
