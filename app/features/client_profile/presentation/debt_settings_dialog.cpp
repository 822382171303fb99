/*
 * Builds the form for a shop's debt-reminder SMS and the card with one client's transaction
 * settings, both fed by providers of the container. The dialog fills its widgets from the first
 * settings that arrive, keeps the edits in those widgets, and on saving copies them into a draft
 * for an asynchronous write. The section holds no edits: it rebuilds its card from the providers'
 * values, and a click on a chip goes straight to a write. In both, a running write sets a flag
 * that refuses a second one and disables the controls that could start it, and render() brings the
 * widgets in line with that state.
 */
#include "features/client_profile/presentation/debt_settings_dialog.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_io.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/switch_toggle.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QIntValidator>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace debtsettings {

// Pads on the left, so 7 becomes "07".
QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

// Text that is no whole number counts as 0. That includes an empty field, which the validator does
// not stop code or the user from leaving behind.
qint64 dayCount(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// The shop's own value of a setting: true for true, 1 or "1"; absent gives fallback.
bool shopFlag(const std::optional<ShopInfo>& shop, const char* key, bool fallback) {
    if (!shop) return fallback;
    const Json& raw = shop->raw();
    // A null counts as absent. The key's presence is checked before the lookup because [] on a
    // const object requires the key to exist.
    if (!raw.is_object() || !raw.contains(key) || raw[key].is_null()) return fallback;
    const Json& v = raw[key];
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() == 1;
    if (v.is_string()) return v.get<std::string>() == "1";
    // Any other present value is false even where the fallback is true: the number 2 and the
    // string "true" both end up as false.
    return false;
}

// The label starts hidden, so a caller that has a message must set the text and also call show().
QLabel* errorLabel(QWidget* parent, const QString& name) {
    QLabel* l = plainLabel(u"body"_s, parent, true);
    l->setObjectName(name);
    setTone(l, u"danger"_s);
    l->hide();
    return l;
}

}  // namespace debtsettings
}  // namespace

