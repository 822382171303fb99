/*
 * Loads a single return document, draws it as cards and sends the changes a user may make to it:
 * refunds, refund reversals and the cancellation. The constructor builds the fixed strips and the
 * scroll area once; from then on render() refreshes the strips and rebuilds the body from the
 * page's fields. reload() fetches through ReturnsService and lets only the newest request write
 * its result. The three changes share act(), which asks in a dialog, checks the state again, posts
 * the answer and then either reloads or decides whether the page stays locked. The helpers at the
 * front read loosely typed JSON, so that ids and texts compare alike whatever form they came in.
 */
#include "features/returns/presentation/return_detail_page.h"

#include "core/currency/currency_providers.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_summary.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/returns_controller.h"
#include "features/returns/returns_routes.h"
#include "features/returns/returns_texts.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t detailPaymentsGlyph = 0xef63;  // "payments"
// Given to centredRow for the strips and for the cards, so that both stand in one column.
constexpr int detailColumnWidth = 820;

// A decimal integer of the route, nothing else (no sign, no spaces).
std::optional<qint64> detailRouteId(const QString& text) {
    // Eighteen digits at most stay below the limit of qint64 (about 9.2e18), so the conversion
    // cannot overflow. "007" gives 7; an empty text gives none.
    static const QRegularExpression digits(u"^[0-9]{1,18}$"_s);
    if (!digits.match(text).hasMatch()) return std::nullopt;
    return text.toLongLong();
}

// An id as the service may send it: an integer, an integral fraction or a text of digits.
std::optional<qint64> detailJsonId(const Json& value) {
    // An integer is taken as it is, a negative one included; only the text form is limited to
    // digits.
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The way to qint64 and back finds a fraction: 5.0 comes back equal and gives 5, while 5.5
        // comes back as 5.0 and gives none.
        if (d == double(qint64(d))) return qint64(d);
        return std::nullopt;
    }
    // Blanks around a text are dropped here, unlike in the route: " 4 " gives 4. A text such as
    // "31/../../7" gives none, which keeps it out of the request paths built from ids.
    if (value.is_string()) return detailRouteId(QString::fromStdString(value.get<std::string>()).trimmed());
    return std::nullopt;
}

