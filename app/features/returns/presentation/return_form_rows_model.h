#pragma once
// The chooser's rows as they are shown: a source document ("#12 · Aziz", its date and why it
// may or may not go back) or a write-off product (its name and unit). Rows that cannot be
// returned are listed but not enabled. A further page is appended, never a reset.
#include "shared/models/json.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QString>

struct ReturnFormRowEntry {
    QString title;
    QString subtitle;  // may hold a second line
    bool enabled = true;
    bool operator==(const ReturnFormRowEntry&) const = default;
};

// A row of the sources listing, or with writeOff one of the write-off products.
ReturnFormRowEntry returnFormRowEntry(const Json& row, bool writeOff);

class ReturnFormRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, EnabledRole };

    explicit ReturnFormRowsModel(QObject* parent = nullptr);

    // Everything from index from on becomes rows; rows before it stay (a page appended).
    void setRows(const QList<ReturnFormRowEntry>& rows, int from = 0);
    const QList<ReturnFormRowEntry>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ReturnFormRowEntry> rows_;
};
