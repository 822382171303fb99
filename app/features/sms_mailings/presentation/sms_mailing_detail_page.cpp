/*
 * Shows one SMS mailing of the selected shop: a summary column on the left and its jobs on the
 * right, inside a frame that switches between loading, error and body. The page watches the
 * selected shop and, for its id, the provider of the mailing's detail; each change goes through
 * render(), which rebuilds the body only when the data differ. Reloading and cancelling do not
 * touch the widgets with data themselves: they invalidate the provider, and the watch brings the
 * new state back. Cancelling runs as a coroutine that may outlive the page.
 */
#include "features/sms_mailings/presentation/sms_mailing_detail_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/sms_mailings/presentation/sms_error_box.h"
#include "features/sms_mailings/presentation/sms_mailings_page.h"
#include "features/sms_mailings/sms_mailings_controller.h"
#include "features/sms_mailings/sms_mailings_routes.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {

QColor smsDetailGreen() { return QColor::fromRgba(0xFF17B26Au); }
QColor smsDetailIndigo() { return QColor::fromRgba(0xFF4F46E5u); }

QLabel* smsDetailMuted(QWidget* parent, int px) {
    QLabel* label = plainLabel(QString(), parent);
    label->setFont(theme::uiFont(px));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, mutedColor());
    label->setPalette(palette);
    return label;
}

// The scroll area takes ownership of inner, so callers create it without a parent. Being
// resizable, it keeps inner at the viewport's width and texts wrap instead of running off
// sideways. The background is switched off after setWidget(), because that call turns auto-fill on
// for inner.
QScrollArea* smsDetailScroll(QWidget* inner, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    return scroll;
}

}  // namespace

// The first usable value wins: name, then the client's phone, then the job's number, then a dash.
// A name of only spaces counts as missing.
QString smsJobClientText(const SmsMailingJob& job) {
    if (job.clientName && !job.clientName->trimmed().isEmpty()) return *job.clientName;
    if (job.clientPhone && !job.clientPhone->isEmpty()) return *job.clientPhone;
    if (job.phoneNumber && !job.phoneNumber->isEmpty()) return *job.phoneNumber;
    return u"—"_s;
}

// The reverse order of smsJobClientText(): the job's own number comes before the one in the
// client's record. May be empty, and the row then leaves the line out.
QString smsJobPhoneText(const SmsMailingJob& job) {
    if (job.phoneNumber && !job.phoneNumber->isEmpty()) return *job.phoneNumber;
    return job.clientPhone.value_or(QString());
}

// Delivery wins over sending and sending over failure, so a job with both sentAt and deliveredAt
// shows the delivery time. A job with none of the three gives an empty text.
QString smsJobDateText(const SmsMailingJob& job) {
    if (job.deliveredAt) return format::formatDateTime(*job.deliveredAt);
    if (job.sentAt) return format::formatDateTime(*job.sentAt);
    if (job.failedAt) return format::formatDateTime(*job.failedAt);
    return QString();
}

// Counts jobs whose status is exactly "sent" at this moment. Delivered ones are not included: one
// sent and two delivered give 1.
int smsSentJobCount(const QList<SmsMailingJob>& jobs) {
    return int(std::count_if(jobs.begin(), jobs.end(), [](const SmsMailingJob& j) { return j.status == u"sent"; }));
}

// ---- job row

