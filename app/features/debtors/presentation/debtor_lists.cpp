/*
 * Puts the debtor lists on screen: a card with column titles, a scrolling list, empty, error and
 * loading bodies and a footer, in a paged and a whole-directory variant. In both, a provider
 * change runs render, which filters and sorts the rows, hands them to the view and then gives the
 * header the ids the model now holds. The selection lives in debtorSelectionProvider; clicks and
 * the header's box change it, and view and header listen to it. DebtorListView tells clicks, long
 * presses and menu requests apart and emits signals that the card acts on.
 */
#include "features/debtors/presentation/debtor_lists.h"
#include "features/debtors/debtors_texts.h"

#include "core/currency/party_balance.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_routes.h"
#include "features/debtors/presentation/folder_widgets.h"
#include "router/router.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int listCellGap = 12;
constexpr int listCheckWidth = 20;

// Lets phone numbers match whatever their punctuation: "+998 (90) 123" becomes "99890123".
QString digitsOnly(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.isDigit()) out.append(c);
    return out;
}

}  // namespace

// ---- helpers ----

namespace debtorlist {

// Starts from the row's own balance and looks further only when there are two or more currency
// balances. A preferred currency then replaces the amount, even with an empty string if its entry
// has none, while currency and instalment keep the row's values where the entry lacks them.
ShownBalance shownBalance(const Debtor& row, const std::optional<QString>& fallbackCurrency) {
    ShownBalance s;
    s.amount = row.balance.value_or(QString());
    s.currency = row.currencyCode ? row.currencyCode : fallbackCurrency;
    s.instalment = row.installmentBalance;
    if (!row.balances || row.balances->size() < 2) return s;
    if (row.preferredCurrencyId) {
        for (const DebtorBalance& b : *row.balances) {
            if (b.currencyId != row.preferredCurrencyId) continue;
            s.amount = b.balance.value_or(QString());
            if (b.currencyCode) s.currency = b.currencyCode;
            if (b.installmentBalance) s.instalment = b.installmentBalance;
            break;
        }
    }
    // Comes after the preferred currency is settled, because the second balance is chosen with
    // s.currency as input.
    s.secondary = secondaryPartyBalance(
        s.currency, row.enabledCurrencyIds, *row.balances, [](const DebtorBalance& b) { return b.currencyCode; },
        [](const DebtorBalance& b) { return b.currencyId; },
        [](const DebtorBalance& b) { return b.balance.value_or(QString()); });
    return s;
}

// A negative balance is money the client owes, hence the error colour; directoryRows reads the
// sign the same way. An amount that parses to zero stays neutral.
QColor amountColor(const QString& amount) {
    const double value = format::parseAmount(amount);
    return value < 0 ? AppTheme::colors().error : (value > 0 ? AppColors::positive() : AppTheme::colors().onSurface);
}

// An overdue count of one day or more wins over the date. The days in the result are not signed,
// so only the colour tells days late from days left.
std::optional<DeadlineLook> deadlineLook(std::optional<qint64> overdueDays, const std::optional<QDateTime>& deadline,
                                         const QDate& today) {
    if (overdueDays && *overdueDays >= 1) return DeadlineLook{int(*overdueDays), AppTheme::colors().error};
    if (!deadline || !deadline->isValid()) return std::nullopt;
    // Counts calendar days in local time, so the hour of the deadline plays no part. With today
    // the 10th, the 8th gives 2 in the error colour, the 13th gives 3 as a warning and the 14th
    // gives 4 muted.
    const qint64 days = today.daysTo(deadline->toLocalTime().date());
    if (days < 0) return DeadlineLook{int(-days), AppTheme::colors().error};
    if (days <= 3) return DeadlineLook{int(days), AppColors::warning()};
    return DeadlineLook{int(days), AppColors::muted()};
}

QString deadlineText(int days) { return QString::number(days) + u' ' + l10n::tr(u"дней", u"kun"); }

// Narrows by search, overdue debt and amount, then sorts. The keys deadline and amount go through
// applyDebtorsView; any other key means alphabetical order, which DirectoryDebtorsList::render
// counts on when it turns letter headers on.
QList<Debtor> directoryRows(const QList<Debtor>& rows, const DebtorsQuery& query, const DebtorsView& view) {
    const QString needle = query.search.toLower();
    const QString digitNeedle = digitsOnly(needle);
    const bool byAmount = query.fromAmount || query.toAmount || query.overpayment;
    // Indices first: a directory holds thousands of rows, each copied once at the end.
    QList<int> kept;
    kept.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Debtor& row = rows[i];
        if (!needle.isEmpty()) {
            const bool byName = row.name && row.name->toLower().contains(needle);
            // The phone is tried only when the search has digits: an empty digit string is
            // contained in every phone and would let through each row that has one.
            const bool byPhone =
                !byName && !digitNeedle.isEmpty() && row.phone && digitsOnly(*row.phone).contains(digitNeedle);
            if (!byName && !byPhone) continue;
        }
        if (query.dueDebts && !row.hasOverdueDebt) continue;
        if (byAmount) {
            const double balance = format::parseAmount(row.balance.value_or(QString()));
            // Limits are stated as debt, the balance with its sign turned. A lower limit of 100
            // keeps a balance of -150 (debt 150) and drops -50; a client in credit by 20 has debt
            // -20 and passes an upper limit of 100.
            const double debt = -balance;
            if (query.fromAmount && debt < double(*query.fromAmount)) continue;
            if (query.toAmount && debt > double(*query.toAmount)) continue;
            if (query.overpayment && !(balance > 0)) continue;
        }
        kept.push_back(i);
    }
    auto rowsOf = [&rows](const QList<int>& order) {
        QList<Debtor> out;
        out.reserve(order.size());
        for (int i : order) out.push_back(rows[i]);
        return out;
    };
    if (view.sortKey == u"deadline" || view.sortKey == u"amount") {
        // The date range plays no part in the directory, just as the alphabetical path below does
        // not look at it, so it is cleared in a copy before the shared view logic runs.
        DebtorsView undated = view;
        undated.dateFrom.reset();
        undated.dateTo.reset();
        return applyDebtorsView(rowsOf(kept), undated);
    }
    // Keys sit at the original row index, hence the full size, and are lowercased once instead of
    // in each comparison. A missing name gives an empty key and sorts first; the stable sort
    // leaves equal names in directory order.
    QList<QString> keys(rows.size());
    for (int i : std::as_const(kept)) keys[i] = rows[i].name ? rows[i].name->toLower() : QString();
    std::stable_sort(kept.begin(), kept.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
    return rowsOf(kept);
}

// The first date present wins, in this order; the result is null only when all three are missing.
std::optional<QDateTime> lastActionDate(const Debtor& row) {
    if (row.endActionDate) return row.endActionDate;
    if (row.date) return row.date;
    return row.latestPurchaseDate;
}

// Used by the header and by click handling alike, so a title's column and the click zones come
// from the same numbers. What is left after the check box and four gaps is split 5:3:3:2:2, so 750
// px give 250, 150, 150, 100 and 100. Division rounds down, leaving up to four pixels unused at
// the right; a rect that is too narrow gives cells of zero width.
Columns columnsIn(const QRect& rect) {
    Columns c;
    const int left = rect.left() + debtorlist::sidePadding;
    c.check = QRect(left, rect.top(), listCheckWidth, rect.height());
    // QRect::right() is one less than left plus width, hence the + 1 here and on the next line.
    const int x0 = c.check.right() + 1 + listCellGap;
    const int avail = std::max(0, rect.right() + 1 - debtorlist::sidePadding - x0 - 4 * listCellGap);
    const int weights[] = {5, 3, 3, 2, 2};
    QRect* cells[] = {&c.name, &c.phone, &c.amount, &c.deadline, &c.last};
    int x = x0;
    for (int i = 0; i < 5; ++i) {
        const int w = avail * weights[i] / 15;
        *cells[i] = QRect(x, rect.top(), w, rect.height());
        x += w + listCellGap;
    }
    return c;
}

// Each line carries its font and colour, so amountRect can measure the text in the font it belongs
// to. The main amount is there even when empty; a second currency and a non-zero instalment add
// lines below it.
QList<AmountLine> amountLines(const Debtor& row, const std::optional<QString>& fallbackCurrency) {
    const ShownBalance shown = shownBalance(row, fallbackCurrency);
    QList<AmountLine> lines;
    lines.push_back({format::formatMoney(shown.amount, shown.currency.value_or(QString())),
                     theme::uiFont(14, QFont::DemiBold), amountColor(shown.amount)});
    if (shown.secondary)
        lines.push_back({format::formatMoney(shown.secondary->balance.value_or(QString()),
                                             shown.secondary->currencyCode.value_or(QString())),
                         theme::uiFont(12), AppTheme::colors().secondaryText});
    if (shown.instalment && format::parseAmount(*shown.instalment) != 0)
        lines.push_back({l10n::tr(u"Рассрочка", u"Bo'lib to'lash") + u": "_s +
                             format::formatMoney(*shown.instalment, shown.currency.value_or(QString())),
                         theme::uiFont(12), AppColors::warning()});
    return lines;
}

// Text wider than its column grows left over the phone cell while the right edge stays, but no
// further than where the phone starts. For a 100 px cell at x 300 and text 130 px wide, the left
// edge moves to 270.
QRect amountRect(const Columns& c, const QList<AmountLine>& lines) {
    int widest = 0;
    for (const AmountLine& l : lines) widest = std::max(widest, QFontMetrics(l.font).horizontalAdvance(l.text) + 1);
    QRect r = c.amount;
    if (widest > r.width()) r.setLeft(std::max(c.phone.left(), r.right() + 1 - widest));
    return r;
}

}  // namespace debtorlist

