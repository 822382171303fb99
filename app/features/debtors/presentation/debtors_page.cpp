/*
 * Builds the debtors page from a wrapping header, a toolbar of search, sort and filter controls,
 * and either the recent or the directory list. The widgets hold little state of their own: clicks
 * write to the shared query and view providers, and listeners read those back to redraw chips,
 * counts and lists. The page puts a hold on list loading before it builds anything and lifts it
 * once the saved filter has been applied, or at destruction. A short window switches the whole
 * page to a compact form, passed down from one place to the toolbar, folders, banners and list.
 */
#include "features/debtors/presentation/debtors_page.h"
#include "features/debtors/debtors_texts.h"

#include "core/currency/widgets/currency_suggestion_banner.h"
#include "core/desktop/barcode_scanner_listener.h"
#include "core/desktop/freed_memory.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/clients/clients_routes.h"
#include "features/debtors/presentation/client_qr.h"
#include "features/debtors/presentation/debtor_dialogs.h"
#include "features/debtors/presentation/debtor_lists.h"
#include "features/debtors/presentation/folder_widgets.h"
#include "features/debtors/presentation/home_tabs_page.h"
#include "features/quick_transaction/quick_transaction_feature.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "router/navigator.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
// These code points lie in the Unicode private use area, so a text font has no agreed shape for
// them; they are drawn through glyphIcon, not put into labels.
constexpr char16_t boltGlyph = 0xe3e7;    // flash_on
constexpr char16_t moneyGlyph = 0xe227;   // attach_money
constexpr char16_t alphaGlyph = 0xe053;   // sort_by_alpha
constexpr char16_t peopleGlyph = 0xe7fb;  // people

// The dot on the filter button while a filter is active.
class FilterDot : public QWidget {
public:
    explicit FilterDot(QWidget* parent) : QWidget(parent) {
        setFixedSize(8, 8);
        // The dot lies over a corner of the filter button, so clicks on it have to fall through to
        // the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is read at each paint, so a repaint after a theme change picks up the new
        // one.
        p.setBrush(AppTheme::colors().error);
        p.drawEllipse(rect());
    }
};

AppButton* debtorsChip(QWidget* parent, const QString& name) {
    auto* chip = new AppButton(AppButton::Variant::Chip, parent);
    chip->setObjectName(name);
    // A checkable Qt button flips its own checked state on a click, before clicked is emitted. The
    // toolbar's refresh() then sets the state from the view, so the view decides what the chip
    // shows.
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

// Measuring in sizeHint() and drawing in paintEvent() both take their fonts from here. Were the
// two to differ, the pill would be too narrow or too wide for its text.
QFont totalCardFont(bool strong) { return theme::uiFont(14, strong ? QFont::Bold : QFont::Medium); }
}  // namespace

// The sort pills are not looked at here: they set the view's sortKey, while query.sort is a
// separate setting. A list ordered by a pill alone therefore shows neither the dot nor the Clear
// button.
bool isDebtorFilterActive(const DebtorsQuery& query, const DebtorsView& view) {
    return view.dateFrom || view.dateTo || query.sort != DebtorSort::none || query.dueDebts || query.overpayment ||
           query.fromAmount || query.toAmount;
}

// ---- TotalDebtCard ----

TotalDebtCard::TotalDebtCard(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"totalDebtCard"_s);
    subs_ += container_.listen(shopDebtTotalsProvider, [this] { refresh(); });
    // Totals that are already loaded are shown at once; later changes come through the listener.
    refresh();
}

TotalDebtCard::~TotalDebtCard() = default;

QString TotalDebtCard::labelText() const { return l10n::tr(u"Долг клиентов", u"Mijozlar qarzi"); }