SmsJobRow::SmsJobRow(const SmsMailingJob& job, QWidget* parent) : QWidget(parent) {
    // Four columns with the stretch factors 3, 5, 2 and 2. They must match those of the table
    // header in buildBody(), or the headings no longer stand over their columns.
    setObjectName(u"smsJobRow"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);

    auto* clientBox = new QWidget(this);
    auto* clientColumn = new QVBoxLayout(clientBox);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    clientColumn->setSpacing(2);
    client_ = elidedLabel(QString(), clientBox);
    client_->setObjectName(u"smsJobClient"_s);
    client_->setFont(theme::uiFont(14, QFont::Medium));
    client_->setText(smsJobClientText(job));
    clientColumn->addWidget(client_);
    const QString phone = smsJobPhoneText(job);
    // Without a number no label is made, so the row has no blank line.
    if (!phone.isEmpty()) {
        phone_ = smsDetailMuted(clientBox, 12);
        phone_->setObjectName(u"smsJobPhone"_s);
        phone_->setText(phone);
        clientColumn->addWidget(phone_);
    }
    clientColumn->addStretch(1);
    // Ignored width takes the content out of the reckoning: a long name cannot widen its column,
    // and the stretch factors alone share out the space in each row.
    clientBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(clientBox, 3, Qt::AlignTop);

    auto* textBox = new QWidget(this);
    auto* textColumn = new QVBoxLayout(textBox);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(6);
    const QString text = job.text.value_or(QString()).trimmed();
    if (!text.isEmpty()) {
        text_ = wrappedTextLabel(QString(), textBox);
        text_->setObjectName(u"smsJobText"_s);
        text_->setFont(theme::uiFont(13));
        text_->setText(text);
        text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        textColumn->addWidget(text_);
    }
    // The box depends on the message; a code by itself does not bring it up.
    if (job.errorMessage && !job.errorMessage->isEmpty()) {
        error_ = new SmsErrorBox(job.errorCode, job.errorMessage, textBox);
        // As tall as its wrapped reason needs at the column's width.
        error_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        textColumn->addWidget(error_);
    }
    textColumn->addStretch(1);
    textBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(textBox, 5, Qt::AlignTop);

    auto* pillBox = new QWidget(this);
    auto* pillRow = new QHBoxLayout(pillBox);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pill_ = new StatusPill(smsJobStatusLabel(job), smsJobStatusColor(job.status), pillBox);
    pillRow->addWidget(pill_);
    pillRow->addStretch(1);
    pillBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A narrow table takes from the text, never from a status word; every row keeps room for the
    // widest one, so the columns stay aligned.
    int widest = pill_->sizeHint().width();
    for (const char16_t* status : {u"failed", u"delivered", u"sent", u"cancelled", u"scheduled", u"pending"}) {
        // Only the status is set, which is enough to get the translated word; the widths therefore
        // follow the current language.
        SmsMailingJob sample;
        sample.status = QString::fromUtf16(status);
        widest = std::max(widest, pill_->fontMetrics().horizontalAdvance(smsJobStatusLabel(sample)) + 20);
    }
    pillBox->setMinimumWidth(widest);
    row->addWidget(pillBox, 2, Qt::AlignTop);

    // A narrow column puts the time under the day.
    date_ = smsDetailMuted(this, 12);
    date_->setWordWrap(true);
    date_->setObjectName(u"smsJobDate"_s);
    date_->setText(smsJobDateText(job));
    date_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    date_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(date_, 2, Qt::AlignTop);
}

// ---- page

SmsMailingDetailPage::SmsMailingDetailPage(ProviderContainer& container, qint64 mailingId, QWidget* parent)
    : QWidget(parent), container_(container), mailingId_(mailingId) {
    setObjectName(u"smsMailingDetailPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new MailingDetailFrame(
        u"sms"_s, l10n::tr(u"Детали SMS-рассылки", u"SMS jo'natma tafsiloti"),
        [this] {
            // A page opened directly has nothing beneath it to return to, so the way back is then
            // the list of mailings.
            Navigator& nav = container_.read(navigatorProvider);
            if (nav.canPop())
                nav.pop();
            else
                nav.go(QStringView(SmsMailingsPaths::list).toString());
        },
        [this] { reload(); }, [this] { cancelMailing(); }, this);
    outer->addWidget(frame_);

    shopWatch_ += container_.listen(selectedShopProvider, [this](const std::optional<UserShop>& shop) {
        // Only the id matters: other changes of the shop keep the page as it is.
        if (selectedShopId(shop) == shopId_) return;
        listen();
    });
    // The first subscription. It also sets shopId_, which the listener above compares with.
    listen();
}

