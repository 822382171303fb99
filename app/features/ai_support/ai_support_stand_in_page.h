#pragma once
#include <QtWidgets/QWidget>

class QLabel;
class QToolButton;

// The chat's stand-in until the chat page exists: a header with the title and a close button,
// and a note that the assistant comes soon.
class AiSupportStandInPage : public QWidget {
    Q_OBJECT
public:
    explicit AiSupportStandInPage(QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* message() const { return message_; }

signals:
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* title_;
    QToolButton* close_;
    QLabel* message_;
};
