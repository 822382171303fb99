#pragma once
// Paints one client row in the page's three columns (5 : 4 : 3 of the width): the avatar and the
// name, the phone in its display form, and the balance in every currency the client has one in
// (the shop's currency when the service sent no list), red while the client owes and green when
// paid ahead.
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <utility>

struct ShopClient;

class ClientRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;

    // The currency code is asked at paint time, so a shop change needs only a repaint.
    explicit ClientRowDelegate(std::function<QString()> currency, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), currency_(std::move(currency)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Lower rows with a smaller avatar, for a page folded on a short window.
    static constexpr int compactRowHeight = 46;
    void setCompact(bool compact) { compact_ = compact; }
    bool isCompact() const { return compact_; }

    // The balance's text and colour, as painted.
    static QString balanceText(const QString& balance, const QString& currency);
    static QColor balanceColor(const QString& balance);
    // The row's whole balance column: each currency not at zero, or the first when all are, so
    // that a client owing only dollars never reads "0 UZS". Red when any is owed.
    // Side by side when they fit the column, else one a line.
    struct ShownBalance {
        QString text;  // every currency on one line
        QColor color;
        QList<std::pair<QString, QColor>> lines;  // each currency in its own colour
    };
    static ShownBalance shownBalance(const ShopClient& client, const QString& shopCurrency);
    // The lines painted in a balance column of this width, and their font: side by side in one
    // line when they fit, else one currency a line, smaller when there are more than two.
    static QList<std::pair<QString, QColor>> balanceLines(const ShownBalance& shown, int width, QFont* font);

    // The three columns of a row of this width (also the column header's).
    static QList<QRect> columns(const QRect& row);

private:
    std::function<QString()> currency_;
    bool compact_ = false;
};
