#pragma once
// A short yes/no questionnaire before sign-up, seen once per device. The answers stay on the
// screen; every way out marks the device and leads to sign-up.
#include "features/onboarding/data/pre_auth_quiz.h"
#include "features/onboarding/presentation/onboarding_frame.h"
#include "router/navigator.h"

#include <QtWidgets/QWidget>

#include <optional>

class ProviderContainer;
class QVBoxLayout;

class PreAuthQuizPage : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, failed, question, result };

    PreAuthQuizPage(ProviderContainer& container, QWidget* parent = nullptr);

    View view() const;
    int index() const { return index_; }
    const PreAuthQuizQuestions& questions() const { return questions_; }
    // Yes, no, or nothing yet, per question.
    const QList<std::optional<bool>>& answers() const { return answers_; }
    void answer(bool yes);
    void leaveToSignUp();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loaded(PreAuthQuizQuestions questions);
    void rebuild();
    QWidget* buildQuestion();
    QWidget* buildResult();

    ProviderContainer& container_;
    Navigator& nav_;
    bool loading_ = true;
    PreAuthQuizQuestions questions_;
    QList<std::optional<bool>> answers_;
    int index_ = 0;
    QVBoxLayout* body_;
    QWidget* content_ = nullptr;
};
