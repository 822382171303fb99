/*
 * Holds one page of clients as a flat list and turns each into display text by role. setRows()
 * swaps the whole page, and data() formats on request, so nothing formatted is stored.
 */
#include "features/clients/presentation/clients_list_model.h"

#include "shared/format/phone_format.h"

#include <QtCore/QTextBoundaryFinder>

using namespace Qt::StringLiterals;

void ClientsListModel::setRows(QList<ShopClient> rows) {
    // An equal page causes no reset, which would cost the view its selection and current row.
    if (rows == rows_) return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ClientsListModel::rowCount(const QModelIndex& parent) const {
    // A list's rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QString ClientsListModel::shownName(const std::optional<QString>& name) {
    const QString t = name.value_or(QString()).trimmed();
    return t.isEmpty() ? u"—"_s : t;
}

QString ClientsListModel::avatarLetter(const std::optional<QString>& name) {
    const QString t = name.value_or(QString()).trimmed();
    if (t.isEmpty()) return u"?"_s;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, t);
    // Takes a whole grapheme, so a letter with a combining accent stays in one piece.
    const qsizetype end = finder.toNextBoundary();
    return t.left(end > 0 ? end : 1).toUpper();
}

QVariant ClientsListModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes outside the rows, which makes the lookup below stay in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ShopClient& c = rows_[index.row()];
    switch (role) {
    case IdRole: return c.id;
    case Qt::DisplayRole:
    case NameRole: return shownName(c.name);
    case PhoneRole: return clientphone::formatPhone(c.phoneNumber);
    case BalanceRole: return c.balance.value_or(QString());
    case AvatarRole: return avatarLetter(c.name);
    case Qt::AccessibleTextRole: return shownName(c.name) + u", "_s + clientphone::formatPhone(c.phoneNumber);
    default: return {};
    }
}
