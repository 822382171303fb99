#pragma once
// The returns feature keeps lists, documents, requests and previews as the service's JSON
// objects and reads them by key; these are its tolerant readers and its two formatters.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// Copies of the object elements of a list, in order; none, or anything but a list, gives none.
QList<Json> returnRows(const Json& value);
// The member of an object, or null (a missing key, or no object).
const Json& returnField(const Json& object, const char* key);
// A value's text: a text as it is, a number as it was sent, a flag as "true"/"false"; "—" for
// none (and for lists and objects, which have no text of their own).
QString returnText(const Json& value);
// "05.03.2024" for a date, "05.03.2024 14:30" (local time) for a date-time, "—" for none or
// blank, and any other text unchanged.
QString formatReturnDate(const Json& value);
// "2 quti · 24 dona": the quantity in its unit, then the base quantity in the base unit unless
// they are the same.
QString formatReturnQuantityLine(const Json& line);
// An exchange rate with every digit it has up to 12 places, at least two ("12,800.00",
// "0.000078"): rounded to two, a rate of a small currency against a large one would read 0.
QString formatReturnRate(const Json& value);
