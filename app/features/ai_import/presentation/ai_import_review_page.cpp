/*
 * Shows one import draft from loading to result and lets the user read, correct and confirm it.
 * The state lives in the notifier for the draft's id; each change runs render, which sets the
 * title, chooses the body by the draft's status and updates the bar with price and action. User
 * actions go to the notifier and return as a new state, so the page keeps no copy of the draft.
 * One-time happenings arrive as events inside the state and are handled after the render, as
 * messages, a dialog or the refresh of other lists.
 */
#include "features/ai_import/presentation/ai_import_review_page.h"

#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/ai_import/ai_import_texts.h"
#include "features/ai_import/presentation/ai_import_result_panel.h"
#include "features/ai_import/presentation/ai_import_review_table.h"
#include "features/ai_import/presentation/ai_row_edit_dialog.h"
#include "features/ai_support/ai_support_feature.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/page_fold.h"
#include "shared/widgets/spinner.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {

constexpr char16_t aiPageSparkle = 0xe65f;
constexpr char16_t aiPageTimerOff = 0xe426;

// Gives the reason why a ready draft cannot be confirmed, or an empty text. Missing rows are
// reported before a missing supplier. With kirim, a name of blanks counts as none, but a supplier
// id is enough. Other statuses return early, so a draft still waiting for extraction is never
// blocked here.
QString aiPageBlocking(const AiImportDraft& d) {
    if (d.status != AiDraftStatus::ready) return {};
    if (d.summary.create + d.summary.update == 0) return texts::noRows();
    if (d.target == u"products" && d.options.stockMode == u"kirim"_s &&
        d.options.supplierName.value_or(QString()).trimmed().isEmpty() && !d.options.supplierId)
        return texts::needSupplier();
    return {};
}

// Empty without a draft or a quote; callers use that to hide the price or to ask without one.
QString aiPageQuote(const std::optional<AiImportDraft>& d) {
    if (!d || !d->quote) return {};
    return ai_support::describeAiCharge(*d->quote);
}

}  // namespace

