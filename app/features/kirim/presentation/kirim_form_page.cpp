/*
 * Puts the goods-receipt form on screen and carries the user's actions to the KirimFormController
 * it holds. The controller keeps the receipt; when it signals a change, render() reads it afresh
 * and sets the title, buttons, line rows and side cards from it. Row edits go back to the
 * controller by line key, while dialogs, scans, drafts and posting run as coroutines that check
 * the page is still there after each wait. shownRows_ remembers what the rows were last given, so
 * that a change touches just the rows it concerns. The widgets must be built before the first
 * retranslate(), restyle() and render(), since these use them without checks.
 */
#include "features/kirim/presentation/kirim_form_page.h"

#include "core/desktop/barcode_scanner_listener.h"
#include "core/desktop/scan_keystroke_history.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/presentation/kirim_form_cards.h"
#include "features/kirim/presentation/kirim_line_row.h"
#include "features/kirim/presentation/product_search_dialog.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kirim {

namespace {

// The owner's answer before the profit of goods already sold is counted anew.
QCoro::Task<bool> kfPageConfirmSoldEdit(QPointer<QWidget> context) {
    // The controller may ask this after the page is gone; with nobody to answer, the reply is no
    // and the sold goods keep their cost.
    if (!context) co_return false;
    const bool yes = co_await confirm(
        context, l10n::tr(u"Себестоимость изменится", u"Tan narxi o\u2018zgaradi"),
        l10n::tr(u"Товары, у которых меняется себестоимость, уже продавались. Прибыль по этим продажам "
                 u"пересчитается по новой цене. Продолжить?",
                 u"Tan narxi o\u2018zgarayotgan mahsulotlar allaqachon sotilgan. Shu sotuvlarning foydasi yangi narx "
                 u"bo\u2018yicha qayta hisoblanadi. Davom etasizmi?"),
        l10n::tr(u"Да, изменить", u"Ha, o\u2018zgartirish"));
    co_return yes;
}

// With the sideways scroll bar off and the content resized to the view, whatever is put in here
// has to fit the width it gets: a wider row would be cut off with no bar to reach the rest.
QScrollArea* kfPageScroll(QWidget* parent, const QString& name) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setProperty("role", u"clearScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

}  // namespace

KirimFormPage::KirimFormPage(ProviderContainer& container, KirimFormArgs args, QWidget* parent)
    : QWidget(parent), container_(container), form_(KirimFormController::create(container, std::move(args))) {
    setObjectName(u"kirimFormPage"_s);
    auto* column = new QVBoxLayout(this);
    // At the smallest window the lines card keeps just the width its row needs.
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    auto* body = new QHBoxLayout();
    body->setSpacing(12);
    body->addWidget(buildLinesCard(), 1);
    body->addWidget(buildSide());
    column->addLayout(body, 1);

    // The controller is shared and can outlive the page, so the callback holds a QPointer rather
    // than a bare this, which could be left dangling.
    form_->setSoldEditConfirm([page = QPointer<QWidget>(this)] { return kfPageConfirmSoldEdit(page); });
    connect(form_.get(), &KirimFormController::changed, this, [this] { render(); });

    ScannerOptions options;
    options.enabled = true;
    options.minLength = 4;
    options.maxKeyGapMs = 80;
    // The form takes scans also while a field is being typed into.
    options.ignoreWhileEditing = false;
    history_ = new ScanKeystrokeHistory(this);
    scanner_ = new BarcodeScannerListener(
        this, [this](const QString& code) { onScan(code); }, options);
    // These three calls come last: they fill in the texts, icons and state that the build
    // functions above left blank.
    retranslate();
    restyle();
    render();
}

// The rows' search callbacks hold the controller too, so destroying the page need not destroy it.
// Closing it here tells it that its page is gone, and render() does nothing on a closed form.
KirimFormPage::~KirimFormPage() { form_->close(); }

KirimLineRow* KirimFormPage::rowFor(const QString& lineKey) const { return rows_->rowFor(lineKey); }

QWidget* KirimFormPage::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    back_ = iconButton(icons::arrowBack, u"kirimBack"_s, header);
    connect(back_, &QToolButton::clicked, this, [this] { requestClose(); });
    row->addWidget(back_);
    title_ = plainLabel(u"headline"_s, header);
    title_->setObjectName(u"kirimFormTitle"_s);
    row->addWidget(title_);
    draftChip_ = new StatusChip({}, AppColors::muted(), std::nullopt, header);
    draftChip_->setObjectName(u"kirimDraftChip"_s);
    row->addWidget(draftChip_);
    scannerIcon_ = new IconWidget(
        icons::qrScanner, 22, [] { return AppColors::muted(); }, header);
    scannerIcon_->setObjectName(u"kirimScannerIcon"_s);
    row->addWidget(scannerIcon_);
    row->addStretch(1);
    return header;
}

