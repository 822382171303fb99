#pragma once
// One Telegram message to a client connected to the bot: a template the service fills for the
// client (or, when it cannot, filled here from the client's data), or an own text.
#include "core/state/subscription.h"
#include "features/telegram_mailings/data/telegram_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class AppButton;
class FlowLayout;
class ProviderContainer;
class QLabel;
class QPlainTextEdit;

namespace mailings {

// What the client's page hands the dialog.
struct SendTelegramToClientArgs {
    std::optional<QString> clientBalance;
    qint64 clientId = 0;
    std::optional<QString> clientName;
    std::optional<QString> phone;
    QString currency = QStringLiteral("UZS");
    std::optional<QString> debtAmount;
    qint64 shopId = 0;
    std::optional<QString> businessName;
};

inline constexpr int telegramClientMessageMaxLength = 4000;

using TelegramPlaceholders = QList<std::pair<QString, QString>>;
// The values a template's placeholders take for this client, in the order they are filled.
TelegramPlaceholders telegramPlaceholders(const SendTelegramToClientArgs& args);
// Every "{{key}}", then every "{key}", of each entry in order, replaced as plain text; unknown
// keys stay as they are.
QString substituteTelegramPlaceholders(QString text, const TelegramPlaceholders& values);
// The preview's rich text: the message's own text escaped, its <b>…</b> pieces bold.
QString telegramPreviewHtml(const QString& text);

class SendTelegramToClientDialog : public DialogContent {
    Q_OBJECT
public:
    SendTelegramToClientDialog(ProviderContainer& container, SendTelegramToClientArgs args, QWidget* parent = nullptr);
    ~SendTelegramToClientDialog() override;

    std::optional<qint64> selectedTemplateId() const { return templateId_; }
    bool isSending() const { return sending_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* nameLabel() const { return name_; }
    QList<AppButton*> templateChips() const { return chips_; }
    QPlainTextEdit* messageField() const { return message_; }
    QWidget* previewBox() const { return previewBox_; }
    QLabel* previewText() const { return preview_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* sendButton() const { return send_; }

    void pickTemplate(const TelegramTemplateModel& t);
    void send();
    QSize sizeHint() const override;

protected:
    void retranslate() override;
    void dialogClosed() override;

private:
    void render();
    void renderTemplates();
    QCoro::Task<void> fill(TelegramTemplateModel t);
    QCoro::Task<void> deliver(std::optional<qint64> templateId, QString text);

    ProviderContainer& container_;
    SendTelegramToClientArgs args_;
    TelegramPlaceholders values_;
    std::optional<qint64> templateId_;
    bool sending_ = false;
    QLabel* title_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* templatesHeading_ = nullptr;
    QWidget* chipsBox_ = nullptr;
    FlowLayout* chipsFlow_ = nullptr;
    QList<AppButton*> chips_;
    QPlainTextEdit* message_ = nullptr;
    QWidget* previewBox_ = nullptr;
    QLabel* previewHeading_ = nullptr;
    QLabel* preview_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* send_ = nullptr;
    Subscriptions subscriptions_;
};

SendTelegramToClientDialog* openSendTelegramToClientDialog(QWidget* context, ProviderContainer& container,
                                                           SendTelegramToClientArgs args);
// True when the message was queued.
QCoro::Task<bool> showSendTelegramToClientDialog(QWidget* context, ProviderContainer& container,
                                                 SendTelegramToClientArgs args);

}  // namespace mailings
