/*
 * Runs the dialog that creates an SMS mailing: a template is chosen first, then the recipients
 * with an optional time and balance currency, and the batch is sent. The choices live in the
 * dialog's fields. Handlers change a field and call render(), which sets the widgets from those
 * fields and from the providers; the currency chips are redrawn apart, by renderCurrencies().
 * While sending_ is set the handlers refuse changes, so the form keeps showing what was sent. Free
 * functions hold the rules for credit, template text and currencies.
 */
#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/mailings_common/presentation/recipient_picker.h"
#include "features/sms_mailings/data/sms_segments.h"
#include "features/sms_mailings/sms_mailings_controller.h"
#include "features/sms_mailings/sms_mailings_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mailings {

// Joins icon, name and client count with blanks, for example "★ VIP 12". A missing or empty icon
// leaves no gap, and a count of 0 is shown, since only an absent count is skipped.
QString folderChipCaption(const MailingFolder& folder) {
    QStringList parts;
    if (folder.icon && !folder.icon->isEmpty()) parts << *folder.icon;
    parts << folder.name.value_or(QString());
    if (folder.clientsCount) parts << QString::number(*folder.clientsCount);
    return parts.join(u' ');
}

// ---- FolderChips

FolderChips::FolderChips(ProviderContainer& container, qint64 shopId, std::optional<qint64> selectedFolderId,
                         std::function<void(std::optional<qint64>)> onSelect, QWidget* parent)
    : QWidget(parent),
      container_(container),
      shopId_(shopId),
      selected_(selectedFolderId),
      onSelect_(std::move(onSelect)) {
    setObjectName(u"folderChips"_s);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"folderChipsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setProperty("role", u"clearScroll"_s);
    row_ = new QWidget(scroll);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 2, 0, 2);
    rowLayout_->setSpacing(8);
    scroll->setWidget(row_);
    outer->addWidget(scroll);
    // The height is fixed because rebuild() works it out from the chips.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The subscription covers later changes; the direct rebuild() after it draws what the provider
    // holds already.
    subscriptions_ += container_.listen(mailingFoldersProvider(shopId_), [this] { rebuild(); });
    rebuild();
}

FolderChips::~FolderChips() = default;

// Moves the ticks only and doesn't call onSelect_, so the dialog can call this from its own
// selection handler without a loop.
void FolderChips::setSelectedFolderId(std::optional<qint64> folderId) {
    selected_ = folderId;
    syncChecks();
}

