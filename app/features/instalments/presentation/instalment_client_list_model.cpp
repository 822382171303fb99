#include "features/instalments/presentation/instalment_client_list_model.h"

#include "shared/format/date_format.h"
#include "shared/format/money_format.h"

using namespace Qt::StringLiterals;

namespace {

QString instalmentClientTrimmedName(const ClientOption& c) { return c.name ? c.name->trimmed() : QString(); }

// The first letter of the name, a pair of surrogates kept whole.
QString instalmentClientInitial(const ClientOption& c) {
    const QString name = instalmentClientTrimmedName(c);
    if (name.isEmpty()) return u"?"_s;
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

}  // namespace

InstalmentClientListModel::InstalmentClientListModel(QObject* parent) : QAbstractListModel(parent) {}

void InstalmentClientListModel::clear() {
    // The flag may be on without rows, so both must be idle before the reset can be skipped.
    if (rows_.isEmpty() && !loadingMore_) return;
    beginResetModel();
    rows_.clear();
    loadingMore_ = false;
    endResetModel();
}

void InstalmentClientListModel::append(const QList<ClientOption>& rows) {
    // An empty insert would announce a last row before the first, which Qt's models do not allow.
    if (rows.isEmpty()) return;
    // The progress row goes while the rows go in, and comes back after them.
    const bool loading = loadingMore_;
    setLoadingMore(false);
    const int first = int(rows_.size());
    // With 20 rows held and 20 more coming, rows 20 to 39 are announced.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    rows_.append(rows);
    endInsertRows();
    setLoadingMore(loading);
}

void InstalmentClientListModel::setLoadingMore(bool loading) {
    const bool shownBefore = loadingMore_ && !rows_.isEmpty();
    const bool shownAfter = loading && !rows_.isEmpty();
    const int at = int(rows_.size());
    // Nothing visible changes, but the flag is still kept: set on an empty model it shows no row,
    // and the next append then brings the progress row along with the clients.
    if (shownBefore == shownAfter) {
        loadingMore_ = loading;
        return;
    }
    if (shownAfter) {
        beginInsertRows({}, at, at);
        // Flipped between begin and end, because rowCount follows the flag and must change just
        // there.
        loadingMore_ = loading;
        endInsertRows();
    } else {
        beginRemoveRows({}, at, at);
        loadingMore_ = loading;
        endRemoveRows();
    }
}

int InstalmentClientListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(rows_.size()) + (loadingMore_ && !rows_.isEmpty() ? 1 : 0);
}

QVariant InstalmentClientListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    // The only valid index past the clients is the progress row, which has no client behind it.
    if (index.row() >= rows_.size()) {
        if (role == LoadingRole) return true;
        return {};
    }
    const ClientOption& c = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: {
        const QString name = instalmentClientTrimmedName(c);
        return name.isEmpty() ? format::missingValue() : name;
    }
    case InitialRole: return instalmentClientInitial(c);
    case PhoneRole: return c.phone && !c.phone->isEmpty() ? *c.phone : format::missingValue();
    case BalanceRole: return c.balance ? format::formatMoney(QStringView(*c.balance)) : QString();
    case LoadingRole: return false;
    default: return {};
    }
}
