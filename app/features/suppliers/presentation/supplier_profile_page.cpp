/*
 * Builds a supplier's page: a header with contact lines and action buttons, then the entry banner,
 * the balance card and the tabs, all in one scroll area. Most widgets are made once in the
 * constructor. After that render() refreshes them from the supplier's detail and the user's
 * capabilities, while retranslate() sets the fixed texts and ends in render(). The tab bar and the
 * avatar are replaced when the number of tabs or the look changes. Actions that wait for a dialog
 * or a write run as coroutines, several of them holding a QPointer because the page can close
 * meanwhile.
 */
#include "features/suppliers/presentation/supplier_profile_page.h"

#include "features/shop_chat/shop_chat_feature.h"
#include "features/suppliers/presentation/supplier_transaction_dialogs.h"

#include "core/desktop/freed_memory.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/presentation/supplier_dialogs.h"
#include "features/suppliers/presentation/supplier_history_tab.h"
#include "features/suppliers/presentation/supplier_orders_tab.h"
#include "features/suppliers/presentation/supplier_profile_balance_card.h"
#include "features/suppliers/presentation/supplier_profile_entry_banner.h"
#include "features/suppliers/presentation/supplier_reports_tab.h"
#include "features/suppliers/supplier_profile_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_routes.h"
#include "features/suppliers/suppliers_texts.h"
#include "router/navigator.h"
#include "router/placeholder_page.h"
#include "shared/format/phone_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t profilePhoneGlyph = 0xe0cd;     // "phone"
constexpr char16_t profilePaymentsGlyph = 0xef63;  // "payments"

// The delete question with its tick: closes with 1 (yes), 2 (yes, and out of the statistics)
// or nothing.
class SupplierDeleteDialog : public DialogContent {
public:
    explicit SupplierDeleteDialog(QWidget* parent = nullptr) : DialogContent(parent) {
        setObjectName(u"supplierDeleteDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title_ = plainLabel(u"title"_s, this, true);
        text_ = plainLabel(u"body"_s, this, true);
        exclude_ = new QCheckBox(this);
        exclude_->setObjectName(u"deleteExclude"_s);
        column->addWidget(title_);
        column->addWidget(text_);
        column->addWidget(exclude_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"deleteCancel"_s);
        yes_ = new AppButton(AppButton::Variant::Danger, this);
        yes_->setObjectName(u"deleteYes"_s);
        buttons->addWidget(cancel_);
        buttons->addWidget(yes_);
        column->addLayout(buttons);
        // Closing without a value makes the result an invalid QVariant, which runDelete() takes as
        // no.
        connect(cancel_, &AppButton::clicked, this, [this] { closeDialog(); });
        // The tick is read at the moment of the click and travels in the number: 1 with the box
        // empty, 2 with it ticked.
        connect(yes_, &AppButton::clicked, this, [this] { closeDialog(exclude_->isChecked() ? 2 : 1); });
        // Comes last because it writes to every label and button made above. Called from the
        // constructor, it runs this class's own version.
        retranslate();
    }

protected:
    void retranslate() override {
        title_->setText(suppliers_texts::profileDelete());
        text_->setText(suppliers_texts::profileDeleteQuestion());
        exclude_->setText(suppliers_texts::profileDeleteExclude());
        cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
        yes_->setText(suppliers_texts::profileDeleteYes());
    }

private:
    QLabel* title_;
    QLabel* text_;
    QCheckBox* exclude_;
    AppButton* cancel_;
    AppButton* yes_;
};

// The dialogs reload what they save themselves.
QCoro::Task<void> profileIncomeRecord(QWidget* context, ProviderContainer& container, qint64 supplierId) {
    co_await showSupplierIncomeDialog(context, container, supplierId);
}
QCoro::Task<void> profileExpenseRecord(QWidget* context, ProviderContainer& container, qint64 supplierId) {
    co_await showSupplierExpenseDialog(context, container, supplierId);
}

}  // namespace

