#pragma once
#include "features/instalments/data/instalment_models.h"

#include <QtCore/QAbstractListModel>

// The clients found so far, pages appended; one more row at the end while a further page loads.
class InstalmentClientListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,  // trimmed, "—" when empty
        InitialRole,                  // the name's first character in upper case, "?" without one
        PhoneRole,                    // "—" without one
        BalanceRole,                  // formatted without a currency; empty without a balance
        LoadingRole,                  // true on the trailing row of a further page
    };

    explicit InstalmentClientListModel(QObject* parent = nullptr);

    const QList<ClientOption>& rows() const { return rows_; }
    void clear();
    void append(const QList<ClientOption>& rows);
    // The trailing progress row, shown only beside rows.
    void setLoadingMore(bool loading);
    bool isLoadingMore() const { return loadingMore_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<ClientOption> rows_;
    bool loadingMore_ = false;
};
