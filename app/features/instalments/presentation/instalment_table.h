#pragma once
// The agreement table of the instalments page and of a client's section: its columns (client,
// total, paid, remaining, term, status, next payment), the head over them and the delegate
// that paints one agreement under it.
#include "shared/widgets/table_header_row.h"

#include <QtCore/QDate>
#include <QtCore/QMargins>
#include <QtWidgets/QStyledItemDelegate>

class InstalmentsListModel;
class QListView;
struct Instalment;
enum class InstalmentStatus;

namespace instalmenttable {
inline const QList<int> flex{4, 3, 3, 3, 2, 2, 2};
inline constexpr int sidePadding = 16;
inline constexpr int rowHeight = 60;
Qt::Alignment alignment(int column);
// "Tugallangan" for a completed agreement, else the next payment's date (else the due date).
QString nextPaymentText(const Instalment& instalment, InstalmentStatus status);
}  // namespace instalmenttable

class InstalmentTableHeader : public TableHeaderRow {
    Q_OBJECT
public:
    explicit InstalmentTableHeader(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
};

// Keeps a head's labels over the cells of the list below: the rows lose the width of the
// list's scroll bar while it shows.
void keepHeaderOverRows(TableHeaderRow* header, QListView* list, QMargins padding);

class InstalmentRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    InstalmentRowDelegate(QListView* view, InstalmentsListModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListView* view_;
    InstalmentsListModel* model_;
};
