/*
 * Records one income or expense for a supplier in a dialog of three steps: pick a supplier, create
 * one, or fill in the form. Typing in the search box goes through a debouncer to a provider whose
 * answer fills the list; choosing a row or creating a supplier sets chosen_ and leads to the form,
 * and submitting that saves the transaction and closes the dialog with true. The methods change
 * step_, busy_, income_ and chosen_, and refresh derives what is shown and enabled from them. The
 * two coroutines that write may resume after the dialog is gone, so they check that it is still
 * open before touching it.
 */
#include "features/suppliers/presentation/supplier_quick_transaction_dialog.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/network/api_result.h"
#include "core/network/settled_write.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/suppliers/presentation/supplier_pick_list_model.h"
#include "features/suppliers/presentation/supplier_pick_row_delegate.h"
#include "features/suppliers/supplier_record_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/amount_input.h"
#include "shared/format/phone.h"
#include "shared/format/phone_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/money_input.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/phone_field.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_lines.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The icon font's payments and add-to-cart glyphs.
constexpr char16_t quickSupplierPaymentsGlyph = 0xef63;
constexpr char16_t quickSupplierCartGlyph = 0xe854;

// The values are the page indexes in area_. The constructor inserts the pages in this same order,
// since QStackedWidget appends a page whose index is beyond its count and a swapped order would
// shift the others.
enum QuickSupplierAreaPage { quickAreaError, quickAreaSpinner, quickAreaEmpty, quickAreaList };

// The first ten suppliers of the shop, or up to twenty that match the text; by text.
const FutureProviderFamily<QList<SupplierListItem>, QString> quickSearchProvider(
    AutoDispose, [](Ref ref, QString text) -> QCoro::Task<ApiResult<QList<SupplierListItem>>> {
        // Watched, so a change of shop loads the list again for the new one; the repository below
        // is only read. Both are taken before the co_await, and ref is not used after it.
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        SupplierListRequest request{
            .page = 1, .search = text, .shopId = shopId, .includeBalances = true, .perPage = text.isEmpty() ? 10 : 20};
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        ApiResult<Paged<SupplierListItem>> page = co_await repository.list(std::move(request));
        if (page.isFailure()) co_return page.failure();
        co_return page.takeData().data;
    });

QWidget* quickSupplierSpinnerPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* box = new QVBoxLayout(page);
    box->addWidget(new Spinner(36, 4, {}, page), 0, Qt::AlignCenter);
    return page;
}

}  // namespace

