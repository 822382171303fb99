#pragma once
// The rows of one returns list as the service sent them (documents or requests between
// businesses), with the texts a row shows. A next page is appended, never a reset.
#include "shared/models/json.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

#include <optional>
#include <vector>

class ReturnsPageRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, StatusRole };
    enum class Rows { history, linked };

    explicit ReturnsPageRowsModel(Rows rows, QObject* parent = nullptr);
    ~ReturnsPageRowsModel() override;

    void setRows(QList<Json> rows);
    void appendRows(const QList<Json>& rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const Json& at(int row) const;
    const std::vector<Json>& rows() const { return rows_; }

private:
    Rows kind_;
    std::vector<Json> rows_;  // a QList would need the whole JSON type here
};

namespace returnspage {
// A row's "id" as a number truncated to an integer; none when it is none.
std::optional<qint64> rowId(const Json& row);
// "Hisobdan chiqarish #12": the kind's label and the id.
QString historyTitle(const Json& row);
// "Tasdiqlangan", or "Bekor qilingan" for a cancelled document.
QString historyStatus(const Json& row);
bool historyCancelled(const Json& row);
// The operation's label and the id.
QString linkedTitle(const Json& row);
// "From → To", then the status on a line of its own.
QString linkedSubtitle(const Json& row);
}  // namespace returnspage