// A field's text, or none when it is missing, null or blank.
std::optional<QString> detailTextOf(const Json& object, const char* key) {
    const Json& value = returnField(object, key);
    // Arrays and objects count as no text. Trimming serves only the blank check below; the text
    // itself is returned with its blanks.
    if (value.is_null() || value.is_array() || value.is_object()) return std::nullopt;
    const QString text = returnText(value);
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

bool detailPresent(const Json& object, const char* key) { return detailTextOf(object, key).has_value(); }

// Puts an amount into the trade format whatever its JSON type: "50000" reads 50,000.00 and "12.5"
// reads 12.50.
QString detailDecimal(const Json& value) {
    return format::formatTradeDisplayDecimal(format::TradeValue::fromJson(value));
}

// The code of the document's first totals row in that currency, else "—".
QString detailCurrencyCode(const Json& doc, const Json& currencyId) {
    const std::optional<qint64> id = detailJsonId(currencyId);
    if (!id) return u"—"_s;
    // Parsed ids are compared, so a row with "1" matches a refund with 1. The first matching row
    // decides: if its code is blank the dash is shown, not the code of a later row.
    for (const Json& row : returnRows(returnField(doc, "totals")))
        if (detailJsonId(returnField(row, "currency_id")) == id)
            return detailTextOf(row, "currency_code").value_or(u"—"_s);
    return u"—"_s;
}

// 1, 1.0 and "1" are one currency.
bool detailSameId(const Json& a, const Json& b) {
    const std::optional<qint64> x = detailJsonId(a);
    const std::optional<qint64> y = detailJsonId(b);
    if (x && y) return *x == *y;
    // Reached when either side is no readable id; two such values are the same only if their texts
    // are.
    return returnText(a) == returnText(b);
}

// Only the exact text "cancelled" counts, so a refund without a status is treated as active and
// blocks the document's cancellation.
bool detailRefundCancelled(const Json& refund) { return detailTextOf(refund, "status") == u"cancelled"_s; }

QString detailRefundTitle(const Json& doc, const Json& refund) {
    // The refund's own code goes first, then the totals row of the same currency id. A refund of 7
    // in a currency that no row has reads "7.00 —".
    const QString code =
        detailTextOf(refund, "currency_code").value_or(detailCurrencyCode(doc, returnField(refund, "currency_id")));
    return RS::refund() + u": "_s + detailDecimal(returnField(refund, "amount")) + u' ' + code;
}

QString detailRefundSubtitle(const Json& refund) {
    // Grows to between one and three lines: the reversal of a cancelled refund, then method and
    // date, then the credited amount with its rate. The optional parts bring their own line
    // breaks, so leaving one out leaves no empty line.
    QString out;
    if (detailRefundCancelled(refund))
        out += RS::reversed() + u" · "_s + formatReturnDate(returnField(refund, "cancelled_at")) + u" · "_s +
               detailTextOf(refund, "cancellation_reason").value_or(u"—"_s) + u'\n';
    const std::optional<QString> method = detailTextOf(refund, "payment_method");
    out +=
        (method ? RS::paymentLabel(*method) : u"—"_s) + u" · "_s + formatReturnDate(returnField(refund, "created_at"));
    // A credit currency that is missing or equal to the refund's adds no line: "1" against 1 is
    // skipped, 1 against 2 shows the amount and the rate.
    const Json& creditId = returnField(refund, "credit_currency_id");
    if (!creditId.is_null() && !detailSameId(creditId, returnField(refund, "currency_id")))
        out += u'\n' + RS::creditAmount() + u": "_s + detailDecimal(returnField(refund, "credit_amount")) + u' ' +
               detailTextOf(refund, "credit_currency_code").value_or(u"—"_s) + u" · "_s + RS::exchangeRate() + u": "_s +
               formatReturnRate(returnField(refund, "exchange_rate"));
    return out;
}

// The key's value or null: the dialog reads a totals row's id and code only.
Json detailCurrencyRow(const Json& totalsRow) {
    // The result is an object even when both values are null, which is how act() tells a refund
    // from its other two operations.
    return Json{{"currency_id", returnField(totalsRow, "currency_id")},
                {"currency_code", returnField(totalsRow, "currency_code")}};
}

// The service is taken by value, so the coroutine's frame keeps it alive until the answer is in,
// even if the container lets go of it meanwhile.
QCoro::Task<ApiResult<Json>> detailFetch(std::shared_ptr<ReturnsService> service, qint64 id) {
    auto fetching = service->repository().detail(id);
    ApiResult<Json> result = co_await std::move(fetching);
    co_return result;
}

// Wraps the promise in a task that spawn() can run. The result of the closed route is dropped,
// because the page reloads whatever it was.
QCoro::Task<void> detailAwaitClose(ResultPromise closed) { (void)co_await closed; }

}  // namespace

// The page comes back without a parent, so the caller owns it. An unreadable id still gives a
// page, with its header and back arrow.
QWidget* buildReturnDetailPage(ProviderContainer& container, const RouteMatch& match) {
    return new ReturnDetailPage(container, detailRouteId(match.param(u"id"_s)));
}

