/*
 * Builds two dialogs for the goods receipt: one searches the shop's suppliers and gives back the
 * chosen one, the other sends a supplier an invitation by name and phone. Each has an open
 * function that puts the content on the window's overlay and a coroutine that opens it the same
 * way and waits for its result. Requests are started with spawn and answered in a member function,
 * which first checks that the dialog has not closed meanwhile. The picker also numbers its
 * requests, so that only the answer to the newest one is shown.
 */
#include "features/kirim/presentation/supplier_dialogs.h"

#include "core/network/api_result.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/kirim/kirim_controller.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/format/phone.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/phone_field.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/text_field.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int supplierDialogPadding = 24;

// These texts are functions, not constants, so that each retranslate() reads them in the language
// then in force. The Russian text comes first, the Uzbek second.
QString pickerTitleText() { return l10n::tr(u"Выбор поставщика", u"Ta'minotchini tanlash"); }
QString pickerHintText() { return l10n::tr(u"Имя, Телефон номер", u"Ism, Telefon raqam"); }
QString pickerNotFoundText() { return l10n::tr(u"Поставщик не найден", u"Ta'minotchi topilmadi"); }
QString supplierCancelText() { return l10n::tr(u"Отмена", u"Bekor qilish"); }
QString inviteTitleText() {
    return l10n::tr(u"Пригласить поставщика в Bexlora", u"Ta'minotchini Bexlora'ga taklif qilish");
}
QString inviteNoteText() {
    return l10n::tr(u"Если поставщик пользуется Bexlora, его накладные будут приходить автоматически.",
                    u"Ta'minotchi Bexlora'dan foydalansa, nakladnoylari avtomatik keladi.");
}
QString inviteNameText() { return l10n::tr(u"Имя", u"Ism"); }
QString invitePhoneText() { return l10n::tr(u"Телефон", u"Telefon"); }
QString inviteSendText() { return l10n::tr(u"Отправить", u"Yuborish"); }
QString inviteIncompleteText() { return l10n::tr(u"Заполните имя и телефон", u"Ism va telefonni to'ldiring"); }
QString inviteSentText() { return l10n::tr(u"Приглашение отправлено", u"Taklif yuborildi"); }

// The values are the page indexes in the picker's stack. The constructor has to insert the pages
// in this order, because a stack appends a page whose index is beyond its end.
enum PickerPage { pickerErrorPage, pickerSpinnerPage, pickerEmptyPage, pickerListPage };

// The dialog's width includes the padding on both sides: content 400 wide gives 400 + 2 * 24 =
// 448. The same value as maximum keeps the frame from growing past its content.
DialogOptions supplierDialogOptions(int contentWidth) {
    DialogOptions options;
    options.padding = supplierDialogPadding;
    options.width = contentWidth + 2 * supplierDialogPadding;
    options.maxWidth = options.width;
    return options;
}

}  // namespace

// Reduces a list entry to what the receipt keeps of its supplier. A missing name becomes an empty
// string and a missing total becomes a balance of 0, while phone and currency are passed on as
// they are.
MatchedSupplier matchedSupplierOf(const SupplierListItem& item) {
    MatchedSupplier m;
    m.id = item.id;
    m.name = item.name.value_or(QString());
    m.phoneNumber = item.phoneNumber;
    m.balance = item.totalAmount.value_or(0);
    m.currencyCode = item.currencyCode;
    return m;
}

// ---- The picker ----

