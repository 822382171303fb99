/*
 * Shows the confirmations of one tab, with paging for past ones, and lets the user accept or clear
 * the waiting ones in a batch. Data comes from container providers: their listeners call render(),
 * which reads the current values and sets the buttons, tabs and the visible stack page from them.
 * The waiting list is listened to for the page's whole life, whereas the other tabs share one
 * subscription that watchHistory() moves whenever tab_ or page_ changes. Batches run as coroutines
 * that ask first, hold busy_ while they work, then invalidate the data and render again.
 * ConfirmationGrid keeps unchanged cards between renders.
 */
#include "features/transaction_confirmation/presentation/confirmations_page.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/transaction_confirmation/presentation/confirmation_item_card.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int confirmationGridGap = 12;
// In the order the chips are shown. The strings serve as chip keys and, except for pending, as the
// status asked from confirmationsByStatusProvider.
const QStringList confirmationTabs{u"pending"_s, u"accepted"_s, u"rejected"_s, u"all"_s};

// Returns 0 when no shop is selected.
qint64 confirmationsPageShopId(ProviderContainer& container) {
    const std::optional<UserShop> shop = container.read(selectedShopProvider);
    return shop ? shop->id : 0;
}

// Joins id and status, as in "7-pending", with "null" for a missing part. Confirmations without an
// id can therefore share a key, which setConfirmations() has to allow for.
QString confirmationCardKey(const TransactionConfirmation& c) {
    return (c.id ? QString::number(*c.id) : u"null"_s) + u'-' + c.status.value_or(u"null"_s);
}

}  // namespace

// ---- The grid ----

ConfirmationGrid::ConfirmationGrid(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"confirmationGrid"_s);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(confirmationGridGap);
    grid_->setVerticalSpacing(confirmationGridGap);
}

// The limits themselves belong to the smaller count: 700 gives one column and 701 two, 1100 gives
// two and 1101 three.
int ConfirmationGrid::columnsFor(int width) {
    if (width > 1100) return 3;
    if (width > 700) return 2;
    return 1;
}

// Reuses the cards whose confirmation has not changed, so a render with the same data builds
// nothing. Old cards are collected by key, then taken out one by one in the order of the new
// items; what is left over is deleted. Deletion goes through deleteLater(), so a card that is
// still handling an event is not destroyed under it.
void ConfirmationGrid::setConfirmations(const QList<TransactionConfirmation>& items, bool showStatus) {
    QHash<QString, ConfirmationItemCard*> old;
    for (ConfirmationItemCard* card : std::as_const(cards_)) {
        grid_->removeWidget(card);
        const QString key = confirmationCardKey(card->confirmation());
        // The status pill belongs to the card: a card of the other kind is built anew.
        if (showStatus == showStatus_ && !old.contains(key))
            old.insert(key, card);
        else
            card->deleteLater();
    }
    showStatus_ = showStatus;
    cards_.clear();
    for (const TransactionConfirmation& c : items) {
        // take() removes the entry, so two items with the same key cannot end up with the same
        // card: the second finds null and gets a new one.
        ConfirmationItemCard* card = old.take(confirmationCardKey(c));
        // The key covers just id and status. If another field differs, the card would show old
        // data, so it is replaced.
        if (card && card->confirmation() != c) {
            card->deleteLater();
            card = nullptr;
        }
        if (!card) card = new ConfirmationItemCard(container_, c, showStatus, {}, this);
        cards_ << card;
    }
    for (ConfirmationItemCard* card : std::as_const(old)) card->deleteLater();
    place();
}

// Lays out cards_ again for the current width. It runs after a change of the list and when a
// resize crosses a column limit; in the first case the cards are not in the layout yet and
// removeWidget() does nothing.
void ConfirmationGrid::place() {
    for (ConfirmationItemCard* card : std::as_const(cards_)) grid_->removeWidget(card);
    // Clears all three possible columns first. Going from three columns to two would otherwise
    // leave the third with its stretch, and it would go on taking a share of the width.
    for (int c = 0; c < 3; ++c) grid_->setColumnStretch(c, 0);
    columns_ = columnsFor(width());
    for (int i = 0; i < cards_.size(); ++i) {
        // Fills row by row: with three columns, card 4 goes to row 1, column 1.
        grid_->addWidget(cards_[i], i / columns_, i % columns_, Qt::AlignTop);
        // A child created after its parent became visible stays hidden until it is shown.
        cards_[i]->show();
    }
    // Equal columns: each card (width − 12 × (columns − 1)) / columns wide.
    for (int c = 0; c < columns_; ++c) grid_->setColumnStretch(c, 1);
    // Rounds up to the index of the first row without cards and gives it stretch. Seven cards in
    // three columns give (7 + 2) / 3 = 3, the row below rows 0 to 2.
    grid_->setRowStretch(int((cards_.size() + columns_ - 1) / columns_), 1);
}

void ConfirmationGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Within the same column count the layout adjusts the card widths by itself, so nothing is
    // placed again.
    if (columnsFor(width()) != columns_) place();
}

// ---- The page ----

ConfirmationsPage::ConfirmationsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"confirmationsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    title_ = plainLabel({}, this);
    title_->setObjectName(u"confirmationsTitle"_s);
    title_->setFont(theme::uiFont(24, QFont::DemiBold));
    header->addWidget(title_, 1);
    busyMark_ = new Spinner(20, 2.5, {}, this);
    busyMark_->setObjectName(u"confirmationsBusy"_s);
    busyMark_->hide();
    header->addWidget(busyMark_);
    clearAll_ = new AppButton(QString(), AppButton::Variant::Outlined, this);
    clearAll_->setObjectName(u"confirmationsClearAll"_s);
    setTone(clearAll_, u"dangerOutline"_s);
    clearAll_->setIcon(glyphIcon(icons::clearAll, AppColors::errorColor(), 18));
    header->addWidget(clearAll_);
    acceptAll_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    acceptAll_->setObjectName(u"confirmationsAcceptAll"_s);
    acceptAll_->setIcon(glyphIcon(icons::doneAll, QColor(Qt::white), 18));
    header->addWidget(acceptAll_);
    refresh_ = iconButton(icons::refresh, u"confirmationsRefresh"_s, this);
    header->addWidget(refresh_);
    // As tall with the batch buttons as without: the tabs stay where they are.
    header->addStrut(acceptAll_->sizeHint().height());
    column->addLayout(header);
    connect(clearAll_, &QPushButton::clicked, this, [this] { clearAll(); });
    connect(acceptAll_, &QPushButton::clicked, this, [this] { acceptAll(); });
    connect(refresh_, &QToolButton::clicked, this, [this] { invalidateAfterConfirmation(container_); });

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const QString& tab : confirmationTabs) {
        auto* chip = new AppButton(AppButton::Variant::Chip, this);
        chip->setObjectName(u"confirmationsTab_"_s + tab);
        chip->setCheckable(true);
        chips_.insert(tab, chip);
        chips->addWidget(chip);
        // A click also toggles the checkable chip, so a click on the current tab would uncheck it.
        // render(), called at the end of selectTab(), sets the checks back from tab_.
        connect(chip, &QPushButton::clicked, this, [this, tab] { selectTab(tab); });
    }
    chips->addStretch(1);
    column->addLayout(chips);

    reloading_ = new ProgressLine(3, this);
    reloading_->setObjectName(u"confirmationsReloading"_s);
    reloading_->hide();
    column->addWidget(reloading_);

    stack_ = new QStackedWidget(this);
    loading_ = new QWidget(stack_);
    auto* spin = new QVBoxLayout(loading_);
    spin->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    error_ = new ErrorView(QString(), {}, stack_);
    empty_ = new EmptyState(icons::factCheck, QString(), QString(), stack_);
    content_ = new QWidget(stack_);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(12);
    scroll_ = new QScrollArea(content_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setProperty("role", u"clearScroll"_s);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new ConfirmationGrid(container_, scroll_);
    scroll_->setWidget(grid_);
    contentColumn->addWidget(scroll_, 1);
    // page_ must change first, because both watchHistory() and render() build their provider key
    // from it.
    pager_ = new PaginationBar(Paginator{}, [this](int page) {
        page_ = page;
        watchHistory();
        render();
    });
    pager_->setParent(content_);
    contentColumn->addWidget(pager_, 0, Qt::AlignHCenter);
    stack_->addWidget(loading_);
    stack_->addWidget(error_);
    stack_->addWidget(empty_);
    stack_->addWidget(content_);
    column->addWidget(stack_, 1);

    // These subscriptions stay for the life of the page. The one for history is kept apart in
    // history_, since its key changes with tab and page.
    const auto rerender = [this] { render(); };
    subscriptions_ += container_.listen(pendingConfirmationsProvider, rerender);
    subscriptions_ += container_.listen(currentCapabilitiesProvider, rerender);
    subscriptions_ += container_.listen(selectedShopProvider, rerender);
    // Also makes the first render(), so every widget it touches must exist by now.
    retranslate();
}

