/*
 * Shows one voice mailing with its counts, timeline and calls, and lets the user refresh or cancel
 * it. The page listens to the detail provider under the pair of mailing id and selected shop id,
 * and render() turns the provider's state into loading, error or body. The body is built from one
 * loaded value and replaced when a different one arrives. Refreshing and cancelling do not touch
 * the widgets' data: they invalidate the provider, and the new value comes back through render().
 * A change of shop goes through listen(), which moves the subscription to the new pair.
 */
#include "features/voice_mailings/presentation/voice_mailing_detail_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/presentation/voice_rows.h"
#include "features/voice_mailings/voice_mailings_controller.h"
#include "features/voice_mailings/voice_mailings_routes.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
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

#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mailings {

// Builds everything from the given detail and keeps no link to it, so later changes need a new
// body. afterCancel is handed to the call list and goes unused when there are no calls.
VoiceMailingDetailBody::VoiceMailingDetailBody(ProviderContainer& container, qint64 shopId,
                                               const VoiceMailingDetail& detail, std::function<void()> afterCancel,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"voiceDetailBody"_s);
    const VoiceMailing& m = detail.mailing;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto* leftScroll = new QScrollArea(this);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setWidgetResizable(true);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftScroll->setProperty("role", u"clearScroll"_s);
    leftScroll->setFixedWidth(400);
    auto* left = new QWidget(leftScroll);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 8, 0);
    leftColumn->setSpacing(12);

    auto* summary = new CardFrame(left);
    summary->setObjectName(u"voiceDetailSummary"_s);
    auto* top = new QHBoxLayout;
    QLabel* title = plainLabel(u"voiceDetailTitle"_s, summary, true);
    title->setFont(theme::uiFont(18, QFont::Bold));
    title->setText(m.title());
    // Caps the title at two lines plus 2 pixels: with a line spacing of 24 that is 50. A longer
    // title cannot push the counts down.
    title->setMaximumHeight(2 * QFontMetrics(title->font()).lineSpacing() + 2);
    top->addWidget(title, 1, Qt::AlignTop);
    top->addWidget(new StatusPill(batchStatusLabel(m.status), batchStatusColor(m.status), summary), 0, Qt::AlignTop);
    summary->body()->addLayout(top);
    // Counts the service left out are shown as 0.
    const qint64 total = m.totalCalls.value_or(0);
    const qint64 completed = m.completedCalls.value_or(0);
    const qint64 failed = m.failedCalls.value_or(0);
    // The helper may return null, in which case the card has no progress part.
    if ((progress_ = mailingDetailProgress(total, completed, failed, summary))) {
        progress_->setObjectName(u"voiceDetailProgress"_s);
        summary->body()->addWidget(progress_);
    }
    // This number is counted from the calls themselves, by their current status, while the other
    // three come from the mailing's own totals.
    qint64 sent = 0;
    for (const VoiceCall& c : detail.calls)
        if (c.status == u"sent"_s) ++sent;
    // Two by two: four side by side would cut their labels in the column.
    auto* chipRow = new QGridLayout;
    chipRow->setSpacing(8);
    const std::tuple<QString, qint64, QColor> chips[] = {
        {l10n::tr(u"Отправлено", u"Yuborilgan"), sent, QColor::fromRgba(0xFF4F46E5u)},
        {l10n::tr(u"Выполнен", u"Bajarildi"), completed, mailingGreen()},
        {l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz"), failed, AppColors::errorColor()},
        {l10n::tr(u"Всего звонков", u"Jami qo'ng'iroqlar"), total, AppColors::primaryColor()}};
    for (const auto& [label, value, color] : chips) {
        auto* chip = new MetricChip(label, QString::number(value), color, summary);
        // The position comes from the number of chips placed so far: 0 to 3 give (0,0), (0,1),
        // (1,0) and (1,1). The chip must be appended after this line, or the grid would shift by
        // one cell.
        chipRow->addWidget(chip, int(chips_.size()) / 2, int(chips_.size()) % 2);
        chips_ << chip;
    }
    summary->body()->addLayout(chipRow);
    leftColumn->addWidget(summary);
    leftColumn->addWidget(new TimelineCard(m.scheduledAt, m.startedAt, m.completedAt, m.createdAt, left));
    if (m.errorMessage && !m.errorMessage->isEmpty()) {
        auto* banner = new MailingBanner(AppColors::errorColor(), icons::error, *m.errorMessage, left);
        banner->setObjectName(u"voiceDetailError"_s);
        leftColumn->addWidget(banner);
    }
    leftColumn->addStretch(1);
    leftScroll->setWidget(left);
    row->addWidget(leftScroll);

    auto* calls = new CardFrame(this);
    calls->setPadding(0);
    calls->body()->setSpacing(0);
    QLabel* heading = plainLabel(u"sectionTitle"_s, calls);
    heading_ = heading;
    heading->setText(l10n::tr(u"Звонки", u"Qo'ng'iroqlar"));
    heading->setFont(theme::uiFont(16, QFont::DemiBold));
    heading->setContentsMargins(16, 12, 16, 8);
    calls->body()->addWidget(heading);
    // An empty mailing still gets the column header, built without a list, above the placeholder.
    if (detail.calls.isEmpty()) {
        calls->body()->addWidget(voiceCallHead(nullptr, calls));
        calls->body()->addWidget(dividerLine(calls));
        calls->body()->addWidget(
            new EmptyText(l10n::tr(u"Данных пока нет", u"Hozircha ma'lumot yo'q"), icons::inbox, calls), 1);
    } else {
        calls_ = new VoiceCallList(container, shopId, std::move(afterCancel), calls);
        // The model is filled before the header is built, since the header is given the list.
        calls_->callModel()->setCalls(detail.calls);
        calls->body()->addWidget(voiceCallHead(calls_, calls));
        calls->body()->addWidget(dividerLine(calls));
        calls->body()->addWidget(calls_, 1);
    }
    row->addWidget(calls, 1);
}

