/*
 * Shows the submissions provider's value as a table inside the common page frame. The page holds
 * no data of its own: the refresh key and the card's callback only invalidate the provider, its
 * listener calls render(), and render() hands the list to the model. A change of language takes
 * the same road through retranslate(), which ends in render().
 */
#include "features/engagement/social_tasks/presentation/social_task_submissions_page.h"

#include "core/state/container.h"
#include "features/engagement/social_tasks/presentation/social_task_widgets.h"
#include "features/engagement/social_tasks/presentation/submission_list_model.h"
#include "features/engagement/social_tasks/presentation/submission_row_delegate.h"
#include "features/engagement/social_tasks/social_tasks_controller.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/table_header_row.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace socialtasks {

SocialTaskSubmissionsPage::SocialTaskSubmissionsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"socialTaskSubmissionsPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new SocialPageFrame(container_, this);
    outer->addWidget(frame_);
    table_ = tableListCard(
        frame_, {4, 2, 2, 2}, SubmissionRowDelegate::sidePadding,
        [this] { container_.invalidate(socialTaskSubmissionsProvider); }, icons::history, u"socialSubmissionsList"_s);
    table_.card->setObjectName(u"socialSubmissionsCard"_s);
    // The gap goes in before the layout's fourth item, with the same constant the row delegate
    // offers, to keep the heads in line with the rows.
    if (auto* heads = qobject_cast<QBoxLayout*>(table_.header->layout()))
        heads->insertSpacing(3, SubmissionRowDelegate::lastGap);
    table_.header->label(2)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Rows may differ in height, so the view has to ask for the size of each.
    table_.list->setUniformItemSizes(false);
    table_.list->setSelectionMode(QAbstractItemView::NoSelection);
    model_ = new SubmissionListModel(table_.list);
    table_.list->setModel(model_);
    table_.list->setItemDelegate(new SubmissionRowDelegate(table_.list));
    frame_->setChild(table_.card);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // The key works while the focus is on the page or on a widget inside it.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { container_.invalidate(socialTaskSubmissionsProvider); });

    subscriptions_ += container_.listen(socialTaskSubmissionsProvider, [this] { render(); });
    // Also draws the provider's present state for the first time, through render().
    retranslate();
}

// The listener holds this page's pointer, so it is dropped before the child widgets it draws into
// are destroyed.
SocialTaskSubmissionsPage::~SocialTaskSubmissionsPage() { subscriptions_.clear(); }

void SocialTaskSubmissionsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Sets the texts the page handed out itself and repaints the rows, whose widths and data may not
// have changed.
void SocialTaskSubmissionsPage::retranslate() {
    const TasksText t;
    frame_->setTitle(t.mySubmissions());
    table_.header->setLabels({t.columnTask(), t.columnStatus(), t.columnReward(), t.columnDate()});
    table_.empty->setTitle(t.mySubmissionsEmpty());
    table_.list->viewport()->update();
    render();
}

void SocialTaskSubmissionsPage::render() {
    const AsyncValue<SocialTaskSubmissions> value = container_.read(socialTaskSubmissionsProvider);
    // The line is for a reload over a list already loaded; a first load has no value yet and
    // leaves it hidden.
    table_.progress->setVisible(value.isReloading() && value.hasValue());
    const SocialTaskSubmissions* list = table_.body->showValue(value);
    // Without a list to show, the model keeps the rows it has.
    if (!list) return;
    model_->setSubmissions(*list);
    // Page 0 holds the empty state, page 1 the list.
    table_.content->setCurrentIndex(list->isEmpty() ? 0 : 1);
}

}  // namespace socialtasks
