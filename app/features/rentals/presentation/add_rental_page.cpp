/*
 * Shows the form for a new rental agreement, keeps its state and sends it. Choices, switches and
 * pickers store their value in a member and call render(), which brings the widgets in line with
 * the members; the four text fields hold their own text and are read when needed. save() gathers
 * both into a NewRental, and send() awaits the write and then closes the page or leaves it open.
 * The flags saving_, settling_ and notMade_ carry the progress of the write to render().
 */
#include "features/rentals/presentation/add_rental_page.h"

#include "core/currency/currency_providers.h"
#include "core/currency/widgets/currency_dropdown.h"
#include "core/network/api_result.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/rentals/presentation/rental_form_widgets.h"
#include "features/rentals/rentals_controller.h"
#include "features/rentals/rentals_routes.h"
#include "features/rentals/rentals_texts.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/format/amount_input.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace addrental {

constexpr int cardMaxWidth = 760;

// A label in muted text above its control.
QVBoxLayout* labelled(QLabel*& label, QWidget* control, QWidget* parent) {
    // The label is handed back through the reference so that retranslate() can set its text later;
    // it is created empty. The returned layout has no parent until the caller adds it to another
    // one.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    label = plainLabel(u"inputLabel"_s, parent);
    column->addWidget(label);
    column->addWidget(control);
    return column;
}

// Items start with an empty text and keep the wire value as their data. retranslate() fills in the
// texts, so a change of language does not touch the value that is sent.
QComboBox* choiceBox(const QString& objectName, const QStringList& values, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    for (const QString& v : values) box->addItem(QString(), v);
    return box;
}

}  // namespace addrental
}  // namespace

// A route without a readable clientId opens the page for client 0. The client's name, if the route
// carries one, only prefills the customer field.
QWidget* buildAddRentalPage(ProviderContainer& container, const RouteMatch& match) {
    return new AddRentalPage(container, match.intParam(u"clientId"_s).value_or(0),
                             RentalsRoutes::clientNameOf(match.extra));
}

// These are the values sent as rental_frequency, and also the order of the items in the dropdown.
const QStringList AddRentalPage::periods{u"daily"_s, u"weekly"_s, u"monthly"_s, u"yearly"_s};
// The order is tied to retranslate(), which names item 0 as the beginning and item 1 as the end.
const QStringList AddRentalPage::reminderTimings{u"beginning"_s, u"end"_s};

