#pragma once
// What a list or page shows when it has nothing: an icon in a soft circle, a title, an optional
// explanation and an optional action.
#include <QtWidgets/QWidget>

#include <functional>

class AppButton;
class QLabel;

class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(char16_t glyph, const QString& title, const QString& message = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setMessage(const QString& message);
    // Shows a filled button under the text; an empty label removes it.
    void setAction(const QString& label, std::function<void()> onAction);

    QString title() const;
    QString message() const;
    AppButton* actionButton() const { return action_; }

private:
    QLabel* title_;
    QLabel* message_;
    AppButton* action_;
    std::function<void()> onAction_;
};
