/*
 * Shows what two shops owe each other at the top of a chat, as one of two widgets that
 * chatBalanceViewFor picks between. The chatnet functions reduce lists of balances to the
 * currencies on offer and one figure per currency; ChatNetBar shows one currency at a time with a
 * pill to switch, while ChatBalanceStrip lists the currencies side by side. Both take their data
 * through setArgs, compare it with what they hold, and rebuild their contents when a figure or the
 * language changes. Colours are passed as functions and looked up while painting, so a theme
 * change needs just a repaint.
 */
#include "features/shop_chat/presentation/widgets/chat_net_bar.h"

#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_info_tip.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/icon_widget.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// ---- Figures ----

double chatnet::figureOf(const QList<ChatOwed>& owed, qint64 currencyId) {
    // Entries sharing a currency add up, and a currency that is absent gives 0, so callers need no
    // separate check for a missing balance.
    double sum = 0;
    for (const ChatOwed& o : owed)
        if (o.currencyId == currencyId) sum += o.partnerOwesMe;
    return sum;
}

QList<ChatDirection> chatnet::activeDirections(const QList<ChatDirection>& directions) {
    QList<ChatDirection> active;
    for (const ChatDirection& d : directions)
        if (d.isActive()) active.append(d);
    return active;
}

QList<chatnet::Currency> chatnet::currencies(const QList<ChatDirection>& active, const QList<ChatOwed>& netBalances,
                                             const QList<ChatOwed>& netPending) {
    // The order matters, since the first entry is the default currency and the pill walks the list
    // in turn. Net balances come first, then net pending, then the directions' own lists; a
    // repeated id keeps its first place. Net balances in currency 1 with pending in 2 and 1 give
    // 1, 2. Book balances are not consulted, so a currency found just there is not offered.
    QList<Currency> out;
    auto take = [&out](const QList<ChatOwed>& list) {
        for (const ChatOwed& o : list)
            if (std::none_of(out.begin(), out.end(), [&o](const Currency& c) { return c.id == o.currencyId; }))
                out.append(Currency{o.currencyId, o.currencyCode});
    };
    take(netBalances);
    take(netPending);
    for (const ChatDirection& d : active) take(d.balances);
    for (const ChatDirection& d : active) take(d.pendingBalances);
    return out;
}

chatnet::Currency chatnet::selectedCurrency(const QList<Currency>& all, std::optional<qint64> selectedId) {
    // A chosen id that is no longer in the list falls back to the first currency, and an empty
    // list gives a default Currency. The caller's stored id is untouched, so the choice returns if
    // that currency does.
    if (selectedId)
        for (const Currency& c : all)
            if (c.id == *selectedId) return c;
    return all.isEmpty() ? Currency{} : all.first();
}

std::optional<chatnet::Currency> chatnet::nextCurrency(const QList<Currency>& all, const Currency& selected) {
    // With fewer than two currencies there is nothing to switch to, and the caller shows no pill.
    if (all.size() < 2) return std::nullopt;
    qsizetype at = 0;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].id == selected.id) at = i;
    // The modulo wraps the last currency round to the first: of three, index 2 leads to (2 + 1) %
    // 3 = 0.
    return all[(at + 1) % all.size()];
}

QString chatnet::signedMoney(double value) { return ChatFormat::money(value, true); }

QList<chatnet::BookFigure> chatnet::bookFigures(const QList<ChatDirection>& active, qint64 currencyId) {
    QList<BookFigure> out;
    for (const ChatDirection& d : active) {
        // An empty book is skipped, as figureOf would read it as 0 and report a difference from
        // any real balance.
        if (d.bookBalances.isEmpty()) continue;
        const double book = figureOf(d.bookBalances, currencyId);
        // Compared within a tolerance because the sums are doubles. A balance of 100 against a
        // book of 130 yields the book's 130, not the difference of 30.
        if (std::abs(book - figureOf(d.balances, currencyId)) >= zeroBelow) out.append(BookFigure{d.isClient(), book});
    }
    return out;
}

