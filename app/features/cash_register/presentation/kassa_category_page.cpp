/*
 * Shows one income or expense category: a header with edit and delete, summary cards, and a paged
 * table of its entries. Permissions, filter, currencies and the entries of the current page are
 * watched, and a change in them leads to render(), which reads them afresh and fills the widgets.
 * The share handed in by the opener supplies the title and the cards; an edit updates only this
 * page's copy of it. Editing and deleting run as coroutines that share busy_, so one excludes the
 * other, and a successful delete leaves the page with the result true.
 */
#include "features/cash_register/presentation/kassa_category_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/kassa_dialogs.h"
#include "features/cash_register/presentation/widgets/kassa_kpi_card.h"
#include "features/cash_register/presentation/widgets/kassa_page_header.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "features/cash_register/presentation/widgets/kassa_transactions_table.h"
#include "router/navigator.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// A filled circle.
constexpr char16_t kassaLensGlyph = 0xe3fa;
}  // namespace

KassaCategoryPage::KassaCategoryPage(ProviderContainer& container, bool incomes, qint64 categoryId,
                                     std::optional<KassaCategoryShare> share, QWidget* parent)
    : QWidget(parent), container_(container), incomes_(incomes), categoryId_(categoryId), share_(std::move(share)) {
    setObjectName(u"kassaCategoryPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    header_ = new KassaPageHeader(container_, this);
    edit_ = new AppButton(QString(), AppButton::Variant::Outlined, header_);
    edit_->setObjectName(u"categoryEdit"_s);
    edit_->setIcon(glyphIcon(icons::edit, AppColors::primaryColor()));
    connect(edit_, &QPushButton::clicked, this, &KassaCategoryPage::edit);
    header_->addAction(edit_);
    delete_ = new AppButton(QString(), AppButton::Variant::Outlined, header_);
    delete_->setObjectName(u"categoryDelete"_s);
    delete_->setIcon(glyphIcon(icons::deleteOutline, AppColors::errorColor()));
    setTone(delete_, u"dangerOutline"_s);
    connect(delete_, &QPushButton::clicked, this, &KassaCategoryPage::remove);
    header_->addAction(delete_);
    column->addWidget(header_);

    cardsRow_ = new QWidget(this);
    cardsRow_->setObjectName(u"categoryCards"_s);
    auto* cards = new QHBoxLayout(cardsRow_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    // The order here, and in the names below, must match the indexes amountCard, shareCard and
    // transactionsCard, through which the cards get their values and labels.
    const char16_t cardIcons[] = {kassaLensGlyph, kassaglyphs::pieChart, icons::receipt};
    const char16_t* names[] = {u"categoryAmount", u"categoryShare", u"categoryTransactions"};
    for (int i = 0; i < 3; ++i) {
        cards_[i] = new KassaKpiCard(cardIcons[i], cardsRow_);
        cards_[i]->setObjectName(QString::fromUtf16(names[i]));
        cards->addWidget(cards_[i], 1);
    }
    column->addWidget(cardsRow_);

    table_ = new KassaTransactionsTable(incomes_, this);
    connect(table_, &KassaTransactionsTable::opened, this,
            [this](const KassaTransaction& e) { spawn(showKassaEntryDetail(this, container_, incomes_, e.id), this); });
    connect(table_, &KassaTransactionsTable::retryRequested, this, [this] {
        // Drops only the page of entries now on show. Its key must equal the one listenEntries()
        // subscribed to, or the retry would reload something nobody is watching.
        container_.invalidate(kassaCategoryTransactionsProvider({categoryId_, incomes_, page_}));
    });
    connect(table_, &KassaTransactionsTable::pageRequested, this, [this](int page) {
        // page_ goes first, because listenEntries() builds the provider's key from it.
        page_ = page;
        listenEntries();
    });
    column->addWidget(table_, 1);

    subscriptions_ += container_.listen(kassaPermsProvider, [this] { render(); });
    subscriptions_ += container_.listen(kassaFilterProvider, [this] { render(); });
    subscriptions_ += container_.listen(currenciesProvider, [this] { render(); });
    // Both calls end in render(), which touches the header, the buttons, the cards and the table,
    // so they have to come after all of these are built.
    retranslate();
    listenEntries();
}

KassaCategoryPage::~KassaCategoryPage() = default;

// Moves the subscription to the entries of the current page_. The new one is taken before the
// assignment releases the old, so with an unchanged key the provider is never left without a
// listener in between. The closing render() shows the state of the new key at once instead of
// waiting for its next change.
void KassaCategoryPage::listenEntries() {
    Subscription next =
        container_.listen(kassaCategoryTransactionsProvider({categoryId_, incomes_, page_}), [this] { render(); });
    entries_ = std::move(next);
    render();
}

// Empty while the currencies are not loaded, when the filter's id is not among them, or when the
// currency has no code. The listener on the currencies fills the text in later.
QString KassaCategoryPage::currencyText() const {
    const AsyncValue<QList<Currency>> currencies = container_.read(currenciesProvider);
    const qint64 id = container_.read(kassaFilterProvider).currencyId;
    if (const QList<Currency>* list = currencies.valueIf())
        for (const Currency& c : *list)
            if (c.id == id) return c.code.value_or(QString());
    return {};
}

void KassaCategoryPage::render() {
    const KassaPermissions perms = container_.read(kassaPermsProvider);
    // An owner needs no separate right. For others only the right of this page's kind counts: on
    // an incomes page the right to edit expense categories shows nothing.
    edit_->setVisible(perms.isOwner || (incomes_ ? perms.editIncomeCategory : perms.editExpenseCategory));
    delete_->setVisible(perms.isOwner || (incomes_ ? perms.deleteIncomeCategory : perms.deleteExpenseCategory));
    header_->setTitle(share_ && !share_->name.isEmpty() ? share_->name : cash_register_texts::category());

    const AsyncValue<KassaPage> entries =
        container_.read(kassaCategoryTransactionsProvider({categoryId_, incomes_, page_}));
    table_->setValue(entries);
    // Without a share there is nothing to put on the cards, so the row is hidden and the rest
    // skipped. The table has its value by then and works either way.
    cardsRow_->setVisible(share_.has_value());
    if (!share_) return;
    const QColor kind = kassaAmountColor(incomes_);
    cards_[amountCard]->setValue(format::formatMoney(share_->amount, currencyText()), kind);
    cards_[shareCard]->setValue(QString::number(share_->percent) + u'%', parseHexColor(share_->color, kind.rgba()));
    const KassaPage* loaded = entries.valueIf();
    // The count comes with the loaded entries, so its card stays hidden while there are none, for
    // instance during the first load or after it fails.
    cards_[transactionsCard]->setVisible(loaded != nullptr);
    if (loaded) cards_[transactionsCard]->setValue(QString::number(loaded->total), AppColors::primaryColor());
}

void KassaCategoryPage::edit() {
    if (!busy_) spawn(runEdit(this), this);
}

void KassaCategoryPage::remove() {
    if (!busy_) spawn(runDelete(this), this);
}

// Static and given a QPointer, because the page can be destroyed while the dialog is open. self
// must be checked after each co_await before it is touched.
QCoro::Task<void> KassaCategoryPage::runEdit(QPointer<KassaCategoryPage> self) {
    self->busy_ = true;
    // A page opened without a share starts from a bare one with an empty name. The page's own
    // categoryId is put in either way, so the copy kept after the save carries the id that was
    // edited.
    const KassaCategoryShare old =
        self->share_.value_or(KassaCategoryShare{.categoryId = self->categoryId_, .name = QString()})
            .withId(self->categoryId_);
    const KassaCategory editing{self->categoryId_, old.name, old.color};
    auto dialog = showKassaCategoryDialog(self, self->container_, self->incomes_, editing);
    const std::optional<KassaCategory> saved = co_await std::move(dialog);
    if (!self) co_return;
    self->busy_ = false;
    if (!saved) co_return;
    // Starts from the old share, so the amount and the percent survive. An empty name or a missing
    // colour in the answer leaves the old one in place.
    KassaCategoryShare next = old;
    if (!saved->name.isEmpty()) next.name = saved->name;
    if (saved->color) next.color = *saved->color;
    self->share_ = next;
    self->render();
}

QCoro::Task<void> KassaCategoryPage::runDelete(QPointer<KassaCategoryPage> self) {
    self->busy_ = true;
    auto asking = confirm(self, cash_register_texts::deleteCategoryTitle(),
                          cash_register_texts::deleteCategoryMessage(), cash_register_texts::yesDelete(), true);
    const bool confirmed = co_await std::move(asking);
    if (!self) co_return;
    // Released here so that both ways out below leave the buttons working. Nothing is awaited
    // before it is set again, so no click can get in between the question and the request.
    self->busy_ = false;
    if (!confirmed || self->container_.read(kassaShopIdProvider) == 0) co_return;
    self->busy_ = true;
    ProviderContainer& container = self->container_;
    auto deleting = withLoading(self.data(), deleteKassaCategory(container, self->categoryId_, self->incomes_));
    const ApiResult<Unit> result = co_await std::move(deleting);
    if (!self) co_return;
    self->busy_ = false;
    if (result.isFailure()) {
        // A refusal the service gave no words for reads as this page's own.
        const QString message = result.failure().message;
        const bool unexplained = message.isEmpty() || message == ApiFailure::genericMessage();
        showError(self, unexplained ? cash_register_texts::categoryNotDeleted() : message);
        co_return;
    }
    // Shown before the page is popped, as the page is the widget the message hangs on. The true
    // tells the opener that the category is gone; with nothing beneath to return to, the page
    // stays.
    showSuccess(self, cash_register_texts::categoryDeleted());
    Navigator& nav = container.read(navigatorProvider);
    if (nav.canPop()) nav.popWith(true);
}

void KassaCategoryPage::retranslate() {
    header_->setSubtitle(incomes_ ? cash_register_texts::incomes() : cash_register_texts::expenses());
    edit_->setText(cash_register_texts::edit());
    delete_->setText(cash_register_texts::remove());
    cards_[amountCard]->setLabel(cash_register_texts::amount());
    cards_[shareCard]->setLabel(cash_register_texts::share());
    cards_[transactionsCard]->setLabel(cash_register_texts::transactions());
    // Needed because the title's fallback word is translated in render() and not here.
    render();
}

void KassaCategoryPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setCompact(height() < compactBelowHeight);
}

// Called on every resize, so it does nothing unless the mode flips. The cast below relies on the
// constructor having installed a QVBoxLayout.
void KassaCategoryPage::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(compact ? 16 : 24, compact ? 8 : 20, compact ? 16 : 24, compact ? 8 : 20);
    column->setSpacing(compact ? 6 : 14);
    for (AppButton* b : {edit_, delete_}) {
        // An empty QVariant removes the dynamic property and so restores the ordinary look. Qt
        // does not reapply style rules when such a property changes, hence the repolish.
        b->setProperty("role", compact ? QVariant(u"compactButton"_s) : QVariant());
        repolish(b);
    }
    for (KassaKpiCard* card : cards_) card->setCompact(compact);
    table_->setCompact(compact);
}

void KassaCategoryPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
