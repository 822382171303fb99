/*
 * Shows one supplier's settings as cards of switches and saves each change. The widgets are built
 * once in the constructor; after that, changes in the providers, a language change and the start
 * and end of a save all lead to render(), which reads the providers again and sets values,
 * visibility and what may be pressed. A switch handler only starts a write, through runSave() or
 * setKassa(), and the page then shows what the providers hold. The supplier's switches share one
 * busy flag, while the cash desk switch has its own, so the two kinds of save do not block each
 * other.
 */
#include "features/suppliers/presentation/supplier_settings_page.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/supplier_settings_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_routes.h"
#include "features/suppliers/suppliers_texts.h"
#include "router/navigator.h"
#include "shared/format/phone_format.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/switch_row.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t settingsLayersGlyph = 0xe53b;  // "layers"
constexpr int settingsColumnWidth = 820;

// The glyph is a character of the icon font. The fixed width makes the texts beside different
// icons start at the same place.
QLabel* settingsGlyph(char16_t glyph, QWidget* parent) {
    QLabel* icon = plainLabel({}, parent);
    icon->setFont(theme::iconFont(22));
    icon->setText(QString(QChar(glyph)));
    icon->setFixedWidth(26);
    setTone(icon, u"primary"_s);
    return icon;
}

// A card with one switch: the icon in the primary colour (or a small spinner in its place while
// the card's own save runs), then the switch row.
CardFrame* settingsToggleCard(QWidget* parent, const QString& objectName, char16_t glyph, SwitchRow* row,
                              QLabel** iconOut = nullptr, Spinner** spinnerOut = nullptr) {
    auto* card = new CardFrame(parent);
    card->setObjectName(objectName);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    QLabel* icon = settingsGlyph(glyph, card);
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* spinner = new Spinner(20, 2, {}, card);
    // Hidden explicitly so that it does not appear together with the card; only a caller that
    // asked for it through spinnerOut can show it later.
    spinner->hide();
    line->addWidget(spinner, 0, Qt::AlignTop);
    // The rows are created without a parent, and the card takes ownership here.
    row->setParent(card);
    line->addWidget(row, 1);
    card->body()->addLayout(line);
    if (iconOut) *iconOut = icon;
    if (spinnerOut) *spinnerOut = spinner;
    return card;
}

// A switch tile of a card with several: its icon, then the row.
QHBoxLayout* settingsTile(QWidget* parent, char16_t glyph, SwitchRow* row) {
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    // A zero glyph means no icon, as in the two automatic acceptance tiles.
    if (glyph) line->addWidget(settingsGlyph(glyph, parent), 0, Qt::AlignTop);
    row->setParent(parent);
    line->addWidget(row, 1);
    return line;
}

// Counts as on only if every level is present and the last value is a true boolean. No shop, a
// missing key or a value of another type all read as off: {"kassa_sync_settings":
// {"supplier_chiqim_enabled": true}} is on, the same with the text "true" is off. The type checks
// come before each lookup and before get<bool>(), so unexpected data never reaches them.
bool settingsKassaOn(const std::optional<ShopInfo>& shop) {
    if (!shop) return false;
    const Json& data = shop->raw();
    if (!data.is_object()) return false;
    const auto sync = data.find("kassa_sync_settings");
    if (sync == data.end() || !sync->is_object()) return false;
    const auto on = sync->find("supplier_chiqim_enabled");
    return on != sync->end() && on->is_boolean() && on->get<bool>();
}

}  // namespace