// The order matters here: the header, then the tab views, then rebuildTabs(), which draws the page
// for the first time and needs both. The subscriptions come after that, so no listener can run
// against a page that is half built.
SupplierProfilePage::SupplierProfilePage(ProviderContainer& container, qint64 supplierId, std::optional<QString> name,
                                         QWidget* parent)
    : QWidget(parent),
      container_(container),
      supplierId_(supplierId),
      routeName_(std::move(name)),
      incomeDialog_(&profileIncomeRecord),
      expenseDialog_(&profileExpenseRecord) {
    setObjectName(u"supplierProfilePage"_s);
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // A short window scrolls the page as a whole, so that the history keeps room for its rows.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(u"supplierProfileContent"_s);
    scroll->setWidget(content);
    pageLayout->addWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    buildHeader(header);
    // The header's widgets were made with the page as parent; adding the layout to the column
    // moves them under the scrolled content.
    column->addLayout(header);
    banner_ = new SupplierEntryRequestBanner(container_, supplierId_, content);
    column->addWidget(banner_);
    balance_ = new SupplierProfileBalanceCard(container_, supplierId_, content);
    column->addWidget(balance_);
    tabsBox_ = new QWidget(content);
    auto* tabsRow = new QHBoxLayout(tabsBox_);
    tabsRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tabsBox_);
    tabViews_ = new QStackedWidget(content);
    // The order of the views must match the order of the tabs, since a tab's index is passed
    // straight on as the view's index: 0 history, 1 reports, 2 orders. The orders view is made for
    // every supplier, but has no tab while the bar has two.
    history_ = new SupplierHistoryTab(container_, supplierId_, tabViews_);
    tabViews_->addWidget(history_);
    tabViews_->addWidget(new SupplierReportsTab(container_, supplierId_, tabViews_));
    tabViews_->addWidget(new SupplierOrdersTab(container_, supplierId_, tabViews_));
    // Stops the layout from squeezing the tabs in a low window; the scroll area takes up the
    // difference.
    tabViews_->setMinimumHeight(420);
    column->addWidget(tabViews_, 1);
    // Starts with two tabs. If a detail that calls for the third is already loaded, the render()
    // inside this call raises the count to three.
    rebuildTabs(2);

    subscriptions_ += container_.listen(supplierDetailProvider(supplierId_), [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    retranslate();
    // Put off through the clock with a delay of 0, so that marking the records as seen starts
    // after the constructor has returned.
    firstFrame_ = container_.clock().after(0, this, [this] { markSeen(); });
}

// Its history may have held many thousand records.
SupplierProfilePage::~SupplierProfilePage() { freedmemory::releaseSoon(); }

// Fills the header from left to right: back button, avatar, text lines, actions. Texts are missing
// here on purpose, as retranslate() and render() set them.
void SupplierProfilePage::buildHeader(QHBoxLayout* header) {
    back_ = new QToolButton(this);
    back_->setObjectName(u"profileBack"_s);
    back_->setFont(theme::iconFont(22));
    back_->setText(QString(QChar(icons::arrowBack)));
    back_->setAutoRaise(true);
    // The suppliers list is the fallback for when there is no page to go back to.
    connect(back_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).backOrReplace(SupplierRoutes::list()); });
    header->addWidget(back_, 0, Qt::AlignTop);
    // An empty slot: render() makes the avatar, since its look depends on the detail, and puts
    // each new one in this same place.
    avatarSlot_ = new QHBoxLayout;
    avatarSlot_->setContentsMargins(0, 0, 0, 0);
    header->addLayout(avatarSlot_);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    name_ = elidedLabel(u"largeTitle"_s, this);
    name_->setObjectName(u"profileName"_s);
    titleRow->addWidget(name_, 1);
    loading_ = new Spinner(16, 2, {}, this);
    titleRow->addWidget(loading_);
    lines->addLayout(titleRow);
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(6);
    const auto glyph = [this](char16_t g) {
        QLabel* l = plainLabel(u"secondary"_s, this);
        l->setFont(theme::iconFont(16));
        l->setText(QString(QChar(g)));
        return l;
    };
    infoRow->addWidget(glyph(profilePhoneGlyph));
    contact_ = plainLabel(u"secondary"_s, this);
    contact_->setObjectName(u"profileContact"_s);
    contact_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contact_->setWordWrap(true);
    infoRow->addWidget(contact_, 1);
    retry_ = new AppButton(AppButton::Variant::Text, this);
    retry_->setObjectName(u"profileRetry"_s);
    setTone(retry_, u"danger"_s);
    retry_->setIcon(glyphIcon(icons::refresh, AppColors::errorColor(), 18));
    // Invalidating the detail is the whole retry. The listener on that provider brings the result
    // back into render().
    connect(retry_, &AppButton::clicked, this, [this] { container_.invalidate(supplierDetailProvider(supplierId_)); });
    infoRow->addWidget(retry_);
    lines->addLayout(infoRow);
    auto* placeRow = new QHBoxLayout;
    placeRow->setSpacing(6);
    placeIcon_ = glyph(icons::location);
    placeRow->addWidget(placeIcon_);
    address_ = plainLabel(u"secondary"_s, this, true);
    address_->setObjectName(u"profileAddress"_s);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    placeRow->addWidget(address_, 1);
    lines->addLayout(placeRow);
    lines->addStretch(1);
    // The stretch factors 3 and 2 share the width between the text lines and the actions, so a
    // long name cannot push out the buttons, which wrap in their flow layout instead.
    header->addLayout(lines, 3);

    auto* actions = new QWidget(this);
    actions->setObjectName(u"profileActions"_s);
    auto* row = new FlowLayout(actions, 8, 8);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignRight);
    buildActions(row);
    header->addWidget(actions, 2, Qt::AlignTop);
}

