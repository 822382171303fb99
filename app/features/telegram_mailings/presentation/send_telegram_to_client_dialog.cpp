/*
 * Lets the user send one Telegram message to one client: a small set of text helpers, the dialog,
 * and two functions that open it. Picking a template stores its id and asks the service for the
 * filled text; that text, or the locally filled template on failure, lands in the message field. A
 * change of the field leads to render(), which refreshes the preview and the send button. send()
 * locks the dialog through sending_ and passes the trimmed text and the remembered template id to
 * deliver(), which closes the dialog with true on success. Both coroutines check that the dialog
 * is still there after their await.
 */
#include "features/telegram_mailings/presentation/send_telegram_to_client_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/telegram_mailings/presentation/telegram_tint_box.h"
#include "features/telegram_mailings/telegram_mailings_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QTextCursor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
QColor tgSendBlue() { return QColor::fromRgba(0xFF0088CCu); }
const QString tgDash = u"—"_s;

QLabel* tgSendHeading(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::uiFont(12, QFont::DemiBold));
    return label;
}
}  // namespace

// A missing name, balance or debt shows as a dash, while a missing phone or business name becomes
// an empty string. The arguments carry nothing for the operation amounts and property_name, so
// those are fixed dashes, and days is a fixed 3.
TelegramPlaceholders telegramPlaceholders(const SendTelegramToClientArgs& a) {
    const QString name = a.clientName.value_or(tgDash);
    const QString balance = a.clientBalance.value_or(tgDash);
    return {{u"client_name"_s, name},
            {u"name"_s, name},
            {u"customer_name"_s, name},
            {u"business_name"_s, a.businessName.value_or(QString())},
            {u"phone"_s, a.phone.value_or(QString())},
            {u"debt_amount"_s, a.debtAmount.value_or(tgDash)},
            {u"client_balance"_s, balance},
            {u"balance"_s, balance},
            {u"currency"_s, a.currency},
            {u"days"_s, u"3"_s},
            {u"amount"_s, tgDash},
            {u"repayment_amount"_s, tgDash},
            {u"installment_amount"_s, tgDash},
            {u"total_amount"_s, tgDash},
            {u"property_name"_s, tgDash}};
}

QString telegramPreviewHtml(const QString& text) {
    // Every piece is escaped: only the bold marks become markup.
    QString html;
    for (const TextSpan& span : boldSpans(text)) {
        // Escaping has to come before the newlines become br tags, otherwise the inserted tags
        // would be escaped too and show up as text.
        const QString piece = span.text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
        html += span.bold ? u"<b>"_s + piece + u"</b>"_s : piece;
    }
    return u"<p style=\"line-height:145%\">"_s + html + u"</p>"_s;
}

QString substituteTelegramPlaceholders(QString text, const TelegramPlaceholders& values) {
    for (const auto& [key, value] : values) {
        // The double-brace form must go first. With {days} replaced first, {{days}} would turn
        // into {3}, because the inner braces already match the short form.
        text.replace(u"{{"_s + key + u"}}"_s, value);
        text.replace(u"{"_s + key + u"}"_s, value);
    }
    return text;
}