// The header and the list have to exist before the subscriptions and the first retranslate(),
// because render() writes straight into their widgets.
SupplierSettingsPage::SupplierSettingsPage(ProviderContainer& container, qint64 supplierId, std::optional<QString> name,
                                           QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(supplierId), routeName_(std::move(name)) {
    setObjectName(u"supplierSettingsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    buildHeader(column);
    body_ = new AsyncStack([this] { container_.invalidate(supplierDetailProvider(supplierId_)); }, 36, 4, this);
    body_->setObjectName(u"supplierSettingsBody"_s);
    body_->setContent(buildList());
    column->addWidget(body_, 1);

    // All four subscriptions lead to the same render(), which reads every provider anew, so it
    // does not matter which one changes first.
    subscriptions_ += container_.listen(supplierDetailProvider(supplierId_), [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    subscriptions_ += container_.listen(currentShopInfoProvider, [this] { render(); });
    subscriptions_ += container_.listen(supplierShopIdProvider, [this] { render(); });
    // Fills in the texts and ends in render(), so the page shows the current values without
    // waiting for a provider to change.
    retranslate();
}

SupplierSettingsPage::~SupplierSettingsPage() = default;

void SupplierSettingsPage::buildHeader(QVBoxLayout* column) {
    // In the cards' column, so that a wide window keeps them under the title.
    auto* box = new QWidget(this);
    auto* header = new QHBoxLayout(box);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    back_ = new QToolButton(this);
    back_->setObjectName(u"settingsBack"_s);
    back_->setFont(theme::iconFont(22));
    back_->setText(QString(QChar(icons::arrowBack)));
    back_->setAutoRaise(true);
    connect(back_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).backOrReplace(SupplierRoutes::profile(supplierId_)); });
    header->addWidget(back_);
    title_ = plainLabel(u"largeTitle"_s, this);
    title_->setObjectName(u"settingsTitle"_s);
    header->addWidget(title_);
    spinner_ = new Spinner(16, 2, {}, this);
    spinner_->setObjectName(u"settingsSpinner"_s);
    header->addWidget(spinner_);
    // Takes the spare width, so the title and the spinner stay next to the back button.
    header->addStretch(1);
    column->addLayout(centredRow(box, settingsColumnWidth));
}

// Creates the rows empty and switched off: retranslate() gives them their titles and render()
// their values. The handlers are attached at the end, once all the rows exist.
QWidget* SupplierSettingsPage::buildList() {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page->setObjectName(u"supplierSettingsList"_s);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* list = new QWidget(page);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // A wide window keeps the switches near their texts.
    outer->addLayout(centredRow(list, settingsColumnWidth));
    // Takes the height left over, so the cards stay together at the top of a tall window.
    outer->addStretch(1);

    auto* identity = new CardFrame(list);
    identity->setObjectName(u"settingsIdentity"_s);
    auto* who = new QHBoxLayout;
    who->setSpacing(12);
    // Only a place for the avatar, which render() creates once the supplier's detail is there and
    // replaces when its look changes.
    avatarSlot_ = new QHBoxLayout;
    avatarSlot_->setContentsMargins(0, 0, 0, 0);
    who->addLayout(avatarSlot_);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    name_ = wrappedTextLabel(u"heading"_s, identity);
    name_->setObjectName(u"settingsName"_s);
    phone_ = plainLabel(u"secondary"_s, identity);
    phone_->setObjectName(u"settingsPhone"_s);
    phone_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(name_);
    lines->addWidget(phone_);
    who->addLayout(lines, 1);
    identity->body()->addLayout(who);
    column->addWidget(identity);

    multiBalance_ = new SwitchRow({}, {}, false, {});
    multiBalance_->setObjectName(u"settingsMultiBalance"_s);
    column->addWidget(settingsToggleCard(list, u"settingsMultiBalanceCard"_s, settingsLayersGlyph, multiBalance_));

    kassa_ = new SwitchRow({}, {}, false, {});
    kassa_->setObjectName(u"settingsKassa"_s);
    // The only card that asks for its icon and spinner back, because render() swaps them while
    // this switch is being saved.
    kassaCard_ =
        settingsToggleCard(list, u"settingsKassaCard"_s, icons::pointOfSale, kassa_, &kassaIcon_, &kassaSpinner_);
    column->addWidget(kassaCard_);

    auto* notices = new CardFrame(list);
    notices->setObjectName(u"settingsNotices"_s);
    sms_ = new SwitchRow({}, {}, false, {});
    sms_->setObjectName(u"settingsSms"_s);
    push_ = new SwitchRow({}, {}, false, {});
    push_->setObjectName(u"settingsPush"_s);
    notices->body()->addLayout(settingsTile(notices, icons::sms, sms_));
    notices->body()->addWidget(dividerLine(notices));
    notices->body()->addLayout(settingsTile(notices, icons::bell, push_));
    column->addWidget(notices);

    auto* autoBox = new QWidget(list);
    auto* autoColumn = new QVBoxLayout(autoBox);
    autoColumn->setContentsMargins(0, 0, 0, 0);
    autoColumn->setSpacing(4);
    autoDebts_ = new SwitchRow({}, {}, false, {});
    autoDebts_->setObjectName(u"settingsAutoDebts"_s);
    autoRepayments_ = new SwitchRow({}, {}, false, {});
    autoRepayments_->setObjectName(u"settingsAutoRepayments"_s);
    autoColumn->addLayout(settingsTile(autoBox, 0, autoDebts_));
    autoColumn->addWidget(dividerLine(autoBox));
    autoColumn->addLayout(settingsTile(autoBox, 0, autoRepayments_));
    autoCard_ = new SectionCard(autoBox, QString(), nullptr, list);
    autoCard_->setObjectName(u"settingsAutoAccept"_s);
    column->addWidget(autoCard_);

    // The change carries the supplier's name and phone along with the flag, so it needs the loaded
    // detail; without one nothing is saved. A missing name or phone is sent as an empty string.
    multiBalance_->setOnChanged([this](bool on) {
        const AsyncValue<SupplierDetail> value = container_.read(supplierDetailProvider(supplierId_));
        const SupplierDetail* d = value.valueIf();
        if (!d) return;
        SupplierMultiBalanceChange change{.supplierId = supplierId_,
                                          .name = d->name.value_or(QString()),
                                          .phone = d->phoneNumber.value_or(QString()),
                                          .showMultiBalance = on};
        ProviderContainer* c = &container_;
        runSave([c, change] { return setSupplierMultiBalance(*c, change); });
    });
    // Makes a handler with the kind of notice built in, so the SMS and push switches share the
    // code and differ only in that value. The handler keeps its own copy of the kind, as the outer
    // call has ended long before a switch is pressed.
    const auto notice = [this](SupplierNotice which) {
        return [this, which](bool on) {
            ProviderContainer* c = &container_;
            const qint64 id = supplierId_;
            runSave([c, id, which, on] { return setSupplierNotice(*c, id, which, on); });
        };
    };
    sms_->setOnChanged(notice(SupplierNotice::sms));
    push_->setOnChanged(notice(SupplierNotice::push));
    // The same pattern as for the notices, for the two kinds of automatic acceptance.
    const auto accept = [this](SupplierAutoAccept kind) {
        return [this, kind](bool on) {
            ProviderContainer* c = &container_;
            const qint64 id = supplierId_;
            runSave([c, id, kind, on] { return setSupplierAutoAccept(*c, id, kind, on); });
        };
    };
    autoDebts_->setOnChanged(accept(SupplierAutoAccept::debts));
    autoRepayments_->setOnChanged(accept(SupplierAutoAccept::repayments));
    kassa_->setOnChanged([this](bool on) { setKassa(on); });
    return scroll;
}

void SupplierSettingsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SupplierSettingsPage::retranslate() {
    // Covers a call that comes before buildHeader() has created the title.
    if (!title_) return;
    back_->setToolTip(suppliers_texts::profileBack());
    title_->setText(suppliers_texts::settingsTitle());
    multiBalance_->setTitle(suppliers_texts::settingsMultiBalanceTitle());
    multiBalance_->setSubtitle(suppliers_texts::settingsMultiBalanceText());
    kassa_->setTitle(suppliers_texts::settingsKassaTitle());
    kassa_->setSubtitle(suppliers_texts::settingsKassaText());
    sms_->setTitle(suppliers_texts::settingsSmsTitle());
    push_->setTitle(suppliers_texts::settingsPushTitle());
    autoCard_->setTitle(suppliers_texts::settingsAutoAcceptTitle());
    autoDebts_->setTitle(suppliers_texts::settingsAutoDebtsTitle());
    autoDebts_->setSubtitle(suppliers_texts::settingsAutoDebtsText());
    autoRepayments_->setTitle(suppliers_texts::settingsAutoRepaymentsTitle());
    autoRepayments_->setSubtitle(suppliers_texts::settingsAutoRepaymentsText());
    // The SMS and push subtitles depend on the shop's settings and are chosen in render(), as is
    // the text of any formatted value, so this call is what brings them into the new language.
    render();
}

// Can be run at any time and any number of times: it keeps no record of what changed and derives
// everything from the providers and the two saving flags.
void SupplierSettingsPage::render() {
    // body_ is created before the list and autoRepayments_ is the last switch made in it, so the
    // pair covers calls from both before and during the building.
    if (!body_ || !autoRepayments_) return;
    const AsyncValue<SupplierDetail> value = container_.read(supplierDetailProvider(supplierId_));
    const SupplierDetail* detail = body_->showValue(value);
    // Set before the early return, so the spinner also turns while the first detail is loading and
    // there is nothing else to show.
    spinner_->setVisible(busy_ || value.isLoading());
    if (!detail) return;

    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const qint64 shopId = container_.read(supplierShopIdProvider);
    const AsyncValue<std::optional<ShopInfo>> shop = container_.read(currentShopInfoProvider);

    // An empty name counts as missing and gives way to the name the page was opened with; if that
    // is missing or empty too, a dash is shown. The avatar gets the same name, but without the
    // dash.
    const std::optional<QString> shownName = detail->name && !detail->name->isEmpty() ? detail->name : routeName_;
    name_->setText(shownName && !shownName->isEmpty() ? *shownName : u"—"_s);
    phone_->setText(clientphone::formatPhone(detail->phoneNumber));
    const SupplierAvatarLook look{
        .name = shownName, .imageUrl = detail->imageUrl, .verified = detail->isBexloraUser.value_or(false)};
    // render() runs at least twice for each save, so the avatar and its image loader are replaced
    // only when the name, the picture's address or the verified mark differs from what is shown.
    if (!avatar_ || avatar_->look().name != look.name || avatar_->look().imageUrl != look.imageUrl ||
        avatar_->look().verified != look.verified) {
        delete avatar_;
        avatar_ = new SupplierAvatar(look, 20, name_->parentWidget());
        avatar_->setObjectName(u"settingsAvatar"_s);
        avatar_->setImages(new RemoteImages(container_.clock(), 80, avatar_));
        avatarSlot_->addWidget(avatar_, 0, Qt::AlignVCenter);
    }

    // The value comes from the provider and not from the press, so after a save that changed
    // nothing the switch is set back to the stored state.
    multiBalance_->setValue(detail->showMultiBalance);
    multiBalance_->setEnabled(!busy_);

    const std::optional<ShopInfo>* shopInfo = shop.valueIf();
    // The pointer is null while the shop has no value, and the optional inside it is empty when
    // there is a value but no shop. The card needs both to be filled, and an owner.
    kassaCard_->setVisible(caps.isOwner && shopInfo && shopInfo->has_value());
    kassa_->setValue(shopInfo && settingsKassaOn(*shopInfo));
    kassaIcon_->setVisible(!kassaSaving_);
    kassaSpinner_->setVisible(kassaSaving_);

    // The detail must belong to this supplier and to the current shop: with a detail of shop 7
    // while shop 8 is selected, the switches stay disabled even for the owner. The detail's own
    // flag is needed as well, and anyone but the owner also needs the right to edit suppliers.
    const bool mayNotify = !busy_ && detail->id == supplierId_ && detail->shopId == shopId &&
                           detail->canManageNotifications && (caps.isOwner || caps.permissions.editSupplier);
    sms_->setValue(detail->smsSetting);
    // When the shop has SMS off, only the explanation changes; the switch still shows the
    // supplier's own setting and can still be pressed by those allowed to.
    sms_->setSubtitle(detail->shopSupplierSmsSetting ? suppliers_texts::settingsSmsText()
                                                     : suppliers_texts::settingsSmsShopOff());
    sms_->setEnabled(mayNotify);
    push_->setValue(detail->pushSetting);
    QStringList pushLines;
    // Unlike the SMS text, which is replaced, the push text stays and the note about the shop goes
    // on a line above it.
    if (!detail->shopSupplierPushSetting) pushLines << suppliers_texts::settingsPushShopOff();
    pushLines << suppliers_texts::settingsPushText();
    push_->setSubtitle(pushLines.join(u'\n'));
    push_->setEnabled(mayNotify);

    autoCard_->setVisible(detail->isBexloraUser.value_or(false));
    // Rests on a permission of its own, so a user may be able to change these switches and not the
    // notices, or the other way round.
    const bool mayAccept = !busy_ && (caps.isOwner || caps.permissions.manageSupplierAutoAccept);
    autoDebts_->setValue(detail->autoAcceptDebts);
    autoRepayments_->setValue(detail->autoAcceptRepayments);
    autoDebts_->setEnabled(mayAccept);
    autoRepayments_->setEnabled(mayAccept);
}

// Takes a function instead of a started task, so a save turned away by the busy check never
// begins. The flag is set and rendered before the write starts, which disables the supplier's
// switches until it ends.
void SupplierSettingsPage::runSave(std::function<QCoro::Task<SupplierProfileOutcome>()> save) {
    if (busy_) return;
    busy_ = true;
    render();
    spawn(save(), this, [this](const SupplierProfileOutcome& outcome) {
        // Cleared before render(), which would otherwise leave the switches disabled.
        busy_ = false;
        render();
        // An outcome that is neither done nor carries a failure ends without a message.
        if (!outcome.done() && outcome.failure) showError(this, outcome.failure->message);
    });
}

// Saves a setting of the shop, not of the supplier, so no supplier id is passed, and the value
// shown comes from the shop's data. render() does not disable this switch during the save, so the
// check here is what turns away a second change.
void SupplierSettingsPage::setKassa(bool on) {
    if (kassaSaving_) return;
    kassaSaving_ = true;
    render();
    spawn(setSupplierPaymentsToKassa(container_, on), this, [this](const SupplierProfileOutcome& outcome) {
        kassaSaving_ = false;
        render();
        if (!outcome.done() && outcome.failure) showError(this, outcome.failure->message);
    });
}