AiImportReviewPage::AiImportReviewPage(ProviderContainer& container, QString draftId, QWidget* parent)
    : QWidget(parent), container_(container), draftId_(std::move(draftId)) {
    setObjectName(u"aiImportReviewPage"_s);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 16, 24, 16);
    root->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    QToolButton* back = iconButton(icons::arrowBack, u"backButton"_s, this);
    back->setToolTip(texts::backToChat());
    connect(back, &QToolButton::clicked, this, &AiImportReviewPage::close);
    header->addWidget(back, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    title_ = plainLabel(u"pageTitle"_s, this);
    fileName_ = new ElidedLabel(this);
    fileName_->setProperty("role", u"hint"_s);
    titles->addWidget(title_);
    titles->addWidget(fileName_);
    header->addLayout(titles, 1);
    root->addLayout(header);

    auto* card = new CardFrame(this);
    card_ = card;
    cardBox_ = card->body();
    root->addWidget(card_, 1);

    bar_ = new QWidget(this);
    bar_->setObjectName(u"aiImportBar"_s);
    auto* bar = new QHBoxLayout(bar_);
    bar->setContentsMargins(4, 0, 4, 0);
    auto* left = new QVBoxLayout();
    left->setSpacing(2);
    price_ = plainLabel(u"caption"_s, bar_, true);
    setTone(price_, u"secondary"_s);
    blocking_ = plainLabel(u"body"_s, bar_, true);
    left->addWidget(price_);
    left->addWidget(blocking_);
    bar->addLayout(left, 1);
    action_ = new AppButton(AppButton::Variant::Filled, bar_);
    action_->setObjectName(u"aiImportAction"_s);
    action_->setMinimumWidth(160);
    bar->addWidget(action_, 0, Qt::AlignVCenter);
    root->addWidget(bar_);
    // On a short window the title is lower with the file's name beside it, and the margins thin,
    // so that the rows keep their room.
    new PageFold(this, [this, root, titles, card](bool folded) {
        root->setContentsMargins(folded ? 16 : 24, folded ? 8 : 16, folded ? 16 : 24, folded ? 8 : 16);
        root->setSpacing(folded ? 6 : 12);
        titles->setDirection(folded ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        titles->setSpacing(folded ? 12 : 2);
        // Side by side, the file name sits at the bottom of the row and takes the spare width next
        // to the title; stacked, both settings are cleared again.
        titles->setAlignment(fileName_, folded ? Qt::AlignBottom : Qt::Alignment());
        titles->setStretchFactor(fileName_, folded ? 1 : 0);
        title_->setProperty("role", folded ? u"title"_s : u"pageTitle"_s);
        // Qt does not apply a style sheet again when a dynamic property changes, so the title
        // would keep its old look without this.
        repolish(title_);
        card->setPadding(folded ? 8 : 16);
    });
    // The state is read at the moment of the click, because the same button extracts or confirms
    // depending on the draft's status. A click during a running submission is dropped.
    connect(action_, &AppButton::clicked, this, [this] {
        const AiImportReviewState s = current();
        if (!s.draft || s.isSubmitting) return;
        if (s.draft->status == AiDraftStatus::needsExtraction)
            spawn(extract(), this);
        else
            spawn(notifier().confirm(), this);
    });

    // An event can stay in the state over several changes, so it is compared with the last one
    // handled. lastEvent_ is set before onEvent, so that a state change caused by the handling
    // does not run the same event again.
    subs_ += container_.listen(aiImportReviewProvider(draftId_), [this](const AiImportReviewState& s) {
        render();
        if (s.event && s.event != lastEvent_) {
            lastEvent_ = s.event;
            onEvent(*s.event, s.draft);
        }
    });
    // An event already in the state when the page opens counts as seen; otherwise reopening a
    // draft could repeat an old message.
    lastEvent_ = current().event;
    render();
}

AiImportReviewPage::~AiImportReviewPage() = default;

AiImportReviewNotifier& AiImportReviewPage::notifier() const {
    return container_.notifier(aiImportReviewProvider(draftId_));
}

AiImportReviewState AiImportReviewPage::current() const { return container_.read(aiImportReviewProvider(draftId_)); }

// The same label carries the blocking reason and the saving notice. renderBar gives them different
// tones, and the tone tells here which of the two is shown.
QString AiImportReviewPage::blockingText() const {
    return blocking_->isHidden() || blocking_->property("tone").toString() != u"uncertain" ? QString()
                                                                                           : blocking_->text();
}

QString AiImportReviewPage::statusLine() const { return blocking_->isHidden() ? QString() : blocking_->text(); }

// Empty for the review and the result, which have no message label, and also while loading, where
// the spinner stands without a text.
QString AiImportReviewPage::bodyMessage() const { return message_ ? message_->text() : QString(); }

// Falls back to UZS when no shop is selected, or when its currency or code is missing or empty.
QString AiImportReviewPage::currency() const {
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    if (shop && shop->currency && shop->currency->code && !shop->currency->code->isEmpty())
        return *shop->currency->code;
    return u"UZS"_s;
}

void AiImportReviewPage::render() {
    const AiImportReviewState s = current();
    title_->setText(texts::title(s.draft ? s.draft->target : QString()));
    fileName_->setText(s.draft ? s.draft->fileName : QString());
    fileName_->setVisible(s.draft && !s.draft->fileName.isEmpty());
    renderBody(s);
    renderBar(s);
}

// Reduces the state to one kind, then rebuilds the body only if that kind is new. A rebuild
// discards all widgets in the card, so the common case of a changed draft in the same kind must
// not reach it.
void AiImportReviewPage::renderBody(const AiImportReviewState& s) {
    const QDateTime now = container_.clock().now();
    // The order of the tests decides. A finished draft shows its result even after its expiry,
    // while expiry comes before failed, extracting and confirming. A load answered with 404 or 410
    // is shown as expired too, since trying again would not help.
    QString kind;
    if (!s.draft) {
        if (!s.loadFailure)
            kind = u"loading"_s;
        else if (s.loadFailure->statusCode == 404 || s.loadFailure->statusCode == 410)
            kind = u"expired"_s;
        else
            kind = u"loadError"_s;
    } else if (s.draft->status == AiDraftStatus::done) {
        kind = u"done"_s;
    } else if (s.draft->isExpired(now)) {
        kind = u"expired"_s;
    } else if (s.draft->status == AiDraftStatus::failed) {
        kind = u"failed"_s;
    } else if (s.draft->status == AiDraftStatus::extracting) {
        kind = u"extracting"_s;
    } else if (s.draft->status == AiDraftStatus::confirming) {
        kind = u"confirming"_s;
    } else {
        // Takes what is left, among them ready drafts and those still waiting for extraction.
        kind = u"review"_s;
    }
    bodyKind_ = kind;
    // The failure's message is part of the key, so a second failure with another text replaces the
    // body, while an equal one keeps it.
    const QString key = kind == u"loadError" ? kind + s.loadFailure->message.value_or(QString()) : kind;
    if (key == bodyKey_) {
        // The table stays and only receives the new draft. It can be edited only while the draft
        // is ready and nothing is being submitted.
        if (review_ && s.draft)
            review_->setDraft(*s.draft, s.draft->status == AiDraftStatus::ready && !s.isSubmitting, currency());
        return;
    }
    bodyKey_ = key;
    // The result, the table and the message are children of this widget and die with it, so their
    // pointers are cleared at once; the accessors and the next render test them for null.
    delete bodyContent_;
    result_ = nullptr;
    review_ = nullptr;
    message_ = nullptr;
    bodyContent_ = new QWidget(card_);
    cardBox_->addWidget(bodyContent_);
    auto* outer = new QVBoxLayout(bodyContent_);
    outer->setContentsMargins(0, 0, 0, 0);

    if (kind == u"review") {
        review_ = new AiImportReviewTable([this](const QString& k, const Json& v) { notifier().setOption(k, v); },
                                          [this](const AiImportRow& row) { editRow(row); }, bodyContent_);
        outer->addWidget(review_);
        // A new table has no draft yet, and the branch above that passes one on has been skipped
        // in this run.
        review_->setDraft(*s.draft, s.draft->status == AiDraftStatus::ready && !s.isSubmitting, currency());
        return;
    }

    // A centred, scrolling message or the result panel.
    auto* scroll = new QScrollArea(bodyContent_);
    scroll->setProperty("role", u"clearScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* inner = new QWidget(scroll);
    auto* centre = new QVBoxLayout(inner);
    centre->addStretch(1);
    auto* across = new QHBoxLayout();
    across->addStretch(1);
    auto* column = new QWidget(inner);
    // 520 matches the maximum width of the result panel; the messages are kept narrower.
    column->setMaximumWidth(kind == u"done" ? 520 : 480);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    // With stretches of 1, 100 and 1 the column takes nearly all the width until it reaches its
    // maximum, and the two sides then share the rest. With 1000 pixels and a maximum of 480, about
    // 260 remain on each side.
    across->addWidget(column, 100);
    across->addStretch(1);
    centre->addLayout(across);
    centre->addStretch(1);
    scroll->setWidget(inner);

    // Puts a spinner or an icon above an optional text. The glyph is ignored when busy, which is
    // why those calls pass 0.
    auto message = [&](char16_t glyph, bool busy, const QString& text) {
        if (busy)
            box->addWidget(new Spinner(40, 4, {}, column), 0, Qt::AlignHCenter);
        else
            box->addWidget(new IconWidget(
                               glyph, 56, [] { return AppTheme::colors().hint; }, column),
                           0, Qt::AlignHCenter);
        if (text.isEmpty()) return;
        message_ = wrappedTextLabel(u"body"_s, column);
        message_->setAlignment(Qt::AlignHCenter);
        message_->setText(text);
        message_->setMinimumWidth(320);
        box->addWidget(message_);
    };
    // The buttons belong to the column, so they disappear with the body and need no cleaning up.
    auto action = [&](const QString& text, AppButton::Variant variant, auto slot) {
        auto* b = new AppButton(text, variant, column);
        b->setMinimumWidth(220);
        connect(b, &AppButton::clicked, this, slot);
        box->addWidget(b, 0, Qt::AlignHCenter);
    };
    if (kind == u"loading") {
        message(0, true, {});
    } else if (kind == u"expired") {
        message(aiPageTimerOff, false, texts::expired());
        action(texts::backToChat(), AppButton::Variant::Filled, [this] { close(); });
    } else if (kind == u"loadError") {
        message(icons::cloudOff, false, s.loadFailure->message.value_or(texts::loadFailed()));
        action(texts::tryAgain(), AppButton::Variant::Filled, [this] { spawn(notifier().load(), this); });
        action(texts::backToChat(), AppButton::Variant::Outlined, [this] { close(); });
    } else if (kind == u"done") {
        // Copied because the handler runs long after the state passed to this method is gone.
        const QString target = s.draft->target;
        // A finished draft without a result gets a default outcome, so the panel can still be
        // built and closed.
        result_ = new AiImportResultPanel(s.draft->result.value_or(AiImportOutcome{}), column);
        connect(result_, &AiImportResultPanel::openRequested, this, [this, target] { openTarget(target); });
        connect(result_, &AiImportResultPanel::closeRequested, this, &AiImportReviewPage::close);
        box->addWidget(result_);
    } else if (kind == u"failed") {
        message(icons::error, false, s.draft->error.value_or(texts::importFailed()));
        action(texts::backToChat(), AppButton::Variant::Filled, [this] { close(); });
    } else if (kind == u"extracting") {
        message(0, true, texts::extracting());
    } else if (kind == u"confirming") {
        message(0, true, texts::confirming());
    }
}

// The bar belongs to the two statuses that wait for the user, and only before expiry. When it is
// hidden its labels keep their old content, which is why statusLine and blockingText test the
// label and not just its text.
void AiImportReviewPage::renderBar(const AiImportReviewState& s) {
    const bool shown = s.draft && !s.draft->isExpired(container_.clock().now()) &&
                       (s.draft->status == AiDraftStatus::ready || s.draft->status == AiDraftStatus::needsExtraction);
    bar_->setVisible(shown);
    if (!shown) return;
    const AiImportDraft& d = *s.draft;
    const QString quote = aiPageQuote(d);
    price_->setVisible(!quote.isEmpty());
    price_->setText(texts::price() + quote);
    const QString blocking = aiPageBlocking(d);
    // One label for two purposes: a blocking reason wins over the saving notice, and with neither
    // the label is hidden.
    blocking_->setVisible(!blocking.isEmpty() || s.isSaving);
    blocking_->setText(blocking.isEmpty() ? texts::saving() : blocking);
    setTone(blocking_, blocking.isEmpty() ? u"secondary"_s : u"uncertain"_s);
    const bool reading = d.status == AiDraftStatus::needsExtraction;
    action_->setText(reading ? texts::extractButton() : texts::confirmButton());
    action_->setIcon(glyphIcon(reading ? aiPageSparkle : icons::check, Qt::white, 18));
    action_->setBusy(s.isSubmitting);
    // A blocking reason disables the button as well, so the text beside it explains why it cannot
    // be pressed.
    action_->setEnabled(!s.isSubmitting && blocking.isEmpty());
}

void AiImportReviewPage::onEvent(const AiImportEvent& event, const std::optional<AiImportDraft>& draft) {
    switch (event.kind) {
    case AiImportEventKind::stale: showSuccess(this, texts::stale()); break;
    // The draft comes from the same state as the event, so the message names the price that the
    // state now holds.
    case AiImportEventKind::priceChanged: showSuccess(this, texts::priceChanged() + aiPageQuote(draft)); break;
    case AiImportEventKind::insufficientBalance: {
        // Without an overlay host there is nowhere to show the dialog, and the event passes
        // silently.
        OverlayHost* host = OverlayHost::of(this);
        if (!host) break;
        auto* content = new QWidget;
        content->setObjectName(u"aiImportFundsDialog"_s);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        QLabel* text = plainLabel(u"body"_s, content, true);
        text->setText(event.message.value_or(texts::insufficientBalance()));
        column->addWidget(text);
        auto* closeButton = new AppButton(texts::close(), AppButton::Variant::Text, content);
        closeButton->setObjectName(u"closeButton"_s);
        column->addWidget(closeButton, 0, Qt::AlignRight);
        // The guarded pointer covers a dialog that is closed and deleted in some other way before
        // the button's handler runs.
        QPointer<OverlayDialog> dialog = host->open(content, {.dismissible = true});
        connect(closeButton, &AppButton::clicked, content, [dialog] {
            if (dialog) dialog->done(true);
        });
        break;
    }
    // Both failures prefer the message of the event; they differ only in the text used when there
    // is none.
    case AiImportEventKind::saveFailed: showError(this, event.message.value_or(texts::saveFailed())); break;
    case AiImportEventKind::error: showError(this, event.message.value_or(texts::importFailed())); break;
    case AiImportEventKind::done: {
        // The import has changed data that other pages may hold. Clients refresh the client lists,
        // while products and prices refresh what a stock move would.
        const QString target = draft ? draft->target : QString();
        if (target == u"clients")
            invalidateClientLists(container_);
        else if (target == u"products" || target == u"prices")
            invalidateAfterStockMove(container_);
        break;
    }
    }
}

// Asks before extracting and names the price when there is a quote. A refusal ends here without a
// call to the notifier.
QCoro::Task<void> AiImportReviewPage::extract() {
    // The page can be destroyed while the question is open. After the wait, self must be tested
    // before any member is used; nothing of the page is touched after the second wait, so one test
    // is enough.
    QPointer<AiImportReviewPage> self(this);
    const QString quote = aiPageQuote(current().draft);
    const QString question = quote.isEmpty() ? texts::extractNoQuote() : texts::extractQuestion(quote);
    QCoro::Task<bool> asked = confirm(this, texts::extractTitle(), question, texts::extractConfirmLabel());
    const bool yes = co_await std::move(asked);
    if (!self || !yes) co_return;
    QCoro::Task<void> run = notifier().extract();
    co_await std::move(run);
}

void AiImportReviewPage::editRow(const AiImportRow& row) {
    const AiImportReviewState s = current();
    if (!s.draft) return;
    QPointer<AiImportReviewPage> self(this);
    // The index is copied because the row is only a reference and may be gone when the dialog
    // answers. The notifier finds the row by this index, and the guarded pointer drops an answer
    // that arrives after the page has closed.
    const qint64 index = row.index;
    openAiRowEditDialog(this, row, s.draft->columns,
                        [self, index](std::shared_ptr<const Json> fields, std::optional<bool> skip) {
                            if (self) self->notifier().editRow(index, std::move(fields), skip);
                        });
}

// Goes back if there is a page to return to. When the review is the first page in the navigator,
// it leads to /ai-support instead.
void AiImportReviewPage::close() {
    Navigator& nav = container_.read(navigatorProvider);
    if (nav.canPop())
        nav.pop();
    else
        nav.go(u"/ai-support"_s);
}

// A target without a page of its own here, such as suppliers, simply closes the review.
void AiImportReviewPage::openTarget(const QString& target) {
    Navigator& nav = container_.read(navigatorProvider);
    if (target == u"clients")
        nav.go(u"/clients"_s);
    else if (target == u"products" || target == u"prices")
        nav.go(u"/sklad"_s);
    else
        close();
}

void AiImportReviewPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The review sets its own texts again; the messages are built in the language.
        if (bodyKind_ != u"review") bodyKey_.clear();
        // For an expired draft the kind and the old key are both "expired", so renderBody would
        // return early and keep the old texts; with the key cleared it builds the body again. The
        // title and the bar are set anew in either case.
        render();
    }
    QWidget::changeEvent(event);
}

}  // namespace ai_import
