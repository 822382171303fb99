/*
 * Builds the instalments page and keeps it in step with the agreement query in the container.
 * Clicks do not switch views themselves: they write a client, currency or page into the query, or
 * invalidate the list, and the subscriptions then call render(), which reads the state again and
 * sets the widgets from it. A change of language or theme goes through retranslate(), which ends
 * in the same render(). The dialogs run as coroutines that can outlive the page and so hold it by
 * QPointer.
 */
#include "features/instalments/presentation/instalments_page.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/instalments/instalments_controller.h"
#include "features/instalments/instalments_routes.h"
#include "features/instalments/presentation/add_instalment_dialog.h"
#include "features/instalments/presentation/instalment_client_picker.h"
#include "features/instalments/presentation/instalment_table.h"
#include "features/instalments/presentation/instalment_texts.h"
#include "features/instalments/presentation/instalments_list_model.h"
#include "features/instalments/presentation/shop_installment_clients_view.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/row_list_view.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t instalmentsPeopleGlyph = 0xe7fb;
constexpr char16_t instalmentsPaymentsGlyph = 0xef63;
}  // namespace

// The route match is not used: the view that opens depends on the query already in the container,
// so a client set beforehand opens that client's agreements. The page is made without a parent,
// which leaves its ownership to the caller.
QWidget* buildInstalmentsPage(ProviderContainer& container, const RouteMatch&) {
    return new InstalmentsPage(container);
}

// Creates the widgets with empty texts, then connects them, then subscribes, and fills everything
// in the closing retranslate(). That call must stay last, because it and render() use nearly all
// the members without a null check.
InstalmentsPage::InstalmentsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"instalmentsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    title_ = plainLabel(u"largeTitle"_s, this);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    count_ = plainLabel(u"secondary"_s, this);
    count_->setObjectName(u"instalmentsCount"_s);
    header->addWidget(count_, 0, Qt::AlignVCenter);
    header->addSpacing(8);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    agreementsSegment_ = new AppButton(QString(), AppButton::Variant::Chip, this);
    agreementsSegment_->setObjectName(u"agreementsSegment"_s);
    byClientSegment_ = new AppButton(QString(), AppButton::Variant::Chip, this);
    byClientSegment_->setObjectName(u"byClientSegment"_s);
    segments->addWidget(agreementsSegment_);
    segments->addWidget(byClientSegment_);
    header->addLayout(segments);
    header->addStretch(1);
    new_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    new_->setObjectName(u"newInstalment"_s);
    header->addWidget(new_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    views_ = new QStackedWidget(this);
    // A chosen client comes back through the callback, so the client view does not have to know
    // about the agreement query.
    byClient_ = new ShopInstallmentClientsView(
        container_, [this](const ShopInstallmentClient& client) { openClient(client); }, views_);
    views_->addWidget(byClient_);

    agreements_ = new QWidget(views_);
    agreements_->setObjectName(u"agreementsView"_s);
    auto* agreementsColumn = new QVBoxLayout(agreements_);
    agreementsColumn->setContentsMargins(0, 0, 0, 0);
    agreementsColumn->setSpacing(12);
    auto* toolbar = new QWidget(agreements_);
    toolbar->setObjectName(u"agreementsToolbar"_s);
    auto* tools = new FlowLayout(toolbar, 8, 8);
    tools->setContentsMargins(0, 0, 0, 0);
    // The chip and its clear button share one box so that the flow layout wraps them to the next
    // line together.
    auto* chipBox = new QWidget(toolbar);
    auto* chipRow = new QHBoxLayout(chipBox);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(2);
    clientChip_ = new AppButton(QString(), AppButton::Variant::Chip, chipBox);
    clientChip_->setObjectName(u"clientChip"_s);
    chipRow->addWidget(clientChip_);
    clearClient_ = iconButton(icons::close, u"clearClient"_s, chipBox, IconButtonTone::normal, 18);
    chipRow->addWidget(clearClient_);
    tools->addWidget(chipBox);
    currency_ = new QComboBox(toolbar);
    currency_->setObjectName(u"currencyMenu"_s);
    currency_->setMinimumWidth(180);
    tools->addWidget(currency_);
    refresh_ = iconButton(icons::refresh, u"instalmentsRefresh"_s, toolbar);
    tools->addWidget(refresh_);
    agreementsColumn->addWidget(toolbar);

    auto* tableHeader = new InstalmentTableHeader(agreements_);
    // Of the two callbacks, the first loads the list again by invalidating its provider, and the
    // second writes the chosen page into the query, which redraws the page in turn.
    table_ = instalmentsTableCard(
        agreements_, tableHeader, u"instalmentsList"_s, [this] { container_.invalidate(instalmentsProvider); },
        [this](int page) { container_.notifier(instalmentsQueryProvider).setPage(page); }, false);
    // The list is the model's parent and so deletes it; setModel() alone does not take ownership.
    model_ = new InstalmentsListModel(table_.list);
    table_.list->setModel(model_);
    table_.list->setItemDelegate(new InstalmentRowDelegate(table_.list, model_));
    // Lets eventFilter() see the list's keys before the list does, so that Enter can open a row.
    table_.list->installEventFilter(this);
    // The side padding is the table's own constant, so the labels start where the cells do.
    keepHeaderOverRows(tableHeader, table_.list, {instalmenttable::sidePadding, 10, instalmenttable::sidePadding, 10});
    connect(table_.list, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    agreementsColumn->addWidget(table_.card, 1);
    views_->addWidget(agreements_);
    column->addWidget(views_, 1);

    // With no client in the query there are no agreements to show, so the click asks for one
    // first. The query has not changed at this point, and render() puts back the checked state the
    // click may have toggled.
    connect(agreementsSegment_, &QPushButton::clicked, this, [this] {
        if (!showsAgreements()) pickClient();
        render();
    });
    // Only the client is cleared; the query keeps its currency. The render() call also covers a
    // click on the segment already chosen, where the query does not change and would not cause a
    // redraw.
    connect(byClientSegment_, &QPushButton::clicked, this, [this] {
        if (showsAgreements()) container_.notifier(instalmentsQueryProvider).setClient(std::nullopt, std::nullopt);
        render();
    });
    connect(new_, &QPushButton::clicked, this, [this] { spawn(runNewInstalment(this), this); });
    connect(clientChip_, &QPushButton::clicked, this, [this] {
        pickClient();
        render();
    });
    connect(clearClient_, &QToolButton::clicked, this,
            [this] { container_.notifier(instalmentsQueryProvider).setClient(std::nullopt, std::nullopt); });
    // activated comes only from the user's choice, so the setCurrentIndex() calls in render() and
    // renderCurrencies() do not write back into the query. The position is looked up in
    // currencyIds_, which must have the order of the menu's entries.
    connect(currency_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < currencyIds_.size())
            container_.notifier(instalmentsQueryProvider).setCurrency(currencyIds_.at(i));
    });
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(instalmentsProvider); });

    // A new query or a new state of the list redraws the page; new currencies only touch the menu.
    subscriptions_ += container_.listen(instalmentsQueryProvider, [this] { render(); });
    subscriptions_ += container_.listen(instalmentsProvider, [this] { render(); });
    subscriptions_ += container_.listen(shopCurrenciesProvider, [this] { renderCurrencies(); });
    retranslate();
}