QWidget* KirimFormPage::buildLinesCard() {
    auto* card = new CardFrame(this);
    card->setObjectName(u"kirimLinesCard"_s);
    QVBoxLayout* column = card->body();
    auto* head = new QHBoxLayout();
    head->setSpacing(8);
    linesTitle_ = plainLabel(u"heading"_s, card);
    linesTitle_->setObjectName(u"kirimLinesTitle"_s);
    head->addWidget(linesTitle_, 1);
    emptyLine_ = new AppButton(AppButton::Variant::Text, card);
    emptyLine_->setObjectName(u"kirimEmptyLine"_s);
    connect(emptyLine_, &QPushButton::clicked, this, [this] {
        form_->addEmptyLine();
        // The new line is there to be named.
        if (form_->lines().isEmpty()) return;
        // The new line is taken to be the last one. Its row is there only if the change has
        // already been rendered, hence the checks on both the row and its name field before the
        // focus moves.
        if (KirimLineRow* row = rows_->rowFor(form_->lines().last()->lineKey); row && row->nameField())
            row->nameField()->setFocus(Qt::OtherFocusReason);
    });
    head->addWidget(emptyLine_);
    addProduct_ = new AppButton(AppButton::Variant::Filled, card);
    addProduct_->setObjectName(u"kirimAddProduct"_s);
    connect(addProduct_, &QPushButton::clicked, this, [this] { spawn(addProductFlow(), this); });
    head->addWidget(addProduct_);
    column->addLayout(head);

    serviceNote_ = NoteBox::text({}, AppColors::info(), icons::info, card);
    serviceNote_->setObjectName(u"kirimServiceNote"_s);
    column->addWidget(serviceNote_);
    lineHeader_ = new KirimLineHeader(card);
    column->addWidget(lineHeader_);

    // Two pages in one place: the scrolled rows and the hint for an empty receipt. render() picks
    // between them by whether the form has lines.
    linesStack_ = new QStackedWidget(card);
    linesScroll_ = kfPageScroll(linesStack_, u"kirimLinesScroll"_s);
    // The rows keep their own height at the top; the room under them stays empty.
    auto* rowsHolder = new QWidget(linesScroll_);
    auto* rowsColumn = new QVBoxLayout(rowsHolder);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    rows_ = new KirimLineRowList(container_, rowsHolder);
    rowsColumn->addWidget(rows_);
    rowsColumn->addStretch(1);
    linesScroll_->setWidget(rowsHolder);
    linesStack_->addWidget(linesScroll_);
    empty_ = new EmptyState(icons::inbox, {}, {}, linesStack_);
    empty_->setObjectName(u"kirimLinesEmpty"_s);
    linesStack_->addWidget(empty_);
    column->addWidget(linesStack_, 1);
    return card;
}

