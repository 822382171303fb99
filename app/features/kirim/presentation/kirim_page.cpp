/*
 * Builds the receipts page: a header with the actions, a drafts banner, and a tab bar that
 * switches a stack between the history and the drafts. Each tab listens to a provider and hands
 * its async value to an AsyncStack; when that gives back a list, the tab fills its model and shows
 * either the rows or an empty notice. Reloading means invalidating the provider, after which the
 * listener redraws. Dialogs and the form run as coroutines that check a QPointer after waiting,
 * because the widget may be gone by then. Labels are set in retranslate(), which also runs on a
 * language change.
 */
#include "features/kirim/presentation/kirim_page.h"

#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/presentation/kirim_actions.h"
#include "features/kirim/presentation/kirim_detail_dialogs.h"
#include "features/kirim/presentation/kirim_drafts_list_model.h"
#include "features/kirim/presentation/kirim_drafts_row_delegate.h"
#include "features/kirim/presentation/kirim_history_list_model.h"
#include "features/kirim/presentation/kirim_history_row_delegate.h"
#include "features/kirim/presentation/kirim_page_texts.h"
#include "features/kirim/presentation/kirim_row_columns.h"
#include "features/kirim/presentation/phone_kirim_drafts_banner.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirim {

namespace {

// The head of a tab's card: the column labels, then the refresh button at the right.
QWidget* kpHeadRow(QWidget* parent, TableHeaderRow* header, QToolButton* refresh) {
    // Adding the header and the button to this layout also makes them children of the head,
    // whatever parent they were created with. The header takes all the stretch, so the button
    // keeps its own width at the right.
    auto* head = new QWidget(parent);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(0);
    row->addWidget(header, 1);
    row->addWidget(refresh, 0, Qt::AlignVCenter);
    return head;
}

// The card every tab sits in, without padding: its rows run from edge to edge.
CardFrame* kpCard(QWidget* parent) {
    auto* card = new CardFrame(parent);
    card->setPadding(0);
    card->body()->setSpacing(0);
    return card;
}

}  // namespace

// ---- the history ----

KirimHistoryTab::KirimHistoryTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    // The order matters: the listener at the end fires at once and runs present(), which uses the
    // stack, the progress line, the model and the content pages, so all of them must exist by
    // then.
    setObjectName(u"kirimHistoryTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    CardFrame* card = kpCard(this);
    outer->addWidget(card);
    // The labels start empty; retranslate() fills them at the end of the constructor and again on
    // a language change, five here and five there in the same order.
    header_ = new TableHeaderRow({{QString(), 4}, {QString(), 3}, {QString(), 2}, {QString(), 3}, {QString(), 2}},
                                 {16, 10, 16, 10}, card);
    refresh_ = iconButton(icons::refresh, u"historyRefresh"_s, card);
    // Only marks the provider stale. The new value comes back through the listener, and rows
    // already on screen stay while it loads.
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(kirimInvoicesProvider); });
    card->body()->addWidget(kpHeadRow(card, header_, refresh_));
    card->body()->addWidget(dividerLine(card));
    progress_ = new ProgressLine(2, card);
    progress_->setObjectName(u"historyProgress"_s);
    // A hidden widget normally gives up its place in the layout. Retaining the size keeps the 2
    // pixel strip, so the rows don't jump when a reload starts or ends.
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    progress_->setFixedHeight(2);
    progress_->hide();
    card->body()->addWidget(progress_);

    body_ = new AsyncStack([this] { container_.invalidate(kirimInvoicesProvider); }, 36, 4, card);
    content_ = new QStackedWidget(body_);
    auto* emptyBox = new QWidget(content_);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    empty_ = new EmptyState(icons::inbox, QString(), QString(), emptyBox);
    // One part of the spare height goes above the notice and two below: with 300 pixels to spare
    // it sits 100 from the top.
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(centredRow(empty_, 420));
    emptyColumn->addStretch(2);
    // Added first, so the empty notice is page 0 and the list page 1; present() picks them by
    // these numbers.
    content_->addWidget(emptyBox);
    list_ = rowListView(content_, u"historyList"_s);
    model_ = new KirimHistoryListModel(list_);
    list_->setModel(model_);
    delegate_ = new KirimHistoryRowDelegate(list_);
    list_->setItemDelegate(delegate_);
    content_->addWidget(list_);
    body_->setContent(content_);
    card->body()->addWidget(body_, 1);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });

    // Firing immediately draws a value the provider already has without waiting for its next
    // change.
    subs_ += container_.listen(kirimInvoicesProvider,
                               [this](const AsyncValue<QList<SupplierInvoice>>& value) { present(value); },
                               {.fireImmediately = true});
    retranslate();
}