// The order matters here: strips, body_ and bodyColumn_ must exist before render() runs at the
// end, since it uses them without null checks.
ReturnDetailPage::ReturnDetailPage(ProviderContainer& container, std::optional<qint64> documentId, QWidget* parent)
    : QWidget(parent), container_(container), id_(documentId) {
    setObjectName(u"returnDetailPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->setSpacing(10);

    // The strips stay at the top, in the cards' column; the cards scroll under them.
    auto* top = new QWidget(this);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(10);
    header_ = new ReturnPageHeader(QString(), {}, nullptr, top);
    topColumn->addWidget(header_);
    progress_ = new ProgressLine(4, top);
    progress_->setObjectName(u"returnDetailProgress"_s);
    topColumn->addWidget(progress_);
    errorBox_ = new ReturnErrorBox(
        QString(), [this] { reload(); }, top);
    topColumn->addWidget(errorBox_);

    // render() shows this box only when a change has ended without a clear outcome. Its button
    // leaves the page just as the header's arrow does.
    lockBox_ = new QWidget(top);
    lockBox_->setObjectName(u"returnDetailLock"_s);
    auto* lockRow = new QVBoxLayout(lockBox_);
    lockRow->setContentsMargins(0, 0, 0, 0);
    lockRow->setSpacing(8);
    lockText_ = wrappedTextLabel(u"body"_s, lockBox_);
    lockText_->setObjectName(u"returnDetailLockText"_s);
    lockRow->addWidget(new NoteBox(lockText_, AppTheme::colors().error, icons::lock, lockBox_));
    historyButton_ = new AppButton(AppButton::Variant::Filled, lockBox_);
    historyButton_->setObjectName(u"returnDetailHistory"_s);
    connect(historyButton_, &QPushButton::clicked, this, [this] { leave(); });
    lockRow->addWidget(historyButton_, 0, Qt::AlignLeft);
    topColumn->addWidget(lockBox_);
    outer->addLayout(centredRow(top, detailColumnWidth));

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"returnDetailScroll"_s);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget(scroll_);
    auto* canvasColumn = new QVBoxLayout(canvas);
    canvasColumn->setContentsMargins(0, 0, 0, 8);
    body_ = new QWidget(canvas);
    body_->setObjectName(u"returnDetailBody"_s);
    bodyColumn_ = new QVBoxLayout(body_);
    bodyColumn_->setContentsMargins(0, 0, 0, 0);
    bodyColumn_->setSpacing(12);
    canvasColumn->addLayout(centredRow(body_, detailColumnWidth));
    // The stretch takes up the spare height, so a short document stays at the top.
    canvasColumn->addStretch(1);
    scroll_->setWidget(canvas);
    outer->addWidget(scroll_, 1);

    // The rights decide which cards and buttons exist, so a change of them redraws the loaded
    // document without asking for it again.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    subscriptions_ += container_.listen(shopCurrenciesProvider, [this] { render(); });

    if (id_) {
        noService_ = !container_.read(returnsServiceProvider);
        // Busy from the start, so nothing can be asked before the first load.
        loading_ = !noService_;
        // The first load starts from the event loop, after the constructor has returned. With the
        // page as context, Qt drops the queued call if the page is deleted before that.
        if (loading_)
            QMetaObject::invokeMethod(
                this, [this] { reload(); }, Qt::QueuedConnection);
    }
    render();
}

ReturnDetailPage::~ReturnDetailPage() = default;

void ReturnDetailPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Texts and colours are fixed in the widgets when render() makes them, so both events need a
    // rebuild.
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) render();
}

void ReturnDetailPage::leave() {
    // Goes back if there is a page below, and otherwise puts the returns page in this one's place.
    container_.read(navigatorProvider).backOrReplace(QStringView(ReturnsRoutes::page).toString());
}

void ReturnDetailPage::handleBackRequest() {
    // The same rule as for the header's arrow, which loses its handler while the page is busy.
    if (!isBusy()) leave();
}

void ReturnDetailPage::reload() {
    if (!id_) return;
    std::shared_ptr<ReturnsService> service = container_.read(returnsServiceProvider);
    noService_ = !service;
    if (!service) {
        // The constructor or an earlier load may have set loading_; with no request under way
        // nothing else would clear it.
        loading_ = false;
        render();
        return;
    }
    loading_ = true;
    // document_ is kept on purpose: the old cards stay in view during the load and after a failed
    // one.
    error_.reset();
    // Each load takes the next number. If load 2 starts while load 1 runs, loadSeq_ is 2 and
    // answer 1 is dropped without clearing loading_, which then belongs to load 2.
    const quint64 seq = ++loadSeq_;
    render();
    spawn(detailFetch(std::move(service), *id_), this, [this, seq](ApiResult<Json> result) {
        if (seq != loadSeq_) return;  // a newer load speaks for the page
        loading_ = false;
        if (result.isSuccess())
            document_ = std::make_shared<const Json>(result.data());
        else
            error_ = returnErrorText(result.failure());
        render();
    });
}

// The null arguments pick the operation in act(): a totals row means money back, a refund row
// means a reversal, and two nulls mean that the document is cancelled.
void ReturnDetailPage::refund(const Json& totalsRow) { spawn(act(detailCurrencyRow(totalsRow), Json()), this); }

void ReturnDetailPage::cancelRefund(const Json& refundRow) { spawn(act(Json(), refundRow), this); }

void ReturnDetailPage::cancelDocument() { spawn(act(Json(), Json()), this); }

