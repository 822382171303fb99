/*
 * Shows a client's SMS history with a switch to the Telegram side, opens one message in a details
 * dialog, and lets the user resend it or call it off. The history view and the refresh button meet
 * at one provider: the button invalidates it, the view listens and redraws. Clicking a row hands
 * the listed action to the details dialog, which shows it at once and replaces it with the loaded
 * details when they arrive. Resending and cancelling run as coroutines that ask for confirmation
 * first and check after each wait that the dialog still exists.
 */
#include "features/client_profile/presentation/sms_tab.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/client_profile/presentation/send_sms_dialog.h"
#include "features/client_profile/presentation/telegram_tab.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace smstab {

QString doneText() { return l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."); }
QString sentText() { return l10n::tr(u"SMS успешно отправлено", u"SMS muvaffaqiyatli yuborildi"); }

// A title made of blanks counts as missing and gives way to the name of the type; a usable title
// is returned untrimmed.
QString typeLabel(const SmsAction& a) {
    return a.title && !a.title->trimmed().isEmpty() ? *a.title : smsTypeName(a.type);
}

// A tinted box holding selectable plain text.
QWidget* tintedText(const QString& text, const QString& tint, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(u"tintedText"_s);
    box->setProperty("tint", tint);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(12, 10, 12, 10);
    QLabel* label = plainLabel({}, box, true);
    label->setText(text);
    // Lets the user mark the message text and copy it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(label);
    return box;
}

// The timeline of one job: an icon column with connectors, the label and the time.
class SmsTimelineView : public QWidget {
public:
    // The height is fixed at 36 pixels a step, so 3 steps take 108. paintEvent places its rows by
    // the same constant, so both have to change together.
    SmsTimelineView(QList<SmsTimelineStep> steps, QWidget* parent) : QWidget(parent), steps_(std::move(steps)) {
        setMinimumHeight(int(steps_.size()) * stepHeight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {320, int(steps_.size()) * stepHeight}; }

protected:
    // Row i starts at i * 36 and draws its content in the first 24 pixels. The remaining 12 hold
    // the connector to the next row, at x = 14, the middle of the 28 pixel icon column; for row 1
    // it runs from y = 60 to y = 72. The last row has no connector.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < steps_.size(); ++i) {
            const SmsTimelineStep& s = steps_[i];
            const int top = i * stepHeight;
            if (i + 1 < steps_.size()) {
                // The connector takes the colour of the step above it, faded so that the icons
                // stand out.
                p.setPen(QPen(withAlpha(s.color, 0.4), 2));
                p.drawLine(14, top + 24, 14, top + stepHeight);
            }
            p.setPen(s.color);
            p.setFont(theme::iconFont(18));
            p.drawText(QRect(0, top, 28, 24), Qt::AlignCenter, QString(QChar(s.icon)));
            p.setPen(palette().color(QPalette::WindowText));
            p.setFont(theme::uiFont(14, QFont::Medium));
            // The label and the time share one rectangle, aligned left and right, so a narrow
            // widget can make them overlap.
            p.drawText(QRect(36, top, width() - 36, 24), Qt::AlignLeft | Qt::AlignVCenter, s.label);
            p.setPen(palette().color(QPalette::Dark));
            p.setFont(theme::uiFont(13));
            p.drawText(QRect(36, top, width() - 36, 24), Qt::AlignRight | Qt::AlignVCenter,
                       s.at.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s));
        }
    }

private:
    static constexpr int stepHeight = 36;
    QList<SmsTimelineStep> steps_;
};

}  // namespace smstab
}  // namespace

