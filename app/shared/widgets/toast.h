#pragma once
// A toast: a short line on a solid background above the dialogs, shown by showSuccess and
// showError through the window's OverlayHost. A click hides it.
#include <QtWidgets/QFrame>

class QLabel;

enum class ToastKind { Success, Error };

class Toast : public QFrame {
    Q_OBJECT
public:
    Toast(ToastKind kind, const QString& text, QWidget* parent = nullptr);

    ToastKind kind() const { return kind_; }
    QString text() const;

    static constexpr int preferredWidth = 420;

signals:
    void dismissRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ToastKind kind_;
    QLabel* label_;
};