// Builds the widgets without their texts, then connects the fields, listens to the providers and
// finally calls retranslate(). render() uses nearly every widget, so whatever can trigger it must
// come after they exist.
AddRentalPage::AddRentalPage(ProviderContainer& container, qint64 clientId, std::optional<QString> clientName,
                             QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    setObjectName(u"addRentalPage"_s);
    // Today comes from the container's clock rather than the system's, as in pickStartDate(), so
    // both agree on the day.
    startDateValue_ = container_.clock().now().date();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 0);
    root->setSpacing(16);
    title_ = plainLabel(u"largeTitle"_s, this);
    title_->setObjectName(u"addRentalTitle"_s);
    root->addWidget(title_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"addRentalScroll"_s);
    scroll_->setProperty("role", u"clearScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The card takes the width up to 760 at the left; the rest stays empty.
    auto* holder = new QWidget(scroll_);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 24);
    auto* holderRow = new QHBoxLayout;
    auto* card = new CardFrame(holder);
    card->setObjectName(u"addRentalCard"_s);
    card->setMaximumWidth(addrental::cardMaxWidth);
    card->setPadding(20);
    card_ = card;
    holderRow->addWidget(card, 1);
    holderRow->addStretch(0);
    holderColumn->addLayout(holderRow);
    holderColumn->addStretch(1);
    scroll_->setWidget(holder);
    root->addWidget(scroll_, 1);

    QVBoxLayout* body = card->body();
    body->setSpacing(16);
    // Every typed value rebuilds what follows the form: the create button, at every keystroke.
    const auto typed = [this](TextField* field) {
        connect(field->edit(), &QLineEdit::textChanged, this, [this] { render(); });
    };

    auto* names = new QHBoxLayout;
    names->setSpacing(16);
    customer_ = new TextField(card);
    customer_->setObjectName(u"rentalCustomer"_s);
    // Set before the field is connected to render() further down; at this point most of the
    // widgets that render() uses have not been created.
    customer_->edit()->setText(clientName.value_or(QString()));
    property_ = new TextField(card);
    property_->setObjectName(u"rentalProperty"_s);
    names->addWidget(customer_, 1);
    names->addWidget(property_, 1);
    body->addLayout(names);

    autoNote_ = wrappedTextLabel(u"caption"_s, card);
    autoNote_->setObjectName(u"rentalAutoNote"_s);
    body->addWidget(autoNote_);

    auto* rateRow = new QHBoxLayout;
    rateRow->setSpacing(12);
    rate_ = new TextField(card);
    rate_->setObjectName(u"rentalRate"_s);
    // Kept as typed: a text that is no amount says why under the field and cannot be saved.
    connect(rate_->edit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { rate_->setError(format::typedAmountError(text, format::moneyAmount)); });
    rateRow->addWidget(rate_, 1, Qt::AlignBottom);
    // A choice here fills currencyOverride_, which from then on wins over the shop's currency in
    // both render() and effectiveCurrency().
    currency_ = new CurrencyDropdown(
        container_, std::nullopt,
        [this](const CurrencyInfo& chosen) {
            currencyOverride_ = chosen.id;
            render();
        },
        std::nullopt, rentals_texts::currency(), true, 140, card);
    rateRow->addWidget(currency_, 0, Qt::AlignBottom);
    period_ = addrental::choiceBox(u"rentalPeriod"_s, periods, card);
    period_->setFixedWidth(180);
    // Selected before the signal is connected, so showing the starting period does not call
    // render() on a half-built page.
    period_->setCurrentIndex(int(periods.indexOf(periodValue_)));
    auto* periodColumn = addrental::labelled(periodLabel_, period_, card);
    rateRow->addLayout(periodColumn);
    body->addLayout(rateRow);
    // An index below 0 means that nothing is selected; the period then falls back to monthly
    // instead of an empty text.
    connect(period_, &QComboBox::currentIndexChanged, this, [this](int index) {
        periodValue_ = index >= 0 ? period_->itemData(index).toString() : u"monthly"_s;
        render();
    });

    openEnded_ = new SwitchRow(QString(), QString(), false, [this](bool on) {
        openEndedValue_ = on;
        render();
    });
    // The row's constructor is given no parent, so the card is set as its owner here.
    openEnded_->setParent(card);
    openEnded_->setObjectName(u"rentalOpenEnded"_s);
    body->addWidget(openEnded_);

    periods_ = new TextField(card);
    periods_->setObjectName(u"rentalPeriods"_s);
    periods_->setFixedWidth(220);
    // Follows textEdited, so only typing by the user sets or clears this error, while the create
    // button follows textChanged and reacts to texts set by code too.
    connect(periods_->edit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { periods_->setError(format::typedAmountError(text, rentalPeriodsShape)); });
    body->addWidget(periods_, 0, Qt::AlignLeft);

    auto* whenRow = new QHBoxLayout;
    whenRow->setSpacing(16);
    startDate_ = new RentalDateField(
        startDateValue_, [this] { pickStartDate(); }, card);
    startDate_->setObjectName(u"rentalStartDate"_s);
    whenRow->addLayout(addrental::labelled(startLabel_, startDate_, card), 1);
    reminder_ = addrental::choiceBox(u"rentalReminder"_s, reminderTimings, card);
    reminder_->setCurrentIndex(0);
    whenRow->addLayout(addrental::labelled(reminderLabel_, reminder_, card), 1);
    body->addLayout(whenRow);
    connect(reminder_, &QComboBox::currentIndexChanged, this, [this](int index) {
        reminderValue_ = index >= 0 ? reminder_->itemData(index).toString() : u"beginning"_s;
        render();
    });

    attachNote_ = wrappedTextLabel(u"secondarySmall"_s, card);
    attachNote_->setObjectName(u"rentalAttachNote"_s);
    body->addWidget(attachNote_);
    attachments_ = new AttachmentPicker(
        std::nullopt, std::nullopt, [this] { pickImage(); }, [this] { pickFile(); }, [this] { removeImage(); },
        [this] { removeFile(); }, card);
    body->addWidget(attachments_);

    writeNote_ = wrappedTextLabel(u"secondaryBody"_s, card);
    writeNote_->setObjectName(u"rentalWriteNote"_s);
    writeNote_->hide();
    body->addWidget(writeNote_);

    create_ = new AppButton(AppButton::Variant::Filled, card);
    create_->setObjectName(u"rentalCreate"_s);
    create_->setIcon(glyphIcon(icons::check, Qt::white));
    create_->setMinimumSize(260, 48);
    connect(create_, &QPushButton::clicked, this, [this] { save(); });
    body->addWidget(create_, 0, Qt::AlignRight);

    // Connected last on purpose of order: a change in any of these four fields leads to render(),
    // which needs create_, attachments_ and writeNote_ to be there.
    for (TextField* field : {customer_, property_, rate_, periods_}) typed(field);

    // The shop's currency may arrive or change while the page is open. The subscriptions are kept
    // in a member, and the callbacks use this page.
    subscriptions_ += container_.listen(shopMainCurrencyProvider, [this] { render(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    retranslate();
    render();
}

AddRentalPage::~AddRentalPage() = default;

// Both names must be more than spaces and the rate a readable amount. The number of periods counts
// only for a fixed term, so a bad text left in the hidden field does not block an open-ended
// rental.
bool AddRentalPage::isValid() const {
    if (customer_->text().trimmed().isEmpty() || property_->text().trimmed().isEmpty() ||
        !format::readTypedAmount(rate_->text(), format::moneyAmount).isOk())
        return false;
    return openEndedValue_ || format::readTypedAmount(periods_->text(), rentalPeriodsShape).isOk();
}

// Picks the currency to send: the user's choice first, then the shop's main currency if it has
// loaded without an error, then the currency of the selected shop. None of them gives nullopt, and
// save() then sends nothing.
std::optional<qint64> AddRentalPage::effectiveCurrency() const {
    if (currencyOverride_) return currencyOverride_;
    const AsyncValue<std::optional<CurrencyInfo>> main = container_.read(shopMainCurrencyProvider);
    if (!main.hasError() && main.hasValue() && main.value()) return main.value()->id;
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    if (shop && shop->currency) return shop->currency->id;
    return std::nullopt;
}

// Brings the widgets in line with the members and may be called at any time after construction. It
// runs on each change of a typed field, so setting such a field's text here would lead back into
// it through textChanged.
void AddRentalPage::render() {
    openEnded_->setValue(openEndedValue_);
    openEnded_->setSubtitle(openEndedValue_ ? rentals_texts::openEndedNote() : QString());
    periods_->setVisible(!openEndedValue_);
    periods_->prefixEdit()->setSuffix(rentals_texts::frequencyText(periodValue_));
    // The dropdown shows the chosen currency, else the shop's main one as loaded.
    std::optional<qint64> shown = currencyOverride_;
    if (!shown) {
        const AsyncValue<std::optional<CurrencyInfo>> main = container_.read(shopMainCurrencyProvider);
        if (!main.hasError() && main.hasValue() && main.value()) shown = main.value()->id;
    }
    // Touches the dropdown only when the selection really differs, as this runs at every
    // keystroke.
    if (currency_->selectedId() != shown) currency_->setSelectedId(shown);
    startDate_->setDate(startDateValue_);
    attachments_->setPaths(imagePath_, filePath_);
    create_->setBusy(saving_);
    // Disabled for an incomplete form and also while a write is on its way, so a second click
    // cannot start another one.
    create_->setEnabled(isValid() && !saving_);
    // The inputs are locked only while the outcome is being settled, not during the whole of
    // saving. Edits made in between do not reach the request, because save() has already copied
    // the values.
    for (QWidget* sent : std::initializer_list<QWidget*>{customer_, property_, rate_, currency_, period_, openEnded_,
                                                         periods_, startDate_, reminder_, attachments_})
        sent->setEnabled(!settling_);
    // Settling wins over notMade_; with neither set the text is emptied and the label hidden.
    writeNote_->setText(settling_  ? settlingWriteMessage()
                        : notMade_ ? settledWriteMessage(WriteState::notMade)
                                   : QString());
    writeNote_->setVisible(settling_ || notMade_);
}

// Sets the texts in the current language and ends with render(), because the periods' suffix, the
// open-ended subtitle and the write note are translated there. Typed values and choices stay as
// they are.
void AddRentalPage::retranslate() {
    title_->setText(rentals_texts::createAgreement());
    customer_->setLabel(rentals_texts::customerName());
    customer_->setPlaceholder(rentals_texts::customerNameHint());
    property_->setLabel(rentals_texts::propertyName());
    property_->setPlaceholder(rentals_texts::propertyName());
    autoNote_->setText(rentals_texts::documentIdAutoNote());
    rate_->setLabel(rentals_texts::rentAmount());
    rate_->setPlaceholder(rentals_texts::amountHint());
    periodLabel_->setText(rentals_texts::periodChoice());
    for (int i = 0; i < period_->count(); ++i)
        period_->setItemText(i, rentals_texts::frequencyText(period_->itemData(i).toString()));
    openEnded_->setTitle(rentals_texts::openEnded());
    periods_->setLabel(rentals_texts::periodsCount());
    periods_->setPlaceholder(u"12"_s);
    startLabel_->setText(rentals_texts::startDate());
    reminderLabel_->setText(rentals_texts::reminderTime());
    reminder_->setItemText(0, rentals_texts::reminderBeginning());
    reminder_->setItemText(1, rentals_texts::reminderEnd());
    attachNote_->setText(rentals_texts::attachmentsNote());
    create_->setText(rentals_texts::createAgreement());
    render();
}

// Qt sends LanguageChange to widgets when a translator is installed or removed, which makes an
// open page change its language at once.
void AddRentalPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Focus is set on the first showing only, so coming back to the page leaves the cursor where it
// was. The property field gets it, as the customer's name may be filled in already.
void AddRentalPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focused_) return;
    focused_ = true;
    property_->edit()->setFocus();
}

