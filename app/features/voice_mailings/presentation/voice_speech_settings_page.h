/*
 * Declares a page that follows the settings provider and the cards it shows, one per language. A
 * card is built from a snapshot of options and settings and has no way to be updated; the page
 * replaces it when the draft changes. Picks leave the card through its callbacks, so the card
 * knows nothing of the provider.
 */
#pragma once
// The shop's choice of voice, speed and intonation per language for its calls. The owner edits a
// draft and saves it in one go; a seller sees the same cards read-only.
#include "core/state/subscription.h"
#include "features/voice_mailings/voice_mailings_controller.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppButton;
class ErrorView;
class ProviderContainer;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;
class QStackedWidget;
class QVBoxLayout;

namespace mailings {

class EmptyText;
class MailingBanner;

// One language: its voice, speed and intonation rows.
class VoiceLanguageCard : public QFrame {
    Q_OBJECT
public:
    // nullopt means "back to the default" in each of the three. The card calls them without a
    // check, and an empty std::function throws when called, so set them all.
    struct Callbacks {
        std::function<void(std::optional<QString>)> setVoice;
        std::function<void(std::optional<double>)> setSpeed;
        std::function<void(std::optional<QString>)> setRole;
    };
    VoiceLanguageCard(const VoiceLanguageOptions& language, const VoiceLanguageSettings& settings,
                      const VoiceSpeedRange& range, bool editable, Callbacks callbacks, QWidget* parent = nullptr);

    // Pointers from these getters last as long as the card, which an edit may replace; ask the
    // page for cards() again after a change.
    QLabel* heading() const { return heading_; }
    // Null when the language has fewer than two voices; voiceText() is null in the other case.
    QComboBox* voiceBox() const { return voiceBox_; }
    QLabel* voiceText() const { return voiceText_; }
    QLabel* speedText() const { return speedText_; }
    // Null while no speed is set.
    QToolButton* speedReset() const { return speedReset_; }
    QSlider* slider() const { return slider_; }
    // Null when the voice in effect has no roles.
    QComboBox* roleBox() const { return roleBox_; }
    // The slider's position as a speed, and back.
    double speedAt(int position) const;

private:
    VoiceSpeedRange range_;
    Callbacks callbacks_;
    QLabel* heading_ = nullptr;
    QComboBox* voiceBox_ = nullptr;
    QLabel* voiceText_ = nullptr;
    QLabel* speedText_ = nullptr;
    QToolButton* speedReset_ = nullptr;
    QSlider* slider_ = nullptr;
    QComboBox* roleBox_ = nullptr;
};

class VoiceSpeechSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit VoiceSpeechSettingsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~VoiceSpeechSettingsPage() override;

    bool mayEdit() const;
    AppButton* resetButton() const { return reset_; }
    AppButton* discardButton() const { return discard_; }
    AppButton* saveButton() const { return save_; }
    MailingBanner* sellerBanner() const { return banner_; }
    QList<VoiceLanguageCard*> cards() const { return cards_; }
    ErrorView* errorView() const { return error_; }
    EmptyText* emptyText() const { return empty_; }
    void save();

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void renderBody();

    // Held by reference and used by the card callbacks too, so it must outlive the page.
    ProviderContainer& container_;
    QLabel* title_ = nullptr;
    AppButton* reset_ = nullptr;
    AppButton* discard_ = nullptr;
    AppButton* save_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyText* empty_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    MailingBanner* banner_ = nullptr;
    QLabel* note_ = nullptr;
    QList<VoiceLanguageCard*> cards_;
    // The state and edit right the present cards were built from; empty forces a rebuild.
    std::optional<std::pair<VoiceSpeechSettingsState, bool>> shown_;
    Subscriptions subscriptions_;
};

}  // namespace mailings