// ---- DebtorListView ----

DebtorListView::DebtorListView(ProviderContainer& container, QWidget* parent)
    : QListView(parent),
      container_(container),
      model_(new DebtorListModel(this)),
      delegate_(new DebtorRowDelegate(container.read(clockProvider), this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    // Qt's own selection is off: the ticked rows come from debtorSelectionProvider and reach the
    // delegate through syncSelection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(24);
    subs_ += container_.listen(debtorSelectionProvider, [this] { syncSelection(); });
    // The listener covers later changes; this call takes over a selection made before the view
    // existed.
    syncSelection();
}

DebtorListView::~DebtorListView() = default;

void DebtorListView::syncSelection() {
    const QList<qint64> ids = container_.read(debtorSelectionProvider);
    delegate_->setSelection(QSet<qint64>(ids.begin(), ids.end()));
    viewport()->update();
    // Frames run only while the delegate reports a fade. The active() check keeps a second change
    // during a fade from starting another timer, and as each tick asks for a repaint before
    // testing for the end, the final state is painted too.
    if (delegate_->isFading() && !fadeFrames_.active()) {
        fadeFrames_ = container_.read(clockProvider).every(16, this, [this] {
            viewport()->update();
            if (!delegate_->isFading()) fadeFrames_.cancel();
        });
    }
}

void DebtorListView::showRows(QList<Debtor> rows, bool letterHeaders, std::optional<QString> fallbackCurrency) {
    // Read before the model changes, because removing rows can shrink the scroll range and pull
    // the value down. If the new list is shorter, setValue below clamps to its end.
    const int scroll = verticalScrollBar()->value();
    model_->setRows(std::move(rows), letterHeaders, std::move(fallbackCurrency));
    // Row heights may have moved (letter headers come and go): lay out now, then put the
    // scroll position back where the user left it.
    doItemsLayout();
    verticalScrollBar()->setValue(scroll);
}

int DebtorListView::takePaintedCount() { return delegate_->takePainted(); }

// Begins a gesture that the move and release handlers finish. The state is reset before the row is
// checked, so a press on a letter header, on blank space or with another button also ends a
// gesture already under way.
void DebtorListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const Debtor* row = index.isValid() ? model_->debtorAt(index.row()) : nullptr;
    longPress_.cancel();
    pressedId_.reset();
    pressConsumed_ = false;
    if (!row || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const qint64 id = row->id;
    pressedId_ = id;
    // Captures the id and not the row pointer, since a reload during the wait replaces the rows.
    // pressConsumed_ makes the coming release do nothing; without it the release would toggle the
    // row straight back.
    longPress_ = container_.read(clockProvider).after(longPressMs, this, [this, id] {
        pressConsumed_ = true;
        if (model_->containsId(id)) emit toggleRequested(id);
    });
    event->accept();
}

void DebtorListView::mouseMoveEvent(QMouseEvent* event) {
    if (pressedId_ && (event->buttons() & Qt::LeftButton)) {
        const QModelIndex index = indexAt(event->position().toPoint());
        const Debtor* row = index.isValid() ? model_->debtorAt(index.row()) : nullptr;
        // Leaving the row ends the long press for good but keeps pressedId_, so coming back and
        // releasing there still counts as a click.
        if (!row || row->id != *pressedId_) longPress_.cancel();
    }
    QListView::mouseMoveEvent(event);
}

void DebtorListView::mouseReleaseEvent(QMouseEvent* event) {
    longPress_.cancel();
    // Taken and cleared in one step before the early return, so a release of any button ends the
    // gesture.
    const std::optional<qint64> pressed = std::exchange(pressedId_, std::nullopt);
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed || pressConsumed_) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const Debtor* row = index.isValid() ? model_->debtorAt(index.row()) : nullptr;
    // Compared by id, not position: a reload between press and release may have put another debtor
    // under the pointer.
    if (!row || row->id != *pressed) return;
    const QRect rect = visualRect(index);
    const debtorlist::Columns c = debtorlist::columnsIn(rect);
    // The tick zone runs from the left edge to the middle of the 12 px gap before the name. Once
    // anything is selected, a click anywhere on the row toggles it instead of opening the profile.
    const bool onCheck = event->position().x() < c.name.left() - listCellGap / 2;
    const bool selecting = !container_.read(debtorSelectionProvider).isEmpty();
    if (onCheck || selecting)
        emit toggleRequested(row->id);
    else
        emit openRequested(row->id, row->name, row->phone);
}