QList<ChatOwed> chatnet::owedOf(const QList<ChatBalance>& balances) {
    QList<ChatOwed> out;
    for (const ChatBalance& b : balances) out.append(ChatOwed{b.currencyId, b.currencyCode, b.value()});
    return out;
}

ChatBalanceView chatBalanceViewFor(const ShopChatThreadState& thread) {
    // Directions win once loading is over. While a load runs, a summary that has balances or
    // pending amounts shows as the strip, even if it has directions too.
    const bool hasDirections = thread.summary && !thread.summary->directions.isEmpty();
    if (hasDirections && !thread.loading) return ChatBalanceView::netBar;
    const bool hasBalances =
        thread.summary && (!thread.summary->balances.isEmpty() || !thread.summary->pendingBalances.isEmpty());
    // A finished load without an error gets the strip even with no balances, where it says there
    // is no debt. With nothing to show, a running or failed load gives no view, so it is not
    // mistaken for a zero balance.
    if (hasBalances || (!thread.loading && !thread.loadError)) return ChatBalanceView::strip;
    return ChatBalanceView::none;
}

// ---- Looks ----

namespace {

// These are handed on as functions, not as colours, so that each paint reads the current palette.
QColor netBarGreen() { return ChatPalette::current().green(); }
QColor netBarRed() { return ChatPalette::current().red(); }
QColor netBarAmber() { return ChatPalette::current().amberText(); }
QColor netBarMuted() { return ChatPalette::current().mutedText(); }
QColor netBarText() { return ChatPalette::current().mainText(); }
QColor netBarAccent() { return ChatPalette::current().accentText(); }
QColor netBarFill() { return ChatPalette::current().quoteFill(); }

// The texts are functions for the same reason: render() calls them afresh after a language change.
QString netBarNoDebt() { return l10n::tr(u"Долгов нет", u"Qarzdorlik yo'q"); }
QString netBarAsClient() { return l10n::tr(u"Как клиент: то, что продали вы", u"Mijoz hisobi: siz sotganlar"); }
QString netBarAsSupplier() {
    return l10n::tr(u"Как поставщик: то, что купили вы", u"Ta'minotchi hisobi: siz olganlar");
}
QString netBarUnconfirmed() {
    return l10n::tr(u"Ещё не подтверждено, в баланс не входит", u"Hali tasdiqlanmagan, balansga qo'shilmagan");
}
QString netBarFootnote() {
    return l10n::tr(u"Каждая валюта отдельно, по курсу не пересчитывается.",
                    u"Har valyuta alohida, kurs bilan aralashtirilmaydi.");
}
QString netBarBookTip() {
    return l10n::tr(u"Ваша книга: с неподтверждёнными или отклонёнными записями",
                    u"Sizning daftaringiz: tasdiqlanmagan yoki rad etilgan yozuvlar bilan");
}

// The book glyph of the icon font.
constexpr char16_t netBarBookGlyph = 0xea19;

IconWidget* netBarIcon(char16_t glyph, int size, IconWidget::ColorFn color, QWidget* parent) {
    return new IconWidget(glyph, size, std::move(color), parent);
}

// A row of widgets to be a tip's trigger.
QWidget* netBarRow(QHBoxLayout*& row, int spacing) {
    // The holder is made without a parent; each caller passes it as the trigger to a ChatInfoTip.
    // The layout comes back through row, so the caller can fill it.
    auto* holder = new QWidget;
    row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return holder;
}

// The swap pill: the next currency's code after a swap glyph.
class NetBarSwapPill : public QAbstractButton {
public:
    explicit NetBarSwapPill(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setObjectName(u"chatNetSwap"_s);
    }
    QSize sizeHint() const override {
        // Measured with the font paintEvent draws with. A code 30 pixels wide gives 8 + 16 + 4 +
        // 30 + 10 = 68, and the first three terms are the 28 at which the text is drawn; change
        // them together.
        const QFontMetrics fm(textFont());
        return {8 + 16 + 4 + fm.horizontalAdvance(text()) + 10, 28};
    }
    // The minimum equals the hint, so a tight layout takes room from the figures and not from the
    // currency code.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(netBarFill());
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(netBarAccent());
        if (theme::hasIconFont()) {
            p.setFont(theme::iconFont(16));
            p.drawText(QRectF(8, 0, 16, height()), Qt::AlignCenter, QString(QChar(icons::swapVert)));
        }
        p.setFont(textFont());
        p.drawText(QRectF(28, 0, width() - 28, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) {
            p.setPen(QPen(netBarAccent(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
    }

private:
    QFont textFont() const {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        return f;
    }
};

}  // namespace

// ---- ChatNetText ----

ChatNetText::ChatNetText(int pixelSize, int weight, QWidget* parent)
    : QWidget(parent), pixelSize_(pixelSize), weight_(weight), color_(netBarText) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ChatNetText::setText(const QString& text) {
    // Returning early on the same text spares the layout a needless pass.
    if (text_ == text) return;
    text_ = text;
    updateGeometry();
    update();
}

void ChatNetText::setColor(ColorFn color) {
    color_ = std::move(color);
    update();
}

void ChatNetText::setWeight(int weight) {
    if (weight_ == weight) return;
    weight_ = weight;
    updateGeometry();
    update();
}

// An empty function falls back to the main text colour instead of being called, which would throw.
QColor ChatNetText::color() const { return color_ ? color_() : netBarText(); }

QFont ChatNetText::lineFont() const {
    QFont f = font();
    f.setPixelSize(pixelSize_);
    f.setWeight(QFont::Weight(weight_));
    return f;
}

QSize ChatNetText::sizeHint() const {
    const QFontMetrics fm(lineFont());
    // The 2 spare pixels keep rounding from eliding a text that has just the width it asked for.
    // paintEvent adds the same 2 when it compares widths.
    return {fm.horizontalAdvance(text_) + 2, fm.height()};
}

QSize ChatNetText::minimumSizeHint() const {
    const QSize hint = sizeHint();
    // A shrinking text lets the layout squeeze it to 24 pixels, or to its own width if that is
    // less; other texts insist on their full width.
    return shrinks_ ? QSize(std::min(hint.width(), 24), hint.height()) : hint;
}

void ChatNetText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = lineFont();
    const int natural = QFontMetrics(f).horizontalAdvance(text_) + 2;
    // Too long a text first gets a smaller font in proportion, and is elided below if that is not
    // enough. At size 20, a text wanting 200 pixels in 150 is drawn at 15; in 60 it would need 6,
    // so it stops at 8 and ends in an ellipsis.
    if (shrinks_ && natural > width() && width() > 0)
        f.setPixelSize(std::max(8, int(pixelSize_ * double(width()) / natural)));
    p.setFont(f);
    p.setPen(color());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(text_, Qt::ElideRight, std::max(0, width())));
}

// ---- ChatNetBar ----

ChatNetBar::ChatNetBar(Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setObjectName(u"chatNetBar"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    frame_ = new QHBoxLayout(this);
    frame_->setContentsMargins(16, 8, 12, 8);
    // Rendering the default arguments gives the bar its contents from the start, so it reads as
    // having no debt until setArgs is called.
    render();
}

void ChatNetBar::setArgs(ChatNetBarArgs args) {
    // The page passes them on every change of the thread; an open tip survives the same figures.
    const bool same = args.directions == args_.directions && args.netBalances == args_.netBalances &&
                      args.netPending == args_.netPending && args.mode == args_.mode &&
                      args.partnerName == args_.partnerName && content_;
    // Stored even when the figures match, because onTap is not part of the comparison and the
    // newest callback must be the one that runs.
    args_ = std::move(args);
    if (!same) render();
}

// Goes through the same steps as render(), so the answer matches the currency on screen.
chatnet::Currency ChatNetBar::shownCurrency() const {
    const QList<ChatDirection> active = chatnet::activeDirections(args_.directions);
    return chatnet::selectedCurrency(chatnet::currencies(active, args_.netBalances, args_.netPending), selectedId_);
}

bool ChatNetBar::isTwoWay() const { return chatnet::activeDirections(args_.directions).size() >= 2; }

void ChatNetBar::switchCurrency() {
    const QList<ChatDirection> active = chatnet::activeDirections(args_.directions);
    const QList<chatnet::Currency> all = chatnet::currencies(active, args_.netBalances, args_.netPending);
    // The step starts from the currency actually shown, not from selectedId_ itself, which may be
    // unset or name a currency that has gone.
    const std::optional<chatnet::Currency> next =
        chatnet::nextCurrency(all, chatnet::selectedCurrency(all, selectedId_));
    if (!next) return;
    // The id is kept rather than a position, so the choice holds when new data reorders the list.
    selectedId_ = next->id;
    render();
}

QString ChatNetBar::bookText() const {
    QStringList parts;
    for (const ChatNetText* t : bookTexts_) parts << t->text();
    return parts.join(QString());
}

void ChatNetBar::render() {
    // Made anew each time: the tips hold their texts. The old content may hold the pill that
    // was just tapped, so it goes later.
    if (content_) {
        frame_->removeWidget(content_);
        // Hidden at once, since deleteLater leaves the old contents alive until the event loop
        // runs and they would show beside the new ones.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The pointers belong to the contents being thrown away; bookText() must not read them after
    // this.
    bookTexts_.clear();

    const QList<ChatDirection> active = chatnet::activeDirections(args_.directions);
    const bool twoWay = active.size() >= 2;
    const QList<chatnet::Currency> all = chatnet::currencies(active, args_.netBalances, args_.netPending);
    // Everything below is worked out for this one currency: the net, the pending sum, the book
    // line and both directions.
    const chatnet::Currency currency = chatnet::selectedCurrency(all, selectedId_);
    const double net = chatnet::figureOf(args_.netBalances, currency.id);
    const double pending = chatnet::figureOf(args_.netPending, currency.id);
    const ChatTipLine clockLine{icons::schedule, netBarUnconfirmed(), {}};

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(2);
    title_ = new ChatNetText(12, QFont::DemiBold, content_);
    title_->setObjectName(u"chatNetTitle"_s);
    title_->setColor(netBarAccent);
    title_->setText(twoWay ? l10n::tr(u"Итоговый баланс", u"Sof balans") : l10n::tr(u"Баланс", u"Balans"));
    // A line with glyph 0 carries a plus or minus sign as its mark in place of an icon.
    QList<ChatTipLine> tip{{0, ShopChatStrings::shop_chat_tip_plus(args_.partnerName), u"+"_s},
                           {0, ShopChatStrings::shop_chat_tip_minus(args_.partnerName), u"\u2212"_s}};
    // The two icons need explaining just in a two-way bar, where they mark the direction lines and
    // the book figures.
    if (twoWay) {
        tip.append({icons::person, netBarAsClient(), {}});
        tip.append({icons::localShipping, netBarAsSupplier(), {}});
    }
    tip.append(clockLine);
    titleTip_ = ChatInfoTip::icon(clock_, netBarFootnote(), tip, content_);
    titleTip_->setObjectName(u"chatNetTip"_s);
    titleRow->addWidget(title_);
    titleRow->addWidget(titleTip_);
    // Cleared before the test below, so that without a pending sum these do not keep pointing at
    // widgets of the previous contents. The book line, the right column and the pill are reset in
    // the same way.
    pendingChip_ = nullptr;
    pendingText_ = nullptr;
    // The pending sum stands beside the title and is not added to the net figure, as its tip says.
    if (!chatnet::isZero(pending)) {
        QHBoxLayout* chipRow = nullptr;
        QWidget* trigger = netBarRow(chipRow, 2);
        chipRow->setContentsMargins(4, 0, 0, 0);
        chipRow->addWidget(netBarIcon(icons::schedule, 13, netBarAmber, trigger));
        pendingText_ = new ChatNetText(12, QFont::DemiBold, trigger);
        pendingText_->setColor(netBarAmber);
        pendingText_->setText(chatnet::signedMoney(pending));
        chipRow->addWidget(pendingText_);
        pendingChip_ = new ChatInfoTip(clock_, trigger, {clockLine}, std::nullopt, content_);
        pendingChip_->setObjectName(u"chatNetPending"_s);
        titleRow->addWidget(pendingChip_);
    }
    titleRow->addStretch(1);
    left->addLayout(titleRow);

    main_ = new ChatNetText(20, QFont::Bold, content_);
    main_->setObjectName(u"chatNetMain"_s);
    main_->setShrinks(true);
    // Tested before the sign, so a tiny rounding remainder reads as no debt rather than as a green
    // or red figure. It also covers an empty currency list, where there is no code to print.
    if (chatnet::isZero(net)) {
        main_->setText(netBarNoDebt());
        main_->setColor(netBarMuted);
    } else {
        main_->setText(chatnet::signedMoney(net) + u' ' + currency.code);
        main_->setColor(net > 0 ? netBarGreen : netBarRed);
    }
    left->addWidget(main_);

    bookLine_ = nullptr;
    const QList<chatnet::BookFigure> book = chatnet::bookFigures(active, currency.id);
    if (!book.isEmpty()) {
        QHBoxLayout* bookRow = nullptr;
        QWidget* trigger = netBarRow(bookRow, 2);
        bookRow->addWidget(netBarIcon(netBarBookGlyph, 12, netBarMuted, trigger));
        for (const chatnet::BookFigure& f : book) {
            // With a single direction there is no doubt whose book it is, so the icon is left out.
            if (twoWay)
                bookRow->addWidget(
                    netBarIcon(f.client ? icons::person : icons::localShipping, 12, netBarMuted, trigger));
            auto* text = new ChatNetText(11, QFont::Normal, trigger);
            text->setColor(netBarMuted);
            // The blanks are part of the text: they set the figure off from its icon and from the
            // next figure, as the row's own spacing is just 2. bookText() returns them too.
            text->setText(u' ' + chatnet::signedMoney(f.figure) + u' ' + currency.code + u"  "_s);
            bookRow->addWidget(text);
            bookTexts_.append(text);
        }
        bookLine_ = new ChatInfoTip(clock_, trigger, {{netBarBookGlyph, netBarBookTip(), {}}}, std::nullopt, content_);
        bookLine_->setObjectName(u"chatNetBook"_s);
        left->addWidget(bookLine_, 0, Qt::AlignLeft);
    }
    row->addLayout(left, 1);

    right_ = nullptr;
    clientText_ = nullptr;
    supplierText_ = nullptr;
    if (twoWay) {
        right_ = new QWidget(content_);
        right_->setObjectName(u"chatNetDirections"_s);
        auto* rightCol = new QVBoxLayout(right_);
        rightCol->setContentsMargins(0, 0, 0, 0);
        rightCol->setSpacing(2);
        // These point into active, which stays unchanged until render() ends. The first direction
        // of each kind is taken.
        const ChatDirection* client = nullptr;
        const ChatDirection* supplier = nullptr;
        for (const ChatDirection& d : active) {
            if (d.isClient() && !client) client = &d;
            if (!d.isClient() && !supplier) supplier = &d;
        }
        // Returns null for a missing direction. Two active directions of the same kind still make
        // the bar two-way, so clientText_ or supplierText_ can be null beside a right column.
        auto line = [this, &currency, rightCol](const ChatDirection* d, bool isClient) -> ChatNetText* {
            if (!d) return nullptr;
            // True for the direction the conversation shows: in mode "supplier" the left side is
            // false, which equals isClient for the supplier line and not for the client line.
            const bool current = (args_.mode == u"client") == isClient;
            const char16_t glyph = isClient ? icons::person : icons::localShipping;
            QHBoxLayout* h = nullptr;
            QWidget* trigger = netBarRow(h, 4);
            h->addWidget(netBarIcon(glyph, 14, current ? netBarAccent : netBarMuted, trigger));
            auto* text = new ChatNetText(13, current ? QFont::Bold : QFont::Normal, trigger);
            text->setShrinks(true);
            text->setObjectName(isClient ? u"chatNetClientLine"_s : u"chatNetSupplierLine"_s);
            text->setColor(current ? netBarAccent : netBarText);
            // This is the direction's own confirmed balance, in the currency of the main figure
            // but without its code.
            text->setText(chatnet::signedMoney(chatnet::figureOf(d->balances, currency.id)));
            h->addWidget(text);
            auto* tip = new ChatInfoTip(
                clock_, trigger, {{glyph, isClient ? netBarAsClient() : netBarAsSupplier(), {}}}, std::nullopt, right_);
            tip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            rightCol->addWidget(tip, 0, Qt::AlignRight);
            return text;
        };
        clientText_ = line(client, true);
        supplierText_ = line(supplier, false);
        row->addWidget(right_, 0, Qt::AlignVCenter);
    }

    swap_ = nullptr;
    // The pill names the currency a tap leads to, not the one on show, and exists when there are
    // at least two.
    if (const std::optional<chatnet::Currency> next = chatnet::nextCurrency(all, currency)) {
        auto* swap = new NetBarSwapPill(content_);
        swap_ = swap;
        swap_->setText(next->code);
        swap_->setAccessibleName(ShopChatStrings::shop_chat_switch_currency(next->code));
        swap_->setToolTip(swap_->accessibleName());
        connect(swap_, &QAbstractButton::clicked, this, &ChatNetBar::switchCurrency);
        row->addWidget(swap_, 0, Qt::AlignVCenter);
    }
    frame_->addWidget(content_);
    // A child made after its parent is on screen starts hidden, so it is shown explicitly. The
    // right column is new as well and needs its width limit set again.
    content_->show();
    fitRightColumn();
    update();
}

void ChatNetBar::fitRightColumn() {
    if (!right_) return;
    const QWidget* w = window();
    // The limit is 34 percent of the whole window, not of the bar, and at least 40: a window of
    // 400 gives 136, one of 100 gives 40 instead of 34. The figures inside shrink their font to
    // fit.
    right_->setMaximumWidth(std::max(40, int(0.34 * (w ? w->width() : width()))));
}

void ChatNetBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRightColumn();
}

void ChatNetBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Labels and tips hold finished strings, so a new language means a rebuild.
    if (event->type() == QEvent::LanguageChange) render();
    if (isThemeChange(event)) update();
}

// Accepting the left press makes this widget receive the matching release; other buttons are left
// to the parent.
void ChatNetBar::mousePressEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void ChatNetBar::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the bar does not count, so a press can be called off by dragging away. The
    // callback may be unset.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && args_.onTap) args_.onTap();
}

void ChatNetBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::colors().surface);
    p.setPen(AppTheme::colors().outline);
    // The divider sits on the last pixel row, inside the widget's own height.
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// ---- ChatBalanceStrip ----