// Makes the buttons and connects them. All of them are created whatever the user may do, and
// render() then shows, hides or disables them, so a change of capabilities needs no rebuilding.
void SupplierProfilePage::buildActions(FlowLayout* row) {
    QWidget* box = row->parentWidget();
    income_ = new AppButton(AppButton::Variant::Filled, box);
    income_->setObjectName(u"profileIncome"_s);
    setTone(income_, u"infoFill"_s);
    income_->setProperty("fadeDisabled", true);
    income_->setIcon(glyphIcon(icons::basket, Qt::white, 18));
    expense_ = new AppButton(AppButton::Variant::Filled, box);
    expense_->setObjectName(u"profileExpense"_s);
    setTone(expense_, u"positiveFill"_s);
    expense_->setProperty("fadeDisabled", true);
    expense_->setIcon(glyphIcon(profilePaymentsGlyph, Qt::white, 18));
    catalog_ = new AppButton(AppButton::Variant::Outlined, box);
    catalog_->setObjectName(u"profileCatalog"_s);
    catalog_->setIcon(glyphIcon(icons::storefront, AppColors::primaryColor(), 18));
    // Created with an empty name and phone; render() supplies both once the detail is loaded.
    chatChip_ = makeShopChatChip(container_, u"supplier"_s, supplierId_, QString(), QString(), box);
    sync_ = iconButton(icons::sync, u"profileSync"_s, box);
    syncSpinner_ = new Spinner(18, 2, {}, box);
    syncSpinner_->hide();
    settings_ = new AppButton(AppButton::Variant::Outlined, box);
    settings_->setObjectName(u"profileSettings"_s);
    settings_->setIcon(glyphIcon(icons::settings, AppColors::primaryColor(), 18));
    menuButton_ = iconButton(icons::moreVert, u"profileMenu"_s, box);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setProperty("menuIndicator", false);
    menu_ = new QMenu(menuButton_);
    menuButton_->setMenu(menu_);
    // The menu is filled anew each time it opens, so it follows the current capabilities and
    // language without a listener of its own.
    connect(menu_, &QMenu::aboutToShow, this, [this] { (void)menuItems(); });
    for (QWidget* w :
         {static_cast<QWidget*>(income_), static_cast<QWidget*>(expense_), static_cast<QWidget*>(catalog_),
          static_cast<QWidget*>(chatChip_), static_cast<QWidget*>(sync_), static_cast<QWidget*>(syncSpinner_),
          static_cast<QWidget*>(settings_), static_cast<QWidget*>(menuButton_)})
        row->addWidget(w);
    connect(income_, &AppButton::clicked, this, [this] { spawn(openRecord(true), this); });
    connect(expense_, &AppButton::clicked, this, [this] { spawn(openRecord(false), this); });
    connect(catalog_, &AppButton::clicked, this, [this] { openCatalog(); });
    connect(settings_, &AppButton::clicked, this, [this] { openSettings(); });
    connect(sync_, &QToolButton::clicked, this, [this] { runSync(); });
}

