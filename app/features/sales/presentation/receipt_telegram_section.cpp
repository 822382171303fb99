/*
 * Draws a receipt's Telegram delivery as a tinted panel and lets the user send the receipt again.
 * The state lives in delivery_: render() copies it into the child widgets, and paintEvent() takes
 * the tint from it directly. schedule() arms one delayed read for a queued delivery, and refresh()
 * performs it through reload_ and calls schedule() again, so the two form the polling loop.
 * resend() puts the service's answer into delivery_ and starts the loop with a fresh count. Both
 * coroutines check a QPointer after waiting, since the widget may be gone by then.
 */
#include "features/sales/presentation/receipt_telegram_section.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_texts.h"
#include "shared/format/date_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace sales {

TelegramDeliveryLook telegramDeliveryLook(const TelegramDelivery& d) {
    switch (d.status) {
    case TelegramDeliveryStatus::sent: return {AppColors::positive(), icons::checkCircle, sales_texts::tgSent()};
    case TelegramDeliveryStatus::queued: return {AppColors::telegram(), icons::schedule, sales_texts::tgSending()};
    case TelegramDeliveryStatus::off: return {AppColors::muted(), icons::notificationsOff, sales_texts::tgOff()};
    case TelegramDeliveryStatus::notSent:
        // Without a reason the client is on the bot and the receipt only waits to be sent; the
        // paper plane stands for the messenger's own mark.
        if (!d.reason) return {AppColors::telegram(), icons::send, sales_texts::tgConnectedNotSent()};
        // With a reason it shows the same attention look as a failed delivery, from the return
        // after the switch.
        break;
    case TelegramDeliveryStatus::failed: break;
    }
    return {AppColors::attention(), icons::errorOutline, sales_texts::tgNotSent()};
}

TelegramDeliverySection::TelegramDeliverySection(ProviderContainer& container, TelegramDelivery delivery, qint64 debtId,
                                                 std::optional<qint64> shopId, Reload reload, QWidget* parent)
    : QWidget(parent),
      container_(container),
      debtId_(debtId),
      shopId_(shopId),
      reload_(std::move(reload)),
      delivery_(std::move(delivery)) {
    setObjectName(u"receiptTelegram"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    // The colour is a callback because delivery_ changes during the widget's life; it can also
    // become empty after a read, hence the muted fallback.
    icon_ = new IconWidget(
        icons::send, 24, [this] { return delivery_ ? telegramDeliveryLook(*delivery_).color : AppColors::muted(); },
        this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    title_ = wrappedTextLabel(u"emphasis"_s, this);
    title_->setObjectName(u"telegramTitle"_s);
    column->addWidget(title_);
    reason_ = wrappedTextLabel(u"secondarySmall"_s, this);
    reason_->setObjectName(u"telegramReason"_s);
    column->addWidget(reason_);
    sent_ = plainLabel(u"secondarySmall"_s, this);
    sent_->setObjectName(u"telegramSentAt"_s);
    column->addWidget(sent_);
    row->addLayout(column, 1);
    resend_ = new AppButton(AppButton::Variant::Text, this);
    resend_->setObjectName(u"telegramResend"_s);
    connect(resend_, &QPushButton::clicked, this, [this] { spawn(resend(), this); });
    row->addWidget(resend_, 0, Qt::AlignVCenter);
    render();
    schedule();
}

TelegramDeliverySection::~TelegramDeliverySection() = default;

// Cancelling first keeps at most one read pending, however often this is called. With polls_ at 0
// to 9 a queued delivery arms another read, at 10 the loop ends: ten waits of 3000 ms, about 30 s
// plus the time the reads take.
void TelegramDeliverySection::schedule() {
    timer_.cancel();
    if (!delivery_ || delivery_->status != TelegramDeliveryStatus::queued || polls_ >= maxPolls) return;
    timer_ = container_.read(clockProvider).after(pollIntervalMs, this, [this] {
        ++polls_;
        spawn(refresh(), this);
    });
}

QCoro::Task<> TelegramDeliverySection::refresh() {
    QPointer<TelegramDeliverySection> self(this);
    auto reading = reload_();
    const ApiResult<std::optional<TelegramDelivery>> read = co_await std::move(reading);
    // The widget may have been destroyed during the wait; members must not be touched before this
    // check.
    if (!self) co_return;
    // A failed read keeps what is shown and counts as one of the reads.
    if (read.isSuccess()) {
        // An empty answer hides the section in render() and also ends the polling, as schedule()
        // needs a delivery.
        delivery_ = read.data();
        render();
    }
    schedule();
}

QCoro::Task<> TelegramDeliverySection::resend() {
    if (busy_ || !shopId_) co_return;
    QPointer<TelegramDeliverySection> self(this);
    // Set before the wait, so a second click returns at the guard above while the first request
    // runs.
    busy_ = true;
    render();
    auto sending = resendSaleTelegram(container_, debtId_, *shopId_);
    const ApiResult<std::optional<TelegramDelivery>> sent = co_await std::move(sending);
    if (!self) co_return;
    busy_ = false;
    if (sent.isSuccess()) {
        // No state in the answer: the service took it, so it is on its way.
        delivery_ = sent.data() ? *sent.data() : TelegramDelivery{.status = TelegramDeliveryStatus::queued};
        // The new sending gets its full ten reads, even if the earlier polling had used them up.
        polls_ = 0;
        render();
        schedule();
        co_return;
    }
    render();
    showError(this, sent.failure().message);
    // The error leaves the real state unknown, so it is read back; this read does not raise
    // polls_. No member is used afterwards, so no further check of self is needed.
    co_await refresh();
}

// Rebuilds the whole view from delivery_ and busy_, so it can be called after any change. Without
// a delivery the child widgets keep their old contents, hidden with the section.
void TelegramDeliverySection::render() {
    setVisible(delivery_.has_value());
    if (!delivery_) return;
    const TelegramDeliveryLook look = telegramDeliveryLook(*delivery_);
    icon_->setGlyph(look.glyph);
    icon_->update();
    title_->setText(look.title);
    const QString reason = delivery_->reason ? sales_texts::tgReason(*delivery_->reason) : QString();
    reason_->setText(reason);
    reason_->setVisible(!reason.isEmpty());
    sent_->setText(delivery_->sentAt ? format::formatDateTime(delivery_->sentAt) : QString());
    sent_->setVisible(delivery_->sentAt.has_value());
    resend_->setText(delivery_->status == TelegramDeliveryStatus::notSent ? sales_texts::tgSend()
                                                                          : sales_texts::tgResend());
    // resend() does nothing without a shop, so the button is not offered then either.
    resend_->setVisible(delivery_->canResend && shopId_.has_value());
    resend_->setBusy(busy_);
    // The background is painted by hand from the delivery's colour, so a new state needs a
    // repaint.
    update();
}

void TelegramDeliverySection::paintEvent(QPaintEvent*) {
    if (!delivery_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, withAlpha(telegramDeliveryLook(*delivery_).color, 0.10));
}

void TelegramDeliverySection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The texts are fetched inside render(), so running it again is enough to switch language.
    if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace sales
