/*
 * Holds the dialogs that ask for a refund or a reason, plus a page header, an error box, a scroll
 * area and style helpers for returns. A caller awaits one of the two show functions, which opens a
 * dialog on the overlay host and suspends until it ends. Inside, submit either marks the wrong
 * fields and stays open, or writes a JSON body into a shared outcome and closes; the show function
 * then returns that body, or nothing if none was written. In the action dialog render sets which
 * fields are visible and retranslate writes the texts, so a new payout currency runs both.
 */
#include "features/returns/presentation/return_widgets.h"

#include "core/currency/currency_models.h"
#include "features/returns/data/return_request.h"
#include "features/returns/data/returns_wire.h"
#include "features/returns/returns_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_read.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/text_field.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Width of the content itself; returnDialogOptions adds the dialog's padding on both sides.
constexpr int returnDialogWidth = 440;
// Glyphs of the icon font the kind tiles need beside the theme's own.

DialogOptions returnDialogOptions(QWidget* focus) {
    DialogOptions o;
    o.width = returnDialogWidth + 2 * o.padding;
    // Equal width and maximum keep the content at 440 instead of letting it grow with the window.
    o.maxWidth = o.width;
    o.initialFocus = focus;
    return o;
}

// Three lines high in the font the style sheet gives it; Tab leaves it for the next field
// instead of typing a tab.
class ReturnReasonEdit : public QPlainTextEdit {
public:
    explicit ReturnReasonEdit(QWidget* parent) : QPlainTextEdit(parent) {
        setObjectName(u"reasonField"_s);
        setTabChangesFocus(true);
        // The fixed vertical policy makes the height from sizeHint binding, so the layout cannot
        // stretch or squeeze the three lines.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // The style sheet's padding and border (at most 8 and 2 a side) around the lines.
        const int lines = fontMetrics().lineSpacing() * 3 + int(2 * document()->documentMargin());
        // The 20 is padding and border on two sides, 2 * (8 + 2). With a line spacing of 18 and a
        // document margin of 4 the height is 54 + 8 + 20 = 82.
        return {QPlainTextEdit::sizeHint().width(), lines + 20};
    }
    QSize minimumSizeHint() const override { return {QPlainTextEdit::minimumSizeHint().width(), sizeHint().height()}; }
};

QPlainTextEdit* returnReasonEdit(QWidget* parent) { return new ReturnReasonEdit(parent); }

QLabel* returnFieldLabel(QWidget* parent) { return plainLabel(u"inputLabel"_s, parent); }

// The labelled three-line reason and its error line, as both dialogs show them.
struct ReturnReasonColumn {
    QVBoxLayout* layout = nullptr;
    QLabel* label = nullptr;
    QPlainTextEdit* edit = nullptr;
    QLabel* error = nullptr;
};
// The widgets belong to the given parent, but the layout has no owner until the caller passes it
// to addLayout. The error label starts hidden and is shown by the dialog's submit.
ReturnReasonColumn returnReasonColumn(QWidget* parent) {
    ReturnReasonColumn c;
    c.layout = new QVBoxLayout;
    c.layout->setSpacing(6);
    c.label = returnFieldLabel(parent);
    c.edit = returnReasonEdit(parent);
    c.error = plainLabel(u"error"_s, parent, true);
    c.error->setObjectName(u"reasonError"_s);
    c.error->hide();
    c.layout->addWidget(c.label);
    c.layout->addWidget(c.edit);
    c.layout->addWidget(c.error);
    return c;
}

// Trimming serves only the blank test: a code of spaces becomes a dash, while any other code comes
// back exactly as stored.
QString returnCodeText(const std::optional<QString>& code) {
    return code && !code->trimmed().isEmpty() ? *code : u"—"_s;
}

// Starts empty because the text depends on the language; retranslate fills it through
// setReturnNoteText.
NoteBox* returnNote(QWidget* parent) {
    return NoteBox::text(QString(), AppColors::primaryColor(), icons::info, parent);
}
void setReturnNoteText(NoteBox* note, const QString& text) {
    // The note's text lives in its child label. If the child is some other widget, the call
    // changes nothing.
    if (auto* label = qobject_cast<QLabel*>(note->child())) label->setText(text);
}