// values_ is computed from the member args_, since the parameter has been moved from by then; this
// relies on args_ being declared before values_ in the class. Most widgets get their captions from
// retranslate() at the end, so they have to exist before that call.
SendTelegramToClientDialog::SendTelegramToClientDialog(ProviderContainer& container, SendTelegramToClientArgs args,
                                                       QWidget* parent)
    : DialogContent(parent), container_(container), args_(std::move(args)), values_(telegramPlaceholders(args_)) {
    setObjectName(u"sendTelegramToClient"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(theme::uiFont(18, QFont::DemiBold));
    column->addWidget(title_);
    name_ = new QLabel(this);
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(theme::uiFont(13));
    name_->setText(args_.clientName.value_or(QString()));
    name_->setVisible(args_.clientName.has_value());
    column->addWidget(name_);
    column->addSpacing(16);

    templatesHeading_ = tgSendHeading(this);
    column->addWidget(templatesHeading_);
    column->addSpacing(6);
    chipsBox_ = new QWidget(this);
    chipsBox_->setObjectName(u"telegramSendTemplates"_s);
    chipsFlow_ = new FlowLayout(chipsBox_, 6, 6);
    // The gap under the chips is a margin inside their box, so it disappears together with the box
    // when there are no templates.
    chipsFlow_->setContentsMargins(0, 0, 0, 12);
    column->addWidget(chipsBox_);

    message_ = new QPlainTextEdit(this);
    message_->setObjectName(u"telegramSendMessage"_s);
    // The field's height stays between three and six text lines plus 16 pixels: a line spacing of
    // 20 gives 76 to 136.
    const int line = message_->fontMetrics().lineSpacing();
    message_->setMinimumHeight(3 * line + 16);
    message_->setMaximumHeight(6 * line + 16);
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        // The limit counts UTF-16 units, so text longer than 4000 is cut from the end, pasted text
        // included. The blocker keeps setPlainText() from entering this handler again, and the
        // cursor is moved because setPlainText() puts it at the start. render() stays outside the
        // block so that it also runs after a cut.
        if (message_->toPlainText().size() > telegramClientMessageMaxLength) {
            const QSignalBlocker block(message_);
            message_->setPlainText(message_->toPlainText().left(telegramClientMessageMaxLength));
            message_->moveCursor(QTextCursor::End);
        }
        render();
    });
    column->addWidget(message_);

    previewBox_ = new QWidget(this);
    previewBox_->setObjectName(u"telegramSendPreview"_s);
    auto* previewColumn = new QVBoxLayout(previewBox_);
    previewColumn->setContentsMargins(0, 8, 0, 0);
    previewColumn->setSpacing(6);
    previewHeading_ = tgSendHeading(previewBox_);
    previewColumn->addWidget(previewHeading_);
    auto* frame = new TelegramTintBox(tgSendBlue(), 0.06, 0.25, 10, previewBox_);
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(12, 12, 12, 12);
    preview_ = new QLabel(frame);
    preview_->setObjectName(u"telegramPreviewText"_s);
    // Rich text is needed for the bold parts; the label is given the output of
    // telegramPreviewHtml(), where the message's own markup is already escaped.
    preview_->setTextFormat(Qt::RichText);
    preview_->setWordWrap(true);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    frameColumn->addWidget(preview_);
    previewColumn->addWidget(frame);
    column->addWidget(previewBox_);
    column->addSpacing(16);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new AppButton(QString(), AppButton::Variant::Text, this);
    cancel_->setObjectName(u"telegramSendCancel"_s);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { closeDialog(false); });
    actions->addWidget(cancel_);
    send_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    send_->setObjectName(u"telegramSendButton"_s);
    send_->setIcon(glyphIcon(icons::send, Qt::white, 18));
    connect(send_, &QAbstractButton::clicked, this, [this] { send(); });
    actions->addWidget(send_);
    column->addLayout(actions);

    // The listener redraws the chips when the template list changes; the first drawing comes from
    // retranslate() below.
    subscriptions_ += container_.listen(telegramTemplatesProvider(args_.shopId), [this] { renderTemplates(); });
    retranslate();
}

SendTelegramToClientDialog::~SendTelegramToClientDialog() = default;

// The id is stored before the chips are rebuilt, because renderTemplates() decides from it which
// chip is checked. That also restores the mark when the picked chip is clicked again, which would
// otherwise toggle it off.
void SendTelegramToClientDialog::pickTemplate(const TelegramTemplateModel& t) {
    templateId_ = t.id;
    renderTemplates();
    spawn(fill(t), this);
}

// The template is taken by value: the coroutine outlives the call, and the chip whose handler
// holds the original is deleted by the rebuild in pickTemplate().
QCoro::Task<void> SendTelegramToClientDialog::fill(TelegramTemplateModel t) {
    QPointer<SendTelegramToClientDialog> self(this);
    const QString lang = localeOf(this);
    auto loading = previewTelegramTemplate(container_, args_.clientId, args_.shopId, t.id);
    const ApiResult<QString> preview = co_await std::move(loading);
    // self has to be tested first, since hasClosed() is a call on an object that may be gone after
    // the await.
    if (!self || hasClosed()) co_return;
    // The service's text as it came, also an empty one; without it, filled here.
    const QString text = preview.isSuccess() ? preview.data()
                                             : substituteTelegramPlaceholders(
                                                   t.contentForLocale(lang == u"ru" ? u"ru" : u"uz"), values_);
    // This replaces whatever was in the field and fires textChanged, so the length limit and
    // render() apply to template text as well.
    message_->setPlainText(text);
    message_->moveCursor(QTextCursor::End);
}

// Does nothing while a message is under way or when the text is blank. The field itself is not
// trimmed: "  Salom  " is sent as "Salom" but stays as typed.
void SendTelegramToClientDialog::send() {
    const QString text = message_->toPlainText().trimmed();
    if (sending_ || text.isEmpty()) return;
    sending_ = true;
    render();
    spawn(deliver(templateId_, text), this);
}

