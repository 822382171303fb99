#pragma once
// The two-option switch of a two-way chat, where the shops are each other's client and supplier
// at once: which direction the conversation shows. Narrower than it wants, it draws itself scaled
// down (never up), so it shrinks rather than overflows.
#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class ChatModeOption : public QAbstractButton {
    Q_OBJECT
public:
    ChatModeOption(QString mode, QWidget* parent);

    const QString& mode() const { return mode_; }
    void setScale(double scale);
    // The width and height at scale 1.
    QSize naturalSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString label() const;
    void retranslate();
    QString mode_;
    double scale_ = 1;
};

class ChatModeToggle : public QWidget {
    Q_OBJECT
public:
    static constexpr int minOptionHeight = 30;

    explicit ChatModeToggle(QWidget* parent = nullptr);

    void setMode(const QString& mode);
    const QString& mode() const { return mode_; }
    // Called with "client" or "supplier" when the other option is tapped.
    void setOnChanged(std::function<void(const QString&)> onChanged) { onChanged_ = std::move(onChanged); }

    ChatModeOption* option(const QString& mode) const;
    // The scale it draws at: 1, or less when it has less room than it wants.
    double scale() const { return scale_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QString mode_ = QStringLiteral("client");
    std::function<void(const QString&)> onChanged_;
    ChatModeOption* client_ = nullptr;
    ChatModeOption* supplier_ = nullptr;
    double scale_ = 1;
};