// The listeners hold a plain pointer to the page. They are dropped here, before the members and
// child widgets go, so that no late change calls render() on a page being destroyed.
ConfirmationsPage::~ConfirmationsPage() {
    history_.close();
    subscriptions_.clear();
}

void ConfirmationsPage::retranslate() {
    title_->setText(l10n::tr(u"Подтверждение транзакций", u"Tranzaksiyalarni tasdiqlash"));
    acceptAll_->setText(l10n::tr(u"Принять все", u"Hammasini tasdiqlash"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    render();
}

// An unknown tab name changes nothing. The page number restarts at 1, because a page of one status
// means nothing in another. Choosing the pending tab invalidates its provider each time, even when
// that tab is already open.
void ConfirmationsPage::selectTab(const QString& tab) {
    if (!confirmationTabs.contains(tab)) return;
    tab_ = tab;
    page_ = 1;
    if (tab == u"pending") container_.invalidate(pendingConfirmationsProvider);
    watchHistory();
    render();
}

// Moves the history subscription to the current tab and page; call it after changing either and
// before render(). The pending tab needs none, since the constructor already listens to its
// provider.
void ConfirmationsPage::watchHistory() {
    history_.close();
    if (tab_ == u"pending") return;
    history_ = container_.listen(confirmationsByStatusProvider({.page = page_, .status = tab_}),
                                 [this](const AsyncValue<ConfirmationsPageData>&) { render(); });
}

// Brings the whole page in line with the providers, tab_, page_ and busy_. It keeps no state of
// its own between calls, so a change of any of these is followed by another call. The pending list
// is read on every tab, as its count appears on the chip.
void ConfirmationsPage::render() {
    const bool canDecide = canAcceptConfirmations(container_.read(currentCapabilitiesProvider));
    const AsyncValue<QList<TransactionConfirmation>> pending = container_.read(pendingConfirmationsProvider);
    const QList<TransactionConfirmation> list = pending.valueOr({});
    const qint64 shopId = confirmationsPageShopId(container_);
    // Counts just the confirmations addressed to the selected shop, which is what clearing covers,
    // while accepting takes the whole list. With three waiting and one of them for this shop, the
    // accept button shows and the clear button does not. A confirmation without a shop is not
    // counted here.
    const int shopCount = int(std::count_if(list.begin(), list.end(), [shopId](const TransactionConfirmation& c) {
        return c.clientShopId && *c.clientShopId == shopId;
    }));
    const bool onPending = tab_ == u"pending";

    busyMark_->setVisible(busy_);
    clearAll_->setText(l10n::tr(u"Очистить все (", u"Hammasini tozalash (") + QString::number(shopCount) + u")"_s);
    clearAll_->setVisible(onPending && canDecide && shopCount >= 2);
    acceptAll_->setVisible(onPending && canDecide && list.size() >= 2);
    clearAll_->setEnabled(!busy_);
    acceptAll_->setEnabled(!busy_);

    const QString pendingLabel = l10n::tr(u"Новые", u"Yangi");
    chips_[u"pending"_s]->setText(list.isEmpty() ? pendingLabel
                                                 : pendingLabel + u" ("_s + QString::number(list.size()) + u")"_s);
    chips_[u"accepted"_s]->setText(l10n::tr(u"Принятые", u"Qabul qilingan"));
    chips_[u"rejected"_s]->setText(l10n::tr(u"Отклонённые", u"Rad etilgan"));
    chips_[u"all"_s]->setText(l10n::tr(u"Все", u"Barchasi"));
    for (auto it = chips_.cbegin(); it != chips_.cend(); ++it) it.value()->setChecked(it.key() == tab_);

    if (onPending) {
        pager_->hide();
        // The thin line marks a reload over data that is already on screen. A first load has no
        // value yet and gets the spinner page instead.
        reloading_->setVisible(pending.hasValue() && pending.isLoading());
        // The value is tested before the error, so as long as there is a list it is shown, and the
        // error page appears only without one.
        if (pending.hasValue()) {
            if (list.isEmpty()) {
                empty_->setTitle(
                    l10n::tr(u"Нет транзакций, ожидающих подтверждения", u"Tasdiq kutayotgan tranzaksiyalar yo'q"));
                stack_->setCurrentWidget(empty_);
            } else {
                grid_->setConfirmations(list, false);
                stack_->setCurrentWidget(content_);
            }
        } else if (pending.hasError()) {
            error_->setMessage(pending.error().message);
            error_->setOnRetry([this] { container_.invalidate(pendingConfirmationsProvider); });
            stack_->setCurrentWidget(error_);
        } else {
            stack_->setCurrentWidget(loading_);
        }
        return;
    }

    // The same key as in watchHistory(), so this reads the provider that the page is listening to.
    const ConfirmationStatusKey key{.page = page_, .status = tab_};
    const AsyncValue<ConfirmationsPageData> history = container_.read(confirmationsByStatusProvider(key));
    reloading_->setVisible(history.hasValue() && history.isLoading());
    if (const ConfirmationsPageData* data = history.valueIf()) {
        // A missing last page counts as 1, which hides the pager.
        const int lastPage = int(data->lastPage.value_or(1));
        pager_->setVisible(lastPage > 1);
        if (lastPage > 1) pager_->setPaginator({.currentPage = page_, .lastPage = lastPage});
        if (data->items.isEmpty()) {
            empty_->setTitle(
                tab_ == u"accepted" ? l10n::tr(u"Принятых транзакций нет", u"Qabul qilingan tranzaksiyalar yo'q")
                : tab_ == u"rejected" ? l10n::tr(u"Отклонённых транзакций нет", u"Rad etilgan tranzaksiyalar yo'q")
                                      : l10n::tr(u"Транзакций нет", u"Tranzaksiyalar yo'q"));
            // The pager stays reachable under an empty page.
            grid_->setConfirmations({}, true);
            // With lastPage 3 and no items the cleared grid is shown together with the pager; with
            // a single page the empty state takes its place.
            stack_->setCurrentWidget(lastPage > 1 ? content_ : static_cast<QWidget*>(empty_));
        } else {
            grid_->setConfirmations(data->items, true);
            stack_->setCurrentWidget(content_);
        }
    } else if (history.hasError()) {
        pager_->hide();
        error_->setMessage(history.error().message);
        // The key is copied into the callback, so a retry reloads the tab and page whose error is
        // on screen.
        error_->setOnRetry([this, key] { container_.invalidate(confirmationsByStatusProvider(key)); });
        stack_->setCurrentWidget(error_);
    } else {
        pager_->hide();
        stack_->setCurrentWidget(loading_);
    }
}

// Takes a snapshot of the waiting list at the click, so confirmations that arrive while the
// question is open are not accepted unasked. Entries without an id are left out. One that names no
// shop goes to the selected shop: id 7 without a shop, while shop 3 is selected, becomes the pair
// 7 and 3.
void ConfirmationsPage::acceptAll() {
    if (busy_) return;
    QList<ConfirmationInShop> items;
    const qint64 selected = confirmationsPageShopId(container_);
    for (const TransactionConfirmation& c : container_.read(pendingConfirmationsProvider).valueOr({}))
        if (c.id) items << ConfirmationInShop{*c.id, c.clientShopId.value_or(selected)};
    spawn(runAcceptAll(items), this);
}

void ConfirmationsPage::clearAll() {
    if (busy_) return;
    const qint64 shopId = confirmationsPageShopId(container_);
    // The count serves the question alone. The batch itself gets just the shop, and the closing
    // message takes its number from the outcome.
    int count = 0;
    for (const TransactionConfirmation& c : container_.read(pendingConfirmationsProvider).valueOr({}))
        if (c.clientShopId && *c.clientShopId == shopId) ++count;
    spawn(runClearAll(shopId, count), this);
}

// Asks, accepts and reports. Both waits can outlast the page, so self is checked after each before
// a member is used.
QCoro::Task<void> ConfirmationsPage::runAcceptAll(QList<ConfirmationInShop> ids) {
    QPointer<ConfirmationsPage> self(this);
    const QString n = QString::number(ids.size());
    const bool yes = co_await confirm(
        this, l10n::tr(u"Принять "_s + n + u" транзакций?"_s, n + u" ta tranzaksiyani tasdiqlaysizmi?"_s),
        l10n::tr(u"Все они будут записаны в ваш учёт. Те, что хотите отклонить, сначала откройте отдельно.",
                 u"Ularning barchasi hisobingizga yoziladi. Rad etmoqchi bo'lganlaringizni avval alohida oching."),
        l10n::tr(u"Подтвердить", u"Tasdiqlash"));
    // busy_ is checked again because acceptAll() looked at it before the question, and another
    // batch may have begun while the question was open.
    if (!yes || !self || self->busy_) co_return;
    self->busy_ = true;
    // Shows the busy mark and disables both batch buttons before the wait begins.
    self->render();
    // Refers to the container itself, so the wait does not depend on reading a member of the page.
    ProviderContainer& container = self->container_;
    const AcceptAllOutcome outcome = co_await acceptConfirmations(container, ids);
    // Left meanwhile: the batch has run to its end, and nothing is shown or reloaded.
    if (!self) co_return;
    // Must be cleared before render(), which would otherwise leave the buttons disabled and the
    // mark visible.
    self->busy_ = false;
    invalidateAfterConfirmation(container);
    self->render();
    const QString s = QString::number(outcome.accepted);
    // Tested before failed, because this message reports all three numbers. With 5 accepted, 1
    // failed and 2 unsettled, the branch below would drop the 2.
    if (outcome.unsettled > 0) {
        // Not "failed": those may be recorded, and accepting them again is only refused.
        const QString f = QString::number(outcome.failed);
        const QString u = QString::number(outcome.unsettled);
        showError(self, l10n::tr(u"Принято: "_s + s + u", не удалось принять: "_s + f +
                                     u", результат не подтверждён: "_s + u + u". Откройте их по отдельности."_s,
                                 s + u" ta tasdiqlandi, "_s + f + u" tasini tasdiqlab bo'lmadi, "_s + u +
                                     u" tasining natijasi tasdiqlanmadi. Ularni alohida ochib ko'ring."_s));
    } else if (outcome.failed > 0) {
        const QString f = QString::number(outcome.failed);
        showError(
            self,
            l10n::tr(u"Принято: "_s + s + u", не удалось принять: "_s + f + u". Откройте их по отдельности."_s,
                     s + u" ta tasdiqlandi, "_s + f + u" tasini tasdiqlab bo'lmadi. Ularni alohida ochib ko'ring."_s));
    } else {
        showSuccess(self, l10n::tr(u"Принято транзакций: "_s + s, s + u" ta tranzaksiya tasdiqlandi"_s));
    }
}

// Follows the same steps as runAcceptAll(), with the same checks after each wait, but passes on
// the shop instead of a list of ids.
QCoro::Task<void> ConfirmationsPage::runClearAll(qint64 shopId, int count) {
    QPointer<ConfirmationsPage> self(this);
    const QString n = QString::number(count);
    const bool yes = co_await confirm(
        this, l10n::tr(u"Очистить "_s + n + u" транзакций?"_s, n + u" ta tranzaksiyani tozalaysizmi?"_s),
        l10n::tr(u"Все ожидающие транзакции этого бизнеса будут отклонены. Балансы с обеих сторон не изменятся, "
                 u"отправитель увидит «отклонено».",
                 u"Bu biznesga kelgan barcha kutilayotgan tranzaksiyalar rad etiladi. Balanslar ikki tomonda ham "
                 u"o'zgarmaydi, yuboruvchi \"rad etildi\" deb ko'radi."),
        l10n::tr(u"Очистить", u"Tozalash"), true);
    if (!yes || !self || self->busy_) co_return;
    self->busy_ = true;
    self->render();
    ProviderContainer& container = self->container_;
    const ClearAllOutcome outcome = co_await clearShopConfirmations(container, shopId);
    if (!self) co_return;
    self->busy_ = false;
    invalidateAfterConfirmation(container);
    self->render();
    // This case gives a general error without a number; otherwise the message states how many were
    // rejected, which can differ from the count in the question.
    if (outcome.failedFirst) {
        showError(self, l10n::tr(u"Что-то пошло не так", u"Nimadir xato ketdi"));
    } else {
        const QString total = QString::number(outcome.rejected);
        showSuccess(self, l10n::tr(u"Очищено транзакций: "_s + total, total + u" ta tranzaksiya tozalandi"_s));
    }
}

void ConfirmationsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The texts are set in code, so they have to be set again here. retranslate() ends in
    // render(), which renews the chips, counts and empty titles as well.
    if (event->type() == QEvent::LanguageChange) retranslate();
}