// Picks the dialog function by the flag and waits for it. Nothing is reloaded afterwards, because
// the dialogs do that themselves.
QCoro::Task<void> SupplierProfilePage::openRecord(bool income) {
    auto opening = (income ? incomeDialog_ : expenseDialog_)(this, container_, supplierId_);
    co_await std::move(opening);
}

// Replaces the tab bar when the number of tabs changes. It also calls retranslate(), which calls
// render(), which comes back here; the count test below ends that circle on the second pass.
void SupplierProfilePage::rebuildTabs(int count) {
    if (tabs_ && tabs_->count() == count) return;
    // A new bar for a new number of tabs, starting from the first.
    delete tabs_;
    while (QLayoutItem* item = tabsBox_->layout()->takeAt(0)) delete item;
    tabs_ = new PageTabBar(u"supplierProfileTabs"_s, tabsBox_);
    tabs_->setFont(theme::uiFont(14, QFont::Medium));
    for (int i = 0; i < count; ++i) tabs_->addTab(QString());
    tabsBox_->layout()->addWidget(tabs_);
    static_cast<QHBoxLayout*>(tabsBox_->layout())->addStretch(1);
    // The new bar starts at its first tab, so the views must go there too. If the orders view at
    // index 2 was open and the bar shrinks to two tabs, it would otherwise stay on screen with no
    // tab of its own.
    tabViews_->setCurrentIndex(0);
    // Connected after the tabs are added, so the signals of filling the bar do not reach the
    // views. The old bar's connection ended with the old bar.
    connect(tabs_, &QTabBar::currentChanged, tabViews_, &QStackedWidget::setCurrentIndex);
    retranslate();
}

QString SupplierProfilePage::shownName() const { return name_->text(); }

void SupplierProfilePage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Sets the texts that depend on the language alone, then lets render() set those that also depend
// on the data.
void SupplierProfilePage::retranslate() {
    // There is nothing to label before the action buttons exist.
    if (!income_) return;
    back_->setToolTip(suppliers_texts::profileBack());
    income_->setText(suppliers_texts::profileIncome());
    expense_->setText(suppliers_texts::profileExpense());
    catalog_->setText(suppliers_texts::profileCatalog());
    sync_->setToolTip(suppliers_texts::profileSync());
    settings_->setText(suppliers_texts::profileSettings());
    if (tabs_) {
        // Three entries are the limit for the bar: a fourth tab would need an entry in both arrays
        // and a view in the stack, since the loop below indexes them by tab number.
        const QString texts[] = {suppliers_texts::profileTabHistory(), suppliers_texts::profileTabReports(),
                                 suppliers_texts::profileTabOrders()};
        const char16_t glyphs[] = {icons::history, icons::document, icons::shoppingBag};
        for (int i = 0; i < tabs_->count(); ++i) {
            tabs_->setTabText(i, texts[i]);
            // The icon takes its color from the palette at the time it is drawn, so it is made
            // again here together with the text.
            tabs_->setTabIcon(i, glyphIcon(glyphs[i], palette().color(QPalette::WindowText), 18));
        }
    }
    render();
}