// Builds the widgets of the three steps once and loads nothing; the first search waits for
// showEvent. The steps go into the steps box in the order pick, create, form, which must match the
// values of Step because setStep compares the layout index with them.
SupplierQuickTransactionDialog::SupplierQuickTransactionDialog(ProviderContainer& container, QWidget* parent)
    : DialogContent(parent), container_(container), debouncer_(container.clock(), searchDebounceMs) {
    setObjectName(u"supplierQuickTransactionDialog"_s);
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    back_ = iconButton(icons::arrowBack, u"backButton"_s, this);
    connect(back_, &QToolButton::clicked, this, [this] { back(); });
    head->addWidget(back_);
    title_ = wrappedTextLabel(u"dialogTitle"_s, this);
    title_->setObjectName(u"quickSupplierTitle"_s);
    head->addWidget(title_, 1);
    column->addLayout(head);

    // Only the current step is shown, so the dialog is as tall as that step needs.
    steps_ = new QWidget(this);
    auto* stepsBox = new QVBoxLayout(steps_);
    stepsBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(steps_);

    // Pick.
    auto* pick = new QWidget(steps_);
    auto* pickColumn = new QVBoxLayout(pick);
    pickColumn->setContentsMargins(0, 0, 0, 0);
    pickColumn->setSpacing(8);
    search_ = new QLineEdit(pick);
    search_->setObjectName(u"quickSupplierSearch"_s);
    search_->addAction(glyphIcon(icons::search, AppTheme::colors().secondaryText, 20), QLineEdit::LeadingPosition);
    // The text is captured by value, so the search that runs after the pause is for the text of
    // the change that started it. Trimming means that a trailing space alone searches for the same
    // words.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { debouncer_.run([this, text] { watchSearch(text.trimmed()); }); });
    pickColumn->addWidget(search_);
    area_ = new QStackedWidget(pick);
    // A fixed height keeps the dialog from jumping as the spinner, the rows, the empty state and
    // the error take turns.
    area_->setFixedHeight(resultHeight);
    searchError_ = plainLabel(u"error"_s, area_, true);
    searchError_->setAlignment(Qt::AlignCenter);
    area_->insertWidget(quickAreaError, searchError_);
    area_->insertWidget(quickAreaSpinner, quickSupplierSpinnerPage(area_));
    empty_ = new EmptyState(icons::searchOff, QString(), QString(), area_);
    area_->insertWidget(quickAreaEmpty, empty_);
    const SupplierPickList pickList = makeSupplierPickList(container.clock(), area_, this);
    list_ = pickList.view;
    list_->setObjectName(u"quickSupplierList"_s);
    model_ = pickList.model;
    images_ = pickList.images;
    // One gesture can send both signals, for instance where the platform activates on a single
    // click. The second call then picks the same row again and ends in the same form step.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    // The predicate is false from a keystroke that changes the text until the debouncer has handed
    // that text to watchSearch. With nu searched and nur just typed, searchText_ is still nu, so
    // the keys are told that the list is not for the text in the box.
    bindSupplierPickKeys(
        search_, list_, [this] { return !debouncer_.isActive() && searchText_ == search_->text().trimmed(); },
        [this](int row) { choose(row); });
    area_->insertWidget(quickAreaList, list_);
    // The spinner stands until the first search reports, so an empty state is not shown before
    // anything was asked.
    area_->setCurrentIndex(quickAreaSpinner);
    pickColumn->addWidget(area_);
    auto* newRow = new QHBoxLayout;
    newSupplier_ = new AppButton(AppButton::Variant::Text, pick);
    newSupplier_->setObjectName(u"newSupplierButton"_s);
    newSupplier_->setIcon(glyphIcon(icons::personAdd, AppColors::primaryColor()));
    connect(newSupplier_, &QPushButton::clicked, this, [this] { startCreate(); });
    newRow->addWidget(newSupplier_);
    newRow->addStretch(1);
    pickColumn->addLayout(newRow);
    stepsBox->addWidget(pick);

    // Create.
    auto* create = new QWidget(steps_);
    auto* createColumn = new QVBoxLayout(create);
    createColumn->setContentsMargins(0, 0, 0, 0);
    createColumn->setSpacing(12);
    createName_ = new TextField(create);
    createName_->edit()->setObjectName(u"quickCreateName"_s);
    createColumn->addWidget(createName_);
    createPhone_ = new TextField(create);
    createPhone_->edit()->setObjectName(u"quickCreatePhone"_s);
    // createSupplier tells an empty phone by the field's text having no digits, so the prefix must
    // stay out of that text.
    createPhone_->prefixEdit()->setPrefix(u"+998 "_s);
    createPhone_->setPlaceholder(u"90 123 45 67"_s);
    createPhone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // textChanged, unlike textEdited, also comes for text set by code, so a number put in that way
    // is normalised as well.
    connect(createPhone_->edit(), &QLineEdit::textChanged, this,
            [this] { PhoneField::normalise(createPhone_->edit(), 9, true); });
    connect(createName_->edit(), &QLineEdit::returnPressed, this, [this] { createPhone_->edit()->setFocus(); });
    connect(createPhone_->edit(), &QLineEdit::returnPressed, this, [this] { createSupplier(); });
    createColumn->addWidget(createPhone_);
    stepsBox->addWidget(create);

    // Form.
    auto* form = new QWidget(steps_);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);
    // Kept as a member because showChosen puts the supplier's avatar in front of the name, at
    // index 0 of this row.
    chosenRow_ = new QHBoxLayout;
    chosenRow_->setSpacing(12);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    chosenName_ = elidedLabel(u"emphasis"_s, form);
    chosenName_->setObjectName(u"quickChosenName"_s);
    chosenPhone_ = plainLabel(u"caption"_s, form);
    chosenPhone_->setObjectName(u"quickChosenPhone"_s);
    who->addWidget(chosenName_);
    who->addWidget(chosenPhone_);
    chosenRow_->addLayout(who, 1);
    formColumn->addLayout(chosenRow_);

    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(8);
    // The two chips act as a pair through income_: refresh sets both checked states from it, so
    // clicking the chip already chosen leaves it chosen.
    expense_ = new AppButton(AppButton::Variant::Chip, form);
    expense_->setObjectName(u"quickExpense"_s);
    expense_->setMinimumHeight(40);
    expense_->setIcon(glyphIcon(quickSupplierPaymentsGlyph, AppColors::positive()));
    incomeButton_ = new AppButton(AppButton::Variant::Chip, form);
    incomeButton_->setObjectName(u"quickIncome"_s);
    incomeButton_->setMinimumHeight(40);
    incomeButton_->setIcon(glyphIcon(quickSupplierCartGlyph, AppColors::primaryColor()));
    connect(expense_, &QPushButton::clicked, this, [this] { setIncome(false); });
    connect(incomeButton_, &QPushButton::clicked, this, [this] { setIncome(true); });
    kinds->addWidget(expense_, 1);
    kinds->addWidget(incomeButton_, 1);
    formColumn->addLayout(kinds);

    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(10);
    amount_ = new TextField(form);
    amount_->edit()->setObjectName(u"quickAmount"_s);
    amount_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    MoneyInputFormatter{2}.attach(amount_->edit());
    connect(amount_->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    // Return does not pass through the button, so a disabled button does not stop it; submit
    // therefore checks step, rights and amount itself.
    connect(amount_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    amountRow->addWidget(amount_, 1);
    // The dropdown is made when the form first shows, from the currency then in force.
    currencySlot_ = new QWidget(form);
    auto* slotBox = new QVBoxLayout(currencySlot_);
    slotBox->setContentsMargins(0, 0, 0, 0);
    amountRow->addWidget(currencySlot_, 0, Qt::AlignBottom);
    formColumn->addLayout(amountRow);

    descriptionLabel_ = plainLabel(u"inputLabel"_s, form);
    formColumn->addWidget(descriptionLabel_);
    description_ = new QPlainTextEdit(form);
    description_->setObjectName(u"quickDescription"_s);
    // Tab moves on to the next field; by default a QPlainTextEdit would insert a tab character.
    description_->setTabChangesFocus(true);
    fitTextLines(description_, 2);
    formColumn->addWidget(description_);
    noRights_ = plainLabel(u"error"_s, form, true);
    noRights_->setObjectName(u"quickNoRights"_s);
    formColumn->addWidget(noRights_);
    stepsBox->addWidget(form);

    // One error line, outside the steps, serves all three. That is why choose, back and
    // startCreate clear it: otherwise a message about one step would stand under the next.
    error_ = plainLabel(u"error"_s, this, true);
    error_->setObjectName(u"quickError"_s);
    column->addWidget(error_);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"cancelButton"_s);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(false); });
    actions->addWidget(cancel_);
    create_ = new AppButton(AppButton::Variant::Filled, this);
    create_->setObjectName(u"quickCreateButton"_s);
    create_->setBusyMark(buttonSpinner());
    connect(create_, &QPushButton::clicked, this, [this] { createSupplier(); });
    actions->addWidget(create_);
    submit_ = new AppButton(AppButton::Variant::Filled, this);
    submit_->setObjectName(u"quickSubmitButton"_s);
    // Faded while the amount is missing, in its own colour.
    submit_->setProperty("fadeDisabled", true);
    submit_->setBusyMark(buttonSpinner());
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(submit_);
    column->addLayout(actions);

    // Rights may change while the dialog is open, and refresh then shows or hides the no-rights
    // line and sets the button again. Listening starts after the widgets are made, because refresh
    // touches nearly all of them.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { refresh(); });
    retranslate();
    setStep(Step::pick);
}