SmsMailingDetailPage::~SmsMailingDetailPage() = default;

QWidget* SmsMailingDetailPage::content() const { return frame_; }
AppButton* SmsMailingDetailPage::cancelButton() const { return frame_->cancelButton(); }
QToolButton* SmsMailingDetailPage::backButton() const { return frame_->backButton(); }
QToolButton* SmsMailingDetailPage::refreshButton() const { return frame_->refreshButton(); }
ErrorView* SmsMailingDetailPage::errorView() const { return frame_->errorView(); }

// Moves the page to the shop selected now. The old watch is dropped before the new one is made, so
// an answer for the former shop can no longer redraw the page. Clearing shown_ forces a new body
// even if the next detail happens to be equal. Without a shop nothing is watched, and render()
// hides the frame.
void SmsMailingDetailPage::listen() {
    shopId_ = selectedShopId(container_.read(selectedShopProvider));
    detailWatch_.clear();
    shown_.reset();
    if (shopId_)
        detailWatch_ += container_.listen(smsMailingDetailProvider({mailingId_, *shopId_}),
                                          [this](const AsyncValue<SmsMailingDetail>&) { render(); });
    render();
}

void SmsMailingDetailPage::reload() {
    // There is no call to render() here: the watch made in listen() reports the provider's new
    // state.
    if (shopId_) container_.invalidate(smsMailingDetailProvider({mailingId_, *shopId_}));
}

// Chooses the state in a fixed order. Without a shop the frame is hidden. A detail comes next and
// is shown even if the value also carries an error; the error view is for an error without data,
// and loading is for neither.
void SmsMailingDetailPage::render() {
    frame_->setVisible(shopId_.has_value());
    if (!shopId_) {
        frame_->cancelButton()->setVisible(false);
        return;
    }
    const AsyncValue<SmsMailingDetail> v = container_.read(smsMailingDetailProvider({mailingId_, *shopId_}));
    // Points into v, so it is valid only while that local copy lives.
    const SmsMailingDetail* detail = v.valueIf();
    // With no detail yet there is no telling whether the mailing can be cancelled, so the button
    // stays away.
    frame_->cancelButton()->setVisible(detail && detail->smsMailing.isCancellable());
    if (!detail && !v.hasError()) {
        frame_->showLoading();
        return;
    }
    if (!detail) {
        frame_->showError(v.error().message);
        return;
    }
    // A rebuild throws away the scroll positions and any selected text, so a refresh that brings
    // the same data leaves the widgets alone.
    if (!shown_ || !(*shown_ == *detail)) {
        shown_ = *detail;
        buildBody(*detail);
    }
    frame_->showBody();
}