// Both rows are copies, because render() may delete the button that holds the original while the
// dialog is open.
QCoro::Task<void> ReturnDetailPage::act(Json currency, Json refundRow) {
    // The public methods can be called without a button, so the state is checked here and not only
    // through disabled buttons.
    if (isBusy() || locked_ || !document_ || !id_) co_return;
    // The refund's id goes into the path: only a number may.
    if (!refundRow.is_null() && !detailJsonId(returnField(refundRow, "id"))) co_return;
    // The service of the shop the document was opened in: after a change of shop it refuses.
    std::shared_ptr<ReturnsService> service = container_.read(returnsServiceProvider);
    if (!service) co_return;
    const bool money = !currency.is_null() || !refundRow.is_null();
    // Moving money needs the refund right, cancelling the document the right of its own kind, such
    // as write_off. The value is kept for the second check after the dialog.
    const QString right = money ? u"refund"_s : returnText(returnField(*document_, "kind"));
    if (!returnAllowed(container_.read(currentCapabilitiesProvider), right)) co_return;

    // Only a reversal brings its own title; for the other two the dialog chooses.
    const std::optional<QString> title =
        refundRow.is_null() ? std::nullopt : std::optional<QString>(RS::refundReverse());
    // Currencies that have not loaded give an empty list, and the dialog still opens.
    const QList<Json> choices =
        returnCurrencyChoices(container_.read(shopCurrenciesProvider).valueOr(QList<CurrencyInfo>{}));
    // The page can be deleted during either wait below. Members may be used after a co_await only
    // once self has been checked.
    QPointer<ReturnDetailPage> self(this);
    auto asking = showReturnActionDialog(this, title, currency, choices);
    const std::optional<Json> body = co_await std::move(asking);
    // No body means that the dialog was closed without confirming. Nothing has been sent or
    // changed by then, so there is nothing to undo.
    if (!self || !body) co_return;
    // The rights, the shop or the page may have moved on while the dialog was open.
    if (isBusy() || locked_ || !document_) co_return;
    if (!returnAllowed(container_.read(currentCapabilitiesProvider), right)) co_return;

    // For document 5 the paths are /5/refunds/31/cancel for taking back refund 31, /5/refunds for
    // money back and /5/cancel for the document. The refund's id was checked at the top, so it can
    // be dereferenced.
    QString suffix = u'/' + QString::number(*id_);
    if (!refundRow.is_null())
        suffix += u"/refunds/"_s + QString::number(*detailJsonId(returnField(refundRow, "id"))) + u"/cancel"_s;
    else if (!currency.is_null())
        suffix += u"/refunds"_s;
    else
        suffix += u"/cancel"_s;

    // The lock is set before sending, as the outcome is unknown from here on, and only a success
    // or a clear refusal lifts it. acting_ keeps the lock box hidden until the answer is in.
    acting_ = true;
    locked_ = true;
    error_.reset();
    render();
    auto sending = service->mutateGuarded(suffix, *body);
    const ReturnResult<Json> result = co_await std::move(sending);
    if (!self) co_return;
    if (result.isSuccess()) {
        locked_ = false;
        reload();  // busy until the document is back
    } else {
        const ReturnError& error = result.error();
        error_ = returnErrorText(error);
        const std::optional<int> status = error.status();
        // 403 or 422 is a definite no, so the page unlocks. 408, 429, 503 and a missing status
        // leave open whether the change was made, and the lock stays unless error.refusal is set.
        const bool definite = status && *status >= 400 && *status <= 499 && *status != 408 && *status != 429;
        if (error.refusal || definite) locked_ = false;
    }
    // After a success reload() has already set loading_, so isBusy() stays true without a gap
    // between the change and the load.
    acting_ = false;
    render();
}

void ReturnDetailPage::openLinked(qint64 requestId) {
    // The request opens above this page, which stays alive below. reload() runs on closing
    // whatever the result, since the document may have changed meanwhile.
    if (isBusy()) return;
    const ResultPromise closed = container_.read(navigatorProvider).pushForResult(ReturnsRoutes::linked(requestId));
    spawn(detailAwaitClose(closed), this, [this] { reload(); });
}

void ReturnDetailPage::centredText(QVBoxLayout* column, const QString& text, const QString& name) {
    // The label goes into content_, so render() must have created that first.
    QLabel* label = wrappedTextLabel(u"secondaryBody"_s, content_);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
    column->addSpacing(32);
    column->addWidget(label);
}

