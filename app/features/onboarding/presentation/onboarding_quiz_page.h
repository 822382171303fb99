#pragma once
// The onboarding questionnaire step by step: a header with back, progress and skip, one view
// per step, and a closing view that suggests a first action and leads into the program.
#include "core/state/subscription.h"
#include "features/onboarding/data/onboarding_quiz_models.h"
#include "features/onboarding/presentation/onboarding_frame.h"
#include "router/navigator.h"

#include <QtWidgets/QWidget>

class AppButton;
class OnboardingQuizController;
class ProviderContainer;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// One answer card: emoji, label over helper, a chevron; the whole card takes the tap.
class QuizOptionTile : public TintedPanel {
    Q_OBJECT
public:
    QuizOptionTile(const QString& emoji, const QString& label, const QString& helper, bool selected,
                   QWidget* parent = nullptr);
    QString label() const { return label_; }
    QString helper() const { return helper_; }
    QString emoji() const { return emoji_; }
    bool isSelected() const { return selected_; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString emoji_;
    QString label_;
    QString helper_;
    bool selected_;
};

// The first action suggested on the closing view.
struct QuizAction {
    QString prefix;       // the text keys' prefix, "quizActionB2bCashFlow"
    QString destination;  // "/kassa"
};
QuizAction quizActionFor(const OnboardingQuizState& state);

class OnboardingQuizPage : public QWidget {
    Q_OBJECT
public:
    OnboardingQuizPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~OnboardingQuizPage() override;

    const OnboardingQuizState& state() const { return state_; }
    const OnboardingQuizContent& content() const { return content_; }

    // What the tests drive and read.
    QPushButton* backButton() const { return back_; }
    QPushButton* skipButton() const { return skip_; }
    ProgressDots* dots() const { return dots_; }
    QString titleText() const;
    QString subtitleText() const;
    QList<QuizOptionTile*> tiles() const;
    QuizOptionTile* tile(const QString& value) const;
    QPushButton* awarenessPart(const QString& value, bool knows) const;
    AppButton* continueButton() const;  // awareness, "other" source and closing view
    QLineEdit* otherField() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    OnboardingQuizController& controller();
    void onState(const OnboardingQuizState& next);
    QString viewKey() const;
    void rebuild();
    void refresh();
    QWidget* buildQuestion(const QString& title, const QString& subtitle, const QString& slug,
                           const QStringList& values, std::function<void(const QString&)> onTap,
                           QVBoxLayout** tail = nullptr);
    QWidget* buildAwareness();
    QWidget* buildAcquisition();
    QWidget* buildClosing();

    ProviderContainer& container_;
    Navigator& nav_;
    OnboardingQuizState state_;
    OnboardingQuizContent content_;
    QString otherText_;
    bool otherOpen_ = false;
    QString shownKey_;
    Subscriptions subs_;
    QPushButton* back_;
    QPushButton* skip_;
    ProgressDots* dots_;
    QWidget* left_;
    QWidget* right_;
    QVBoxLayout* body_;
    QWidget* view_ = nullptr;
};
