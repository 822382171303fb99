#pragma once
// One chip per period, wrapping onto more lines as needed; the custom chip asks for the first
// and the last day and then shows them. Every chip but the custom one reports its period even
// when it is the one selected already.
#include "features/cash_register/data/kassa_period.h"

#include <QtWidgets/QWidget>

#include <functional>

class AppButton;

class KassaPeriodChips : public QWidget {
    Q_OBJECT
public:
    explicit KassaPeriodChips(QWidget* parent = nullptr);

    void setRange(const KassaRange& range);
    const KassaRange& range() const { return range_; }
    // The chips in kassaChipPeriods() order.
    const QList<AppButton*>& chips() const { return chips_; }
    // Today's date, for the custom range's picker.
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

signals:
    void changed(const KassaRange& range);

protected:
    void changeEvent(QEvent* event) override;

private:
    void pickCustom();
    void render();

    KassaRange range_;
    QList<KassaPeriod> periods_;
    QList<AppButton*> chips_;
    std::function<QDate()> today_;
};
