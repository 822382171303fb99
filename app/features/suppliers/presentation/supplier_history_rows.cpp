/*
 * Turns a loaded supplier history into a flat list of rows, and one row into the texts, colours
 * and chips of its six columns. supplierHistoryRows wraps the records, and supplierHistoryCells
 * then handles a row as a return, a sale or a plain record. isSale and opensRecord also decide
 * what a click on the row opens, so the look of a row and its action rest on the same test.
 */
#include "features/suppliers/presentation/supplier_history_rows.h"

#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

using namespace Qt::StringLiterals;

namespace {
// Glyphs of the icon font the theme's list does not name.
constexpr char16_t historySouthWest = 0xe0b5;  // an arrow down and to the left
constexpr char16_t historyNorthEast = 0xe0b2;  // up and to the right
constexpr char16_t historyUndo = 0xe166;

// Treats an empty text like a missing one, so the column is not left blank.
QString historyDash(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : u"—"_s; }
}  // namespace

// A cancelled record fails the test even with a summary, and is then shown and opened as a plain
// record.
bool SupplierHistoryRow::isSale() const {
    const SupplierTransaction* t = transaction();
    return t && !t->isCancelled && t->saleSummary.has_value();
}

// Gives nothing for a return, a sale, or a record whose id is missing or 0.
std::optional<qint64> SupplierHistoryRow::opensRecord() const {
    const SupplierTransaction* t = transaction();
    if (!t || isSale() || !t->transactionId || *t->transactionId == 0) return std::nullopt;
    return t->transactionId;
}

// Each record becomes exactly one row: 2 returns and 98 transactions give 100 rows, with the
// returns at 0 and 1.
QList<SupplierHistoryRow> supplierHistoryRows(const SupplierHistory& history) {
    const QString code = history.currencyCode.value_or(QString());
    QList<SupplierHistoryRow> rows;
    rows.reserve(history.returnAdjustments.size() + history.transactions.size());
    for (const SupplierReturnAdjustment& r : history.returnAdjustments) rows.push_back({r, code});
    for (const SupplierTransaction& t : history.transactions) rows.push_back({t, code});
    return rows;
}

SupplierHistoryCells supplierHistoryCells(const SupplierHistoryRow& row) {
    SupplierHistoryCells c;
    if (const auto* r = std::get_if<SupplierReturnAdjustment>(&row.record)) {
        c.date = formatDateText(r->date);
        c.kind = {l10n::tr(u"Возврат", u"Qaytarish"), AppColors::returned(), historyUndo};
        // A return is formatted in its own currency, not in the history's code that the row
        // carries.
        c.amount = format::formatMoney(r->amount, r->currencyCode.value_or(QString()));
        c.amountColor = AppColors::returned();
        c.enteredBy = u"—"_s;
        c.description = r->returnDocumentId ? l10n::tr(u"Документ возврата", u"Qaytarish hujjati") + u" #"_s +
                                                  QString::number(*r->returnDocumentId)
                                            : l10n::tr(u"Возврат поставщику", u"Ta'minotchiga qaytarish");
        return c;
    }
    // The variant has two alternatives and the return has left above, so the pointer is not null
    // here.
    const SupplierTransaction& t = *row.transaction();
    c.date = formatDateText(t.createdAt);
    c.enteredBy = historyDash(t.userName);
    // Set before the sale branch, so a sale linked to a receipt carries the mark too.
    c.linkedToReceipt = t.supplierInvoiceId.has_value();
    if (row.isSale()) {
        const SupplierSaleSummary& s = *t.saleSummary;
        c.kind = {l10n::tr(u"Продажа", u"Sotuv"), AppColors::primaryColor(), icons::receipt};
        c.amount = format::formatMoney(s.goodsAmount, s.currencyCode);
        c.amountColor = AppColors::errorColor();
        // With nothing left to pay the note stays empty, and the delegate then centres the amount
        // on one line.
        if (s.remainingAmount != 0)
            c.amountNote =
                l10n::tr(u"Долг", u"Qarz") + u": "_s + format::formatMoney(s.remainingAmount, s.currencyCode);
        c.description = l10n::tr(u"Продажа", u"Sotuv") + u' ' + s.reference;
        return c;
    }
    const bool income = t.isIncome();
    c.kind = income ? SupplierHistoryChip{supplierTxTypeLabel(true), AppColors::info(), historySouthWest}
                    : SupplierHistoryChip{supplierTxTypeLabel(false), AppColors::positive(), historyNorthEast};
    c.amount = format::formatMoney(t.amount.value_or(0), row.currencyCode);
    // Cancelled is tested first, so a struck amount is muted whichever way the money went.
    c.amountColor = t.isCancelled ? AppColors::muted() : income ? AppColors::errorColor() : AppColors::positive();
    c.struck = t.isCancelled;
    c.description = t.description ? localizedSupplierTxDescription(*t.description) : u"—"_s;
    // Catches a description that is present but empty after localizing.
    if (c.description.isEmpty()) c.description = u"—"_s;
    if (t.isCancelled) c.status = SupplierHistoryChip{l10n::tr(u"Отменен", u"Bekor qilingan"), AppColors::errorColor()};
    return c;
}

// The shares add up to 17, and the description gets 5 of them. The order and count must match
// supplierHistoryHeads and the column indexes the row delegate uses.
QList<int> supplierHistoryFlex() { return {3, 2, 3, 2, 5, 2}; }

QStringList supplierHistoryHeads() {
    return {l10n::tr(u"Время", u"Sana"),
            l10n::tr(u"Тип", u"Turi"),
            l10n::tr(u"Сумма", u"Miqdori"),
            l10n::tr(u"Внёс", u"Kiritgan"),
            l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?"),
            l10n::tr(u"Статус", u"Holati")};
}
