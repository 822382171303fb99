#pragma once
// The list the card's paged histories share: painted rows over a model that grows page by page,
// a small spinner in the row the model marks as "more", and a signal once the scroll offset
// comes within 200 px of the end, so that the owner asks for the next page.
#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtWidgets/QListView>

class SkladPagedList : public QListView {
    Q_OBJECT
public:
    // The role under which a model answers true for its trailing "more" row.
    static constexpr int MoreRole = Qt::UserRole + 100;
    static constexpr int nearEndPx = 200;

    explicit SkladPagedList(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

    // Within nearEndPx of the end of the list (also when nothing scrolls).
    bool isNearEnd() const;
    // The spinner of the "more" row; null while the model has none.
    QWidget* moreSpinner() const;

signals:
    void nearEnd();

private:
    void placeSpinner();
    void checkEnd();
};

// Rows of T loaded page by page, and a trailing "more" row while further pages exist. A first
// page replaces every row; a further page is inserted after the rows shown, so the view keeps
// its scroll position and its rows.
template <class T>
class SkladPagedRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void replace(QList<T> items, bool more) {
        beginResetModel();
        items_ = std::move(items);
        more_ = more;
        endResetModel();
    }
    void append(const QList<T>& items, bool more) {
        const int at = int(items_.size());
        if (!items.isEmpty()) {
            beginInsertRows({}, at, at + int(items.size()) - 1);
            items_ += items;
            endInsertRows();
        }
        setMore(more);
    }
    void setMore(bool more) {
        if (more == more_) return;
        const int row = int(items_.size());
        if (more) {
            beginInsertRows({}, row, row);
            more_ = true;
            endInsertRows();
        } else {
            beginRemoveRows({}, row, row);
            more_ = false;
            endRemoveRows();
        }
    }
    const QList<T>& items() const { return items_; }
    bool hasMoreRow() const { return more_; }
    const T* itemAt(int row) const { return row >= 0 && row < items_.size() ? &items_[row] : nullptr; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(items_.size()) + (more_ ? 1 : 0);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        const bool moreRow = index.row() >= items_.size();
        if (role == SkladPagedList::MoreRole) return moreRow;
        return moreRow ? QVariant() : itemData(items_[index.row()], role);
    }

protected:
    virtual QVariant itemData(const T& item, int role) const = 0;

private:
    QList<T> items_;
    bool more_ = false;
};
