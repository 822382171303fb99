/*
 * Shows one debt or repayment in a dialog and runs the actions a user may take on it. The list's
 * HistoryItem gives a first picture and fills gaps, while the full record comes from
 * transactionDetailsProvider; render() combines it with the current capabilities to choose the
 * visible buttons and the page of the stack. TransactionDetailsBody is built once per record value
 * and replaced when the value changes. Several actions share one shape: a coroutine asks, sends
 * the request, checks that the dialog still exists, then invalidates providers, and the resulting
 * notification redraws the dialog. The functions at the end open this dialog and the two small
 * edit dialogs.
 */
#include "features/client_profile/presentation/transaction_details_dialog.h"

#include "core/desktop/url_opener.h"
#include "core/network/parse_date.h"
#include "core/permissions/capabilities.h"
#include "core/printer/printer_service.h"
#include "core/printer/receipt_models.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/upload_repository.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/client_profile/presentation/transaction_dialogs.h"
#include "features/sales/sales_routes.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/network_picture.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QPointer>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "shared/models/json_io.h"
#include "theme/icons.h"

using namespace Qt::StringLiterals;

// Opening a link goes through a provider so that an override can replace the desktop call, as
// tests need.
const Provider<ProfileUrlOpener> profileUrlOpenerProvider([](Ref) {
    return ProfileUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
});

namespace {
namespace txdetails {

// A function and not a constant, so the text follows the language at the moment it is shown.
QString doneText() { return l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."); }

// Gives 0 when no shop is selected, so callers can pass the result on without a check of their
// own.
qint64 shopIdOf(ProviderContainer& container) {
    const std::optional<UserShop> shop = container.read(selectedShopProvider);
    return shop ? shop->id : 0;
}

// Blank text counts as missing, but text that has content is returned untrimmed.
QString orDash(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty() ? *text : format::missingValue();
}

// Adds the row's text to the caller's list as well, in the same "label: value" form as the other
// rows. The caller still has to put the returned widget into a layout.
QWidget* chipRow(const QString& label, const StatusLabel& status, QWidget* parent, QStringList& rows) {
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 7, 0, 7);
    QLabel* l = plainLabel(u"secondary"_s, w);
    l->setText(label);
    row->addWidget(l);
    row->addStretch(1);
    row->addWidget(new StatusChip(status.label, status.color,
                                  status.icon ? std::optional<char16_t>(status.icon) : std::nullopt, w));
    rows << label + u": "_s + status.label;
    return w;
}

}  // namespace txdetails
}  // namespace

// ---- the body

