/*
 * Holds the payments of a schedule as a flat list model and decides how each one's status looks.
 * The reference day and the currency are replaced together with the entries, so labels depend on
 * the stored day and not on the clock. setEntries compares ids to choose between updating rows in
 * place and resetting the model.
 */
#include "features/instalments/presentation/instalment_schedule_model.h"

#include "features/instalments/presentation/instalment_texts.h"
#include "theme/app_colors.h"

namespace instalmentschedule {
// The order of the tests is the priority: a partly paid entry past its day shows as overdue, and
// its percentage appears only while it is not overdue.
StatusLook entryLook(const InstalmentPayment& entry, QDate today) {
    if (entry.isPaid == true) return {AppColors::positive(), instalmenttexts::entryPaid()};
    if (entry.isOverdue(today)) return {AppColors::errorColor(), instalmenttexts::entryOverdue()};
    if (entry.isPartiallyPaid == true)
        return {AppColors::attention(), entry.paymentPercentage ? QString::number(*entry.paymentPercentage) + u'%'
                                                                : instalmenttexts::entryPartial()};
    return {AppColors::primaryColor(), instalmenttexts::entryWaiting()};
}
}  // namespace instalmentschedule

InstalmentScheduleModel::InstalmentScheduleModel(QObject* parent) : QAbstractListModel(parent) {}

void InstalmentScheduleModel::setEntries(QList<InstalmentPayment> entries, QDate today, QString currency) {
    const auto idsOf = [](const QList<InstalmentPayment>& list) {
        QList<qint64> ids;
        for (const InstalmentPayment& p : list) ids << p.id;
        return ids;
    };
    // With equal ids in equal order the rows keep their identity, so dataChanged is enough and
    // views can keep selection and scroll position. A changed order counts as another list.
    if (idsOf(entries) == idsOf(entries_)) {
        if (entries == entries_ && today == today_ && currency == currency_) return;
        entries_ = std::move(entries);
        today_ = today;
        currency_ = std::move(currency);
        // An empty list has no first or last index to report, even when the day or currency
        // changed.
        if (!entries_.isEmpty()) emit dataChanged(index(0), index(int(entries_.size()) - 1));
        return;
    }
    // Views must be told before the entries are replaced, since their indexes refer to the old
    // rows.
    beginResetModel();
    entries_ = std::move(entries);
    today_ = today;
    currency_ = std::move(currency);
    endResetModel();
}

int InstalmentScheduleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant InstalmentScheduleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const InstalmentPayment& p = entries_.at(index.row());
    switch (role) {
    // An entry without a number shows its position from 1, as the delegate does: row 1 gives "2".
    case Qt::DisplayRole: return QString::number(p.number.value_or(index.row() + 1));
    case IdRole: return p.id;
    case PaidRole: return p.isPaid == true;
    case StatusTextRole: return instalmentschedule::entryLook(p, today_).label;
    default: return {};
    }
}