// Qt delivers the second press of a quick pair as a double click. Treating it as a press gives
// that second click its own release action, so two quick clicks on a check box toggle twice.
void DebtorListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// Letter headers and blank space open no menu; a missing name is passed on as an empty string.
void DebtorListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    const Debtor* row = index.isValid() ? model_->debtorAt(index.row()) : nullptr;
    event->accept();
    if (row) emit menuRequested(row->id, row->name.value_or(QString()), event->globalPos());
}

// ---- DebtorsTableHeader ----

DebtorsTableHeader::DebtorsTableHeader(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setFixedHeight(44);
    check_ = new QCheckBox(this);
    check_->setObjectName(u"selectAll"_s);
    check_->setTristate(true);
    // Ticks all shown rows unless they all are ticked already, in which case it clears them: 2 of
    // 3 becomes 3, and the next click leaves none. The click has by then moved the three-state box
    // on by itself, so refresh brings it back in line with the selection.
    connect(check_, &QCheckBox::clicked, this, [this] {
        const QList<qint64> selected = container_.read(debtorSelectionProvider);
        const bool all = !shown_.isEmpty() && std::all_of(shown_.begin(), shown_.end(),
                                                          [&selected](qint64 id) { return selected.contains(id); });
        container_.notifier(debtorSelectionProvider).setAll(shown_, !all);
        refresh();
    });
    for (QLabel*& title : titles_) {
        // A long title wraps in its narrow column rather than losing its start.
        title = plainLabel(u"secondary"_s, this, true);
        title->setFont(theme::uiFont(13, QFont::DemiBold));
    }
    titles_[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titles_[3]->setAlignment(Qt::AlignCenter);
    titles_[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar_ = new DebtorsSelectionBar(container_, this);
    subs_ += container_.listen(debtorSelectionProvider, [this] { refresh(); });
    retranslate();
    refresh();
}

DebtorsTableHeader::~DebtorsTableHeader() = default;

void DebtorsTableHeader::setShownIds(QList<qint64> ids) {
    if (ids == shown_) return;
    shown_ = std::move(ids);
    refresh();
}

void DebtorsTableHeader::setRightInset(int inset) {
    if (inset == inset_) return;
    inset_ = inset;
    place();
}

// Counts ticked ids among the shown ones only: 5 shown with 2 ticked gives a partial box. An id
// that is ticked but filtered out of the list does not affect the box, yet keeps the selection bar
// up. setCheckState does not emit clicked, so this cannot set off the select-all handler.
void DebtorsTableHeader::refresh() {
    const QList<qint64> selected = container_.read(debtorSelectionProvider);
    int in = 0;
    for (qint64 id : std::as_const(shown_))
        if (selected.contains(id)) ++in;
    check_->setEnabled(!shown_.isEmpty());
    check_->setCheckState(!shown_.isEmpty() && in == shown_.size() ? Qt::Checked
                          : in > 0                                 ? Qt::PartiallyChecked
                                                                   : Qt::Unchecked);
    const bool selecting = !selected.isEmpty();
    bar_->setVisible(selecting);
    for (QLabel* title : titles_) title->setVisible(!selecting);
}

void DebtorsTableHeader::retranslate() {
    check_->setToolTip(l10n::tr(u"Выбрать все", u"Barchasini tanlash"));
    titles_[0]->setText(l10n::tr(u"Имя", u"Ism"));
    titles_[1]->setText(l10n::tr(u"Телефон номер", u"Telefon"));
    titles_[2]->setText(l10n::tr(u"Остаток долга", u"Qoldiq qarz"));
    titles_[3]->setText(debtors_texts::deadline());
    titles_[4]->setText(l10n::tr(u"Последнее действие", u"Oxirgi amal"));
}

// Works within the width the list's scroll bar leaves, so titles line up with the cells below. The
// selection bar covers the titles from the name onwards and leaves the check box free; refresh
// shows either the bar or the titles.
void DebtorsTableHeader::place() {
    const debtorlist::Columns c = debtorlist::columnsIn(rect().adjusted(0, 0, -inset_, 0));
    const QSize box = check_->sizeHint();
    check_->setGeometry(c.check.left(), c.check.center().y() - box.height() / 2, box.width(), box.height());
    const QRect cells[] = {c.name, c.phone, c.amount, c.deadline, c.last};
    for (int i = 0; i < 5; ++i) titles_[i]->setGeometry(cells[i]);
    bar_->setGeometry(QRect(c.name.left(), 0, width() - c.name.left() - 8, height()));
}

void DebtorsTableHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void DebtorsTableHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- DebtorsPager ----

DebtorsPager::DebtorsPager(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(4);
    row->addStretch(1);
    first_ = iconButton(icons::firstPage, u"firstPage"_s, this);
    previous_ = iconButton(icons::chevronLeft, u"previousPage"_s, this);
    label_ = plainLabel(u"body"_s, this);
    next_ = iconButton(icons::chevronRight, u"nextPage"_s, this);
    last_ = iconButton(icons::lastPage, u"lastPage"_s, this);
    for (QWidget* w : std::initializer_list<QWidget*>{first_, previous_, label_, next_, last_}) row->addWidget(w);
    // Builds a click handler that works out its target from page_ at the moment of the click, so
    // one connection serves each later paginator. A click only writes the query; label and buttons
    // change when setPaginator is next called.
    auto go = [this](auto target) {
        return [this, target] { container_.notifier(debtorsQueryProvider).setPage(target(page_)); };
    };
    connect(first_, &QToolButton::clicked, this, go([](const Paginator&) { return 1; }));
    connect(previous_, &QToolButton::clicked, this, go([](const Paginator& p) { return p.currentPage - 1; }));
    connect(next_, &QToolButton::clicked, this, go([](const Paginator& p) { return p.currentPage + 1; }));
    connect(last_, &QToolButton::clicked, this, go([](const Paginator& p) { return p.lastPage; }));
    setPaginator({});
}

// Enabling the buttons this way keeps their targets in range: the back pair needs page 2 or later,
// the forward pair a page below the last. On page 1 of 3 only the forward pair is live.
void DebtorsPager::setPaginator(const Paginator& page) {
    page_ = page;
    first_->setEnabled(page.currentPage >= 2);
    previous_->setEnabled(page.currentPage >= 2);
    next_->setEnabled(page.currentPage < page.lastPage);
    last_->setEnabled(page.currentPage < page.lastPage);
    label_->setText(QString::number(page.currentPage) + u" / "_s + QString::number(page.lastPage));
}

// ---- ReloadStrip ----

ReloadStrip::ReloadStrip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(3);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ReloadStrip::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    frames_.cancel();
    Clock& clock = OverlayHost::clockFor(this);
    // A manual clock draws the frame of its time and keeps no test's event loop busy.
    if (running_ && !dynamic_cast<ManualClock*>(&clock)) frames_ = clock.every(16, this, [this] { update(); });
    // Needed when stopping as well: paintEvent draws nothing once running_ is false, and this
    // repaint is what removes the bar.
    update();
}

// Hiding ends the run and not just its frames. With running_ false again, a later setRunning(true)
// passes the equality check and starts anew.
void ReloadStrip::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (running_) {
        running_ = false;
        frames_.cancel();
    }
}

