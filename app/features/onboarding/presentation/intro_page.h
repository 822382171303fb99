/*
 * Holds a position among the slides together with the widgets that show it. setIndex() moves them
 * as one, the overridden event handlers feed it, and the accessors expose buttons, dots and titles
 * for reading from outside.
 */
#pragma once
// Five slides on what the program does, with a language switch. Reachable signed in and out.
#include "features/onboarding/presentation/onboarding_frame.h"
#include "router/navigator.h"

#include <QtWidgets/QWidget>

class AppButton;
class ProviderContainer;
class QLabel;
class QStackedWidget;

class IntroPage : public QWidget {
    Q_OBJECT
public:
    // Sizes the slide table and bounds the loops over the labels. More table rows than this do not
    // compile; fewer would leave rows with null texts, so change both together.
    static constexpr int slideCount = 5;

    IntroPage(ProviderContainer& container, QWidget* parent = nullptr);

    int index() const { return index_; }
    void setIndex(int index);
    AppButton* languageButton() const { return languageButton_; }
    AppButton* skipButton() const { return skipButton_; }
    AppButton* backButton() const { return backButton_; }
    AppButton* nextButton() const { return nextButton_; }
    ProgressDots* dots() const { return dots_; }
    QString slideTitle(int index) const;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void retranslate();
    void finishIntro();
    void switchLanguage();

    ProviderContainer& container_;
    Navigator& nav_;
    int index_ = 0;
    // The x of the mouse press that is still held, or -1 when there is none.
    int pressX_ = -1;
    AppButton* languageButton_;
    AppButton* skipButton_;
    AppButton* backButton_;
    AppButton* nextButton_;
    ProgressDots* dots_;
    QStackedWidget* slides_;
    // Parallel to descriptions_, one label per slide in table order; the slide pages own the
    // labels.
    QList<QLabel*> titles_;
    QList<QLabel*> descriptions_;
};
