/*
 * Shows the Telegram messages recorded for one client and lets the user write to that client or
 * invite them to the bot. TelegramActions and TelegramHistoryView hold no loaded state of their
 * own beyond a copy of the list: both read providers keyed by the client id, listen to them and
 * redraw in render(), so an invalidate() is what makes new data appear. The main button runs
 * openClientTelegram(), which picks the send or the invite dialog and afterwards invalidates what
 * that dialog may have changed. A click on a history row opens TelegramDetailsDialog, which draws
 * the text through TelegramMessageText. The free functions at the top turn a stored item into the
 * strings and status labels that the list and the dialog share.
 */
#include "features/client_profile/presentation/telegram_tab.h"

#include "core/config/env.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_texts.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

// The default value sets nothing up. openClientTelegram() tests the callable it is about to use,
// so a container may override just one of the two.
const Provider<TelegramDialogs> telegramDialogsProvider([](Ref) { return TelegramDialogs{}; });
const Provider<QString> clientBotHandleProvider([](Ref) { return Env::clientBotHandle(); });

// Takes out whatever stands between < and the next >, whether or not the tag is closed: "<b>open"
// becomes "open". The pattern needs at least one character inside, so "<>" stays, and since [^>]
// also matches line breaks a tag may run over two lines.
QString telegramPlainText(const QString& text) {
    // Static, so the pattern is built once and not again for each row of the list.
    static const QRegularExpression tag(u"<[^>]+>"_s);
    QString out = text;
    return out.remove(tag);
}

// A template title that is more than blanks wins over the type and is returned with its own
// spaces, so " Eslatma" keeps the leading one. Trimming is used for the test alone.
QString telegramTitle(const TelegramHistoryItem& item) {
    const std::optional<QString> title = item.templateTitle();
    if (title && !title->trimmed().isEmpty()) return *title;
    const QString type = item.templateType();
    if (type == u"debt") return l10n::tr(u"Долг", u"Qarz");
    if (type == u"repayment") return l10n::tr(u"Оплата", u"Toʻlov");
    // An item without a type is titled like a custom message, so the word splitting below works on
    // a type that has text.
    if (type.isEmpty() || type == u"custom") return l10n::tr(u"Произвольное сообщение", u"Erkin xabar");
    // An unknown type is made readable from its own words. Empty pieces are kept, so
    // "debt_due__today" splits into "debt", "due", "" and "today" and comes back as "Debt Due
    // Today" with two spaces.
    QStringList pieces = QString(type).replace(u'_', u' ').split(u' ');
    for (QString& p : pieces)
        if (!p.isEmpty()) p[0] = p[0].toUpper();
    return pieces.join(u' ');
}