void ReloadStrip::paintEvent(QPaintEvent*) {
    if (!running_) return;
    QPainter p(this);
    const QColor primary = AppTheme::colors().primary;
    p.fillRect(rect(), withAlpha(primary, 0.2));
    const qint64 now = OverlayHost::clockFor(this).nowMs();
    // A sweep takes 1400 ms, its phase taken from the clock and not from the start of the run. The
    // block is a third of the width and travels from just off the left edge to the right edge: at
    // 300 px it is 100 wide, stands at -100 at first, at 100 halfway, and nears 300 at the end.
    const double t = double(now % 1400) / 1400.0;
    const int w = width() / 3;
    const int x = int((width() + w) * t) - w;
    p.fillRect(QRect(x, 0, w, height()), primary);
}

// ---- DebtorsListCard ----

DebtorsListCard::DebtorsListCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    card->setPadding(0);
    card->body()->setSpacing(0);
    outer->addWidget(card);
    header_ = new DebtorsTableHeader(container_, card);
    card->body()->addWidget(header_);
    card->body()->addWidget(dividerLine(card));
    strip_ = new ReloadStrip(card);
    card->body()->addWidget(strip_);

    body_ = new QStackedWidget(card);
    view_ = new DebtorListView(container_, body_);
    empty_ = plainLabel(u"secondaryBody"_s, body_);
    empty_->setAlignment(Qt::AlignCenter);
    error_ = new ErrorView(QString(), {}, body_);
    auto* loading = new QWidget(body_);
    auto* loadingBox = new QVBoxLayout(loading);
    spinner_ = new Spinner(36, 4, {}, loading);
    loadingBox->addWidget(spinner_, 0, Qt::AlignCenter);
    // The order matters: showBody casts Body to this stack index and bodyState uses the index to
    // pick a name, so a page added or moved here must be matched in both.
    body_->addWidget(view_);
    body_->addWidget(empty_);
    body_->addWidget(error_);
    body_->addWidget(loading);
    card->body()->addWidget(body_, 1);

    // The subclasses add their pager or count to this layout, below the divider.
    footer_ = new QWidget(card);
    auto* footerBox = new QVBoxLayout(footer_);
    footerBox->setContentsMargins(0, 0, 0, 0);
    footerBox->setSpacing(0);
    footerBox->addWidget(dividerLine(footer_));
    card->body()->addWidget(footer_);

    connect(view_, &DebtorListView::toggleRequested, this,
            [this](qint64 id) { container_.notifier(debtorSelectionProvider).toggle(id); });
    connect(view_, &DebtorListView::openRequested, this,
            [this](qint64 id, std::optional<QString> name, std::optional<QString> phone) {
                // A missing name or phone still gets its key, with an invalid QVariant as the
                // value.
                QVariantMap extra;
                extra.insert(u"name"_s, name ? QVariant(*name) : QVariant());
                extra.insert(u"phone"_s, phone ? QVariant(*phone) : QVariant());
                container_.read(navigatorProvider).push(clientProfileLocation(id), extra);
            });
    connect(view_, &DebtorListView::menuRequested, this, &DebtorsListCard::openMenu);
    // A maximum above zero means there is something to scroll and the bar takes room beside the
    // rows. The header gives up the same width so its titles stay over the cells.
    connect(view_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        header_->setRightInset(max > 0 ? view_->verticalScrollBar()->sizeHint().width() : 0);
    });
}

