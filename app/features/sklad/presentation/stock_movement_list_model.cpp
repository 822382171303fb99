/*
 * Turns a JSON movement into a StockMovementItem, and an item with its product into the texts and
 * tones a row shows. fromJson throws on a malformed number but passes over edits that are not
 * objects. stockMovementRowView gathers the texts from the smaller helpers, and the model calls it
 * afresh for rowView and for the display and accessible text, so both come from the same wording
 * and no view is cached.
 */
#include "features/sklad/presentation/stock_movement_list_model.h"

#include "core/network/parse_error.h"
#include "features/sklad/presentation/detail/card_widgets.h"
#include "features/sklad/sklad_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// A number the reply must send as a JSON number; absent or null gives none.
std::optional<double> movementNumber(const Json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) throw ParseError(std::string("\"") + key + "\" must be a number");
    return it->get<double>();
}

QString movementUnit(const SkladProduct& product) { return product.unitLabel(); }

// A missing date becomes a dash and not an empty string, which itemData would drop from its joined
// text.
QString movementWhen(const std::optional<QDateTime>& at) { return at ? format::formatDateTime(*at) : u"\u2014"_s; }

}  // namespace

StockMovementItem StockMovementItem::fromJson(const Json& o) {
    const auto id = o.find("id");
    // The id is required but not kept: an entry without a numeric one is rejected before any other
    // field is read.
    if (id == o.end() || !id->is_number()) throw ParseError("movement \"id\" must be a number");
    StockMovementItem item;
    // A missing quantity reads as 0, which the row view counts as incoming. The unit price and
    // profit stay absent instead, so that their lines can be left out.
    item.quantity = movementNumber(o, "quantity").value_or(0);
    item.note = skladjson::text(o, "note");
    item.createdAt = cardDate(o, "created_at");
    item.clientName = skladjson::text(o, "client_name");
    item.clientPhone = skladjson::text(o, "client_phone");
    item.unitPrice = movementNumber(o, "unit_price");
    item.isCancelled = skladjson::flag(o, "is_cancelled");
    item.profit = movementNumber(o, "profit");
    const auto edits = o.find("edits");
    if (edits != o.end() && edits->is_array())
        for (const Json& e : *edits) {
            if (!e.is_object()) continue;
            StockMovementEdit edit;
            // An edit without a field name gets an empty one, which stockMovementEditLine words as
            // a quantity change.
            edit.field = skladjson::text(e, "field").value_or(QString());
            edit.oldValue = skladjson::text(e, "old_value");
            edit.newValue = skladjson::text(e, "new_value");
            edit.editedAt = cardDate(e, "edited_at");
            item.edits << edit;
        }
    return item;
}

std::optional<QString> stockMovementProfitText(const StockMovementItem& item, const SkladProduct& product) {
    if (!item.profit || item.isCancelled) return std::nullopt;
    const QString code = product.currencyCode.value_or(QString());
    // Zero takes the profit wording, although the row view gives it the neutral tone.
    if (*item.profit >= 0)
        return l10n::uzRu(u"Foyda: ", u"Прибыль: ") + format::formatTradeMoney(format::TradeValue(*item.profit), code);
    // The word tells the loss, so the sign is turned first: -1500 is formatted as 1500.
    return l10n::uzRu(u"Zarar: ", u"Убыток: ") + format::formatTradeMoney(format::TradeValue(-*item.profit), code);
}

QString stockMovementEditLine(const StockMovementEdit& edit, const SkladProduct& product) {
    const QString when = edit.editedAt ? format::formatDateTime(*edit.editedAt) : QString();
    // Only this exact name selects money formatting and the cost wording; any other field is
    // treated as a quantity.
    const bool cost = edit.field == u"cost";
    const QString code = product.currencyCode.value_or(QString());
    // The parsed double serves only as a test. A numeric value is formatted from its trimmed text,
    // so " 12.50 " is passed on as "12.50" with no rounding through a double, and other text is
    // shown as text.
    const auto shown = [cost, &code](const std::optional<QString>& v) -> QString {
        if (!v) return u"\u2014"_s;
        bool ok = false;
        v->trimmed().toDouble(&ok);
        if (!ok) return format::displayText(*v);
        return cost ? format::formatTradeMoney(v->trimmed(), code) : format::formatTradeQuantity(v->trimmed());
    };
    const QString values = shown(edit.oldValue) + u" → "_s + shown(edit.newValue);
    if (cost)
        return l10n::uzRu(u"Tahrirlangan ", u"Изменено ") + when + l10n::uzRu(u": tan narx ", u": себестоимость ") +
               values;
    return l10n::uzRu(u"Tahrirlangan ", u"Изменено ") + when + l10n::uzRu(u": miqdor ", u": количество ") + values;
}

