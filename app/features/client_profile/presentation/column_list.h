#pragma once
// The card list the side tabs share (SMS and Telegram notices, reports): a header of columns in
// fixed ratios, a thin reload strip, and one painted row per record whose last column is a
// status chip; a spinner, an error with retry or an empty text instead while there are no rows.
#include "features/client_profile/client_profile_texts.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ErrorView;
class ProgressLine;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// How one text column is drawn.
struct ColumnSpec {
    int stretch = 1;
    bool muted = false;
    int lines = 1;  // cut with an ellipsis after this many lines
    int pixelSize = 14;
};

// One record as shown: a text per text column, then the chip.
struct ColumnRow {
    QStringList cells;
    StatusLabel chip;
    char16_t leadIcon = 0;  // drawn before the first cell in the primary colour
    bool clickable = true;
};

class ColumnRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<ColumnRow> rows);
    const QList<ColumnRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ColumnRow> rows_;
};

class ColumnRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The text columns, then the chip column's stretch.
    ColumnRowDelegate(QList<ColumnSpec> columns, int chipStretch, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The column rectangles of a row, the chip's last.
    QList<QRect> columnRects(const QRect& row) const;

private:
    QList<ColumnSpec> columns_;
    int chipStretch_;
};

class ColumnListCard : public QWidget {
    Q_OBJECT
public:
    ColumnListCard(QList<ColumnSpec> columns, int chipStretch, QWidget* parent = nullptr);

    void setHeaders(const QStringList& titles);
    // Replaces the empty text with a view of the caller's (an icon above the text).
    void setEmptyWidget(QWidget* empty);
    QLabel* emptyLabel() const { return emptyText_; }
    void setRetry(std::function<void()> retry);
    // Below the list (a pager); shown while set.
    QVBoxLayout* footer() const { return footer_; }

    void showLoading();
    void showError(const QString& message);
    // An empty list shows the empty view; reloading runs the strip over the shown rows.
    void showRows(QList<ColumnRow> rows, bool reloading);

    ColumnRowsModel* model() const { return model_; }
    QListView* list() const { return list_; }
    ErrorView* errorView() const { return error_; }
    QWidget* current() const;
    bool isReloading() const;
    // What a click on the row does; rows that are not clickable do nothing.
    void activate(int row);

signals:
    void rowActivated(int row);

private:
    QList<QLabel*> heads_;
    ProgressLine* strip_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* spinner_ = nullptr;
    ErrorView* error_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QListView* list_ = nullptr;
    ColumnRowsModel* model_ = nullptr;
    QVBoxLayout* footer_ = nullptr;
};
