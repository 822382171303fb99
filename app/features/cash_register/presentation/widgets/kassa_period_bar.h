#pragma once
// The balance chart's period: a week, a month or a year around an anchor day, how the chevrons
// move it, how it is named, and the bar that offers all three.
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class AppButton;
class QToolButton;

enum class KassaGranularity { week, month, year };

// "week", "month", "year": the timeline's period.
QString kassaGranularityWire(KassaGranularity granularity);
// A week moves by 7 days, a month to the first day of the month n away, a year to the same
// month and day n years away; a day the year lacks (29 February) rolls over into the next month.
QDate kassaShiftAnchor(KassaGranularity granularity, const QDate& anchor, int n);
// "30 Декабрь — 05 Январь", "Февраль 2025", "2025", with the interface's month names.
QString kassaAnchorLabel(KassaGranularity granularity, const QDate& anchor);
// The day the picker opens at: the anchor, or the nearest day of [first, last] when the
// chevrons have moved it outside.
QDate kassaPickerStart(const QDate& anchor, const QDate& first, const QDate& last);

class KassaPeriodBar : public QWidget {
    Q_OBJECT
public:
    explicit KassaPeriodBar(QWidget* parent = nullptr);

    void setPeriod(KassaGranularity granularity, const QDate& anchor);

    // Week, month, year.
    const QList<AppButton*>& segments() const { return segments_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    AppButton* anchorButton() const { return anchor_; }

signals:
    void granularityChosen(KassaGranularity granularity);
    void shiftRequested(int n);
    void pickRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    KassaGranularity granularity_ = KassaGranularity::month;
    QDate anchorDay_;
    QList<AppButton*> segments_;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    AppButton* anchor_ = nullptr;
};
