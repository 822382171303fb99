#pragma once
// The small views and helpers every settings section shares: the empty hint, the pager, the
// table head, the status pill, the tinted notice strip, the summary periods with their chips,
// and the two link functions (an outside link, the service's Telegram bot).
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include "core/network/api_result.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QPainter;
class QToolButton;
class TableHeaderRow;

namespace settings {

// The text centred in the muted colour, 32 px of space around it.
class EmptyHint : public QWidget {
    Q_OBJECT
public:
    explicit EmptyHint(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* label_;
};

// "‹ 2 / 5 ›" at the right; nothing at all for one page or less.
class PagerBar : public QWidget {
    Q_OBJECT
public:
    PagerBar(int page, int pages, std::function<void(int)> onPage, QWidget* parent = nullptr);
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QLabel* pageLabel() const { return label_; }

private:
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* label_ = nullptr;
};

// The shared table head with the settings' padding (20 by 12), the columns at rightAligned
// aligned right.
TableHeaderRow* makeTableHeaderRow(const QStringList& labels, const QList<int>& flexes, const QSet<int>& rightAligned,
                                   QWidget* parent = nullptr);

// A fully rounded label in a colour, filled with it at 12 % and bordered at 40 %.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(QString label, QColor color, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QColor color_;
};

// The 1 px divider under a table's head (the theme's divider role).
QWidget* tableDivider(QWidget* parent);

// The pill as list delegates paint it, in the pill's own font (12 px semi-bold).
QFont statusPillFont();
QSize statusPillSize(const QString& label);
void paintStatusPill(QPainter& p, const QRect& rect, const QString& label, const QColor& color);

// A rounded strip tinted with its colour (the primary colour unless given): the icon, the
// text over the width, and an optional action button at the end.
class NoticeBar : public QWidget {
    Q_OBJECT
public:
    NoticeBar(const QString& text, std::optional<QColor> color = std::nullopt, char16_t icon = 0,
              QWidget* action = nullptr, QWidget* parent = nullptr);
    QLabel* textLabel() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color() const;
    std::optional<QColor> color_;
    QLabel* text_;
};

enum class SummaryPeriod { currentMonth, previousMonth, thisYear, allTime };
inline constexpr SummaryPeriod summaryPeriods[] = {SummaryPeriod::currentMonth, SummaryPeriod::previousMonth,
                                                   SummaryPeriod::thisYear, SummaryPeriod::allTime};
// Sent as "period": "current_month", "previous_month", "this_year", "all_time".
QString wireValue(SummaryPeriod period);
// Its chip's label in the interface's language.
QString periodLabel(SummaryPeriod period);

// The four periods as choice chips in a wrapping row; every tap calls back, the chosen chip's too.
class PeriodChips : public QWidget {
    Q_OBJECT
public:
    PeriodChips(SummaryPeriod period, std::function<void(SummaryPeriod)> onChanged, QWidget* parent = nullptr);
    AppButton* chip(SummaryPeriod period) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QList<AppButton*> chips_;
};

// Hands an http, https, tg: or tel: link to the system's opener; false for anything else, an
// empty or unparsable link, or a refusal.
bool launchExternal(ProviderContainer& container, const QString& link);

// Opens the service's bot: with a fresh link token when asked (under the modal loader), its
// app link first, then its web link; a failure is shown as an error toast. True when Telegram
// was opened.
// fetch stands in for the repository's token request (tests); empty: the repository's.
struct TelegramLinkToken;
using LinkTokenFetch = std::function<QCoro::Task<ApiResult<TelegramLinkToken>>()>;
QCoro::Task<bool> openBexloraBot(QWidget* context, ProviderContainer& container, bool withToken,
                                 LinkTokenFetch fetch = {});

}  // namespace settings