// Draws from the fields alone and sends no request, so it has to be called after a change to any
// field it reads.
void ReturnDetailPage::render() {
    const bool busy = isBusy();
    header_->setTitle(RS::history() + u" #"_s + (id_ ? QString::number(*id_) : QString()));
    // Without a handler the header hides its arrow, so a busy page cannot be left that way.
    header_->setOnBack(busy ? std::function<void()>() : [this] { leave(); });
    progress_->setVisible(busy);
    errorBox_->setVisible(error_.has_value());
    errorBox_->setMessage(error_.value_or(QString()));
    // The retry only loads the document again. It would not settle a change with an unknown
    // outcome, so it is hidden while locked.
    if (errorBox_->retryButton()) errorBox_->retryButton()->setVisible(!busy && !locked_);
    lockBox_->setVisible(locked_ && !busy);
    lockText_->setText(RS::uncertain());
    historyButton_->setText(RS::history());

    // Built afresh: the old content goes later, so a button that is handling its click survives.
    if (content_) {
        // Deletion waits for the event loop; hiding at once keeps the old and the new content from
        // showing together.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(body_);
    content_->setObjectName(u"returnDetailContent"_s);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    bodyColumn_->addWidget(content_);
    // The first case that holds wins, so a document loaded earlier gives way once a reload finds
    // no service. If none holds, as before the first answer, the body stays empty.
    if (!id_)
        centredText(column, RS::empty(), u"returnDetailEmpty"_s);
    else if (noService_)
        centredText(column, RS::noPermission(), u"returnDetailNoPermission"_s);
    else if (document_)
        renderDocument(column, *document_);
}

void ReturnDetailPage::renderDocument(QVBoxLayout* column, const Json& doc) {
    const bool busy = isBusy();
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const QString kind = returnText(returnField(doc, "kind"));
    const bool mayKind = returnAllowed(caps, kind);
    const bool mayRefund = returnAllowed(caps, u"refund");
    // Either right is enough to see the document; the actions below still ask for their own.
    if (!mayKind && !mayRefund) {
        centredText(column, RS::noPermission(), u"returnDetailNoPermission"_s);
        return;
    }
    // Changes need the exact status "posted". The other flag only picks the chip's text and
    // colour.
    const bool posted = detailTextOf(doc, "status") == u"posted"_s;
    const bool cancelled = detailTextOf(doc, "status") == u"cancelled"_s;
    const Json& linkedValue = returnField(doc, "linked_proposal_id");
    // Any text or number that is not blank counts as a link and turns the actions off, even if it
    // is no readable id; only the button that opens the request needs one.
    const bool linked = detailPresent(doc, "linked_proposal_id");
    const ThemeColors& colors = AppTheme::colors();

    auto* card = new CardFrame(content_);
    card->setObjectName(u"returnDetailCard"_s);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    QLabel* kindLabel = wrappedTextLabel(u"dialogTitle"_s, card);
    kindLabel->setObjectName(u"returnDetailKind"_s);
    kindLabel->setText(RS::kindLabel(kind));
    head->addWidget(kindLabel, 1);
    auto* chip = new StatusChip(cancelled ? RS::reversed() : RS::posted(),
                                cancelled ? colors.error : ReturnColorScheme::current().secondary, std::nullopt, card);
    chip->setObjectName(u"returnDetailStatus"_s);
    head->addWidget(chip, 0, Qt::AlignTop);
    card->body()->addLayout(head);
    if (detailPresent(doc, "created_at")) {
        QLabel* date = returnDetail(formatReturnDate(returnField(doc, "created_at")), card);
        date->setObjectName(u"returnDetailDate"_s);
        card->body()->addWidget(date);
    }
    if (const std::optional<QString> reason = detailTextOf(doc, "reason")) {
        QLabel* line = wrappedTextLabel(u"body"_s, card);
        line->setObjectName(u"returnDetailReason"_s);
        line->setText(RS::reason() + u": "_s + *reason);
        card->body()->addWidget(line);
    }
    auto* summary = new ReturnSummary(doc, false, card);
    summary->setObjectName(u"returnDetailSummary"_s);
    card->body()->addWidget(summary);
    column->addWidget(card);

    const QList<Json> refunds = returnRows(returnField(doc, "refunds"));
    // Starts as true, so a document without refunds can be cancelled. One active refund makes it
    // false for good.
    bool allCancelled = true;
    for (const Json& refund : refunds) {
        const bool refundCancelled = detailRefundCancelled(refund);
        allCancelled = allCancelled && refundCancelled;
        auto* row = new CardFrame(content_);
        row->setObjectName(u"returnDetailRefund"_s);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        auto* icon = new IconWidget(
            detailPaymentsGlyph, 24,
            [refundCancelled] {
                return refundCancelled ? AppTheme::colors().secondaryText : AppTheme::colors().primary;
            },
            row);
        line->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = wrappedTextLabel(u"heading"_s, row);
        title->setObjectName(u"returnDetailRefundTitle"_s);
        title->setText(detailRefundTitle(doc, refund));
        texts->addWidget(title);
        QLabel* subtitle = returnDetail(detailRefundSubtitle(refund), row);
        subtitle->setObjectName(u"returnDetailRefundSubtitle"_s);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        // act() puts this id into the path, so a refund without a readable one gets no button.
        // While locked the button stays but is disabled, whereas the refund and cancel buttons
        // further down are left out.
        if (!refundCancelled && posted && !linked && mayRefund && detailJsonId(returnField(refund, "id"))) {
            QToolButton* undo = iconButton(icons::undo, u"returnDetailRefundUndo"_s, row);
            undo->setToolTip(RS::refundReverse());
            undo->setEnabled(!busy && !locked_);
            // The row is copied into the handler, because the next load may replace the document
            // it came from.
            connect(undo, &QToolButton::clicked, this, [this, refund] { cancelRefund(refund); });
            line->addWidget(undo, 0, Qt::AlignVCenter);
        }
        row->body()->addLayout(line);
        column->addWidget(row);
    }

    if (linked) {
        NoteBox* note = NoteBox::text(RS::linkedConsent(), colors.primary, icons::info, content_);
        note->setObjectName(u"returnDetailLinkedNote"_s);
        column->addWidget(note);
        auto* open = new AppButton(RS::linkedInbox(), AppButton::Variant::Text, content_);
        open->setObjectName(u"returnDetailLinked"_s);
        // 4 and "4" both open request 4; with an unreadable id the button is shown but disabled.
        const std::optional<qint64> requestId = detailJsonId(linkedValue);
        open->setEnabled(!busy && requestId.has_value());
        if (requestId) connect(open, &QPushButton::clicked, this, [this, id = *requestId] { openLinked(id); });
        column->addWidget(open, 0, Qt::AlignLeft);
    }

    // During a plain load the actions below stay visible but disabled. While a change runs locked_
    // is set as well, so they disappear.
    if (!posted || linked || locked_) return;
    if (mayRefund && kind != u"write_off") {
        const QList<Json> totals = returnRows(returnField(doc, "totals"));
        NoteBox* note = NoteBox::text(RS::refundNote(), colors.primary, icons::info, content_);
        note->setObjectName(u"returnDetailRefundNote"_s);
        column->addWidget(note);
        // Wraps onto more rows when a document holds many currencies.
        auto* buttons = new FlowLayout(nullptr, 8, 8);
        // One button for each totals row, refunding in that row's currency. The handler keeps its
        // own copy of the row.
        for (const Json& total : totals) {
            auto* button =
                new AppButton(u' ' + RS::refund() + u" · "_s + detailTextOf(total, "currency_code").value_or(u"—"_s),
                              AppButton::Variant::Outlined, content_);
            button->setObjectName(u"returnDetailRefundButton"_s);
            button->setIcon(glyphIcon(detailPaymentsGlyph, colors.primary, 18));
            button->setEnabled(!busy);
            connect(button, &QPushButton::clicked, this, [this, total] { refund(total); });
            buttons->addWidget(button);
        }
        column->addLayout(buttons);
    }
    // Active refunds have to be taken back first: with refund 31 cancelled and 32 still active,
    // the button is missing.
    if (mayKind && allCancelled) {
        // The space keeps the glyph off the label: the style sets them edge to edge.
        auto* cancel = new AppButton(u' ' + RS::reverse(), AppButton::Variant::Text, content_);
        cancel->setObjectName(u"returnDetailCancel"_s);
        cancel->setIcon(glyphIcon(icons::undo, colors.error, 18));
        setTone(cancel, u"destructive"_s);
        cancel->setEnabled(!busy);
        connect(cancel, &QPushButton::clicked, this, [this] { cancelDocument(); });
        column->addWidget(cancel, 0, Qt::AlignLeft);
    }
}