// Ends the subscriptions before the rest of the tab is taken apart, so no provider change can call
// present() on a half-destroyed object.
KirimHistoryTab::~KirimHistoryTab() { subs_.clear(); }

// The stack returns null when there is no list to show. The model then keeps what it had and the
// progress line is hidden.
void KirimHistoryTab::present(const AsyncValue<QList<SupplierInvoice>>& value) {
    const QList<SupplierInvoice>* loaded = body_->showValue(value);
    // The line is for reloads over rows already on screen; a first load has no list yet, so it
    // stays hidden.
    progress_->setVisible(loaded && value.isLoading());
    if (!loaded) return;
    model_->setReceipts(*loaded);
    // Asks the model and not the loaded list, because the model's rows are groups of receipts.
    content_->setCurrentIndex(model_->rowCount() == 0 ? 0 : 1);
}

// Ignores a row outside the model and a group whose receipts are all cancelled. Otherwise the
// group's first receipt supplies both ids.
void KirimHistoryTab::openRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const KirimHistoryGroup& group = model_->group(row);
    if (group.allCancelled()) return;
    // The ids are passed by value, so the coroutine keeps no reference to the group, which a
    // reload may replace while the detail is open.
    spawn(open(group.first().deliveryGroupId, group.first().id), this);
}

// Waits for the detail to close and reloads the history only if something was changed there.
QCoro::Task<> KirimHistoryTab::open(std::optional<qint64> groupId, qint64 invoiceId) {
    QPointer<KirimHistoryTab> self(this);
    const bool changed = co_await openKirimDetail(container_, this, groupId, invoiceId);
    // The tab is checked first: once it is gone, container_ is a member of a destroyed object and
    // must not be touched.
    if (!self || !changed) co_return;
    container_.invalidate(kirimInvoicesProvider);
}

// Only the top and bottom margins shrink, from 10 to 5; the sides stay at 16.
void KirimHistoryTab::setCompact(bool compact) {
    header_->layout()->setContentsMargins(16, compact ? 5 : 10, 16, compact ? 5 : 10);
    delegate_->setCompact(compact);
    // The delegate's change alone doesn't make the view measure its rows again, so the layout is
    // forced.
    list_->doItemsLayout();
}

void KirimHistoryTab::retranslate() {
    header_->setLabels({pagetexts::supplierHead(), pagetexts::dateHead(), pagetexts::goodsHead(),
                        pagetexts::amountHead(), pagetexts::statusHead()});
    refresh_->setToolTip(pagetexts::refresh());
    empty_->setTitle(pagetexts::historyEmpty());
    model_->retranslate();
}

void KirimHistoryTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- the drafts ----

