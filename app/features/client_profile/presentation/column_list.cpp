/*
 * Builds a card with a header row, a thin reload strip and a stack that shows one page at a time:
 * spinner, error, empty view or list. showLoading, showError and showRows switch the page and set
 * the strip together, so the two stay in step. Rows go into the model and are painted by
 * ColumnRowDelegate, which gets the same columns and chip stretch as the header. A click comes
 * back through activate(), which emits rowActivated.
 */
#include "features/client_profile/presentation/column_list.h"

#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

ColumnListCard::ColumnListCard(QList<ColumnSpec> columns, int chipStretch, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    // No padding, so the divider and the row hover reach the card's edges.
    card->setPadding(0);
    outer->addWidget(card);
    QVBoxLayout* body = card->body();
    body->setSpacing(0);

    auto* head = new QWidget(card);
    auto* headRow = new QHBoxLayout(head);
    // The same side padding and gap as in ColumnRowDelegate::columnRects; change both together or
    // the heads no longer stand over their cells.
    headRow->setContentsMargins(columnlist::sidePadding, 10, columnlist::sidePadding, 10);
    headRow->setSpacing(columnlist::columnGap);
    QList<int> stretches;
    for (const ColumnSpec& c : columns) stretches << c.stretch;
    // The chip column is not in columns, so its head is added last: three columns give four heads.
    stretches << chipStretch;
    for (int stretch : stretches) {
        QLabel* l = plainLabel(u"columnHead"_s, head);
        headRow->addWidget(l, stretch);
        heads_ << l;
    }
    body->addWidget(head);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    body->addWidget(divider);
    auto* strip = new QWidget(card);
    // The holder keeps its 2 pixels while the strip is hidden, so the list doesn't jump when a
    // reload starts.
    strip->setFixedHeight(2);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    strip_ = new ProgressLine(2, strip);
    strip_->setObjectName(u"columnListReloading"_s);
    strip_->hide();
    stripLayout->addWidget(strip_);
    body->addWidget(strip);

    stack_ = new QStackedWidget(card);
    spinner_ = new QWidget(stack_);
    auto* spinnerLayout = new QVBoxLayout(spinner_);
    spinnerLayout->addWidget(new Spinner(36, 4, {}, spinner_), 0, Qt::AlignCenter);
    error_ = new ErrorView(QString(), {}, stack_);
    empty_ = new QWidget(stack_);
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyText_ = plainLabel(u"secondaryBody"_s, empty_, true);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText_, 1);
    model_ = new ColumnRowsModel(this);
    list_ = new QListView(stack_);
    list_->setModel(model_);
    // Moves columns away, so anything that reads them must come earlier.
    list_->setItemDelegate(new ColumnRowDelegate(std::move(columns), chipStretch, list_));
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Holds because the delegate's sizeHint depends on the columns and not on the row.
    list_->setUniformItemSizes(true);
    list_->setFocusPolicy(Qt::NoFocus);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) activate(index.row());
    });
    for (QWidget* w : {spinner_, static_cast<QWidget*>(error_), empty_, static_cast<QWidget*>(list_)})
        stack_->addWidget(w);
    body->addWidget(stack_, 1);
    footer_ = new QVBoxLayout;
    footer_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(footer_);
}

void ColumnListCard::setHeaders(const QStringList& titles) {
    // Stops at the shorter list: with four heads and three titles, the chip head keeps its text.
    for (int i = 0; i < heads_.size() && i < titles.size(); ++i) heads_[i]->setText(titles[i]);
}

void ColumnListCard::setEmptyWidget(QWidget* empty) {
    // Read before the removal, after which the old view has no index.
    const int at = stack_->indexOf(empty_);
    stack_->removeWidget(empty_);
    // removeWidget only takes the page out of the stack, so the old view must be deleted here. The
    // stack becomes the parent of the new one.
    empty_->deleteLater();
    empty_ = empty;
    stack_->insertWidget(at, empty_);
}

void ColumnListCard::setRetry(std::function<void()> retry) { error_->setOnRetry(std::move(retry)); }

void ColumnListCard::showLoading() {
    strip_->hide();
    stack_->setCurrentWidget(spinner_);
}

void ColumnListCard::showError(const QString& message) {
    strip_->hide();
    error_->setMessage(message);
    stack_->setCurrentWidget(error_);
}

void ColumnListCard::showRows(QList<ColumnRow> rows, bool reloading) {
    strip_->setVisible(reloading);
    // Read before the move below, which may leave rows empty.
    const bool empty = rows.isEmpty();
    model_->setRows(std::move(rows));
    stack_->setCurrentWidget(empty ? empty_ : static_cast<QWidget*>(list_));
}

QWidget* ColumnListCard::current() const { return stack_->currentWidget(); }
// Asks for the strip's own hidden flag, so the answer holds even when the card itself is not on
// screen.
bool ColumnListCard::isReloading() const { return !strip_->isHidden(); }

void ColumnListCard::activate(int row) {
    // The range is checked first, so a row number from any caller is never used to index past the
    // rows.
    if (row < 0 || row >= model_->rowCount() || !model_->rows()[row].clickable) return;
    emit rowActivated(row);
}