// Only a JSON true counts where a source's flag must be true.
bool returnIsTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Mixes each channel in a straight line: 0 gives the surface, 1 the tone. With a surface channel
// of 1.0, a tone channel of 0.5 and an amount of 0.12 the result is 0.94. Alpha is not mixed, so
// the colour is opaque.
QColor returnTint(const QColor& tone, const QColor& surface, qreal amount) {
    return QColor::fromRgbF(surface.redF() + (tone.redF() - surface.redF()) * amount,
                            surface.greenF() + (tone.greenF() - surface.greenF()) * amount,
                            surface.blueF() + (tone.blueF() - surface.blueF()) * amount);
}

}  // namespace

QList<Json> returnCurrencyChoices(const QList<CurrencyInfo>& currencies) {
    QList<Json> out;
    for (const CurrencyInfo& c : currencies) {
        // A currency without a code could not be told apart in the list, so it is left out. The
        // two keys written below are the ones ReturnActionDialog reads back.
        if (!c.code || c.code->trimmed().isEmpty()) continue;
        out << Json{{"currency_id", c.id}, {"currency_code", c.code->toStdString()}};
    }
    return out;
}

// ---- ReturnActionDialog

ReturnActionDialog::ReturnActionDialog(std::optional<QString> title, const Json& currency,
                                       const QList<Json>& currencies, QWidget* parent)
    : DialogContent(parent), givenTitle_(std::move(title)), refund_(currency.is_object()) {
    // The kind of dialog was settled in the initialiser list: a JSON object as currency means a
    // refund, anything else, such as null, means a reversal with a reason. The fields of the other
    // kind are not created, so later methods must test refund_ before using them.
    setObjectName(u"returnActionDialog"_s);
    if (refund_) {
        rowId_ = jsonread::toInt(returnField(currency, "currency_id")).value_or(0);
        rowCode_ = jsonread::toText(returnField(currency, "currency_code"));
        // The row's own currency goes first, so index 0 is the default and needs no exchange.
        // Given the row USD and the currencies UZS, USD, the choices are USD, UZS, because the
        // loop skips the id already added.
        choices_ << Choice{rowId_, rowCode_};
        for (const Json& c : currencies) {
            const qint64 id = jsonread::toInt(returnField(c, "currency_id")).value_or(0);
            if (id == rowId_) continue;
            choices_ << Choice{id, jsonread::toText(returnField(c, "currency_code"))};
        }
        payoutId_ = rowId_;
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    title_ = plainLabel(u"dialogTitle"_s, this, true);
    title_->setObjectName(u"returnDialogTitle"_s);
    outer->addWidget(title_);

    scroll_ = new ReturnDialogScroll(returnDialogWidth, this);
    auto* body = new QWidget;
    scroll_->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addWidget(scroll_, 1);

    if (refund_) {
        refundNote_ = returnNote(body);
        refundNote_->setObjectName(u"refundNote"_s);
        column->addWidget(refundNote_);

        auto* payoutColumn = new QVBoxLayout;
        payoutColumn->setSpacing(6);
        payoutLabel_ = returnFieldLabel(body);
        payout_ = new QComboBox(body);
        payout_->setObjectName(u"payoutCurrency"_s);
        // The items follow the order of choices_, which lets choosePayout use the combo box index
        // directly. Sorting or filtering one without the other would pick the wrong currency.
        for (const Choice& c : choices_) payout_->addItem(returnCodeText(c.code), c.id);
        payout_->setCurrentIndex(0);
        payoutColumn->addWidget(payoutLabel_);
        payoutColumn->addWidget(payout_);
        column->addLayout(payoutColumn);

        fxNote_ = returnNote(body);
        fxNote_->setObjectName(u"fxNote"_s);
        column->addWidget(fxNote_);
        credit_ = new TextField(body);
        credit_->setObjectName(u"creditAmountField"_s);
        credit_->edit()->setObjectName(u"creditAmount"_s);
        column->addWidget(credit_);
        rate_ = new TextField(body);
        rate_->setObjectName(u"exchangeRateField"_s);
        rate_->edit()->setObjectName(u"exchangeRate"_s);
        column->addWidget(rate_);

        amount_ = new TextField(body);
        amount_->setObjectName(u"amountField"_s);
        amount_->edit()->setObjectName(u"amount"_s);
        column->addWidget(amount_);

        auto* methodColumn = new QVBoxLayout;
        methodColumn->setSpacing(6);
        methodLabel_ = returnFieldLabel(body);
        method_ = new QComboBox(body);
        method_->setObjectName(u"paymentMethod"_s);
        // The key is stored as item data and is what submit sends. The visible name stays empty
        // until retranslate, so a language change never touches the value.
        for (const QString& key : {u"cash"_s, u"card"_s, u"bank"_s}) method_->addItem(QString(), key);
        methodColumn->addWidget(methodLabel_);
        methodColumn->addWidget(method_);
        column->addLayout(methodColumn);

        // Connected only after the amount, credit and rate fields exist, because choosePayout
        // clears all three. Filling the combo box above already changes its index and would
        // otherwise reach fields not yet created.
        connect(payout_, &QComboBox::currentIndexChanged, this, [this](int index) { choosePayout(index); });
        connect(amount_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    } else {
        const ReturnReasonColumn reasonColumn = returnReasonColumn(body);
        reasonLabel_ = reasonColumn.label;
        reason_ = reasonColumn.edit;
        reasonError_ = reasonColumn.error;
        column->addLayout(reasonColumn.layout);
    }
    // Takes up spare height below the fields, so they stay together at the top.
    column->addStretch(1);

    const DialogActionRow actions = dialogActionRow(this, u"confirmButton"_s);
    cancel_ = actions.cancel;
    confirm_ = actions.primary;
    outer->addLayout(actions.row);
    // Closes without writing an outcome, which the show function returns as no value.
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { submit(); });

    render();
    retranslate();
}

ReturnActionDialog::~ReturnActionDialog() = default;

// Says whether the refund is paid in another currency than the row's. It decides both which fields
// are visible and which keys submit adds, so the form and the body agree.
bool ReturnActionDialog::isCrossCurrency() const { return refund_ && payoutId_ && *payoutId_ != rowId_; }

// The field to focus when the dialog opens: the amount for a refund, otherwise the reason.
QWidget* ReturnActionDialog::mainField() const {
    return refund_ ? static_cast<QWidget*>(amount_->edit()) : static_cast<QWidget*>(reason_);
}
QLineEdit* ReturnActionDialog::amountEdit() const { return amount_ ? amount_->edit() : nullptr; }

QString ReturnActionDialog::mainError() const {
    if (refund_) return amount_->error();
    // isVisible also needs the parents to be shown, so the result is empty while the dialog itself
    // is not on screen.
    return reasonError_->isVisible() ? reasonError_->text() : QString();
}

// An absent or unknown id gives a dash, the same as a currency with a blank code.
QString ReturnActionDialog::codeOf(std::optional<qint64> id) const {
    if (!id) return u"—"_s;
    for (const Choice& c : choices_)
        if (c.id == *id) return returnCodeText(c.code);
    return u"—"_s;
}

QString ReturnActionDialog::rowCode() const { return returnCodeText(rowCode_); }

void ReturnActionDialog::choosePayout(int index) {
    // A combo box reports -1 when it has no current item, so the index is checked before it is
    // used.
    if (index < 0 || index >= choices_.size()) return;
    payoutId_ = choices_.at(index).id;
    // Another payout currency makes every typed figure meaningless.
    for (TextField* f : {amount_, credit_, rate_}) {
        f->edit()->clear();
        f->setError({});
    }
    // Runs after the errors were cleared, because retranslate writes an error again for a field
    // that still has one. The labels must be redone too, since they name the payout currency.
    render();
    retranslate();
}

void ReturnActionDialog::render() {
    if (!refund_) return;
    const bool cross = isCrossCurrency();
    fxNote_->setVisible(cross);
    credit_->setVisible(cross);
    rate_->setVisible(cross);
}

// Rewrites the texts from the current state and can be called at any time after construction. A
// title given by the caller stays as it is; a missing or blank one is replaced by the default for
// this kind of dialog.
void ReturnActionDialog::retranslate() {
    const bool blankTitle = !givenTitle_ || givenTitle_->trimmed().isEmpty();
    title_->setText(blankTitle ? (refund_ ? RS::refund() : RS::reverse()) : *givenTitle_);
    cancel_->setText(RS::cancel());
    confirm_->setText(RS::confirm());
    if (!refund_) {
        reasonLabel_->setText(RS::reason());
        if (reasonFailed_) reasonError_->setText(RS::required());
        return;
    }
    const QString payoutCode = codeOf(payoutId_);
    setReturnNoteText(refundNote_, RS::refundNote());
    payoutLabel_->setText(RS::payoutCurrency());
    setReturnNoteText(fxNote_, RS::fxNote());
    credit_->setLabel(RS::creditAmount() + u" ("_s + rowCode() + u')');
    // The label fixes the direction of the rate. For a USD row paid out in UZS it reads (1 USD →
    // UZS), so the user types how many UZS one USD is worth.
    rate_->setLabel(RS::exchangeRate() + u" (1 "_s + rowCode() + u" → "_s + payoutCode + u')');
    amount_->setLabel(RS::amount() + u" ("_s + payoutCode + u')');
    methodLabel_->setText(RS::paymentMethod());
    for (int i = 0; i < method_->count(); ++i)
        method_->setItemText(i, RS::paymentLabel(method_->itemData(i).toString()));
    // An error is translated again just where one is showing; setting it without the check would
    // mark fields that were never found wrong.
    if (!amount_->error().isEmpty()) amount_->setError(RS::amountInvalid());
    if (!credit_->error().isEmpty()) credit_->setError(RS::invalid());
    if (!rate_->error().isEmpty()) rate_->setError(RS::rateInvalid());
}

void ReturnActionDialog::submit() {
    // A second click or Enter after closing must not write the outcome again.
    if (hasClosed()) return;
    if (!refund_) {
        const QString reason = reason_->toPlainText().trimmed();
        reasonFailed_ = reason.isEmpty();
        reasonError_->setText(reasonFailed_ ? RS::required() : QString());
        reasonError_->setVisible(reasonFailed_);
        setInputError(reason_, reasonFailed_);
        if (reasonFailed_) {
            reveal(reason_);
            return;
        }
        // The outcome is written before closing, because the waiting show function reads it once
        // the dialog has ended.
        outcome_->body = std::make_shared<const Json>(Json{{"reason", reason.toStdString()}});
        closeDialog(true);
        return;
    }
    const bool cross = isCrossCurrency();
    const QString amount = amount_->text().trimmed();
    const QString creditAmount = credit_->text().trimmed();
    const QString rate = rate_->text().trimmed();
    const bool amountOk = validReturnDecimal(amount, returnMoneyPlaces);
    // Outside a currency exchange the credit and rate fields are hidden and count as correct;
    // otherwise their empty text would block the refund with an error nobody can see.
    const bool creditOk = !cross || validReturnQuantity(creditAmount);
    const bool rateOk = !cross || validReturnDecimal(rate, returnRatePlaces);
    // All three errors are set on every attempt, so a field corrected since the last one loses its
    // mark.
    amount_->setError(amountOk ? QString() : RS::amountInvalid());
    credit_->setError(creditOk ? QString() : RS::invalid());
    rate_->setError(rateOk ? QString() : RS::rateInvalid());
    if (!amountOk || !creditOk || !rateOk) {
        // Follows the order on screen, credit, rate, then amount, so the view scrolls to the
        // topmost wrong field.
        TextField* first = !creditOk ? credit_ : !rateOk ? rate_ : amount_;
        reveal(first);
        return;
    }
    Json body = Json::object();
    // The main currency is the one paid out. With row id 1 and payout id 2 the body has
    // currency_id 2 and credit_currency_id 1; with equal ids the three exchange keys are left out.
    // The constructor set payoutId_ for a refund, so it has a value here.
    body["currency_id"] = *payoutId_;
    // Amounts go out as the trimmed text and not as floating point numbers, so the typed digits
    // are kept exactly.
    body["amount"] = amount.toStdString();
    body["payment_method"] = method_->currentData().toString().toStdString();
    if (cross) {
        body["credit_currency_id"] = rowId_;
        body["credit_amount"] = creditAmount.toStdString();
        body["exchange_rate"] = rate.toStdString();
    }
    outcome_->body = std::make_shared<const Json>(std::move(body));
    closeDialog(true);
}

void ReturnActionDialog::reveal(QWidget* field) {
    // Once the error under the field has its place in the body's layout.
    QPointer<QWidget> target(field);
    // Qt drops a queued call when its context object is gone, and the QPointer covers a field
    // deleted before the call runs.
    QMetaObject::invokeMethod(
        this,
        [this, target] {
            if (target) scroll_->ensureWidgetVisible(target, 0, 0);
        },
        Qt::QueuedConnection);
}

// Keeps the dialog at least 440 wide even when its texts are short.
QSize ReturnActionDialog::sizeHint() const { return DialogContent::sizeHint().expandedTo({returnDialogWidth, 0}); }

// ---- ReturnReasonDialog

ReturnReasonDialog::ReturnReasonDialog(QString title, QString message, QWidget* parent) : DialogContent(parent) {
    setObjectName(u"returnReasonDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this, true);
    title_->setObjectName(u"returnDialogTitle"_s);
    // Title and message come from the caller as finished texts, so retranslate leaves them alone.
    title_->setText(title);
    column->addWidget(title_);
    message_ = plainLabel(u"secondaryBody"_s, this, true);
    message_->setObjectName(u"returnDialogMessage"_s);
    message_->setText(message);
    // A hidden label takes neither height nor spacing, so without a message the reason follows the
    // title directly.
    message_->setVisible(!message.isEmpty());
    column->addWidget(message_);

    const ReturnReasonColumn reasonColumn = returnReasonColumn(this);
    reasonLabel_ = reasonColumn.label;
    reason_ = reasonColumn.edit;
    reasonError_ = reasonColumn.error;
    column->addLayout(reasonColumn.layout);

    const DialogActionRow actions = dialogActionRow(this, u"confirmButton"_s);
    cancel_ = actions.cancel;
    confirm_ = actions.primary;
    column->addLayout(actions.row);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { submit(); });
    retranslate();
}

// Empty until a failed submit has shown the label, and also while the dialog is not on screen.
QString ReturnReasonDialog::reasonError() const { return reasonError_->isVisible() ? reasonError_->text() : QString(); }

void ReturnReasonDialog::retranslate() {
    reasonLabel_->setText(RS::reason());
    cancel_->setText(RS::cancel());
    confirm_->setText(RS::confirm());
    // failed_ remembers the last submit, so the message changes language without appearing before
    // the user has tried.
    if (failed_) reasonError_->setText(RS::required());
}

// A reason of spaces or line breaks counts as empty. An error leaves the dialog open with the
// typed text intact. The fields are not in a scroll area here, so nothing has to be scrolled into
// view.
void ReturnReasonDialog::submit() {
    if (hasClosed()) return;
    const QString reason = reason_->toPlainText().trimmed();
    failed_ = reason.isEmpty();
    reasonError_->setText(failed_ ? RS::required() : QString());
    reasonError_->setVisible(failed_);
    setInputError(reason_, failed_);
    if (failed_) return;
    outcome_->body = std::make_shared<const Json>(Json{{"reason", reason.toStdString()}});
    closeDialog(true);
}

// The arguments are taken by value because a coroutine outlives the call that starts it;
// references could dangle once it suspends. A caller sees no difference between a cancelled dialog
// and a missing overlay host: both give no value.
QCoro::Task<std::optional<Json>> showReturnActionDialog(QWidget* context, std::optional<QString> title, Json currency,
                                                        QList<Json> currencies) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new ReturnActionDialog(std::move(title), currency, currencies);
    // Kept separately from the content, so the result can be read after the await whether or not
    // the dialog still exists.
    const std::shared_ptr<ReturnDialogOutcome> outcome = content->outcome();
    OverlayDialog* dialog = host->open(content, returnDialogOptions(content->mainField()));
    (void)co_await dialog->result();
    // The body decides, not the dialog's own result: whatever way it was closed, no body means
    // nothing was confirmed.
    if (!outcome->body) co_return std::nullopt;
    co_return std::optional<Json>(*outcome->body);
}