// The side column has a fixed width, so the lines card takes up the changes in window width. Its
// four cards work on the same controller as the page; the summary card only signals that posting
// or a draft is wanted, and the page runs the flow, as it owns the messages and the navigation.
QWidget* KirimFormPage::buildSide() {
    sideScroll_ = kfPageScroll(this, u"kirimSide"_s);
    sideScroll_->setFixedWidth(sideWidth);
    sideScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* side = new QWidget(sideScroll_);
    side->setObjectName(u"kirimSideColumn"_s);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    supplier_ = new KirimSupplierCard(container_, form_, side);
    rate_ = new KirimRateCard(form_, side);
    payment_ = new KirimPaymentCard(form_, side);
    summary_ = new KirimSummaryCard(form_, side);
    for (QWidget* card : {static_cast<QWidget*>(supplier_), static_cast<QWidget*>(rate_),
                          static_cast<QWidget*>(payment_), static_cast<QWidget*>(summary_)})
        column->addWidget(card);
    column->addStretch(1);
    sideScroll_->setWidget(side);
    connect(summary_, &KirimSummaryCard::submitRequested, this, [this] { spawn(submitFlow(), this); });
    connect(summary_, &KirimSummaryCard::draftRequested, this, [this] { spawn(draftFlow(), this); });
    return sideScroll_;
}

void KirimFormPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the page is shown again, for instance after being hidden;
    // without this flag init() would run again over a form already being filled in.
    if (started_) return;
    // The rate, the flags and the draft of a scanned receipt are asked once the page is up.
    started_ = true;
    spawn(form_->init(), this);
}

void KirimFormPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The order matters little here, but both are needed: retranslate() sets the fixed texts,
        // and render() redoes those that depend on the form, such as the title with its number.
        retranslate();
        render();
    } else if (isThemeChange(event)) {
        restyle();
    }
}

// The icons are drawn in a given colour when they are made, so a theme change has to make them
// again.
void KirimFormPage::restyle() {
    emptyLine_->setIcon(glyphIcon(icons::editNote, AppColors::primaryColor(), 18));
    addProduct_->setIcon(glyphIcon(icons::add, QColor(Qt::white), 18));
}

void KirimFormPage::retranslate() {
    back_->setToolTip(l10n::tr(u"Назад", u"Orqaga"));
    scannerIcon_->setToolTip(
        l10n::tr(u"Можно добавлять товары USB-сканером", u"USB skaner bilan mahsulot qo\u2018shish mumkin"));
    emptyLine_->setText(l10n::tr(u"Пустая строка", u"Bo'sh qator"));
    addProduct_->setText(l10n::tr(u"Добавить товар", u"Mahsulot qo'shish"));
    // The cast is not checked: it relies on the note having been built by NoteBox::text(), whose
    // child is a label. Another kind of child would give a null pointer here.
    qobject_cast<QLabel*>(serviceNote_->child())
        ->setText(l10n::tr(u"Это накладная Bexlora: товар, количество и цена взяты из записи поставщика и не "
                           u"меняются.",
                           u"Bu Bexlora nakladnoyi: mahsulot, miqdor va narx ta'minotchi yozuvidan olingan va "
                           u"o'zgartirilmaydi."));
    empty_->setTitle(l10n::tr(u"Добавьте товары", u"Mahsulot qo'shing"));
    empty_->setMessage(l10n::tr(u"Выберите через поиск или отсканируйте штрих-код USB-сканером",
                                u"Qidiruvdan tanlang yoki USB skaner bilan shtrix-kodni o'qiting"));
}

