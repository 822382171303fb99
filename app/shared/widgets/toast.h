#pragma once
// A toast: a short line on a solid background above the dialogs, shown by showSuccess and
// showError through the window's OverlayHost. A click hides it.
#include <QtWidgets/QFrame>

#include <functional>

class QAbstractButton;
class QLabel;

enum class ToastKind { Success, Error };

class Toast : public QFrame {
    Q_OBJECT
public:
    Toast(ToastKind kind, const QString& text, QWidget* parent = nullptr);

    ToastKind kind() const { return kind_; }
    QString text() const;
    // A text button at the toast's end (an undo, say): clicking it runs action and hides the toast.
    QAbstractButton* addAction(const QString& label, std::function<void()> action);
    QAbstractButton* actionButton() const { return action_; }

    static constexpr int preferredWidth = 420;

    // Once placed, the width it was given and the height its text and action need there, so
    // that fitting it to its contents never narrows it over its own text.
    QSize sizeHint() const override;

signals:
    void dismissRequested();

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fitHeight();

    ToastKind kind_;
    QLabel* label_;
    QAbstractButton* action_ = nullptr;
};
