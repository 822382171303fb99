#pragma once
// The rows of the SMS history's two tables: the SMS sent for the user (time, recipient, text,
// status, SMS charged) and the SMS packages obtained (time, source, count, price). Each is a list
// model over one page from the service and a delegate that paints its rows under the table head.
#include "features/settings/data/profile_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;

namespace settings {

inline const QList<int> sentSmsFlexes{3, 3, 6, 2, 2};
inline const QList<int> smsOrderFlexes{3, 4, 2, 3};

struct SentStatusLook {
    QString label;
    QColor color;
    bool operator==(const SentStatusLook&) const = default;
};
// By the status in lower case; an unknown one as itself in grey, none as a grey error.
SentStatusLook sentStatusLook(const std::optional<QString>& status);
// The client's name, else the formatted phone.
QString sentRecipientTitle(const SentSms& sms);
// The lines under the title: the phone when the name stood first, the shop when it has a name.
QStringList sentRecipientDetails(const SentSms& sms);
QString sentTimeText(const SentSms& sms);

// "Пакет SMS · Biznes".
QString smsOrderSourceText(const SmsOrder& order);
QString smsOrderCountText(const SmsOrder& order);
// "150 000 UZS", or "Бесплатно" for nothing paid.
QString smsOrderPriceText(const SmsOrder& order);
QColor smsOrderPriceColor(const SmsOrder& order, const QColor& ink);

class SentSmsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Another page takes the place of the one shown.
    void setItems(QList<SentSms> items);
    const SentSms& at(int row) const { return items_.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SentSms> items_;
};

class SmsOrdersListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setOrders(QList<SmsOrder> orders);
    const SmsOrder& at(int row) const { return orders_.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SmsOrder> orders_;
};

class SentSmsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SentSmsRowDelegate(QAbstractItemView* view, SentSmsListModel* model);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the row's message text stands, for its tooltip.
    QRect textCell(const QRect& rowRect) const;

private:
    QAbstractItemView* view_;
    SentSmsListModel* model_;
};

class SmsOrderRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SmsOrderRowDelegate(QAbstractItemView* view, SmsOrdersListModel* model);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QAbstractItemView* view_;
    SmsOrdersListModel* model_;
};

}  // namespace settings
