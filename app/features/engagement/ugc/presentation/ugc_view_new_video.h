#pragma once
// The new-video tab: the user picks a style, picks a video file, gives both consents and
// uploads it. The chosen style, the pick and the consents live as long as the tab and survive
// reloads of the campaign; a success clears the pick and the consents and keeps the style.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/engagement/ugc/data/ugc_models.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class AsyncStack;
class ProgressLine;
class ProviderContainer;
class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;

namespace ugc {

// The system's open-file dialog for one video; a test gives its own.
struct UgcVideoPicker {
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)> pick;
};
extern const Provider<UgcVideoPicker> ugcVideoPickerProvider;

// mp4, mov and m4v; also in upper case where the dialog's filter tells case apart.
QStringList ugcVideoExtensions();

// One style of the campaign as a tappable tile, 300 px wide.
class UgcTemplateCard : public QWidget {
    Q_OBJECT
public:
    UgcTemplateCard(ProviderContainer& container, UgcCampaignTemplate campaignTemplate, QWidget* parent = nullptr);

    const UgcCampaignTemplate& campaignTemplate() const { return template_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Without an action the tile neither reacts nor takes the focus.
    void setTapAction(std::function<void()> action);
    bool isTappable() const { return bool(tap_); }

    QLabel* titleLabel() const { return title_; }
    QLabel* rewardLabel() const { return reward_; }
    QLabel* descriptionLabel() const { return description_; }
    // Null when the style has no example.
    AppButton* exampleButton() const { return example_; }
    // Sets the texts in the current language (the tab asks before it evens the tiles' heights).
    void retranslate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ProviderContainer& container_;
    UgcCampaignTemplate template_;
    bool selected_ = false;
    qreal shownSelected_ = 0;  // 0 to 1 while the colour moves
    std::function<void()> tap_;
    QVariantAnimation* blend_;
    QLabel* title_;
    QLabel* reward_;
    QLabel* description_;
    AppButton* example_ = nullptr;
};

class UgcNewVideoTab : public QWidget {
    Q_OBJECT
public:
    struct State {
        std::optional<qint64> selectedTemplateId;
        std::optional<QString> filePath;
        std::optional<qint64> durationMs;  // none when it could not be read
        std::optional<qint64> fileBytes;   // none when it could not be read
        bool consent18 = false;
        bool consentShowcase = false;
        bool submitting = false;
        std::optional<double> progress;  // from 0 to 1 while an upload runs
    };

    explicit UgcNewVideoTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~UgcNewVideoTab() override;

    const State& state() const { return state_; }
    // Does nothing unless the user may send a video now.
    void selectTemplate(qint64 templateId);
    void pickVideo();
    void submit();
    void reload();

    AsyncStack* stack() const { return stack_; }
    QLabel* noCampaignLabel() const { return noCampaign_; }
    QLabel* nameLabel() const { return name_; }
    QWidget* reasonBox() const { return reasonBox_; }
    QLabel* reasonLabel() const { return reason_; }
    QList<UgcTemplateCard*> cards() const { return cards_; }
    QWidget* scriptBox() const { return scriptBox_; }
    QLabel* scriptLabel() const { return script_; }
    QLabel* selectHint() const { return selectHint_; }
    QWidget* uploadBlock() const { return upload_; }
    AppButton* pickButton() const { return pick_; }
    QLabel* fileLine() const { return fileLine_; }
    QLabel* rangeLine() const { return range_; }
    QCheckBox* consent18Box() const { return consent18_; }
    QCheckBox* consentShowcaseBox() const { return consentShowcase_; }
    QLabel* consentHint() const { return consentHint_; }
    ProgressLine* progressBar() const { return progress_; }
    AppButton* submitButton() const { return submit_; }

signals:
    // Each piece of an upload's progress, as the fraction the bar shows.
    void uploadProgressChanged(double fraction);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void render();
    void syncCards(const QList<UgcCampaignTemplate>& templates);
    void orderTabs();
    void evenCards();
    QCoro::Task<void> runPick();
    QCoro::Task<void> runSubmit(UgcCampaignTemplate chosen, qint64 durationSec, QString path);

    ProviderContainer& container_;
    State state_;
    AsyncStack* stack_;
    QStackedWidget* content_;
    QLabel* noCampaign_;
    QScrollArea* scroll_;
    QLabel* name_;
    QLabel* subtitle_;
    QLabel* badge_;
    QWidget* reasonBox_;
    QLabel* reason_;
    QLabel* chooser_;
    QWidget* cardsBox_;
    QList<UgcTemplateCard*> cards_;
    QWidget* scriptBox_;
    QLabel* script_;
    QLabel* selectHint_;
    QWidget* upload_;
    AppButton* pick_;
    QLabel* fileLine_;
    QLabel* range_;
    QCheckBox* consent18_;
    QLabel* consent18Text_;
    QCheckBox* consentShowcase_;
    QLabel* consentShowcaseText_;
    QLabel* consentHint_;
    ProgressLine* progress_;
    AppButton* submit_;
    Subscriptions subscriptions_;
};

// The dialog after an upload: the reward the video earns once approved; ends when it closes.
QCoro::Task<void> showUgcPostSubmitDialog(QWidget* context, qint64 rewardAmount);

}  // namespace ugc
