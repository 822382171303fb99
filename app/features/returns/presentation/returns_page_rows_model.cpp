/*
 * Holds the JSON rows of one list, either history documents or linked requests, and derives the
 * texts and ids shown for them. The free helpers read a single row and keep no state; the model's
 * roles and the delegates both go through them, so a row reads the same everywhere. Rows are
 * replaced whole by setRows or extended by appendRows, and both notify the attached views.
 */
#include "features/returns/presentation/returns_page_rows_model.h"

#include "features/returns/data/returns_wire.h"
#include "features/returns/returns_texts.h"
#include "shared/models/json_read.h"

#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace returnspage {

// Accepts a number or a numeric string and drops any fraction, so " 42 " gives 42 and 12.7 gives
// 12, while "12abc" gives nothing.
std::optional<qint64> rowId(const Json& row) {
    const Json& id = returnField(row, "id");
    double value = 0;
    if (id.is_number()) {
        value = id.get<double>();
    } else if (id.is_string()) {
        bool ok = false;
        value = QString::fromStdString(id.get<std::string>()).trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(value) || std::abs(value) > 9e15) return std::nullopt;
    return qint64(std::trunc(value));
}

namespace {
QString returnsPageText(const Json& row, const char* key) {
    const Json& v = returnField(row, key);
    return v.is_null() ? QString() : jsonread::toText(v).value_or(QString());
}
QString returnsPageIdText(const Json& row) { return u" #"_s + returnText(returnField(row, "id")); }
}  // namespace

QString historyTitle(const Json& row) { return RS::kindLabel(returnsPageText(row, "kind")) + returnsPageIdText(row); }

bool historyCancelled(const Json& row) { return returnsPageText(row, "status") == u"cancelled"_s; }

// Anything but exactly "cancelled", an empty status included, reads as posted.
QString historyStatus(const Json& row) { return historyCancelled(row) ? RS::reversed() : RS::posted(); }

QString linkedTitle(const Json& row) {
    return RS::linkedOperationLabel(returnsPageText(row, "operation")) + returnsPageIdText(row);
}

// The line break separates the shops from the status, and the linked delegate splits on it. An
// empty status becomes a dash without a label lookup.
QString linkedSubtitle(const Json& row) {
    const QString status = returnsPageText(row, "status");
    return returnsPageText(row, "initiating_shop_name") + u" → "_s + returnsPageText(row, "destination_shop_name") +
           u'\n' + (status.isEmpty() ? u"—"_s : RS::linkedStatusLabel(status));
}

}  // namespace returnspage

ReturnsPageRowsModel::ReturnsPageRowsModel(Rows rows, QObject* parent) : QAbstractListModel(parent), kind_(rows) {}

ReturnsPageRowsModel::~ReturnsPageRowsModel() = default;

// The reference is good only until the next setRows or appendRows, which may move the rows.
const Json& ReturnsPageRowsModel::at(int row) const { return rows_.at(std::size_t(row)); }

void ReturnsPageRowsModel::setRows(QList<Json> rows) {
    beginResetModel();
    rows_.assign(rows.begin(), rows.end());
    endResetModel();
}

void ReturnsPageRowsModel::appendRows(const QList<Json>& rows) {
    // An empty insert would announce an invalid range: with 20 rows it would run from 20 to 19,
    // whereas 5 new rows give 20 to 24.
    if (rows.isEmpty()) return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size()) - 1);
    rows_.insert(rows_.end(), rows.begin(), rows.end());
    endInsertRows();
}

int ReturnsPageRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ReturnsPageRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Json& row = rows_.at(std::size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return kind_ == Rows::history ? returnspage::historyTitle(row) : returnspage::linkedTitle(row);
    case IdRole: {
        const std::optional<qint64> id = returnspage::rowId(row);
        // A row without a usable id yields an invalid QVariant, so callers can tell it from id 0.
        return id ? QVariant(*id) : QVariant();
    }
    case KindRole: return returnText(returnField(row, kind_ == Rows::history ? "kind" : "operation"));
    case StatusRole: return returnText(returnField(row, "status"));
    default: return {};
    }
}