// Works like showReturnActionDialog, but the body holds just the trimmed reason, and the focus
// starts in that field.
QCoro::Task<std::optional<Json>> showReturnReasonDialog(QWidget* context, QString title, QString message) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new ReturnReasonDialog(std::move(title), std::move(message));
    const std::shared_ptr<ReturnDialogOutcome> outcome = content->outcome();
    OverlayDialog* dialog = host->open(content, returnDialogOptions(content->reasonEdit()));
    (void)co_await dialog->result();
    if (!outcome->body) co_return std::nullopt;
    co_return std::optional<Json>(*outcome->body);
}

// ---- ReturnErrorBox

ReturnErrorBox::ReturnErrorBox(const QString& message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"returnErrorBox"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new IconWidget(
        icons::errorOutline, 20, [] { return AppTheme::colors().error; }, this);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    message_ = wrappedTextLabel(u"error"_s, this);
    message_->setObjectName(u"returnErrorMessage"_s);
    message_->setText(message);
    row->addWidget(message_, 1);
    // Without a callback there is no button and retry_ stays null, which changeEvent has to check.
    if (onRetry) {
        retry_ = new AppButton(AppButton::Variant::Text, this);
        retry_->setObjectName(u"returnErrorRetry"_s);
        retry_->setText(RS::retry());
        connect(retry_, &QPushButton::clicked, this, [retry = std::move(onRetry)] { retry(); });
        row->addWidget(retry_, 0, Qt::AlignVCenter);
    }
}

