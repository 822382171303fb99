/*
 * Builds the dialog that sends one template SMS to a client, and turns the client's debts,
 * instalments and rentals into entries of its context list. A choice of type or context changes
 * the dialog's fields and calls loadPreview, whose coroutine settles the context id, asks the
 * repository for the text and stores the result or an error. Sending builds its target from the
 * same fields and is refused while a preview is loading. The widgets are redrawn by render from
 * the fields and the container's providers, so a field change shows only after a render call.
 */
#include "features/client_profile/presentation/send_sms_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/client_profile/presentation/debt_settings_dialog.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {}  // namespace

namespace {
namespace sendsms {

// A missing text, or one that parses to NaN or infinity, counts as 0, so the label builders get a
// finite number to format.
double amountOf(const std::optional<QString>& text) {
    if (!text) return 0;
    QString bare = *text;
    // Spaces go first: "1 250" reaches the parser as "1250".
    bare.remove(u' ');
    const double v = format::parseAmount(QStringView(bare));
    return std::isfinite(v) ? v : 0;
}

// These kinds refer to one record of the client, so they are neither previewed nor sent without an
// id. A kind added to target() and watchContext() has to be added here too, as runPreview and send
// both ask this function.
bool needsContext(SmsContextKind kind) {
    return kind == SmsContextKind::debt || kind == SmsContextKind::installment ||
           kind == SmsContextKind::rentalAgreement;
}

QString dateOrDash(const std::optional<QDateTime>& at) { return format::formatDate(at); }

// Takes the ids from the built choices and not from the raw records, so runPreview can only pick
// an entry that the context box lists as well, in the same order.
QList<qint64> idsOf(const QList<SmsContextChoice>& choices) {
    QList<qint64> ids;
    for (const SmsContextChoice& c : choices) ids << c.id;
    return ids;
}

}  // namespace sendsms
}  // namespace

// Records without an id are left out, since the id is what target() passes on. The sign of the
// amount is dropped, so -500 and 500 give the same label; a missing currency is passed on as an
// empty string.
QList<SmsContextChoice> smsDebtChoices(const QList<ClientSmsDebt>& debts) {
    QList<SmsContextChoice> out;
    for (const ClientSmsDebt& d : debts) {
        if (!d.id) continue;
        out << SmsContextChoice{
            *d.id, format::formatMoney(std::fabs(sendsms::amountOf(d.amount)), d.currencyCode.value_or(QString())) +
                       u" — "_s + sendsms::dateOrDash(d.deadline)};
    }
    return out;
}

QList<SmsContextChoice> smsInstallmentChoices(const QList<ClientSmsInstallment>& installments) {
    QList<SmsContextChoice> out;
    for (const ClientSmsInstallment& i : installments) {
        if (!i.id) continue;
        QStringList parts{
            format::formatMoney(std::fabs(sendsms::amountOf(i.amount)), i.currencyCode.value_or(QString())),
            sendsms::dateOrDash(i.dueDate)};
        // An empty description is skipped, or the label would end in a dangling dash.
        if (i.description && !i.description->isEmpty()) parts << *i.description;
        out << SmsContextChoice{*i.id, parts.join(u" — "_s)};
    }
    return out;
}

// Unlike in the other two builders, the description leads the label and the rate keeps its sign.
// Without a description the label simply starts at the rate.
QList<SmsContextChoice> smsRentalChoices(const QList<ClientSmsRental>& rentals) {
    QList<SmsContextChoice> out;
    for (const ClientSmsRental& r : rentals) {
        if (!r.id) continue;
        QStringList parts;
        if (r.description && !r.description->isEmpty()) parts << *r.description;
        parts << format::formatMoney(sendsms::amountOf(r.ratePerPeriod), r.currencyCode.value_or(QString()));
        parts << sendsms::dateOrDash(r.startDate) + u" – "_s + sendsms::dateOrDash(r.endDate);
        out << SmsContextChoice{*r.id, parts.join(u" — "_s)};
    }
    return out;
}

// The last text serves any kind other than instalment and rental, so a new kind would be told
// about debts until it gets its own branch.
QString smsEmptyContextText(SmsContextKind kind) {
    if (kind == SmsContextKind::installment)
        return l10n::tr(u"Для этой SMS у клиента должна быть активная рассрочка",
                        u"Bu SMS ni yuborish uchun mijozda faol bo'lib to'lash bo'lishi kerak");
    if (kind == SmsContextKind::rentalAgreement)
        return l10n::tr(u"Для этой SMS у клиента должна быть активная аренда",
                        u"Bu SMS ni yuborish uchun mijozda faol ijara bo'lishi kerak");
    return l10n::tr(u"Запишите долг с сроком чтобы отправить такого типа смс",
                    u"Ushbu turdagi SMS yuborish uchun muddatli chiqim qiling");
}