// Only the heading's vertical margins change. The normal values 12 and 8 repeat those of the
// constructor and must be kept equal to them.
void VoiceMailingDetailBody::setCompact(bool compact) {
    heading_->setContentsMargins(16, compact ? 6 : 12, 16, compact ? 4 : 8);
}

VoiceMailingDetailPage::VoiceMailingDetailPage(ProviderContainer& container, qint64 mailingId, QWidget* parent)
    : QWidget(parent), container_(container), mailingId_(mailingId) {
    setObjectName(u"voiceMailingDetailPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The callbacks capture this, which holds because the frame is a child of the page and is
    // destroyed with it.
    frame_ = new MailingDetailFrame(
        u"voice"_s, l10n::tr(u"Детали голосовой рассылки", u"Ovozli jo'natma tafsiloti"),
        [this] { container_.read(navigatorProvider).backOrReplace(QStringView(VoiceMailingsPaths::list).toString()); },
        [this] { reload(); }, [this] { cancelMailing(); }, this);
    outer->addWidget(frame_);

    // This subscription lives in shopWatch_, apart from watch_, because listen() clears watch_.
    // Kept together, the callback would remove its own subscription and later shop changes would
    // go unnoticed.
    shopWatch_ += container_.listen(selectedShopProvider, [this](const std::optional<UserShop>& shop) {
        // Only the id matters.
        if (selectedShopId(shop) == shopId_) return;
        listen();
    });
    listen();
}

// The callbacks use this, so both subscriptions are dropped before the members and child widgets
// go.
VoiceMailingDetailPage::~VoiceMailingDetailPage() {
    watch_.clear();
    shopWatch_.clear();
}

QWidget* VoiceMailingDetailPage::content() const { return frame_; }
AppButton* VoiceMailingDetailPage::cancelButton() const { return frame_->cancelButton(); }
QToolButton* VoiceMailingDetailPage::refreshButton() const { return frame_->refreshButton(); }
ErrorView* VoiceMailingDetailPage::errorView() const { return frame_->errorView(); }

// Forgetting shown_ makes render() rebuild the body even if the new shop's detail equals the old
// one. Without a shop the frame is hidden and nothing is watched. The closing render() draws the
// present state without waiting for a change.
void VoiceMailingDetailPage::listen() {
    watch_.clear();
    shown_.reset();
    shopId_ = selectedShopId(container_.read(selectedShopProvider));
    frame_->setVisible(shopId_.has_value());
    if (!shopId_) return;
    watch_ += container_.listen(voiceMailingDetailProvider({mailingId_, *shopId_}), [this] { render(); });
    render();
}

void VoiceMailingDetailPage::reload() {
    if (shopId_) container_.invalidate(voiceMailingDetailProvider({mailingId_, *shopId_}));
}

// A value wins over an error: if the state carries both, the body is shown. Loading appears when
// there is neither, and the error view when there is just an error.
void VoiceMailingDetailPage::render() {
    if (!shopId_) return;
    const AsyncValue<VoiceMailingDetail> v = container_.read(voiceMailingDetailProvider({mailingId_, *shopId_}));
    const VoiceMailingDetail* detail = v.valueIf();
    AppButton* cancel = frame_->cancelButton();
    // The button is updated before the early returns below, so a change of cancelling_ shows even
    // when the detail is the same.
    cancel->setVisible(detail && detail->mailing.isCancellable());
    cancel->setBusy(cancelling_);
    cancel->setEnabled(!cancelling_);
    if (!detail && !v.hasError()) return frame_->showLoading();
    if (!detail) return frame_->showError(v.error().message);
    frame_->showBody();
    // An equal detail keeps the present body, and with it the scroll position; rebuilding would
    // throw that away on every refresh.
    if (shown_ == *detail) return;
    shown_ = *detail;
    delete body_;
    // The callback captures copies of the ids and the container's address instead of this, so it
    // refreshes the mailing this body was built for, not whatever shop the page has moved to. The
    // container must outlive the body.
    const qint64 mailingId = mailingId_;
    const qint64 shopId = *shopId_;
    ProviderContainer* container = &container_;
    body_ = new VoiceMailingDetailBody(container_, shopId, *detail, [container, mailingId, shopId] {
        container->invalidate(voiceMailingDetailProvider({mailingId, shopId}));
    });
    body_->setCompact(compact_);
    frame_->bodySlot()->layout()->addWidget(body_);
}

void VoiceMailingDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Height alone decides; the width plays no part.
    setCompact(height() < compactBelowHeight);
}

