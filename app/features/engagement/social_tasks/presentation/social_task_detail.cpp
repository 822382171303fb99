/*
 * Shows one social task as a scrolling page: its badge, title and reward, what to do, and the
 * buttons to act on it. setTask stores the task and rebuild makes the whole body anew from it, as
 * does a language change, so no label is updated in place. Member pointers therefore refer to the
 * latest body, and those for optional parts are null when the task has no such part. The buttons
 * open the task's links, the submit dialog or the list of submissions.
 */
#include "features/engagement/social_tasks/presentation/social_task_detail.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/engagement/engagement_routes.h"
#include "features/engagement/social_tasks/presentation/social_task_widgets.h"
#include "features/engagement/social_tasks/presentation/task_submit_dialog.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace socialtasks {
namespace {

// The number of a step on a small circle in the kind's colour.
class StepNumber : public QWidget {
public:
    // The size is fixed because the widget has no layout or size hint of its own to give it room
    // beside the step's text.
    StepNumber(int number, QColor color, QWidget* parent) : QWidget(parent), number_(number), color_(color) {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The same colour serves twice, at 15% for the circle and in full for the digit drawn over
        // it.
        p.setBrush(withAlpha(color_, 0.15));
        p.drawEllipse(QRectF(rect()));
        p.setFont(theme::uiFont(12, QFont::Bold));
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    QColor color_;
};

// A rounded box in the error colour's faint tint.
class RejectionBox : public QWidget {
public:
    // Paints the background alone; the layout put inside it gives the box its size.
    explicit RejectionBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(AppColors::errorColor(), 0.08));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

}  // namespace

SocialTaskDetail::SocialTaskDetail(ProviderContainer& container, QWidget* parent)
    : QScrollArea(parent), container_(container) {
    setObjectName(u"socialTaskDetail"_s);
    // The body follows the viewport's width, so long texts wrap instead of running past the edge,
    // where there is no horizontal bar to reach them.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setProperty("role", u"clearScroll"_s);
    viewport()->setAutoFillBackground(false);
}

void SocialTaskDetail::setTask(const SocialTask& task) {
    // An equal task leaves the body alone, so a repeated load does not disturb the reader's scroll
    // position or a button in use. Before the first call task_ is empty and equals no task, so the
    // first one is built even if all its fields are defaults.
    if (task_ == task) return;
    task_ = task;
    rebuild();
}

void SocialTaskDetail::changeEvent(QEvent* event) {
    // Without a task there is no body to translate, and rebuild reads task_ unchecked, so this
    // test must stay.
    if (event->type() == QEvent::LanguageChange && task_) rebuild();
    QScrollArea::changeEvent(event);
}

void SocialTaskDetail::rebuild() {
    const TasksText t;
    const SocialTask& task = *task_;
    const QColor kind = socialTaskColor(task.iconSlug);
    // The old body goes later: a click on one of its buttons may be what rebuilt it.
    if (QWidget* old = takeWidget()) old->deleteLater();
    // These parts are not made for every task, so their pointers would otherwise still lead into
    // the old body once it is deleted. The title, reward, link and submissions pointers need no
    // reset, being set again on each rebuild.
    description_ = nullptr;
    rejection_ = nullptr;
    steps_.clear();
    video_ = nullptr;
    submit_ = nullptr;
    state_ = nullptr;

    // Has no parent until setWidget at the end takes ownership of it.
    body_ = new QWidget();
    body_->setObjectName(u"socialTaskDetailBody"_s);
    body_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto* head = new QHBoxLayout();
    head->setSpacing(12);
    auto* badge = new KindBadge(52, body_);
    badge->setObjectName(u"socialTaskDetailBadge"_s);
    badge->setSlug(task.iconSlug);
    head->addWidget(badge, 0, Qt::AlignTop);
    title_ = wrappedTextLabel(u"heading"_s, body_);
    title_->setObjectName(u"socialTaskDetailTitle"_s);
    title_->setText(task.title);
    head->addWidget(title_, 1, Qt::AlignVCenter);
    reward_ = new TintChip(body_);
    reward_->setObjectName(u"socialTaskDetailReward"_s);
    reward_->setFillAlpha(0.10);
    reward_->set(rewardText(task.rewardAmount), rewardGreen());
    head->addWidget(reward_, 0, Qt::AlignVCenter);
    column->addLayout(head);

    const QString description = task.description.value_or(QString());
    // The description appears only for a task without steps of its own; where the service gives
    // steps, they replace it.
    if (!description.isEmpty() && task.steps.isEmpty()) {
        column->addSpacing(16);
        description_ = wrappedTextLabel(u"secondaryBody"_s, body_);
        description_->setObjectName(u"socialTaskDescription"_s);
        description_->setText(description);
        column->addWidget(description_);
    }

    const QString reason = task.lastRejectionReason.value_or(QString());
    // Both the flag and a reason are needed: a rejection without a text gets no box, and a reason
    // without the flag is not shown.
    if (task.hasRejectedSubmission && !reason.isEmpty()) {
        column->addSpacing(16);
        auto* box = new RejectionBox(body_);
        box->setObjectName(u"socialTaskRejection"_s);
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(12, 12, 12, 12);
        rejection_ = wrappedTextLabel(u"error"_s, box);
        rejection_->setObjectName(u"socialTaskRejectionText"_s);
        rejection_->setText(t.rejected() + u": "_s + reason);
        inside->addWidget(rejection_);
        column->addWidget(box);
    }

    column->addSpacing(20);
    QLabel* stepsTitle = plainLabel(u"emphasis"_s, body_);
    stepsTitle->setObjectName(u"socialTaskStepsTitle"_s);
    stepsTitle->setText(t.stepsTitle());
    column->addWidget(stepsTitle);
    column->addSpacing(8);
    // A task without steps gets the general ones, so the title above does not stand over an empty
    // list.
    const QStringList steps = task.steps.isEmpty() ? t.defaultSteps() : task.steps;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        auto* step = new QHBoxLayout();
        step->setSpacing(10);
        // Numbers start at 1 while i starts at 0: the first step shows 1 and its text is named
        // socialTaskStep1.
        step->addWidget(new StepNumber(int(i + 1), kind, body_), 0, Qt::AlignTop);
        QLabel* text = wrappedTextLabel(u"body"_s, body_);
        text->setObjectName(u"socialTaskStep%1"_s.arg(i + 1));
        text->setText(steps[i]);
        step->addWidget(text, 1);
        column->addLayout(step);
        column->addSpacing(8);
        steps_ << text;
    }

