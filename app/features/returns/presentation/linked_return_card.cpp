/*
 * Turns the JSON of a linked return request into a card of labels, and answers a few questions
 * about the request for its page. The accessors at the top return references into the request or
 * to shared static values, so a missing part reads as null or empty instead of failing.
 * linkedReturnCard then adds rows from top to bottom: operation, shops, status and note, the
 * return with its reasons, the refund's money, and the mapping previews. It labels a side as own
 * by comparing that side's kind with the one the caller passes in.
 */
#include "features/returns/presentation/linked_return_card.h"

#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_summary.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/returns_texts.h"
#include "shared/format/trade_decimal.h"
#include "shared/models/json_read.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Gives an empty text for a missing value, where returnText gives "—"; callers test for emptiness
// to choose a fallback.
QString linkedText(const Json& object, const char* key) {
    return jsonread::toText(returnField(object, key)).value_or(QString());
}

const Json& linkedNull() {
    // Static, because linkedFirst returns a reference that must outlive the call.
    static const Json none;
    return none;
}

// The result refers into object or to one shared empty object, so reads can be chained without
// checks between them. The object passed in must outlive the result.
const Json& linkedObject(const Json& object, const char* key) {
    static const Json none = Json::object();
    const Json& value = returnField(object, key);
    return value.is_object() ? value : none;
}

// The first of keys that the object holds and that is not null; null when none.
const Json& linkedFirst(const Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // Only null is passed over. With {"credit_amount": 0, "amount": 5} the keys credit_amount,
        // amount give 0, not 5.
        const Json& value = returnField(object, key);
        if (!value.is_null()) return value;
    }
    return linkedNull();
}

QString linkedDecimal(const Json& value) {
    return format::formatTradeDisplayDecimal(format::TradeValue::fromJson(value));
}

QColor linkedStatusColor(QStringView status) {
    if (status == u"pending") return AppColors::attention();
    if (status == u"needs_mapping") return AppColors::warning();
    if (status == u"accepted") return AppColors::positive();
    if (status == u"rejected") return AppColors::errorColor();
    if (status == u"withdrawn" || status == u"cancelled") return AppColors::muted();
    // An unknown or empty status still gets a colour, so a new server status does not break the
    // chip.
    return AppColors::info();
}

QLabel* linkedLine(const QString& role, const QString& text, const QString& name, QWidget* parent) {
    QLabel* label = plainLabel(role, parent, true);
    label->setObjectName(name);
    label->setText(text);
    return label;
}

QLabel* linkedSide(bool own, QWidget* parent) {
    QLabel* label = linkedLine(u"strong"_s, own ? RS::ownBusiness() : RS::otherBusiness(), u"linkedSide"_s, parent);
    setTone(label, u"primary"_s);
    return label;
}

}  // namespace

QString linkedOwnKind(const Json& request, std::optional<qint64> viewingShopId) {
    const Json& own = returnField(request, "own_kind");
    // The type is checked first, since get<std::string>() throws on any other type.
    if (own.is_string()) return QString::fromStdString(own.get<std::string>());
    const QString kind = linkedText(linkedObject(request, "snapshot"), "kind");
    const std::optional<qint64> initiator = jsonread::toInt(returnField(request, "initiating_shop_id"));
    // Both ids must be known. If either is missing the shop counts as the receiving one and gets
    // the mirrored kind.
    if (viewingShopId && initiator && *initiator == *viewingShopId) return kind;
    // With a snapshot of customer_return sent by shop 7, shop 7 sees customer_return and shop 9
    // sees supplier_return. Any other kind, an empty one included, mirrors to customer_return.
    return kind == u"customer_return" ? u"supplier_return"_s : u"customer_return"_s;
}

bool linkedMoneyOnly(QStringView operation) { return operation == u"refund" || operation == u"refund_reversal"; }

QString linkedNote(QStringView operation) {
    return linkedMoneyOnly(operation) ? RS::linkedCashOnly() : RS::linkedConsent();
}

std::optional<qint64> linkedRouteId(const QString& text) {
    // Eighteen digits are at most 999999999999999999, which fits in a qint64, so the conversion
    // below needs no overflow check. A sign or a 19th digit gives no id.
    static const QRegularExpression digits(u"^[0-9]{1,18}$"_s);
    if (!digits.match(text).hasMatch()) return std::nullopt;
    return text.toLongLong();
}