void KirimFormPage::render() {
    const KirimFormController& f = *form_;
    if (f.isClosed()) return;
    // Worked out once per render and handed to both the payment and the summary card, so the two
    // show the same sums.
    const QList<KirimTotal> totals = f.totals();

    // A revision comes before the source: a form with group 15 is titled as a change of receipt
    // #15 even if its source is "ai_scan".
    if (const std::optional<qint64> group = f.args().revisionGroupId) {
        title_->setText(l10n::tr(u"Изменение прихода #", u"Kirimni tahrirlash #") + QString::number(*group));
    } else if (f.args().source == u"ai_scan") {
        title_->setText(l10n::tr(u"Проверка накладной", u"Nakladnoyni tekshirish"));
    } else if (f.args().source == u"qr_import") {
        title_->setText(l10n::tr(u"Накладная Bexlora", u"Bexlora nakladnoy"));
    } else {
        title_->setText(l10n::tr(u"Приёмка товаров", u"Mahsulot kirim qilish"));
    }
    draftChip_->setVisible(f.draftId().has_value());
    if (const std::optional<qint64> draft = f.draftId())
        draftChip_->setLabel(l10n::tr(u"Черновик #", u"Qoralama #") + QString::number(*draft));

    linesTitle_->setText(l10n::tr(u"Товары (", u"Mahsulotlar (") + QString::number(f.lines().size()) + u')');
    // A service receipt hides the two add buttons, as its lines are fixed for good; an unsettled
    // posting only disables them, as that state can pass.
    emptyLine_->setVisible(!f.serviceReceipt());
    addProduct_->setVisible(!f.serviceReceipt());
    emptyLine_->setEnabled(!f.postingUnsettled());
    addProduct_->setEnabled(!f.postingUnsettled());
    serviceNote_->setVisible(f.serviceReceipt());
    renderRows();
    linesStack_->setCurrentWidget(f.lines().isEmpty() ? static_cast<QWidget*>(empty_) : linesScroll_);

    supplier_->refresh();
    rate_->setVisible(f.fxAllowed() && f.anyUsd());
    // isVisibleTo() asks whether the card would show once the page does. isVisible() would be
    // false during the constructor's render, and the card would miss its first refresh.
    if (rate_->isVisibleTo(this)) rate_->refresh();
    payment_->setVisible(!f.openingStock());
    if (!f.openingStock()) payment_->refresh(totals);
    summary_->refresh(totals);
}

// Gathers what a row shows that comes from the form rather than from its line: rates, rights,
// decimals and its place. Two looks can then be compared to tell whether a row needs new inputs,
// so a new form-wide value shown in rows belongs here, or rows will not follow it.
KirimFormPage::RowLook KirimFormPage::lookOf(int index, const KirimLine& line) const {
    const KirimFormController& f = *form_;
    RowLook look;
    look.index = index;
    // While a lost create is looked for, or a lost posting waits to go again, the lines stay as
    // they were sent.
    const bool sent = f.settlingProduct() || f.postingUnsettled();
    look.locked = f.serviceReceipt() || sent;
    look.costEditable = f.costEditable();
    // A service receipt locks the line but may still leave the sale price open; only lines already
    // sent close both.
    look.saleEditable = f.saleEditable() && !sent;
    look.fx = f.fxFor(line);
    look.saleFx = f.saleFxFor(line);
    // Until the capabilities are known, choosing a sale currency is off.
    look.saleCurrencyAllowed = f.capabilities() && f.capabilities()->saleCurrency();
    look.costDecimals = f.decimalsOf(f.currencyOf(line));
    look.saleDecimals = f.decimalsOf(f.saleCurrencyOf(line));
    return look;
}

// Turns a look and its line into what a row takes. The callbacks keep the line's key and not its
// index, because removing a line shifts the indexes after it while the keys stay.
KirimLineRowInputs KirimFormPage::inputsOf(int index, const KirimFormController::LinePtr& line, const RowLook& look) {
    KirimLineRowInputs in;
    in.index = index;
    in.line = line;
    in.locked = look.locked;
    in.costEditable = look.costEditable;
    in.saleEditable = look.saleEditable;
    in.fx = look.fx;
    in.saleFx = look.saleFx;
    in.saleCurrencyAllowed = look.saleCurrencyAllowed;
    in.costDecimals = look.costDecimals;
    in.saleDecimals = look.saleDecimals;
    // The search holds the controller itself, so a query still running when the page goes has a
    // live object to finish on.
    const std::shared_ptr<KirimFormController> form = form_;
    in.search = [form](QString query) { return form->searchProducts(std::move(query)); };
    const QString key = line->lineKey;
    in.onChanged = [this, key] { rowChanged(key); };
    in.onBind = [this, key] { spawn(bindFlow(key), this); };
    in.onProduct = [this, key](const KirimProduct& product) { form_->applyProduct(key, product); };
    // A locked line gets no remove callback, so onRemove stays empty.
    if (!look.locked) in.onRemove = [this, key] { form_->removeLine(key); };
    return in;
}

