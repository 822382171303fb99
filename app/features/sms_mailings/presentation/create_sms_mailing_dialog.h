#pragma once
// The dialog that sends one SMS template to chosen clients, now or at a planned time, and the
// row of the shop's client folders above its recipients.
#include "core/state/subscription.h"
#include "features/mailings_common/data/mailing_common.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/sms_mailings/data/sms_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;
struct Currency;

namespace mailings {

class MailingBanner;
class RecipientPicker;
class ScheduleField;
class FolderChips;

// Whether the shop's credits let a mailing of needed SMS go: always without a quota or a known
// gateway, through the shop's own phone, for nothing to send; else with enough credits left or
// any money in the wallet.
bool smsCreditGatePasses(const std::optional<MailingQuota>& quota, const std::optional<ShopGatewayInfo>& gateway,
                         qint64 neededSms);
// The text a mailing of the template sends in the language: its own, else the first it has.
QString smsTemplateText(const SmsTemplate& smsTemplate, QStringView languageCode);
// The currencies to offer as the balance currency: those of the service whose code occurs in the
// clients' balances, when at least two of each.
QList<Currency> smsBalanceCurrencies(const QList<MailingClient>& clients, const QList<Currency>& currencies);

// One template of the first step: its title and up to two lines of its text, a thick outline and
// a tick when chosen; faded and deaf when it cannot be sent.
class SmsTemplateCard : public MailingTemplateCard {
    Q_OBJECT
public:
    SmsTemplateCard(SmsTemplate smsTemplate, bool chosen, QWidget* parent = nullptr);
    const SmsTemplate& smsTemplate() const { return template_; }

private:
    SmsTemplate template_;
};

// The first step: the shop's templates, a spinner while they load, the failure or "none".
class SmsTemplateStep : public MailingTemplateStepOf<SmsTemplate, SmsTemplateCard> {
    Q_OBJECT
public:
    SmsTemplateStep(ProviderContainer& container, qint64 shopId, std::optional<SmsTemplate> chosen,
                    std::function<void(const SmsTemplate&)> onSelect, QWidget* parent = nullptr);
};

class CreateSmsMailingDialog : public DialogContent {
    Q_OBJECT
public:
    enum class Step { Template, Recipients };

    CreateSmsMailingDialog(ProviderContainer& container, qint64 shopId, std::optional<SmsTemplate> initialTemplate,
                           QWidget* parent = nullptr);
    ~CreateSmsMailingDialog() override;

    Step step() const { return step_; }
    const std::optional<SmsTemplate>& chosenTemplate() const { return template_; }
    const QList<qint64>& selectedIds() const { return selected_; }
    std::optional<QDateTime> scheduledAt() const { return scheduledAt_; }
    std::optional<qint64> folderId() const { return folderId_; }
    std::optional<qint64> currencyId() const { return currencyId_; }
    std::optional<QString> errorText() const { return error_; }
    bool isSending() const { return sending_; }
    // The send's answer was lost and the dialog asks the service whether the mailing is there.
    bool isSettling() const { return settling_; }
    qint64 neededSms() const;
    bool creditGatePasses() const;
    bool sendAllowed() const;

    QLabel* titleLabel() const { return frame_.title; }
    AppButton* backButton() const { return frame_.back; }
    AppButton* closeButton() const { return frame_.close; }
    MailingBanner* phoneBanner() const { return frame_.phoneBanner; }
    MailingBanner* serviceBanner() const { return frame_.serviceBanner; }
    MailingBanner* creditBanner() const { return creditBanner_; }
    SmsTemplateStep* templateStep() const { return templateStep_; }
    RecipientPicker* picker() const { return picker_; }
    FolderChips* folderChips() const { return folderChips_; }
    ScheduleField* scheduleField() const { return schedule_; }
    QAbstractButton* previewHeader() const { return previewHeader_; }
    QTextEdit* previewText() const { return previewText_; }
    QList<AppButton*> currencyChips() const { return currencyChips_; }
    QLabel* errorLabel() const { return frame_.error; }
    QLabel* selectedLabel() const { return frame_.selected; }
    QLabel* estimateLabel() const { return estimateLabel_; }
    AppButton* cancelButton() const { return frame_.cancel; }
    AppButton* sendButton() const { return frame_.send; }