QList<ChatBalance> ChatBalanceStrip::bookDiffers(const QList<ChatBalance>& shared, const QList<ChatBalance>& book) {
    // Goes through the book alone, so a currency that is just in the shared list is not reported.
    // One missing from the shared list counts as 0 there: a book figure of 20 then differs and is
    // returned whole.
    QList<ChatBalance> out;
    for (const ChatBalance& b : book) {
        double sharedFigure = 0;
        for (const ChatBalance& s : shared)
            if (s.currencyId == b.currencyId) sharedFigure = s.value();
        if (std::abs(b.value() - sharedFigure) >= chatnet::zeroBelow) out.append(b);
    }
    return out;
}

bool ChatBalanceStrip::partnerOwes(const ChatBalance& balance, bool isClient) {
    // The sign of a balance means opposite things in the two directions. For a client, -50 is the
    // partner's debt and 50 is mine; for a supplier, 50 is the partner's debt and -50 is mine.
    // Zero has no debtor, so render() drops such balances before asking.
    return isClient == (balance.value() < 0);
}

namespace {
QString stripTheirDebt() { return l10n::tr(u"Их долг", u"Uning qarzi"); }
QString stripMyDebt() { return l10n::tr(u"Мой долг", u"Mening qarzim"); }
QString stripPending() { return l10n::tr(u"Не подтверждено", u"Tasdiqlanmagan"); }
QString stripBook() { return l10n::tr(u"В вашем учёте", u"Sizning daftaringizda"); }

QString stripAmount(const QString& figure, const QString& code) { return figure + u' ' + code; }
}  // namespace

