#pragma once
// The phone helpers of the client, supplier and goods-receipt dialogs: the grouping of
// a typed local number, the display form of a stored one and the form sent to the service.
#include <QtCore/QString>

#include <optional>

namespace clientphone {

// What a nine-digit local phone field shows for any edit: the digits only, at most nine,
// grouped "90 123 45 67". A pasted "+998 …" keeps its first nine digits, country code and all.
QString formatUzPhoneInput(QStringView text);

// A stored number for display: "—" for none; local nine-digit runs get "+998 " and grouping,
// longer numbers are grouped 3-2-3-2-rest after one "+"; other text stays, less "-()" and blanks.
QString formatPhone(const std::optional<QString>& text);

// A typed number as the service takes it: "+998" before a local number, "+" before a full one;
// a short code (under nine characters as typed) goes as it is, less "-()" and blanks.
QString reFormatPhone(const QString& text);

}  // namespace clientphone