TransactionDetailsBody::TransactionDetailsBody(ProviderContainer& container, const TransactionDetails& details,
                                               bool isDebt, const HistoryItem& item, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"transactionDetailsBody"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The record's own amount has priority and the list item fills in when the record has none.
    // The test is for presence, so an empty string in the record still wins.
    const QString amountText = details.amount ? *details.amount : item.amount.value_or(QString());
    // The stored sign is dropped because the kind of record decides the one shown: a repayment
    // stored as -500 is displayed with a plus, a debt with a minus.
    const double amount = std::fabs(format::parseAmount(amountText));
    const QString code = details.currencyCode ? *details.currencyCode : item.currencyCode.value_or(QString());
    QLabel* head = plainLabel({}, this);
    head->setObjectName(u"detailsAmount"_s);
    head->setAlignment(Qt::AlignCenter);
    head->setText((isDebt ? u"-"_s : u"+"_s) + format::formatMoney(amount, code));
    QFont f = theme::uiFont(26, QFont::Bold);
    // A cancelled record keeps its amount, but struck through.
    f.setStrikeOut(details.isCancelled);
    head->setFont(f);
    setTone(head, isDebt ? u"danger"_s : u"positive"_s);
    column->addWidget(head);
    // rows_ collects the lines as text in the order in which they appear.
    rows_ << head->text();
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addSpacing(8);
    column->addWidget(divider);

    // Widget and text are added together so that rows_ can't drift from the layout. It captures by
    // reference and is used within the constructor alone.
    const auto info = [&](const QString& label, const QString& value, std::optional<QColor> color = std::nullopt) {
        column->addWidget(new InfoRow(label, value, color, this));
        rows_ << label + u": "_s + value;
    };
    info(l10n::tr(u"Должник", u"Qarzdor"), txdetails::orDash(details.clientName));
    info(l10n::tr(u"Телефон номер", u"Telefon"), txdetails::orDash(details.clientPhone));
    // The list's date is used just when the record carries no date text.
    const std::optional<QDateTime> when = details.date ? parseDate(QStringView(*details.date)) : item.date;
    info(l10n::tr(u"Время", u"Sana"), format::formatDateTime(when));
    // Two sources for the seller: a non-empty name in the record, then the list item's name, then
    // the dash.
    info(l10n::tr(u"Продавец", u"Sotuvchi"), details.createdByName && !details.createdByName->isEmpty()
                                                 ? *details.createdByName
                                                 : txdetails::orDash(item.sellerName));
    if (isDebt) info(l10n::tr(u"Крайний срок", u"Qaytarish sanasi"), format::formatDate(details.deadline));
    // Amount and currency code are both needed, since an amount in an unnamed currency would
    // mislead. The rate is optional and is appended as received, so a rate of "12500" adds "
    // (12500)".
    if (item.paymentAmount && !item.paymentAmount->isEmpty() && item.paymentCurrencyCode) {
        QString paid = format::formatMoney(QStringView(*item.paymentAmount), *item.paymentCurrencyCode);
        if (item.exchangeRate && !item.exchangeRate->isEmpty()) paid += u" ("_s + *item.exchangeRate + u")"_s;
        info(l10n::tr(u"Оплачено в валюте", u"To'langan valyutada"), paid);
    }
    if (details.smsStatus && !details.smsStatus->isEmpty())
        column->addWidget(
            txdetails::chipRow(l10n::tr(u"статус SMS", u"SMS holati"), smsStatusInfo(details.smsStatus), this, rows_));
    // As with the amount, a value present in the record hides the list's value, and no chip is
    // drawn if the status has no label to show.
    const std::optional<QString> confirmation =
        details.clientConfirmationStatus ? details.clientConfirmationStatus : item.clientConfirmationStatus;
    if (const auto chip = confirmationStatusInfo(confirmation))
        column->addWidget(
            txdetails::chipRow(l10n::tr(u"Подтверждение клиента", u"Mijoz tasdig'i"), *chip, this, rows_));
    // Two different error fields share this label. They are tested separately, so a record with
    // both gets two rows.
    const QString errorLabel = l10n::tr(u"Сообщение об ошибке", u"Xatolik");
    if (details.clientConfirmationError && !details.clientConfirmationError->isEmpty())
        info(errorLabel, *details.clientConfirmationError, AppColors::errorColor());
    if (details.errorMessage && !details.errorMessage->isEmpty())
        info(errorLabel, *details.errorMessage, AppColors::errorColor());
    if (details.description && !details.description->isEmpty()) {
        // The description is long text, so it gets a heading and a wrapping label that can be
        // selected, and not a one-line row.
        QLabel* why = plainLabel(u"secondary"_s, this);
        why->setText(l10n::tr(u"Зачем?", u"Nima uchun?"));
        QLabel* text = plainLabel(u"body"_s, this, true);
        text->setObjectName(u"detailsDescription"_s);
        text->setText(*details.description);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addSpacing(8);
        column->addWidget(why);
        column->addWidget(text);
        rows_ << why->text() + u" "_s + text->text();
    }
    if (details.voiceUrl && !details.voiceUrl->isEmpty()) {
        voice_ = new AppButton(QString(QChar(icons::play)) + u" "_s +
                                   l10n::tr(u"Прослушать голосовое сообщение", u"Ovozli xabarni tinglash"),
                               AppButton::Variant::Outlined, this);
        voice_->setObjectName(u"voiceNote"_s);
        // The address is copied into the click handler because the details reference is valid for
        // the constructor call and the click comes later.
        const QString address = *details.voiceUrl;
        ProviderContainer* c = &container;
        connect(voice_, &QPushButton::clicked, this, [c, address] {
            // The address comes from data, so one that is not a web address is ignored here and
            // the click has no effect.
            if (!isWebAddress(address)) return;
            c->read(profileUrlOpenerProvider)(QUrl(address.trimmed()));
        });
        column->addSpacing(8);
        column->addWidget(voice_, 0, Qt::AlignLeft);
    }
    const QList<QString> urls = details.imageUrls();
    if (!urls.isEmpty()) {
        auto* grid = new QWidget(this);
        auto* flow = new QGridLayout(grid);
        flow->setContentsMargins(0, 8, 0, 0);
        flow->setSpacing(8);
        // The handlers capture a pointer because the container outlives this widget's constructor,
        // while the parameter name itself does not.
        ProviderContainer* c = &container;
        for (qsizetype i = 0; i < urls.size(); ++i) {
            auto* picture = new NetworkPicture(container, urls[i], {96, 96}, 8, grid);
            picture->setObjectName(u"detailsPhoto"_s);
            // Each handler gets its own copy of the address. The list is local and will be gone
            // when a picture is clicked.
            const QString url = urls[i];
            connect(picture, &NetworkPicture::clicked, this,
                    [this, c, url] { spawn(showNetworkImageDialog(this, *c, url), this); });
            // Five pictures to a row, filled from the left: index 6 lands in row 1, column 1. Five
            // of 96 with gaps of 8 take 512 pixels.
            flow->addWidget(picture, int(i / 5), int(i % 5), Qt::AlignLeft);
            photos_ << picture;
        }
        column->addWidget(grid, 0, Qt::AlignLeft);
    }
    // The stretch takes the spare height, so short records stay at the top.
    column->addStretch(1);
}

