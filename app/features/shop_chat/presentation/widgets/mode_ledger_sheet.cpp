/*
 * Lets a user pick a ledger entry for a shop chat and carries the pick on to the form that records
 * it. runChatLedger reads the thread and the capabilities, shows either a plain list or a list
 * under two mode tabs, and waits for the dialog to end. A tapped row closes that dialog with the
 * enum value as an int, which the show functions turn back into an AttachChoice. In the two-way
 * sheet the mode string decides both the rows and the marked tab, and a tab switch also passes it
 * to the thread's notifier. After the pick the thread is read again, so the form gets the
 * counterparty of the mode then in force.
 */
#include "features/shop_chat/presentation/widgets/mode_ledger_sheet.h"

#include "core/permissions/capabilities.h"
#include "core/shop/ledger_reloads.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/layouts.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Banknotes, of the icon font.
constexpr char16_t ledgerSheetBanknotes = 0xef63;

// A function because ChatLedgerLook::color holds a callable: the row asks for its colour at each
// paint instead of keeping one.
QColor ledgerSheetGreen() { return chatsheet::green; }
QColor ledgerSheetRed() { return chatsheet::errorColor(); }
}  // namespace

// Texts are translated at the time of the call, so a look goes stale when the language changes;
// LedgerSheet asks for a new one then.
ChatLedgerLook chatLedgerLook(AttachChoice choice) {
    switch (choice) {
    case AttachChoice::sale:
        return {icons::pointOfSale, chatsheet::accentTextColor, l10n::tr(u"Продажа", u"Sotuv"), {}};
    case AttachChoice::debt:
        // Debt and expense share their title in both languages, so the hint is what tells the two
        // apart in words.
        return {icons::removeCircle, ledgerSheetRed, l10n::tr(u"Расход", u"Chiqim"),
                l10n::tr(u"Записать долг", u"Qarz yozish")};
    case AttachChoice::repayment:
        // In Uzbek this title equals that of income, "Kirim"; again only the hint differs.
        return {icons::plusCircle, ledgerSheetGreen, l10n::tr(u"Погащение", u"Kirim"),
                l10n::tr(u"Погасить долг", u"Qarz o'chirish")};
    case AttachChoice::income:
        return {icons::localShipping, chatsheet::accentTextColor, l10n::tr(u"Приход", u"Kirim"), {}};
    case AttachChoice::expense: return {ledgerSheetBanknotes, ledgerSheetGreen, l10n::tr(u"Расход", u"Chiqim"), {}};
    }
    // Reached for a value no case names: glyph 0, empty texts and a null colour function, for
    // which ChatChoiceRow paints in the title colour.
    return {};
}

// ---- ChatChoiceRow ----

