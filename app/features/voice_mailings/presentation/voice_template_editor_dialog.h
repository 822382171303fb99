#pragma once
// Writes one of the shop's voice templates (new, seeded from another template, or a change of an
// own one) and lets the user hear the text of the current language before saving; the control
// that has the service speak a stored template; and the opener of audio addresses.
//
//   const bool saved = co_await showVoiceTemplateEditorDialog(page, container, existing, copyFrom);
#include "core/state/subscription.h"
#include "features/voice_mailings/data/voice_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class Spinner;
class TextField;

namespace mailings {

// Voice previews are made of at most this many characters.
inline constexpr int voicePreviewMaxChars = 500;

// Hands an http or https address to the system's opener; any other address, or one the opener
// refuses, shows "Audioni ochib bo'lmadi" while context is on screen. True when opened.
bool openAudioUrl(QWidget* context, ProviderContainer& container, const QString& address);

// "Eshitish": has the service render the template for the interface's language and speak it,
// then opens the audio; pressed again for the same template and language it opens the audio it
// holds.
class VoiceTemplateAudioPreview : public QWidget {
    Q_OBJECT
public:
    VoiceTemplateAudioPreview(ProviderContainer& container, qint64 shopId, VoiceTemplate voiceTemplate,
                              QWidget* parent = nullptr);
    ~VoiceTemplateAudioPreview() override;

    bool isLoading() const { return loading_; }
    std::optional<QString> heldAddress() const { return address_; }
    std::optional<QString> errorText() const { return error_; }
    AppButton* button() const { return button_; }
    QLabel* errorLabel() const { return errorLabel_; }
    // The generate action for the interface's language.
    void generate();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> fetch(QString languageCode, QString key);
    QString keyFor(const QString& languageCode) const;
    void render();

    ProviderContainer& container_;
    qint64 shopId_;
    VoiceTemplate template_;
    bool loading_ = false;
    std::optional<QString> address_;
    QString addressKey_;
    std::optional<QString> error_;
    AppButton* button_ = nullptr;
    QWidget* busy_ = nullptr;
    QLabel* busyLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
};

class VoiceTemplateEditorDialog : public DialogContent {
    Q_OBJECT
public:
    enum class Mode { New, Copy, Edit };
    static constexpr int dialogWidth = 600;

    VoiceTemplateEditorDialog(ProviderContainer& container, std::optional<VoiceTemplate> existing,
                              std::optional<VoiceTemplate> copyFrom, QWidget* parent = nullptr);
    ~VoiceTemplateEditorDialog() override;

    Mode mode() const { return mode_; }
    bool isActive() const { return active_; }
    bool isSaving() const { return saving_; }
    bool isListening() const { return listening_; }
    std::optional<QString> errorText() const { return error_; }

    QLabel* titleLabel() const { return title_; }
    TextField* nameField() const { return name_; }
    QCheckBox* activeSwitch() const { return activeSwitch_; }
    QTabWidget* tabs() const { return tabs_; }
    // Uzbek, Russian, English.
    QLineEdit* titleEdit(int language) const { return titles_[language]; }
    QPlainTextEdit* contentEdit(int language) const { return contents_[language]; }
    AppButton* listenButton() const { return listen_; }
    QLabel* errorLabel() const { return errorBox_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* saveButton() const { return save_; }

    void listen();
    void submit();
    QSize sizeHint() const override;

protected:
    void retranslate() override;

private:
    QCoro::Task<void> hear(QString languageCode, qint64 shopId, QString text);
    QCoro::Task<void> save(VoiceTemplateUpsertPayload payload, qint64 shopId);
    const std::optional<VoiceTemplate>& source() const { return existing_ ? existing_ : copyFrom_; }
    void render();

    ProviderContainer& container_;
    std::optional<VoiceTemplate> existing_;
    std::optional<VoiceTemplate> copyFrom_;
    Mode mode_;
    bool active_ = true;
    bool saving_ = false;
    bool listening_ = false;
    std::optional<QString> error_;

    QLabel* title_ = nullptr;
    TextField* name_ = nullptr;
    QCheckBox* activeSwitch_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* titleLabels_[3] = {};
    QLineEdit* titles_[3] = {};
    QLabel* contentLabels_[3] = {};
    QPlainTextEdit* contents_[3] = {};
    AppButton* listen_ = nullptr;
    QWidget* listeningRow_ = nullptr;
    QLabel* listeningLabel_ = nullptr;
    QLabel* errorBox_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// existing present: edit mode. Else copyFrom present: a new template seeded from it. Else a new
// template. Null without an in-window layer.
VoiceTemplateEditorDialog* openVoiceTemplateEditorDialog(QWidget* context, ProviderContainer& container,
                                                         std::optional<VoiceTemplate> existing = std::nullopt,
                                                         std::optional<VoiceTemplate> copyFrom = std::nullopt);
// The same, awaited: true once a template was created or updated, false otherwise.
QCoro::Task<bool> showVoiceTemplateEditorDialog(QWidget* context, ProviderContainer& container,
                                                std::optional<VoiceTemplate> existing = std::nullopt,
                                                std::optional<VoiceTemplate> copyFrom = std::nullopt);

}  // namespace mailings