// Reads the first two parts and ignores whatever follows: "09:30:00" gives 09:30, and " 9:5" gives
// 09:05. A text without a colon gives none.
std::optional<QTime> smsTimeFromText(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QStringList parts = text->split(u':');
    if (parts.size() < 2) return std::nullopt;
    bool okH = false;
    bool okM = false;
    const int h = parts[0].trimmed().toInt(&okH);
    const int m = parts[1].trimmed().toInt(&okM);
    if (!okH || !okM) return std::nullopt;
    const QTime t(h, m);
    // Integers can still be out of range: "24:00" parses but is no valid QTime, so it gives none.
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

QString smsTimeText(const std::optional<QTime>& time) {
    if (!time) return u"--:--"_s;
    return debtsettings::twoDigits(time->hour()) + u':' + debtsettings::twoDigits(time->minute());
}

// ---- the debt-SMS dialog

DebtSettingsDialog::DebtSettingsDialog(ProviderContainer& container, QWidget* parent)
    : DialogContent(parent), container_(container) {
    setObjectName(u"debtSettingsDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    stack_ = new AsyncStack([this] { container_.invalidate(shopSmsSettingsProvider); }, 28, 3, this);

    auto* form = new QWidget(stack_);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(8);
    // Builds a label and switch row, storing the label through the reference and returning the
    // switch. Each toggle runs render(), which reads widgets created further down, so no switch
    // may be toggled before the whole form and the action row exist.
    const auto switchRow = [this, form, formColumn](QLabel*& label, const QString& name) {
        auto* row = new QHBoxLayout;
        label = plainLabel(u"body"_s, form, true);
        auto* sw = new SwitchToggle(form);
        sw->setObjectName(name);
        sw->setCheckable(true);
        connect(sw, &QAbstractButton::toggled, this, [this] { render(); });
        row->addWidget(label, 1);
        row->addWidget(sw);
        formColumn->addLayout(row);
        return sw;
    };
    // Builds the indented row "field, days, tail" inside a widget of its own, so that render() can
    // hide the row as a whole. The field and the tail label come back through the references.
    const auto dayRow = [this, form, formColumn](QLineEdit*& field, QLabel*& tail, const QString& name) {
        auto* w = new QWidget(form);
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(16, 0, 0, 0);
        field = new QLineEdit(w);
        field->setObjectName(name);
        field->setMaxLength(3);
        field->setFixedWidth(56);
        field->setAlignment(Qt::AlignCenter);
        // The length limit and the validator hold typed input to 0 to 999, but an empty field
        // stays possible, and dayCount() then reads it as 0.
        field->setValidator(new QIntValidator(0, 999, field));
        QLabel* days = plainLabel(u"body"_s, w);
        // Collected here because both day rows carry the same word, which retranslate() sets in
        // one loop.
        dayWords_ << days;
        tail = plainLabel(u"secondary"_s, w);
        row->addWidget(field);
        row->addWidget(days);
        row->addWidget(tail, 1);
        formColumn->addWidget(w);
        return w;
    };
    before_ = switchRow(beforeLabel_, u"beforeSwitch"_s);
    beforeRow_ = dayRow(daysBefore_, beforeTail_, u"daysBefore"_s);
    on_ = switchRow(onLabel_, u"onSwitch"_s);
    after_ = switchRow(afterLabel_, u"afterSwitch"_s);
    afterRow_ = dayRow(daysAfter_, afterTail_, u"daysAfter"_s);
    // A switch turned on with an empty day field starts at two days.
    connect(before_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on && daysBefore_->text().isEmpty()) daysBefore_->setText(u"2"_s);
    });
    connect(after_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on && daysAfter_->text().isEmpty()) daysAfter_->setText(u"2"_s);
    });
    auto* divider = new QFrame(form);
    divider->setFrameShape(QFrame::HLine);
    formColumn->addWidget(divider);
    auto* timeRow = new QHBoxLayout;
    QLabel* clock = plainLabel({}, form);
    clock->setFont(theme::iconFont(20));
    clock->setText(QString(QChar(icons::schedule)));
    timeLabel_ = plainLabel(u"body"_s, form);
    time_ = new AppButton(AppButton::Variant::Outlined, form);
    time_->setObjectName(u"smsTimeButton"_s);
    connect(time_, &QPushButton::clicked, this, [this] {
        QPointer<DebtSettingsDialog> self(this);
        // The lambda captures nothing on purpose: its closure ends with this click handler, while
        // the coroutine goes on until the picker closes. Parameters are copied into the
        // coroutine's own frame and stay valid.
        auto run = [](QPointer<DebtSettingsDialog> self, QTime initial) -> QCoro::Task<void> {
            const std::optional<QTime> picked =
                co_await pickTime(self, initial, l10n::tr(u"Время отправления SMS", u"SMS jo'natish vaqti"),
                                  l10n::tr(u"Отменить", u"Bekor qilish"));
            // The dialog may be gone by the time the picker answers, hence the QPointer check. A
            // picker left without a choice keeps the earlier time.
            if (self && picked) self->setChosenTime(picked);
        };
        // With no time chosen the picker opens at 10:00, but that is just its starting point:
        // chosenTime_ stays empty until a time is picked.
        spawn(run(self, chosenTime_.value_or(QTime(10, 0))), this);
    });
    timeRow->addWidget(clock);
    timeRow->addWidget(timeLabel_, 1);
    timeRow->addWidget(time_);
    formColumn->addLayout(timeRow);
    error_ = debtsettings::errorLabel(form, u"debtSettingsError"_s);
    formColumn->addWidget(error_);
    stack_->setContent(form);
    column->addWidget(stack_);

    const DialogActionRow actions = dialogActionRow(this, u"saveDebtSettings"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    column->addLayout(actions.row);

    // From here on the widgets exist, which both calls below rely on: retranslate() writes to the
    // labels and buttons, and onSettings() takes up whatever the provider holds already.
    subscriptions_ += container_.listen(shopSmsSettingsProvider, [this] { onSettings(); });
    retranslate();
    onSettings();
}

DebtSettingsDialog::~DebtSettingsDialog() = default;

ErrorView* DebtSettingsDialog::errorView() const { return stack_->errorView(); }

