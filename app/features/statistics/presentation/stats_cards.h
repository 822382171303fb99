#pragma once
// The two figures the clients and suppliers tabs are made of: a key-figure card (a tinted icon
// box, the title, the value or a small spinner, a chevron when it opens something) and a balance
// row (a tinted strip with the label, an info mark, the value or a spinner). Both are painted, and
// read their colour at each paint so a change of theme shows.
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class Spinner;

namespace stats {

using StatsColorFn = std::function<QColor()>;

class StatsKpiCard : public QWidget {
    Q_OBJECT
public:
    StatsKpiCard(char16_t icon, StatsColorFn color, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // None shows "—" (also for a card whose loader failed), or the spinner while loading.
    void setValue(std::optional<QString> value);
    void setLoading(bool loading);
    // No action: the card ignores taps and shows no chevron.
    void setOnTap(std::function<void()> onTap);

    QString title() const { return title_; }
    // What the value slot shows: the value, "—", or nothing while the spinner turns.
    QString shownValue() const;
    bool showsSpinner() const;
    bool isTappable() const { return bool(onTap_); }
    QColor color() const { return color_(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect valueSlot() const;
    void placeSpinner();

    char16_t icon_;
    StatsColorFn color_;
    QString title_;
    std::optional<QString> value_;
    bool loading_ = false;
    bool hover_ = false;
    std::function<void()> onTap_;
    Spinner* spinner_ = nullptr;
};

class StatsBalanceRow : public QWidget {
    Q_OBJECT
public:
    StatsBalanceRow(StatsColorFn color, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // The info mark's tooltip.
    void setInfo(const QString& info);
    void setValue(const QString& value);
    void setLoading(bool loading);
    void setOnTap(std::function<void()> onTap);

    QString label() const { return label_; }
    QString info() const { return info_; }
    QString value() const { return value_; }
    bool showsSpinner() const;
    bool isTappable() const { return bool(onTap_); }
    // Where the info mark sits, for its tooltip.
    QRect infoRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the label and the value do not fit side by side, the value goes under the label
    // (which wraps when it must), and the row grows to hold them.
    bool isStacked(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void placeSpinner();
    void fitHeight();
    int valueWidth() const;
    // The label's room beside the info mark when stacked, and the lines' box there.
    int stackedLabelWidth(int width) const;
    QRect stackedLabelRect(int width) const;

    StatsColorFn color_;
    QString label_;
    QString info_;
    QString value_;
    bool loading_ = false;
    bool hover_ = false;
    std::function<void()> onTap_;
    Spinner* spinner_ = nullptr;
};

}  // namespace stats
