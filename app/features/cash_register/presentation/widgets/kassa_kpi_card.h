#pragma once
// One key figure: a round badge tinted with the accent, the label, the value (scaled down to
// fit) and an optional hint; with a tap action the whole card reacts and shows an info mark.
// A figure that failed to load shows "—" and a retry instead of any value.
#include "shared/widgets/card_frame.h"

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QToolButton;

class KassaKpiCard : public CardFrame {
    Q_OBJECT
public:
    KassaKpiCard(char16_t icon, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(const QString& value, const QColor& accent);
    void setHint(const std::optional<QString>& hint);
    void setOnTap(std::function<void()> onTap);
    void setIcon(char16_t icon) {
        icon_ = icon;
        paintBadge();
    }
    // One low line for a short window: no badge, the label and then the value beside it.
    void setCompact(bool compact);
    // Shows "—" and a retry that runs retry; an empty function shows the value again.
    void setFailed(std::function<void()> retry);

    QLabel* label() const { return label_; }
    QLabel* value() const { return value_; }
    QLabel* hint() const { return hint_; }
    QToolButton* retryButton() const { return retry_; }
    bool isFailed() const { return bool(retryAction_); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitValue();
    void paintBadge();

    char16_t icon_;
    bool compact_ = false;
    QBoxLayout* column_ = nullptr;
    QColor accent_;
    QString valueText_;
    QLabel* badge_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* info_ = nullptr;
    QToolButton* retry_ = nullptr;
    std::function<void()> onTap_;
    std::function<void()> retryAction_;
};
