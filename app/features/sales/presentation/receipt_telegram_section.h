#pragma once
// The receipt's delivery to the client's Telegram: its state, why it was not sent, when it was,
// and a button that sends it again. While it is queued the section reads it again every 3 s, at
// most ten times after it was shown or sent again.
#include "core/network/api_result.h"
#include "core/printer/receipt_models.h"
#include "core/time/clock.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class IconWidget;
class ProviderContainer;
class QLabel;

namespace sales {

// How a delivery state shows: its colour, glyph and title.
struct TelegramDeliveryLook {
    QColor color;
    char16_t glyph = 0;
    QString title;
};
TelegramDeliveryLook telegramDeliveryLook(const TelegramDelivery& delivery);

class TelegramDeliverySection : public QWidget {
    Q_OBJECT
public:
    // Reads the receipt again and gives its delivery (none: the receipt has none now).
    using Reload = std::function<QCoro::Task<ApiResult<std::optional<TelegramDelivery>>>()>;
    static constexpr qint64 pollIntervalMs = 3000;
    static constexpr int maxPolls = 10;

    TelegramDeliverySection(ProviderContainer& container, TelegramDelivery delivery, qint64 debtId,
                            std::optional<qint64> shopId, Reload reload, QWidget* parent = nullptr);
    ~TelegramDeliverySection() override;

    const std::optional<TelegramDelivery>& delivery() const { return delivery_; }
    int pollCount() const { return polls_; }
    bool isBusy() const { return busy_; }
    bool hasPendingRead() const { return timer_.active(); }

    IconWidget* icon() const { return icon_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* reasonLabel() const { return reason_; }
    QLabel* sentLabel() const { return sent_; }
    AppButton* resendButton() const { return resend_; }

    // Asks the service to send the receipt again; nothing while a resend runs or without a shop.
    QCoro::Task<> resend();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void schedule();
    QCoro::Task<> refresh();
    void render();

    ProviderContainer& container_;
    qint64 debtId_;
    std::optional<qint64> shopId_;
    Reload reload_;
    std::optional<TelegramDelivery> delivery_;
    Timer timer_;
    int polls_ = 0;
    bool busy_ = false;

    IconWidget* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* sent_ = nullptr;
    AppButton* resend_ = nullptr;
};

}  // namespace sales
