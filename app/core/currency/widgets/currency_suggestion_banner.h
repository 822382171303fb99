#pragma once
// Asks the owner whether the shop works in the currency the service suggests. Shown only to
// the owner of the selected shop while a suggestion stands; hidden once answered.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;

class CurrencySuggestionBanner : public QWidget {
    Q_OBJECT
public:
    explicit CurrencySuggestionBanner(ProviderContainer& container, QWidget* parent = nullptr);
    ~CurrencySuggestionBanner() override;

    AppButton* yesButton() const { return yes_; }
    AppButton* noButton() const { return no_; }
    bool isBusy() const { return busy_; }
    // The suggested code while the banner is shown.
    std::optional<QString> shownCode() const { return code_; }

    void answer(bool accept);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();
    QCoro::Task<void> send(bool accept, qint64 shopId);

    ProviderContainer& container_;
    Subscriptions subscriptions_;
    std::optional<QString> code_;
    std::optional<qint64> shopId_;
    bool busy_ = false;
    bool answered_ = false;
    QLabel* title_;
    QLabel* body_;
    AppButton* yes_;
    AppButton* no_;
};