KirimDraftsTab::KirimDraftsTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    // Built like the history tab but without a progress line. Both listeners and the first
    // present() come last, when the widgets they fill exist.
    setObjectName(u"kirimDraftsTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    CardFrame* card = kpCard(this);
    outer->addWidget(card);
    header_ = new TableHeaderRow(
        {{QString(), 4}, {QString(), 2}, {QString(), 2}, {QString(), 3}, {QString(), 3}, {QString(), 2}},
        {16, 10, 16, 10}, card);
    refresh_ = iconButton(icons::refresh, u"draftsRefresh"_s, card);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(kirimDraftsProvider); });
    card->body()->addWidget(kpHeadRow(card, header_, refresh_));
    card->body()->addWidget(dividerLine(card));

    body_ = new AsyncStack([this] { container_.invalidate(kirimDraftsProvider); }, 36, 4, card);
    content_ = new QStackedWidget(body_);
    auto* emptyBox = new QWidget(content_);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    empty_ = new EmptyState(pageglyphs::drafts, QString(), QString(), emptyBox);
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(centredRow(empty_, 420));
    emptyColumn->addStretch(2);
    // Page 0 is the empty notice and page 1 the list, as present() expects.
    content_->addWidget(emptyBox);
    list_ = rowListView(content_, u"draftsList"_s);
    // Lets the view measure one row and use its height for the rest, which holds only while the
    // delegate gives every row the same size.
    list_->setUniformItemSizes(true);
    model_ = new KirimDraftsListModel(list_);
    list_->setModel(model_);
    auto* delegate = new KirimDraftsRowDelegate(list_);
    list_->setItemDelegate(delegate);
    addPaintedActionKeys(list_, delegate);
    // Resume and delete arrive as delegate signals carrying a row number, not from button widgets
    // inside the rows. Both handlers check the number against the model before using it.
    connect(delegate, &KirimDraftsRowDelegate::resumeRequested, this, [this](int row) { resumeRow(row); });
    connect(delegate, &KirimDraftsRowDelegate::deleteRequested, this, [this](int row) { deleteRow(row); });
    content_->addWidget(list_);
    body_->setContent(content_);
    card->body()->addWidget(body_, 1);

    // The rows depend on the drafts and on who is signed in, so a change of either runs the same
    // present(). The select() narrows the session to the signed-in user, so its other changes
    // cause no redraw.
    subs_ += container_.listen(kirimDraftsProvider, [this] { present(); });
    subs_ += container_.listen(sessionProvider.select(&Session::signedInUser), [this] { present(); });
    // Neither listener fires on being added, so the first drawing is asked for here.
    present();
    retranslate();
}

KirimDraftsTab::~KirimDraftsTab() { subs_.clear(); }

// Reads both sources afresh instead of taking a value from a listener, since each listener knows
// only one of them.
void KirimDraftsTab::present() {
    const AsyncValue<QList<KirimDraftSummary>> value = container_.read(kirimDraftsProvider);
    const QList<KirimDraftSummary>* loaded = body_->showValue(value);
    if (!loaded) return;
    model_->setDrafts(*loaded, container_.read(sessionProvider).id);
    content_->setCurrentIndex(model_->rowCount() == 0 ? 0 : 1);
}

void KirimDraftsTab::resumeRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    spawn(resumeKirimDraft(container_, this, model_->draft(row)), this);
}

void KirimDraftsTab::deleteRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // Takes the draft's id before the question is shown. If the list reloads while the dialog is
    // open, the row may hold another draft, but the id still names the one the user chose.
    spawn(remove(model_->draft(row).id), this);
}

// Asks first, then deletes. The tab is checked after each wait, as it can be closed during the
// question or during the delete.
QCoro::Task<> KirimDraftsTab::remove(qint64 draftId) {
    QPointer<KirimDraftsTab> self(this);
    const bool confirmed = co_await confirm(this, pagetexts::deleteDraftTitle(), QString(), pagetexts::remove(), true);
    if (!confirmed || !self) co_return;
    const KirimDraftDeleteOutcome outcome = co_await deleteKirimDraft(container_, draftId);
    if (!self) co_return;
    // Only a failure that carries a reason is reported; the other outcomes end without a message.
    if (outcome.status == KirimDraftDeleteResult::failed && outcome.failure)
        showError(this, localizedMessage(*outcome.failure));
}