void TotalDebtCard::refresh() {
    // Every currency the shop is owed in, as the rows show theirs.
    const AsyncValue<QList<ShopDebtTotal>> value = container_.read(shopDebtTotalsProvider);
    const QList<ShopDebtTotal>* totals = value.valueIf();
    // Two owed currencies give two parts with a middle dot between them. No value yet, or nothing
    // to show, gives an empty string, which hides the card on the next line.
    amount_ = totals ? shownDebtTotals(*totals).join(u"  \u00b7  "_s) : QString();
    setVisible(!amount_.isEmpty());
    // sizeHint() depends on amount_, so the layout has to be told that the width changed. The
    // repaint is asked for separately, since setVisible() does nothing on a card that is already
    // visible.
    updateGeometry();
    update();
}

// The minimum equals the preferred size because the text is painted by hand and is neither wrapped
// nor elided.
QSize TotalDebtCard::minimumSizeHint() const { return sizeHint(); }

QSize TotalDebtCard::sizeHint() const {
    // The label and the amount are measured in their own weights, then 16 px is added at each end.
    // A label of 100 px and an amount of 110 px give 242: the label is drawn from 16, the amount
    // from 116 to 226, and 16 px remain.
    const int w = QFontMetrics(totalCardFont(false)).horizontalAdvance(labelText() + u": "_s) +
                  QFontMetrics(totalCardFont(true)).horizontalAdvance(amount_);
    return {w + 32, 36};
}

void TotalDebtCard::paintEvent(QPaintEvent*) {
    const ThemeColors& colors = AppTheme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colors.primary, 0.10));
    // The half-pixel inset turns a height of 36 into 35, so the radius is 17.5 and both ends are
    // half circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QString label = labelText() + u": "_s;
    int x = 16;
    p.setFont(totalCardFont(false));
    p.setPen(colors.secondaryText);
    p.drawText(QRect(x, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    // The advance has to be taken while the medium font is still set; after the switch to bold it
    // would be too large and leave a gap before the amount.
    x += p.fontMetrics().horizontalAdvance(label);
    p.setFont(totalCardFont(true));
    p.setPen(colors.primary);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, amount_);
}

// Only the label depends on the language, but its new length changes the size hint too, so a
// repaint alone would not do.
void TotalDebtCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
}

// ---- DebtorsToolbar ----

DebtorsToolbar::DebtorsToolbar(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    auto* flow = new FlowLayout(this, 8, 8);
    search_ = new QLineEdit(this);
    search_->setObjectName(u"debtorsSearch"_s);
    search_->setFixedWidth(280);
    search_->setProperty("role", u"compact"_s);
    search_->setClearButtonEnabled(true);
    flow->addWidget(search_);
    activity_ = debtorsChip(this, u"pill_activity"_s);
    deadline_ = debtorsChip(this, u"pill_deadline"_s);
    amount_ = debtorsChip(this, u"pill_amount"_s);
    directory_ = debtorsChip(this, u"directoryChip"_s);
    filter_ = new AppButton(AppButton::Variant::Outlined, this);
    filter_->setObjectName(u"filterButton"_s);
    filter_->setProperty("role", u"compactButton"_s);
    // The dot is a child of the filter button and stays out of the flow layout; resizeEvent()
    // places it by hand.
    dot_ = new FilterDot(filter_);
    clear_ = new AppButton(AppButton::Variant::Text, this);
    clear_->setObjectName(u"clearFilters"_s);
    clear_->setProperty("role", u"compactButton"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{activity_, deadline_, amount_, directory_, filter_, clear_})
        flow->addWidget(w);

    // A search kept from before this page was built is shown: no filter is in force unseen.
    search_->setText(container_.read(debtorsQueryProvider).search);
    // Connected after the text has been restored, so showing the kept search does not start the
    // debounce. clearing_ does the same for the clear made by the query listener below.
    connect(search_, &QLineEdit::textChanged, this, [this] {
        if (!clearing_) onTextEdited();
    });
    for (auto [pill, key] :
         {std::pair{activity_, u"activity"_s}, std::pair{deadline_, u"deadline"_s}, std::pair{amount_, u"amount"_s}}) {
        // cycleSort() decides what a further click on the same pill means; the pill passes only
        // its key and then redraws from the resulting view.
        connect(pill, &QPushButton::clicked, this, [this, key] {
            container_.notifier(debtorsViewProvider).cycleSort(key);
            refresh();
        });
    }
    connect(directory_, &QPushButton::clicked, this, [this] {
        container_.notifier(debtorsViewProvider).toggleDirectory();
        refresh();
    });
    connect(filter_, &QPushButton::clicked, this, [this] { spawn(showDebtorsFilterDialog(this, container_), this); });
    connect(clear_, &QPushButton::clicked, this, [this] {
        // The filter is split between two providers: sort, flags and amount bounds are in the
        // query, the dates in the view. Both have to be reset, or isDebtorFilterActive() would
        // stay true and the dot would remain.
        container_.notifier(debtorsQueryProvider).clearFilters();
        container_.notifier(debtorsViewProvider).setDates(std::nullopt, std::nullopt);
    });
    subs_ += container_.listen(debtorsQueryProvider, [this] {
        // A query reset elsewhere (another shop) empties a field nobody is typing into.
        if (container_.read(debtorsQueryProvider).search.isEmpty() && !search_->text().trimmed().isEmpty() &&
            !debounce_.active()) {
            // clear() emits textChanged synchronously. The flag keeps that from reaching
            // onTextEdited(), which would schedule another setSearch() for a change that came from
            // the query itself.
            clearing_ = true;
            search_->clear();
            clearing_ = false;
        }
        refresh();
    });
    subs_ += container_.listen(debtorsViewProvider, [this] { refresh(); });
    retranslate();
}