void AddRentalPage::pickStartDate() {
    const QDate today = container_.clock().now().date();
    const RentalDateRange range = rentalStartRange(today);
    // A start already chosen ahead is where the picker opens; a past one or today opens on today.
    const QDate initial = startDateValue_ > today ? startDateValue_ : today;
    QPointer<AddRentalPage> self(this);
    // The lambda captures nothing and takes its values as parameters, because those are kept in
    // the coroutine frame. Captures would live in run itself, which is gone once pickStartDate()
    // returns, while the picker is still open.
    auto run = [](QPointer<AddRentalPage> self, RentalDateRange range, QDate initial) -> QCoro::Task<void> {
        auto picking = pickDate(self, initial, range.first, range.last);
        const std::optional<QDate> picked = co_await std::move(picking);
        // The page may have been closed while the picker was open, so self is checked before it is
        // used. A cancelled picker gives no date and keeps the old one.
        if (!self || !picked) co_return;
        self->startDateValue_ = *picked;
        self->render();
    };
    spawn(run(self, range, initial), this);
}

void AddRentalPage::pickImage() {
    auto run = [](QPointer<AddRentalPage> self, ProviderContainer& container) -> QCoro::Task<void> {
        auto picking = pickRentalImage(container, self);
        const std::optional<QString> path = co_await std::move(picking);
        // Cancelling keeps the image picked before; only removeImage() clears it.
        if (!self || !path) co_return;
        self->imagePath_ = path;
        self->render();
    };
    spawn(run(QPointer<AddRentalPage>(this), container_), this);
}