KirimSupplierPicker::KirimSupplierPicker(ProviderContainer& container, QWidget* parent)
    : DialogContent(parent), container_(container), debouncer_(container.clock(), searchDebounceMs) {
    setObjectName(u"kirimSupplierPicker"_s);
    // The size is fixed, so the dialog does not jump when the area switches between spinner,
    // message and list.
    setFixedSize(contentWidth, contentHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    column->addSpacing(16);

    search_ = new QLineEdit(this);
    search_->setObjectName(u"kirimSupplierSearch"_s);
    search_->addAction(glyphIcon(icons::search, AppTheme::colors().secondaryText, 20), QLineEdit::LeadingPosition);
    // Each change of the text hands the debouncer a new search that carries its own copy of the
    // text, so what runs after the wait does not read the field again.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { debouncer_.run([this, text] { load(text); }); });
    column->addWidget(search_);
    column->addSpacing(8);

    area_ = new QStackedWidget(this);
    errorLabel_ = plainLabel(u"error"_s, area_, true);
    errorLabel_->setAlignment(Qt::AlignCenter);
    // Pages go in from error to list, matching PickerPage.
    area_->insertWidget(pickerErrorPage, errorLabel_);
    spinnerPage_ = new QWidget(area_);
    auto* spinnerBox = new QVBoxLayout(spinnerPage_);
    spinnerBox->addWidget(new Spinner(36, 4, {}, spinnerPage_), 0, Qt::AlignCenter);
    area_->insertWidget(pickerSpinnerPage, spinnerPage_);
    empty_ = new EmptyState(icons::searchOff, QString(), QString(), area_);
    area_->insertWidget(pickerEmptyPage, empty_);
    const SupplierPickList pickList = makeSupplierPickList(container.clock(), area_, this);
    list_ = pickList.view;
    list_->setObjectName(u"kirimSupplierList"_s);
    model_ = pickList.model;
    images_ = pickList.images;
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    bindSupplierPickKeys(
        search_, list_,
        [this] {
            // True only when no typing wait is running, the newest request has been answered and
            // its text is what the field holds now. Right after typing "ali" the wait is still
            // running, so the rows on screen, found for an earlier text, do not count as its
            // answer.
            return !debouncer_.isActive() && shownSeq_ == requestSeq_ && shownText_ == search_->text().trimmed();
        },
        [this](int row) { choose(row); });
    area_->insertWidget(pickerListPage, list_);
    column->addWidget(area_, 1);
    column->addSpacing(16);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"cancelButton"_s);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    actions->addWidget(cancel_);
    column->addLayout(actions);

    // Neither an error nor suppliers exist yet, so this starts the dialog on the spinner page.
    showState();
    retranslate();
}

KirimSupplierPicker::~KirimSupplierPicker() = default;

// Covers only the fixed texts. An error message already shown keeps the language it was made in.
void KirimSupplierPicker::retranslate() {
    title_->setText(pickerTitleText());
    search_->setPlaceholderText(pickerHintText());
    empty_->setTitle(pickerNotFoundText());
    cancel_->setText(supplierCancelText());
}

void KirimSupplierPicker::showEvent(QShowEvent* event) {
    DialogContent::showEvent(event);
    // A widget can be shown more than once; only the first time starts the opening search.
    if (started_) return;
    started_ = true;
    // After the first frame, so that the dialog is up before anything is asked.
    QMetaObject::invokeMethod(
        this, [this] { load(QString()); }, Qt::QueuedConnection);
}

void KirimSupplierPicker::dialogClosed() {
    // The content outlives its dialog's closing by a little: nothing may search or land after.
    closed_ = true;
    // Drops a search still waiting for the end of typing. Requests already sent are handled by
    // closed_ in arrived().
    debouncer_.dispose();
}

void KirimSupplierPicker::load(const QString& text) {
    // The opening search is queued from showEvent(), so it can come due after the dialog has
    // closed.
    if (closed_) return;
    // Numbers each request as it starts; arrived() compares this number with the newest one. If 1
    // is answered after 2 was sent, 1 is ignored.
    const int seq = ++requestSeq_;
    // Shop and currency are read anew for each search, and only the first page is asked for: the
    // user narrows the list by typing rather than by paging.
    SupplierListRequest request{.page = 1,
                                .search = text.trimmed(),
                                .shopId = container_.read(supplierShopIdProvider),
                                .currencyId = container_.read(supplierShopCurrencyIdProvider),
                                .perPage = perPage};
    SuppliersRepository& repository = container_.read(suppliersRepositoryProvider);
    spawn(repository.list(std::move(request)), this,
          [this, seq, text = text.trimmed()](ApiResult<Paged<SupplierListItem>> result) {
              arrived(seq, text, std::move(result));
          });
}

