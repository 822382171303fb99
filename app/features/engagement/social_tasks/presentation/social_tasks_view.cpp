/*
 * Keeps three things in step: the provider's list, the row marked in it and the task shown in
 * full. Arrows and clicks end in select(), reloads and provider changes in the listener, and both
 * lead to render(), which alone decides what is on screen. The user's choice is kept as a task id
 * and not as a row, so it survives a reload that reorders or drops tasks.
 */
#include "features/engagement/social_tasks/presentation/social_tasks_view.h"

#include "core/state/container.h"
#include "features/engagement/social_tasks/presentation/social_task_detail.h"
#include "features/engagement/social_tasks/presentation/social_task_list_model.h"
#include "features/engagement/social_tasks/presentation/social_task_row_delegate.h"
#include "features/engagement/social_tasks/social_tasks_controller.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/row_list_view.h"

#include <QtCore/QEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace socialtasks {

SocialTasksView::SocialTasksView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"socialTasksView"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new AsyncStack([this] { reload(); }, 36, 4, this);
    stack_->setObjectName(u"socialTasksStack"_s);
    outer->addWidget(stack_);

    content_ = new QStackedWidget(stack_);
    empty_ = plainLabel(u"secondaryBody"_s, content_, true);
    empty_->setObjectName(u"socialTasksEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    // Added first, so it is page 0; the split view added below is page 1, which render() picks by
    // number.
    content_->addWidget(empty_);

    auto* split = new QWidget(content_);
    auto* row = new QHBoxLayout(split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* listCard = new CardFrame(split);
    listCard->setObjectName(u"socialTasksListCard"_s);
    listCard->setPadding(0);
    listCard->setFixedWidth(380);
    list_ = rowListView(listCard, u"socialTasksList"_s, QAbstractItemView::SingleSelection);
    // Holds because the row delegate gives one constant height.
    list_->setUniformItemSizes(true);
    model_ = new SocialTaskListModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new SocialTaskRowDelegate(list_));
    listCard->body()->addWidget(list_);
    row->addWidget(listCard);
    auto* detailCard = new CardFrame(split);
    detailCard->setObjectName(u"socialTaskDetailCard"_s);
    detailCard->setPadding(0);
    detail_ = new SocialTaskDetail(container_, detailCard);
    detailCard->body()->addWidget(detail_);
    row->addWidget(detailCard, 1);
    content_->addWidget(split);
    stack_->setContent(content_);

    // The arrows move the current row; the detail follows it.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // An invalid index means there is no current row, which is not a choice.
        if (current.isValid()) select(current.data(SocialTaskListModel::TaskIdRole).toLongLong());
    });
    // A click on the row that is already current changes no current index. The first row, shown
    // without being chosen, becomes a real choice only through this signal.
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { select(index.data(SocialTaskListModel::TaskIdRole).toLongLong()); });
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { reload(); });

    subscriptions_ += container_.listen(socialTasksProvider, [this] { render(); });
    empty_->setText(TasksText().empty());
    render();
}

// Stops the listener, which calls render(), before the widgets go.
SocialTasksView::~SocialTasksView() { subscriptions_.clear(); }

void SocialTasksView::select(qint64 taskId) {
    // A click that moves the current row arrives by both signals; the second finds the id already
    // set and ends here.
    if (selectedId_ == taskId) return;
    selectedId_ = taskId;
    render();
}

void SocialTasksView::reload() { container_.invalidate(socialTasksProvider); }

void SocialTasksView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        empty_->setText(TasksText().empty());
        list_->viewport()->update();
    }
    QWidget::changeEvent(event);
}

void SocialTasksView::render() {
    const AsyncValue<SocialTasks> value = container_.read(socialTasksProvider);
    const SocialTasks* tasks = stack_->showValue(value);
    // Nothing to show yet: the rows, the choice and the detail stay as they were.
    if (!tasks) return;
    if (tasks->isEmpty()) {
        // The chosen id is kept, so that task is picked again if a later load brings it back.
        model_->setTasks({});
        content_->setCurrentWidget(empty_);
        return;
    }
    content_->setCurrentIndex(1);
    model_->setTasks(*tasks);
    // With the ids 1, 2, 3 a choice of 3 gives row 2; a choice of 9, or none, gives -1 and so row
    // 0. The fallback is not written to selectedId_.
    const int found = selectedId_ ? model_->rowOf(*selectedId_) : -1;
    const int row = found >= 0 ? found : 0;
    const SocialTask& shown = tasks->at(row);
    model_->setSelectedId(shown.id);
    const QModelIndex index = model_->index(row);
    if (list_->currentIndex() != index) {
        // Unblocked, currentChanged would call select(), store the fallback row as the user's
        // choice and enter render() again. The view misses the signal too, so it is repainted by
        // hand.
        const QSignalBlocker quiet(list_->selectionModel());
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        list_->viewport()->update();
    }
    detail_->setTask(shown);
}

}  // namespace socialtasks