SupplierQuickTransactionDialog::~SupplierQuickTransactionDialog() = default;

// Sets the wordings that do not depend on state; the title and the submit button's text do, so the
// closing refresh words those. An error the dialog worded itself is worded anew from its function,
// while a message from the service has no such function and is left alone.
void SupplierQuickTransactionDialog::retranslate() {
    search_->setPlaceholderText(suppliers_texts::searchHint());
    empty_->setTitle(suppliers_texts::notFound());
    newSupplier_->setText(suppliers_texts::newSupplier());
    createName_->setLabel(suppliers_texts::nameLabel());
    createPhone_->setLabel(suppliers_texts::optionalPhoneLabel());
    expense_->setText(suppliers_texts::expense());
    incomeButton_->setText(suppliers_texts::income());
    amount_->setLabel(suppliers_texts::amountLabel());
    descriptionLabel_->setText(suppliers_texts::descriptionLabel());
    description_->setPlaceholderText(suppliers_texts::descriptionHint());
    noRights_->setText(suppliers_texts::noRights());
    cancel_->setText(suppliers_texts::cancel());
    create_->setText(suppliers_texts::addAction());
    // The errors this dialog words itself; the service's messages stay as they came.
    if (ownError_) setOwnError(ownError_);
    refresh();
}

// The first show starts the search with an empty text, which lists the shop's first suppliers. A
// later show of the same dialog keeps the search it has.
void SupplierQuickTransactionDialog::showEvent(QShowEvent* event) {
    DialogContent::showEvent(event);
    if (started_) return;
    started_ = true;
    watchSearch(QString());
}

