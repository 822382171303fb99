/*
 * Feeds two lists to the views through one set of roles, so that a single delegate can draw
 * either. The notifications model owns its rows and gets them replaced whole, while the news model
 * reads its rows from newsItems() at each call and holds just the read keys and the selection.
 * Both get the selection from outside and answer a setter by signalling the views.
 */
#include "features/notifications/presentation/feed_list_models.h"

#include "shared/format/date_format.h"
#include "theme/icons.h"

using namespace Qt::StringLiterals;

namespace notifications {

// No type at all gives the wallet, while a type this list does not know gives the bell: the two
// fallbacks differ.
char16_t notificationGlyph(const std::optional<QString>& type) {
    if (!type) return icons::wallet;
    if (*type == u"user_order_created") return icons::shoppingBag;
    if (*type == u"seller_activity") return icons::badge;
    if (*type == u"transaction_confirmation_pending" || *type == u"transaction_confirmation_auto_accepted")
        return icons::localShipping;
    if (*type == u"debt_reminder" || *type == u"overdue_debt_reminder" || *type == u"due_debt") return icons::wallet;
    return icons::bell;
}

QVariant NotificationsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= items_.size()) return {};
    const AppNotification& n = items_.at(index.row());
    switch (role) {
    case GlyphRole: return int(notificationGlyph(n.type));
    // isShow means already seen, so both roles are its negation here. A news entry splits them: it
    // can be unread but has no dot.
    case UnreadRole:
    case DotRole: return !n.isShow;
    case Qt::DisplayRole:
    case TitleRole: return n.title.value_or(u"—"_s);
    case BodyRole: return n.body.value_or(QString());
    case DateRole: return format::formatDate(n.createdAt);
    case SelectedRole: return selected_ && *selected_ == n.id;
    case KeyRole: return n.id;
    default: return {};
    }
}

void NotificationsListModel::setItems(QList<AppNotification> items) {
    // The whole feed comes at once: rows that stayed keep their place, so the list is swapped.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

void NotificationsListModel::setSelected(std::optional<qint64> id) {
    selected_ = id;
    // The row selected before is not looked up, so the whole range is signalled, for this one
    // role. An empty list has no row to name and is skipped.
    if (!items_.isEmpty()) emit dataChanged(index(0), index(int(items_.size()) - 1), {SelectedRole});
}

QVariant NewsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= newsItems().size()) return {};
    const NewsItem& item = newsItems().at(index.row());
    const bool unread = !read_.contains(item.key);
    switch (role) {
    case GlyphRole: return int(icons::campaign);
    case UnreadRole: return unread;
    case DotRole: return false;
    case Qt::DisplayRole:
    case TitleRole: return item.title();
    case BodyRole: return item.summary();
    case DateRole: return item.date;
    case SelectedRole: return selected_ && *selected_ == item.key;
    case KeyRole: return item.key;
    default: return {};
    }
}

void NewsListModel::setRead(QStringList keys) {
    read_ = std::move(keys);
    refresh();
}

void NewsListModel::setSelected(std::optional<QString> key) {
    selected_ = std::move(key);
    refresh();
}

// Names no roles, so the views take every one as changed: titles and summaries are fetched anew at
// each call and may come back in another language.
void NewsListModel::refresh() { emit dataChanged(index(0), index(rowCount() - 1)); }

}  // namespace notifications