// A search still waiting for its delay is dropped, not sent, when the toolbar goes.
DebtorsToolbar::~DebtorsToolbar() { debounce_.cancel(); }

// An unknown key gives nullptr, so callers must pass one of the three keys used when the pills
// were connected.
AppButton* DebtorsToolbar::sortPill(const QString& key) const {
    if (key == u"activity") return activity_;
    if (key == u"deadline") return deadline_;
    if (key == u"amount") return amount_;
    return nullptr;
}

void DebtorsToolbar::onTextEdited() {
    debounce_.cancel();
    // Each edit restarts the delay, so only a pause of 400 ms sends the search: edits at 0 and 300
    // ms lead to one setSearch() at 700 ms. The text is read when the timer fires, not when it is
    // set.
    debounce_ = container_.read(clockProvider).after(searchDebounceMs, this, [this] {
        container_.notifier(debtorsQueryProvider).setSearch(search_->text());
    });
}

// The chips wrap, so the toolbar needs more rows as it gets narrower; the flow layout works out
// the height for a given width.
int DebtorsToolbar::heightForWidth(int width) const { return layout()->heightForWidth(width); }

void DebtorsToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The position is relative to the filter button. With a button 100 px wide and the 8 px dot, x
    // is 100 - 8 - 6 = 86, which leaves 6 px to the right edge and 6 px above.
    dot_->move(filter_->width() - dot_->width() - 6, 6);
}

