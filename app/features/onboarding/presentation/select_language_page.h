#pragma once
// The first screen on a new device: Uzbek or Russian, applied to the whole program at once;
// then the device is marked and the page moves on by itself.
#include "core/state/subscription.h"
#include "features/onboarding/presentation/onboarding_frame.h"
#include "router/navigator.h"

#include <QtWidgets/QWidget>

#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QRadioButton;

class SelectLanguagePage : public QWidget {
    Q_OBJECT
public:
    SelectLanguagePage(ProviderContainer& container, QWidget* parent = nullptr);
    ~SelectLanguagePage() override;

    QRadioButton* languageRow(const QString& code) const;
    AppButton* continueButton() const { return continueButton_; }
    std::optional<QString> selected() const { return selected_; }
    bool isBusy() const { return busy_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void choose(const QString& code);
    void updateButton();
    void proceed();

    ProviderContainer& container_;
    Navigator& nav_;
    std::optional<QString> selected_;
    bool busy_ = false;
    bool started_ = false;
    QLabel* heading_;
    QLabel* subtitle_;
    QRadioButton* uz_;
    QRadioButton* ru_;
    AppButton* continueButton_;
};
