/*
 * Holds one search's products for a list view and turns each into the texts its row shows. Texts
 * are built whenever data() is asked, so they follow the current language without the rows being
 * set again.
 */
#include "features/kirim/presentation/product_search_list_model.h"

#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

QString kirimSearchSubtitle(const KirimProduct& product) {
    QStringList parts;
    if (product.code && !product.code->isEmpty()) parts << *product.code;
    // Tests presence, not value: a stock of 0 still gives "Qoldiq: 0".
    if (product.quantity) {
        QString stock = l10n::tr(u"Остаток: ", u"Qoldiq: ") + format::formatMoney(*product.quantity);
        if (product.unitLabel) stock += u' ' + *product.unitLabel;
        parts << stock;
    }
    return parts.join(u" · "_s);
}

QString kirimSearchAmount(const KirimProduct& product) {
    // A last purchase price of 0 counts as none: 0 with a price of 2.5 gives 2.5.
    const double amount = product.lastPurchasePrice && *product.lastPurchasePrice > 0 ? *product.lastPurchasePrice
                                                                                      : product.price.value_or(0.0);
    return format::formatMoney(amount, product.currencyCode.value_or(QString()));
}

int KirimProductSearchModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant KirimProductSearchModel::data(const QModelIndex& index, int role) const {
    // Rejects stale or foreign indexes before at(), which needs a row in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const KirimProduct& p = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return p.displayName();
    case SubtitleRole: return kirimSearchSubtitle(p);
    case AmountRole: return kirimSearchAmount(p);
    default: return {};
    }
}

// A full reset invalidates the old indexes, so the view's current row goes too.
void KirimProductSearchModel::setRows(QList<KirimProduct> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}
