/*
 * Serves businesses kept as whole JSON objects to item views, turning a role into one JSON key at
 * the moment a view asks. Replacing the list is a model reset, while a further page is an
 * insertion at the end, so a view keeps the rows it already has.
 */
#include "features/community/presentation/community_directory_model.h"

#include "shared/models/json_io.h"

namespace community {

std::optional<QString> communityField(const CommunityMap& business, const char* key) {
    // A null pointer or a value that is no object has no fields; find below needs an object.
    if (!business || !business->is_object()) return std::nullopt;
    const auto it = business->find(key);
    if (it == business->end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

int CommunityDirectoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(businesses_.size());
}

QVariant CommunityDirectoryModel::data(const QModelIndex& index, int role) const {
    // Stale rows, other models' indexes and child indexes stop here, so at() stays within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CommunityMap& b = businesses_.at(index.row());
    auto text = [&](const char* key) -> QVariant {
        const std::optional<QString> v = communityField(b, key);
        return v ? QVariant(*v) : QVariant();
    };
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return communityField(b, "name").value_or(QString());
    case CategoryRole: return text("category_name");
    case DistanceRole: return text("distance_km");
    case DescriptionRole: return text("description");
    case AddressRole: return text("address");
    case PhoneRole: return text("phone");
    default: return {};
    }
}

QHash<int, QByteArray> CommunityDirectoryModel::roleNames() const {
    return {{NameRole, "name"},         {CategoryRole, "category"},
            {DistanceRole, "distance"}, {DescriptionRole, "description"},
            {AddressRole, "address"},   {PhoneRole, "phone"}};
}

void CommunityDirectoryModel::setBusinesses(QList<CommunityMap> businesses) {
    beginResetModel();
    businesses_ = std::move(businesses);
    endResetModel();
}

void CommunityDirectoryModel::append(QList<CommunityMap> businesses) {
    // beginInsertRows needs a last row not before the first, which an empty page would break.
    if (businesses.isEmpty()) return;
    const int first = int(businesses_.size());
    // With 2 rows loaded and 3 arriving, this announces rows 2 to 4.
    beginInsertRows({}, first, first + int(businesses.size()) - 1);
    businesses_.append(std::move(businesses));
    endInsertRows();
}

}  // namespace community
