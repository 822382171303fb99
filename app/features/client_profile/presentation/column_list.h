#pragma once
// The card list the side tabs share (SMS and Telegram notices, reports): a header of columns in
// fixed ratios, a thin reload strip, and one painted row per record whose last column is a
// status chip; a spinner, an error with retry or an empty text instead while there are no rows.
#include "features/client_profile/presentation/column_row_delegate.h"
#include "features/client_profile/presentation/column_rows_list_model.h"

#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ErrorView;
class ProgressLine;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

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
