/*
 * Runs the flows that open the goods-receipt form already filled: importing a waybill by its
 * token, scanning an invoice, and resuming a draft. Each one asks or checks first, loads from the
 * repository under the spinner, packs the answer into KirimFormArgs and ends in openKirimForm,
 * which waits until the form is left. The caller's screen can be destroyed during any wait before
 * the form, so it is held in a QPointer and tested after each of them. Failures end in a message
 * on that screen and no form.
 */
#include "features/kirim/presentation/kirim_actions.h"

#include "core/network/api_result.h"
#include "core/permissions/capabilities.h"
#include "core/printer/printer_texts.h"
#include "core/state/container.h"
#include "core/uploads/file_pickers.h"
#include "features/kirim/data/kirim_line.h"
#include "features/kirim/data/kirim_repository.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_routes.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include "shared/models/json_io.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QVariant>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Counted on both sides of the content, which makes the dialog 460 + 2 * 24 = 508 wide.
constexpr int codeDialogPadding = 24;

QString codeTitleText() { return l10n::tr(u"Импорт накладной", u"Nakladnoyni import qilish"); }
QString codeExplanationText() {
    return l10n::tr(u"Отсканируйте QR-код с чека Bexlora USB-сканером или введите ссылку/код.",
                    u"Bexlora chekidagi QR kodni USB skaner bilan o'qiting yoki havolani/kodni kiriting.");
}
QString codeNotOursText() {
    return l10n::tr(u"Этот QR-код не является накладной Bexlora", u"Bu QR kod Bexlora nakladnoyi emas");
}
QString codeCancelText() { return l10n::tr(u"Отмена", u"Bekor qilish"); }
QString codeImportText() { return l10n::tr(u"Импортировать", u"Import qilish"); }
QString scanDeniedText() { return l10n::tr(u"Нет прав на AI-сканирование", u"AI skanerlashga ruxsat yo'q"); }
QString scanEmptyText() { return l10n::tr(u"В накладной не найдено товаров", u"Nakladnoyda mahsulot topilmadi"); }
QString draftAcceptedText() { return l10n::tr(u"Этот приход уже принят", u"Bu kirim allaqachon qabul qilingan"); }
QString draftExpiredText() { return l10n::tr(u"Срок черновика истёк", u"Qoralama muddati tugagan"); }
QString draftMissingText() {
    return l10n::tr(u"Черновик не найден — возможно, он удалён", u"Qoralama topilmadi — u o'chirilgan bo'lishi mumkin");
}

// An example of the link a receipt's QR code holds.
QString codeHintText() { return printsites::serviceWebBase() + u"/n/…"_s; }

const QStringList& invoiceExtensions() {
    static const QStringList extensions{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"heic"_s, u"pdf"_s};
    return extensions;
}

// Pushes the form and waits until it is left; true only when it posted the receipt.
QCoro::Task<bool> openKirimForm(ProviderContainer& container, KirimFormArgs args) {
    const ResultPromise form =
        container.read(navigatorProvider).pushForResult(KirimRoutes::form.toString(), QVariant::fromValue(args));
    const QVariant posted = co_await form;
    // A form left by back gives an invalid QVariant, which counts as not posted, just like false.
    co_return posted == QVariant(true);
}

// The shared body of both resumes.
QCoro::Task<void> resumeKirimDraftBody(ProviderContainer& container, QWidget* context, qint64 draftId,
                                       QString fallbackSource) {
    // The screen may be deleted while the request runs; the QPointer then turns null, where the
    // raw context would dangle.
    QPointer<QWidget> screen(context);
    const qint64 shopId = container.read(kirimShopIdProvider);
    KirimRepository& repository = container.read(kirimRepositoryProvider);
    auto loading = repository.draft(shopId, draftId);
    ApiResult<Json> result = co_await withLoading(context, std::move(loading));
    if (!screen) co_return;
    if (result.isFailure()) {
        // A failure without an HTTP status becomes 0, matches none of the cases below and is shown
        // with its own message.
        const int status = result.failure().statusCode.value_or(0);
        // The list no longer matches the service.
        if (status == 404 || status == 409 || status == 410) container.invalidate(kirimDraftsProvider);
        const QString text = status == 409   ? draftAcceptedText()
                             : status == 410 ? draftExpiredText()
                             : status == 404 ? draftMissingText()
                                             : localizedMessage(result.failure());
        showError(screen, text);
        co_return;
    }
    // fallbackSource counts only when the draft itself names no source.
    KirimFormArgs args = kirimFormArgsOfDraft(draftId, result.data(), fallbackSource);
    auto form = openKirimForm(container, std::move(args));
    // No test of the screen follows this wait, since what is left to do touches only the
    // container.
    co_await std::move(form);
    // Posted, saved again or left: the list is read anew in every case.
    container.invalidate(kirimDraftsProvider);
}

}  // namespace

