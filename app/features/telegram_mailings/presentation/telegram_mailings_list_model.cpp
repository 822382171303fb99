/*
 * Holds the mailings shown in the table and offers each as a title and a spoken summary.
 */
#include "features/telegram_mailings/presentation/telegram_mailings_list_model.h"

#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/telegram_mailings/presentation/telegram_mailings_page.h"

using namespace Qt::StringLiterals;

namespace mailings {

void TelegramMailingsListModel::setMailings(QList<TelegramMailing> mailings) {
    // An equal list causes no reset, so a refresh without changes leaves the view's selection and
    // scroll position alone.
    if (mailings == mailings_) return;
    beginResetModel();
    mailings_ = std::move(mailings);
    endResetModel();
}

int TelegramMailingsListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(mailings_.size());
}

QVariant TelegramMailingsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= mailings_.size()) return {};
    const TelegramMailing& m = mailings_.at(index.row());
    if (role == Qt::DisplayRole) return m.titleFor(localeOf());
    if (role == Qt::AccessibleTextRole)
        return m.titleFor(localeOf()) + u", "_s + telegramStatusLabel(m.status) + u", "_s + telegramCountsText(m);
    return {};
}

}  // namespace mailings
