#pragma once
// The rows of the referral tables (invited and paying users, rewards, balance movements): each
// row is a list of cells laid out by the table's flex factors, painted by one delegate. A cell is
// text (muted, weighted, coloured, up to some lines) or a pill, optionally after a glyph.
#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;

namespace settings {

struct RowCell {
    QString text;
    QColor color;  // invalid: the text colour, or the muted one when muted
    bool muted = false;
    QFont::Weight weight = QFont::Normal;
    int maxLines = 1;
    Qt::Alignment align = Qt::AlignLeft;
    bool pill = false;
    char16_t glyph = 0;
    QColor glyphColor;
    bool operator==(const RowCell&) const = default;
};

struct CellRow {
    QList<RowCell> cells;
    bool operator==(const CellRow&) const = default;
};

class CellRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<CellRow> rows);
    const CellRow& at(int row) const { return rows_.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    // The cells' texts, joined.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<CellRow> rows_;
};

class CellRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellRowDelegate(QAbstractItemView* view, CellRowsModel* model, QList<int> flexes, int verticalPadding = 12);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<QRect> cells(const QRect& inner) const;
    QAbstractItemView* view_;
    CellRowsModel* model_;
    QList<int> flexes_;
    int padding_;
};

}  // namespace settings
