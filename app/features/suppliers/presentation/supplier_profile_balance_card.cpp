/*
 * Shows one supplier's balance and rebuilds its rows whenever a provider it listens to reports a
 * change. render() is the hub: it empties both flow rows through clear(), reads the providers,
 * then fills them with one column per listed currency, or with chips and the page currency's
 * totals. A tap writes the selected currency to the container and leaves the redraw to the
 * listeners. Changing the preferred currency goes through a question and a write in a coroutine,
 * which checks after the question and after the write that the card still exists. listed_ and
 * inColumns_ keep the last layout for the other methods.
 */
#include "features/suppliers/presentation/supplier_profile_balance_card.h"

#include "core/currency/currency_providers.h"
#include "core/currency/widgets/currency_dialogs.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/supplier_profile_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/long_press.h"
#include "shared/widgets/spinner.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The sign alone decides the tone: 250 gives positive, -0.5 gives danger and exactly 0 gives
// muted. A column whose summary has not arrived passes 0 and so comes out muted too.
QString profileBalanceTone(double balance) {
    if (balance > 0) return u"positive"_s;
    if (balance < 0) return u"danger"_s;
    return u"muted"_s;
}

QLabel* profileToned(const QString& role, const QString& tone, const QString& text, QWidget* parent) {
    QLabel* l = plainLabel(role, parent);
    setTone(l, tone);
    l->setText(text);
    return l;
}

// The pointer comes out of the AsyncValue, so render() keeps that value in a named local for as
// long as it uses the detail. Null means there is no detail to show.
const SupplierDetail* profileDetailOf(const AsyncValue<SupplierDetail>& value) { return value.valueIf(); }

}  // namespace

// The result keeps the shop's order, not that of the enabled list, and an enabled id the shop does
// not have adds nothing. With shop currencies 1, 2, 3, enabled ids {3} and page currency 1, the
// result is 1, 3.
QList<CurrencyInfo> supplierListedCurrencies(const QList<CurrencyInfo>& shopCurrencies,
                                             const std::optional<QList<qint64>>& enabledIds, qint64 pageCurrencyId) {
    // No list and an empty list both mean no restriction, so the whole shop list comes back.
    // Without this check an empty list would leave just the page currency.
    if (!enabledIds || enabledIds->isEmpty()) return shopCurrencies;
    QList<CurrencyInfo> out;
    for (const CurrencyInfo& c : shopCurrencies)
        if (enabledIds->contains(c.id) || c.id == pageCurrencyId) out << c;
    return out;
}

// The count comes first: one listed currency gives false even with both switches on, while two
// listed currencies with just the shop's switch on give true.
bool supplierBalanceInColumns(qsizetype listed, bool supplierMultiBalance, bool shopMultiBalance) {
    return listed >= 2 && (supplierMultiBalance || shopMultiBalance);
}