// Brings the page in line with the detail and the capabilities. It can run at any time, also
// without a detail: the name then comes from the route, and the buttons that need the detail are
// disabled.
void SupplierProfilePage::render() {
    if (!name_ || !tabs_) return;
    const AsyncValue<SupplierDetail> value = container_.read(supplierDetailProvider(supplierId_));
    const SupplierDetail* detail = value.valueIf();
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // An owner passes every permission check made through this helper.
    const auto may = [&caps](bool permission) { return caps.isOwner || permission; };

    // A name of nothing but spaces counts as missing. The choice runs from the detail's name to
    // the route's name, and a dash stands in when that is blank too, so the title is never empty.
    QString name =
        detail && detail->name && !detail->name->trimmed().isEmpty() ? *detail->name : routeName_.value_or(QString());
    if (name.trimmed().isEmpty()) name = u"—"_s;
    name_->setText(name);
    loading_->setVisible(value.isLoading());

    const SupplierAvatarLook look{.name = name,
                                  .imageUrl = detail ? detail->imageUrl : std::nullopt,
                                  .verified = detail && detail->isBexloraUser.value_or(false)};
    // The avatar is replaced just when its name, picture or verified mark differs. Renders for
    // other reasons, such as the start of a sync, keep the present one along with its images.
    if (!avatar_ || avatar_->look().name != look.name || avatar_->look().imageUrl != look.imageUrl ||
        avatar_->look().verified != look.verified) {
        delete avatar_;
        avatar_ = new SupplierAvatar(look, 26, this);
        avatar_->setObjectName(u"profileAvatar"_s);
        avatar_->setImages(new RemoteImages(container_.clock(), 104, avatar_));
        avatarSlot_->addWidget(avatar_, 0, Qt::AlignVCenter);
    }

    // The main number comes first and the further phones follow, each with its name in front.
    // Entries without a number are skipped, and trimming removes the leading space when a phone
    // has no name.
    QStringList parts{clientphone::formatPhone(detail ? detail->phoneNumber : std::nullopt)};
    if (detail) {
        for (const SupplierPhone& p : detail->phones) {
            if (!p.phoneNumber || p.phoneNumber->isEmpty()) continue;
            parts << (p.name.value_or(QString()) + u" "_s + clientphone::formatPhone(p.phoneNumber)).trimmed();
        }
    }
    contact_->setText(parts.join(u"   "_s));
    const QString address = detail ? detail->address.value_or(QString()) : QString();
    placeIcon_->setVisible(!address.isEmpty());
    address_->setVisible(!address.isEmpty());
    address_->setText(address);
    // Offered when there is an error and nothing to show. If a reload fails while an earlier
    // detail is still held, the page keeps that detail and no button appears. The button's text is
    // the error message itself.
    retry_->setVisible(!detail && value.hasError());
    if (value.hasError()) retry_->setText(value.error().message);

    const bool loaded = detail != nullptr;
    // Two separate rules apply to each of these buttons: the user's permission decides whether it
    // is visible, and the supplier's own setting whether it is enabled. A button disabled by the
    // supplier gets a tooltip with the reason; one still waiting for the detail gets none.
    income_->setVisible(may(caps.permissions.addSupplierIncome));
    expense_->setVisible(may(caps.permissions.addSupplierExpense));
    income_->setEnabled(loaded && detail->clientIncomeEnabled);
    expense_->setEnabled(loaded && detail->clientExpenseEnabled);
    income_->setToolTip(loaded && !detail->clientIncomeEnabled ? suppliers_texts::profileEntryRefused() : QString());
    expense_->setToolTip(loaded && !detail->clientExpenseEnabled ? suppliers_texts::profileEntryRefused() : QString());
    // The same flag controls the catalog button here and the third tab at the end. Without a
    // detail it is false, so both are absent while the first load runs.
    const bool business = loaded && detail->isBexloraUser.value_or(false);
    catalog_->setVisible(business);
    // The chip shows itself once its state is in, and only beside a loaded detail.
    setShopChatChipIdentity(chatChip_, loaded ? detail->name.value_or(QString()) : QString(),
                            loaded ? detail->phoneNumber.value_or(QString()) : QString());
    setShopChatChipSuppressed(chatChip_, !loaded);
    const bool maySync = may(caps.permissions.syncSupplierTransactions);
    // The button and the spinner take turns in the same spot of the row, and neither shows without
    // the permission.
    sync_->setVisible(maySync && !syncing_);
    syncSpinner_->setVisible(maySync && syncing_);
    sync_->setEnabled(loaded && !syncing_);
    settings_->setEnabled(loaded);
    menuButton_->setEnabled(loaded);
    // Kept as the last step because a changed count leads back into render() through
    // retranslate(). Whatever followed here would run after that inner pass, with values read
    // before it.
    rebuildTabs(business ? 3 : 2);
}