ChatChoiceRow::ChatChoiceRow(char16_t glyph, std::function<QColor()> color, QString title, QString hint,
                             QWidget* parent)
    : QAbstractButton(parent),
      glyph_(glyph),
      color_(std::move(color)),
      title_(std::move(title)),
      hint_(std::move(hint)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Derives the button text and accessible name in one place. The parameters are by value, so
    // passing the members copies them before they are assigned again.
    setTexts(title_, hint_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Changes the texts in place, so a row keeps its focus and hover state through a language switch.
void ChatChoiceRow::setTexts(QString title, QString hint) {
    title_ = std::move(title);
    hint_ = std::move(hint);
    setText(title_);
    // A screen reader gets both lines as one name, for example "Расход, Записать долг"; with no
    // hint there is no trailing comma.
    setAccessibleName(hint_.isEmpty() ? title_ : title_ + u", "_s + hint_);
    // setText does nothing when the title is unchanged, so a new hint alone would not show without
    // this.
    update();
}

// With the Fixed vertical policy this height is also the greatest one: a row grows in width only.
QSize ChatChoiceRow::sizeHint() const { return {240, minHeight}; }
QSize ChatChoiceRow::minimumSizeHint() const { return {120, minHeight}; }

void ChatChoiceRow::enterEvent(QEnterEvent* event) {
    // The row paints itself, so it keeps its own hover flag and must ask for a repaint at both
    // ends of the hover.
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChatChoiceRow::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ChatChoiceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover, keyboard focus and press share one background; a press only makes it stronger, 0.18
    // against 0.1.
    if (hover_ || hasFocus() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(chatsheet::mutedColor(), isDown() ? 0.18 : 0.1));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const QColor ink = color_ ? color_() : chatsheet::titleColor();
    // Without the icon font the glyph is left out, but the text still starts at 52, so titles keep
    // their column.
    if (theme::hasIconFont()) {
        p.setFont(theme::iconFont(24));
        p.setPen(ink);
        p.drawText(QRectF(8, 0, 32, height()), Qt::AlignCenter, QString(QChar(glyph_)));
    }
    const qreal x = 52;
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    QFont hintFont = font();
    hintFont.setPixelSize(12);
    const QFontMetrics tm(titleFont);
    const QFontMetrics hm(hintFont);
    // 52 px are kept on the left and 8 on the right: a 240 px row leaves 180 for text. Below 60 px
    // the result would be negative, hence the clamp.
    const int textWidth = std::max(0, width() - int(x) - 8);
    // Title and hint are centred as one block. With line heights of 18 and 15 the block is 18 + 2
    // + 15 = 35, so in a 56 px row y is 10 and the hint starts at 30.
    const int total = tm.height() + (hint_.isEmpty() ? 0 : 2 + hm.height());
    int y = (height() - total) / 2;
    p.setFont(titleFont);
    p.setPen(chatsheet::titleColor());
    p.drawText(QRect(int(x), y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title_, Qt::ElideRight, textWidth));
    if (!hint_.isEmpty()) {
        y += tm.height() + 2;
        p.setFont(hintFont);
        p.setPen(chatsheet::mutedColor());
        p.drawText(QRect(int(x), y, textWidth, hm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   hm.elidedText(hint_, Qt::ElideRight, textWidth));
    }
}

// ---- LedgerSheet ----

LedgerSheet::LedgerSheet(QList<AttachChoice> choices, QWidget* parent) : QWidget(parent), choices_(std::move(choices)) {
    setObjectName(u"ledgerSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Rows are appended in the order of choices_, one for each; changeEvent pairs them by index
    // and relies on that.
    for (AttachChoice choice : choices_) {
        const ChatLedgerLook look = chatLedgerLook(choice);
        auto* row = new ChatChoiceRow(look.glyph, look.color, look.title, look.hint, this);
        row->setObjectName(u"ledgerChoice_"_s + QString::number(int(choice)));
        // choice is captured by value because the loop variable is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, choice] {
            // Emitted before the dialog is told to close, so listeners hear of the choice while
            // the sheet is still there.
            emit chosen(choice);
            closeDialogOf(this, int(choice));
        });
        column->addWidget(row);
        rows_.append(row);
    }
}

void LedgerSheet::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    // Only the texts depend on the language, so the rows are kept and the glyph and colour of the
    // new look are dropped.
    for (qsizetype i = 0; i < rows_.size() && i < choices_.size(); ++i) {
        ChatLedgerLook look = chatLedgerLook(choices_[i]);
        rows_[i]->setTexts(std::move(look.title), std::move(look.hint));
    }
}

// ---- ChatLedgerTab ----

ChatLedgerTab::ChatLedgerTab(QString mode, QWidget* parent) : QAbstractButton(parent), mode_(std::move(mode)) {
    // Being checkable, the button flips its own checked state on a click, before clicked is
    // emitted; ModeLedgerSheet corrects that in its handler.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(u"ledgerTab_"_s + mode_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    retranslate();
}

void ChatLedgerTab::retranslate() {
    // Any mode other than "client" is labelled as the supplier.
    setText(mode_ == u"client" ? l10n::tr(u"Клиент", u"Mijoz") : l10n::tr(u"Поставщик", u"Ta'minotchi"));
    setAccessibleName(text());
    update();
}

void ChatLedgerTab::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// The circle takes 4 to 36 and the label starts at 40, which leaves 24 px of the 64 for a 12 px
// font.
QSize ChatLedgerTab::sizeHint() const { return {120, 64}; }

void ChatLedgerTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    // Centred across the width: at 120 px it spans 44 to 76.
    const QRectF circle(width() / 2.0 - 16, 4, 32, 32);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(chatsheet::accentColor());
        p.drawEllipse(circle);
    }
    const QColor ink = selected ? chatsheet::accentTextColor() : chatsheet::mutedColor();
    if (theme::hasIconFont()) {
        p.setFont(theme::iconFont(18));
        // On the filled circle the glyph is white, while the label below keeps the accent ink.
        p.setPen(selected ? QColor(Qt::white) : ink);
        p.drawText(circle, Qt::AlignCenter, QString(QChar(mode_ == u"client" ? icons::person : icons::localShipping)));
    }
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(0, 40, width(), height() - 40), Qt::AlignHCenter | Qt::AlignTop, text());
    if (hasFocus()) {
        p.setPen(QPen(chatsheet::accentTextColor(), 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by 1 px so that the 1.5 px pen, half of it outside the path, is not cut off at the
        // widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

// ---- ModeLedgerSheet ----

ModeLedgerSheet::ModeLedgerSheet(QString mode, ChoicesFor choicesFor, ModeChanged onModeChanged, QWidget* parent)
    : QWidget(parent),
      mode_(std::move(mode)),
      choicesFor_(std::move(choicesFor)),
      onModeChanged_(std::move(onModeChanged)) {
    setObjectName(u"modeLedgerSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // A layout of its own for the part render() replaces, so the list changes above the divider
    // and the tabs stay where they are.
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body_);
    QFrame* divider = dividerLine(this);
    divider->setObjectName(u"ledgerDivider"_s);
    column->addWidget(divider);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    client_ = new ChatLedgerTab(u"client"_s, this);
    supplier_ = new ChatLedgerTab(u"supplier"_s, this);
    for (ChatLedgerTab* t : {client_, supplier_}) {
        tabs->addWidget(t, 1);
        connect(t, &QAbstractButton::clicked, this, [this, t] {
            // The click has already flipped the tab. Tapping the current one would leave it
            // unchecked, and switchTo returns early without a render, so the state is put right
            // here.
            t->setChecked(t->mode() == mode_);
            switchTo(t->mode());
        });
    }
    column->addLayout(tabs);
    // Must follow the creation of the tabs and body_, which render() uses without a null check.
    render();
}

ChatLedgerTab* ModeLedgerSheet::tab(const QString& mode) const { return mode == u"client" ? client_ : supplier_; }

void ModeLedgerSheet::switchTo(const QString& mode) {
    // The same mode again neither rebuilds the list nor calls the callback, so no needless mode
    // change is sent.
    if (mode == mode_) return;
    // Set before render(), which takes both the rows and the checked tab from mode_.
    mode_ = mode;
    render();
    if (!onModeChanged_) return;
    // The sheet stays open; the conversation behind it follows. Its end is not waited for here:
    // the sheet has nothing to do after it.
    spawn(onModeChanged_(mode_), this);
}

void ModeLedgerSheet::render() {
    // A tapped tab may be what led here; the old list goes later, out of sight now.
    for (QWidget* old : std::initializer_list<QWidget*>{list_, empty_})
        if (old) {
            // deleteLater leaves the widget in the layout until the event loop runs; hidden, it
            // takes no room beside its replacement.
            old->hide();
            old->deleteLater();
        }
    // Both are cleared so that afterwards exactly one of them is set, the one on show.
    list_ = nullptr;
    empty_ = nullptr;
    // A missing callback counts as no choices and leads to the note.
    const QList<AttachChoice> choices = choicesFor_ ? choicesFor_(mode_) : QList<AttachChoice>{};
    if (choices.isEmpty()) {
        empty_ = chatsheet::label(l10n::tr(u"Доступ к чатам отключён", u"Chatlardan foydalanish ruxsati o'chirildi"),
                                  chatsheet::mutedColor(), 14, 400, this);
        empty_->setObjectName(u"ledgerNoAccess"_s);
        empty_->setAlignment(Qt::AlignCenter);
        empty_->setWordWrap(true);
        empty_->setMinimumHeight(ChatChoiceRow::minHeight);
        body_->addWidget(empty_);
    } else {
        list_ = new LedgerSheet(choices, this);
        body_->addWidget(list_);
    }
    // Both tabs are set by hand, as nothing here groups them. A mode that is neither name would
    // leave both unchecked.
    client_->setChecked(mode_ == u"client");
    supplier_->setChecked(mode_ == u"supplier");
}

void ModeLedgerSheet::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The note's text is fixed when it is made, so it needs a rebuild. The callback is not called,
    // since the mode stays the same.
    if (event->type() == QEvent::LanguageChange) render();
}

// ---- Showing ----

namespace {
// Turns a dialog's result into a choice. An invalid QVariant, a value that is no number and a
// number out of range all become nullopt.
std::optional<AttachChoice> ledgerSheetChoiceOf(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    const int n = value.toInt(&ok);
    // Takes sale as the lowest enum value and expense as the highest; a value added outside them
    // would be read as no choice.
    if (!ok || n < int(AttachChoice::sale) || n > int(AttachChoice::expense)) return std::nullopt;
    return AttachChoice(n);
}
}  // namespace

// context is used only before the await, so it may go away while the sheet is open.
QCoro::Task<std::optional<AttachChoice>> showLedgerSheet(QWidget* context, QList<AttachChoice> choices) {
    auto showing = showChatSheet(context, new LedgerSheet(std::move(choices)), chatSheetLedgerWidth);
    const QVariant value = co_await std::move(showing);
    co_return ledgerSheetChoiceOf(value);
}

// The result comes from the LedgerSheet nested inside, whose rows close the dialog; switching tabs
// does not end this task.
QCoro::Task<std::optional<AttachChoice>> showModeLedgerSheet(QWidget* context, QString mode,
                                                             ModeLedgerSheet::ChoicesFor choicesFor,
                                                             ModeLedgerSheet::ModeChanged onModeChanged) {
    auto* sheet = new ModeLedgerSheet(std::move(mode), std::move(choicesFor), std::move(onModeChanged));
    auto showing = showChatSheet(context, sheet, chatSheetLedgerWidth);
    const QVariant value = co_await std::move(showing);
    co_return ledgerSheetChoiceOf(value);
}

ChatCounterparty chatCounterpartyFor(const ShopChatSummary& summary, const QString& mode,
                                     const ChatCounterparty& fallback) {
    // Built in layers: the fallback first, then each field the summary has, then the direction of
    // the mode. A summary with client 11 and an active supplier direction 22 gives 22 for
    // "supplier", under the summary's name.
    ChatCounterparty out = fallback;
    if (summary.counterpartyType) out.type = *summary.counterpartyType;
    if (summary.counterpartyId) out.id = *summary.counterpartyId;
    if (!summary.name.isEmpty()) out.name = summary.name;
    if (summary.isTwoWay())
        for (const ChatDirection& d : summary.directions)
            if (d.isActive() && d.partnerRole == mode) {
                out.type = d.counterpartyType.isEmpty() ? d.partnerRole : d.counterpartyType;
                // Without an id the result is 0 and not the summary's id, which may belong to the
                // other role.
                out.id = d.counterpartyId.value_or(0);
                break;
            }
    return out;
}

QString chatModeOf(const ShopChatThreadState& thread) {
    if (thread.mode) return *thread.mode;
    if (thread.summary && thread.summary->mode) return *thread.summary->mode;
    if (thread.summary)
        for (const ChatDirection& d : thread.summary->directions)
            if (d.isActive()) return d.partnerRole;
    // Reached with no summary, or with one that has neither a mode nor an active direction.
    return u"client"_s;
}

QCoro::Task<void> runChatLedger(QWidget* context, ProviderContainer& container, qint64 chatId,
                                ChatCounterparty fallback) {
    // The context can be destroyed during any of the awaits; the QPointer then turns null. The
    // container has no such guard and must outlive the whole run.
    QPointer<QWidget> alive(context);
    // This reference is used only before the first await; later code reads the state anew.
    const ShopChatThreadState& thread = container.read(shopChatThreadProvider(chatId));
    // A copy, because it is needed after the awaits and inside choicesFor.
    const ShopChatSummary summary = thread.summary.value_or(ShopChatSummary{});
    const Capabilities capabilities = container.read(currentCapabilitiesProvider);
    ProviderContainer* c = &container;
    std::optional<AttachChoice> choice;
    if (summary.isTwoWay()) {
        // Captured by value, as the sheet calls this again at each render. Capabilities and
        // summary stay those of the opening; only the mode varies.
        auto choicesFor = [capabilities, summary, fallback](const QString& mode) {
            return ShopChatNavigator::ledgerChoices(capabilities, chatCounterpartyFor(summary, mode, fallback));
        };
        ModeLedgerSheet::ModeChanged onModeChanged = [c, chatId](QString mode) {
            return c->notifier(shopChatThreadProvider(chatId)).setMode(std::move(mode));
        };
        auto showing = showModeLedgerSheet(context, chatModeOf(thread), choicesFor, onModeChanged);
        choice = co_await std::move(showing);
    } else {
        // For a one-way chat chatCounterpartyFor does not look at the mode, so this value has no
        // effect on the ids.
        const QString mode = summary.counterpartyType.value_or(fallback.type);
        auto showing = showLedgerSheet(
            context, ShopChatNavigator::ledgerChoices(capabilities, chatCounterpartyFor(summary, mode, fallback)));
        choice = co_await std::move(showing);
    }
    // A dismissed sheet ends here with nothing to reload; a mode switched before the dismissal
    // stays switched.
    if (!choice || !alive) co_return;
    // The mode may have changed inside the sheet.
    const ShopChatThreadState& now = container.read(shopChatThreadProvider(chatId));
    const ChatCounterparty counterparty = chatCounterpartyFor(now.summary.value_or(summary), chatModeOf(now), fallback);
    auto opening = ShopChatNavigator::openForm(alive, container, *choice, counterparty);
    co_await std::move(opening);
    // Not every form names its record to the reload table (a supplier's do not): the balances
    // load again whatever the form was.
    invalidateChatBalances(container);
    // The balances do not depend on the context and are reloaded above in any case; the thread is
    // refreshed only while its view exists.
    if (!alive) co_return;
    auto refreshing = container.notifier(shopChatThreadProvider(chatId)).refresh();
    co_await std::move(refreshing);
}