DebtorsListCard::~DebtorsListCard() = default;

QString DebtorsListCard::bodyState() const {
    static const QString names[] = {u"rows"_s, u"empty"_s, u"error"_s, u"loading"_s};
    return names[body_->currentIndex()];
}

void DebtorsListCard::showBody(Body body) { body_->setCurrentIndex(int(body)); }

// popup returns at once and the menu deletes itself on closing, so the actions run later, when the
// list may have changed. They therefore hold the id and check that it is still listed before doing
// anything.
void DebtorsListCard::openMenu(qint64 id, const QString& name, QPoint globalPos) {
    auto* menu = new QMenu(this);
    menu->setObjectName(u"debtorRowMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<DebtorListView> view = view_;
    // The row may have gone while the menu was open (a reload): then the choice does nothing.
    auto stillShown = [view, id] { return view && view->listModel()->containsId(id); };
    QAction* open = menu->addAction(l10n::tr(u"Открыть профиль", u"Profilni ochish"));
    open->setObjectName(u"openProfile"_s);
    connect(open, &QAction::triggered, this, [this, stillShown, id] {
        if (!stillShown()) return;
        // Items are searched one by one because letter headers shift item numbers away from row
        // numbers. The row found supplies the name and phone as they are now, and sending them
        // through the view's own signal opens the profile exactly as a click does.
        const int item = [&] {
            for (int i = 0; i < view_->listModel()->rowCount(); ++i)
                if (const Debtor* d = view_->listModel()->debtorAt(i); d && d->id == id) return i;
            return -1;
        }();
        const Debtor* d = view_->listModel()->debtorAt(item);
        emit view_->openRequested(id, d ? d->name : std::nullopt, d ? d->phone : std::nullopt);
    });
    QAction* folder = menu->addAction(debtors_texts::addToFolder());
    folder->setObjectName(u"addToFolder"_s);
    connect(folder, &QAction::triggered, this, [this, stillShown, id, name] {
        if (stillShown()) spawn(showAddToFolderDialog(this, container_, id, name), this);
    });
    menu->popup(globalPos);
}

// ---- RecentDebtorsList ----

void DebtorsListCard::setCompact(bool compact) {
    if (compact == view_->rowDelegate()->isCompact()) return;
    header_->setFixedHeight(compact ? 34 : 44);
    // The delegate must be switched before the layout below, which asks it for the row sizes.
    view_->rowDelegate()->setCompact(compact);
    view_->doItemsLayout();
}

// The base may return early on a repeated value, but the margins are set either way. The 6 repeats
// the vertical margin from the DebtorsPager constructor, so the two need changing together.
void RecentDebtorsList::setCompact(bool compact) {
    DebtorsListCard::setCompact(compact);
    pager_->layout()->setContentsMargins(12, compact ? 1 : 6, 12, compact ? 1 : 6);
}

// The normal margin of 8 repeats the one set in the constructor; change both together.
void DirectoryDebtorsList::setCompact(bool compact) {
    DebtorsListCard::setCompact(compact);
    count_->setContentsMargins(16, compact ? 3 : 8, 16, compact ? 3 : 8);
}

RecentDebtorsList::RecentDebtorsList(ProviderContainer& container, QWidget* parent)
    : DebtorsListCard(container, parent) {
    // Must exist before the first render at the end of the constructor, which uses it as soon as a
    // page is there.
    pager_ = new DebtorsPager(container_, footer());
    footer()->layout()->addWidget(pager_);
    errorView()->setOnRetry([this] { container_.invalidate(debtorsProvider); });
    subs_ += container_.listen(debtorsProvider, [this] { render(); });
    subs_ += container_.listen(debtorsViewProvider, [this] { render(); });
    render();
}

void RecentDebtorsList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The empty text is set only in render, so a language change runs it in full; the table header
    // renews its own titles.
    if (event->type() == QEvent::LanguageChange) render();
}