// Sets all chips from the two providers and keeps nothing between calls, so it may be called at
// any time and more than once for the same change.
void DebtorsToolbar::refresh() {
    const DebtorsView view = container_.read(debtorsViewProvider);
    const DebtorsQuery query = container_.read(debtorsQueryProvider);
    const ThemeColors& colors = AppTheme::colors();
    struct Pill {
        AppButton* button;
        QString key;
        char16_t glyph;
        QString label;
    };
    const Pill pills[] = {{activity_, u"activity"_s, icons::schedule, l10n::tr(u"Акт.", u"Faol")},
                          {deadline_, u"deadline"_s, icons::warning, debtors_texts::deadline()},
                          {amount_, u"amount"_s, moneyGlyph, l10n::tr(u"Сумма", u"Summa")}};
    for (const Pill& pill : pills) {
        // At most one pill matches the view's sortKey. With "amount" and asc false, the amount
        // pill is checked, tinted and gets a down arrow, while the other two show their plain
        // labels.
        const bool on = view.sortKey == pill.key;
        pill.button->setChecked(on);
        pill.button->setText(on ? pill.label + (view.asc ? u" \u2191"_s : u" \u2193"_s) : pill.label);
        pill.button->setIcon(glyphIcon(pill.glyph, on ? colors.primary : colors.onSurface, 18));
    }
    // In directory mode the directory chip itself takes the last-activity label and the clock
    // icon, as the way back to the recent list, so the activity pill is hidden.
    activity_->setVisible(!view.directoryMode);
    directory_->setChecked(view.directoryMode);
    directory_->setText(view.directoryMode ? debtors_texts::lastActivity() : u"A\u2013Z"_s);
    directory_->setToolTip(view.directoryMode ? debtors_texts::lastActivity()
                                              : l10n::tr(u"Просмотр по алфавиту", u"Alifbo tartibida ko'rish"));
    directory_->setIcon(glyphIcon(view.directoryMode ? icons::schedule : alphaGlyph,
                                  view.directoryMode ? colors.primary : colors.onSurface, 18));
    const bool active = isDebtorFilterActive(query, view);
    dot_->setVisible(active);
    clear_->setVisible(active);
    filter_->setIcon(glyphIcon(icons::tune, colors.onSurface, 18));
    clear_->setIcon(glyphIcon(icons::close, colors.primary, 18));
}

void DebtorsToolbar::setCompact(bool compact, bool glyphsOnly) {
    // The member follows glyphsOnly, not compact: it decides the filter button's text, also on a
    // later language change, while compact only sets the width of the search field.
    compact_ = glyphsOnly;
    search_->setFixedWidth(compact ? 200 : 280);
    filter_->setText(compact_ ? QString() : debtors_texts::sortFilter());
    // The words move to the tooltip when the button shows its icon alone, and the tooltip is
    // emptied when the button shows them itself.
    filter_->setToolTip(compact_ ? debtors_texts::sortFilter() : QString());
}

void DebtorsToolbar::retranslate() {
    search_->setPlaceholderText(debtors_texts::namePhoneHint());
    filter_->setText(compact_ ? QString() : debtors_texts::sortFilter());
    filter_->setToolTip(compact_ ? debtors_texts::sortFilter() : QString());
    filter_->setAccessibleName(debtors_texts::sortFilter());
    clear_->setText(l10n::tr(u"Очистить", u"Tozalash"));
    // addAction() puts one more icon into the field at each call, so this function may run only
    // once, from the constructor. changeEvent() sets the same texts without this step.
    search_->addAction(glyphIcon(icons::search, AppTheme::colors().secondaryText, 18), QLineEdit::LeadingPosition);
    refresh();
}

void DebtorsToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        filter_->setText(compact_ ? QString() : debtors_texts::sortFilter());
        filter_->setToolTip(compact_ ? debtors_texts::sortFilter() : QString());
        filter_->setAccessibleName(debtors_texts::sortFilter());
        clear_->setText(l10n::tr(u"Очистить", u"Tozalash"));
        search_->setPlaceholderText(debtors_texts::namePhoneHint());
        refresh();
    } else if (isThemeChange(event)) {
        // The icons are rendered in theme colours, so they have to be made again when the theme
        // changes.
        refresh();
    }
}

// ---- DebtorsPage ----