// Shared by the list's chip and the dialog's chip, so a message looks the same in both. The tests
// run from known values down to a default: an empty or unknown status is shown as scheduled and
// never as an error.
StatusLabel telegramStatusInfo(const QString& status) {
    if (status == u"sent" || status == u"delivered")
        return {l10n::tr(u"Отправлено", u"Jo'natildi"), AppColors::positive(), icons::checkCircle};
    if (status == u"failed")
        return {l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz"), AppColors::errorColor(), icons::warningFilled};
    if (status == u"cancelled") return {l10n::tr(u"Отменен", u"Bekor qilingan"), AppColors::muted(), icons::cancel};
    if (status == u"in_progress") return {l10n::tr(u"В процессе", u"Jarayonda"), AppColors::caution(), icons::refresh};
    return {l10n::tr(u"Запланировано", u"Rejalashtirilgan"), AppColors::caution(), icons::schedule};
}

// Works from what the providers hold at the moment of the click. Without a loaded client or a
// selected shop it returns silently, because the request needs both. A linked client takes the
// send branch and leaves at its co_return; an unlinked one falls through to the invite.
QCoro::Task<void> openClientTelegram(QWidget* context, ProviderContainer& container, qint64 clientId) {
    // The widget can be destroyed while a dialog is awaited. The QPointer then turns null, where a
    // plain pointer would be left dangling.
    QPointer<QWidget> caller(context);
    const AsyncValue<ClientInfo> info = container.read(clientInfoProvider(clientId));
    const std::optional<UserShop> shop = container.read(selectedShopProvider);
    if (!info.hasValue() || !shop) co_return;
    const TelegramDialogs dialogs = container.read(telegramDialogsProvider);
    const ClientInfo client = info.value();
    if (client.isTelegramLinked()) {
        if (!dialogs.send) co_return;
        const qint64 currency = container.read(effectiveCurrencyIdProvider(clientId));
        // The summary is a help and no condition: if it is not loaded, the request still goes out,
        // with the balance and debt fields as they were built and the currency set above.
        const AsyncValue<ClientSummary> summary =
            container.read(clientSummaryProvider(ClientCurrencyKey{clientId, currency}));
        TelegramSendRequest request;
        request.clientId = clientId;
        request.clientName = client.name.value_or(QString());
        request.phone = client.phone.value_or(QString());
        // Stands until a loaded summary brings a code of its own; an empty code there does not
        // replace it.
        request.currency = u"UZS"_s;
        if (const ClientSummary* s = summary.valueIf()) {
            request.clientBalance = s->leftBalance;
            request.debtAmount = s->totalDebts;
            if (s->currencyCode && !s->currencyCode->isEmpty()) request.currency = *s->currencyCode;
        }
        request.shopId = shop->id;
        // The name this client record carries for the shop goes first, an empty one counts as
        // missing, and the selected shop's name is the fallback.
        request.businessName =
            client.shopName && !client.shopName->isEmpty() ? *client.shopName : shop->name.value_or(QString());
        // The callable is held in this coroutine's frame. A lambda that is itself a coroutine
        // reads its captures from the closure object, which therefore has to live until the await
        // is over.
        const auto send = dialogs.send;
        const bool queued = co_await send(caller, request);
        // A dialog that reports false has added no message, so the history is reloaded just after
        // a true.
        if (queued) container.invalidate(telegramHistoryProvider(clientId));
        co_return;
    }
    if (!dialogs.invite) co_return;
    const auto invite = dialogs.invite;
    co_await invite(caller, clientId, shop->id);
    // The client may have joined the bot meanwhile.
    invalidateClientInfo(container, clientId);
}

// ---- actions

TelegramActions::TelegramActions(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The object names and the tone set here are what style sheets and tests can find the buttons
    // by; their visible texts come from render().
    refresh_ = iconButton(icons::refresh, u"telegramRefresh"_s, this);
    main_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    main_->setObjectName(u"telegramMain"_s);
    setTone(main_, u"telegramFill"_s);
    row->addWidget(refresh_);
    row->addWidget(main_);
    // Dropping the cached history is the whole refresh: a history view listening to the same key
    // redraws itself, without a link between the two widgets.
    connect(refresh_, &QToolButton::clicked, this,
            [this] { container_.invalidate(telegramHistoryProvider(clientId_)); });
    // The state needed by the coroutine is passed as arguments, so nothing depends on this lambda
    // after the click returns.
    connect(main_, &QPushButton::clicked, this,
            [this] { spawn(openClientTelegram(this, container_, clientId_), this); });
    // The listener covers later changes and the direct call below draws the first state. Both
    // buttons must exist by now, as render() uses them without a check.
    subscriptions_ += container_.listen(clientInfoProvider(clientId_), [this] { render(); });
    render();
}

TelegramActions::~TelegramActions() = default;

// Texts are set in render() and not in the constructor, so a language change needs no more than
// another render.
void TelegramActions::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

// Three states share one button: linked shows the send text, not linked shows the bot's handle,
// and not loaded yet shows the handle too, but disabled.
void TelegramActions::render() {
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    const AsyncValue<ClientInfo> info = container_.read(clientInfoProvider(clientId_));
    const bool linked = info.hasValue() && info.value().isTelegramLinked();
    if (linked) {
        main_->setText(l10n::tr(u"Отправить сообщение в Telegram", u"Telegram xabar yuborish"));
        main_->setIcon(glyphIcon(icons::send, Qt::white, 18));
    } else {
        main_->setText(container_.read(clientBotHandleProvider));
        main_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    }
    // openClientTelegram() would return at once without client data, so the button does not offer
    // the click until the data is there.
    main_->setEnabled(info.hasValue());
}

// ---- history

TelegramHistoryView::TelegramHistoryView(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    setObjectName(u"telegramHistory"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Three column specs match the three text cells filled in render(). The status is no cell: it
    // goes into the row's chip and takes the fourth header.
    card_ = new ColumnListCard({{3, true, 1, 14}, {3, false, 1, 14}, {5, true, 2, 13}}, 2, this);
    card_->list()->setObjectName(u"telegramHistoryList"_s);
    // Retry after an error goes through the same invalidate as the refresh button.
    card_->setRetry([this] { container_.invalidate(telegramHistoryProvider(clientId_)); });
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    QLabel* icon = plainLabel(u"hint"_s, empty);
    icon->setFont(theme::iconFont(48));
    // The icon is a character of the icon font, so the font set above and this text belong
    // together.
    icon->setText(QString(QChar(icons::send)));
    icon->setAlignment(Qt::AlignCenter);
    emptyText_ = plainLabel(u"hint"_s, empty, true);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(icon);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    card_->setEmptyWidget(empty);
    column->addWidget(card_);
    connect(card_, &ColumnListCard::rowActivated, this, [this](int row) {
        // Row numbers address items_ because render() builds the rows in the same order. The
        // bounds test matters when the list has been cleared by a reload or an error while a click
        // is still on its way.
        if (row >= 0 && row < items_.size()) openTelegramDetails(this, items_[row]);
    });
    subscriptions_ += container_.listen(telegramHistoryProvider(clientId_), [this] { render(); });
    render();
}

TelegramHistoryView::~TelegramHistoryView() = default;

void TelegramHistoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

void TelegramHistoryView::render() {
    // Headers and the empty text are set on each render, ahead of the data, so that a language
    // change reaches them in the loading and error states as well.
    card_->setHeaders({l10n::tr(u"Время", u"Sana"), l10n::tr(u"Тип", u"Turi"),
                       l10n::tr(u"Текст сообщения", u"Xabar matni"), l10n::tr(u"Статус", u"Holati")});
    emptyText_->setText(
        l10n::tr(u"Нет истории Telegram сообщений для этого клиента", u"Bu mijoz uchun Telegram xabarlar tarixi yo'q"));
    const AsyncValue<QList<TelegramHistoryItem>> value = container_.read(telegramHistoryProvider(clientId_));
    if (const QList<TelegramHistoryItem>* list = value.valueIf()) {
        // The items are kept beside the rows because a row holds ready strings, while the details
        // dialog needs the whole item.
        items_ = *list;
        QList<ColumnRow> rows;
        for (const TelegramHistoryItem& item : items_) {
            ColumnRow row;
            // The time of sending is preferred; a message not sent yet shows when it was created.
            row.cells << format::formatDateTime(item.sentAt() ? item.sentAt() : item.createdAt()) << telegramTitle(item)
                      << telegramPlainText(item.content());
            row.chip = telegramStatusInfo(item.status());
            rows << row;
        }
        // While a reload runs the earlier value is still there, so the old rows stay and the card
        // is told that they are being refreshed.
        card_->showRows(std::move(rows), value.isReloading());
    } else if (value.hasError()) {
        // Cleared together with the rows, so a row index can't open a message that is no longer
        // listed.
        items_.clear();
        card_->showError(value.error().message);
    } else {
        items_.clear();
        card_->showLoading();
    }
}

// ---- the message text

TelegramMessageText::TelegramMessageText(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setObjectName(u"telegramMessage"_s);
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    // Both scroll bars stay off because fitHeight() makes the widget as tall as its text; the
    // surrounding scroll area does the scrolling.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    viewport()->setAutoFillBackground(false);
    setProperty("role", u"bareText"_s);
    document()->setDocumentMargin(2);
    // Each insert moves the cursor to the end of what it added, so the spans follow one another in
    // order.
    QTextCursor cursor(document());
    for (const TelegramSpan& span : telegramSpans(text)) {
        QTextCharFormat f;
        // The normal weight is set explicitly, otherwise text after a bold span could take over
        // that span's format.
        f.setFontWeight(span.bold ? 700 : QFont::Normal);
        cursor.insertText(span.text, f);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fitHeight();
}

QString TelegramMessageText::shownText() const { return document()->toPlainText(); }

// Reads back from the document what was really drawn bold, using the same 700 as the constructor.
// Fragments end with their block, so a bold span "1\n2" gives two pieces, "1" and "2".
QStringList TelegramMessageText::boldPieces() const {
    QStringList out;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= 700) out << it.fragment().text();
    return out;
}

// A new width changes the line breaks and with them the height, so the fit is repeated after the
// base class has laid out the viewport.
void TelegramMessageText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    fitHeight();
}

void TelegramMessageText::fitHeight() {
    // Before the first layout the viewport has no useful width. 440 is assumed up to 40 pixels,
    // since wrapping at such a width would give an absurd height.
    document()->setTextWidth(viewport()->width() > 40 ? viewport()->width() : 440);
    const int frame = height() - viewport()->height();
    // Rounded up so the last line is not cut: a document 57.3 high with a frame of 0 gives 58.
    const int h = int(std::ceil(document()->size().height())) + std::max(0, frame);
    // Setting the height causes another resizeEvent() and so another call of this method. The test
    // ends that loop once the height fits.
    if (height() != h) setFixedHeight(h);
}

// ---- details

TelegramDetailsDialog::TelegramDetailsDialog(TelegramHistoryItem item, QWidget* parent)
    : DialogContent(parent), item_(std::move(item)) {
    setObjectName(u"telegramDetailsDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    QLabel* icon = plainLabel({}, this);
    icon->setFont(theme::iconFont(22));
    icon->setText(QString(QChar(icons::send)));
    setTone(icon, u"telegram"_s);
    QLabel* title = plainLabel(u"dialogTitle"_s, this);
    title->setText(telegramTitle(item_));
    const StatusLabel status = telegramStatusInfo(item_.status());
    head->addWidget(icon);
    head->addWidget(title, 1);
    head->addWidget(new StatusChip(status.label, status.color, status.icon, this));
    column->addLayout(head);
    // texts_ collects the shown strings in reading order, so texts() can answer without walking
    // the widgets.
    texts_ << title->text() << status.label;

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("role", u"clearScroll"_s);
    auto* inner = new QWidget(scroll);
    auto* body = new QVBoxLayout(inner);
    body->setContentsMargins(0, 0, 0, 0);
    // Adds a row and its "label: value" text in one step, which keeps texts_ equal to what is on
    // screen. The captures are references, so it is for use inside the constructor alone.
    const auto info = [&](const QString& label, const QString& value) {
        body->addWidget(new InfoRow(label, value, std::nullopt, inner));
        texts_ << label + u": "_s + value;
    };
    // The creation row is shown even without a date, as a dash; the planned and sent times and the
    // message id get a row just when they exist.
    info(l10n::tr(u"Создано", u"Yaratildi"), format::formatDateTime(item_.createdAt()));
    if (item_.scheduledAt())
        info(l10n::tr(u"Запланировано", u"Rejalashtirilgan"), format::formatDateTime(item_.scheduledAt()));
    if (item_.sentAt()) info(l10n::tr(u"Отправлено", u"Jo'natildi"), format::formatDateTime(item_.sentAt()));
    if (item_.messageId() && !item_.messageId()->isEmpty()) info(u"Message ID"_s, *item_.messageId());
    auto* box = new QFrame(inner);
    box->setObjectName(u"telegramBox"_s);
    box->setProperty("tint", u"telegram"_s);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 8, 10, 8);
    message_ = new TelegramMessageText(item_.content(), box);
    boxLayout->addWidget(message_);
    body->addSpacing(6);
    body->addWidget(box);
    if (const std::optional<QString> reason = item_.failureReason(); reason && !reason->isEmpty()) {
        const QString text = l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz") + u": "_s + *reason;
        body->addWidget(NoteBox::text(text, AppColors::errorColor(), icons::warningFilled, inner));
        texts_ << text;
    }
    body->addStretch(1);
    scroll->setWidget(inner);
    // Small content gets its full height and large content scrolls: a hint of 300 gives 304, a
    // hint of 600 is held at 460. The body has to be complete before its hint is read.
    scroll->setMinimumHeight(std::min(inner->sizeHint().height() + 4, 460));
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new AppButton(l10n::tr(u"Закрыть", u"Yopish"), AppButton::Variant::Filled, this);
    close->setObjectName(u"telegramClose"_s);
    connect(close, &QPushButton::clicked, this, [this] { closeDialog(); });
    buttons->addWidget(close);
    column->addLayout(buttons);
}

// Returns null when the widget has no overlay host. The host is looked up first, so no dialog is
// built that nobody would take over.
TelegramDetailsDialog* openTelegramDetails(QWidget* context, const TelegramHistoryItem& item) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new TelegramDetailsDialog(item);
    host->open(dialog, {.width = 520, .maxWidth = 520});
    return dialog;
}
