/*
 * Shows one task out of the shared task list, found by its id, or a centred note when the list
 * does not hold it. The constructor builds the widgets from the outside in, subscribes to the list
 * and then calls retranslate, which sets the texts and ends in render. A later change of the list
 * runs render alone, a change of language runs both. The page reads the list that the provider
 * holds and makes no request for its one task.
 */
#include "features/engagement/social_tasks/presentation/social_task_detail_page.h"

#include "core/state/container.h"
#include "features/engagement/social_tasks/presentation/social_task_detail.h"
#include "features/engagement/social_tasks/presentation/social_task_widgets.h"
#include "features/engagement/social_tasks/social_tasks_controller.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace socialtasks {

SocialTaskDetailPage::SocialTaskDetailPage(ProviderContainer& container, qint64 taskId, QWidget* parent)
    : QWidget(parent), container_(container), taskId_(taskId) {
    setObjectName(u"socialTaskDetailPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new SocialPageFrame(container_, this);
    outer->addWidget(frame_);
    // The callback behind the retry button: invalidating the provider renews the list for its
    // other readers too, not just for this page.
    stack_ = new AsyncStack([this] { container_.invalidate(socialTasksProvider); }, 36, 4, frame_);
    content_ = new QStackedWidget(stack_);
    auto* card = new CardFrame(content_);
    card->setObjectName(u"socialTaskPageCard"_s);
    card->setPadding(0);
    detail_ = new SocialTaskDetail(container_, card);
    card->body()->addWidget(detail_);
    card_ = card;
    content_->addWidget(card);
    empty_ = plainLabel(u"secondaryBody"_s, content_, true);
    empty_->setObjectName(u"socialTaskPageEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    content_->addWidget(empty_);
    stack_->setContent(content_);
    frame_->setChild(stack_);

    subscriptions_ += container_.listen(socialTasksProvider, [this] { render(); });
    // Also does the first render, so it has to come after all the widgets are made.
    retranslate();
}

// The listener holds this page, so it is dropped before anything else of the page goes.
SocialTaskDetailPage::~SocialTaskDetailPage() { subscriptions_.clear(); }

void SocialTaskDetailPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SocialTaskDetailPage::retranslate() {
    const TasksText t;
    frame_->setTitle(t.title());
    empty_->setText(t.empty());
    render();
}

void SocialTaskDetailPage::render() {
    const AsyncValue<SocialTasks> value = container_.read(socialTasksProvider);
    // Null while there is no list to draw, as after a failed load; content_ then stays as it was.
    const SocialTasks* tasks = stack_->showValue(value);
    if (!tasks) return;
    for (const SocialTask& task : *tasks) {
        if (task.id != taskId_) continue;
        detail_->setTask(task);
        content_->setCurrentWidget(card_);
        return;
    }
    // Reached for an empty list as well as for an id that is not in it.
    content_->setCurrentWidget(empty_);
}

}  // namespace socialtasks