DebtorsPage::DebtorsPage(ProviderContainer& container, QWidget* title, QWidget* parent)
    : QWidget(parent), container_(container), title_(title) {
    // Before anything asks for the list: it waits for the saved filter the page opens with.
    container_.notifier(debtorsListHoldProvider).hold();
    // Remembers that this page owes one release(); releaseList() pays it.
    holding_ = true;
    auto* column = new QVBoxLayout(this);
    column_ = column;
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    if (title_) {
        // The title becomes a child of the page and is deleted with it. Without a title the header
        // holds the actions alone.
        title_->setParent(this);
        header->addWidget(title_, 0, Qt::AlignVCenter);
    }
    // The total and the actions keep to the right and wrap under each other on a narrow page.
    auto* actions = new QWidget(this);
    auto* actionFlow = new FlowLayout(actions, 8, 8);
    actionFlow->setAlignment(Qt::AlignRight);
    // The confirmations' bar folds into a pill here on a short window.
    pendingPill_ = makePendingConfirmationsBanner(container_, true, actions);
    // The page starts in its full form, so the pill begins folded and the bar below is the one in
    // use; applyCompact() swaps them.
    setPendingConfirmationsFolded(pendingPill_, true);
    actionFlow->addWidget(pendingPill_);
    total_ = new TotalDebtCard(container_, actions);
    actionFlow->addWidget(total_);
    qr_ = iconButton(icons::qrScanner, u"qrButton"_s, actions);
    export_ = iconButton(icons::download, u"exportButton"_s, actions);
    // The clients page and its import have no other way in from the shell.
    clients_ = iconButton(peopleGlyph, u"clientsButton"_s, actions);
    refresh_ = iconButton(icons::refresh, u"refreshButton"_s, actions);
    for (QToolButton* b : {qr_, export_, clients_, refresh_}) actionFlow->addWidget(b);
    quick_ = new AppButton(AppButton::Variant::Filled, actions);
    quick_->setObjectName(u"quickTransaction"_s);
    actionFlow->addWidget(quick_);
    header->addWidget(actions, 1, Qt::AlignVCenter);
    column->addLayout(header);

    column->addWidget(new CurrencySuggestionBanner(container_, this));
    pending_ = makePendingConfirmationsBanner(container_, false, this);
    column->addWidget(pending_);
    folders_ = new FolderTabsBar(container_, this);
    column->addWidget(folders_);

    auto* toolRow = new QHBoxLayout();
    toolRow->setSpacing(12);
    toolbar_ = new DebtorsToolbar(container_, this);
    toolRow->addWidget(toolbar_, 1);
    count_ = plainLabel(u"secondary"_s, this);
    count_->setObjectName(u"debtorsCount"_s);
    toolRow->addWidget(count_, 0, Qt::AlignVCenter);
    column->addLayout(toolRow);

    listBox_ = new QVBoxLayout();
    listBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(listBox_, 1);

    connect(qr_, &QToolButton::clicked, this, [this] { spawn(showEnterQrDialog(this, container_), this); });
    connect(export_, &QToolButton::clicked, this, [this] { spawn(showExportsDialog(this, container_), this); });
    connect(clients_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(clientsLocation()); });
    connect(refresh_, &QToolButton::clicked, this, [this] { invalidateDebtorLists(container_); });
    connect(quick_, &QPushButton::clicked, this, [this] {
        // The dialog reports whether a transaction was saved. Only then are the lists reloaded; a
        // dialog closed without saving leaves them as they are.
        spawn(showQuickTransactionDialog(this, container_), this, [this](bool saved) {
            if (saved) invalidateDebtorLists(container_);
        });
    });

    ScannerOptions scan;
    scan.minLength = 4;
    scan.maxKeyGapMs = 80;
    scan.ignoreWhileEditing = true;
    scanner_ = new BarcodeScannerListener(
        this, [this](const QString& code) { spawn(handleScannedQr(this, container_, code), this); }, scan);

    // Selecting the id means that other changes to the same shop do not get here. The selected
    // rows belong to the previous shop, so they are dropped before the rest is brought up to date.
    subs_ += container_.listen(selectedShopProvider.select(&selectedShopId), [this] {
        container_.notifier(debtorSelectionProvider).clear();
        refreshShop();
        applyOpeningFilter();
    });
    subs_ += container_.listen(currentCapabilitiesProvider, [this] { refreshRights(); });
    subs_ += container_.listen(debtorsProvider, [this] { refreshCount(); });
    // Only a change of mode replaces the list widget; a new sort order or date window in the same
    // view leaves it in place.
    subs_ +=
        container_.listen(debtorsViewProvider.select([](const DebtorsView& v) { return v.directoryMode; }), [this] {
            showList();
            refreshCount();
        });
    // Moving to another folder applies the saved filter again. Search and amount changes are left
    // out by the selector, so they do not trigger it.
    subs_ += container_.listen(debtorsQueryProvider.select([](const DebtorsQuery& q) { return q.folderId; }),
                               [this] { applySavedFilter(); });
    // The selection lives while the page watches it.
    subs_ += container_.listen(debtorSelectionProvider, [] {});

    // This has to follow the creation of the widgets above: showList() goes through applyCompact()
    // and retranslate() to refreshCount(), which use the toolbar, folder bar, count label and
    // buttons, and several of those pointers have no initial value.
    showList();
    refreshShop();
    refreshRights();
    refreshCount();
    retranslate();
    applyOpeningFilter();
}