SupplierProfileBalanceCard::SupplierProfileBalanceCard(ProviderContainer& container, qint64 supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(supplierId) {
    setObjectName(u"supplierBalanceCard"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new CardFrame(this);
    outer->addWidget(card_);
    head_ = new QHBoxLayout;
    head_->setSpacing(8);
    chipsBox_ = new QWidget(card_);
    chipsRow_ = new FlowLayout(chipsBox_, 6, 6);
    chipsRow_->setContentsMargins(0, 0, 0, 0);
    head_->addWidget(chipsBox_, 1);
    gear_ = iconButton(icons::settings, u"balanceCurrencies"_s, card_);
    connect(gear_, &QToolButton::clicked, this, [this] { openCurrencies(); });
    head_->addWidget(gear_, 0, Qt::AlignRight | Qt::AlignTop);
    card_->body()->addLayout(head_);
    body_ = new QWidget(card_);
    bodyRow_ = new FlowLayout(body_, 12, 12);
    bodyRow_->setContentsMargins(0, 0, 0, 0);
    card_->body()->addWidget(body_);

    // One callback serves all six sources, since render() reads everything anew and does not care
    // which of them changed. The history is listened to in column mode as well, although it is
    // drawn in single mode, so that a switch of mode needs no new subscription.
    const auto again = [this] { render(); };
    subscriptions_ += container_.listen(supplierDetailProvider(supplierId_), again);
    subscriptions_ += container_.listen(supplierCurrencyIdProvider(supplierId_), again);
    subscriptions_ += container_.listen(shopCurrenciesProvider, again);
    subscriptions_ += container_.listen(currentShopInfoProvider, again);
    subscriptions_ += container_.listen(currentCapabilitiesProvider, again);
    subscriptions_ += container_.listen(supplierHistoryProvider(supplierId_), again);
    // The listeners report later changes; this first call draws whatever the providers already
    // hold, or hides the card when there is no detail yet.
    render();
}

SupplierProfileBalanceCard::~SupplierProfileBalanceCard() = default;

QList<qint64> SupplierProfileBalanceCard::listedIds() const {
    QList<qint64> ids;
    for (const CurrencyInfo& c : listed_) ids << c.id;
    return ids;
}

// Gives an empty list in column mode, so the amounts inside the columns are never taken for
// totals.
QStringList SupplierProfileBalanceCard::totalsTexts() const {
    QStringList out;
    if (inColumns_) return out;
    // The search also finds labels of an earlier render that still wait for deletion. clear() has
    // hidden their widgets, so the visibility test drops them and the current texts remain.
    // isVisibleTo(body_) asks about visibility relative to the body, which works even while the
    // card itself is not on screen.
    for (QLabel* l : body_->findChildren<QLabel*>())
        if (l->isVisibleTo(body_) && !l->text().isEmpty()) out << l->text();
    return out;
}

// Puts the card back to empty before each render: the summary listeners go first, then the lists
// behind chips() and columns(), then the widgets. Dropping the lists here keeps the accessors from
// handing out widgets that are about to be deleted.
void SupplierProfileBalanceCard::clear() {
    // Each column adds its own summary listener, so the old ones must go, or every render would
    // add another set and a single change would redraw the card several times.
    summarySubscriptions_.clear();
    chips_.clear();
    columns_.clear();
    // Later: a chip or column may be the sender of the click that brought us here.
    for (FlowLayout* row : {chipsRow_, bodyRow_}) {
        // takeAt() hands the layout item to the caller, which is why it is deleted here, apart
        // from its widget. Taking index 0 until null comes back empties the row without an index
        // that shifts.
        while (QLayoutItem* item = row->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // Hidden at once because the deletion waits for the event loop; otherwise the old
                // widgets would stay visible next to the new ones until then.
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
    }
}

// Runs the same way for the first draw, a provider change and a language change. It reads the
// state, decides between hidden, columns and single mode, and builds fresh widgets in the rows
// that clear() has emptied.
void SupplierProfileBalanceCard::render() {
    const AsyncValue<SupplierDetail> detailValue = container_.read(supplierDetailProvider(supplierId_));
    const SupplierDetail* detail = profileDetailOf(detailValue);
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // An owner passes without the permission. For anyone else the card stays hidden, even when the
    // detail is loaded.
    const bool allowed = caps.isOwner || caps.permissions.viewSupplierStatistics;
    clear();
    setVisible(detail && allowed);
    // clear() has already run, so nothing old is left in the hidden card, and emptying listed_
    // makes listedIds() agree with that.
    if (!detail || !allowed) {
        listed_.clear();
        return;
    }
    const QList<CurrencyInfo> shopCurrencies = container_.read(shopCurrenciesProvider).valueOr({});
    const qint64 page = container_.read(supplierCurrencyIdProvider(supplierId_));
    const AsyncValue<std::optional<ShopInfo>> shop = container_.read(currentShopInfoProvider);
    // Three conditions in turn: the shop info has loaded, there is a shop at all, and its switch
    // is on. While the shop info is loading the switch counts as off, so the card may begin in
    // single mode and change to columns later.
    const bool shopMulti = shop.hasValue() && shop.value() && shop.value()->showMultiBalanceInList;
    listed_ = supplierListedCurrencies(shopCurrencies, detail->enabledCurrencyIds, page);
    inColumns_ = supplierBalanceInColumns(listed_.size(), detail->showMultiBalance, shopMulti);
    // The gear depends on how many currencies the shop has, not on how many are listed. With three
    // in the shop and one listed it stays, which leaves a way to list more.
    gear_->setVisible(shopCurrencies.size() >= 2);
    gear_->setToolTip(suppliers_texts::profileCurrencies());

    if (inColumns_) {
        chipsBox_->hide();
        for (const CurrencyInfo& c : listed_) bodyRow_->addWidget(buildColumn(c, page, detail->preferredCurrencyId));
        return;
    }
    // A single listed currency gets a chip when the shop has others, to show which one the totals
    // are in. One listed out of one gives no chip, and neither does an empty list.
    const bool withChips = listed_.size() >= 2 || (listed_.size() == 1 && shopCurrencies.size() >= 2);
    chipsBox_->setVisible(withChips);
    if (withChips) {
        for (const CurrencyInfo& c : listed_) {
            const bool preferred = detail->preferredCurrencyId == c.id;
            auto* chip = new AppButton(AppButton::Variant::Chip, chipsBox_);
            chip->setObjectName(u"balanceChip_"_s + QString::number(c.id));
            chip->setCheckable(true);
            chip->setChecked(c.id == page);
            // A currency without a code shows its id: id 7 reads "7", or "★ 7" when it is the
            // preferred one.
            chip->setText((preferred ? u"★ "_s : QString()) + c.code.value_or(QString::number(c.id)));
            chip->setToolTip(suppliers_texts::profileChipTip());
            const qint64 id = c.id;
            connect(chip, &AppButton::clicked, this, [this, id] { pick(id); });
            watchPreferredGestures(chip, id);
            chipsRow_->addWidget(chip);
            chips_ << chip;
        }
    }
    buildTotals();
}

// Builds one currency's card from its own summary, keyed by currency and supplier. The caller puts
// it into the row; the method itself records it in columns_ and subscribes to the summary, so it
// must run after clear() within a render.
QWidget* SupplierProfileBalanceCard::buildColumn(const CurrencyInfo& currency, qint64 pageCurrency,
                                                 std::optional<qint64> preferred) {
    const SupplierCurrencyKey key{currency.id, supplierId_};
    summarySubscriptions_ += container_.listen(supplierSummaryProvider(key), [this] { render(); });
    const AsyncValue<SupplierSummary> summary = container_.read(supplierSummaryProvider(key));
    const SupplierSummary* s = summary.valueIf();
    // A missing summary counts as a balance of 0. The column then shows a zero amount and leaves
    // out the income and expense lines, with a spinner in the top row while the summary is
    // loading.
    const double balance = s ? s->balance : 0.0;
    auto* column = new CardFrame(body_);
    column->setObjectName(u"balanceColumn_"_s + QString::number(currency.id));
    column->setFixedWidth(210);
    column->setClickable(true);
    column->setProperty("tint", profileBalanceTone(balance));
    column->setProperty("current", currency.id == pageCurrency);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    if (preferred == currency.id) top->addWidget(profileToned(u"strong"_s, u"caution"_s, u"★"_s, column));
    QLabel* label = plainLabel(u"strong"_s, column);
    label->setText(currency.label());
    top->addWidget(label, 1);
    if (summary.isLoading()) top->addWidget(new Spinner(14, 2, {}, column));
    column->body()->addLayout(top);
    // The summary's own code wins, then the currency's, then an empty one, so the amount can be
    // formatted before the summary is in.
    const QString code = s && s->currencyCode ? *s->currencyCode : currency.code.value_or(QString());
    if (s) {
        column->body()->addWidget(
            profileToned(u"caption"_s, u"muted"_s,
                         suppliers_texts::profileIncome() + u": "_s + format::formatMoney(s->totalIncome), column));
        column->body()->addWidget(
            profileToned(u"caption"_s, u"muted"_s,
                         suppliers_texts::profileExpense() + u": "_s + format::formatMoney(s->totalExpense), column));
    }
    column->body()->addWidget(
        profileToned(u"heading"_s, profileBalanceTone(balance), format::formatMoney(balance, code), column));
    const qint64 id = currency.id;
    connect(column, &CardFrame::clicked, this, [this, id] { pick(id); });
    watchPreferredGestures(column, id);
    columns_ << column;
    return column;
}

// Fills the body in single mode from the page currency's history. A value is shown whenever there
// is one, even beside an error; without a value an error shows its message, and anything else
// shows the spinner.
void SupplierProfileBalanceCard::buildTotals() {
    const AsyncValue<SupplierHistory> history = container_.read(supplierHistoryProvider(supplierId_));
    if (const SupplierHistory* h = history.valueIf()) {
        const QString code = h->currencyCode.value_or(QString());
        const auto item = [this](const QString& label, const QString& amount, const QString& tone, bool large) {
            auto* w = new QWidget(body_);
            auto* row = new QHBoxLayout(w);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            row->addWidget(profileToned(u"secondary"_s, u"muted"_s, label + u":"_s, w));
            row->addWidget(profileToned(large ? u"heading"_s : u"emphasis"_s, tone, amount, w));
            bodyRow_->addWidget(w);
        };
        // The tones of income and expense are fixed, whatever the amounts; just the balance takes
        // its tone from its sign.
        item(suppliers_texts::profileIncome(), format::formatMoney(h->totalIncome, code), u"danger"_s, false);
        item(suppliers_texts::profileExpense(), format::formatMoney(h->totalExpense, code), u"positive"_s, false);
        item(suppliers_texts::profileBalance(), format::formatMoney(h->balance, code), profileBalanceTone(h->balance),
             true);
    } else if (history.hasError()) {
        bodyRow_->addWidget(profileToned(u"body"_s, u"danger"_s, history.error().message, body_));
    } else {
        bodyRow_->addWidget(new Spinner(18, 2, {}, body_));
    }
}

void SupplierProfileBalanceCard::pick(qint64 currencyId) {
    container_.notifier(supplierSelectedCurrencyProvider(supplierId_)).set(currencyId);
}

// Gives a chip or a column both ways to change the preferred currency. The id is stored as a
// property on the widget because the shared event filter has just the watched object to tell it
// which currency was meant.
void SupplierProfileBalanceCard::watchPreferredGestures(QWidget* target, qint64 currencyId) {
    target->setProperty("balanceCurrency", currencyId);
    target->installEventFilter(this);
    auto* press = new LongPress(container_.clock(), target);
    connect(press, &LongPress::held, this, [this, currencyId] { togglePreferred(currencyId); });
}

bool SupplierProfileBalanceCard::eventFilter(QObject* watched, QEvent* event) {
    // The property test keeps the filter to widgets prepared by watchPreferredGestures().
    // Returning true ends the event there, so no parent gets the same right click.
    if (event->type() == QEvent::ContextMenu && watched->property("balanceCurrency").isValid()) {
        const qint64 id = watched->property("balanceCurrency").toLongLong();
        // Queued: the gesture's widget goes away when the card renders again.
        QMetaObject::invokeMethod(
            this, [this, id] { togglePreferred(id); }, Qt::QueuedConnection);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Setting and removing share one path: the id that is already preferred is sent as no currency,
// and another id as itself. If 5 is preferred, toggling 5 sends an empty id and toggling 8 sends
// 8. Without a loaded detail nothing happens.
void SupplierProfileBalanceCard::togglePreferred(qint64 currencyId) {
    const SupplierDetail* detail = nullptr;
    const AsyncValue<SupplierDetail> value = container_.read(supplierDetailProvider(supplierId_));
    detail = value.valueIf();
    if (!detail) return;
    QString code = QString::number(currencyId);
    for (const CurrencyInfo& c : listed_)
        if (c.id == currencyId && c.code) code = *c.code;
    const bool removing = detail->preferredCurrencyId == currencyId;
    // The change carries the supplier's present name, phone and address along with the currency; a
    // missing name or phone goes as an empty string.
    SupplierPreferredCurrencyChange change{.supplierId = supplierId_,
                                           .name = detail->name.value_or(QString()),
                                           .phone = detail->phoneNumber.value_or(QString()),
                                           .address = detail->address,
                                           .currencyId = removing ? std::nullopt : std::optional<qint64>(currencyId)};
    QPointer<SupplierProfileBalanceCard> self(this);
    ProviderContainer* c = &container_;
    const QString title =
        removing ? suppliers_texts::profileUnsetPreferred() : suppliers_texts::profileSetPreferred(code);
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the lambda object, which is gone once
    // this method returns and the coroutine is still waiting.
    auto run = [](auto self, auto c, auto title, auto change) -> QCoro::Task<void> {
        const bool yes = co_await confirm(self, title, suppliers_texts::profilePreferredNote());
        // The card may have been destroyed while the question was open, so self is tested before
        // anything is written.
        if (!yes || !self) co_return;
        const SupplierProfileOutcome outcome = co_await setSupplierPreferredCurrency(*c, std::move(change));
        if (self && !outcome.done() && outcome.failure) showError(self, outcome.failure->message);
    };
    spawn(run(self, c, title, std::move(change)), this);
}

// The dialog starts from the currencies now listed, not from the detail's enabled list. When that
// list is empty, it therefore receives all of the shop's currencies.
void SupplierProfileBalanceCard::openCurrencies() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const qint64 shopId = container_.read(supplierShopIdProvider);
    QPointer<SupplierProfileBalanceCard> self(this);
    ProviderContainer* c = &container_;
    auto run = [](auto self, auto c, QList<qint64> ids, bool owner, qint64 supplierId,
                  qint64 shopId) -> QCoro::Task<void> {
        auto dialog = showPartyCurrenciesDialog(self, *c, std::move(ids), owner, supplierId, u"supplier"_s, shopId);
        const std::optional<PartyCurrencies> changed = co_await std::move(dialog);
        if (!changed && !self) co_return;
        c->invalidate(supplierDetailProvider(supplierId));
        c->invalidate(suppliersListProvider);
    };
    spawn(run(self, c, listedIds(), caps.isOwner, supplierId_, shopId), this);
}

// The texts are set while the widgets are built, so a new language needs a full render and not a
// separate pass over the labels.
void SupplierProfileBalanceCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}
