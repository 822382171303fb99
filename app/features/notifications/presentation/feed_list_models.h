#pragma once
// The two lists of the notifications page as models: the service's notifications (the ones
// the filter lets through) and the built-in news. Both give a delegate the same roles.
#include "features/notifications/data/news_items.h"
#include "features/notifications/data/notification_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>

#include <optional>

namespace notifications {

enum FeedRole {
    GlyphRole = Qt::UserRole + 1,
    UnreadRole,  // bold title, tinted icon and, for a notification, the red dot
    DotRole,
    TitleRole,
    BodyRole,
    DateRole,
    SelectedRole,
    KeyRole,  // the id of a notification, the key of a news entry
};

class NotificationsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    void setItems(QList<AppNotification> items);
    void setSelected(std::optional<qint64> id);
    const QList<AppNotification>& items() const { return items_; }

private:
    QList<AppNotification> items_;
    std::optional<qint64> selected_;
};

class NewsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(newsItems().size());
    }
    QVariant data(const QModelIndex& index, int role) const override;

    void setRead(QStringList keys);
    void setSelected(std::optional<QString> key);
    // After a change of language.
    void refresh();

private:
    QStringList read_;
    std::optional<QString> selected_;
};

// The glyph of a notification's type.
char16_t notificationGlyph(const std::optional<QString>& type);

}  // namespace notifications