// The widgets come first, then the subscriptions, then retranslate, which dereferences the widgets
// and ends in render. No preview is started here: openSendSmsDialog queues the first one, and code
// that builds the dialog itself has to call loadPreview.
SendSmsDialog::SendSmsDialog(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : DialogContent(parent), container_(container), clientId_(clientId) {
    setObjectName(u"sendSmsDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title_, 1);
    // The shop's debt reminders, which decide the days a debt-kind preview counts with.
    settings_ = iconButton(icons::tune, u"smsDebtSettings"_s, this);
    connect(settings_, &QToolButton::clicked, this, [this] { spawn(showDebtSettingsDialog(this, container_), this); });
    titleRow->addWidget(settings_, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    typeHead_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(typeHead_);
    typeBox_ = new QComboBox(this);
    typeBox_->setObjectName(u"smsTypeBox"_s);
    column->addWidget(typeBox_);
    typeError_ = plainLabel(u"error"_s, this, true);
    column->addWidget(typeError_);

    contextRow_ = new QWidget(this);
    auto* contextLine = new QHBoxLayout(contextRow_);
    contextLine->setContentsMargins(0, 0, 0, 0);
    auto* contextColumn = new QVBoxLayout;
    contextLabel_ = plainLabel(u"inputLabel"_s, contextRow_);
    contextBox_ = new QComboBox(contextRow_);
    contextBox_->setObjectName(u"smsContextBox"_s);
    // The width follows the 20 characters set below and not the longest label, so a long rental
    // description cannot stretch the dialog.
    contextBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    contextBox_->setMinimumContentsLength(20);
    contextColumn->addWidget(contextLabel_);
    contextColumn->addWidget(contextBox_);
    contextLine->addLayout(contextColumn, 1);
    daysBox_ = new QWidget(contextRow_);
    auto* daysColumn = new QVBoxLayout(daysBox_);
    daysColumn->setContentsMargins(0, 0, 0, 0);
    daysLabel_ = plainLabel(u"inputLabel"_s, daysBox_);
    daysValue_ = new QLineEdit(daysBox_);
    daysValue_->setObjectName(u"smsDaysValue"_s);
    daysValue_->setReadOnly(true);
    daysValue_->setFixedWidth(110);
    daysColumn->addWidget(daysLabel_);
    daysColumn->addWidget(daysValue_);
    contextLine->addWidget(daysBox_);
    column->addWidget(contextRow_);

    previewHead_ = plainLabel(u"emphasis"_s, this);
    column->addWidget(previewHead_);
    // The order of the pages matters: render shows index 0, the spinner, while a preview loads and
    // index 1, the text, otherwise.
    previewStack_ = new QStackedWidget(this);
    auto* spinnerPage = new QWidget(previewStack_);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new Spinner(24, 3, {}, spinnerPage), 0, Qt::AlignCenter);
    previewLabel_ = plainLabel({}, previewStack_, true);
    previewLabel_->setObjectName(u"smsPreview"_s);
    previewLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    previewLabel_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    previewLabel_->setMinimumHeight(60);
    previewStack_->addWidget(spinnerPage);
    previewStack_->addWidget(previewLabel_);
    column->addWidget(previewStack_);
    errorLabel_ = plainLabel(u"error"_s, this, true);
    errorLabel_->setObjectName(u"smsError"_s);
    column->addWidget(errorLabel_);

    const DialogActionRow actions = dialogActionRow(this, u"smsSendButton"_s);
    cancel_ = actions.cancel;
    send_ = actions.primary;
    column->addLayout(actions.row);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(send_, &QPushButton::clicked, this, &SendSmsDialog::send);
    // activated fires for picks by the user and not for changes made in code, so render can clear
    // and refill both boxes without starting a new preview.
    connect(typeBox_, &QComboBox::activated, this, [this](int index) {
        const QString type = typeBox_->itemData(index).toString();
        if (!type.isEmpty()) chooseType(type);
    });
    connect(contextBox_, &QComboBox::activated, this,
            [this](int index) { chooseContext(contextBox_->itemData(index).toLongLong()); });

    // Both listeners just redraw; a change of templates or settings does not ask for a new
    // preview.
    subscriptions_ += container_.listen(smsTemplatesProvider, [this] { render(); });
    subscriptions_ += container_.listen(shopSmsSettingsProvider, [this] { render(); });
    // kind_ is still none here, so this leaves contextSubscription_ empty until chooseType calls
    // it again.
    watchContext();
    retranslate();
}

SendSmsDialog::~SendSmsDialog() = default;

// Sets the texts that do not depend on state and leaves the rest to render, so a language change
// also rebuilds the type names and context labels. The preview stays as the service returned it.
void SendSmsDialog::retranslate() {
    title_->setText(l10n::tr(u"Отправить новое SMS", u"Yangi SMS yuborish"));
    settings_->setToolTip(l10n::tr(u"Настройки долгов", u"Qarz Sozlamalari"));
    typeHead_->setText(l10n::tr(u"Выберите тип SMS", u"SMS turini tanlang"));
    previewHead_->setText(l10n::tr(u"Предпросмотр SMS", u"SMS ko'rinishi") + u':');
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    send_->setText(l10n::tr(u"Отправить SMS", u"SMS yuborish"));
    send_->setIcon(glyphIcon(icons::send, Qt::white, 18));
    render();
}

// Gives nothing while there is no template list, so callers need a fallback, as chooseType has. A
// template without a type never matches, because an empty optional is not equal to any string.
std::optional<SmsTemplate> SendSmsDialog::templateOf(const QString& type) const {
    const AsyncValue<QList<SmsTemplate>> templates = container_.read(smsTemplatesProvider);
    if (const QList<SmsTemplate>* list = templates.valueIf())
        for (const SmsTemplate& t : *list)
            if (t.type == type) return t;
    return std::nullopt;
}

// Holds one subscription, to the list of the current kind, and has to run after kind_ changes;
// otherwise the dialog would miss updates of the new list.
void SendSmsDialog::watchContext() {
    const auto again = [this] { render(); };
    switch (kind_) {
    case SmsContextKind::debt:
        contextSubscription_ = container_.listen(clientSmsDebtsProvider(clientId_), again);
        break;
    case SmsContextKind::installment:
        contextSubscription_ = container_.listen(clientSmsInstallmentsProvider(clientId_), again);
        break;
    case SmsContextKind::rentalAgreement:
        contextSubscription_ = container_.listen(clientSmsRentalsProvider(clientId_), again);
        break;
    default: contextSubscription_ = Subscription();
    }
}

// A list that has no value, because it is loading or has failed, comes back empty just like one
// without usable records, and render then hides the context row.
QList<SmsContextChoice> SendSmsDialog::contextChoices() const {
    switch (kind_) {
    case SmsContextKind::debt: {
        const auto v = container_.read(clientSmsDebtsProvider(clientId_));
        return v.hasValue() ? smsDebtChoices(v.value()) : QList<SmsContextChoice>{};
    }
    case SmsContextKind::installment: {
        const auto v = container_.read(clientSmsInstallmentsProvider(clientId_));
        return v.hasValue() ? smsInstallmentChoices(v.value()) : QList<SmsContextChoice>{};
    }
    case SmsContextKind::rentalAgreement: {
        const auto v = container_.read(clientSmsRentalsProvider(clientId_));
        return v.hasValue() ? smsRentalChoices(v.value()) : QList<SmsContextChoice>{};
    }
    default: return {};
    }
}

// A nested call returns at once and is not made up for later, so the boxes are not cleared while
// an outer call is still filling them.
void SendSmsDialog::render() {
    if (rendering_) return;
    rendering_ = true;
    const AsyncValue<QList<SmsTemplate>> templates = container_.read(smsTemplatesProvider);
    const QList<SmsTemplate>* list = templates.valueIf();
    // An error counts only when there is no list to show; with a list at hand the type box stays
    // in use.
    const bool failed = !list && templates.hasError();
    typeError_->setVisible(failed);
    if (failed) typeError_->setText(templates.error().message);
    typeBox_->setVisible(!failed);
    typeBox_->clear();
    bool listed = false;
    // Without templates the box still offers the current type, named by smsTypeName, so it is not
    // blank while they load.
    if (!list || list->isEmpty()) {
        typeBox_->addItem(smsTypeName(type_), type_);
        listed = true;
    } else {
        for (const SmsTemplate& t : *list) {
            if (!t.type) continue;
            typeBox_->addItem(t.title && !t.title->isEmpty() ? *t.title : smsTypeName(t.type), *t.type);
            listed = listed || *t.type == type_;
        }
    }
    // type_ may be absent from the list. Nothing is selected then, while type_ itself stays as it
    // was.
    typeBox_->setCurrentIndex(listed ? typeBox_->findData(type_) : -1);
    typeBox_->setEnabled(!sending_);

    const QList<SmsContextChoice> choices = contextChoices();
    contextRow_->setVisible(!choices.isEmpty());
    contextLabel_->setText(kind_ == SmsContextKind::installment ? l10n::tr(u"Рассрочка", u"Bo'lib to'lash")
                           : kind_ == SmsContextKind::rentalAgreement ? l10n::tr(u"Аренда", u"Ijara")
                                                                      : l10n::tr(u"Выберите долг", u"Qarzni tanlang"));
    contextBox_->clear();
    for (const SmsContextChoice& c : choices) contextBox_->addItem(c.label, c.id);
    // The box falls back to its first entry when contextId_ is not listed, for example when it is
    // 0 after a change of type. contextId_ is not written here; runPreview makes the same choice
    // when it takes the first id.
    const int at = contextBox_->findData(contextId_);
    contextBox_->setCurrentIndex(at >= 0 ? at : (choices.isEmpty() ? -1 : 0));
    contextBox_->setEnabled(!sending_);

    const std::optional<SmsTemplate> tpl = templateOf(type_);
    const bool showDays = tpl && tpl->requiresDaysInput && kind_ == SmsContextKind::debt;
    daysBox_->setVisible(showDays);
    if (showDays) {
        const bool soon = type_ == u"debt_deadline_soon";
        daysLabel_->setText(soon ? l10n::tr(u"день", u"kun") : l10n::tr(u"Прошедшие дни", u"O'tgan kunlar"));
        const AsyncValue<std::optional<ShopSmsSettings>> settings = container_.read(shopSmsSettingsProvider);
        // Stays empty while the settings have no value or hold no record, and the field then shows
        // the missing-value text instead of a misleading 0.
        std::optional<qint64> days;
        if (settings.hasValue() && settings.value())
            days = soon ? settings.value()->daysToDeadline : settings.value()->daysPassed;
        daysValue_->setText(days ? QString::number(*days) : format::missingValue());
    }

    previewStack_->setCurrentIndex(loadingPreview_ ? 0 : 1);
    previewLabel_->setText(preview_ && !preview_->isEmpty() ? *preview_ : format::missingValue());
    errorLabel_->setVisible(error_.has_value());
    errorLabel_->setText(error_.value_or(QString()));
    cancel_->setEnabled(!sending_);
    // Sending waits for the preview because runPreview may still replace contextId_.
    send_->setEnabled(!sending_ && !loadingPreview_);
    send_->setBusy(sending_);
    rendering_ = false;
}

// Picking the current type again does nothing, so no second request goes out. The template's own
// context kind wins; smsContextKindFor steps in while the template is unknown.
void SendSmsDialog::chooseType(const QString& type) {
    if (type == type_) return;
    type_ = type;
    const std::optional<SmsTemplate> tpl = templateOf(type);
    kind_ = tpl ? tpl->contextKind() : smsContextKindFor(type);
    // An id is valid only within its own list: debt 7 is not rental 7. Zero makes runPreview take
    // the first id of the new list.
    contextId_ = 0;
    watchContext();
    loadPreview();
}

void SendSmsDialog::chooseContext(qint64 id) {
    contextId_ = id;
    loadPreview();
}

// Fills at most one id, the one that fits kind_, so an id cannot end up under the wrong kind.
SmsTarget SendSmsDialog::target() const {
    SmsTarget t;
    t.templateType = type_;
    if (kind_ == SmsContextKind::debt) t.debtId = contextId_;
    if (kind_ == SmsContextKind::installment) t.installmentId = contextId_;
    if (kind_ == SmsContextKind::rentalAgreement) t.rentalAgreementId = contextId_;
    return t;
}

void SendSmsDialog::loadPreview() {
    // Each call takes a new number and so outdates the calls before it. If request 1 is still
    // waiting when another type is picked, previewNumber_ becomes 2 and request 1 ends without
    // touching the dialog.
    const int number = ++previewNumber_;
    loadingPreview_ = true;
    error_.reset();
    render();
    spawn(runPreview(QPointer<SendSmsDialog>(this), number), this);
}

// Static and given a QPointer because the dialog may be destroyed during any wait. The container,
// client id and kind are taken out first, so they can be used without self; the container is held
// by reference and has to outlive the coroutine.
QCoro::Task<void> SendSmsDialog::runPreview(QPointer<SendSmsDialog> self, int number) {
    ProviderContainer& container = self->container_;
    const qint64 clientId = self->clientId_;
    const SmsContextKind kind = self->kind_;
    // Has to be checked after a wait before self is used. It also keeps the copied kind valid: a
    // change of type goes through loadPreview, so a request that is still the newest has the kind
    // it started with.
    const auto stale = [&] { return !self || self->previewNumber_ != number; };
    if (sendsms::needsContext(kind)) {
        QList<qint64> ids;
        if (kind == SmsContextKind::debt) {
            const ApiResult<QList<ClientSmsDebt>> r = co_await container.future(clientSmsDebtsProvider(clientId));
            if (r.isSuccess()) ids = sendsms::idsOf(smsDebtChoices(r.data()));
        } else if (kind == SmsContextKind::installment) {
            const ApiResult<QList<ClientSmsInstallment>> r =
                co_await container.future(clientSmsInstallmentsProvider(clientId));
            if (r.isSuccess()) ids = sendsms::idsOf(smsInstallmentChoices(r.data()));
        } else {
            const ApiResult<QList<ClientSmsRental>> r = co_await container.future(clientSmsRentalsProvider(clientId));
            if (r.isSuccess()) ids = sendsms::idsOf(smsRentalChoices(r.data()));
        }
        if (stale()) co_return;
        // With no record to refer to, no request goes out. Loading has to end here, or the spinner
        // would stay and sending would remain blocked.
        if (ids.isEmpty()) {
            self->loadingPreview_ = false;
            self->preview_.reset();
            self->error_ = smsEmptyContextText(kind);
            self->render();
            co_return;
        }
        // A choice that is still listed is kept: with ids 4, 7 and 9, a chosen 7 stays, while 0 or
        // a vanished id becomes 4.
        if (!ids.contains(self->contextId_)) self->contextId_ = ids.first();
    }
    // Awaited for every kind, though only debts use the result. If the settings fail to load, the
    // days stay unset and the preview is still asked for.
    const ApiResult<std::optional<ShopSmsSettings>> settings = co_await container.future(shopSmsSettingsProvider);
    if (stale()) co_return;
    SmsPreviewRequest request;
    request.target = self->target();
    if (kind == SmsContextKind::debt && settings.isSuccess() && settings.data()) {
        request.daysToDeadline = settings.data()->daysToDeadline;
        request.daysPassed = settings.data()->daysPassed;
    }
    ClientProfileRepository& repo = container.read(clientProfileRepositoryProvider);
    const ApiResult<std::optional<QString>> result = co_await repo.previewSms(clientId, request);
    if (stale()) co_return;
    self->loadingPreview_ = false;
    if (result.isSuccess()) {
        // A successful answer may carry no text; render then shows the missing-value text.
        self->preview_ = result.data();
    } else {
        self->preview_.reset();
        self->error_ = result.failure().message;
    }
    self->render();
}

// The guard repeats the disabled state of the button because send is public and can be called
// directly. A kind that needs a record but has id 0 ends in a message instead of a request.
void SendSmsDialog::send() {
    if (sending_ || loadingPreview_) return;
    if (sendsms::needsContext(kind_) && contextId_ == 0) {
        error_ = smsEmptyContextText(kind_);
        render();
        return;
    }
    // Set before the coroutine starts, so a second call stops at the guard and render locks the
    // boxes and buttons.
    sending_ = true;
    error_.reset();
    render();
    spawn(runSend(QPointer<SendSmsDialog>(this)), this);
}

QCoro::Task<void> SendSmsDialog::runSend(QPointer<SendSmsDialog> self) {
    ProviderContainer& container = self->container_;
    const qint64 clientId = self->clientId_;
    // target() is evaluated before the wait, so the request keeps the choice as it was when
    // sending began.
    const ProfileWriteOutcome outcome = co_await sendClientSms(container, clientId, self->target());
    if (!self) co_return;
    if (!outcome.done()) {
        // Unlocks the dialog for another try. After a success the flag stays set, since the dialog
        // closes.
        self->sending_ = false;
        if (outcome.failure) self->error_ = outcome.failure->message;
        self->render();
        co_return;
    }
    // Fetched while the dialog is still open, because the success message is shown after
    // closeDialog.
    QWidget* anchor = self->anchor();
    self->closeDialog();
    showSuccess(anchor, l10n::tr(u"SMS успешно отправлено", u"SMS muvaffaqiyatli yuborildi"));
}

// Returns null when the context has no overlay host, so callers have to check. Until the queued
// loadPreview runs, the dialog shows the missing-value text and not the spinner.
SendSmsDialog* openSendSmsDialog(QWidget* context, ProviderContainer& container, qint64 clientId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new SendSmsDialog(container, clientId);
    host->open(dialog, {.width = 520, .maxWidth = 560});
    // The first preview is asked for once the dialog is on screen.
    QMetaObject::invokeMethod(dialog, &SendSmsDialog::loadPreview, Qt::QueuedConnection);
    return dialog;
}