ChatBalanceStrip::ChatBalanceStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(u"chatBalanceStrip"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(8);
    // The lines get a box of their own, so render() can empty that layout without touching the
    // chevron next to it.
    linesBox_ = new QWidget(this);
    lines_ = new QVBoxLayout(linesBox_);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(2);
    row->addWidget(linesBox_, 1);
    auto* chevron = new IconWidget(icons::chevronRight, 20, netBarMuted, this);
    chevron->setObjectName(u"chatStripChevron"_s);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    render();
}

void ChatBalanceStrip::setArgs(ChatBalanceStripArgs args) {
    const bool same = args.balances == args_.balances && args.pending == args_.pending &&
                      args.bookBalances == args_.bookBalances && args.isClient == args_.isClient;
    // Replaced even when nothing is redrawn, as onTap is left out of the comparison.
    args_ = std::move(args);
    if (!same) render();
}

void ChatBalanceStrip::addLine(const QString& label, const QList<std::pair<QString, ChatNetText::ColorFn>>& amounts,
                               bool strong) {
    Line line;
    auto* box = new QWidget(linesBox_);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    line.label = new ChatNetText(12, QFont::Normal, box);
    line.label->setColor(netBarMuted);
    // The colon marks a label that has amounts after it, and amountsOf() relies on it to find the
    // line.
    line.label->setText(amounts.isEmpty() ? label : label + u':');
    h->addWidget(line.label);
    if (!amounts.isEmpty()) {
        // Amounts in many currencies may be wider than the strip, so they sit in a sideways scroll
        // area with its bars hidden, while the label stays in place.
        auto* scroll = new QScrollArea(box);
        scroll->setProperty("role", u"clearScroll"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* inner = new QWidget(scroll);
        inner->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        auto* amountsRow = new QHBoxLayout(inner);
        amountsRow->setContentsMargins(0, 0, 0, 0);
        amountsRow->setSpacing(14);
        for (const auto& [text, color] : amounts) {
            auto* amount = new ChatNetText(13, strong ? QFont::DemiBold : QFont::Normal, inner);
            amount->setColor(color);
            amount->setText(text);
            amountsRow->addWidget(amount);
            line.amounts.append(amount);
        }
        amountsRow->addStretch(1);
        scroll->setWidget(inner);
        // Read after the amounts are in the row, because the height comes from them; a scroll area
        // left to itself would ask for a height unrelated to one line of text.
        scroll->setFixedHeight(inner->sizeHint().height());
        h->addWidget(scroll, 1);
    } else {
        h->addStretch(1);
    }
    lines_->addWidget(box);
    // The record keeps plain pointers; the widgets themselves belong to linesBox_ through the box.
    // It is what lineTexts() and amountsOf() read back.
    shown_.append(line);
}

void ChatBalanceStrip::render() {
    // Cleared first, as its pointers lead to the labels that are about to go.
    shown_.clear();
    // A tap on a line may be what led here, so the old lines go later.
    while (QLayoutItem* item = lines_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt passes the layout item to the caller, and deleting the item does not delete its
        // widget, hence the separate deleteLater above.
        delete item;
    }
    // Below 0.005 is no debt at all.
    QList<ChatBalance> theirs;
    QList<ChatBalance> mine;
    for (const ChatBalance& b : args_.balances) {
        if (chatnet::isZero(b.value())) continue;
        (partnerOwes(b, args_.isClient) ? theirs : mine).append(b);
    }
    // Both groups are shown as a red minus, since each amount is a debt and the label says whose.
    // The absolute value drops the stored sign first: -50 and 50 both read as a minus and 50.
    auto debts = [](const QList<ChatBalance>& list) {
        QList<std::pair<QString, ChatNetText::ColorFn>> out;
        for (const ChatBalance& b : list)
            out.append(
                {stripAmount(u"\u2212"_s + format::formatMoney(std::abs(b.value())), b.currencyCode), netBarRed});
        return out;
    };
    // This line stands for confirmed balances alone, so pending amounts or a differing book can
    // still follow it.
    if (theirs.isEmpty() && mine.isEmpty()) addLine(netBarNoDebt(), {}, false);
    if (!theirs.isEmpty()) addLine(stripTheirDebt(), debts(theirs), true);
    if (!mine.isEmpty()) addLine(stripMyDebt(), debts(mine), true);
    if (!args_.pending.isEmpty()) {
        QList<std::pair<QString, ChatNetText::ColorFn>> out;
        // Pending amounts keep their stored sign and are not split by debtor as the confirmed ones
        // are.
        for (const ChatBalance& b : args_.pending)
            out.append({stripAmount(chatnet::signedMoney(b.value()), b.currencyCode), netBarMuted});
        addLine(stripPending(), out, false);
    }
    const QList<ChatBalance> differs = bookDiffers(args_.balances, args_.bookBalances);
    if (!differs.isEmpty()) {
        QList<std::pair<QString, ChatNetText::ColorFn>> out;
        for (const ChatBalance& b : differs) {
            const double v = b.value();
            // A real negative goes through signedMoney and a positive figure is printed plain. A
            // negative too small to count, such as -0.001, takes the absolute value, so it does
            // not appear as a minus zero.
            const QString figure =
                v < 0 && !chatnet::isZero(v) ? chatnet::signedMoney(v) : format::formatMoney(std::abs(v));
            out.append({stripAmount(figure, b.currencyCode), netBarMuted});
        }
        addLine(stripBook(), out, false);
    }
}

QStringList ChatBalanceStrip::lineTexts() const {
    QStringList out;
    for (const Line& line : shown_) {
        QStringList amounts;
        for (const ChatNetText* a : line.amounts) amounts << a->text();
        // A line with amounts reads as its label with the colon, a blank, then the amounts two
        // blanks apart; a line without them is the bare label.
        out << (amounts.isEmpty() ? line.label->text() : line.label->text() + u' ' + amounts.join(u"  "_s));
    }
    return out;
}

QList<ChatNetText*> ChatBalanceStrip::amountsOf(const QString& label) const {
    // The caller passes the label without its colon. A line that has no amounts carries no colon,
    // so it is not matched, and the result is the same empty list as for an unknown label.
    for (const Line& line : shown_)
        if (line.label->text() == label + u':') return line.amounts;
    return {};
}

void ChatBalanceStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The labels are finished strings, so the lines are rebuilt; their colours are looked up on
    // painting, so a theme change just repaints.
    if (event->type() == QEvent::LanguageChange) render();
    if (isThemeChange(event)) update();
}

void ChatBalanceStrip::mousePressEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void ChatBalanceStrip::mouseReleaseEvent(QMouseEvent* event) {
    // As in the net bar, a tap counts when the left button is released inside the strip and a
    // callback is set.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && args_.onTap) args_.onTap();
}

void ChatBalanceStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::colors().surface);
    p.setPen(AppTheme::colors().outline);
    p.drawLine(0, height() - 1, width(), height() - 1);
}
