#pragma once
// The small kit every mailing screen (SMS, voice, Telegram) draws with: status pills, statistic
// tiles, metric chips, a progress line, a table head, the pager, an empty text, the timeline of a
// mailing, banners and the send-time field; and the rules they share: the status words of a
// mailing batch, the language of template texts, <b> markup in templates, picking a send time
// and a client's balances. None of them keeps data or talks to the service.
#include "features/mailings_common/data/mailing_common.h"
#include "shared/format/bold_spans.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/table_header_row.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPainter;
class QTextCursor;
class QToolButton;

namespace mailings {

// The language code the template texts are chosen by: "ru" or "uz".
QString localeOf(const QWidget* context = nullptr);
// The theme's subdued text colour.
QColor mutedColor();
// Done, delivered, ready, active; also what the shop owes a client.
QColor mailingGreen();
// A channel that is unavailable for the moment, a setting one may only view.
QColor mailingOrange();

// A piece of a template text: plain, or bold (weight 700) between <b> and </b>.
using TextSpan = format::BoldSpan;
using format::boldSpans;
// Writes the spans at the cursor, bold where marked.
void insertBoldSpans(QTextCursor& cursor, const QList<TextSpan>& spans);

// Asks for a day (from today to a year ahead), then an hour and minute (half an hour on by
// default). Nothing when either is cancelled, when context went meanwhile, or when the time
// picked has already passed. "Now" is the clock of context's window.
QCoro::Task<std::optional<QDateTime>> pickScheduleDateTime(QWidget* context, QString helpText);

// One coloured amount under a client: a debt (in the error colour) or what the shop owes (green).
struct BalanceLine {
    QString text;
    bool debt = false;
    QColor color() const;
    bool operator==(const BalanceLine&) const = default;
};
// Per currency (the in-balances' keys first), its debt, then what the shop owes; nothing (never
// an empty list) when there is neither.
std::optional<QList<BalanceLine>> balanceLines(const MailingClient& client);
// Paints the lines side by side, right-aligned in rect, small and semi-bold; gives their width.
int paintBalanceLines(QPainter& p, const QRect& rect, const QList<BalanceLine>& lines);
int balanceLinesWidth(const QList<BalanceLine>& lines);

// The status of an SMS, voice or Telegram mailing, compared exactly; an unknown status shows as
// itself in the muted colour.
QString batchStatusLabel(const std::optional<QString>& status);
QColor batchStatusColor(const std::optional<QString>& status);

// The label, semi-bold in its colour, on a pill of a light tint of it.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(QString label, QColor color, QWidget* parent = nullptr);
    void setStatus(QString label, QColor color);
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

// A card: an optional icon in a tinted circle, then the value, large and bold in the colour,
// over the label in small muted text cut with an ellipsis.
class StatTile : public QFrame {
    Q_OBJECT
public:
    StatTile(QString value, QString label, QColor color, std::optional<char16_t> icon = std::nullopt,
             QWidget* parent = nullptr);
    void setValue(const QString& value);
    void setLabel(const QString& label);
    QString value() const;
    QString label() const;
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    std::optional<char16_t> icon_;
    QLabel* value_ = nullptr;
    QLabel* label_ = nullptr;
};

// The tiles side by side, equal shares of the width.
class StatsRow : public QWidget {
    Q_OBJECT
public:
    explicit StatsRow(QList<StatTile*> tiles, QWidget* parent = nullptr);
    const QList<StatTile*>& tiles() const { return tiles_; }

private:
    QList<StatTile*> tiles_;
};

// First, previous, "page / last", next and last, at the right: the ledger screens' pager over a
// page and the last page.
class MailingPager : public PaginationBar {
    Q_OBJECT
public:
    MailingPager(int page, int lastPage, std::function<void(int)> onPage, QWidget* parent = nullptr);
    void setPage(int page, int lastPage);
};

// The head of a mailing table: one muted semi-bold text per column, each its flex share of the
// width, right-aligned where asked.
class TableHeaderRow : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString label;
        int flex = 1;
        bool rightAligned = false;
    };
    explicit TableHeaderRow(QList<Column> columns, QWidget* parent = nullptr);
    void setLabels(const QStringList& labels);
    // From now on the heads stand in the cells the function gives (rows with measured columns).
    void placeCells(TableCellsLayout::Cells cells);
    QLabel* label(int column) const { return labels_.at(column); }
    int columnCount() const { return int(labels_.size()); }

private:
    QList<QLabel*> labels_;
};

// Centred: an optional large muted icon over the muted text.
class EmptyText : public QWidget {
    Q_OBJECT
public:
    explicit EmptyText(QString text, std::optional<char16_t> icon = std::nullopt, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
};

// A thin rounded bar: the share done (clamped to 0…1) in the colour over a faint track.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    ProgressLine(double value, QColor color, QWidget* parent = nullptr);
    void setValue(double value);
    // The share drawn: value clamped to 0…1.
    double shown() const;
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
    QColor color_;
};

// A rounded box tinted with its colour: the value (bold, in the colour) over the label (small,
// muted, one line). Takes an equal share of its row.
class MetricChip : public QFrame {
    Q_OBJECT
public:
    MetricChip(QString label, QString value, QColor color, QWidget* parent = nullptr);
    QString label() const;
    QString value() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QLabel* value_ = nullptr;
    QLabel* label_ = nullptr;
};

// The mailing's planned, started, completed and created times that it has, 150 px each, wrapping;
// takes no space without any.
class TimelineCard : public QFrame {
    Q_OBJECT
public:
    TimelineCard(std::optional<QDateTime> scheduledAt, std::optional<QDateTime> startedAt,
                 std::optional<QDateTime> completedAt, std::optional<QDateTime> createdAt, QWidget* parent = nullptr);
    // The entries shown, label and time, in order.
    QList<std::pair<QString, QString>> entries() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    std::optional<QDateTime> times_[4];
    QLabel* title_ = nullptr;
    QWidget* flow_ = nullptr;
};

// A full-width box tinted and outlined in its colour: the icon, then the text wrapped in the colour.
class MailingBanner : public QFrame {
    Q_OBJECT
public:
    MailingBanner(QColor color, char16_t icon, QString text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
};

// The send-time field: a clock, then the placeholder or "Rejalashtirilgan: <time>", and a clear
// button while a time is set. A tap anywhere (or Enter, Space) asks for a time through onTap.
class ScheduleField : public QFrame {
    Q_OBJECT
public:
    ScheduleField(std::optional<QDateTime> scheduledAt, std::function<void()> onTap, std::function<void()> onClear,
                  QString placeholder, QWidget* parent = nullptr);
    void setScheduledAt(std::optional<QDateTime> scheduledAt);
    void setPlaceholder(const QString& placeholder);
    std::optional<QDateTime> scheduledAt() const { return scheduledAt_; }
    QString shownText() const;
    QToolButton* clearButton() const { return clear_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    std::optional<QDateTime> scheduledAt_;
    std::function<void()> onTap_;
    std::function<void()> onClear_;
    QString placeholder_;
    QLabel* text_ = nullptr;
    QToolButton* clear_ = nullptr;
    QWidget* clearSlot_ = nullptr;
};

}  // namespace mailings