void KirimSupplierPicker::arrived(int seq, const QString& text, ApiResult<Paged<SupplierListItem>> result) {
    // A later search started meanwhile: its answer is the one to show.
    if (closed_ || seq != requestSeq_) return;
    shownSeq_ = seq;
    shownText_ = text;
    if (result.isSuccess()) {
        // Kept beside the model's rows because choose() turns a row number back into a supplier
        // here; the two have to be set together.
        suppliers_ = result.takeData().data;
        error_.reset();
        setSupplierPickRows(model_, *suppliers_);
    } else {
        // The suppliers of the last successful search stay stored, but showState() puts the
        // message before them.
        error_ = localizedMessage(result.failure());
    }
    showState();
}

// The order of the tests matters: an error hides any earlier list, and suppliers_ must be known to
// exist before isEmpty() is asked. As load() does not call this, the spinner page shows only until
// the first answer; later searches leave the old page up until theirs arrives.
void KirimSupplierPicker::showState() {
    if (error_) {
        errorLabel_->setText(*error_);
        area_->setCurrentIndex(pickerErrorPage);
    } else if (!suppliers_) {
        area_->setCurrentIndex(pickerSpinnerPage);
    } else if (suppliers_->isEmpty()) {
        area_->setCurrentIndex(pickerEmptyPage);
    } else {
        area_->setCurrentIndex(pickerListPage);
    }
}

void KirimSupplierPicker::choose(int row) {
    // Ignores a row outside the stored list, such as -1 from an invalid index, and any choice made
    // before the first answer.
    if (!suppliers_ || row < 0 || row >= suppliers_->size()) return;
    closeDialog(QVariant::fromValue(matchedSupplierOf(suppliers_->at(row))));
}

// Gives null when context has no overlay host, before any content is created. Otherwise the
// returned pointer is valid only as long as the host keeps the content.
KirimSupplierPicker* openKirimSupplierPicker(ProviderContainer& container, QWidget* context) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new KirimSupplierPicker(container);
    DialogOptions options = supplierDialogOptions(KirimSupplierPicker::contentWidth);
    // Puts the cursor in the search field, so the user can type at once.
    options.initialFocus = content->searchEdit();
    host->open(content, options);
    return content;
}

// Waits until the picker closes and gives the chosen supplier. context is used only before the
// wait, so it may go away during it; the container is used by the dialog and has to stay.
QCoro::Task<std::optional<MatchedSupplier>> showKirimSupplierPicker(ProviderContainer& container, QWidget* context) {
    KirimSupplierPicker* content = openKirimSupplierPicker(container, context);
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return std::nullopt;
    const QVariant result = co_await dialog->result();
    // Closing by the cancel button passes no supplier, so the result does not convert and the
    // caller gets none.
    if (!result.canConvert<MatchedSupplier>()) co_return std::nullopt;
    co_return result.value<MatchedSupplier>();
}

// ---- The invitation ----

KirimInviteSupplierDialog::KirimInviteSupplierDialog(ProviderContainer& container, const QString& name,
                                                     const std::optional<QString>& phone, QWidget* parent)
    : DialogContent(parent), container_(container) {
    setObjectName(u"kirimInviteSupplier"_s);
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = wrappedTextLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    column->addSpacing(16);
    note_ = wrappedTextLabel(u"secondaryBody"_s, this);
    column->addWidget(note_);
    column->addSpacing(12);

    name_ = new TextField(this);
    name_->edit()->setObjectName(u"inviteSupplierName"_s);
    // Name and phone start from what the caller already knows about the supplier; both can still
    // be edited.
    name_->edit()->setText(name);
    column->addWidget(name_);
    column->addSpacing(12);

    phone_ = new TextField(this);
    QLineEdit* phoneEdit = phone_->edit();
    phoneEdit->setObjectName(u"inviteSupplierPhone"_s);
    phone_->prefixEdit()->setPrefix(u"+998 "_s);
    phoneEdit->setPlaceholderText(u"90 123 45 67"_s);
    phoneEdit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Set before the handler below is connected, so filling in the known number does not go
    // through the typing handler.
    phoneEdit->setText(localDigits(phone));
    connect(phoneEdit, &QLineEdit::textChanged, phone_, [phoneEdit] { PhoneField::normalise(phoneEdit, 9, true); });
    column->addWidget(phone_);

    errorLabel_ = wrappedTextLabel(u"error"_s, this);
    // Hidden until setError() has something to say, so an empty message takes no line of its own.
    errorLabel_->hide();
    column->addSpacing(10);
    column->addWidget(errorLabel_);
    column->addSpacing(16);

    const DialogActionRow actions = dialogActionRow(this, u"inviteSupplierSend"_s);
    cancel_ = actions.cancel;
    send_ = actions.primary;
    send_->setBusyMark(buttonSpinner());
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(send_, &QPushButton::clicked, this, [this] { send(); });
    column->addLayout(actions.row);
    retranslate();
}