namespace kirim {

std::optional<QString> parseNakladnoyToken(QStringView text) {
    // [A-Za-z0-9] are code point ranges: no other script's letters or digits fall in them.
    static const QRegularExpression linkPattern(u"/n/([A-Za-z0-9]+)"_s);
    // Anchored, so the whole text has to be the code; otherwise "abcdef-1" would pass as "abcdef".
    static const QRegularExpression barePattern(QRegularExpression::anchoredPattern(u"[A-Za-z0-9]{6,}"_s));
    const QString trimmed = text.trimmed().toString();
    // The link is searched for anywhere in the text and the token ends at the first other
    // character, so a query or fragment after it falls away. In "x/n/-y/n/Q1" the first "/n/" has
    // no token behind it and the second gives "Q1".
    if (const QRegularExpressionMatch link = linkPattern.match(trimmed); link.hasMatch()) return link.captured(1);
    if (barePattern.match(trimmed).hasMatch()) return trimmed;
    return std::nullopt;
}

// Behind a provider so that the system dialog can be replaced by an override.
const Provider<KirimInvoicePicker> kirimInvoicePickerProvider([](Ref) {
    return KirimInvoicePicker{
        [](QWidget* parent, QStringList extensions) { return uploads::pickFile(parent, std::move(extensions)); }};
});

// ---- The code dialog ----

NakladnoyCodeDialog::NakladnoyCodeDialog(QWidget* parent) : DialogContent(parent) {
    setObjectName(u"nakladnoyCodeDialog"_s);
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    // The space around the content comes from the padding in the dialog's options, not from this
    // layout.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = wrappedTextLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    column->addSpacing(16);
    explanation_ = wrappedTextLabel(u"secondaryBody"_s, this);
    column->addWidget(explanation_);
    column->addSpacing(16);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(u"nakladnoyCode"_s);
    edit_->addAction(glyphIcon(icons::qrScanner, AppTheme::colors().secondaryText, 20), QLineEdit::LeadingPosition);
    // A token is no dictionary word and its case is kept as typed, so the input method is asked
    // neither to predict nor to capitalise.
    edit_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // A USB scanner ends the code with Enter.
    connect(edit_, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(edit_);

    errorLabel_ = wrappedTextLabel(u"error"_s, this);
    errorLabel_->setObjectName(u"nakladnoyCodeError"_s);
    errorLabel_->hide();
    column->addSpacing(8);
    column->addWidget(errorLabel_);
    column->addSpacing(16);

    const DialogActionRow actions = dialogActionRow(this, u"nakladnoyImport"_s);
    cancel_ = actions.cancel;
    import_ = actions.primary;
    // Closing without a value is what showNakladnoyCodeDialog later reads as cancelled.
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(import_, &QPushButton::clicked, this, [this] { submit(); });
    column->addLayout(actions.row);
    retranslate();
}

NakladnoyCodeDialog::~NakladnoyCodeDialog() = default;

void NakladnoyCodeDialog::retranslate() {
    title_->setText(codeTitleText());
    explanation_->setText(codeExplanationText());
    edit_->setPlaceholderText(codeHintText());
    // Set even while the label is hidden, so setError only has to switch its visibility.
    errorLabel_->setText(codeNotOursText());
    cancel_->setText(codeCancelText());
    import_->setText(codeImportText());
}

// Keeps the flag, the label and the look of the field in step; changing one of them elsewhere
// would let them disagree.
void NakladnoyCodeDialog::setError(bool error) {
    hasError_ = error;
    errorLabel_->setVisible(error);
    setInputError(edit_, error);
}

void NakladnoyCodeDialog::submit() {
    const std::optional<QString> token = parseNakladnoyToken(edit_->text());
    // Typing leaves a shown refusal alone: only a submit that finds a token ends it.
    if (!token) {
        setError(true);
        return;
    }
    setError(false);
    closeDialog(*token);
}

NakladnoyCodeDialog* openNakladnoyCodeDialog(QWidget* context) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new NakladnoyCodeDialog;
    DialogOptions options;
    options.padding = codeDialogPadding;
    options.width = NakladnoyCodeDialog::contentWidth + 2 * codeDialogPadding;
    options.maxWidth = options.width;
    // The field has the focus from the start, so a scanner's keystrokes land in it without a
    // click.
    options.initialFocus = content->codeEdit();
    host->open(content, options);
    return content;
}

QCoro::Task<std::optional<QString>> showNakladnoyCodeDialog(QWidget* context) {
    NakladnoyCodeDialog* content = openNakladnoyCodeDialog(context);
    // Null both when there was no layer to open in and when the content has no dialog; the caller
    // then gets the same answer as after a cancel.
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return std::nullopt;
    const QVariant result = co_await dialog->result();
    // Only submit() closes the dialog with a string. Any other end leaves a result of another
    // type, which means no token.
    if (result.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return result.toString();
}

// ---- The actions ----

QCoro::Task<void> startNakladnoyImport(ProviderContainer& container, QWidget* context) {
    QPointer<QWidget> screen(context);
    auto asking = showNakladnoyCodeDialog(context);
    const std::optional<QString> token = co_await std::move(asking);
    if (!token || !screen) co_return;
    auto importing = openNakladnoyKirim(container, screen, *token);
    co_await std::move(importing);
}

// False covers a lost screen, a failed import and a form left without posting; the caller cannot
// tell them apart.
QCoro::Task<bool> openNakladnoyKirim(ProviderContainer& container, QWidget* context, QString token) {
    QPointer<QWidget> screen(context);
    const qint64 shopId = container.read(kirimShopIdProvider);
    KirimRepository& repository = container.read(kirimRepositoryProvider);
    auto importing = repository.importNakladnoy(shopId, token);
    ApiResult<ScanResult> result = co_await withLoading(context, std::move(importing));
    if (!screen) co_return false;
    if (result.isFailure()) {
        showError(screen, localizedMessage(result.failure()));
        co_return false;
    }
    KirimFormArgs args;
    // The goods travel inside the scan and args.lines stays empty. An import without goods opens
    // the form all the same, unlike the invoice scan.
    args.scan = result.takeData();
    args.source = u"qr_import"_s;
    auto form = openKirimForm(container, std::move(args));
    const bool posted = co_await std::move(form);
    co_return posted;
}

QCoro::Task<void> startAiInvoiceScan(ProviderContainer& container, QWidget* context) {
    QPointer<QWidget> screen(context);
    const Capabilities caps = container.read(currentCapabilitiesProvider);
    // An owner needs no separate right. The refusal comes before the picker, so nobody chooses a
    // file in vain.
    if (!caps.isOwner && !caps.permissions.aiScanInvoice) {
        showError(context, scanDeniedText());
        co_return;
    }
    const KirimInvoicePicker picker = container.read(kirimInvoicePickerProvider);
    auto picking = picker.pick(context, invoiceExtensions());
    const std::optional<QString> path = co_await std::move(picking);
    // No path means the picker was cancelled, which ends the action without a message.
    if (!path || !screen) co_return;

    const qint64 shopId = container.read(kirimShopIdProvider);
    KirimRepository& repository = container.read(kirimRepositoryProvider);
    auto scanning = repository.scanInvoice(*path, shopId);
    // context may have been deleted while the picker was open; from here on the checked QPointer
    // is used instead.
    ApiResult<ScanResult> result = co_await withLoading(screen.data(), std::move(scanning));
    if (!screen) co_return;
    if (result.isFailure()) {
        showError(screen, localizedMessage(result.failure()));
        co_return;
    }
    if (result.data().lines.isEmpty()) {
        showError(screen, scanEmptyText());
        co_return;
    }
    // The service may change the shop's rights after a scan: they are read again.
    container.invalidate(capabilitiesProvider);
    KirimFormArgs args;
    args.scan = result.takeData();
    args.source = u"ai_scan"_s;
    auto form = openKirimForm(container, std::move(args));
    co_await std::move(form);
}

QCoro::Task<void> resumeKirimDraft(ProviderContainer& container, QWidget* context, KirimDraftSummary row) {
    // Refused from the row alone, without a request. A draft accepted after the list was read
    // still has no time here and is caught by the service's 409.
    if (row.confirmedAt) {
        showError(context, draftAcceptedText());
        co_return;
    }
    auto resuming = resumeKirimDraftBody(container, context, row.id, row.source);
    co_await std::move(resuming);
}

QCoro::Task<void> openKirimDraftById(ProviderContainer& container, QWidget* context, qint64 draftId) {
    // A link tells nothing about where the draft came from, so "manual" stands in when the draft
    // does not say.
    auto resuming = resumeKirimDraftBody(container, context, draftId, u"manual"_s);
    co_await std::move(resuming);
}

}  // namespace kirim