    column->addSpacing(12);
    auto* buttonsBox = new QWidget(body_);
    auto* buttons = new FlowLayout(buttonsBox, 12, 12);
    buttons->setContentsMargins(0, 0, 0, 0);
    doAction_ = new AppButton(t.doAction(), AppButton::Variant::Filled, buttonsBox);
    doAction_->setObjectName(u"socialTaskDoAction"_s);
    doAction_->setIcon(glyphIcon(icons::openInNew, AppColors::primaryColor(), 18));
    styleTonalIn(doAction_, AppColors::primaryColor());
    // Without a link the button stays visible but cannot be pressed.
    doAction_->setEnabled(!task.targetUrl.isEmpty());
    connect(doAction_, &QPushButton::clicked, this,
            [this] { openTaskLink(this, container_, task_ ? task_->targetUrl : QString()); });
    buttons->addWidget(doAction_);
    const QString video = task.howToVideoUrl.value_or(QString());
    if (!video.isEmpty()) {
        video_ = new AppButton(t.howToVideo(), AppButton::Variant::Outlined, buttonsBox);
        video_->setObjectName(u"socialTaskVideo"_s);
        video_->setIcon(glyphIcon(icons::play, AppColors::primaryColor(), 18));
        // The link is copied into the lambda, because the local string is gone by the time of a
        // click.
        connect(video_, &QPushButton::clicked, this, [this, video] { openTaskLink(this, container_, video); });
        buttons->addWidget(video_);
    }
    // Exactly one of the chip and the submit button is made. A completed task with an approved
    // submission shows the completed chip, and a completed one without approval shows the pending
    // chip. Any other task can be submitted, including one whose last submission was rejected.
    if (task.isCompletedByUser) {
        state_ = new TintChip(buttonsBox);
        state_->setObjectName(u"socialTaskState"_s);
        state_->setGlyphSize(18);
        if (task.hasApprovedSubmission)
            state_->set(t.completed(), rewardGreen(), icons::checkCircle);
        else
            state_->set(t.pending(), AppColors::muted(), icons::hourglass);
        state_->setMinimumHeight(40);
        buttons->addWidget(state_);
    } else {
        submit_ = new AppButton(t.submit(), AppButton::Variant::Filled, buttonsBox);
        submit_->setObjectName(u"socialTaskSubmit"_s);
        submit_->setIcon(glyphIcon(icons::upload, Qt::white, 18));
        // Takes the kind's colour, like the step numbers, while the link button above keeps the
        // primary colour.
        styleFilledIn(submit_, kind);
        connect(submit_, &QPushButton::clicked, this, [this] { openSubmit(); });
        buttons->addWidget(submit_);
    }
    column->addWidget(buttonsBox);

    column->addSpacing(12);
    auto* footer = new QHBoxLayout();
    submissions_ = new AppButton(t.mySubmissions(), AppButton::Variant::Text, body_);
    submissions_->setObjectName(u"socialTaskMySubmissions"_s);
    submissions_->setIcon(glyphIcon(icons::history, AppColors::primaryColor(), 18));
    connect(submissions_, &QPushButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(QStringView(SocialTaskPaths::submissions).toString()); });
    footer->addWidget(submissions_);
    footer->addStretch(1);
    column->addLayout(footer);
    // Takes up the spare height, so a short task stays at the top of the page instead of being
    // spread over it.
    column->addStretch(1);
    // Set last, with the layout already filled, because a scroll area may not show a body whose
    // layout is added afterwards. It now owns the body, until takeWidget releases it at the next
    // rebuild.
    setWidget(body_);
}

// Passes the dialog what it needs from the task as it stands at the click. With no task set, it
// does nothing.
void SocialTaskDetail::openSubmit() {
    if (!task_) return;
    TaskSubmitArgs args;
    args.taskId = task_->id;
    args.title = task_->title;
    args.targetUrl = task_->targetUrl;
    args.howToVideoUrl = task_->howToVideoUrl;
    args.rewardAmount = task_->rewardAmount;
    openTaskSubmitDialog(this, container_, std::move(args));
}

}  // namespace socialtasks