// send() and sent() both look at this flag, so an answer that comes after closing changes nothing
// and shows no message.
void KirimInviteSupplierDialog::dialogClosed() { closed_ = true; }

KirimInviteSupplierDialog::~KirimInviteSupplierDialog() = default;

void KirimInviteSupplierDialog::retranslate() {
    title_->setText(inviteTitleText());
    note_->setText(inviteNoteText());
    name_->setLabel(inviteNameText());
    phone_->setLabel(invitePhoneText());
    cancel_->setText(supplierCancelText());
    send_->setText(inviteSendText());
}

// Text and visibility are set together: a message shows the label, and none empties and hides it.
void KirimInviteSupplierDialog::setError(std::optional<QString> error) {
    error_ = std::move(error);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
}

// While a request is out, the cancel button is disabled and the send button shows its busy mark.
// sending_ is what send() itself tests, so a second click cannot send the invitation twice.
void KirimInviteSupplierDialog::setSending(bool sending) {
    sending_ = sending;
    cancel_->setEnabled(!sending);
    send_->setBusy(sending);
}

void KirimInviteSupplierDialog::send() {
    if (sending_ || closed_) return;
    const QString name = name_->text().trimmed();
    const QString typed = phone_->text();
    // The name must hold more than blanks and the phone at least 9 digits; spaces do not count.
    // "90 123 45 67" has 2 + 3 + 2 + 2 = 9 and passes, "90 123 45" has 7 and only brings up the
    // message, with nothing sent.
    if (name.isEmpty() || phone::digitsOf(typed).size() < 9) {
        setError(inviteIncompleteText());
        return;
    }
    // The busy state is set before the request starts, because an answer may end it again; the
    // message of an earlier attempt is cleared at the same point.
    setSending(true);
    setError(std::nullopt);
    spawn(inviteKirimSupplier(container_, name, typed), this,
          [this](ApiResult<Unit> result) { sent(std::move(result)); });
}

void KirimInviteSupplierDialog::sent(ApiResult<Unit> result) {
    if (closed_) return;
    if (result.isSuccess()) {
        // The widget to show the notice over is fetched before closing, while the content still
        // belongs to its dialog. The guarded pointer turns null if closing destroys that widget,
        // and the notice is then left out.
        QPointer<QWidget> toastHost = anchor();
        closeDialog(true);
        if (toastHost) showSuccess(toastHost, inviteSentText());
        return;
    }
    // After a failure the dialog stays open with the fields as typed, and both buttons work again,
    // so the user can correct them and retry.
    setSending(false);
    setError(localizedMessage(result.failure()));
}

// Works like the picker's open function: null without an overlay host, otherwise the content now
// shown, with the cursor in the name field.
KirimInviteSupplierDialog* openInviteSupplierDialog(ProviderContainer& container, QWidget* context, const QString& name,
                                                    const std::optional<QString>& phone) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new KirimInviteSupplierDialog(container, name, phone);
    DialogOptions options = supplierDialogOptions(KirimInviteSupplierDialog::contentWidth);
    options.initialFocus = content->nameField()->edit();
    host->open(content, options);
    return content;
}

// Name and phone are taken by value, as a coroutine's reference parameters could dangle once it is
// suspended. It finishes when the dialog closes, whether or not an invitation was sent, and does
// not tell the caller which.
QCoro::Task<void> showInviteSupplierDialog(ProviderContainer& container, QWidget* context, QString name,
                                           std::optional<QString> phone) {
    KirimInviteSupplierDialog* content = openInviteSupplierDialog(container, context, name, phone);
    // Without content there is no dialog to wait for, and the coroutine ends at once.
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return;
    co_await dialog->result();
}
