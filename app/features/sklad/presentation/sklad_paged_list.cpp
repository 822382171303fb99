/*
 * Asks for further pages by signal and hosts a spinner widget in the model's trailing "more" row.
 * Model changes lead to placeSpinner through queued connections, while a change of the scroll
 * bar's value or range runs checkEnd. nearEnd is emitted again on each such change near the end,
 * so its receiver has to tolerate repeats.
 */
#include "features/sklad/presentation/sklad_paged_list.h"

#include "shared/widgets/spinner.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;

SkladPagedList::SkladPagedList(QWidget* parent) : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkEnd(); });
    // New rows can change the range without moving the value, so this catches a list that is near
    // its end with no scrolling.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkEnd(); });
}

void SkladPagedList::setModel(QAbstractItemModel* m) {
    QListView::setModel(m);
    if (!m) return;
    // Queued: the view lays the new rows out first, and the spinner's row is then where it ends.
    connect(
        m, &QAbstractItemModel::rowsInserted, this, [this] { placeSpinner(); }, Qt::QueuedConnection);
    connect(
        m, &QAbstractItemModel::rowsRemoved, this, [this] { placeSpinner(); }, Qt::QueuedConnection);
    connect(
        m, &QAbstractItemModel::modelReset, this, [this] { placeSpinner(); }, Qt::QueuedConnection);
}

QWidget* SkladPagedList::moreSpinner() const {
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0) return nullptr;
    const QModelIndex last = model()->index(rows - 1, 0);
    // Null as well between the insertion of the "more" row and the queued placeSpinner call.
    return last.data(MoreRole).toBool() ? indexWidget(last) : nullptr;
}

void SkladPagedList::placeSpinner() {
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0) return;
    const QModelIndex last = model()->index(rows - 1, 0);
    // One append can queue two calls, for the items and for the "more" row; the second finds the
    // widget and stops.
    if (!last.data(MoreRole).toBool() || indexWidget(last)) return;
    auto* box = new QWidget;
    box->setObjectName(u"pagedListMore"_s);
    auto* centre = new QHBoxLayout(box);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new Spinner(20, 2.5, {}, box), 0, Qt::AlignCenter);
    setIndexWidget(last, box);
}

bool SkladPagedList::isNearEnd() const {
    const QScrollBar* bar = verticalScrollBar();
    // With a maximum of 1000 this holds from 800 on; with nothing to scroll, 0 >= 0 - 200 holds
    // too.
    return bar->value() >= bar->maximum() - nearEndPx;
}

void SkladPagedList::checkEnd() {
    if (isNearEnd()) emit nearEnd();
}
