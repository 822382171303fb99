#pragma once
// The whole-page error panel: the error icon, the message and a retry button. Without a retry
// callback the button is shown disabled.
#include <QtWidgets/QWidget>

#include <functional>

class AppButton;
class IconWidget;
class QLabel;

class ErrorView : public QWidget {
    Q_OBJECT
public:
    explicit ErrorView(const QString& message, std::function<void()> onRetry = {}, QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const QString& message);
    void setOnRetry(std::function<void()> onRetry);

    AppButton* retryButton() const { return retry_; }
    QLabel* messageLabel() const { return message_; }
    IconWidget* icon() const { return icon_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    IconWidget* icon_;
    QLabel* message_;
    AppButton* retry_;
    std::function<void()> onRetry_;
};