// A page that is present wins over loading and error. Its rows stay visible while the strip runs
// above them, and the large spinner or the error view appears only when there is no page to show.
void RecentDebtorsList::render() {
    const AsyncValue<Paged<Debtor>> value = container_.read(debtorsProvider);
    const Paged<Debtor>* page = value.valueIf();
    // Works on the loaded page alone, so filtering here does not change the page numbers in the
    // pager.
    const QList<Debtor> rows =
        page ? applyDebtorsView(page->data, container_.read(debtorsViewProvider)) : QList<Debtor>();
    view()->showRows(rows, false);
    // Must follow showRows, since the ids are read back from the model it has just filled.
    header()->setShownIds(view()->listModel()->ids());
    reloadStrip()->setRunning(page && value.isLoading());
    emptyLabel()->setText(l10n::tr(u"Должники не найдены", u"Qarzdorlar topilmadi"));
    if (page)
        showBody(rows.isEmpty() ? Body::empty : Body::rows);
    else if (value.hasError()) {
        errorView()->setMessage(value.error().message);
        showBody(Body::error);
    } else {
        showBody(Body::loading);
    }
    // One page needs no pager. With more, it stays up even when the filter leaves no rows on this
    // page, so the user can still move to another.
    footer()->setVisible(page && page->paginator.lastPage > 1);
    if (page) pager_->setPaginator(page->paginator);
}