QString ReturnErrorBox::message() const { return message_->text(); }
void ReturnErrorBox::setMessage(const QString& message) { message_->setText(message); }

void ReturnErrorBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The message was given by the caller, who must supply it again in the new language through
    // setMessage; the box can translate just its button.
    if (event->type() == QEvent::LanguageChange && retry_) retry_->setText(RS::retry());
}

// ---- ReturnPageHeader

ReturnPageHeader::ReturnPageHeader(const QString& title, std::function<void()> onBack, QWidget* trailing,
                                   QWidget* parent)
    : QWidget(parent), trailing_(trailing) {
    setObjectName(u"returnPageHeader"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    back_ = iconButton(icons::arrowBack, u"returnBack"_s, this);
    // Looks up onBack_ at the time of the click, so setOnBack can replace the action without a new
    // connection.
    connect(back_, &QToolButton::clicked, this, [this] {
        if (onBack_) onBack_();
    });
    row->addWidget(back_);
    title_ = elidedLabel(u"headline"_s, this);
    title_->setObjectName(u"returnPageTitle"_s);
    title_->setText(title);
    row->addWidget(title_, 1);
    if (trailing_) {
        // The header becomes the parent of the trailing widget and deletes it along with itself.
        trailing_->setParent(this);
        row->addWidget(trailing_);
    }
    // Called after back_ exists because it also sets the button's visibility.
    setOnBack(std::move(onBack));
    back_->setToolTip(l10n::tr(u"Назад", u"Orqaga"));
}

void ReturnPageHeader::setTitle(const QString& title) { title_->setText(title); }

// An empty function hides the back button, and a later one brings it back.
void ReturnPageHeader::setOnBack(std::function<void()> onBack) {
    onBack_ = std::move(onBack);
    back_->setVisible(bool(onBack_));
}

void ReturnPageHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) back_->setToolTip(l10n::tr(u"Назад", u"Orqaga"));
}