// Works like pickImage(), but for the single PDF held in filePath_. The two attachments are
// independent, and picking one leaves the other alone.
void AddRentalPage::pickFile() {
    auto run = [](QPointer<AddRentalPage> self, ProviderContainer& container) -> QCoro::Task<void> {
        auto picking = pickRentalPdf(container, self);
        const std::optional<QString> path = co_await std::move(picking);
        if (!self || !path) co_return;
        self->filePath_ = path;
        self->render();
    };
    spawn(run(QPointer<AddRentalPage>(this), container_), this);
}

// Only forgets the path; the file on disk is not touched.
void AddRentalPage::removeImage() {
    imagePath_.reset();
    render();
}

void AddRentalPage::removeFile() {
    filePath_.reset();
    render();
}

// Checks the form, copies it into a NewRental and starts send(). Nothing is awaited here, so the
// method returns while the request is still running.
void AddRentalPage::save() {
    if (!isValid()) {
        showError(this, rentals_texts::fillRequired());
        return;
    }
    const std::optional<qint64> currency = effectiveCurrency();
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    // Without a currency or a selected shop there is nothing valid to send, and a write already
    // running is not started twice. These cases end without a message.
    if (!currency || !shop || saving_) return;
    NewRental rental;
    rental.rentalFrequency = periodValue_;
    // Turns the typed text into the form the service reads, for example "1500,5" into "1500.5".
    rental.ratePerPeriod = rentalAmountText(rate_->text());
    rental.currencyId = *currency;
    rental.startDate = rentalWireDate(startDateValue_);
    rental.customerName = customer_->text().trimmed();
    rental.propertyName = property_->text().trimmed();
    rental.reminderTiming = reminderValue_;
    // Filled in for an open-ended rental too; rentalCreateForm() leaves it out of the request in
    // that case.
    rental.totalPeriods = rentalPeriodsOf(periods_->text());
    rental.isOpenEnded = openEndedValue_;
    rental.imagePath = imagePath_;
    rental.filePath = filePath_;
    // Set before send() is started, so that render() disables the button and a further save()
    // stops at its check. The note from an earlier attempt is cleared at the same time.
    saving_ = true;
    notMade_ = false;
    render();
    spawn(send(std::move(rental)), this);
}