    void chooseTemplate(const SmsTemplate& smsTemplate);
    void goBack();
    void setSelectedIds(QList<qint64> ids);
    void chooseFolder(std::optional<qint64> folderId);
    void chooseCurrency(qint64 currencyId);
    void togglePreview();
    void pickScheduleTime();
    void clearScheduleTime();
    void submit();

    QSize sizeHint() const override;

protected:
    void retranslate() override;
    void dialogClosed() override;

private:
    QCoro::Task<void> send(BatchMailingPayload payload, QString title);
    void listenClients();
    void render();
    void renderPreview();
    void renderCurrencies();
    bool phoneUnconfirmed() const;
    bool serviceUnavailable() const;
    QList<MailingClient> clients() const;

    ProviderContainer& container_;
    qint64 shopId_;
    bool openedWithTemplate_;
    Step step_;
    std::optional<SmsTemplate> template_;
    QList<qint64> selected_;
    std::optional<QDateTime> scheduledAt_;
    std::optional<qint64> folderId_;
    std::optional<qint64> currencyId_;
    bool sending_ = false;
    bool settling_ = false;
    std::optional<QString> error_;
    bool previewExpanded_ = false;
    QList<qint64> shownCurrencyIds_;

    SmsTemplateStep* templateStep_ = nullptr;
    QWidget* previewCard_ = nullptr;
    QAbstractButton* previewHeader_ = nullptr;
    QLabel* previewTitle_ = nullptr;
    QLabel* previewArrow_ = nullptr;
    QTextEdit* previewText_ = nullptr;
    ScheduleField* schedule_ = nullptr;
    QWidget* currencyBox_ = nullptr;
    QLabel* currencyCaption_ = nullptr;
    QHBoxLayout* currencyRow_ = nullptr;
    QList<AppButton*> currencyChips_;
    RecipientPicker* picker_ = nullptr;
    FolderChips* folderChips_ = nullptr;
    MailingBanner* creditBanner_ = nullptr;
    QLabel* estimateLabel_ = nullptr;
    MailingSendFrame frame_;
    Subscriptions subscriptions_;
    Subscription clientsSubscription_;
};

// Opens the dialog over context and hands back its content; null without an in-window layer or
// without a selected shop.
CreateSmsMailingDialog* openCreateSmsMailingDialog(QWidget* context, ProviderContainer& container,
                                                   std::optional<SmsTemplate> initialTemplate = std::nullopt);
// The same, awaited: the id of the mailing created, or nothing when the dialog was closed
// without sending (also when the selected shop changed while it was open).
QCoro::Task<std::optional<qint64>> showCreateSmsMailingDialog(
    QWidget* context, ProviderContainer& container, std::optional<SmsTemplate> initialTemplate = std::nullopt);

// One scrolling row of choice chips: "Barchasi" (no folder), then each folder of the shop as
// "<icon> <name> <count>". It keeps no choice of its own: the dialog stores what onSelect gives
// (a tap on the chosen chip gives it again) and passes it back with setSelectedFolderId. Takes
// no space while the folders load, or when the shop has none.
class FolderChips : public QWidget {
    Q_OBJECT
public:
    FolderChips(ProviderContainer& container, qint64 shopId, std::optional<qint64> selectedFolderId,
                std::function<void(std::optional<qint64>)> onSelect, QWidget* parent = nullptr);
    ~FolderChips() override;

    void setSelectedFolderId(std::optional<qint64> folderId);
    std::optional<qint64> selectedFolderId() const { return selected_; }
    // The chips in order, "Barchasi" first; empty while nothing shows.
    QList<AppButton*> chips() const { return chips_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void syncChecks();

    ProviderContainer& container_;
    qint64 shopId_;
    std::optional<qint64> selected_;
    std::function<void(std::optional<qint64>)> onSelect_;
    QList<MailingFolder> folders_;
    QList<AppButton*> chips_;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
    Subscriptions subscriptions_;
};

// A folder chip's caption: its icon text when it has one, its name, its client count when known.
QString folderChipCaption(const MailingFolder& folder);

}  // namespace mailings