InstalmentsPage::~InstalmentsPage() = default;

// Reads the query and not the stacked widget, so the answer is right even before the next
// render().
bool InstalmentsPage::showsAgreements() const { return container_.read(instalmentsQueryProvider).clientId.has_value(); }

// The icons are made again along with the texts because their colour is painted in, which is why a
// change of theme leads here too. The closing render() renews the count, whose text also depends
// on the language.
void InstalmentsPage::retranslate() {
    title_->setText(instalmenttexts::title());
    const QColor primary = AppColors::primaryColor();
    agreementsSegment_->setText(instalmenttexts::agreementsView());
    agreementsSegment_->setIcon(glyphIcon(icons::document, primary, 18));
    byClientSegment_->setText(instalmenttexts::byClientView());
    byClientSegment_->setIcon(glyphIcon(instalmentsPeopleGlyph, primary, 18));
    new_->setText(instalmenttexts::newInstalment());
    new_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    clientChip_->setIcon(glyphIcon(icons::person, primary, 18));
    currency_->setPlaceholderText(instalmenttexts::currency());
    currency_->setToolTip(instalmenttexts::currency());
    refresh_->setToolTip(instalmenttexts::retry());
    table_.empty->setText(instalmenttexts::empty());
    renderCurrencies();
    render();
}

void InstalmentsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) retranslate();
}