void SupplierQuickTransactionDialog::dialogClosed() {
    // The content outlives its dialog's closing by a little: nothing may search or land after.
    closed_ = true;
    // Disposing drops a search still waiting for its pause, and closing the subscription stops a
    // late answer from reaching showSearch. A write under way is not cancelled: it finds closed_
    // through isOpen when it resumes.
    debouncer_.dispose();
    searchSub_.close();
}

// False also before the content has been put into a dialog, as dialog() is then null.
bool SupplierQuickTransactionDialog::isOpen() const { return !closed_ && dialog() && !dialog()->isFinished(); }

// The right is asked for the direction now chosen, so a user may be allowed one of the two and see
// the no-rights line on switching to the other.
bool SupplierQuickTransactionDialog::mayRecord() const {
    return canRecordSupplierTransaction(container_.read(currentCapabilitiesProvider), income_);
}

// Replaces the subscription with one for the new text. Because the listener fires at once, the
// area turns to the spinner, or to rows already loaded, without waiting for a change.
void SupplierQuickTransactionDialog::watchSearch(const QString& text) {
    if (closed_) return;
    searchText_ = text;
    // The old text's loader is no longer listened to: its answer, however late, shows nowhere.
    searchSub_ = container_.listen(quickSearchProvider(text),
                                   [this](const AsyncValue<QList<SupplierListItem>>& value) { showSearch(value); },
                                   {.fireImmediately = true});
}

void SupplierQuickTransactionDialog::showSearch(const AsyncValue<QList<SupplierListItem>>& value) {
    // Rows count only when no error comes with them: a value kept from an earlier load together
    // with a new failure shows the failure.
    if (const QList<SupplierListItem>* rows = value.valueIf(); rows && !value.hasError()) {
        model_->setRows(*rows);
        area_->setCurrentIndex(rows->isEmpty() ? quickAreaEmpty : quickAreaList);
    } else if (const ApiFailure* failure = value.errorIf()) {
        searchError_->setText(localizedMessage(*failure));
        area_->setCurrentIndex(quickAreaError);
    } else {
        area_->setCurrentIndex(quickAreaSpinner);
    }
}

void SupplierQuickTransactionDialog::setStep(Step step) {
    // Set before refresh below, which decides from step_ which buttons, title and messages are
    // shown.
    step_ = step;
    for (int i = 0; i < steps_->layout()->count(); ++i)
        steps_->layout()->itemAt(i)->widget()->setVisible(i == int(step));
    // The dropdown is built once, at the first form step, starting from the shop's currency. On
    // later visits only the supplier's permitted currencies are handed over; currencyId_ is not
    // reset here.
    if (step == Step::form && !currency_) {
        currencyId_ = container_.read(supplierShopCurrencyIdProvider);
        currency_ = new CurrencyDropdown(
            container_, currencyId_,
            [this](const CurrencyInfo& c) {
                currencyId_ = c.id;
                refresh();
            },
            chosen_ ? chosen_->enabledCurrencyIds : std::nullopt, suppliers_texts::currencyLabel(), true, 150,
            currencySlot_);
        currency_->setObjectName(u"quickCurrency"_s);
        currencySlot_->layout()->addWidget(currency_);
    } else if (step == Step::form) {
        currency_->setPartyIds(chosen_ ? chosen_->enabledCurrencyIds : std::nullopt);
    }
    // Comes before the focus calls, since Qt gives no focus to a disabled widget and refresh is
    // what enables the fields after a busy spell.
    refresh();
    switch (step) {
    case Step::pick: search_->setFocus(); break;
    case Step::create: createName_->edit()->setFocus(); break;
    case Step::form: amount_->edit()->setFocus(); break;
    }
}

