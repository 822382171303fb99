#pragma once
// What the mailing tables of every channel paint their rows with: the columns under a
// TableHeaderRow, pills, wrapped lines, the row's hover and divider, and the row of one mailing
// (title, status, progress, date) with its delegate; the list view they sit in and the paged
// table around it.
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ErrorView;
class ProgressLine;
class QAbstractItemView;
class QEvent;
class QListView;
class QPainter;
class QStackedWidget;

namespace mailings {

class EmptyText;
class MailingPager;
class TableHeaderRow;

inline constexpr int mailingRowPad = 10;

// The x-ranges of a mailing table's columns inside a row: the same margins, spacing and flex
// shares as TableHeaderRow.
QList<QRect> mailingTableColumns(const QRect& row, const QList<int>& flexes);
// The same margins and spacing where no column is narrower than its minimum (see tableRowCells):
// a flex of 0 is exactly its minimum, the others share the rest.
QList<QRect> mailingTableColumns(const QRect& row, const QList<int>& flexes, const QList<int>& minimums);
// A pill as StatusPill draws it, at the top left of cell.
void paintMailingPill(QPainter& p, const QRect& cell, const QString& label, const QColor& color);
// Lines of text wrapped to width; cut with an ellipsis after maxLines (0: all).
QStringList mailingWrapped(const QString& text, const QFont& font, int width, int maxLines);
int mailingLinesHeight(const QStringList& lines, const QFont& font);
void paintMailingLines(QPainter& p, const QRect& cell, const QStringList& lines, const QFont& font, const QColor& color,
                       Qt::Alignment align = Qt::AlignLeft);
// The hover and focus tints and the thin divider under the row.
void paintMailingRowBackground(QPainter& p, const QStyleOptionViewItem& option);

// A borderless list for a mailing table: rows painted by a delegate, focus and a current row for
// the keyboard, no selection.
QListView* mailingList(QWidget* parent, const QString& name);
// Enter, Return or Space on the list's current row: its row.
std::optional<int> mailingListActivated(QEvent* event, const QListView* list);

// The head, the body of a paged table (spinner, error, empty text or the list) and the pager.
class MailingPagedTable : public QWidget {
    Q_OBJECT
public:
    MailingPagedTable(TableHeaderRow* head, QListView* list, QString emptyText, std::function<void()> onRetry,
                      std::function<void(int)> onPage, const QString& stripName, QWidget* parent = nullptr);
    enum class Body { loading, error, empty, rows };
    void show(Body body, bool reloading, int page, int lastPage, const QString& error = {});
    Body body() const { return body_; }
    ::ProgressLine* reloadStrip() const { return strip_; }
    ErrorView* errorView() const { return error_; }
    MailingPager* pager() const { return pager_; }
    EmptyText* emptyText() const { return empty_; }
    QListView* list() const { return list_; }

private:
    Body body_ = Body::loading;
    QListView* list_;
    ::ProgressLine* strip_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyText* empty_ = nullptr;
    QWidget* pagerDivider_ = nullptr;
    MailingPager* pager_ = nullptr;
};

// One mailing as its row shows it.
struct MailingRowFields {
    QString title;
    std::optional<QString> status;
    qint64 done = 0;
    qint64 total = 0;
    std::optional<QDateTime> createdAt;
};
// (done) / total, 0 without a total.
double mailingRowProgress(const MailingRowFields& f);
// "37 / 40".
QString mailingRowCountsText(const MailingRowFields& f);

// The head over the mailing rows: template, status, progress and date.
TableHeaderRow* mailingRowsHead();

// Paints one mailing in the columns of mailingRowsHead(); the fields of a row come from fieldsAt.
class MailingRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    MailingRowDelegate(QAbstractItemView* view, std::function<std::optional<MailingRowFields>(int row)> fieldsAt);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QAbstractItemView* view_;
    std::function<std::optional<MailingRowFields>(int row)> fieldsAt_;
};

}  // namespace mailings