// Creation, planning and sending each add a step when their time is set, in this fixed order and
// without sorting by time. After them comes at most one end step: delivery wins over cancellation,
// and cancellation over failure. A job with both deliveredAt and failedAt therefore ends in the
// delivered step, and a job without times gives an empty list.
QList<SmsTimelineStep> smsTimelineSteps(const SmsJob& job) {
    QList<SmsTimelineStep> steps;
    if (job.createdAt)
        steps << SmsTimelineStep{l10n::tr(u"Создано", u"Yaratildi"), *job.createdAt, icons::editNote,
                                 AppColors::muted()};
    if (job.scheduledAt)
        steps << SmsTimelineStep{l10n::tr(u"Запланировано", u"Rejalashtirilgan"), *job.scheduledAt, icons::schedule,
                                 AppColors::primaryColor()};
    if (job.sentAt)
        steps << SmsTimelineStep{l10n::tr(u"Отправлено", u"Jo'natildi"), *job.sentAt, icons::send,
                                 AppColors::primaryColor()};
    if (job.deliveredAt)
        steps << SmsTimelineStep{l10n::tr(u"Доставлено", u"Yetkazildi"), *job.deliveredAt, icons::checkCircle,
                                 AppColors::positive()};
    else if (job.cancelledAt)
        steps << SmsTimelineStep{l10n::tr(u"Отменен", u"Bekor qilingan"), *job.cancelledAt, icons::cancel,
                                 AppColors::errorColor()};
    else if (job.failedAt)
        steps << SmsTimelineStep{l10n::tr(u"Ошибка", u"Xatolik"), *job.failedAt, icons::warningFilled,
                                 AppColors::errorColor()};
    return steps;
}

// The three cells have to stay in step with the three columns and the first three headers that
// SmsHistoryView sets; the status travels as a chip under the fourth header. A row without an id
// is not clickable, because openSmsDetails could not load anything for it.
ColumnRow smsHistoryRow(const SmsAction& action) {
    ColumnRow row;
    row.cells << format::formatDateTime(action.createdAt) << smstab::typeLabel(action)
              << (action.content && !action.content->isEmpty() ? *action.content : format::missingValue());
    row.chip = smsStatusInfo(action.status);
    row.clickable = action.id.has_value();
    return row;
}

// ---- actions row

SmsActionsRow::SmsActionsRow(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    refresh_ = iconButton(icons::refresh, u"smsRefresh"_s, this);
    send_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    send_->setObjectName(u"smsSend"_s);
    row->addWidget(refresh_);
    row->addWidget(send_);
    // Nothing is redrawn here: SmsHistoryView listens to the same provider and follows when it
    // changes.
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(smsActionsProvider(clientId_)); });
    connect(send_, &QPushButton::clicked, this, [this] { openSendSmsDialog(this, container_, clientId_); });
    retranslate();
}

// The texts are looked up when they are set, so a language change has to set them again. The base
// class handles the event first.
void SmsActionsRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SmsActionsRow::retranslate() {
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    send_->setText(l10n::tr(u"Отправить новое SMS", u"Yangi SMS yuborish"));
    send_->setIcon(glyphIcon(icons::send, Qt::white, 18));
}

// ---- history

