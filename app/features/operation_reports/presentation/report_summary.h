#pragma once
// The totals over a report: for sales the total and one card per payment method, each a
// filter that a click sets or, when it is the one set, clears; for returns and write-offs the
// documents' amount, their number and their quantity.
#include "features/operation_reports/data/operation_reports_models.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace opreports {

class ReportKpiCard : public QWidget {
    Q_OBJECT
public:
    ReportKpiCard(char16_t glyph, std::function<QColor()> color, bool wide, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& value, const QString& subtitle = {});
    void setSelected(bool selected);
    // A card without it does not react to clicks.
    void setOnTap(std::function<void()> onTap);

    QString title() const { return title_; }
    QString value() const { return value_; }
    QString subtitle() const { return subtitle_; }
    bool isSelected() const { return selected_; }
    bool isTappable() const { return bool(onTap_); }

    // Low and narrow: no glyph tile, the title over the value, the subtitle beside the title.
    void setCompact(bool compact);

    QSize sizeHint() const override {
        if (compact_) return {wide_ ? 168 : 136, 46};
        return {wide_ ? 260 : 200, subtitle_.isEmpty() ? 76 : 92};
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintCompact(QPainter& p, const QColor& color) const;

    char16_t glyph_;
    std::function<QColor()> color_;
    bool wide_;
    QString title_;
    QString value_;
    QString subtitle_;
    bool selected_ = false;
    bool compact_ = false;
    std::function<void()> onTap_;
};

class ReportSummary : public QWidget {
    Q_OBJECT
public:
    // onToggle: none for a summary that filters nothing.
    ReportSummary(const OperationReportSummary& summary, OperationReportType type, QString currencyCode,
                  std::optional<QString> selected, std::function<void(QString)> onToggle, QWidget* parent = nullptr);

    // The card of a payment key, if shown.
    ReportKpiCard* card(QStringView key) const;
    QList<ReportKpiCard*> cards() const { return cards_; }
    void setCompact(bool compact);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<ReportKpiCard*> cards_;
    QStringList keys_;
};

}  // namespace opreports