// ---- text, style and colour helpers

QLabel* returnDetail(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(u"secondaryBody"_s, parent, true);
    label->setProperty("returnDetail", true);
    label->setContentsMargins(0, 2, 0, 0);
    label->setText(text);
    return label;
}

ReturnTextStyle returnProductNameStyle(const QWidget* context) {
    // With no context the application's default font is the base. The pixel size replaces whatever
    // size that font had, so the name looks equally large everywhere.
    QFont font = context ? context->font() : QFont();
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    return {font, 1.2};
}

// A linked business without linked sources is unavailable whatever the other flags say. Otherwise
// only an explicit false in available counts against the source, so a missing or null flag passes.
// Even then linked_available can rescue it: available false with linked_available true gives true.
bool returnSourceAvailable(const Json& source) {
    if (returnIsTrue(returnField(source, "linked_business")) &&
        returnRows(returnField(source, "linked_sources")).isEmpty())
        return false;
    const Json& available = returnField(source, "available");
    if (!(available.is_boolean() && !available.get<bool>())) return true;
    return returnIsTrue(returnField(source, "linked_available"));
}

// The date comes first. A second line is added for a linked business, asking for consent, or for
// an unavailable source, giving its own reason or a general text when that is blank.
QString returnSourceSubtitle(const Json& source) {
    const QString date = formatReturnDate(returnField(source, "date"));
    if (returnSourceAvailable(source)) {
        if (returnIsTrue(returnField(source, "linked_business"))) return date + u'\n' + RS::linkedConsent();
        return date;
    }
    const QString reason = jsonread::toText(returnField(source, "unsupported_reason")).value_or(QString()).trimmed();
    return date + u'\n' + (reason.isEmpty() ? RS::sourceUnavailable() : reason);
}