// Takes the cheapest of three ways: only the row being typed in, a full rebuild when the keys or
// their order differ, or updates to just the changed rows.
void KirimFormPage::renderRows() {
    const QList<KirimFormController::LinePtr>& lines = form_->lines();
    if (editedRow_) {
        // A keystroke in one row: only that row may need new inputs (its currency, its hints).
        for (int i = 0; i < lines.size() && i < shownRows_.size(); ++i) {
            if (lines[i]->lineKey != *editedRow_ || shownRows_[i].key != *editedRow_) continue;
            const RowLook look = lookOf(i, *lines[i]);
            if (look != shownRows_[i].look)
                if (KirimLineRow* row = rows_->rowFor(*editedRow_)) row->update(inputsOf(i, lines[i], look));
            // The new state is stored even when the row was not updated. If a quantity goes from 2
            // to 3 and the look stays the same, the row already shows 3; without storing it, the
            // next full pass would see a difference and hand the row its inputs again.
            shownRows_[i].look = look;
            shownRows_[i].line = *lines[i];
            return;
        }
    }
    // The sizes are compared first, which keeps the index within both lists. Shown A, B, C against
    // lines A, C differs in size and is rebuilt; A, B against B, A has the same size but fails at
    // the first key.
    bool sameKeys = lines.size() == shownRows_.size();
    for (int i = 0; sameKeys && i < lines.size(); ++i) sameKeys = lines[i]->lineKey == shownRows_[i].key;
    if (!sameKeys) {
        QList<KirimLineRowInputs> inputs;
        QList<ShownRow> shown;
        for (int i = 0; i < lines.size(); ++i) {
            const RowLook look = lookOf(i, *lines[i]);
            inputs << inputsOf(i, lines[i], look);
            // A copy of the line is kept, not its pointer: lines are edited in place, so a pointer
            // would compare equal to itself after any edit.
            shown << ShownRow{lines[i]->lineKey, look, *lines[i]};
        }
        rows_->setRows(std::move(inputs));
        shownRows_ = std::move(shown);
        return;
    }
    // The same rows: each is handed its inputs again only when they or its line changed.
    for (int i = 0; i < lines.size(); ++i) {
        const RowLook look = lookOf(i, *lines[i]);
        ShownRow& shown = shownRows_[i];
        if (look == shown.look && *lines[i] == shown.line) continue;
        if (KirimLineRow* row = rows_->rowFor(shown.key)) row->update(inputsOf(i, lines[i], look));
        shown.look = look;
        shown.line = *lines[i];
    }
}

// The mark lasts just for the call to lineEdited(), so the short way in renderRows() serves a
// render that runs inside it. If the change signal came later, the mark would be gone and the rows
// would be compared one by one.
void KirimFormPage::rowChanged(const QString& lineKey) {
    editedRow_ = lineKey;
    form_->lineEdited();
    editedRow_.reset();
}

void KirimFormPage::requestClose() {
    if (!form_->needsLeaveConfirm()) {
        leave();
        return;
    }
    spawn(leaveFlow(), this);
}