void FolderChips::rebuild() {
    const AsyncValue<QList<MailingFolder>> value = container_.read(mailingFoldersProvider(shopId_));
    // While they load, or when the shop has none (a failure reads as none): no row at all.
    folders_ = value.isLoading() && !value.hasValue() ? QList<MailingFolder>() : value.valueOr({});
    // Taking an item out of a layout doesn't delete its widget, so both are deleted here. For the
    // trailing stretch widget() is null and that delete does nothing.
    while (QLayoutItem* item = rowLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The buttons behind these pointers have just been deleted, so the list must be emptied before
    // syncChecks() or changeEvent() reads it.
    chips_.clear();
    setVisible(!folders_.isEmpty());
    if (folders_.isEmpty()) return;
    rowLayout_->addWidget(new IconWidget(
        icons::list, 20, [] { return mutedColor(); }, row_));
    const auto addChip = [this](const QString& caption, std::optional<qint64> id) {
        auto* chip = new AppButton(caption, AppButton::Variant::Chip, row_);
        chip->setObjectName(id ? u"folderChip%1"_s.arg(*id) : u"folderChipAll"_s);
        // The chip for all clients carries an invalid QVariant; syncChecks() tells it from the
        // folder chips by that.
        chip->setProperty("folderId", id ? QVariant(*id) : QVariant());
        connect(chip, &QAbstractButton::clicked, this, [this, id] {
            // The chip's own toggle is undone: only the dialog's choice decides what is ticked.
            syncChecks();
            if (onSelect_) onSelect_(id);
        });
        rowLayout_->addWidget(chip);
        chips_ << chip;
    };
    // This chip has to stay first: changeEvent() translates chips_.first().
    addChip(l10n::tr(u"Все", u"Barchasi"), std::nullopt);
    for (const MailingFolder& folder : folders_) addChip(folderChipCaption(folder), folder.id);
    rowLayout_->addStretch(1);
    syncChecks();
    // Tall enough for the chips and, when they overflow, the scroll bar under them.
    if (auto* scroll = findChild<QScrollArea*>()) {
        int chipHeight = 0;
        for (AppButton* chip : chips_) chipHeight = std::max(chipHeight, chip->sizeHint().height());
        const QMargins m = rowLayout_->contentsMargins();
        // Room for the scroll bar is kept even when the chips fit, so the row doesn't change
        // height once they overflow. Chips of 32 and a bar of 12 give 32 + 2 + 2 + 12 = 48.
        setFixedHeight(chipHeight + m.top() + m.bottom() + scroll->horizontalScrollBar()->sizeHint().height());
    }
}

// Sets each chip from selected_. With no folder selected the chip for all is ticked; a selected
// folder that is no longer in the list leaves every chip unticked.
void FolderChips::syncChecks() {
    for (AppButton* chip : chips_) {
        const QVariant id = chip->property("folderId");
        chip->setChecked(id.isValid() ? selected_ == id.toLongLong() : !selected_.has_value());
    }
}

void FolderChips::changeEvent(QEvent* event) {
    // Only the chip for all needs a new caption, as the others are built from the folders' own
    // data. With no folders there are no chips, hence the check before first().
    if (event->type() == QEvent::LanguageChange && !chips_.isEmpty())
        chips_.first()->setText(l10n::tr(u"Все", u"Barchasi"));
    QWidget::changeEvent(event);
}

// ---- rules

bool smsCreditGatePasses(const std::optional<MailingQuota>& quota, const std::optional<ShopGatewayInfo>& gateway,
                         qint64 neededSms) {
    // The gate applies only when both quota and gateway are known, so a value still loading
    // doesn't block the send. A need of 0 means there is nothing to pay for yet.
    if (!quota || !gateway || gateway->isMobsms() || neededSms == 0) return true;
    // The remaining SMS must cover the whole need, or else the wallet must hold something; its
    // balance isn't compared with the price. With 10 needed and 4 left, a balance of 1 passes and
    // 0 doesn't.
    return quota->remainingSms() >= neededSms || quota->walletBalance > 0;
}

// Takes the text in the asked language or else the first non-empty one of Uzbek, Russian and
// English. The estimate and the preview both use it, so they speak of the same text. The result is
// empty only when no content was found.
QString smsTemplateText(const SmsTemplate& smsTemplate, QStringView languageCode) {
    if (std::optional<QString> own = smsTemplate.contentFor(languageCode); own && !own->isEmpty()) return *own;
    for (const std::optional<QString>* text : {&smsTemplate.contentUz, &smsTemplate.contentRu, &smsTemplate.contentEn})
        if (*text && !(*text)->isEmpty()) return **text;
    return {};
}

QList<Currency> smsBalanceCurrencies(const QList<MailingClient>& clients, const QList<Currency>& currencies) {
    // Codes are gathered from both balance directions and the amounts are ignored, so a code
    // counts even with an amount of 0. The set keeps a code shared by many clients from counting
    // twice.
    QSet<QString> codes;
    for (const MailingClient& client : clients) {
        for (const auto& [code, amount] : client.inBalances) codes.insert(code);
        for (const auto& [code, amount] : client.outBalances) codes.insert(code);
    }
    if (codes.size() < 2) return {};
    QList<Currency> known;
    // Walking the shop's currencies, not the set, gives the chips a stable order.
    for (const Currency& currency : currencies)
        if (currency.code && codes.contains(*currency.code)) known << currency;
    // The count is tested again because a code missing from the shop's currencies drops out:
    // clients with UZS and XYZ, where only UZS is known, leave one currency and so no choice.
    if (known.size() < 2) return {};
    return known;
}

namespace {
namespace createsms {

constexpr int padding = 20;
// Also the base of the text width in renderPreview(), so the preview follows when the column
// changes.
constexpr int leftColumnWidth = 300;

// The bold markup is the preview's business: the card shows the words alone.
QString cardText(const SmsTemplate& t) { return format::withoutBoldTags(t.contentFor(localeOf()).value_or(QString())); }

QString estimateText(qint64 needed) {
    return l10n::tr(u"Будет отправлено ≈%1 SMS", u"≈%1 ta SMS yuboriladi").arg(needed);
}

// Works one level deep: an item that is itself a layout would be deleted without the widgets in
// it.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The preview's header: a button whose parts let the presses through to it.
class PreviewHeader : public QAbstractButton {
public:
    explicit PreviewHeader(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    // The title wraps, so the header's height depends on its width. Passing the question on to the
    // layout lets a long title get its second line.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    // Draws the focus ring alone; the icon, title and arrow are child widgets that paint
    // themselves.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::primaryColor(), 1.5));
        // The 1 pixel inset keeps the 1.5 wide pen, which reaches 0.75 beyond its path, inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

QLabel* transparentLabel(const QString& role, QWidget* parent, bool wrap = false) {
    QLabel* label = plainLabel(role, parent, wrap);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace createsms
}  // namespace

// ---- SmsTemplateCard

SmsTemplateCard::SmsTemplateCard(SmsTemplate smsTemplate, bool chosen, QWidget* parent)
    : MailingTemplateCard(u"smsTemplateCard%1"_s.arg(smsTemplate.id), smsTemplate.displayTitle(localeOf()),
                          createsms::cardText(smsTemplate), smsTemplate.isSendable(), chosen, parent),
      template_(std::move(smsTemplate)) {}

// ---- SmsTemplateStep

SmsTemplateStep::SmsTemplateStep(ProviderContainer& container, qint64 shopId, std::optional<SmsTemplate> chosen,
                                 std::function<void(const SmsTemplate&)> onSelect, QWidget* parent)
    : MailingTemplateStepOf(
          container, smsTemplatesProvider, shopId, std::move(chosen), std::move(onSelect), u"smsTemplateStep"_s,
          u"smsTemplateList"_s, [] { return l10n::tr(u"Нет шаблонов", u"Shablonlar yo'q"); }, parent) {}

// ---- CreateSmsMailingDialog

CreateSmsMailingDialog::CreateSmsMailingDialog(ProviderContainer& container, qint64 shopId,
                                               std::optional<SmsTemplate> initialTemplate, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      shopId_(shopId),
      openedWithTemplate_(initialTemplate.has_value()),
      step_(initialTemplate ? Step::Recipients : Step::Template),
      template_(std::move(initialTemplate)) {
    // Given a template, the dialog begins at the recipients and has no way back to the template
    // step; otherwise it begins at the templates.
    setObjectName(u"createSmsMailingDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    frame_ = buildMailingSendFrame(this, column, u"sms"_s, [this] { goBack(); });
    templateStep_ = new SmsTemplateStep(
        container_, shopId_, template_, [this](const SmsTemplate& t) { chooseTemplate(t); }, frame_.steps);
    // Added before the recipients, so this is page 0, the index render() uses for the template
    // step.
    frame_.steps->addWidget(templateStep_);

    // The recipients: a narrow scrolling column, the picker beside it.
    buildMailingRecipients(frame_, u"sms"_s, createsms::leftColumnWidth);
    QWidget* recipients = frame_.recipients;
    QWidget* left = frame_.left;
    QVBoxLayout* leftColumn = frame_.leftColumn;

    previewCard_ = new QFrame(left);
    previewCard_->setObjectName(u"smsPreviewCard"_s);
    // The id selector limits the background to the card itself; a bare rule would be inherited by
    // the labels and the text inside it.
    previewCard_->setStyleSheet(u"#smsPreviewCard { background: %1; border-radius: 10px; }"_s.arg(
        withAlpha(AppColors::primaryColor(), 0.08).name(QColor::HexArgb)));
    auto* previewColumn = new QVBoxLayout(previewCard_);
    previewColumn->setContentsMargins(12, 10, 12, 10);
    previewColumn->setSpacing(8);
    previewHeader_ = new createsms::PreviewHeader(previewCard_);
    previewHeader_->setObjectName(u"smsPreviewHeader"_s);
    auto* headerRow = new QHBoxLayout(previewHeader_);
    headerRow->setContentsMargins(2, 2, 2, 2);
    headerRow->setSpacing(8);
    auto* docIcon = new IconWidget(
        icons::document, 20, [] { return AppColors::primaryColor(); }, previewHeader_);
    docIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(docIcon, 0, Qt::AlignTop);
    previewTitle_ = createsms::transparentLabel(u"smsPreviewTitle"_s, previewHeader_, true);
    previewTitle_->setFont(theme::uiFont(14, QFont::Bold));
    previewTitle_->setStyleSheet(u"color: %1;"_s.arg(AppColors::primaryColor().name()));
    headerRow->addWidget(previewTitle_, 1);
    previewArrow_ = createsms::transparentLabel(u"smsPreviewArrow"_s, previewHeader_);
    previewArrow_->setFont(theme::iconFont(20));
    headerRow->addWidget(previewArrow_, 0, Qt::AlignTop);
    connect(previewHeader_, &QAbstractButton::clicked, this, [this] { togglePreview(); });
    previewColumn->addWidget(previewHeader_);
    previewText_ = new QTextEdit(previewCard_);
    previewText_->setObjectName(u"smsPreviewText"_s);
    previewText_->setReadOnly(true);
    previewText_->setFrameShape(QFrame::NoFrame);
    // Neither bar is needed, because renderPreview() makes the field as tall as its text.
    previewText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewText_->setFocusPolicy(Qt::NoFocus);
    previewText_->viewport()->setAutoFillBackground(false);
    previewText_->setStyleSheet(u"background: transparent;"_s);
    previewColumn->addWidget(previewText_);
    leftColumn->addWidget(previewCard_);

    schedule_ = new ScheduleField(
        std::nullopt, [this] { pickScheduleTime(); }, [this] { clearScheduleTime(); }, QString(), left);
    schedule_->setObjectName(u"smsScheduleField"_s);
    leftColumn->addWidget(schedule_);

    currencyBox_ = new QWidget(left);
    currencyBox_->setObjectName(u"smsCurrencyPicker"_s);
    auto* currencyColumn = new QVBoxLayout(currencyBox_);
    currencyColumn->setContentsMargins(0, 0, 0, 0);
    currencyColumn->setSpacing(6);
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(new IconWidget(
        icons::exchange, 18, [] { return mutedColor(); }, currencyBox_));
    currencyCaption_ = plainLabel(u"mutedText"_s, currencyBox_);
    captionRow->addWidget(currencyCaption_, 1);
    currencyColumn->addLayout(captionRow);
    // Stays empty here: renderCurrencies() fills it, and hides the whole box when there is no
    // choice to offer.
    currencyRow_ = new QHBoxLayout;
    currencyRow_->setSpacing(6);
    currencyColumn->addLayout(currencyRow_);
    leftColumn->addWidget(currencyBox_);
    leftColumn->addStretch(1);
    frame_.leftScroll->setWidget(left);

    // The chips are handed to the picker through its options, but the dialog keeps the pointer to
    // move their ticks and to disable them during a send.
    folderChips_ =
        new FolderChips(container_, shopId_, folderId_, [this](std::optional<qint64> id) { chooseFolder(id); });
    RecipientPicker::Options options;
    options.debtorTest = [](const MailingClient& c) { return c.isDebtorWithFallback(); };
    options.creditorTest = [](const MailingClient& c) { return c.isCreditorWithFallback(); };
    options.folderChips = folderChips_;
    // The picker starts without clients; listenClients() gives it the list further down.
    picker_ = new RecipientPicker(
        {}, true, selected_, [this](RecipientIds ids) { setSelectedIds(std::move(ids)); }, std::move(options),
        recipients);
    frame_.recipientsRow->addWidget(picker_, 1);

    buildMailingSendFooter(this, column, frame_, u"sms"_s, [this] { submit(); });
    creditBanner_ = new MailingBanner(AppColors::errorColor(), icons::sms, QString(), frame_.footer);
    creditBanner_->setObjectName(u"smsCreditBanner"_s);
    frame_.footerColumn->insertWidget(1, creditBanner_);
    estimateLabel_ = plainLabel(u"mutedText"_s, frame_.footer);
    estimateLabel_->setObjectName(u"smsEstimate"_s);
    frame_.buttons->insertWidget(1, estimateLabel_);

    // The path is the provider's key, so it has to be the one serviceUnavailable() reads, or a
    // change of status would not redraw the dialog.
    const QString statusPath = QString::fromUtf16(smsServiceStatusPath);
    // These four sources affect the banners and the send button, which render() covers in full.
    // The currencies need renderCurrencies() instead, since render() leaves those chips alone.
    const auto redraw = [this] { render(); };
    subscriptions_ += container_.listen(shopPhoneValidProvider(shopId_), redraw);
    subscriptions_ += container_.listen(mailingServiceStatusProvider(statusPath), redraw);
    subscriptions_ += container_.listen(mailingQuotaProvider, redraw);
    subscriptions_ += container_.listen(shopGatewayProvider(shopId_), redraw);
    subscriptions_ += container_.listen(currenciesProvider, [this] { renderCurrencies(); });
    // Another shop's clients and template must never reach the new shop's send: the dialog goes.
    subscriptions_ += container_.listen(selectedShopProvider, [this] {
        if (selectedShopId(container_.read(selectedShopProvider)) != shopId_ && !hasClosed()) closeDialog();
    });
    // Has to come after the picker and the currency box are built, as it fills both at once.
    listenClients();
    // Each opening fetches the templates again, once the step above listens to them.
    QMetaObject::invokeMethod(
        this, [this] { invalidateSmsTemplates(container_, shopId_); }, Qt::QueuedConnection);
    // Sets the fixed texts and ends in render(), which makes it the first drawing of the dialog;
    // every widget must exist by now.
    retranslate();
}

CreateSmsMailingDialog::~CreateSmsMailingDialog() = default;

// Follows the client list of the folder in folderId_. It runs at opening and again after each
// change of folder, and the assignment replaces the former folder's subscription.
void CreateSmsMailingDialog::listenClients() {
    clientsSubscription_ = container_.listen(mailingClientsProvider(MailingClientsKey{folderId_, shopId_}), [this] {
        picker_->setClients(clients());
        picker_->setLoading(container_.read(mailingClientsProvider(MailingClientsKey{folderId_, shopId_})).isLoading());
        renderCurrencies();
    });
    // The same steps as in the callback, done once by hand for the value the provider has at this
    // moment.
    picker_->setClients(clients());
    picker_->setLoading(container_.read(mailingClientsProvider(MailingClientsKey{folderId_, shopId_})).isLoading());
    renderCurrencies();
}

// A list that is loading or failed reads as empty, even if an older value is still held, so
// clients of an earlier state are not offered. The chosen ids in selected_ are not affected.
QList<MailingClient> CreateSmsMailingDialog::clients() const {
    const AsyncValue<QList<MailingClient>> value =
        container_.read(mailingClientsProvider(MailingClientsKey{folderId_, shopId_}));
    if (value.isLoading() || value.hasError()) return {};
    return value.valueOr({});
}

bool CreateSmsMailingDialog::phoneUnconfirmed() const {
    const AsyncValue<bool> value = container_.read(shopPhoneValidProvider(shopId_));
    // Only a known "false" counts as unconfirmed. While the check is loading, or if it gave no
    // value, the send isn't held back.
    return value.hasValue() && !value.value();
}

bool CreateSmsMailingDialog::serviceUnavailable() const {
    const QString statusPath = QString::fromUtf16(smsServiceStatusPath);
    const AsyncValue<bool> value = container_.read(mailingServiceStatusProvider(statusPath));
    // Follows the same rule as the phone: no answer yet is not treated as unavailable.
    return value.hasValue() && !value.value();
}

// Gives 0 until there is both a template and a recipient, which hides the estimate and lets the
// credit gate pass. A text of 2 SMS for 30 recipients gives 60.
qint64 CreateSmsMailingDialog::neededSms() const {
    if (!template_ || selected_.isEmpty()) return 0;
    return neededSmsCount(smsTemplateText(*template_, localeOf(this)), selected_.size());
}

bool CreateSmsMailingDialog::creditGatePasses() const {
    const AsyncValue<std::optional<ShopGatewayInfo>> gateway = container_.read(shopGatewayProvider(shopId_));
    // A gateway without a value becomes nullopt, which the rule takes as unknown and lets through.
    const std::optional<ShopGatewayInfo> info = gateway.valueOr(std::nullopt);
    return smsCreditGatePasses(container_.read(mailingQuotaProvider), info, neededSms());
}

// Decides whether the send button is enabled. It reads the providers afresh, so their listeners
// only have to call render().
bool CreateSmsMailingDialog::sendAllowed() const {
    return template_ && !selected_.isEmpty() && !sending_ && !phoneUnconfirmed() && !serviceUnavailable() &&
           creditGatePasses();
}

void CreateSmsMailingDialog::chooseTemplate(const SmsTemplate& smsTemplate) {
    if (sending_) return;  // the choice stays as it was sent
    // A template that can't be sent is ignored here as well, whatever the list lets the user
    // press.
    if (!smsTemplate.isSendable()) return;
    template_ = smsTemplate;
    error_.reset();
    // Choosing a template leads straight to the recipients; there is no separate "next" step.
    step_ = Step::Recipients;
    templateStep_->setChosen(template_);
    render();
}

// Changes the page only: the template and the recipients already chosen stay, so coming forward
// again loses nothing.
void CreateSmsMailingDialog::goBack() {
    if (sending_) return;
    if (openedWithTemplate_) return;
    step_ = Step::Template;
    render();
}

// Called with the picker's new selection. The list is stored first and then given back to the
// picker, so the dialog's copy stays the one that both the picker and the request use.
void CreateSmsMailingDialog::setSelectedIds(QList<qint64> ids) {
    if (sending_) return;
    selected_ = std::move(ids);
    error_.reset();
    picker_->setSelectedIds(selected_);
    render();
}

void CreateSmsMailingDialog::chooseFolder(std::optional<qint64> folderId) {
    if (sending_) return;
    // Must be set before listenClients(), which builds the provider key from it. The selection
    // isn't cleared, so a change of folder alone drops no recipient.
    folderId_ = folderId;
    folderChips_->setSelectedFolderId(folderId_);
    listenClients();
    render();
}

// A second click on the same currency takes the choice back: with 2 chosen, clicking 2 leaves none
// and clicking 3 leaves 3.
void CreateSmsMailingDialog::chooseCurrency(qint64 currencyId) {
    if (sending_) return;
    if (currencyId_ == currencyId)
        currencyId_.reset();
    else
        currencyId_ = currencyId;
    renderCurrencies();
}

void CreateSmsMailingDialog::togglePreview() {
    // With no text there is nothing to unfold, so the state isn't toggled out of sight.
    if (!template_ || smsTemplateText(*template_, localeOf(this)).isEmpty()) return;
    previewExpanded_ = !previewExpanded_;
    renderPreview();
}

void CreateSmsMailingDialog::pickScheduleTime() {
    // The dialog comes in as a parameter, not a capture: a coroutine copies its parameters into
    // its own frame, while captures belong to the lambda object, which is gone once this method
    // returns.
    auto run = [](QPointer<CreateSmsMailingDialog> self, QString help) -> QCoro::Task<void> {
        auto picking = pickScheduleDateTime(self, std::move(help));
        const std::optional<QDateTime> picked = co_await std::move(picking);
        // The picker may stay open for long. By then the dialog can be destroyed or closed, or a
        // send can have begun whose time must no longer change. The null test has to come first.
        if (!self || self->hasClosed() || self->sending_) co_return;
        // A cancelled or past pick leaves no planned time.
        self->scheduledAt_ = picked;
        self->schedule_->setScheduledAt(picked);
    };
    spawn(run(QPointer<CreateSmsMailingDialog>(this), l10n::tr(u"Время отправки", u"Yuborish vaqti")), this);
}

void CreateSmsMailingDialog::clearScheduleTime() {
    if (sending_) return;
    // No time means sending now: the payload then leaves scheduled_at out.
    scheduledAt_.reset();
    schedule_->setScheduledAt(std::nullopt);
}

// Reports the first obstacle as a message, in the order template, recipients, phone; with none of
// them it builds the request and starts send().
void CreateSmsMailingDialog::submit() {
    if (sending_) return;
    if (!template_) {
        error_ = l10n::tr(u"Шаблон не выбран", u"Shablon tanlanmagan");
    } else if (selected_.isEmpty()) {
        error_ = l10n::tr(u"Получатели не выбраны", u"Mijozlar tanlanmagan");
    } else if (phoneUnconfirmed()) {
        error_ = l10n::tr(u"Номер телефона бизнеса не подтверждён", u"Biznes telefon raqami tasdiqlanmagan");
    } else {
        // Set before the coroutine is started, so a second press returns at the top and can't
        // create a second mailing.
        sending_ = true;
        error_.reset();
        // The payload takes its own copies of the choices and is then moved into the coroutine, so
        // it doesn't depend on the dialog's fields during the wait.
        BatchMailingPayload payload;
        payload.templateId = template_->id;
        payload.clientIds = selected_;
        payload.scheduledAt = scheduledAt_;
        if (currencyId_) payload.setCurrencyId(*currencyId_);
        QString title = smsMailingWriteTitle(template_->displayTitle(localeOf(this)), selected_.size());
        spawn(send(std::move(payload), std::move(title)), this);
    }
    // Needed on every path: it shows the error, or the busy button and the disabled fields.
    render();
}

QCoro::Task<void> CreateSmsMailingDialog::send(BatchMailingPayload payload, QString title) {
    // The dialog can be destroyed during the wait, so the code after co_await must test this
    // pointer before it touches a member.
    QPointer<CreateSmsMailingDialog> self(this);
    ProviderContainer& container = container_;
    // Runs if the answer was lost and the write is being checked. The form stays frozen, as
    // sending_ is left set, and the message is shown in the softer tone that settling_ selects.
    auto onSettling = [self] {
        if (!self || self->hasClosed()) return;
        self->settling_ = true;
        self->error_ = settlingWriteMessage();
        self->render();
    };
    auto sending = sendSmsMailing(container, std::move(payload), shopId_, std::move(title), onSettling);
    const SettledWrite<qint64> sent = co_await std::move(sending);
    // The order matters: hasClosed() is a call on this object, made only once the pointer shows
    // that it still exists.
    if (!self || hasClosed()) co_return;
    settling_ = false;
    // The new mailing's id goes along as the dialog's result, or an invalid QVariant when the
    // write gave none.
    const std::optional<QString> note =
        finishMailingSend(this, sent.state, sent.failure, l10n::tr(u"SMS-рассылка создана", u"SMS jo'natma yaratildi"),
                          sent.value ? QVariant::fromValue(*sent.value) : QVariant());
    // No note means there is nothing to show or correct, so the form is left frozen. With a note
    // it is released below and the user can try again.
    if (!note) co_return;
    sending_ = false;
    error_ = note;
    render();
}

// Drops the listeners at closing, which can come before destruction, so a later change in a
// provider no longer redraws a closed dialog.
void CreateSmsMailingDialog::dialogClosed() {
    subscriptions_.clear();
    clientsSubscription_ = Subscription();
}

// Sets the captions that depend on the language alone; those that also depend on the state are
// written by render() at the end.
void CreateSmsMailingDialog::retranslate() {
    frame_.phoneBanner->setText(l10n::tr(u"Номер телефона компании не подтверждён. Сначала подтвердите телефон.",
                                         u"Biznes telefon raqami tasdiqlanmagan. Avval telefonni tasdiqlang."));
    frame_.serviceBanner->setText(l10n::tr(u"Сервис SMS сейчас недоступен. Попробуйте позже.",
                                           u"SMS xizmati hozir mavjud emas. Iltimos, keyinroq urinib ko'ring."));
    creditBanner_->setText(l10n::tr(u"Лимит SMS исчерпан, а на кошельке недостаточно средств для отправки.",
                                    u"SMS limiti tugagan, hamyonda esa yuborish uchun mablag' yetarli emas."));
    schedule_->setPlaceholder(l10n::tr(u"Отправить сейчас", u"Hozir yuborish"));
    currencyCaption_->setText(l10n::tr(u"Валюта баланса", u"Balans valyutasi"));
    frame_.cancel->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
    frame_.send->setText(l10n::tr(u"Отправить", u"Yuborish"));
    render();
}

// Writes the whole visible state anew, except for the currency chips, and changes none of the
// choices, so it can be called after any change and in any number.
void CreateSmsMailingDialog::render() {
    const bool recipients = step_ == Step::Recipients;
    frame_.title->setText(recipients ? l10n::tr(u"Выбрать получателей", u"Mijozlarni tanlash")
                                     : l10n::tr(u"Выбрать шаблон", u"Shablon tanlash"));
    // Hidden when the dialog was opened with a template, matching the refusal in goBack().
    frame_.back->setVisible(recipients && !openedWithTemplate_);
    // What went into the request stays as sent while it is out or being checked.
    for (QWidget* field :
         {static_cast<QWidget*>(frame_.back), static_cast<QWidget*>(picker_), static_cast<QWidget*>(folderChips_),
          static_cast<QWidget*>(schedule_), static_cast<QWidget*>(currencyBox_), static_cast<QWidget*>(templateStep_)})
        field->setEnabled(!sending_);
    frame_.phoneBanner->setVisible(phoneUnconfirmed());
    frame_.serviceBanner->setVisible(serviceUnavailable());
    frame_.steps->setCurrentIndex(recipients ? 1 : 0);
    frame_.footer->setVisible(recipients);
    // The check of a lost answer is no fault yet: it reads in the plain secondary colour.
    setTone(frame_.error, settling_ ? u"secondary"_s : QString());
    frame_.error->setText(error_.value_or(QString()));
    frame_.error->setVisible(error_.has_value());
    creditBanner_->setVisible(!creditGatePasses());
    frame_.selected->setText(l10n::tr(u"Выбрано", u"Tanlangan") + u": "_s + QString::number(selected_.size()));
    // A need of 0 hides the estimate, so "≈0 SMS" never appears.
    const qint64 needed = neededSms();
    estimateLabel_->setText(needed >= 1 ? createsms::estimateText(needed) : QString());
    estimateLabel_->setVisible(needed >= 1);
    frame_.send->setBusy(sending_);
    frame_.send->setEnabled(sendAllowed());
    renderPreview();
}

void CreateSmsMailingDialog::renderPreview() {
    previewCard_->setVisible(template_.has_value());
    if (!template_) return;
    const QString lang = localeOf(this);
    const QString text = smsTemplateText(*template_, lang);
    previewTitle_->setText(template_->displayTitle(lang));
    previewArrow_->setVisible(!text.isEmpty());
    previewArrow_->setText(QString(QChar(previewExpanded_ ? icons::arrowUp : icons::arrowDown)));
    previewHeader_->setEnabled(!text.isEmpty());
    // previewExpanded_ is kept when the template changes: an unfolded preview stays unfolded for
    // the next one, and a template without text merely shows it closed.
    const bool open = previewExpanded_ && !text.isEmpty();
    previewText_->setVisible(open);
    if (!open) return;
    // The spans are inserted at a cursor, so the former text must go first or the new one would be
    // added to it.
    previewText_->clear();
    QTextCursor cursor(previewText_->document());
    insertBoldSpans(cursor, boldSpans(text));
    // As tall as its text at the column's width: the column scrolls, never the preview.
    const QMargins frame = previewText_->contentsMargins();
    // The 24 equals the card's side margins of 12 + 12 set in the constructor. With no margins on
    // the text field the width is 300 - 8 - 24 = 268.
    const int inner = createsms::leftColumnWidth - 8 - 24 - frame.left() - frame.right();
    // The width has to be set before the height is read, since the height comes from wrapping at
    // that width.
    previewText_->document()->setTextWidth(inner);
    // Rounded up, because a height cut down would clip the last line in a field without scroll
    // bars: 53.2 becomes 54, plus 2 and the margins.
    previewText_->setFixedHeight(int(std::ceil(previewText_->document()->size().height())) + frame.top() +
                                 frame.bottom() + 2);
}

// Rebuilds the chips from the clients shown and the shop's currencies. While the clients load,
// clients() is empty, so the box disappears until they arrive.
void CreateSmsMailingDialog::renderCurrencies() {
    const QList<Currency> offered = smsBalanceCurrencies(clients(), container_.read(currenciesProvider).valueOr({}));
    createsms::clearLayout(currencyRow_);
    currencyChips_.clear();
    currencyBox_->setVisible(!offered.isEmpty());
    for (const Currency& currency : offered) {
        auto* chip = new AppButton(currency.code.value_or(QString()), AppButton::Variant::Chip, currencyBox_);
        chip->setObjectName(u"smsCurrency%1"_s.arg(currency.id));
        chip->setCheckable(true);
        // The tick follows currencyId_, not the click, so it is right after every rebuild.
        chip->setChecked(currencyId_ == currency.id);
        // The id is copied for the lambda, because the currency belongs to a local list that is
        // gone when the click comes.
        const qint64 id = currency.id;
        connect(chip, &QAbstractButton::clicked, this, [this, id] { chooseCurrency(id); });
        currencyRow_->addWidget(chip);
        currencyChips_ << chip;
    }
    // Clearing the row removed the stretch too, so it is added again to keep the chips at the
    // left.
    currencyRow_->addStretch(1);
}

QSize CreateSmsMailingDialog::sizeHint() const { return {1040, 720}; }

CreateSmsMailingDialog* openCreateSmsMailingDialog(QWidget* context, ProviderContainer& container,
                                                   std::optional<SmsTemplate> initialTemplate) {
    // The shop is fixed at opening; if another one is selected later, the dialog closes itself.
    const std::optional<qint64> shopId = selectedShopId(container.read(selectedShopProvider));
    // Tested before the dialog is created, so no widget is left over when there is no overlay to
    // show it in or no shop to send for.
    if (!OverlayHost::of(context) || !shopId) return nullptr;
    auto* content = new CreateSmsMailingDialog(container, *shopId, std::move(initialTemplate));
    return openMailingDialog(context, content, 1040, createsms::padding) ? content : nullptr;
}

// Opens the dialog and waits for its result, which is the id that send() passed on. It gives
// nullopt when the dialog ends without one, for instance when it is cancelled.
QCoro::Task<std::optional<qint64>> showCreateSmsMailingDialog(QWidget* context, ProviderContainer& container,
                                                              std::optional<SmsTemplate> initialTemplate) {
    CreateSmsMailingDialog* content = openCreateSmsMailingDialog(context, container, std::move(initialTemplate));
    const QVariant result = co_await mailingDialogResult(content);
    if (result.isValid() && result.canConvert<qint64>()) co_return result.toLongLong();
    co_return std::nullopt;
}

}  // namespace mailings