ReturnColorScheme ReturnColorScheme::fromTheme(Brightness brightness, const ThemeColors& colors) {
    ReturnColorScheme s;
    s.brightness = brightness;
    s.secondary = colors.primary;
    // The dark theme gets twice the share of the tone, 0.24 against 0.12. The tertiary colour is
    // not set here, so returnVisual falls back to the secondary one.
    s.tertiaryContainer = returnTint(colors.primary, colors.surface, brightness == Brightness::Dark ? 0.24 : 0.12);
    s.error = colors.error;
    s.errorContainer = returnTint(colors.error, colors.surface, brightness == Brightness::Dark ? 0.24 : 0.12);
    return s;
}

// Reads the theme at the moment of the call, so a stored copy does not follow a later theme
// change.
ReturnColorScheme ReturnColorScheme::current() { return fromTheme(AppTheme::brightness(), AppTheme::colors()); }

// Gives the background, foreground and icon for a kind of return. Customer returns take their
// colours from the scheme, supplier returns have a fixed pair for dark and light, and any other
// kind, known or not, gets the error look.
ReturnVisual returnVisual(const ReturnColorScheme& scheme, QStringView kind) {
    const bool dark = scheme.brightness == Brightness::Dark;
    if (kind == u"customer_return") {
        const QColor foreground = scheme.tertiary.value_or(scheme.secondary);
        return {scheme.tertiaryContainer.value_or(returnTint(foreground, dark ? Qt::black : Qt::white, 0.16)),
                foreground, icons::assignmentReturn};
    }
    if (kind == u"supplier_return")
        return {dark ? QColor(0x463600) : QColor(0xFFE9AD), dark ? QColor(0xFFCC66) : QColor(0x805500),
                icons::localShipping};
    return {scheme.errorContainer.value_or(scheme.error), scheme.error, icons::deleteSweep};
}

ReturnDialogScroll::ReturnDialogScroll(int width, QWidget* parent) : QScrollArea(parent), width_(width) {
    // The body follows the width of the viewport, so its texts wrap there and horizontal scrolling
    // is not needed.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setProperty("role", u"clearScroll"_s);
}

QSize ReturnDialogScroll::sizeHint() const {
    QWidget* body = widget();
    if (!body) return QScrollArea::sizeHint();
    // Wrapped labels grow taller as they get narrower, so the height is asked for at the real
    // width. The plain size hint could assume another width and leave the dialog too short or too
    // tall.
    const int h = body->hasHeightForWidth() ? body->heightForWidth(width_) : body->sizeHint().height();
    return {width_, h};
}

// The small minimum height lets the dialog shrink in a low window; the body then scrolls.
QSize ReturnDialogScroll::minimumSizeHint() const { return {width_, 120}; }

bool ReturnDialogScroll::eventFilter(QObject* watched, QEvent* event) {
    // QScrollArea filters the events of its own widget, so this sees the body's layout change, for
    // example when an error or the exchange fields appear. updateGeometry makes the outer layout
    // ask for sizeHint again. The event still goes on to the base class, which needs it to resize
    // the body.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
