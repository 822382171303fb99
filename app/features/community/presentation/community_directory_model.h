#pragma once
// The businesses the directory has loaded, page after page, in the order the service sent them.
// Each is the service's object kept whole; the card reads its optional keys as text.
#include "features/community/data/community_models.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace community {

// A key of a business as text: a string as it came, any other value in its JSON form (3.5 stays
// "3.5"); none when absent or null.
std::optional<QString> communityField(const CommunityMap& business, const char* key);

class CommunityDirectoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, CategoryRole, DistanceRole, DescriptionRole, AddressRole, PhoneRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setBusinesses(QList<CommunityMap> businesses);
    void append(QList<CommunityMap> businesses);
    const QList<CommunityMap>& businesses() const { return businesses_; }

private:
    QList<CommunityMap> businesses_;
};

}  // namespace community
