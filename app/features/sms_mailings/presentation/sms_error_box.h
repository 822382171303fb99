#pragma once
// Under a failed SMS: its error code (when there is one) and why it failed, on a faint error
// tone.
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace mailings {

class SmsErrorBox : public QWidget {
    Q_OBJECT
public:
    SmsErrorBox(std::optional<QString> code, std::optional<QString> message, QWidget* parent = nullptr);

    void setError(std::optional<QString> code, std::optional<QString> message);
    QString codeLine() const;
    QString reasonLine() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    std::optional<QString> code_;
    std::optional<QString> message_;
    QLabel* codeLabel_ = nullptr;
    QLabel* reasonLabel_ = nullptr;
};

}  // namespace mailings