void KirimDraftsTab::retranslate() {
    // The sixth column has no heading, but its empty label must stay to match the six columns set
    // up in the constructor.
    header_->setLabels({pagetexts::supplierHead(), pagetexts::sourceHead(), pagetexts::linesHead(),
                        pagetexts::amountHead(), pagetexts::updatedHead(), QString()});
    refresh_->setToolTip(pagetexts::refresh());
    empty_->setTitle(pagetexts::draftsEmpty());
    model_->retranslate();
}

void KirimDraftsTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- the page ----

KirimPage::KirimPage(ProviderContainer& container, int initialTab, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"kirimPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    // Kept as a member because setCompact() moves the tab bar into this row.
    header_ = header;
    header->setSpacing(16);
    title_ = plainLabel(u"largeTitle"_s, this);
    title_->setObjectName(u"kirimTitle"_s);
    header->addWidget(title_, 0, Qt::AlignTop);
    auto* actions = new QWidget(this);
    // The buttons wrap onto further rows when the width runs short, and stay aligned to the right.
    auto* flow = new FlowLayout(actions, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setAlignment(Qt::AlignRight);
    ai_ = new AppButton(AppButton::Variant::Outlined, actions);
    ai_->setObjectName(u"kirimAiScan"_s);
    ai_->setIcon(glyphIcon(pageglyphs::documentScanner, AppColors::primaryColor(), 18));
    nakladnoy_ = new AppButton(AppButton::Variant::Outlined, actions);
    nakladnoy_->setObjectName(u"kirimNakladnoy"_s);
    nakladnoy_->setIcon(glyphIcon(pageglyphs::qrCode, AppColors::primaryColor(), 18));
    new_ = new AppButton(AppButton::Variant::Filled, actions);
    new_->setObjectName(u"kirimNew"_s);
    new_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    flow->addWidget(ai_);
    flow->addWidget(nakladnoy_);
    flow->addWidget(new_);
    // The title stands level with the first row of buttons, also when they wrap.
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title_->setMinimumHeight(new_->sizeHint().height());
    header->addWidget(actions, 1);
    column->addLayout(header);
    connect(ai_, &QPushButton::clicked, this, [this] { spawn(startAiInvoiceScan(container_, this), this); });
    connect(nakladnoy_, &QPushButton::clicked, this, [this] { spawn(startNakladnoyImport(container_, this), this); });
    connect(new_, &QPushButton::clicked, this, [this] { spawn(newReceipt(), this); });

    banner_ = new PhoneKirimDraftsBanner(container_, this);
    column->addWidget(banner_);

    tabs_ = new PageTabBar(u"kirimTabs"_s, this);
    tabs_->setDrawBase(false);
    // Tab 0 is the history and tab 1 the drafts, the same order in which the pages join the stack
    // below. The texts come from retranslate().
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    column->addWidget(tabs_);

    stack_ = new QStackedWidget(this);
    history_ = new KirimHistoryTab(container_, stack_);
    drafts_ = new KirimDraftsTab(container_, stack_);
    stack_->addWidget(history_);
    stack_->addWidget(drafts_);
    column->addWidget(stack_, 1);
    connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
    // Clamping turns an out-of-range request into the nearest tab: -1 opens the history, 5 the
    // drafts.
    setCurrentTab(std::clamp(initialTab, 0, 1));

    subs_ += container_.listen(kirimDraftsProvider,
                               [this](const AsyncValue<QList<KirimDraftSummary>>& value) {
                                   // A reload keeps the count of the list on screen; a failure shows none.
                                   const QList<KirimDraftSummary>* loaded = value.valueIf();
                                   // Stored as well as shown, because retranslate() builds the
                                   // tab's text again without reading the provider.
                                   unfinished_ =
                                       loaded && !value.hasError() ? int(unfinishedKirimDrafts(*loaded).size()) : 0;
                                   tabs_->setTabText(1, pagetexts::draftsTab(unfinished_));
                               },
                               {.fireImmediately = true});
    subs_ += container_.listen(currentCapabilitiesProvider, [this] { refreshRights(); });
    // The listener above reports later changes only, so the present rights are applied here.
    refreshRights();
    retranslate();
}

KirimPage::~KirimPage() { subs_.clear(); }

int KirimPage::currentTab() const { return tabs_->currentIndex(); }

void KirimPage::setCurrentTab(int tab) {
    tabs_->setCurrentIndex(std::clamp(tab, 0, 1));
    // The tab bar signals only a change of index. Setting the stack directly keeps the two in step
    // when the requested tab is already current.
    stack_->setCurrentIndex(tabs_->currentIndex());
}

// The AI scan button shows for the owner or for a user with that permission; the other two actions
// are not limited here.
void KirimPage::refreshRights() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    ai_->setVisible(caps.isOwner || caps.permissions.aiScanInvoice);
}

