#pragma once
// The bodies the return form posts: the return itself (its preview and its write send the same
// body) and the wrapper a return to a linked business travels in. Keys go in the order the
// service documents them.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

inline constexpr auto returnUnitOriginal = u"original";
inline constexpr auto returnUnitBase = u"base";
inline constexpr auto returnConditionSellable = u"sellable";
inline constexpr auto returnConditionDamaged = u"damaged";

// One line of the chosen source as the user left it.
struct ReturnFormLineInput {
    qint64 id = 0;
    QString quantity;  // as typed
    QString unitMode = QStringView(returnUnitOriginal).toString();
    QString condition = QStringView(returnConditionSellable).toString();
    bool operator==(const ReturnFormLineInput&) const = default;
};

// {"source_item_id", "quantity", "unit_mode", "condition"} for each line with a quantity, in
// order; a line left blank is not sent.
Json returnFormItems(const QList<ReturnFormLineInput>& lines);
// The one item of a write-off; the service costs it itself.
Json returnFormWriteOffItems(qint64 productId, const QString& quantity);
// {"kind", "source_id"?, "reason", "items"}: sourceId null leaves "source_id" out (a
// write-off); the reason goes trimmed, empty when none was typed.
Json returnFormBody(QStringView kind, const Json& sourceId, const QString& reason, Json items);
// {"operation": "return", "invoice_id", "return": body}.
Json returnFormLinkedBody(qint64 invoiceId, Json body);
