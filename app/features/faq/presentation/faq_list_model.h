#pragma once
// The FAQ entries the search lets through, in the service's order.
#include "features/faq/data/faq_repository.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace faq {

class FaqListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SelectedRole = Qt::UserRole + 1, ViewsRole };

    explicit FaqListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setItems(QList<FaqItem> items, std::optional<qint64> selected);
    const FaqItem& at(int row) const { return items_.at(row); }

    // The entries whose question contains the trimmed, lower-cased query; all for "".
    static QList<FaqItem> filtered(const QList<FaqItem>& all, const QString& query);

private:
    QList<FaqItem> items_;
    std::optional<qint64> selected_;
};

}  // namespace faq
