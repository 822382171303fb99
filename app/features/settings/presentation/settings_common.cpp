/*
 * Implements the small widgets the settings sections share, the texts of the summary periods and
 * the opening of outside links. The status pill is drawn by free functions, so the StatusPill
 * widget and a list delegate get the same font, size and painting. PeriodChips finds its chips by
 * the enum's value and so depends on the order of summaryPeriods. openBexloraBot() gathers an app
 * link and a web link, after asking the service for a token if told to, and tries them in turn
 * through launchExternal(), which hands a link to the system's opener.
 */
#include "features/settings/presentation/settings_common.h"

#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {

// ---- EmptyHint ----

EmptyHint::EmptyHint(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(u"emptyHint"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    label_ = plainLabel(u"muted"_s, this, true);
    label_->setObjectName(u"emptyHintText"_s);
    label_->setAlignment(Qt::AlignCenter);
    label_->setText(text);
    column->addWidget(label_);
}

void EmptyHint::setText(const QString& text) { label_->setText(text); }
QString EmptyHint::text() const { return label_->text(); }

// ---- PagerBar ----

PagerBar::PagerBar(int page, int pages, std::function<void(int)> onPage, QWidget* parent) : QWidget(parent) {
    setObjectName(u"pagerBar"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // With one page or less nothing is created, so previousButton(), nextButton() and pageLabel()
    // return null and callers must allow for it.
    if (pages <= 1) return;
    row->setSpacing(8);
    row->addStretch(1);
    auto button = [this](char16_t glyph, const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(theme::iconFont(20));
        b->setText(QString(QChar(glyph)));
        return b;
    };
    previous_ = button(icons::chevronLeft, u"pagerPrevious"_s);
    // Pages count from 1: on page 1 of 5 only the next button works, on page 5 only the previous
    // one.
    previous_->setEnabled(page >= 2);
    row->addWidget(previous_);
    label_ = plainLabel(QString(), this);
    label_->setObjectName(u"pagerText"_s);
    label_->setText(QString::number(page) + u" / "_s + QString::number(pages));
    row->addWidget(label_);
    next_ = button(icons::chevronRight, u"pagerNext"_s);
    next_->setEnabled(page < pages);
    row->addWidget(next_);
    // The page number is fixed when the bar is built: at page 2 the buttons report 1 and 3 however
    // often they are tapped. To show another page, build a new bar.
    connect(previous_, &QToolButton::clicked, this, [onPage, page] { onPage(page - 1); });
    connect(next_, &QToolButton::clicked, this, [onPage, page] { onPage(page + 1); });
}

// ---- TableHeaderRow ----

TableHeaderRow* makeTableHeaderRow(const QStringList& labels, const QList<int>& flexes, const QSet<int>& rightAligned,
                                   QWidget* parent) {
    QList<TableHeaderRow::Column> columns;
    // A column without a flex of its own gets 1: four labels with flexes 3 and 2 give 3, 2, 1, 1.
    for (int i = 0; i < labels.size(); ++i) columns.push_back({labels[i], flexes.value(i, 1)});
    auto* row = new TableHeaderRow(columns, QMargins(20, 12, 20, 12), parent);
    // setAlignment() replaces both directions at once, so the vertical centring has to be given
    // again. An index in rightAligned beyond the last column has no effect.
    for (int i = 0; i < row->columnCount(); ++i)
        row->label(i)->setAlignment((rightAligned.contains(i) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return row;
}

// ---- StatusPill ----

QWidget* tableDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setProperty("role", u"divider"_s);
    return line;
}

// Both the measuring and the painting take the font from here; a different font in either would
// make the label too wide or too narrow for its pill.
QFont statusPillFont() { return theme::uiFont(12, QFont::DemiBold); }

QSize statusPillSize(const QString& label) {
    const QFontMetrics fm(statusPillFont());
    // Leaves 8 px at each side and 3 px above and below: a label 50 px wide in a font 15 px high
    // gives 66 by 21. paintStatusPill() keeps only 12 px free, less than these 16, so a pill of
    // this size shows its label whole.
    return {fm.horizontalAdvance(label) + 16, fm.height() + 6};
}

void paintStatusPill(QPainter& p, const QRect& rect, const QString& label, const QColor& color) {
    // A delegate goes on using the same painter, so the pen, brush, font and render hint are put
    // back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 0.6 px pen, so the border's outer edge meets the rectangle instead of
    // being cut off. A 66 by 21 pill is drawn 65.4 by 20.4 with a radius of 10.2, which makes its
    // ends half circles.
    const QRectF r = QRectF(rect).adjusted(0.3, 0.3, -0.3, -0.3);
    const qreal radius = r.height() / 2;
    p.setPen(QPen(withAlpha(color, 0.40), 0.6));
    p.setBrush(withAlpha(color, 0.12));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(color);
    p.setFont(statusPillFont());
    // Cut short, the label ends in an ellipsis rather than at the rim.
    const QString shown = QFontMetrics(statusPillFont()).elidedText(label, Qt::ElideRight, rect.width() - 12);
    p.drawText(rect, Qt::AlignCenter, shown);
    p.restore();
}

StatusPill::StatusPill(QString label, QColor color, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), color_(color) {
    setObjectName(u"statusPill"_s);
    setFont(statusPillFont());
    // Keeps layouts at sizeHint(), so the pill is neither stretched nor squeezed into an ellipsis.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusPill::sizeHint() const { return statusPillSize(label_); }

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintStatusPill(p, rect(), label_, color_);
}

// ---- NoticeBar ----

NoticeBar::NoticeBar(const QString& text, std::optional<QColor> color, char16_t icon, QWidget* action, QWidget* parent)
    : QWidget(parent), color_(color) {
    setObjectName(u"noticeBar"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // The icon gets a function rather than a colour, so it can ask for the current one. this-> is
    // needed because the constructor's color parameter hides the method of that name. An icon of 0
    // selects the info glyph.
    auto* glyph = new IconWidget(
        icon ? icon : icons::info, 18, [this] { return this->color(); }, this);
    row->addWidget(glyph, 0, Qt::AlignTop);
    text_ = wrappedTextLabel(QString(), this);
    text_->setObjectName(u"noticeText"_s);
    text_->setFont(theme::uiFont(13));
    text_->setText(text);
    row->addWidget(text_, 1);
    // Adding the button to the row makes the bar its parent, so the bar deletes it.
    if (action) row->addWidget(action);
}

// The primary colour is looked up at each call and not stored, so a repaint picks up a changed
// one.
QColor NoticeBar::color() const { return color_ ? *color_ : AppColors::primaryColor(); }

void NoticeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color();
    p.setPen(QPen(withAlpha(c, 0.25), 1));
    p.setBrush(withAlpha(c, 0.08));
    // Inset by half the 1 px pen, so the border stays wholly inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---- SummaryPeriod and PeriodChips ----

QString wireValue(SummaryPeriod period) {
    // There is no default case, so a compiler can warn when a period is added without a value
    // here. The empty string after the switch is reached only by a number outside the enum.
    switch (period) {
    case SummaryPeriod::currentMonth: return u"current_month"_s;
    case SummaryPeriod::previousMonth: return u"previous_month"_s;
    case SummaryPeriod::thisYear: return u"this_year"_s;
    case SummaryPeriod::allTime: return u"all_time"_s;
    }
    return {};
}

QString periodLabel(SummaryPeriod period) {
    switch (period) {
    case SummaryPeriod::currentMonth: return settings_texts::thisMonth();
    case SummaryPeriod::previousMonth: return settings_texts::lastMonth();
    case SummaryPeriod::thisYear: return settings_texts::thisYear();
    case SummaryPeriod::allTime: return settings_texts::allTime();
    }
    return {};
}

PeriodChips::PeriodChips(SummaryPeriod period, std::function<void(SummaryPeriod)> onChanged, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"periodChips"_s);
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Chips are appended in the order of summaryPeriods, which must stay the enum's own order:
    // chip() and retranslate() use the period's number as the index.
    for (SummaryPeriod p : summaryPeriods) {
        auto* chip = new AppButton(AppButton::Variant::Chip, this);
        chip->setObjectName(u"periodChip_"_s + wireValue(p));
        chip->setCheckable(true);
        chip->setChecked(p == period);
        // A tap on the chosen chip keeps it chosen and still calls back.
        connect(chip, &QPushButton::clicked, this, [chip, p, onChanged] {
            // A click toggles a checkable button before this runs, so a tap on the chosen chip has
            // just unchecked it.
            chip->setChecked(true);
            onChanged(p);
        });
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
    // Runs after the loop because it needs a chip for every period.
    retranslate();
}

// value() gives null for a number outside the list, where indexing would not be allowed.
AppButton* PeriodChips::chip(SummaryPeriod period) const { return chips_.value(int(period)); }

void PeriodChips::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PeriodChips::retranslate() {
    for (SummaryPeriod p : summaryPeriods) chips_[int(p)]->setText(periodLabel(p));
}

// ---- Links ----

bool launchExternal(ProviderContainer& container, const QString& link) {
    if (link.isEmpty()) return false;
    const QUrl url(link, QUrl::StrictMode);
    // Text without a scheme, such as "help/page", parses as a relative address and is refused
    // here.
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    // Links come from the service: only the web, the bot's app link and a phone number are
    // handed on, never a file or another program's scheme.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        // Web links must pass isWebAddress() as well as the scheme test; tg and tel links go on to
        // the opener directly.
        if (!isWebAddress(link)) return false;
    } else if (scheme != u"tg" && scheme != u"tel") {
        return false;
    }
    // An opener that throws counts as a refusal, so openBexloraBot() can go on to its next link.
    try {
        return container.read(urlOpenerProvider)(url);
    } catch (...) {
        return false;
    }
}

QCoro::Task<bool> openBexloraBot(QWidget* context, ProviderContainer& container, bool withToken, LinkTokenFetch fetch) {
    // The context may be destroyed while the token is awaited; this pointer then turns null, which
    // the raw one would not.
    QPointer<QWidget> view(context);
    const TelegramBot bot = container.read(telegramBotProvider);
    QString username = bot.username;
    QString appLink;
    QString webLink;
    if (withToken) {
        QCoro::Task<ApiResult<TelegramLinkToken>> request =
            fetch ? fetch() : container.read(profileRepositoryProvider).getTelegramLinkToken();
        ApiResult<TelegramLinkToken> token = co_await withLoading(context, std::move(request));
        // With the view gone there is nowhere to show a message, so the function ends without
        // opening Telegram.
        if (!view) co_return false;
        if (token.isFailure()) {
            const QString message = token.failure().message;
            showError(view, message.isEmpty() ? settings_texts::telegramLinkFailed() : message);
            co_return false;
        }
        // The token names the bot itself, so links built below for want of a ready one lead to
        // that bot. A missing link stays empty until then.
        username = token.data().botUsername;
        appLink = token.data().deeplink.value_or(QString());
        webLink = token.data().webDeeplink.value_or(QString());
    }
    // Fills in what is still empty: both links when no token was asked for, otherwise only those
    // the token came without.
    if (appLink.isEmpty()) appLink = u"tg://resolve?domain="_s + username;
    if (webLink.isEmpty()) webLink = TelegramBot{username, bot.webHost}.webLink();
    // The first link that opens ends the function, so the web link is tried only after the app
    // link was refused.
    if (launchExternal(container, appLink)) co_return true;
    if (launchExternal(container, webLink)) co_return true;
    // The message ends with the web link, so the user still has the address when neither link
    // could be opened.
    if (view) showError(view, l10n::tr(u"Не удалось открыть Telegram: ", u"Telegramni ochib bo'lmadi: ") + webLink);
    co_return false;
}

}  // namespace settings