// Opens the form with empty arguments and waits until it closes. Its result is not looked at, so
// the data is reloaded however the form ended, provided the page still exists.
QCoro::Task<> KirimPage::newReceipt() {
    QPointer<KirimPage> self(this);
    ProviderContainer& container = container_;
    const ResultPromise form = container.read(navigatorProvider)
                                   .pushForResult(KirimRoutes::form.toString(), QVariant::fromValue(KirimFormArgs{}));
    co_await form;
    if (!self) co_return;
    invalidateKirim(container);
}

void KirimPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The page's own height decides, not its width or the window's size.
    setCompact(height() < compactBelowHeight);
}

void KirimPage::setCompact(bool compact) {
    // Resizing calls this again and again; only crossing the threshold may go on, so widgets
    // aren't moved and restyled at each step.
    if (compact == compact_) return;
    compact_ = compact;
    // Holds because the constructor installs a QVBoxLayout on the page; another kind of layout
    // there would make this cast invalid.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(compact ? 16 : 24, compact ? 8 : 20, compact ? 16 : 24, compact ? 8 : 20);
    column->setSpacing(compact ? 6 : 12);
    for (AppButton* b : {ai_, nakladnoy_, new_}) {
        // Setting an invalid QVariant removes the property, which gives the button its normal
        // style back. The repolish is needed because a style sheet doesn't notice a property
        // change by itself.
        b->setProperty("role", compact ? QVariant(u"compactButton"_s) : QVariant());
        repolish(b);
    }
    // Measured after the restyling, when the button's height hint has changed, so the title stays
    // level with the buttons.
    title_->setMinimumHeight(new_->sizeHint().height());
    // Inserting the tab bar takes it out of the layout it was in. Folded, it goes to index 1 of
    // the header, between title and buttons. Unfolded, it returns right below the banner: with
    // header 0, banner 1 and stack 2, it goes in at 2 and the stack moves to 3.
    if (compact)
        header_->insertWidget(1, tabs_, 0, Qt::AlignVCenter);
    else
        column->insertWidget(column->indexOf(banner_) + 1, tabs_);
    banner_->setProperty("compact", compact);
    history_->setCompact(compact);
    // The scan buttons carry text in one mode and only a tooltip in the other, so the texts are
    // set again after compact_ has changed.
    retranslate();
}

void KirimPage::retranslate() {
    title_->setText(pagetexts::title());
    // Folded, the two scans show their glyphs alone; their names stay as tooltips.
    ai_->setText(compact_ ? QString() : pagetexts::aiScan());
    ai_->setToolTip(compact_ ? pagetexts::aiScan() : QString());
    // Set in both modes, so a screen reader still has a name for the button when its text is
    // empty.
    ai_->setAccessibleName(pagetexts::aiScan());
    nakladnoy_->setText(compact_ ? QString() : pagetexts::nakladnoy());
    nakladnoy_->setToolTip(compact_ ? pagetexts::nakladnoy() : QString());
    nakladnoy_->setAccessibleName(pagetexts::nakladnoy());
    new_->setText(pagetexts::newReceipt());
    tabs_->setTabText(0, pagetexts::historyTab());
    // Uses the last stored count, so a language change keeps the number on the tab.
    tabs_->setTabText(1, pagetexts::draftsTab(unfinished_));
}

void KirimPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

}  // namespace kirim