// ---- the dialog

TransactionDetailsDialog::TransactionDetailsDialog(ProviderContainer& container, qint64 clientId, HistoryItem item,
                                                   qint64 id, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      clientId_(clientId),
      item_(std::move(item)),
      id_(id),
      isDebt_(item_.type == u"debt") {
    setObjectName(u"transactionDetailsDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    title_ = plainLabel(u"dialogTitle"_s, this);
    titleRow->addWidget(title_);
    // Created without a text, which retranslate() sets; render() decides whether it is seen.
    cancelledChip_ = new StatusChip(QString(), AppColors::errorColor(), std::nullopt, this);
    titleRow->addWidget(cancelledChip_);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    stack_ = new QStackedWidget(this);
    loading_ = new QWidget(stack_);
    loading_->setFixedHeight(160);
    auto* spinLayout = new QVBoxLayout(loading_);
    spinLayout->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    // The error page starts empty with just its layout. render() fills it when an error arrives,
    // as the message is not known before.
    errorPage_ = new QWidget(stack_);
    auto* errorLayout = new QVBoxLayout(errorPage_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(stack_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    // The slot that takes the body once the record has been loaded. Later bodies go into the same
    // slot.
    bodySlot_ = new QVBoxLayout(holder);
    bodySlot_->setContentsMargins(0, 0, 4, 0);
    scroll->setWidget(holder);
    // The order matters: render() selects the pages by number, 0 for loading, 1 for the error and
    // 2 for the body.
    stack_->addWidget(loading_);
    stack_->addWidget(errorPage_);
    stack_->addWidget(scroll);
    column->addWidget(stack_, 1);

    auto* actions = new QHBoxLayout;
    auto* wrap = new QGridLayout;
    wrap->setSpacing(8);
    // One table ties name, icon and method together. The name is also the key in buttons_ and the
    // end of the object name, so retranslate(), render() and visibleButtons() must use the same
    // spelling.
    struct Spec {
        const char* name;
        char16_t icon;
        void (TransactionDetailsDialog::*action)();
    };
    const Spec specs[] = {{"cancel", icons::undo, &TransactionDetailsDialog::cancelRecord},
                          {"sms", icons::sms, &TransactionDetailsDialog::resendSms},
                          {"deadline", icons::event, &TransactionDetailsDialog::editDeadline},
                          {"description", icons::editNote, &TransactionDetailsDialog::editDescription},
                          {"photo", icons::addPhoto, &TransactionDetailsDialog::attachPhoto},
                          {"receipt", icons::receipt, &TransactionDetailsDialog::openSaleReceipt},
                          {"print", icons::print, &TransactionDetailsDialog::printDebtReceipt}};
    int i = 0;
    for (const Spec& spec : specs) {
        auto* b = new AppButton(QString(), AppButton::Variant::Outlined, this);
        const QString name = QString::fromLatin1(spec.name);
        b->setObjectName(u"details_"_s + name);
        // The icon is stored as a number on the button because retranslate() has to build icon and
        // label into one text again and no longer has the table.
        b->setProperty("glyph", int(spec.icon));
        if (spec.action) connect(b, &QPushButton::clicked, this, spec.action);
        buttons_.insert(name, b);
        // Two buttons to a row: the fifth, "photo", has index 4 and sits in row 2, column 0.
        // Hidden buttons keep their cell, so the others don't change places.
        wrap->addWidget(b, i / 2, i % 2);
        ++i;
    }
    actions->addLayout(wrap);
    actions->addStretch(1);
    close_ = new AppButton(QString(), AppButton::Variant::Text, this);
    close_->setObjectName(u"details_close"_s);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
    actions->addWidget(close_, 0, Qt::AlignBottom);
    column->addLayout(actions);
    setMinimumWidth(560);

    // Both sources influence the buttons, so either one triggers a redraw. The subscriptions are
    // made when the widgets exist, because render() uses them without null checks.
    subscriptions_ += container_.listen(transactionDetailsProvider(key()), [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    // Sets the texts and ends in render(), which makes it the first drawing as well.
    retranslate();
}

TransactionDetailsDialog::~TransactionDetailsDialog() = default;

// The whole record on a large window; a small one scrolls the body and keeps the buttons in view.
QSize TransactionDetailsDialog::sizeHint() const { return DialogContent::sizeHint().expandedTo(QSize(560, 640)); }

const TransactionDetails* TransactionDetailsDialog::details() const {
    const AsyncValue<TransactionDetails> v = container_.read(transactionDetailsProvider(key()));
    return v.hasValue() ? &v.value() : nullptr;
}

// Until the record is loaded the list item's flag is the best knowledge, so a cancelled row opens
// with its chip at once. Afterwards the loaded record decides, even if the two disagree.
bool TransactionDetailsDialog::isCancelled() const {
    const AsyncValue<TransactionDetails> v = container_.read(transactionDetailsProvider(key()));
    return v.hasValue() ? v.value().isCancelled : item_.isCancelled;
}

// An unknown name gives null.
AppButton* TransactionDetailsDialog::button(const QString& name) const { return buttons_.value(name); }

// Reports the buttons in display order. Visibility is asked relative to the dialog, so the answer
// is right even while the dialog itself is not on screen.
QStringList TransactionDetailsDialog::visibleButtons() const {
    QStringList out;
    for (const QString& name :
         {u"cancel"_s, u"sms"_s, u"deadline"_s, u"description"_s, u"photo"_s, u"receipt"_s, u"print"_s})
        if (buttons_[name]->isVisibleTo(const_cast<TransactionDetailsDialog*>(this))) out << name;
    return out;
}

// Resetting shown_ is the key step: render() skips the rebuild for an unchanged record, and the
// body would keep its labels in the old language.
void TransactionDetailsDialog::retranslate() {
    title_->setText(transactionTitle(isDebt_));
    // The member is held under a wider type. The cast is valid because the constructor puts a
    // StatusChip there.
    static_cast<StatusChip*>(cancelledChip_)->setLabel(l10n::tr(u"Отменен", u"Bekor qilingan"));
    const QHash<QString, QString> labels{
        {u"cancel"_s, l10n::tr(u"Удалить", u"Bekor qilish")},
        {u"sms"_s, l10n::tr(u"Отправить SMS снова", u"SMS qayta yuborish")},
        {u"deadline"_s, l10n::tr(u"Крайний срок", u"Qaytarish sanasi")},
        {u"description"_s, l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?")},
        {u"photo"_s, l10n::tr(u"Прикрепить фото", u"Rasm biriktirish")},
        {u"receipt"_s, l10n::tr(u"Посмотреть чек продажи", u"Sotuv hisobini ko'rish")},
        {u"print"_s, l10n::tr(u"Чек", u"Chek")}};
    // The labels are looked up by button name; a name missing from the table would leave the icon
    // with no text.
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        it.value()->setText(QString(QChar(char16_t(it.value()->property("glyph").toInt()))) + u" "_s +
                            labels[it.key()]);
    setTone(buttons_[u"cancel"_s], u"danger"_s);
    close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
    shown_.reset();
    render();
}

// Decides everything that depends on data and may be called at any time. It first sets the
// buttons, then picks one page of the stack: body, error or loading, in this order of tests.
void TransactionDetailsDialog::render() {
    const AsyncValue<TransactionDetails> value = container_.read(transactionDetailsProvider(key()));
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const TransactionDetails* loaded = value.valueIf();
    const bool cancelled = isCancelled();
    cancelledChip_->setVisible(cancelled);
    const bool owner = caps.isOwner;
    const SellerPermissions& may = caps.permissions;
    // Most actions need a loaded record that is not cancelled. Cancelling is the exception and
    // depends on isCancelled() alone, so it is offered while the details are still loading.
    const bool open = loaded && !cancelled;
    // An owner needs no single permission. For a seller the permission depends on the kind of
    // record, one for debts and another for repayments.
    buttons_[u"cancel"_s]->setVisible(!cancelled && (owner || (isDebt_ ? may.cancelDebt : may.cancelRepayment)));
    buttons_[u"sms"_s]->setVisible(open);
    buttons_[u"deadline"_s]->setVisible(open && isDebt_ && (owner || may.editDebt));
    buttons_[u"description"_s]->setVisible(open && (isDebt_ ? owner || may.editDebt : owner || may.editRepayment));
    // The button goes away when the number of pictures reaches the limit: with a limit of 3 it is
    // shown for two pictures and hidden for three.
    buttons_[u"photo"_s]->setVisible(open && isDebt_ && (owner || may.editDebt) &&
                                     loaded->imageUrls().size() < caps.debtImageLimit());
    // Asks for a loaded record but not for an open one, so the sale can still be looked up after
    // its debt was cancelled.
    buttons_[u"receipt"_s]->setVisible(isDebt_ && loaded && loaded->salesCalcListId.has_value());
    buttons_[u"print"_s]->setVisible(open && isDebt_);

    if (loaded && !value.hasError()) {
        // An equal record keeps its body, so a change of permissions or a reload with the same
        // data does not disturb the pictures or the text selection.
        if (shown_ != *loaded || !body_) {
            shown_ = *loaded;
            // Deletion is delayed because this redraw may have been started from a signal of the
            // old body, which must be able to return first.
            if (body_) body_->deleteLater();
            body_ = new TransactionDetailsBody(container_, *loaded, isDebt_, item_);
            bodySlot_->addWidget(body_);
        }
        stack_->setCurrentIndex(2);
        return;
    }
    // An error while a retry is already running is not shown; the last line then chooses between
    // the old body and the spinner.
    if (value.hasError() && !value.isLoading()) {
        // Removes the earlier error view before adding the new one. The layout item and its widget
        // are separate objects: takeAt() hands over the item, and the widget needs its own
        // deletion.
        while (QLayoutItem* it = errorPage_->layout()->takeAt(0)) {
            // The retry button is inside this widget and may be what started the call, so it is
            // not deleted at once.
            if (it->widget()) it->widget()->deleteLater();
            delete it;
        }
        auto* view = new ErrorView(
            value.error().message, [this] { container_.invalidate(transactionDetailsProvider(key())); }, errorPage_);
        view->setFixedHeight(160);
        errorPage_->layout()->addWidget(view);
        // A failed reload does not take away what was already readable: the body stays in front if
        // there is a value.
        stack_->setCurrentIndex(loaded ? 2 : 1);
        return;
    }
    stack_->setCurrentIndex(loaded ? 2 : 0);
}

// Asks, cancels, then closes the dialog with a positive result, since there is nothing more to do
// on a cancelled record.
void TransactionDetailsDialog::cancelRecord() {
    QPointer<TransactionDetailsDialog> self(this);
    ProviderContainer* c = &container_;
    const qint64 id = id_;
    const bool debt = isDebt_;
    const qint64 clientId = clientId_;
    // The coroutine takes its state as parameters: captures would live in the lambda, which is
    // gone once this function returns.
    auto run = [](auto self, auto c, auto id, auto debt, auto clientId) -> QCoro::Task<void> {
        const bool yes = co_await confirm(self,
                                          l10n::tr(u"Вы уверены, что хотите отменить это действие?",
                                                   u"Ushbu amalni bekor qilishga ishonchingiz komilmi?"),
                                          QString(), l10n::tr(u"Да", u"Ha"), true);
        // Each await may outlast the dialog, so self is tested again after each one before it is
        // used.
        if (!yes || !self) co_return;
        const TransactionOutcome outcome =
            co_await withLoading(self, cancelTransaction(*c, TransactionKey{id, debt}, clientId));
        if (!self) co_return;
        if (!outcome.recorded()) {
            // A cancellation can end without being recorded and without a failure to report; the
            // dialog then just stays open.
            if (outcome.failure) showError(self, outcome.failure->message);
            co_return;
        }
        // Taken before closing, because the message needs a widget that is still there when this
        // dialog is gone.
        QWidget* anchor = self->anchor();
        self->closeDialog(true);
        showSuccess(anchor, txdetails::doneText());
    };
    spawn(run(self, c, id, debt, clientId), this);
}

// Same course as cancelling, but the dialog stays open and shows the new SMS state after the
// reload.
void TransactionDetailsDialog::resendSms() {
    QPointer<TransactionDetailsDialog> self(this);
    ProviderContainer* c = &container_;
    // The key pairs the id with the kind of record, because debts and repayments are addressed
    // through different calls. It is copied, so the coroutine needs no member for it.
    const TransactionKey k = key();
    const qint64 clientId = clientId_;
    auto run = [](auto self, auto c, auto k, auto clientId) -> QCoro::Task<void> {
        const bool yes = co_await confirm(
            self,
            l10n::tr(u"Хотите ли вы снова отправлять SMS-уведомления?", u"Qayta sms-bildirishnoma yubormoqchimisiz?"),
            QString(), l10n::tr(u"Да", u"Ha"));
        if (!yes || !self) co_return;
        ClientProfileRepository& repository = c->read(clientProfileRepositoryProvider);
        const qint64 shop = txdetails::shopIdOf(*c);
        // Both calls give the same task type, so the loading display and the error handling below
        // serve either kind.
        auto task = k.isDebt ? repository.resendDebtSms(k.id, shop) : repository.resendRepaymentSms(k.id, shop);
        const ApiResult<Json> result = co_await withLoading(self, std::move(task));
        if (!self) co_return;
        if (result.isFailure()) {
            showError(self, result.failure().message);
            co_return;
        }
        // The record holds the SMS status and the client's SMS list is a second view of it, so
        // both are dropped.
        c->invalidate(transactionDetailsProvider(k));
        c->invalidate(smsActionsProvider(clientId));
        showSuccess(self, l10n::tr(u"SMS успешно отправлено", u"SMS muvaffaqiyatli yuborildi"));
    };
    spawn(run(self, c, k, clientId), this);
}

void TransactionDetailsDialog::editDeadline() {
    const TransactionDetails* d = details();
    if (!d) return;
    QPointer<TransactionDetailsDialog> self(this);
    ProviderContainer* c = &container_;
    const TransactionKey k = key();
    const qint64 clientId = clientId_;
    // Copied out before the coroutine starts, as the edit dialog can stay open across a reload of
    // the record.
    const std::optional<QDateTime> current = d->deadline;
    auto run = [](auto self, auto c, auto k, auto clientId, auto current) -> QCoro::Task<void> {
        const bool saved = co_await showEditDeadlineDialog(self, *c, clientId, current, k.id);
        // Saving and its messages are the edit dialog's part. False covers a dismissal as well as
        // a failed request, and in both cases there is nothing to reload.
        if (!saved || !self) co_return;
        c->invalidate(transactionDetailsProvider(k));
        // The client's debt list for SMS shows deadlines of its own and would otherwise keep the
        // old one.
        c->invalidate(clientSmsDebtsProvider(clientId));
    };
    spawn(run(self, c, k, clientId, current), this);
}

void TransactionDetailsDialog::editDescription() {
    const TransactionDetails* d = details();
    if (!d) return;
    QPointer<TransactionDetailsDialog> self(this);
    ProviderContainer* c = &container_;
    const TransactionKey k = key();
    const qint64 clientId = clientId_;
    // Passed as an optional, so a record without a description opens an empty field.
    const std::optional<QString> current = d->description;
    auto run = [](auto self, auto c, auto k, auto clientId, auto current) -> QCoro::Task<void> {
        const bool saved = co_await showEditDescriptionDialog(self, *c, clientId, current, k.id, k.isDebt);
        if (!saved || !self) co_return;
        c->invalidate(transactionDetailsProvider(k));
    };
    spawn(run(self, c, k, clientId, current), this);
}

// Picks a file, uploads it, then reloads the record. The reload shows the picture and also counts
// it against the limit that controls this button.
void TransactionDetailsDialog::attachPhoto() {
    QPointer<TransactionDetailsDialog> self(this);
    ProviderContainer* c = &container_;
    const TransactionKey k = key();
    auto run = [](auto self, auto c, auto k) -> QCoro::Task<void> {
        // Held by value in the coroutine's frame, so the picker's callable lives until the user
        // has chosen.
        const ProfileFilePickers pickers = c->read(profileFilePickersProvider);
        const QStringList picked = co_await pickers.images(self, false);
        // An empty list means that nothing was chosen, which is no error and needs no message.
        // From a longer list the first file is taken.
        if (picked.isEmpty() || !self) co_return;
        UploadRepository& uploads = c->read(uploadRepositoryProvider);
        const ApiResult<Json> result = co_await withLoading(self, uploads.attachDebtImage(k.id, picked.first()));
        if (!self) co_return;
        if (result.isFailure()) {
            showError(self, result.failure().message);
            co_return;
        }
        c->invalidate(transactionDetailsProvider(k));
        showSuccess(self, txdetails::doneText());
    };
    spawn(run(self, c, k), this);
}

void TransactionDetailsDialog::openSaleReceipt() {
    // The navigator and the route are fetched before closing, so no member is touched after
    // closeDialog(). The dialog closes first, so the receipt page does not open underneath it.
    Navigator& navigator = container_.read(navigatorProvider);
    const QString location = SalesRoutes::receipt(id_);
    closeDialog();
    navigator.push(location);
}

void TransactionDetailsDialog::printDebtReceipt() {
    const TransactionDetails* loaded = details();
    // The receipt is read from the record's raw JSON and not from the parsed fields, so without
    // that JSON there is nothing to print.
    if (!loaded || !loaded->raw) return;
    // Optional so that it can be declared outside the try block, filled inside it and moved on
    // afterwards.
    std::optional<ReceiptData> receipt;
    try {
        receipt = ReceiptData::fromDebtJson(*loaded->raw);
    } catch (const std::exception&) {
        // An answer the receipt cannot be read from: say so rather than print half a receipt.
        showError(this, ApiFailure::genericMessage());
        return;
    }
    spawn(printReceipt(container_, this, std::move(*receipt)), this);
}

// ---- the openers and the two edit dialogs

TransactionDetailsDialog* openTransactionDetails(QWidget* context, ProviderContainer& container, qint64 clientId,
                                                 const HistoryItem& item) {
    // The item's type decides which of its two ids counts. An item without that id can't be
    // opened.
    const std::optional<qint64> id = item.type == u"debt" ? item.debtId : item.repaymentId;
    OverlayHost* host = OverlayHost::of(context);
    // Both conditions are tested before the dialog is created, so a null result leaves nothing
    // behind to delete.
    if (!id || !host) return nullptr;
    auto* dialog = new TransactionDetailsDialog(container, clientId, item, *id);
    host->open(dialog, {.width = 608, .maxWidth = 640});
    return dialog;
}

// For callers that must wait until the dialog is closed. The item is a value parameter, because a
// reference could end before the coroutine does.
QCoro::Task<void> showTransactionDetailsDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                               HistoryItem item) {
    TransactionDetailsDialog* dialog = openTransactionDetails(context, container, clientId, item);
    if (!dialog) co_return;
    // The frame may vanish on its own, for example with its window, hence the guarded pointer and
    // the test before the await.
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}

// Returns true just when the new text was stored. It saves and reports by itself, and leaves the
// reloading to its caller, who knows which providers are affected.
QCoro::Task<bool> showEditDescriptionDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                            std::optional<QString> current, qint64 id, bool isDebt) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    // The messages at the end are shown on the caller, which may have been closed while the user
    // was typing.
    QPointer<QWidget> caller(context);
    auto* content = new QWidget;
    content->setObjectName(u"editDescriptionDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* title = plainLabel(u"dialogTitle"_s, content);
    title->setText(l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?"));
    auto* field = new QPlainTextEdit(content);
    field->setObjectName(u"descriptionEdit"_s);
    field->setPlainText(current.value_or(QString()));
    field->setPlaceholderText(l10n::tr(u"Продукт 1,\nПродукт 2", u"Mahsulot 1,\nMahsulot 2"));
    // The height follows the font: with a line spacing of 18 the field is between 70 and 124
    // pixels high, three to six lines and a margin of 16.
    const int lineH = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(lineH * 3 + 16);
    field->setMaximumHeight(lineH * 6 + 16);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new AppButton(l10n::tr(u"Отменить", u"Bekor qilish"), AppButton::Variant::Text, content);
    auto* save = new AppButton(l10n::tr(u"Сохранить", u"Saqlash"), AppButton::Variant::Filled, content);
    save->setObjectName(u"descriptionSave"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addWidget(title);
    column->addWidget(field);
    column->addLayout(buttons);
    OverlayDialog* dialog = host->open(content, {.width = 508, .initialFocus = field});
    // Cancelling gives no text as result, which the validity test below tells apart from saving.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &OverlayDialog::dismiss);
    // The dialog is the context of the connection, so the handler ends with it and the captured
    // field is not used afterwards.
    QObject::connect(save, &QPushButton::clicked, dialog,
                     [dialog, field] { dialog->done(field->toPlainText().trimmed()); });
    const QVariant result = co_await dialog->result();
    // Validity is tested, not emptiness: an empty text that was saved is a valid result and clears
    // the description.
    if (!result.isValid() || !caller) co_return false;
    const QString text = result.toString();
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const qint64 shop = txdetails::shopIdOf(container);
    // The two calls take their arguments in different order: id before text for a debt, text
    // before id for a repayment.
    auto task = isDebt ? repository.updateDebtDescription(clientId, id, text, shop)
                       : repository.updateRepaymentDescription(clientId, text, id, shop);
    const ApiResult<Json> saved = co_await withLoading(caller, std::move(task));
    if (!caller) co_return false;
    if (saved.isFailure()) {
        showError(caller, saved.failure().message);
        co_return false;
    }
    showSuccess(caller, txdetails::doneText());
    co_return true;
}

// Lets the user choose a day and stores it. As with the description, true means saved and the
// caller does the reloading.
QCoro::Task<bool> showEditDeadlineDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                         std::optional<QDateTime> current, qint64 debtId) {
    QPointer<QWidget> caller(context);
    // The time comes from the container's clock and not from the system, so a test can fix the
    // day.
    const QDateTime now = container.clock().now();
    const QDate today = now.date();
    // The picker starts on the present deadline if that is still ahead. On 10 December a deadline
    // of the 20th starts there, while one of the 1st, or none, starts on the 10th, because earlier
    // days are outside the range.
    const QDate initial = current && *current > now ? current->date() : today;
    // Days run from today to 1 January twenty years on, so in 2026 the last one is 1 January 2046.
    const std::optional<QDate> day = co_await pickDate(context, initial, today, QDate(today.year() + 20, 1, 1),
                                                       l10n::tr(u"Новый срок", u"Yangi muddat"));
    if (!day || !caller) co_return false;
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    auto task =
        repository.updateDebtDeadline(clientId, debtId, day->toString(u"yyyy-MM-dd"), txdetails::shopIdOf(container));
    const ApiResult<std::optional<QString>> saved = co_await withLoading(caller, std::move(task));
    if (!caller) co_return false;
    if (saved.isFailure()) {
        showError(caller, saved.failure().message);
        co_return false;
    }
    // A message in the answer is shown as it came; without one the general text is used.
    showSuccess(caller, saved.data().value_or(txdetails::doneText()));
    co_return true;
}
