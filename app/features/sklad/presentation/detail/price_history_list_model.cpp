/*
 * Turns a price-change record into finished display strings, so that the delegate's painted row
 * and the model's text roles come from one conversion and cannot disagree.
 */
#include "features/sklad/presentation/detail/price_history_list_model.h"

#include "features/sklad/sklad_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "theme/app_colors.h"

using namespace Qt::StringLiterals;

QColor PriceHistoryRowView::typeColour() const { return cost ? QColor(0xFFFE813A) : AppColors::primaryColor(); }

PriceHistoryRowView priceHistoryRowView(const PriceHistoryItem& item) {
    PriceHistoryRowView v;
    v.cost = item.isCost();
    // A price type other than these two, even an unknown one, gets the sale price label.
    if (item.priceType == u"cost")
        v.type = l10n::uzRu(u"Tan narx", u"Себестоимость");
    else if (item.priceType == u"credit")
        v.type = l10n::uzRu(u"Nasiya narxi", u"Цена в кредит");
    else
        v.type = l10n::uzRu(u"Sotuv narxi", u"Цена продажи");
    v.oldValue = priceHistoryValue(item.oldPrice, item.oldPriceExact, item.currencyCode);
    v.newValue = priceHistoryValue(item.newPrice, item.newPriceExact, item.currencyCode);
    // A missing and an empty unit name are treated alike: both show the old-record text.
    v.unitLine = item.unitName && !item.unitName->isEmpty()
                     ? format::displayText(*item.unitName)
                     : l10n::uzRu(u"Birlik: eski yozuvda ko‘rsatilmagan", u"Единица не указана в старой записи");
    if (!item.changedBy.value_or(QString()).isEmpty()) v.unitLine += u" · "_s + format::displayText(*item.changedBy);
    v.when = item.createdAt ? format::formatDateTime(*item.createdAt) : u"\u2014"_s;
    return v;
}

std::optional<PriceHistoryRowView> PriceHistoryListModel::rowView(int row) const {
    const PriceHistoryItem* item = itemAt(row);
    // Without an item the caller gets no view, and the delegate then paints nothing.
    if (!item) return std::nullopt;
    return priceHistoryRowView(*item);
}

QVariant PriceHistoryListModel::itemData(const PriceHistoryItem& item, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const PriceHistoryRowView v = priceHistoryRowView(item);
    // Screen readers get the same line as the display role, in the form "type · old → new · unit ·
    // time".
    return QStringList{v.type, v.oldValue + u" → "_s + v.newValue, v.unitLine, v.when}.join(u" · "_s);
}