// Rebuilds the avatar each time, as its look is given at construction. Deleting the old widget
// also takes it out of the row, so index 0 is free for the new one. A missing name shows as a
// dash, and a missing or empty phone hides its label.
void SupplierQuickTransactionDialog::showChosen() {
    delete avatar_;
    avatar_ = nullptr;
    if (!chosen_) return;
    auto* avatar = new SupplierAvatar(SupplierAvatarLook{chosen_->name, chosen_->imageUrl, false, false}, 20, this);
    avatar->setObjectName(u"quickChosenAvatar"_s);
    avatar->setImages(images_);
    chosenRow_->insertWidget(0, avatar);
    avatar_ = avatar;
    chosenName_->setText(chosen_->name.value_or(u"—"_s));
    chosenPhone_->setText(chosen_->phoneNumber ? formatClientPhone(chosen_->phoneNumber) : QString());
    chosenPhone_->setVisible(chosen_->phoneNumber.has_value() && !chosen_->phoneNumber->isEmpty());
}

void SupplierQuickTransactionDialog::choose(int row) {
    // An invalid model index has row -1, and a row may be past the end if the list has changed
    // since; both are ignored, as is a choice made while a request runs.
    if (busy_ || row < 0 || row >= model_->rows().size()) return;
    // A copy, so later searches may replace the model's rows without changing the supplier on the
    // form.
    chosen_ = model_->rows().at(row);
    showChosen();
    setError(std::nullopt);
    setStep(Step::form);
}

void SupplierQuickTransactionDialog::setIncome(bool income) {
    // The running request was sent with the old direction, so the form must keep showing that one.
    if (busy_) return;
    income_ = income;
    refresh();
}

// Leaves the amount, the description and the direction as they are, so they are still there when
// another supplier is picked.
void SupplierQuickTransactionDialog::back() {
    if (busy_ || step_ == Step::pick) return;
    setError(std::nullopt);
    setStep(Step::pick);
}

void SupplierQuickTransactionDialog::startCreate() {
    if (busy_) return;
    // Starts from the last text searched, which is already trimmed, so a name that was not found
    // need not be typed twice.
    createName_->edit()->setText(searchText_);
    setError(std::nullopt);
    setStep(Step::create);
}

// Reached from the button and from Return in the phone field. The name is required, and one of
// spaces alone counts as empty; the phone is optional.
void SupplierQuickTransactionDialog::createSupplier() {
    if (busy_ || step_ != Step::create) return;
    const QString name = createName_->text().trimmed();
    if (name.isEmpty()) {
        setRequiredError();
        return;
    }
    // Busy before the coroutine starts, so a second press or Return meets the guard above and does
    // not create the supplier twice.
    setBusy(true);
    setError(std::nullopt);
    const QString typed = createPhone_->text();
    // A phone without digits goes on as an empty string, and runCreate then leaves the new item's
    // phone unset. The coroutine takes its strings by value, so they live on in its frame while it
    // is suspended.
    spawn(runCreate(name, phone::digitsOf(typed).isEmpty() ? QString() : clientphone::reFormatPhone(typed)), this);
}