QCoro::Task<void> SendTelegramToClientDialog::deliver(std::optional<qint64> templateId, QString text) {
    QPointer<SendTelegramToClientDialog> self(this);
    auto sending = sendTelegramToClient(container_, args_.clientId, args_.shopId, templateId, std::move(text));
    const ApiResult<Unit> result = co_await std::move(sending);
    if (!self || hasClosed()) co_return;
    // On failure the lock is released before render(), which derives the button's state from it,
    // and the text stays for another try. On success sending_ remains true, so a second send()
    // cannot start while the dialog closes.
    if (result.isFailure()) {
        sending_ = false;
        render();
        showError(this, failureText(result.failure()));
        co_return;
    }
    showSuccess(this, l10n::tr(u"Сообщение поставлено в очередь", u"Xabar navbatga qo'shildi"));
    closeDialog(true);
}

void SendTelegramToClientDialog::renderTemplates() {
    for (AppButton* chip : chips_) {
        chipsFlow_->removeWidget(chip);
        // Deletion is deferred because this can run inside the clicked signal of one of these
        // chips, whose handler still holds the template being picked.
        chip->deleteLater();
    }
    chips_.clear();
    const AsyncValue<QList<TelegramTemplateModel>> v = container_.read(telegramTemplatesProvider(args_.shopId));
    // Without a value the list counts as empty, which hides the heading and the chip box below.
    const QList<TelegramTemplateModel> templates = v.hasValue() ? v.value() : QList<TelegramTemplateModel>();
    const QString lang = localeOf(this);
    for (const TelegramTemplateModel& t : templates) {
        auto* chip = new AppButton(t.chipTitle(lang), AppButton::Variant::Chip, chipsBox_);
        chip->setObjectName(u"telegramSendTemplate%1"_s.arg(t.id));
        chip->setCheckable(true);
        // With nothing picked the optional is empty and equals no id, so no chip is checked.
        chip->setChecked(templateId_ == t.id);
        connect(chip, &QAbstractButton::clicked, this, [this, t] { pickTemplate(t); });
        chipsFlow_->addWidget(chip);
        chips_ << chip;
    }
    templatesHeading_->setVisible(!templates.isEmpty());
    chipsBox_->setVisible(!templates.isEmpty());
}

void SendTelegramToClientDialog::render() {
    const QString text = message_->toPlainText();
    // Whitespace alone counts as no text: the preview is hidden and sending is disabled, in line
    // with the check in send().
    const bool hasText = !text.trimmed().isEmpty();
    previewBox_->setVisible(hasText);
    if (hasText) preview_->setText(telegramPreviewHtml(text));
    send_->setBusy(sending_);
    send_->setEnabled(!sending_ && hasText);
}

void SendTelegramToClientDialog::retranslate() {
    title_->setText(l10n::tr(u"Сообщение в Telegram", u"Telegram xabari"));
    templatesHeading_->setText(l10n::tr(u"Выбрать шаблон", u"Andoza tanlash"));
    message_->setPlaceholderText(l10n::tr(u"Введите текст сообщения", u"Xabar matnini kiriting"));
    previewHeading_->setText(l10n::tr(u"Предпросмотр SMS", u"SMS ko'rinishi"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    send_->setText(l10n::tr(u"Отправить", u"Yuborish"));
    // The chips are rebuilt because their titles depend on the language.
    renderTemplates();
    render();
}

void SendTelegramToClientDialog::dialogClosed() { subscriptions_.clear(); }

QSize SendTelegramToClientDialog::sizeHint() const { return {560, QWidget::sizeHint().height()}; }

SendTelegramToClientDialog* openSendTelegramToClientDialog(QWidget* context, ProviderContainer& container,
                                                           SendTelegramToClientArgs args) {
    // The host is looked up before the content is created, so nothing is allocated when there is
    // none; the caller then gets null.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new SendTelegramToClientDialog(container, std::move(args));
    DialogOptions options;
    options.dismissible = true;
    // The content's 560 pixels, as in sizeHint(), plus 24 on both sides make 608.
    options.width = 560 + 2 * 24;
    options.maxWidth = options.width;
    options.initialFocus = content->messageField();
    host->open(content, options);
    return content;
}

QCoro::Task<bool> showSendTelegramToClientDialog(QWidget* context, ProviderContainer& container,
                                                 SendTelegramToClientArgs args) {
    SendTelegramToClientDialog* content = openSendTelegramToClientDialog(context, container, std::move(args));
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return false;
    const QVariant result = co_await dialog->result();
    // A result without a value counts as false; true comes from closeDialog(true) in deliver().
    co_return result.isValid() && result.toBool();
}

}  // namespace mailings