QColor StockMovementRowView::colour() const { return incoming ? AppColors::positive() : AppColors::errorColor(); }

QColor StockMovementRowView::profitColour() const {
    switch (profitTone) {
    case Tone::negative: return AppColors::errorColor();
    case Tone::positive: return AppColors::positive();
    // Neutral leaves the switch for the muted colour. It is also the default tone, so a row
    // without a profit ends here too.
    case Tone::neutral: break;
    }
    return AppTheme::colors().secondaryText;
}

StockMovementRowView stockMovementRowView(const StockMovementItem& item, const SkladProduct& product) {
    StockMovementRowView v;
    v.incoming = item.quantity >= 0;
    v.when = movementWhen(item.createdAt);
    // The phone appears only beside a name. Without a name the client text stays empty, and the
    // delegate then reserves no line for it.
    if (!item.clientName.value_or(QString()).isEmpty()) {
        v.client = format::displayText(*item.clientName);
        if (!item.clientPhone.value_or(QString()).isEmpty())
            v.client += u" · "_s + format::displayText(*item.clientPhone);
    }
    v.cancelled = item.isCancelled;
    v.note = format::displayText(item.note.value_or(QString()));
    for (const StockMovementEdit& edit : item.edits) v.edits << stockMovementEditLine(edit, product);
    // A negative quantity carries its own minus.
    v.quantity = ((v.incoming ? u"+"_s : QString()) + format::formatTradeQuantity(format::TradeValue(item.quantity)) +
                  u' ' + format::displayText(movementUnit(product)))
                     .trimmed();
    // A price of 0 or less is treated like a missing one. The trim removes the space left over
    // when the currency code is empty.
    if (item.unitPrice && *item.unitPrice > 0) {
        const QString code = product.currencyCode.value_or(QString());
        v.unitPrice = (format::formatTradeMoney(format::TradeValue(*item.unitPrice), code) + u' ' + code).trimmed();
    }
    if (const std::optional<QString> profit = stockMovementProfitText(item, product)) {
        v.profit = *profit;
        // The profit can be read unchecked here, because a returned text means that it is present.
        // For example, -20 gives negative, 0 neutral and 20 positive.
        v.profitTone = *item.profit < 0   ? StockMovementRowView::Tone::negative
                       : *item.profit > 0 ? StockMovementRowView::Tone::positive
                                          : StockMovementRowView::Tone::neutral;
    }
    return v;
}

// Rows are worded against the product held here by value, so later changes to the caller's product
// do not reach them.
StockMovementListModel::StockMovementListModel(SkladProduct product, QObject* parent)
    : SkladPagedRows<StockMovementItem>(parent), product_(std::move(product)) {}

std::optional<StockMovementRowView> StockMovementListModel::rowView(int row) const {
    const StockMovementItem* item = itemAt(row);
    // itemAt gives null for any row outside the loaded items, so the "more" row and a negative row
    // both end here.
    if (!item) return std::nullopt;
    return stockMovementRowView(*item, product_);
}

QVariant StockMovementListModel::itemData(const StockMovementItem& item, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const StockMovementRowView v = stockMovementRowView(item, product_);
        QStringList parts{v.when, v.client, v.note, v.quantity, v.unitPrice, v.profit};
        parts += v.edits;
        // A null QString equals an empty one, so this drops each blank part and the join leaves no
        // doubled separators.
        parts.removeAll(QString());
        return parts.join(u" · "_s);
    }
    case Qt::ToolTipRole:
        // The invalid QVariant means no tooltip. A note is formatted anew with its own limit,
        // separately from the row's text.
        return item.note.value_or(QString()).isEmpty()
                   ? QVariant()
                   : QVariant(format::displayText(*item.note, format::displayNoteLimit));
    default: return {};
    }
}