// The directory may have held a hundred thousand clients: their heap goes back once they are gone.
DebtorsPage::~DebtorsPage() {
    // Needed when the page closes before the opening filter was applied, for instance if no shop
    // was ever selected; otherwise the hold would outlive the page.
    releaseList();
    // The child lists still exist at this point: Qt deletes them in the QWidget destructor, after
    // this body has ended.
    freedmemory::releaseSoon();
}

// Unlike applyOpeningFilter(), this runs on each folder change and leaves the hold alone.
void DebtorsPage::applySavedFilter() { spawn(applySavedDebtorFilter(this, container_), this); }

// At a start the shop is chosen after the page is built: the filter is read once it is.
void DebtorsPage::applyOpeningFilter() {
    // Called from the constructor and again from the shop listener. Without a shop the first call
    // returns here and the listener's call does the work; with a shop the constructor's call does
    // it and later shop changes return here.
    if (openingFilterRead_ || !container_.read(selectedShopProvider)) return;
    // Set before the work starts, so a shop change while the filter is still being read does not
    // start it a second time.
    openingFilterRead_ = true;
    // The hold is lifted in the completion callback, so the first list request already carries the
    // saved filter.
    spawn(applySavedDebtorFilter(this, container_), this, [this] { releaseList(); });
}

void DebtorsPage::releaseList() {
    // The exchange makes a second call do nothing. Both the completed filter and the destructor
    // come here, yet hold() is matched by a single release().
    if (!std::exchange(holding_, false)) return;
    container_.notifier(debtorsListHoldProvider).release();
}

// The clients and refresh buttons are not touched: they stay usable without a shop, while these
// three and the scanner need one.
void DebtorsPage::refreshShop() {
    const bool shop = container_.read(selectedShopProvider).has_value();
    qr_->setEnabled(shop);
    export_->setEnabled(shop);
    quick_->setEnabled(shop);
    scanner_->setEnabled(shop);
}

void DebtorsPage::refreshRights() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // Rights decide whether a button is visible, the shop whether it is enabled, so the two
    // refreshes do not undo each other. An owner sees both buttons whatever the single permissions
    // say.
    export_->setVisible(caps.isOwner || caps.permissions.exportData);
    quick_->setVisible(caps.isOwner || caps.permissions.quickTransactionClient);
}

void DebtorsPage::refreshCount() {
    const bool directoryMode = container_.read(debtorsViewProvider).directoryMode;
    const AsyncValue<Paged<Debtor>> value = container_.read(debtorsProvider);
    const Paged<Debtor>* page = value.valueIf();
    // The directory has no count here, and without a value there is nothing to count. The folder
    // bar's total is cleared too, so that it does not keep a number from the other mode.
    if (directoryMode || !page) {
        folders_->setTotal(std::nullopt);
        count_->setVisible(false);
        return;
    }
    const int total = page->paginator.total;
    folders_->setTotal(total);
    // The number stands between two translated parts: 71 gives "Всего: 71" in Russian and "Jami:
    // 71 ta" in Uzbek, where the ending is not empty.
    count_->setText(l10n::tr(u"Всего: ", u"Jami: ") + QString::number(total) + l10n::tr(u"", u" ta"));
    // On a short window the folder's chip carries the count.
    count_->setVisible(!compact_);
}