// Rebuilds the menu and also returns its entries as pairs of key and text. Refresh is there for
// everyone; editing and the photo share one permission and deleting has another, so an owner gets
// edit, image, refresh, delete.
QList<std::pair<QString, QString>> SupplierProfilePage::menuItems() {
    menu_->clear();
    QList<std::pair<QString, QString>> items;
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    if (caps.isOwner || caps.permissions.editSupplier) {
        items << std::pair{u"edit"_s, suppliers_texts::profileEdit()}
              << std::pair{u"image"_s, suppliers_texts::profileUploadPhoto()};
    }
    items << std::pair{u"refresh"_s, suppliers_texts::profileRefresh()};
    if (caps.isOwner || caps.permissions.deleteSupplier)
        items << std::pair{u"delete"_s, suppliers_texts::profileDelete()};
    for (const auto& [value, text] : items) {
        // The lambda keeps a copy of the key, not of the text, so the choice does not depend on
        // the language. The keys must match those compared in chooseMenuItem(), which ignores an
        // unknown one.
        QAction* action = menu_->addAction(text, this, [this, value] { chooseMenuItem(value); });
        action->setData(value);
        if (value == u"delete"_s) action->setIcon(glyphIcon(icons::deleteOutline, AppColors::errorColor(), 18));
    }
    return items;
}

void SupplierProfilePage::chooseMenuItem(const QString& value) {
    const AsyncValue<SupplierDetail> detail = container_.read(supplierDetailProvider(supplierId_));
    if (value == u"edit"_s) {
        if (const SupplierDetail* d = detail.valueIf()) spawn(showEditSupplierDialog(this, container_, *d), this);
    } else if (value == u"image"_s) {
        spawn(uploadSupplierImage(this, container_, supplierId_), this);
    } else if (value == u"refresh"_s) {
        refresh();
    } else if (value == u"delete"_s) {
        runDelete();
    }
}

void SupplierProfilePage::refresh() { reloadSupplierProfile(container_, supplierId_); }

// Runs in the background and shows no error. The suppliers list is reloaded after any outcome
// except skipped, a failed one included.
void SupplierProfilePage::markSeen() {
    spawn(markSupplierTransactionsSeen(container_, supplierId_), this, [this](const SupplierProfileOutcome& outcome) {
        if (outcome.status != SupplierProfileOutcome::Status::skipped) container_.invalidate(suppliersListProvider);
    });
}

// Opens the catalog and waits until it is closed. The result is ignored: the supplier's orders are
// invalidated either way, provided that this page still exists.
void SupplierProfilePage::openCatalog() {
    const SupplierDetail* detail = nullptr;
    const AsyncValue<SupplierDetail> value = container_.read(supplierDetailProvider(supplierId_));
    detail = value.valueIf();
    const QVariant extra = supplierRouteExtra(detail ? detail->name : std::nullopt);
    QPointer<SupplierProfilePage> self(this);
    ProviderContainer* c = &container_;
    auto run = [](auto self, auto c, qint64 supplierId, QVariant extra) -> QCoro::Task<void> {
        ResultPromise closed = c->read(navigatorProvider).pushForResult(SupplierRoutes::catalog(supplierId), extra);
        (void)co_await closed;
        if (self) c->invalidate(supplierOrdersProvider(supplierId));
    };
    spawn(run(self, c, supplierId_, extra), this);
}

