#pragma once
// The dialog that sends one voice template as calls to chosen clients, now or at a planned time.
// Calls beyond the shop's voice credits are charged to the wallet: the user confirms that first.
#include "core/state/subscription.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/sms_mailings/sms_mailings_controller.h"
#include "features/voice_mailings/data/voice_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QScrollArea;
class QVBoxLayout;

namespace mailings {

class MailingBanner;
class RecipientPicker;
class ScheduleField;
class VoiceTemplateAudioPreview;

// Calls of a mailing to this many clients that the credits do not cover, and their cost in so'm;
// none to pay without a quota, a call limit or a rate.
struct VoiceOverage {
    qint64 calls = 0;
    double cost = 0;
    bool needsConfirmation() const { return calls >= 1 && cost > 0; }
};
VoiceOverage voiceOverage(const std::optional<MailingQuota>& quota, qint64 selectedClients);

// One template of the first step: its title and up to two lines of its text, a thick outline and
// a tick when chosen; faded and deaf when inactive.
class VoiceTemplateCard : public MailingTemplateCard {
    Q_OBJECT
public:
    VoiceTemplateCard(VoiceTemplate voiceTemplate, bool chosen, QWidget* parent = nullptr);
    const VoiceTemplate& voiceTemplate() const { return template_; }

private:
    VoiceTemplate template_;
};

// The first step: the shop's voice templates, a spinner while they load, the failure or "none".
class VoiceTemplateStep : public MailingTemplateStepOf<VoiceTemplate, VoiceTemplateCard> {
    Q_OBJECT
public:
    VoiceTemplateStep(ProviderContainer& container, qint64 shopId, std::optional<VoiceTemplate> chosen,
                      std::function<void(const VoiceTemplate&)> onSelect, QWidget* parent = nullptr);
};

class CreateVoiceMailingDialog : public DialogContent {
    Q_OBJECT
public:
    enum class Step { Template, Recipients };

    CreateVoiceMailingDialog(ProviderContainer& container, qint64 shopId, std::optional<VoiceTemplate> initialTemplate,
                             QWidget* parent = nullptr);
    ~CreateVoiceMailingDialog() override;

    Step step() const { return step_; }
    const std::optional<VoiceTemplate>& chosenTemplate() const { return template_; }
    const QList<qint64>& selectedIds() const { return selected_; }
    std::optional<QDateTime> scheduledAt() const { return scheduledAt_; }
    std::optional<QString> errorText() const { return error_; }
    bool isSending() const { return sending_; }
    // The send's answer was lost and the dialog asks the service whether the mailing is there.
    bool isSettling() const { return settling_; }
    bool sendAllowed() const;

    QLabel* titleLabel() const { return frame_.title; }
    AppButton* backButton() const { return frame_.back; }
    AppButton* closeButton() const { return frame_.close; }
    MailingBanner* phoneBanner() const { return frame_.phoneBanner; }
    MailingBanner* serviceBanner() const { return frame_.serviceBanner; }
    VoiceTemplateStep* templateStep() const { return templateStep_; }
    RecipientPicker* picker() const { return picker_; }
    ScheduleField* scheduleField() const { return schedule_; }
    QWidget* previewCard() const { return previewCard_; }
    QLabel* previewText() const { return previewText_; }
    VoiceTemplateAudioPreview* audioPreview() const { return audioPreview_; }
    QLabel* noteLabel() const { return note_; }
    QLabel* errorLabel() const { return frame_.error; }
    QLabel* selectedLabel() const { return frame_.selected; }
    AppButton* cancelButton() const { return frame_.cancel; }
    AppButton* sendButton() const { return frame_.send; }

    void chooseTemplate(const VoiceTemplate& voiceTemplate);
    void goBack();
    void setSelectedIds(QList<qint64> ids);
    void pickScheduleTime();
    void clearScheduleTime();
    void submit();

    QSize sizeHint() const override;

protected:
    void retranslate() override;
    void dialogClosed() override;

private:
    QCoro::Task<bool> confirmOverage();
    QCoro::Task<void> send();
    void render();
    void renderPreview();
    bool phoneUnconfirmed() const;
    bool serviceUnavailable() const;
    QList<MailingClient> clients() const;

    ProviderContainer& container_;
    qint64 shopId_;
    bool openedWithTemplate_;
    Step step_;
    std::optional<VoiceTemplate> template_;
    QList<qint64> selected_;
    std::optional<QDateTime> scheduledAt_;
    bool sending_ = false;
    bool settling_ = false;
    bool confirming_ = false;
    std::optional<QString> error_;

    VoiceTemplateStep* templateStep_ = nullptr;
    QWidget* previewCard_ = nullptr;
    QVBoxLayout* previewColumn_ = nullptr;
    QLabel* previewTitle_ = nullptr;
    QScrollArea* previewScroll_ = nullptr;
    QLabel* previewText_ = nullptr;
    VoiceTemplateAudioPreview* audioPreview_ = nullptr;
    QLabel* note_ = nullptr;
    ScheduleField* schedule_ = nullptr;
    RecipientPicker* picker_ = nullptr;
    MailingSendFrame frame_;
    Subscriptions subscriptions_;
};

// Opens the dialog over context and hands back its content; null without an in-window layer or
// without a selected shop.
CreateVoiceMailingDialog* openCreateVoiceMailingDialog(QWidget* context, ProviderContainer& container,
                                                       std::optional<VoiceTemplate> initialTemplate = std::nullopt);
// The same, awaited: the id of the mailing created, or nothing when the dialog was closed
// without sending (also when the selected shop changed while it was open).
QCoro::Task<std::optional<qint64>> showCreateVoiceMailingDialog(
    QWidget* context, ProviderContainer& container, std::optional<VoiceTemplate> initialTemplate = std::nullopt);

}  // namespace mailings