void DebtorsPage::showList() {
    const bool directoryMode = container_.read(debtorsViewProvider).directoryMode;
    // Returns only if the list of the wanted mode already exists. On the first call both pointers
    // are null: the modes compare equal for the recent list, but the second half fails and the
    // list is built.
    if (directoryMode == (directory_ != nullptr) && (recent_ || directory_)) return;
    // The old list is deleted before the new one is made, so the two never exist together;
    // deleting a widget also takes it out of the layout. The pointers are nulled so that the
    // accessors do not return a deleted list.
    delete recent_;
    delete directory_;
    recent_ = nullptr;
    directory_ = nullptr;
    if (directoryMode) {
        directory_ = new DirectoryDebtorsList(container_, this);
        listBox_->addWidget(directory_);
    } else {
        recent_ = new RecentDebtorsList(container_, this);
        listBox_->addWidget(recent_);
    }
    // A new list knows nothing of the page's current form, so it is applied again.
    applyCompact();
}

void DebtorsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A height of 739 is compact, 740 is not. Icons alone need both limits: 700 by 1000 wide drops
    // the words, 700 by 1200 keeps them, and 800 by 1000 is not compact at all.
    const bool compact = height() < compactBelowHeight;
    setCompact(compact, compact && width() < wordsFromWidth);
}

void DebtorsPage::setCompact(bool compact, bool glyphsOnly) {
    // Dragging a window edge sends many resizes; only one that crosses a limit lays the page out
    // again.
    if (compact == compact_ && glyphsOnly == glyphsOnly_) return;
    compact_ = compact;
    glyphsOnly_ = glyphsOnly;
    applyCompact();
}

void DebtorsPage::applyCompact() {
    column_->setContentsMargins(compact_ ? 16 : 24, compact_ ? 8 : 20, compact_ ? 16 : 24, compact_ ? 8 : 20);
    column_->setSpacing(compact_ ? 6 : 12);
    // The bar and the pill get opposite values, so one of the two is folded in either form.
    setPendingConfirmationsFolded(pending_, compact_);
    setPendingConfirmationsFolded(pendingPill_, !compact_);
    folders_->setCompact(compact_);
    toolbar_->setCompact(compact_, glyphsOnly_);
    // The title may be any widget or null; the cast gives null for both cases and the step is
    // skipped.
    if (auto* tabs = qobject_cast<HomeTabSwitch*>(title_)) tabs->setCompact(compact_);
    // The quick button's text depends on glyphsOnly_ and the count label's visibility on compact_.
    // Both are set in retranslate(), the second through refreshCount().
    retranslate();
    if (recent_) recent_->setCompact(compact_);
    if (directory_) directory_->setCompact(compact_);
}

void DebtorsPage::retranslate() {
    qr_->setToolTip(debtors_texts::scanQr());
    export_->setToolTip(debtors_texts::exportClients());
    clients_->setToolTip(l10n::tr(u"Список клиентов и импорт", u"Mijozlar ro'yxati va import"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    // Its glyph alone on a short window, the words in the tooltip.
    const QString quick = l10n::tr(u"Быстрая транзакция", u"Tezkor tranzaksiya");
    quick_->setText(glyphsOnly_ ? QString() : quick);
    quick_->setToolTip(glyphsOnly_ ? quick : QString());
    // The accessible name keeps the words even when the button shows only its icon.
    quick_->setAccessibleName(quick);
    quick_->setIcon(glyphIcon(boltGlyph, Qt::white, 18));
    // The count's text is translated as well, so it is built again here.
    refreshCount();
}

void DebtorsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