// A row of 0 or more means Enter was pressed on that row; the event is then consumed so that the
// list does not handle it as well. Other events go on as usual.
bool InstalmentsPage::eventFilter(QObject* watched, QEvent* event) {
    if (const int row = enterOnCurrentRow(table_.list, watched, event); row >= 0) {
        openRow(row);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Sets the whole page from the query and the list's state. It keeps no memory of earlier calls, so
// it can be called at any time after the constructor has built the widgets.
void InstalmentsPage::render() {
    const InstalmentsQuery query = container_.read(instalmentsQueryProvider);
    const bool agreements = query.clientId.has_value();
    // The segments follow the query, whatever a click on them toggled.
    agreementsSegment_->setChecked(agreements);
    byClientSegment_->setChecked(!agreements);
    views_->setCurrentWidget(agreements ? agreements_ : static_cast<QWidget*>(byClient_));

    // A name that is missing or only spaces falls back to the id, so client 50 shows as "#50";
    // without a client the text is empty.
    const QString name = query.clientName.value_or(QString()).trimmed();
    clientChip_->setText(!name.isEmpty() ? name
                                         : (query.clientId ? u"#"_s + QString::number(*query.clientId) : QString()));
    clientChip_->setChecked(agreements);
    clearClient_->setVisible(agreements);

    // The page pointer is null when there is no data to show. After a failed reload it still
    // points to the earlier page, so the rows stay. The unary plus turns the lambda into a plain
    // function pointer.
    const AsyncValue<Paged<Instalment>> value = container_.read(instalmentsProvider);
    const Paged<Instalment>* page = table_.show(
        value, +[](const Paged<Instalment>& p) { return p.data.isEmpty(); });
    // Without a page the model is emptied, so rows of an earlier client do not linger. The day
    // goes in on each call because the statuses are judged by it.
    model_->setRows(page ? page->data : QList<Instalment>(), instalmentsToday(container_));
    if (page)
        table_.showPager(page->paginator);
    else
        table_.hidePager();
    count_->setVisible(agreements && page);
    // The total comes from the paginator and covers all pages, not just the rows loaded.
    if (page) count_->setText(instalmenttexts::totalCount(page->paginator.total));

    // Without a currency nothing is found, and the index -1 shows the placeholder.
    const int shown = currency_->findData(query.currencyId ? QVariant(*query.currencyId) : QVariant());
    if (currency_->currentIndex() != shown) currency_->setCurrentIndex(shown);
}

// Fills the menu anew only when the ids, their order or the number of entries differ. Currencies
// that are still loading or failed without a value count as an empty list, which hides the menu.
void InstalmentsPage::renderCurrencies() {
    const QList<CurrencyInfo> currencies = container_.read(shopCurrenciesProvider).valueOr({});
    QList<qint64> ids;
    for (const CurrencyInfo& c : currencies) ids << c.id;
    if (ids != currencyIds_ || currency_->count() != currencies.size()) {
        currency_->clear();
        // Replaced together with the entries, because the menu's handler turns a position into an
        // id through this list.
        currencyIds_ = ids;
        const QIcon icon = glyphIcon(instalmentsPaymentsGlyph, AppTheme::colors().secondaryText, 18);
        for (const CurrencyInfo& c : currencies) currency_->addItem(icon, c.label(), c.id);
    }
    currency_->setVisible(!currencies.isEmpty());
    const InstalmentsQuery query = container_.read(instalmentsQueryProvider);
    // Refilling can move the selection, so it is set again from the query.
    currency_->setCurrentIndex(query.currencyId ? currency_->findData(*query.currencyId) : -1);
}

// The range check covers an invalid index, whose row is -1, and a row the model no longer has.
void InstalmentsPage::openRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    container_.read(navigatorProvider).push(InstalmentsRoutes::details(model_->at(row).id));
}

// The currency is taken from the loaded client table, not from the agreement query. Client 52
// opened from the table in currency 2 leaves the query with client 52 and currency 2; if the table
// has no currency, the query keeps its own.
void InstalmentsPage::openClient(const ShopInstallmentClient& client) {
    const std::optional<qint64> currency = container_.read(shopInstallmentClientsProvider).valueOr({}).currencyId;
    InstalmentsQueryController& query = container_.notifier(instalmentsQueryProvider);
    query.setClient(client.clientId, client.name);
    if (currency) query.setCurrency(*currency);
}

// One picker at a time: while a dialog is open, another click on the segment or the chip does
// nothing.
void InstalmentsPage::pickClient() {
    if (picking_) return;
    spawn(runPickClient(this), this);
}

// Static and given a QPointer by value, because the page may be deleted while the dialog is open;
// a member coroutine would then go on with a dangling this.
QCoro::Task<void> InstalmentsPage::runPickClient(QPointer<InstalmentsPage> self) {
    self->picking_ = true;
    ProviderContainer& container = self->container_;
    auto picking = showClientPickerDialog(self, container);
    const std::optional<ClientOption> chosen = co_await std::move(picking);
    // Nothing of the page may be touched before this check, not even picking_.
    if (!self) co_return;
    self->picking_ = false;
    if (chosen) container.notifier(instalmentsQueryProvider).setClient(chosen->id, chosen->name);
    // After a cancel the query is unchanged and sends no notice, so the page is redrawn here.
    self->render();
}

// The page is not used after the wait, so its pointer needs no second check.
QCoro::Task<void> InstalmentsPage::runNewInstalment(QPointer<InstalmentsPage> self) {
    // The dialog reloads what it changed itself.
    auto adding = showNewInstalmentDialog(self, self->container_);
    co_await std::move(adding);
}
