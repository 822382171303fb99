#pragma once
#include "features/debtors/debtors_controller.h"

#include <QtCore/QAbstractListModel>

#include <optional>

// The rows a list shows, each optionally preceded by a letter header (the directory in
// alphabetical order).
class DebtorListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, LetterRole };

    explicit DebtorListModel(QObject* parent = nullptr);

    // Replaces the rows in place: rows that stay are changed, the rest inserted or removed at
    // the end, so a view keeps its scroll position.
    void setRows(QList<Debtor> rows, bool letterHeaders, std::optional<QString> fallbackCurrency = std::nullopt);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Null for a letter header.
    const Debtor* debtorAt(int item) const;
    QString letterAt(int item) const;
    bool isLetter(int item) const { return debtorAt(item) == nullptr; }
    // Whether the next item is a row (a divider is drawn under this one).
    bool dividerBelow(int item) const;
    const QList<Debtor>& rows() const { return rows_; }
    QList<qint64> ids() const;
    bool containsId(qint64 id) const;
    const std::optional<QString>& fallbackCurrency() const { return fallback_; }

private:
    struct Item {
        int row = -1;  // into rows_; -1: a letter header
        QString letter;
    };
    QList<Debtor> rows_;
    QList<Item> items_;
    std::optional<QString> fallback_;
};
