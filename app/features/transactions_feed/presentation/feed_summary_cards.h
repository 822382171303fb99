#pragma once
// The period's totals, which double as the direction filter: expenses and incomes side by side.
// The selected card carries a tint, a border and a check mark; the other one fades to 55 %.
#include "core/time/clock.h"
#include "features/transactions_feed/data/transactions_feed_models.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace feed {

class FeedSummaryCard : public QWidget {
    Q_OBJECT
public:
    FeedSummaryCard(char16_t glyph, std::function<QColor()> accent, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& value, bool muted);
    void setSelected(bool selected);
    // Fades over 180 ms.
    void setDimmed(bool dimmed);

    QString title() const { return title_; }
    QString value() const { return value_; }
    bool isSelected() const { return selected_; }
    bool isDimmed() const { return dimmed_; }
    // The opacity drawn now, between 0.55 and 1.
    qreal opacity() const;

    QSize sizeHint() const override { return {cardWidth, 76}; }
    static constexpr int cardWidth = 260;
    static constexpr qreal dimmedOpacity = 0.55;
    static constexpr qint64 fadeMs = 180;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qint64 now() const;

    char16_t glyph_;
    std::function<QColor()> accent_;
    QString title_;
    QString value_;
    bool muted_ = true;
    bool selected_ = false;
    bool dimmed_ = false;
    qreal fadeFrom_ = 1;
    qint64 fadeStart_ = 0;
    Timer fade_;
};

class FeedSummaryCards : public QWidget {
    Q_OBJECT
public:
    // onToggle gets "chiqim" or "kirim".
    explicit FeedSummaryCards(std::function<void(QString)> onToggle, QWidget* parent = nullptr);

    void setSummary(const std::optional<FeedSummary>& summary, const std::optional<QString>& direction);

    FeedSummaryCard* expenses() const { return expenses_; }
    FeedSummaryCard* incomes() const { return incomes_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    std::function<void(QString)> onToggle_;
    FeedSummaryCard* expenses_;
    FeedSummaryCard* incomes_;
    std::optional<FeedSummary> summary_;
    std::optional<QString> direction_;
};

}  // namespace feed
