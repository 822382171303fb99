/*
 * Turns a client's flat history into display data: filtered rows, entries that gather a sale's
 * debts and their repayments, a balance beside each row, and row titles and amounts. The functions
 * keep no state between calls and leave their input unchanged. The order of the input matters,
 * since it decides where a grouped sale appears and how balances are carried from row to row.
 */
#include "features/client_profile/presentation/history_entries.h"

#include "features/client_profile/client_profile_texts.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"

#include <QtCore/QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Items that pass may have sale and debtId dereferenced unchecked, which the grouping below relies
// on.
bool hasSaleDebt(const HistoryItem& item) { return item.sale.has_value() && item.debtId.has_value(); }

// Keeps the first position of a key while a later value replaces the earlier one.
template <class V>
struct OrderedMap {
    QList<qint64> keys;
    QHash<qint64, V> values;
    // Putting 7, 9 and 7 again leaves the keys as 7, 9, with 7 holding its last value.
    void put(qint64 key, V value) {
        if (!values.contains(key)) keys << key;
        values.insert(key, std::move(value));
    }
};
}  // namespace

// Any filter other than income or expense returns the full list. Those two keep a single type
// each, so return rows of other types drop out.
QList<HistoryItem> filterHistoryByKind(const QList<HistoryItem>& items, const QString& typeFilter) {
    if (typeFilter != u"income" && typeFilter != u"expense") return items;
    const QString wanted = typeFilter == u"income" ? u"repayment"_s : u"debt"_s;
    QList<HistoryItem> kept;
    for (const HistoryItem& item : items)
        if (item.type == wanted) kept << item;
    return kept;
}

// Indexes debts and repayments first, then groups debts by sale, and only then emits, because a
// repayment may come before its debt in the list.
QList<HistoryEntry> buildHistoryEntries(const QList<HistoryItem>& items) {
    OrderedMap<HistoryItem> saleDebts;
    QHash<qint64, HistoryItem> payingRepayments;
    for (const HistoryItem& item : items) {
        if (hasSaleDebt(item)) saleDebts.put(*item.debtId, item);
        // If several repayments name the same debt, the last one in the list wins.
        if (item.type == u"repayment" && item.saleDebtId) payingRepayments.insert(*item.saleDebtId, item);
    }
    OrderedMap<QList<HistoryItem>> saleGroups;
    for (qint64 debtId : saleDebts.keys) {
        const HistoryItem& debt = saleDebts.values[debtId];
        QList<HistoryItem> group = saleGroups.values.value(debt.sale->id);
        group << debt;
        saleGroups.put(debt.sale->id, group);
    }

    QList<HistoryEntry> entries;
    QSet<qint64> emittedSales;
    for (const HistoryItem& item : items) {
        std::optional<HistoryItem> head;
        if (item.saleDebtId && saleDebts.values.contains(*item.saleDebtId))
            head = saleDebts.values[*item.saleDebtId];
        else if (hasSaleDebt(item))
            head = item;
        // Also reached by a repayment whose debt isn't in this list, so it still shows as its own
        // entry.
        if (!head) {
            entries << HistoryEntry{item, {}};
            continue;
        }
        const qint64 saleId = head->sale->id;
        if (emittedSales.contains(saleId)) continue;
        emittedSales.insert(saleId);
        HistoryEntry entry{*head, {}};
        for (const HistoryItem& debt : saleGroups.values.value(saleId)) {
            std::optional<HistoryItem> repayment;
            if (payingRepayments.contains(*debt.debtId)) repayment = payingRepayments[*debt.debtId];
            entry.saleLines << HistorySalePair{debt, repayment};
        }
        entries << entry;
    }
    return entries;
}

bool isReturnItem(const HistoryItem& item) {
    if (item.returnDocumentId) return true;
    static const QStringList kinds{u"return_credit"_s, u"cash_refund"_s, u"return_cancellation"_s,
                                   u"refund_cancellation"_s};
    return item.type && kinds.contains(*item.type);
}

std::optional<qint64> runningBalanceCurrency(const QList<HistoryItem>& rows) {
    for (const HistoryItem& row : rows)
        if (row.currencyId) return row.currencyId;
    return std::nullopt;
}

// Starts from the summary's balance and undoes each row to get the next one's figure. With -70
// left, a repayment of 30 shows -70 and the debt of 100 below it shows -100. When the conditions
// fail, every slot stays empty.
QList<std::optional<double>> runningBalances(const QList<HistoryItem>& rows, const HistoryQuery& query,
                                             const ClientSummary* summary) {
    QList<std::optional<double>> out(rows.size());
    QSet<QString> codes;
    // Holds one element at most, so rows without a code count together as one currency: all
    // missing passes, a mix with "UZS" doesn't.
    QSet<bool> missingCode;
    for (const HistoryItem& row : rows) {
        if (row.currencyCode)
            codes.insert(*row.currencyCode);
        else
            missingCode.insert(true);
    }
    const bool oneCurrency = codes.size() + missingCode.size() == 1;
    // A filter, an end date or a later page would hide rows that the summary's balance already
    // includes.
    const bool complete = query.typeFilter == u"all" && query.toDate.isEmpty();
    if (!oneCurrency || query.page != 1 || !summary || !complete) return out;

    double running = summary->leftBalance ? format::parseAmount(*summary->leftBalance) : 0.0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const HistoryItem& row = rows[i];
        out[i] = running;
        // A cancelled row shows the balance but doesn't change it.
        if (row.isCancelled) continue;
        QString text = row.amount.value_or(QString());
        text.remove(u' ');
        bool ok = false;
        double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value)) value = 0;
        // Tested before the type, and the sign is kept: a return of -20 raises the balance by 20.
        if (isReturnItem(row))
            running -= value;
        else if (row.type == u"repayment")
            running -= std::fabs(value);
        else
            running += std::fabs(value);
    }
    return out;
}

namespace historyview {

double absAmount(const HistoryItem& item) { return std::fabs(item.amount ? format::parseAmount(*item.amount) : 0.0); }

// The sale is tested first, so a return row that carries a sale is titled by the sale.
QString rowTitle(const HistoryItem& item) {
    if (item.sale) {
        const QString name = item.sale->name.value_or(QString());
        return name.isEmpty() ? l10n::tr(u"Продажа", u"Sotuv") : name;
    }
    if (isReturnItem(item)) return l10n::tr(u"Возврат", u"Qaytarish");
    return transactionTitle(item.type == u"debt");
}

// The sign comes from the type alone, which is why absAmount() drops the amount's own sign.
QString rowAmountText(const HistoryItem& item) {
    const double value = item.sale ? item.sale->totalAmount : absAmount(item);
    return (item.type == u"debt" ? u"-"_s : u"+"_s) + format::formatMoney(value, item.currencyCode.value_or(QString()));
}

}  // namespace historyview