SmsHistoryView::SmsHistoryView(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    setObjectName(u"smsHistory"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Three column entries, one for each cell that smsHistoryRow fills.
    card_ = new ColumnListCard({{3, true, 1, 14}, {3, false, 1, 14}, {5, true, 2, 13}}, 2, this);
    card_->list()->setObjectName(u"smsHistoryList"_s);
    card_->setRetry([this] { container_.invalidate(smsActionsProvider(clientId_)); });
    column->addWidget(card_);
    connect(card_, &ColumnListCard::rowActivated, this, &SmsHistoryView::open);
    // The listener covers later changes; the render call below shows the state the provider has
    // now.
    subscriptions_ += container_.listen(smsActionsProvider(clientId_), [this] { render(); });
    render();
}

SmsHistoryView::~SmsHistoryView() = default;

void SmsHistoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

// The headers and the empty text are set on each pass, because a language change also ends up
// here. A page that is at hand wins over an error, and the loading state is shown only when there
// is neither.
void SmsHistoryView::render() {
    card_->setHeaders({l10n::tr(u"Время", u"Sana"), l10n::tr(u"Выберите тип SMS", u"SMS turini tanlang"),
                       l10n::tr(u"SMS текст", u"SMS matni"), l10n::tr(u"Статус", u"Holati")});
    card_->emptyLabel()->setText(l10n::tr(u"Отправка SMS-уведомлений поможет вам погасить задолженность",
                                          u"SMS bildirishnomalar yuborish, qarzni qaytarishga yordam beradi"));
    const AsyncValue<Paged<SmsAction>> value = container_.read(smsActionsProvider(clientId_));
    if (const Paged<SmsAction>* page = value.valueIf()) {
        // Kept so that open can map a row number back to its action; the rows are built from this
        // same list, so the two indexes agree.
        actions_ = page->data;
        QList<ColumnRow> rows;
        for (const SmsAction& a : actions_) rows << smsHistoryRow(a);
        card_->showRows(std::move(rows), value.isReloading());
    } else if (value.hasError()) {
        // Without rows on screen, the old actions must go too, or a late activation could open a
        // message that is no longer shown.
        actions_.clear();
        card_->showError(value.error().message);
    } else {
        actions_.clear();
        card_->showLoading();
    }
}

void SmsHistoryView::open(int row) {
    // The row number comes from the card, so it is checked against the current list: with 3
    // actions, rows 0 to 2 open and any other number is ignored.
    if (row >= 0 && row < actions_.size()) openSmsDetails(this, container_, clientId_, actions_[row]);
}

// ---- details

SmsDetailsDialog::SmsDetailsDialog(ProviderContainer& container, qint64 clientId, qint64 actionId, SmsAction action,
                                   QWidget* parent)
    : DialogContent(parent),
      container_(container),
      clientId_(clientId),
      actionId_(actionId),
      listed_(std::move(action)) {
    setObjectName(u"smsDetailsDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    title_ = plainLabel(u"dialogTitle"_s, this);
    head->addWidget(title_);
    spinner_ = new Spinner(18, 2, {}, this);
    head->addWidget(spinner_);
    head->addStretch(1);
    column->addLayout(head);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setProperty("role", u"clearScroll"_s);
    auto* inner = new QWidget(scroll_);
    body_ = new QVBoxLayout(inner);
    body_->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidget(inner);
    column->addWidget(scroll_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto add = [&](const QString& name, AppButton::Variant variant) {
        auto* b = new AppButton(QString(), variant, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        // The object name doubles as the key under which retranslate, render and button() find the
        // button again, so a renamed button has to be renamed there too.
        buttons_.insert(name, b);
        return b;
    };
    AppButton* resend = add(u"smsResend"_s, AppButton::Variant::Outlined);
    AppButton* cancel = add(u"smsCancel"_s, AppButton::Variant::Outlined);
    setTone(cancel, u"dangerOutline"_s);
    AppButton* close = add(u"smsClose"_s, AppButton::Variant::Filled);
    column->addLayout(buttons);
    connect(resend, &QPushButton::clicked, this, &SmsDetailsDialog::resendAction);
    connect(cancel, &QPushButton::clicked, this, &SmsDetailsDialog::cancelAction);
    connect(close, &QPushButton::clicked, this, [this] { closeDialog(); });

    // Details and jobs load independently, and each one redraws the whole body when it changes.
    subscriptions_ += container_.listen(smsActionDetailsProvider(key()), [this] { render(); });
    subscriptions_ += container_.listen(smsActionJobsProvider(key()), [this] { render(); });
    retranslate();
}

SmsDetailsDialog::~SmsDetailsDialog() = default;

void SmsDetailsDialog::retranslate() {
    title_->setText(l10n::tr(u"Детали SMS-уведомлений", u"SMS bildirishnoma tafsilotlari"));
    buttons_[u"smsResend"_s]->setText(l10n::tr(u"Отправить SMS снова", u"SMS qayta yuborish"));
    buttons_[u"smsResend"_s]->setIcon(glyphIcon(icons::undo, AppColors::primaryColor(), 18));
    buttons_[u"smsCancel"_s]->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    buttons_[u"smsClose"_s]->setText(l10n::tr(u"Закрыть", u"Yopish"));
    render();
}

// Rebuilds the body from scratch instead of updating single widgets, since the number and kind of
// its parts depend on what has loaded. The title, spinner and buttons live outside the body and
// are kept.
void SmsDetailsDialog::render() {
    const AsyncValue<SmsAction> details = container_.read(smsActionDetailsProvider(key()));
    const AsyncValue<QList<SmsJob>> jobs = container_.read(smsActionJobsProvider(key()));
    // The loaded details replace the listed action as a whole; fields of the two are not mixed.
    const SmsAction shown = details.hasValue() ? details.value() : listed_;
    // Turns for as long as either of the two requests is loading.
    spinner_->setVisible(details.isLoading() || jobs.isLoading());

    // The old body is deleted once control returns to the event loop. bodyContent_ moves on to the
    // new one right away, so texts() does not pick up the old labels.
    if (bodyContent_) bodyContent_->deleteLater();
    bodyContent_ = new QWidget;
    body_->addWidget(bodyContent_);
    auto* column = new QVBoxLayout(bodyContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new InfoRow(l10n::tr(u"Выберите тип SMS", u"SMS turini tanlang"), smstab::typeLabel(shown),
                                  std::nullopt, bodyContent_));
    column->addWidget(
        new InfoRow(l10n::tr(u"Время", u"Sana"), format::formatDateTime(shown.createdAt), std::nullopt, bodyContent_));
    auto* statusRow = new QHBoxLayout;
    QLabel* statusLabel = plainLabel(u"secondary"_s, bodyContent_);
    statusLabel->setText(l10n::tr(u"Статус", u"Holati"));
    statusRow->addWidget(statusLabel);
    statusRow->addStretch(1);
    const StatusLabel status = smsStatusInfo(shown.status);
    statusRow->addWidget(new StatusChip(status.label, status.color, status.icon, bodyContent_));
    column->addLayout(statusRow);

    // Cleared on each pass, so no steps of an earlier job list stay behind when the new one is
    // empty or has failed.
    timeline_.clear();
    const QList<SmsJob>* jobList = jobs.valueIf();
    if (jobList && !jobList->isEmpty()) {
        // Only the first job of the list gets a timeline; further jobs are not shown.
        timeline_ = smsTimelineSteps(jobList->first());
        column->addWidget(new smstab::SmsTimelineView(timeline_, bodyContent_));
    } else if (jobs.hasError()) {
        QLabel* e = plainLabel(u"error"_s, bodyContent_, true);
        e->setText(jobs.error().message);
        column->addWidget(e);
    } else if (jobList && !shown.errorMessage) {
        QLabel* sending = plainLabel(u"secondaryBody"_s, bodyContent_, true);
        sending->setText(l10n::tr(u"Отправляется SMS-уведомление", u"SMS bildirishnoma yuborilmoqda"));
        column->addWidget(sending);
    }

    QLabel* textHead = plainLabel(u"secondary"_s, bodyContent_);
    textHead->setText(l10n::tr(u"SMS текст", u"SMS matni") + u':');
    column->addSpacing(8);
    column->addWidget(textHead);
    // The final text comes first, then the preview text, then the missing-value text. An empty
    // string counts as missing at both steps.
    const QString text = shown.content && !shown.content->isEmpty()                 ? *shown.content
                         : shown.previewContent && !shown.previewContent->isEmpty() ? *shown.previewContent
                                                                                    : format::missingValue();
    column->addWidget(smstab::tintedText(text, u"primary"_s, bodyContent_));
    if (shown.errorMessage && !shown.errorMessage->isEmpty())
        column->addWidget(NoteBox::text(l10n::tr(u"Ошибка", u"Xatolik") + u": "_s + *shown.errorMessage,
                                        AppColors::errorColor(), icons::warningFilled, bodyContent_));
    // Added below the content and not in place of it, because the listed action can still be shown
    // when the details fail.
    if (details.hasError()) {
        QLabel* e = plainLabel(u"error"_s, bodyContent_, true);
        e->setText(details.error().message);
        column->addWidget(e);
    }
    column->addStretch(1);

    // The dialog grows with its content up to a height, then scrolls.
    scroll_->setMinimumHeight(std::min(bodyContent_->sizeHint().height() + 4, 460));
    // Lower-cased so that resending is offered for "FAILED" as well as "failed". A missing status
    // becomes an empty string, which matches none of the three.
    const QString lower = shown.status.value_or(QString()).toLower();
    buttons_[u"smsResend"_s]->setVisible(lower == u"error" || lower == u"failed" || lower == u"cancelled");
    // Only the exact wire text: an upper-cased PENDING is shown as pending but cannot be called off.
    buttons_[u"smsCancel"_s]->setVisible(shown.status == u"pending");
}

// isHidden asks whether a button was hidden explicitly, so the answer is right even before the
// dialog itself is on screen; isVisible would then be false for each of them. The names come back
// in the order of the buttons.
QStringList SmsDetailsDialog::visibleButtons() const {
    QStringList out;
    for (const QString& name : {u"smsResend"_s, u"smsCancel"_s, u"smsClose"_s})
        if (!buttons_[name]->isHidden()) out << name;
    return out;
}

// An unknown name gives a null pointer and, unlike operator[], adds no entry to buttons_.
AppButton* SmsDetailsDialog::button(const QString& name) const { return buttons_.value(name); }

// Collects the non-empty labels first and the chip labels after them. The timeline is painted and
// has no labels of its own, so its steps do not appear here.
QStringList SmsDetailsDialog::texts() const {
    QStringList out;
    if (!bodyContent_) return out;
    for (QLabel* l : bodyContent_->findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    for (StatusChip* c : bodyContent_->findChildren<StatusChip*>()) out << c->label();
    return out;
}

// The lambda captures nothing and takes all it needs as parameters: those are copied into the
// coroutine's frame, or bound to the container, while captures would vanish with the lambda when
// this method returns, long before the user has answered.
void SmsDetailsDialog::cancelAction() {
    const auto run = [](QPointer<SmsDetailsDialog> self, ProviderContainer& container, qint64 clientId,
                        qint64 actionId) -> QCoro::Task<void> {
        const bool sure =
            co_await confirm(self, l10n::tr(u"Отменить отправку SMS?", u"SMS yuborishni bekor qilasizmi?"), {},
                             l10n::tr(u"Да", u"Ha"), true);
        // The dialog can disappear while the question is open, so a yes alone is not enough to go
        // on.
        if (!sure || !self) co_return;
        const ProfileWriteOutcome outcome =
            co_await withLoading(self.data(), cancelClientSmsAction(container, SmsActionKey{actionId, clientId}));
        if (!self) co_return;
        // On failure the dialog stays open, so the user can read the message and try again;
        // without a failure text the message is empty.
        if (!outcome.done()) {
            showError(self, outcome.failure ? outcome.failure->message : QString());
            co_return;
        }
        // Taken before closeDialog, because the success message is shown after the dialog has been
        // closed.
        QWidget* anchor = self->anchor();
        self->closeDialog();
        showSuccess(anchor, smstab::doneText());
    };
    spawn(run(QPointer<SmsDetailsDialog>(this), container_, clientId_, actionId_), this);
}

// Runs like cancelAction, with parameters in place of captures and a check of self after each
// wait. The difference is the end: the dialog stays open after a success and the message is shown
// on it.
void SmsDetailsDialog::resendAction() {
    const auto run = [](QPointer<SmsDetailsDialog> self, ProviderContainer& container, qint64 clientId,
                        qint64 actionId) -> QCoro::Task<void> {
        const bool sure = co_await confirm(
            self,
            l10n::tr(u"Хотите ли вы снова отправлять SMS-уведомления?", u"Qayta sms-bildirishnoma yubormoqchimisiz?"),
            {}, l10n::tr(u"Да", u"Ha"));
        if (!sure || !self) co_return;
        const ProfileWriteOutcome outcome =
            co_await withLoading(self.data(), resendClientSmsAction(container, SmsActionKey{actionId, clientId}));
        if (!self) co_return;
        if (!outcome.done()) {
            showError(self, outcome.failure ? outcome.failure->message : QString());
            co_return;
        }
        showSuccess(self, smstab::sentText());
    };
    spawn(run(QPointer<SmsDetailsDialog>(this), container_, clientId_, actionId_), this);
}

// Returns null when the action has no id or the context has no overlay host, so callers have to
// check. The dialog gets its own copy of the action and does not depend on the history list, which
// may be reloaded meanwhile.
SmsDetailsDialog* openSmsDetails(QWidget* context, ProviderContainer& container, qint64 clientId,
                                 const SmsAction& action) {
    OverlayHost* host = OverlayHost::of(context);
    if (!action.id || !host) return nullptr;
    auto* dialog = new SmsDetailsDialog(container, clientId, *action.id, action);
    host->open(dialog, {.width = 520, .maxWidth = 520});
    return dialog;
}

// ---- the tab

SmsTab::SmsTab(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    setObjectName(u"smsTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The glyphs and labels pair up by index, and that index is also the segment number passed to
    // setSegment.
    const char16_t glyphs[] = {icons::sms, icons::send};
    const QString labels[] = {u"SMS"_s, u"Telegram"_s};
    for (int i = 0; i < 2; ++i) {
        auto* b = new AppButton(labels[i], AppButton::Variant::Chip, this);
        b->setObjectName(u"noticeSegment"_s + QString::number(i));
        b->setCheckable(true);
        b->setIcon(glyphIcon(glyphs[i], AppColors::primaryColor(), 16));
        connect(b, &QPushButton::clicked, this, [this, i] { setSegment(i); });
        segments_ << b;
        row->addWidget(b);
    }
    row->addStretch(1);
    actions_ = new QStackedWidget(this);
    actions_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    smsActions_ = new SmsActionsRow(container_, clientId_, actions_);
    actions_->addWidget(smsActions_);
    row->addWidget(actions_);
    column->addLayout(row);
    views_ = new QStackedWidget(this);
    // The SMS side is built at once, so its history is already listening when the tab first
    // appears.
    smsHistory_ = new SmsHistoryView(container_, clientId_, views_);
    views_->addWidget(smsHistory_);
    column->addWidget(views_, 1);
    // Goes through the same path as a click, so the checked button and both stacks agree from the
    // start.
    setSegment(0);
}

// Switches the action row and the view together, so the buttons above belong to the list below.
void SmsTab::setSegment(int segment) {
    // Any number other than 1 means the SMS side, so -1 or 7 gives 0.
    segment_ = segment == 1 ? 1 : 0;
    // The Telegram side loads only once it is first shown.
    if (segment_ == 1 && !telegramHistory_) {
        // The Telegram actions and history are created as a pair, so testing the history pointer
        // alone covers both. They are kept afterwards, and switching back and forth does not build
        // them again.
        telegramActions_ = new TelegramActions(container_, clientId_, actions_);
        actions_->addWidget(telegramActions_);
        telegramHistory_ = new TelegramHistoryView(container_, clientId_, views_);
        views_->addWidget(telegramHistory_);
    }
    // A click on a checkable button flips it by itself, so clicking the active segment would
    // uncheck it. Setting the state of each button here restores exactly one checked segment.
    for (int i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(i == segment_);
    // The cast gives both branches a common type; the two row classes are siblings, and the
    // conditional would not compile without it.
    actions_->setCurrentWidget(segment_ == 1 ? static_cast<QWidget*>(telegramActions_) : smsActions_);
    views_->setCurrentWidget(segment_ == 1 ? static_cast<QWidget*>(telegramHistory_) : smsHistory_);
}