QCoro::Task<> KirimFormPage::leaveFlow() {
    QPointer<KirimFormPage> self(this);
    const bool leaving =
        co_await confirm(this, l10n::tr(u"Выйти из прихода?", u"Kirimdan chiqasizmi?"),
                         l10n::tr(u"Несохранённые изменения будут потеряны. Можно сохранить как черновик.",
                                  u"Saqlanmagan o'zgarishlar yo'qoladi. Qoralama sifatida saqlab qo'yishingiz mumkin."),
                         l10n::tr(u"Выйти", u"Chiqish"), true);
    if (!self || !leaving) co_return;
    // Comes before leave(), so the controller knows the loss was accepted by the time the
    // navigation starts.
    form_->allowLeave();
    leave();
}

// With no page to go back to, as when the form was opened directly, the list of receipts is shown
// instead and the posted answer goes to nobody.
void KirimFormPage::leave(bool posted) {
    Navigator& nav = container_.read(navigatorProvider);
    // Whoever opened the form hears whether a receipt was posted.
    if (nav.canPop())
        nav.popWith(posted);
    else
        nav.go(KirimRoutes::list.toString());
}

void KirimFormPage::onScan(const QString& code) {
    // The focused field took the scan's keys too: it goes back to what it held, and its line
    // with it, before the scanned product is counted.
    history_->restoreFocused(code);
    spawn(scanFlow(code), this);
}

// The code is taken by value because the coroutine still needs it after the wait, when the
// caller's string may be gone. Only an unknown code is reported here; other results end without a
// message from the page.
QCoro::Task<> KirimFormPage::scanFlow(QString code) {
    QPointer<KirimFormPage> self(this);
    const KirimScanResult result = co_await form_->scan(code);
    if (!self || result != KirimScanResult::notFound) co_return;
    showError(this, l10n::tr(u"Товар не найден: ", u"Mahsulot topilmadi: ") + code);
}

// The dialog opens with no query, and closing it without a choice changes nothing.
QCoro::Task<> KirimFormPage::addProductFlow() {
    QPointer<KirimFormPage> self(this);
    const std::optional<KirimProduct> product = co_await showKirimProductSearchDialog(container_, this, std::nullopt);
    if (!self || !product) co_return;
    form_->addOrIncrement(*product);
}

QCoro::Task<> KirimFormPage::bindFlow(QString lineKey) {
    QPointer<KirimFormPage> self(this);
    const KirimFormController::LinePtr line = form_->line(lineKey);
    if (!line) co_return;
    // The search starts from the line's code, or from its name when the code is empty.
    const QString query = line->code.isEmpty() ? line->name : line->code;
    const std::optional<KirimProduct> product = co_await showKirimProductSearchDialog(container_, this, query);
    if (!self || !product) co_return;
    // The product is applied by key, not through the line fetched before the dialog, since the
    // lines may have changed while it was open.
    form_->applyProduct(lineKey, *product);
}

QCoro::Task<> KirimFormPage::submitFlow() {
    QPointer<KirimFormPage> self(this);
    const KirimSubmitOutcome outcome = co_await form_->submit();
    // Any outcome but a posted receipt leaves the page open with its lines, so the user can go on
    // from there.
    if (!self || outcome.result != KirimSubmitResult::posted) co_return;
    showSuccess(this, l10n::tr(u"Приёмка оформлена", u"Yetkazib berish qabul qilindi"));
    leave(true);
}

// Saving a draft keeps the form open. A failure is shown only if it brings a message, so one with
// empty text passes without a toast.
QCoro::Task<> KirimFormPage::draftFlow() {
    QPointer<KirimFormPage> self(this);
    const KirimDraftOutcome outcome = co_await form_->saveDraft();
    if (!self) co_return;
    if (outcome.result == KirimDraftResult::saved)
        showSuccess(this, l10n::tr(u"Черновик сохранён", u"Qoralama saqlandi"));
    else if (outcome.result == KirimDraftResult::failed && !outcome.message.isEmpty())
        showError(this, outcome.message);
}

}  // namespace kirim