// After the co_await this object may have been deleted, so from there on it is reached through
// self, which is null in that case.
QCoro::Task<void> SupplierQuickTransactionDialog::runCreate(QString name, QString phone) {
    QPointer<SupplierQuickTransactionDialog> self(this);
    ProviderContainer& container = container_;
    const ApiResult<qint64> result = co_await quickCreateSupplier(container, name, phone);
    if (!self || !self->isOpen()) co_return;
    // Must come before setStep: setBusy clears the mark, and the form can take the focus only once
    // its fields are enabled.
    self->setBusy(false);
    if (result.isFailure()) {
        self->setError(localizedMessage(result.failure()));
        co_return;
    }
    // The form needs no reload of the new supplier: its id comes from the answer, and its name and
    // phone are those just sent. Other fields keep their defaults.
    SupplierListItem item;
    item.id = result.data();
    item.name = name;
    if (!phone.isEmpty()) item.phoneNumber = phone;
    self->chosen_ = item;
    self->showChosen();
    self->setStep(Step::form);
}

// Without the right it returns silently, since the no-rights line is already showing. An empty or
// unreadable amount, zero or a negative one gives the required message: typing 0 parses to 0,
// which is not above 0.
void SupplierQuickTransactionDialog::submit() {
    if (busy_ || step_ != Step::form) return;
    if (!mayRecord()) return;
    const std::optional<double> amount = format::parseInputAmount(amount_->text());
    if (!chosen_ || !amount || *amount <= 0) {
        setRequiredError();
        return;
    }
    setBusy(true);
    setError(std::nullopt);
    spawn(runSubmit(chosen_->id, income_, *amount, currencyId_, description_->toPlainText().trimmed()), this);
}

// What the request needs from the dialog, such as the name and the currency code, is read before
// the first suspension, while the dialog is still there. From then on self stands in for this.
QCoro::Task<void> SupplierQuickTransactionDialog::runSubmit(qint64 supplierId, bool income, double amount,
                                                            std::optional<qint64> currencyId, QString description) {
    QPointer<SupplierQuickTransactionDialog> self(this);
    ProviderContainer& container = container_;
    QuickSupplierTransaction transaction{.supplierId = supplierId,
                                         .income = income,
                                         .amount = amount,
                                         .currencyId = currencyId,
                                         .description = std::move(description),
                                         .supplierName = chosen_ ? chosen_->name.value_or(QString()) : QString(),
                                         .currencyCode = currencyCode()};
    // Called while the outcome of a write whose answer was lost is being checked. It changes only
    // the message; the dialog stays busy, so the form cannot be sent again meanwhile.
    SupplierRecordSettling settling = [self] {
        if (self && self->isOpen()) self->setOwnError(&settlingWriteMessage);
    };
    auto saving = saveQuickSupplierTransaction(container, std::move(transaction), std::move(settling));
    const SupplierRecordResult result = co_await std::move(saving);
    if (!self || !self->isOpen()) co_return;
    // Taken before the dialog closes, because the toasts below are shown after that, when self may
    // no longer serve. The QPointer covers the anchor's own end.
    QPointer<QWidget> anchor = self->anchor();
    // The state found means the check discovered the transaction already recorded, so it counts as
    // saved, with a message of its own.
    if (result.outcome == SupplierRecordOutcome::saved) {
        self->closeDialog(true);
        showSuccess(anchor, result.state == WriteState::found ? settledWriteMessage(WriteState::found)
                                                              : suppliers_texts::transactionSaved());
        co_return;
    }
    if (result.state == WriteState::unsettled) {
        // Sending it again might record it twice: it waits on the supplier's history band.
        self->closeDialog(false);
        showError(anchor, settledWriteMessage(WriteState::unsettled));
        co_return;
    }
    // Reached only when the dialog stays open after a failure: the fields unlock with their
    // contents kept, so the user can correct them or send again.
    self->setBusy(false);
    if (result.state == WriteState::notMade)
        self->setOwnError([] { return settledWriteMessage(WriteState::notMade); });
    else
        self->setError(result.failure ? localizedMessage(*result.failure) : QString());
}

// Looks the chosen id up among the dropdown's currencies. The result is empty when there is no
// dropdown yet, no currency is chosen, none matches, or the match has no code.
QString SupplierQuickTransactionDialog::currencyCode() const {
    if (currency_)
        for (const CurrencyInfo& c : currency_->items())
            if (c.id == currencyId_) return c.code.value_or(QString());
    return {};
}