void DebtSettingsDialog::retranslate() {
    title_->setText(l10n::tr(u"Настройки долгов", u"Qarz Sozlamalari"));
    beforeLabel_->setText(l10n::tr(u"Приближение срока долга", u"Qarz muddati yaqinlashganda"));
    onLabel_->setText(l10n::tr(u"День срока долга", u"Qarz muddati kuni"));
    afterLabel_->setText(l10n::tr(u"После истечения срока долга", u"Qarz muddati o'tgandan so'ng"));
    for (QLabel* l : dayWords_) l->setText(l10n::tr(u"дней", u"kun"));
    beforeTail_->setText(l10n::tr(u"до срока SMS будут отправлены", u"oldin SMS yuboriladi"));
    afterTail_->setText(l10n::tr(u"после срока SMS будут отправлены", u"gacha SMS yuboriladi"));
    timeLabel_->setText(l10n::tr(u"Время отправления SMS", u"SMS jo'natish vaqti"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    // render() sets the time button's text, which is not among the texts translated above.
    render();
}

void DebtSettingsDialog::onSettings() {
    if (loaded_) return;  // later reloads never overwrite the user's edits
    const AsyncValue<std::optional<ShopSmsSettings>> value = container_.read(shopSmsSettingsProvider);
    // Two things must hold: the provider has a value, and that optional is not empty. A value that
    // is empty, as without a shop, falls through to the loading state, and saving stays disabled
    // because loaded_ is still false.
    if (value.hasValue() && value.value()) {
        init(*value.value());
    } else if (value.hasError()) {
        stack_->showError(value.error().message);
    } else {
        stack_->showLoading();
    }
    render();
}

void DebtSettingsDialog::init(const ShopSmsSettings& s) {
    // Set before the switches change, because their toggled signals run render(), which reads it.
    // It also makes onSettings() ignore whatever arrives later.
    loaded_ = true;
    before_->setChecked(s.sendSmsBeforeDeadline);
    on_->setChecked(s.sendSmsOnDeadline);
    after_->setChecked(s.sendSmsAfterDeadline);
    // The texts are set after the switches, so they replace the "2" that turning on a switch puts
    // into an empty field. The stored number counts only while its switch is on: with the switch
    // off and 9 days stored, the field shows 2.
    daysBefore_->setText(s.sendSmsBeforeDeadline ? QString::number(s.daysToDeadline.value_or(2)) : u"2"_s);
    daysAfter_->setText(s.sendSmsAfterDeadline ? QString::number(s.daysPassed.value_or(2)) : u"2"_s);
    chosenTime_ = smsTimeFromText(s.smsTime);
    stack_->showContent();
}

void DebtSettingsDialog::setChosenTime(std::optional<QTime> time) {
    chosenTime_ = time;
    render();
}

// Derives visibility, the time text and the buttons' state from the switches and the fields of
// this class. It changes none of that state, so it can be called after any change.
void DebtSettingsDialog::render() {
    beforeRow_->setVisible(before_->isChecked());
    afterRow_->setVisible(after_->isChecked());
    time_->setText(smsTimeText(chosenTime_));
    // Saving before the settings have arrived would send the form's initial values over the stored
    // ones.
    save_->setEnabled(loaded_ && !saving_);
    save_->setBusy(saving_);
    cancel_->setEnabled(!saving_);
}

void DebtSettingsDialog::save() {
    // save() is public and can be called without the button, so it checks for itself that a shop
    // is selected, the settings are loaded and no write is running. Otherwise it returns without a
    // message.
    if (!container_.read(selectedShopProvider) || !loaded_ || saving_) return;
    // Set before render(), which then disables both buttons and shows the save button as busy for
    // as long as the write runs.
    saving_ = true;
    error_->hide();
    render();
    // The draft takes both day counts whatever the switches say, so a hidden field contributes its
    // number as well. An empty chosenTime_ passes on as no time.
    DebtSmsSettingsDraft draft;
    draft.beforeDeadline = before_->isChecked();
    draft.onDeadline = on_->isChecked();
    draft.afterDeadline = after_->isChecked();
    draft.daysToDeadline = debtsettings::dayCount(daysBefore_->text());
    draft.daysPassed = debtsettings::dayCount(daysAfter_->text());
    draft.smsTime = chosenTime_;
    spawn(saveDebtSmsSettings(container_, std::move(draft)), this, [this](const ProfileWriteOutcome& outcome) {
        if (!outcome.done()) {
            // Cleared on this path alone: the dialog stays open with the user's edits and can be
            // saved again. After a success the flag stays set, so a closing dialog cannot start a
            // second write.
            saving_ = false;
            if (outcome.failure) {
                error_->setText(outcome.failure->message);
                error_->show();
            }
            render();
            return;
        }
        // The anchor is fetched while the dialog is still open, because the message is shown after
        // closing.
        QWidget* anchorWidget = anchor();
        closeDialog();
        showSuccess(anchorWidget ? anchorWidget : this,
                    l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."));
    });
}

// Gives null when the context has no overlay host, so callers must check before using the dialog.
// The dialog is created without a parent and handed to the host.
DebtSettingsDialog* openDebtSettingsDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new DebtSettingsDialog(container);
    host->open(dialog, {.width = 460, .maxWidth = 480});
    return dialog;
}

// Finishes at once when no dialog could be opened. Neither the context nor the container is used
// after the wait, so they need not outlive it.
QCoro::Task<void> showDebtSettingsDialog(QWidget* context, ProviderContainer& container) {
    DebtSettingsDialog* dialog = openDebtSettingsDialog(context, container);
    if (!dialog) co_return;
    // The frame around the content is what carries the result, and it is held weakly.
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}

// ---- the linked-client transaction settings

TransactionSettingsSection::TransactionSettingsSection(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    setObjectName(u"transactionSettingsSection"_s);
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    // The card draws on both providers: the client's settings select the chips, and the shop's
    // information supplies the yes or no shown on the first chip of each row.
    subscriptions_ += container_.listen(clientTransactionSettingsProvider(clientId_), [this] { render(); });
    subscriptions_ += container_.listen(currentShopInfoProvider, [this] { render(); });
    render();
}

TransactionSettingsSection::~TransactionSettingsSection() = default;

void TransactionSettingsSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The texts are set while the card is built, so a change of language rebuilds it.
    if (event->type() == QEvent::LanguageChange) render();
}

// An unknown key, or a section that is hidden, gives an empty list. The pointers are good until
// the next render().
QList<AppButton*> TransactionSettingsSection::chips(const QString& key) const { return chips_.value(key); }

// Throws the old card away and builds a new one from the providers' present values, so a chip's
// checked state never has to be corrected in place after a write.
void TransactionSettingsSection::render() {
    if (card_) {
        card_->hide();
        // Deletion is deferred because a click on a chip leads through change() back to here,
        // while that chip is still emitting its signal. Hiding it first keeps the old card from
        // showing beside the new one.
        card_->deleteLater();
        card_ = nullptr;
    }
    // These point into the discarded card. They are cleared before the early return below, so the
    // accessors give nothing for a hidden section.
    chips_.clear();
    pending_ = nullptr;
    rejected_ = nullptr;
    cancelRequest_ = nullptr;
    const AsyncValue<std::optional<ClientTransactionSettings>> value =
        container_.read(clientTransactionSettingsProvider(clientId_));
    const std::optional<ClientTransactionSettings> settings =
        value.hasValue() ? value.value() : std::optional<ClientTransactionSettings>();
    // The section is also hidden as long as there is no value, which covers loading and a first
    // load that failed.
    if (!settings || !settings->isLinkedClient) {
        hide();
        return;
    }
    show();
    const AsyncValue<std::optional<ShopInfo>> shopValue = container_.read(currentShopInfoProvider);
    const std::optional<ShopInfo> shop = shopValue.hasValue() ? shopValue.value() : std::nullopt;
    auto* card = new QFrame(this);
    card->setObjectName(u"transactionSettingsCard"_s);
    card->setProperty("role", u"outlinedBox"_s);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(8);
    const bool busy = running_.has_value();
    struct RowDef {
        const char* key;
        QString label;
        std::optional<bool> value;
        bool shopValue;
    };
    const RowDef rows[] = {
        {"accept_client_transactions",
         l10n::tr(u"Принимать приход/расход, записанный клиентами", u"Mijozlar yozgan kirim/chiqimni qabul qilish"),
         settings->acceptClientTransactions, debtsettings::shopFlag(shop, "accept_client_transactions", false)},
        {"client_income_enabled",
         l10n::tr(u"Разрешить клиентам записывать приход", u"Mijozlarga kirim yozishga ruxsat"),
         settings->clientIncomeEnabled, debtsettings::shopFlag(shop, "client_income_enabled", true)},
        {"client_expense_enabled",
         l10n::tr(u"Разрешить клиентам записывать расход", u"Mijozlarga chiqim yozishga ruxsat"),
         settings->clientExpenseEnabled, debtsettings::shopFlag(shop, "client_expense_enabled", true)},
    };
    const QString yes = l10n::tr(u"Да", u"Ha");
    const QString no = l10n::tr(u"Нет", u"Yo'q");
    for (const RowDef& row : rows) {
        QLabel* label = plainLabel(u"strong"_s, card, true);
        label->setText(row.label);
        column->addWidget(label);
        auto* chipRow = new QHBoxLayout;
        chipRow->setSpacing(6);
        // Same order as the texts below: no value means the shop's own setting applies, then yes,
        // then no. The index links the two arrays and ends up in the object name, as in
        // "client_income_enabled_1".
        const std::optional<bool> values[] = {std::nullopt, true, false};
        const QString texts[] = {
            l10n::tr(u"Как в магазине", u"Do'kon bo'yicha") + u" ("_s + (row.shopValue ? yes : no) + u')', yes, no};
        const QString key = QString::fromLatin1(row.key);
        for (int i = 0; i < 3; ++i) {
            auto* chip = new AppButton(texts[i], AppButton::Variant::Chip, card);
            chip->setObjectName(key + u'_' + QString::number(i));
            chip->setCheckable(true);
            // Two empty optionals compare equal, so a client without an override selects the first
            // chip, and exactly one chip of the three matches.
            const bool selected = values[i] == row.value;
            chip->setChecked(selected);
            chip->setEnabled(!busy);
            const std::optional<bool> v = values[i];
            connect(chip, &QPushButton::clicked, this, [this, chip, key, v, selected] {
                if (selected) {
                    // The click has already unchecked this checkable button, so it is checked
                    // again, and no request goes out because nothing would change.
                    chip->setChecked(true);
                    return;
                }
                change(key, v);
            });
            chipRow->addWidget(chip);
            chips_[key] << chip;
        }
        chipRow->addStretch(1);
        column->addLayout(chipRow);
    }
    QLabel* hint = plainLabel(u"caption"_s, card, true);
    hint->setText(l10n::tr(u"Для связанных клиентов изменение вступит в силу после их подтверждения.",
                           u"Bog'langan mijozlarda o'zgarish ular tasdiqlagandan keyin qo'llanadi."));
    column->addWidget(hint);
    if (settings->hasPendingRequest()) {
        auto* box = new QFrame(card);
        box->setObjectName(u"pendingRequest"_s);
        box->setProperty("tint", u"caution"_s);
        auto* boxColumn = new QVBoxLayout(box);
        QLabel* head = plainLabel(u"strong"_s, box);
        head->setText(l10n::tr(u"Ожидает подтверждения клиента", u"Mijoz tasdig'i kutilmoqda"));
        const auto word = [](bool allowed) {
            return allowed ? l10n::tr(u"разрешено", u"ruxsat") : l10n::tr(u"запрещено", u"ruxsat yo'q");
        };
        QLabel* income = plainLabel(u"body"_s, box);
        // A permission missing from the request reads as allowed: a request with just income set
        // to false shows income as forbidden and expense as allowed.
        income->setText(l10n::tr(u"Доход", u"Kirim") + u": "_s + word(settings->pendingIncomeEnabled.value_or(true)));
        QLabel* expense = plainLabel(u"body"_s, box);
        expense->setText(l10n::tr(u"Расход", u"Chiqim") + u": "_s +
                         word(settings->pendingExpenseEnabled.value_or(true)));
        cancelRequest_ =
            new AppButton(l10n::tr(u"Отменить запрос", u"So'rovni bekor qilish"), AppButton::Variant::Text, box);
        cancelRequest_->setObjectName(u"cancelRequest"_s);
        cancelRequest_->setEnabled(!busy);
        connect(cancelRequest_, &QPushButton::clicked, this, [this] { change(std::nullopt, std::nullopt, true); });
        boxColumn->addWidget(head);
        boxColumn->addWidget(income);
        boxColumn->addWidget(expense);
        boxColumn->addWidget(cancelRequest_, 0, Qt::AlignLeft);
        column->addWidget(box);
        pending_ = box;
    } else if (settings->lastEntryRequestStatus == u"rejected") {
        rejected_ = debtsettings::errorLabel(card, u"rejectedLine"_s);
        rejected_->setText(l10n::tr(u"Клиент отклонил последний запрос", u"Mijoz oxirgi so'rovni rad etdi"));
        // errorLabel() returns a hidden label.
        rejected_->show();
        column->addWidget(rejected_);
    }
    body_->addWidget(card);
    card_ = card;
}

// Sends one write, either a key with its new value, where an empty value returns the key to the
// shop's setting, or the withdrawal of the pending request. A call during a running write is
// dropped.
void TransactionSettingsSection::change(std::optional<QString> key, std::optional<bool> value, bool cancel) {
    if (running_) return;
    // Set before render(), so the rebuilt chips and the withdraw button come up disabled.
    running_ = cancel ? u"cancel"_s : key.value_or(QString());
    render();
    TransactionSettingsChange request;
    request.cancelRequest = cancel;
    request.key = key;
    request.value = value;
    spawn(changeClientTransactionSettings(container_, clientId_, request), this, [this](ProfileWriteOutcome outcome) {
        // Cleared before the final render(), which would otherwise build disabled controls again.
        // After a failure that render() also puts the selection back to the provider's value,
        // undoing the check mark the click made.
        running_.reset();
        if (!outcome.done() && outcome.failure) showError(this, outcome.failure->message);
        render();
    });
}
