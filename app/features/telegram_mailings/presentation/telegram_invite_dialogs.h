#pragma once
// The client bot explained to the shop, with a sample of the notice a client gets, and the
// invitation of one client not yet connected: the service prepares an SMS, which goes to the
// computer's SMS application, or to the clipboard when there is none.
#include "features/telegram_mailings/data/telegram_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;

namespace mailings {

// The text as ECMAScript's encodeURIComponent writes it: UTF-8, every byte but letters, digits
// and - _ . ! ~ * ' ( ) as %XX.
QString encodeUriComponent(const QString& text);
// "sms:<phone>?body=<encoded body>". The phone keeps only "+" and digits, so nothing in it can
// end the number or add parameters; none when no digit is left.
std::optional<QUrl> telegramInviteSmsLink(const TelegramInvite& invite);

class ClientBotInviteIntroDialog : public DialogContent {
    Q_OBJECT
public:
    ClientBotInviteIntroDialog(ProviderContainer& container, qint64 clientId, qint64 shopId, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    QLabel* titleLabel() const { return title_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* inviteButton() const { return invite_; }
    QStringList sampleLines() const;

    void invite();
    QSize sizeHint() const override;

protected:
    void retranslate() override;

private:
    QCoro::Task<void> run();
    // Whether the opener took the link.
    bool launchSms(const TelegramInvite& invite);
    void render();

    ProviderContainer& container_;
    qint64 clientId_;
    qint64 shopId_;
    QString handle_;
    bool busy_ = false;
    QLabel* title_ = nullptr;
    QLabel* botName_ = nullptr;
    QList<QLabel*> sample_;
    QList<QLabel*> features_;
    QLabel* footnote_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* invite_ = nullptr;
};

ClientBotInviteIntroDialog* openClientBotInviteIntroDialog(QWidget* context, ProviderContainer& container,
                                                           qint64 clientId, qint64 shopId);
// Done when the dialog has closed.
QCoro::Task<void> showClientBotInviteIntroDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                                 qint64 shopId);

}  // namespace mailings
