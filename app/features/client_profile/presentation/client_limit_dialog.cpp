/*
 * Lets the user type a debt limit for one client and one currency, and sends it as a single write.
 * The constructor reads the currency and the client from the container, builds the widgets, fills
 * the stored limit and then sets the texts. Changing the currency fills the field again, while a
 * later change of the client refreshes only the texts. Saving checks the input, marks the dialog
 * busy and starts the write; its outcome either closes the dialog with a toast or shows the error
 * and allows another try.
 */
#include "features/client_profile/presentation/client_limit_dialog.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_controller.h"
#include "shared/format/amount_input.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/money_input.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "theme/icons.h"

using namespace Qt::StringLiterals;

ClientLimitDialog::ClientLimitDialog(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : DialogContent(parent), container_(container), clientId_(clientId) {
    setObjectName(u"clientLimitDialog"_s);
    // Must be set before the dropdown is built and before fill(), as both start from this
    // currency.
    currencyId_ = container_.read(effectiveCurrencyIdProvider(clientId_));
    const AsyncValue<ClientInfo> info = container_.read(clientInfoProvider(clientId_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    QLabel* icon = plainLabel({}, this);
    icon->setFont(theme::iconFont(22));
    icon->setText(QString(QChar(icons::hand)));
    setTone(icon, u"caution"_s);
    title_ = plainLabel(u"dialogTitle"_s, this);
    head->addWidget(icon);
    head->addWidget(title_, 1);
    column->addLayout(head);
    // A long name wraps instead of widening the dialog past its frame.
    client_ = wrappedTextLabel(u"secondary"_s, this);
    column->addWidget(client_);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* amountColumn = new QVBoxLayout;
    amountLabel_ = plainLabel(u"inputLabel"_s, this);
    amount_ = new QLineEdit(this);
    amount_->setObjectName(u"limitAmount"_s);
    MoneyInputFormatter{2}.attach(amount_);
    // The field stays enabled during a write, so Enter is ignored here while saving_ is set;
    // otherwise a second press would send the limit again.
    connect(amount_, &QLineEdit::returnPressed, this, [this] {
        if (!saving_) save();
    });
    amountColumn->addWidget(amountLabel_);
    amountColumn->addWidget(amount_);
    row->addLayout(amountColumn, 1);
    // Stays unset when the client has no value yet, which differs from an empty list of
    // currencies.
    std::optional<QList<qint64>> partyIds;
    if (info.hasValue()) partyIds = info.value().enabledCurrencyIds;
    currency_ = new CurrencyDropdown(
        container_, currencyId_, [this](const CurrencyInfo& c) { selectCurrency(c.id); }, partyIds,
        l10n::tr(u"Валюта", u"Valyuta"), true, 160, this);
    row->addWidget(currency_, 0, Qt::AlignBottom);
    column->addLayout(row);
    note_ = plainLabel({}, nullptr, true);
    column->addWidget(new NoteBox(note_, QColor(0x21, 0x96, 0xF3), icons::info, this));
    error_ = plainLabel(u"error"_s, this, true);
    error_->setObjectName(u"limitError"_s);
    setTone(error_, u"danger"_s);
    error_->hide();
    column->addWidget(error_);
    const DialogActionRow actions = dialogActionRow(this, u"saveLimit"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    column->addLayout(actions.row);
    fill();
    // Watched for the name line only; the amount is filled once.
    subscriptions_ += container_.listen(clientInfoProvider(clientId_), [this] { retranslate(); });
    retranslate();
}

// Reads the client again on every call, so it serves both a language change and a change of the
// client's data. It leaves the amount and the error line alone. Without a loaded client, or for
// one with no name, the name part is empty.
void ClientLimitDialog::retranslate() {
    title_->setText(l10n::tr(u"Установить лимит клиенту", u"Mijozga Limit qo'yish"));
    const AsyncValue<ClientInfo> info = container_.read(clientInfoProvider(clientId_));
    client_->setText(l10n::tr(u"Клиент", u"Mijoz") + u": "_s +
                     (info.hasValue() ? info.value().name.value_or(QString()) : QString()));
    amountLabel_->setText(l10n::tr(u"Сумма лимита", u"Limit miqdori"));
    amount_->setPlaceholderText(l10n::tr(u"Например: 1000000", u"Masalan: 1000000"));
    note_->setText(l10n::tr(u"После установки лимита клиент не сможет взять долг больше лимита.",
                            u"Limit qo'yilgandan so'ng, mijoz limitdan koproq qarz ololmaydi."));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
}

// Shows the stored limit of the current currency, replacing whatever was typed. A client that is
// not loaded, a currency without a limit and a stored zero all give an empty field, so the
// placeholder shows. A stored 1500 appears as "1 500".
void ClientLimitDialog::fill() {
    const AsyncValue<ClientInfo> info = container_.read(clientInfoProvider(clientId_));
    const std::optional<qint64> limit = info.hasValue() ? info.value().limitFor(currencyId_) : std::nullopt;
    amount_->setText(limit && *limit != 0 ? format::formatInputAmount(double(*limit)) : QString());
    amount_->selectAll();  // typed over, the stored limit is replaced
}

// The currency must change before fill(), which looks the limit up by it. An amount typed for the
// previous currency is dropped: with 777 typed and 1500 stored for the new currency, the field
// shows "1 500".
void ClientLimitDialog::selectCurrency(qint64 currencyId) {
    currencyId_ = currencyId;
    currency_->setSelectedId(currencyId);
    fill();
}

// Locks the actions during a write. The flag is what the Enter handler tests; the buttons carry
// the visible state.
void ClientLimitDialog::setSaving(bool saving) {
    saving_ = saving;
    save_->setBusy(saving);
    cancel_->setEnabled(!saving);
}

// Checks run from the most specific message to the most general one, and each failure returns
// before anything is sent. The field keeps its text, so the user can correct it.
void ClientLimitDialog::save() {
    const QString text = amount_->text().trimmed();
    const auto fail = [this](const QString& message) {
        error_->setText(message);
        error_->show();
    };
    if (text.isEmpty()) return fail(l10n::tr(u"Введите сумму лимита", u"Limit miqdorini kiriting"));
    const std::optional<double> amount = format::parseInputAmount(text);
    // Tested before the parse result, so that its own message wins over the general one below.
    if (const QString range = format::typedAmountError(text); !range.isEmpty()) return fail(range);
    // Zero passes on purpose of the rule below: it is the value that removes a limit. Text that
    // does not parse and negative amounts such as -5 stop here.
    if (!amount || *amount < 0)
        return fail(l10n::tr(u"Введите правильную сумму лимита", u"To'g'ri limit miqdorini kiriting"));
    setSaving(true);
    error_->hide();
    // A plain copy for the callback, which runs after this function and its locals are gone.
    const double value = *amount;
    spawn(setClientDebtLimit(container_, clientId_, currencyId_, value), this,
          [this, value](const ProfileWriteOutcome& outcome) {
              if (!outcome.done()) {
                  // The dialog stays open with the typed amount, and unlocking it lets the user
                  // send again.
                  setSaving(false);
                  error_->setText(outcome.failure ? outcome.failure->message : QString());
                  error_->show();
                  return;
              }
              // Fetched before closing, while the dialog is still in place. The toast goes to this
              // widget because the dialog itself is on its way out.
              QWidget* anchorWidget = anchor();
              closeDialog();
              showSuccess(anchorWidget ? anchorWidget : this,
                          value != 0 ? l10n::tr(u"Лимит успешно установлен", u"Limit muvafiyatli qo'yildi")
                                     : l10n::tr(u"Лимит успешно отменен", u"Limit muvafiyatli bekor qilindi"));
          });
}

// Returns null when the context has no overlay host. Otherwise it returns at once with the dialog
// open and the amount field focused, so typing replaces the selected limit.
ClientLimitDialog* openClientLimitDialog(QWidget* context, ProviderContainer& container, qint64 clientId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new ClientLimitDialog(container, clientId);
    host->open(dialog, {.width = 460, .maxWidth = 480, .initialFocus = dialog->amountField()});
    return dialog;
}

QCoro::Task<void> showClientLimitDialog(QWidget* context, ProviderContainer& container, qint64 clientId) {
    ClientLimitDialog* dialog = openClientLimitDialog(context, container, clientId);
    if (!dialog) co_return;
    // A guarded pointer, so a frame that is already gone ends the wait at once. The result is
    // dropped: callers learn only that the dialog has closed.
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}