void SmsMailingDetailPage::buildBody(const SmsMailingDetail& detail) {
    // Deletes all widgets of the former body at once, which leaves the members pointing into it
    // dangling. Those that are only sometimes created are cleared here; title, pill and timeline
    // are assigned anew on every build. A new optional widget has to be added to this list.
    delete body_;
    chips_.clear();
    rows_.clear();
    progress_ = nullptr;
    banner_ = nullptr;
    emptyJobs_ = nullptr;
    body_ = new QWidget(frame_->bodySlot());
    body_->setObjectName(u"smsDetailBody"_s);
    frame_->bodySlot()->layout()->addWidget(body_);
    auto* columns = new QHBoxLayout(body_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    const SmsMailing& m = detail.smsMailing;

    // Left: summary, timeline, error; 400 px, scrolling by itself.
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(12);
    auto* summary = new CardFrame(left);
    summary->setObjectName(u"smsDetailSummary"_s);
    auto* top = new QHBoxLayout;
    mailingTitle_ = wrappedTextLabel(QString(), summary);
    mailingTitle_->setObjectName(u"smsDetailTitle"_s);
    mailingTitle_->setFont(theme::uiFont(18, QFont::Bold));
    const QString title = m.titleFor(localeOf(this)).value_or(u"—"_s);
    // Cut to two lines of 260 px, which leaves room for the status pill beside it in the 400 px
    // column. The tooltip keeps the full title.
    const QStringList lines = twoLinesElided(title, mailingTitle_->font(), 260);
    mailingTitle_->setText(lines.join(u'\n'));
    mailingTitle_->setToolTip(title);
    top->addWidget(mailingTitle_, 1, Qt::AlignTop);
    pill_ = new StatusPill(batchStatusLabel(m.status), batchStatusColor(m.status), summary);
    top->addWidget(pill_, 0, Qt::AlignTop);
    summary->body()->addLayout(top);
    // Counts the service left out are shown as zero.
    const qint64 total = m.totalSms.value_or(0);
    const qint64 completed = m.completedSms.value_or(0);
    const qint64 failed = m.failedSms.value_or(0);
    // The assignment inside the condition is intended: a null result means there is no bar, and
    // progress_ stays null.
    if ((progress_ = mailingDetailProgress(total, completed, failed, summary))) {
        progress_->setObjectName(u"smsDetailProgress"_s);
        summary->body()->addWidget(progress_);
    }
    // Two by two: in the 400 px column four side by side would cut their labels.
    auto* chipsRow = new QGridLayout;
    chipsRow->setSpacing(8);
    // The first number is counted from the jobs, while the other three are the mailing's own
    // counters, so the four need not add up.
    chips_ << new MetricChip(l10n::tr(u"Отправлено", u"Yuborilgan"), QString::number(smsSentJobCount(detail.jobs)),
                             smsDetailIndigo(), summary)
           << new MetricChip(l10n::tr(u"Доставлено", u"Yetkazildi"), QString::number(completed), smsDetailGreen(),
                             summary)
           << new MetricChip(l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz"), QString::number(failed),
                             AppColors::errorColor(), summary)
           << new MetricChip(l10n::tr(u"Всего SMS", u"Jami SMS"), QString::number(total), AppColors::primaryColor(),
                             summary);
    // Row i / 2 and column i % 2: chips 0 and 1 fill the first row, chips 2 and 3 the second.
    for (qsizetype i = 0; i < chips_.size(); ++i) chipsRow->addWidget(chips_[i], int(i / 2), int(i % 2));
    summary->body()->addLayout(chipsRow);
    leftColumn->addWidget(summary);
    timeline_ = new TimelineCard(m.scheduledAt, m.startedAt, m.completedAt, m.createdAt, left);
    leftColumn->addWidget(timeline_);
    if (m.errorMessage && !m.errorMessage->isEmpty()) {
        banner_ = new MailingBanner(AppColors::errorColor(), icons::error, *m.errorMessage, left);
        leftColumn->addWidget(banner_);
    }
    leftColumn->addStretch(1);
    QScrollArea* leftScroll = smsDetailScroll(left, body_);
    leftScroll->setFixedWidth(400);
    columns->addWidget(leftScroll, 0);

    // Right: the jobs.
    auto* table = new CardFrame(body_);
    table->setObjectName(u"smsDetailJobs"_s);
    // No padding, so the dividers run from edge to edge; the heading and the rows bring their own
    // 16 px at the sides.
    table->setPadding(0);
    table->body()->setSpacing(0);
    QLabel* heading = plainLabel(u"heading"_s, table);
    heading->setText(l10n::tr(u"SMS-рассылки", u"SMS jo'natmalari"));
    heading->setContentsMargins(16, 14, 16, 6);
    table->body()->addWidget(heading);
    // The weights 3, 5, 2, 2 are those of SmsJobRow and have to change together with them.
    table->body()->addWidget(new TableHeaderRow({{l10n::tr(u"Клиент", u"Mijoz"), 3},
                                                 {l10n::tr(u"SMS текст", u"SMS matni"), 5},
                                                 {l10n::tr(u"Статус", u"Holat"), 2},
                                                 {l10n::tr(u"Дата", u"Sana"), 2, true}},
                                                table));
    table->body()->addWidget(dividerLine(table));
    if (detail.jobs.isEmpty()) {
        emptyJobs_ = new EmptyText(l10n::tr(u"Данных пока нет", u"Hozircha ma'lumot yo'q"), icons::inbox, table);
        table->body()->addWidget(emptyJobs_, 1);
    } else {
        // Widgets rather than painted rows: the texts are selectable, and one mailing's SMS are few.
        auto* list = new QWidget;
        auto* listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(0);
        for (qsizetype i = 0; i < detail.jobs.size(); ++i) {
            // Dividers stand only between rows, so three jobs get two; the line under the header
            // already closes off the first row.
            if (i > 0) listColumn->addWidget(dividerLine(list));
            auto* row = new SmsJobRow(detail.jobs[i], list);
            listColumn->addWidget(row);
            rows_ << row;
        }
        // Takes up the spare height, so a few rows stay together at the top instead of spreading
        // out.
        listColumn->addStretch(1);
        table->body()->addWidget(smsDetailScroll(list, table), 1);
    }
    columns->addWidget(table, 1);
}

// Keeps the flag and the button in step: the flag stops a second request, the button shows that
// one is running.
void SmsMailingDetailPage::setCancelling(bool cancelling) {
    cancelling_ = cancelling;
    frame_->cancelButton()->setBusy(cancelling);
    frame_->cancelButton()->setEnabled(!cancelling);
}

// The shop id is copied at the click, so the request goes to that shop even if another is selected
// while the question is open.
void SmsMailingDetailPage::cancelMailing() {
    if (cancelling_ || !shopId_) return;
    spawn(runCancel(QPointer<SmsMailingDetailPage>(this), &container_, mailingId_, *shopId_), this);
}

// Takes what it needs as arguments instead of using members, because the page can be destroyed
// during either co_await. After each one, self is checked before it is used again. The container
// is a plain pointer and must outlive the task.
QCoro::Task<void> SmsMailingDetailPage::runCancel(QPointer<SmsMailingDetailPage> self, ProviderContainer* container,
                                                  qint64 mailingId, qint64 shopId) {
    const QString title = l10n::tr(u"Отменить", u"Bekor qilish");
    const QString message = l10n::tr(u"Отменить эту рассылку?", u"Ushbu jo'natmani bekor qilmoqchimisiz?");
    const QString label = l10n::tr(u"Да, отменить", u"Ha, bekor qilish");
    const bool yes = co_await confirm(self.data(), title, message, label, true);
    // cancelling_ is not yet set while the question is open, so cancelMailing() could have started
    // a second one. Checking again here means that a confirmation given during a running request
    // sends nothing.
    if (!yes || !self || self->cancelling_) co_return;
    self->setCancelling(true);
    QCoro::Task<ApiResult<Unit>> request = cancelSmsMailing(*container, mailingId, shopId);
    const ApiResult<Unit> result = co_await std::move(request);
    if (!self) co_return;
    // Comes before the result is looked at, so the button is released after a failure too and the
    // user can try again.
    self->setCancelling(false);
    if (result.isSuccess()) {
        showSuccess(self.data(), l10n::tr(u"Рассылка отменена", u"Jo'natma bekor qilindi"));
        // Uses the ids from the click, not the page's present shop. The detail is loaded again to
        // pick up the new status, and the list is refreshed because it shows the same mailing.
        container->invalidate(smsMailingDetailProvider({mailingId, shopId}));
        refreshSmsMailings(*container);
    } else {
        // The service's own wording is not shown: a fixed line.
        showError(self.data(), l10n::tr(u"Не удалось отменить", u"Bekor qilib bo'lmadi"));
    }
}

}  // namespace mailings