// The spinner goes on the button of the current step. The step must therefore not change during a
// request, which choose, back and startCreate ensure by doing nothing while busy_ is set.
void SupplierQuickTransactionDialog::setBusy(bool busy) {
    busy_ = busy;
    create_->setBusy(busy && step_ == Step::create);
    submit_->setBusy(busy && step_ == Step::form);
    refresh();
}

void SupplierQuickTransactionDialog::setRequiredError() { setOwnError(&suppliers_texts::required); }

// The words are kept as a function so that retranslate can ask for them in the new language. They
// are stored after setError, which clears ownError_; the parameter is taken by value, so passing
// ownError_ itself still works.
void SupplierQuickTransactionDialog::setOwnError(std::function<QString()> words) {
    setError(words());
    ownError_ = std::move(words);
}

// No value hides the line. Clearing ownError_ first means that a service message following one of
// the dialog's own is not overwritten at the next change of language.
void SupplierQuickTransactionDialog::setError(std::optional<QString> error) {
    ownError_ = {};
    errorText_ = std::move(error);
    // The check of a lost answer is no fault yet: it reads in the plain secondary colour.
    setTone(error_, errorText_ == settlingWriteMessage() ? u"secondary"_s : QString());
    error_->setText(errorText_.value_or(QString()));
    error_->setVisible(errorText_.has_value());
}

// Sets what depends on state in one place and may be called at any time after construction, so the
// methods above just change a field and call it. It runs on each change of the amount's text.
void SupplierQuickTransactionDialog::refresh() {
    title_->setText(step_ == Step::create ? suppliers_texts::quickCreateTitle() : suppliers_texts::quickTitle());
    back_->setVisible(step_ != Step::pick);
    back_->setEnabled(!busy_);
    cancel_->setEnabled(!busy_);
    // What went into the request stays as sent until its answer (or the check) is in.
    expense_->setEnabled(!busy_);
    incomeButton_->setEnabled(!busy_);
    amount_->setEnabled(!busy_);
    description_->setEnabled(!busy_);
    if (currency_) currency_->setEditable(!busy_);
    create_->setVisible(step_ == Step::create);
    submit_->setVisible(step_ == Step::form);
    expense_->setChecked(!income_);
    incomeButton_->setChecked(income_);
    const bool may = mayRecord();
    noRights_->setVisible(step_ == Step::form && !may);
    submit_->setText(income_ ? suppliers_texts::receive() : suppliers_texts::writeOff());
    // An income's button is filled blue, an expense's green.
    if (submit_->property("tone").toString() != (income_ ? u"infoFill" : u"positiveFill")) {
        // A style sheet does not look at a changed property by itself, hence the repolish. The
        // comparison above spares that work on keystrokes that leave the direction alone.
        submit_->setProperty("tone", income_ ? u"infoFill"_s : u"positiveFill"_s);
        repolish(submit_);
    }
    // While busy, whether these two buttons are enabled is left as it is. When the request ends,
    // setBusy clears busy_ before it calls refresh, so the state is worked out again here: with
    // the right, 12.5 enables the submit button, and 0 or an empty field disables it.
    if (!busy_) {
        const std::optional<double> amount = format::parseInputAmount(amount_->text());
        submit_->setEnabled(may && amount && *amount > 0);
        create_->setEnabled(true);
    }
}

SupplierQuickTransactionDialog* openSupplierQuickTransactionDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    // Checked before the content is made, so without a host nothing is created that no one would
    // own.
    if (!host) return nullptr;
    auto* content = new SupplierQuickTransactionDialog(container);
    DialogOptions options;
    // The content has a fixed width, so the dialog is that plus the padding on both sides, and the
    // maximum is pinned to the same figure.
    options.width = SupplierQuickTransactionDialog::contentWidth + 2 * options.padding;
    options.maxWidth = options.width;
    options.initialFocus = content->searchEdit();
    host->open(content, options);
    return content;
}

// Gives true only when the transaction was recorded. Cancelling, an outcome that could not be
// settled, and a context without an overlay host all give false.
QCoro::Task<bool> showSupplierQuickTransactionDialog(QWidget* context, ProviderContainer& container) {
    SupplierQuickTransactionDialog* content = openSupplierQuickTransactionDialog(context, container);
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return false;
    const QVariant result = co_await dialog->result();
    co_return result.toBool();
}
