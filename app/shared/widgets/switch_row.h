#pragma once
// A settings row: an optional leading icon, the title and an optional subtitle, and a switch at
// the right. A tap anywhere on the row toggles the value through onChanged; without onChanged
// the row is disabled. While busy a small spinner stands in place of the switch and taps are
// ignored. An optional child shows under the row while the value is on.
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class Spinner;
class SwitchToggle;

class SwitchRow : public QWidget {
    Q_OBJECT
public:
    using ChangeFn = std::function<void(bool)>;

    SwitchRow(const QString& title, const QString& subtitle, bool value, ChangeFn onChanged,
              std::optional<char16_t> leadingIcon = std::nullopt, QWidget* child = nullptr, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Shown as given: the owner keeps the value and passes back what onChanged said.
    void setValue(bool value);
    bool value() const { return value_; }
    // Null: disabled.
    void setOnChanged(ChangeFn onChanged);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    SwitchToggle* toggle() const { return toggle_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void flip();
    void refresh();

    bool value_;
    bool busy_ = false;
    ChangeFn onChanged_;
    QLabel* title_;
    QLabel* subtitle_;
    SwitchToggle* toggle_;
    Spinner* spinner_;
    QWidget* child_;
};