// Awaits the write and shows its outcome. This is a member coroutine, so its frame holds a bare
// this pointer; self tells after the wait whether the page still exists.
QCoro::Task<void> AddRentalPage::send(NewRental rental) {
    QPointer<AddRentalPage> self(this);
    // Handed to createRental() as a callback. It checks self for itself, since it may be called
    // when the page is already closed.
    const auto settling = [self] {
        if (!self) return;
        self->settling_ = true;
        self->render();
    };
    auto creating = createRental(container_, clientId_, std::move(rental), settling);
    const RentalWriteOutcome outcome = co_await std::move(creating);
    // No member may be used between the co_await and this check. If the page is gone, the outcome
    // is dropped without a message.
    if (!self) co_return;
    // The flags are reset before any outcome is handled, so the form is usable again in the cases
    // where the page stays open.
    saving_ = false;
    settling_ = false;
    notMade_ = outcome.state == WriteState::notMade;
    render();
    // Success also covers a write whose rental was found afterwards, which gets its own message.
    // The page closes with true as its result.
    if (outcome.isDone()) {
        showSuccess(this, outcome.state == WriteState::found ? settledWriteMessage(WriteState::found)
                                                             : rentals_texts::requestDone());
        container_.read(navigatorProvider).popWith(QVariant(true));
        co_return;
    }
    // Nobody knows here whether the rental was made, so the page closes instead of offering the
    // filled form for a second try. The result is true, the same as after a success.
    if (outcome.state == WriteState::unsettled) {
        showError(this, settledWriteMessage(WriteState::unsettled));
        container_.read(navigatorProvider).popWith(QVariant(true));
        co_return;
    }
    // The note under the form already says that nothing was made, so no error is shown on top. The
    // page stays open with its values, and the user can press create again.
    if (notMade_) co_return;
    // An ordinary failure also leaves the form as it was, and shows the failure's message.
    if (outcome.isFailed() && outcome.failure) showError(this, localizedMessage(*outcome.failure));
}