// ---- DirectoryDebtorsList ----

DirectoryDebtorsList::DirectoryDebtorsList(ProviderContainer& container, QWidget* parent)
    : DebtorsListCard(container, parent) {
    count_ = plainLabel(u"hint"_s, footer());
    count_->setObjectName(u"directoryCount"_s);
    count_->setContentsMargins(16, 8, 16, 8);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer()->layout()->addWidget(count_);
    errorView()->setOnRetry([this] { container_.invalidate(debtorsDirectoryProvider); });
    subs_ += container_.listen(debtorsDirectoryProvider, [this] { render(); });
    // Search and amount limits are applied in render to rows already held, so a changed query
    // calls for a new render even when the directory itself is unchanged.
    subs_ += container_.listen(debtorsQueryProvider, [this] { render(); });
    subs_ += container_.listen(debtorsViewProvider, [this] { render(); });
    render();
}

void DirectoryDebtorsList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

void DirectoryDebtorsList::render() {
    const AsyncValue<ClientDirectory> value = container_.read(debtorsDirectoryProvider);
    const ClientDirectory* directory = value.valueIf();
    const DebtorsView view = container_.read(debtorsViewProvider);
    const QList<Debtor> rows =
        directory ? debtorlist::directoryRows(directory->rows, container_.read(debtorsQueryProvider), view)
                  : QList<Debtor>();
    // Must name the same keys as the branch in directoryRows. If the two differed, letter headers
    // would run over rows not sorted by name and the same letter would come up again and again.
    const bool alphabetical = view.sortKey != u"deadline" && view.sortKey != u"amount";
    // The directory's currency travels with the rows as the fallback for debtors that have no
    // currency code of their own.
    this->view()->showRows(rows, alphabetical, directory ? directory->currencyCode : std::nullopt);
    header()->setShownIds(this->view()->listModel()->ids());
    reloadStrip()->setRunning(directory && value.isLoading());
    emptyLabel()->setText(l10n::tr(u"Данные не найдены", u"Ma'lumot topilmadi"));
    if (directory)
        showBody(rows.isEmpty() ? Body::empty : Body::rows);
    else if (value.hasError()) {
        errorView()->setMessage(value.error().message);
        showBody(Body::error);
    } else {
        showBody(Body::loading);
    }
    // Unlike the pager, the count also shows when nothing matches: 12 matches out of 3400 read 12
    // / 3400, and none read 0 / 3400.
    footer()->setVisible(directory != nullptr);
    if (directory) count_->setText(QString::number(rows.size()) + u" / "_s + QString::number(directory->total));
}