CardFrame* linkedReturnCard(const Json& request, const QString& own, QWidget* parent) {
    auto* card = new CardFrame(parent);
    card->setObjectName(u"linkedCard"_s);
    QVBoxLayout* body = card->body();
    const QString operation = linkedText(request, "operation");
    // A request without an operation counts as a plain return. Any other operation concerns an
    // earlier return, which gets its own heading and a second reason further down.
    const bool plainReturn = operation.isEmpty() || operation == u"return";
    const Json& snapshot = linkedObject(request, "snapshot");
    const Json& payload = linkedObject(request, "payload");

    QLabel* title = linkedLine(QString(), RS::linkedOperationLabel(operation), u"linkedOperation"_s, card);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    body->addWidget(title);
    body->addWidget(linkedLine(u"body"_s,
                               returnText(returnField(request, "initiating_shop_name")) + u" → "_s +
                                   returnText(returnField(request, "destination_shop_name")),
                               u"linkedShops"_s, card));
    auto* chip = new StatusChip(RS::linkedStatusLabel(linkedText(request, "status")),
                                linkedStatusColor(linkedText(request, "status")), std::nullopt, card);
    chip->setObjectName(u"linkedStatus"_s);
    body->addWidget(chip, 0, Qt::AlignLeft);
    body->addWidget(returnDetail(linkedNote(operation), card));

    if (!plainReturn) body->addWidget(linkedLine(u"heading"_s, RS::originalReturn(), u"linkedOriginal"_s, card));
    // The snapshot carries the kind as its sender sees it. If it is customer_return and own is
    // supplier_return, the summary is marked as the other business's.
    body->addWidget(linkedSide(linkedText(snapshot, "kind") == own, card));
    body->addWidget(new ReturnSummary(snapshot, !plainReturn, card));

    QString reason = linkedText(snapshot, "reason");
    // A blank reason in the snapshot falls back to the one in the payload's return. Trimming
    // serves only the test; the text is shown as it came.
    if (reason.trimmed().isEmpty()) reason = linkedText(linkedObject(payload, "return"), "reason");
    if (!reason.trimmed().isEmpty())
        body->addWidget(linkedLine(u"body"_s, RS::reason() + u": "_s + reason, u"linkedReason"_s, card));
    if (!plainReturn) {
        // Here the payload's reason explains the operation itself, so it is shown beside the
        // reason of the original return and does not replace it.
        const QString ownReason = linkedText(payload, "reason");
        if (!ownReason.trimmed().isEmpty())
            body->addWidget(linkedLine(u"body"_s, ownReason, u"linkedOwnReason"_s, card));
    }

    // The refund snapshot wins over the refund in the payload. Only an object counts, so a null or
    // a text in its place also leads to the payload.
    const Json& refund = returnField(request, "refund_snapshot").is_object() ? linkedObject(request, "refund_snapshot")
                                                                             : linkedObject(payload, "refund");
    // refund is an empty object when neither place has one, so presence must be tested on the
    // fields themselves. Without this test a request with no refund would get three lines without
    // figures.
    if (returnField(request, "refund_snapshot").is_object() || returnField(payload, "refund").is_object()) {
        const QString currency = returnText(linkedFirst(refund, {"currency_code", "currency_id"}));
        const QString credit = returnText(
            linkedFirst(refund, {"credit_currency_code", "currency_code", "credit_currency_id", "currency_id"}));
        // A refund without a credit amount of its own is credited with the same sum.
        const Json& creditAmount = linkedFirst(refund, {"credit_amount", "amount"});
        const Json& rate = returnField(refund, "exchange_rate");
        const Json& method = returnField(refund, "payment_method");
        // Null is caught before paymentLabel, which would otherwise be handed "—" as if it were a
        // method.
        const QString methodText = method.is_null() ? u"—"_s : RS::paymentLabel(returnText(method));
        body->addWidget(linkedLine(
            u"body"_s, RS::refund() + u": "_s + linkedDecimal(returnField(refund, "amount")) + u' ' + currency,
            u"linkedRefundAmount"_s, card));
        body->addWidget(linkedLine(u"body"_s,
                                   RS::creditAmount() + u": "_s + linkedDecimal(creditAmount) + u' ' + credit,
                                   u"linkedRefundCredit"_s, card));
        body->addWidget(linkedLine(u"body"_s,
                                   RS::exchangeRate() + u": "_s +
                                       formatReturnRate(rate.is_null() ? Json(1) : rate) + u" · "_s +
                                       methodText,
                                   u"linkedRefundRate"_s, card));
    }

    // A missing list gives no rows and elements that are not objects are skipped. Each preview has
    // its own kind, so its side is decided anew and may differ from the snapshot's.
    for (const Json& preview : returnRows(returnField(request, "mapping_previews"))) {
        body->addWidget(dividerLine(card));
        body->addWidget(linkedSide(linkedText(preview, "kind") == own, card));
        body->addWidget(new ReturnSummary(preview, !plainReturn, card));
    }
    return card;
}