// Works without a loaded detail too, in which case the settings page is opened with no name to
// start from.
void SupplierProfilePage::openSettings() {
    const AsyncValue<SupplierDetail> value = container_.read(supplierDetailProvider(supplierId_));
    const SupplierDetail* detail = value.valueIf();
    container_.read(navigatorProvider)
        .push(SupplierRoutes::settings(supplierId_), supplierRouteExtra(detail ? detail->name : std::nullopt));
}

// Asks first, then runs the sync with syncing_ raised. A call during a running sync returns at
// once.
void SupplierProfilePage::runSync() {
    if (syncing_) return;
    QPointer<SupplierProfilePage> self(this);
    ProviderContainer* c = &container_;
    auto run = [](auto self, auto c, qint64 supplierId) -> QCoro::Task<void> {
        const bool yes = co_await confirm(self, suppliers_texts::profileSync(), suppliers_texts::profileSyncQuestion(),
                                          suppliers_texts::profileYes());
        if (!yes || !self) co_return;
        // Raised after the answer, not before the question, so a refusal leaves nothing to undo.
        // The render() that follows swaps the button for the spinner.
        self->syncing_ = true;
        self->render();
        const SupplierSyncOutcome outcome = co_await syncSupplierTransactions(*c, supplierId);
        if (!self) co_return;
        // Lowered before the outcome is examined, so the button returns after success and failure
        // alike.
        self->syncing_ = false;
        self->render();
        if (outcome.outcome.done())
            showSuccess(self, suppliers_texts::profileSynced(outcome.syncedCount));
        else if (outcome.outcome.failure)
            showError(self, outcome.outcome.failure->message);
    };
    spawn(run(self, c, supplierId_), this);
}

void SupplierProfilePage::runDelete() {
    // Only the page currency's loaded balance counts; one not loaded counts as 0.
    const AsyncValue<SupplierHistory> history = container_.read(supplierHistoryProvider(supplierId_));
    // Any balance other than 0 refuses the deletion, a debt in either direction: 50 and -50 are
    // treated the same. The check runs before the question is asked.
    if (const SupplierHistory* h = history.valueIf(); h && h->balance != 0) {
        showError(this, suppliers_texts::profileDeleteRefusedBalance());
        return;
    }
    OverlayHost* host = OverlayHost::of(this);
    // Without an overlay host above the page there is nowhere to show the question, so nothing is
    // deleted.
    if (!host) return;
    QPointer<SupplierProfilePage> self(this);
    ProviderContainer* c = &container_;
    auto run = [](auto self, auto c, auto host, qint64 supplierId) -> QCoro::Task<void> {
        OverlayDialog* dialog = host->open(new SupplierDeleteDialog(), DialogOptions{.width = 440});
        const QVariant answer = co_await dialog->result();
        // An invalid answer means the dialog was closed without a yes. The page is tested as well,
        // since it may have gone while the question was open.
        if (!answer.isValid() || !self) co_return;
        const bool exclude = answer.toInt() == 2;
        auto deleting = deleteSupplier(*c, supplierId, exclude);
        // The deletion runs under a loading display on this page, and the outcome is looked at
        // when it has finished.
        const SupplierDeleteOutcome outcome = co_await withLoading(self, std::move(deleting));
        if (!self) co_return;
        // On failure the page stays open. A message appears if the outcome carries one.
        if (!outcome.outcome.done()) {
            if (outcome.outcome.failure) showError(self, outcome.outcome.failure->message);
            co_return;
        }
        // A message that came with the outcome is preferred over the app's own text. It is shown
        // while the page still exists, since the next step leaves for the suppliers list.
        showSuccess(self, outcome.message && !outcome.message->isEmpty() ? *outcome.message
                                                                         : suppliers_texts::profileDeleted());
        c->read(navigatorProvider).go(SupplierRoutes::list());
    };
    spawn(run(self, c, host, supplierId_), this);
}
