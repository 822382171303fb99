#pragma once
// The products tab's period: a button labelled with the current period that opens a menu of
// today, yesterday, this week, this month and a picked range of days.
#include <QtCore/QDate>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QMenu;
class QAction;

namespace stats {

struct StatsPeriod {
    QDate start;
    std::optional<QDate> end;  // none: the single day start
    bool operator==(const StatsPeriod&) const = default;
};

enum class StatsPeriodEntry { today, yesterday, thisWeek, thisMonth, range };

// The period of a fixed entry (not range) on the day today.
StatsPeriod statsPeriodOf(StatsPeriodEntry entry, QDate today);
// "Bugun", "Kecha", "Bu hafta", "Bu oy", one day's date, else the two dates joined by an en dash.
QString statsPeriodLabel(const StatsPeriod& period, QDate today);

class StatsPeriodButton : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(QDate start, std::optional<QDate> end)>;
    StatsPeriodButton(ProviderContainer& container, Changed changed, QWidget* parent = nullptr);

    void setPeriod(QDate start, std::optional<QDate> end);
    StatsPeriod period() const { return period_; }
    QString label() const;
    // The menu's entry, as a press would choose it.
    void choose(StatsPeriodEntry entry);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> pickRange(QPointer<StatsPeriodButton> self);
    QDate today() const;
    void render();
    void retranslate();

    ProviderContainer& container_;
    Changed changed_;
    StatsPeriod period_;
    AppButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* entries_[5] = {};
    bool picking_ = false;
};

}  // namespace stats