void VoiceMailingDetailPage::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // The cast is unchecked: the frame's layout has to remain a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(frame_->layout());
    column->setContentsMargins(compact ? 16 : 24, compact ? 8 : 20, compact ? 16 : 24, compact ? 8 : 20);
    column->setSpacing(compact ? 6 : 14);
    frame_->cancelButton()->setProperty("role", compact ? QVariant(u"compactButton"_s) : QVariant());
    // A changed dynamic property does not restyle a widget by itself, so the style has to be
    // applied again.
    repolish(frame_->cancelButton());
    // There may be no body yet; render() passes compact_ to the one it creates later.
    if (body_) body_->setCompact(compact);
}

void VoiceMailingDetailPage::cancelMailing() {
    // runCancel() dereferences shopId_ at its start, so an empty shop has to be stopped here.
    if (cancelling_ || !shopId_) return;
    spawn(runCancel(), this);
}

QCoro::Task<void> VoiceMailingDetailPage::runCancel() {
    QPointer<VoiceMailingDetailPage> self(this);
    // The ids are copied before the first suspension. If the shop changes while the question is
    // open, the request still names the mailing the user was asked about.
    const qint64 shopId = *shopId_;
    const qint64 mailingId = mailingId_;
    ProviderContainer& container = container_;
    QCoro::Task<bool> asking =
        confirm(this, l10n::tr(u"Отменить", u"Bekor qilish"),
                l10n::tr(u"Отменить эту голосовую рассылку?", u"Ushbu ovozli jo'natmani bekor qilmoqchimisiz?"),
                l10n::tr(u"Да, отменить", u"Ha, bekor qilish"), true);
    const bool yes = co_await std::move(asking);
    // The page may be gone after the wait, so self is tested before isVisible() touches it. On a
    // hidden page a "yes" sends nothing.
    if (!yes || !self || !isVisible()) co_return;
    cancelling_ = true;
    render();
    QCoro::Task<ApiResult<Unit>> cancelling =
        container.read(voiceMailingsRepositoryProvider).cancelMailing(mailingId, shopId);
    const ApiResult<Unit> result = co_await std::move(cancelling);
    if (!self || !isVisible()) co_return;
    // Cleared before the result is looked at, so after a failure the button can be pressed again.
    cancelling_ = false;
    render();
    if (result.isFailure()) {
        showError(this, l10n::tr(u"Не удалось отменить", u"Bekor qilib bo'lmadi"));
        co_return;
    }
    showSuccess(this, l10n::tr(u"Рассылка отменена", u"Jo'natma bekor qilindi"));
    // The copied ids name the detail that was cancelled. Its new value reaches render(), which
    // decides anew whether the cancel button is shown; the mailings are refreshed separately.
    container.invalidate(voiceMailingDetailProvider({mailingId, shopId}));
    refreshVoiceMailings(container);
}

}  // namespace mailings
