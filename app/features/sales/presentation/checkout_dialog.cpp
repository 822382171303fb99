/*
 * Builds the checkout dialog, where a sale's client, payment, prices, discount and deadline are
 * settled, and sends the sale. Inputs change the dialog's fields and call refresh(), which redraws
 * it from them. submit() checks that state and freezes it into a SalePlan; send() awaits the
 * outcome and closes the dialog with the debt id, shows an error, or turns it uncertain, with the
 * body inert and the same sheet copy kept for a retry. A sale is either structured, with a payment
 * per currency, or simple, with one total. Coroutines check after each wait that the dialog still
 * exists.
 */
#include "features/sales/presentation/checkout_dialog.h"

#include "core/network/api_result.h"
#include "core/printer/printer_service.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/quick_transaction/quick_transaction_controller.h"
#include "features/quick_transaction/quick_transaction_feature.h"
#include "features/sales/presentation/checkout_panels.h"
#include "features/sales/presentation/pos_widgets.h"
#include "features/sales/presentation/sales_common.h"
#include "features/sales/presentation/trade_picker_dialog.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_texts.h"
#include "shared/format/display_text.h"
#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QDebug>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

// Trimming drops the space left behind when the currency has no code.
QString checkoutWithCode(const QString& amount, const QString& code) { return (amount + u' ' + code).trimmed(); }

// Gives 1500.0 as "1500" and leaves 1500.5 to doubleText(). The bound of 9e15 lies just under
// 2^53, up to which a double holds whole numbers exactly, and keeps the cast well inside qint64.
QString checkoutWholeOrPlain(double value) {
    if (value == std::trunc(value) && std::fabs(value) < 9e15) return QString::number(qint64(value));
    return format::doubleText(value);
}

// A style sheet does not notice a changed property by itself, so the widget is repolished. The
// early return matters because refresh() comes through here on each change.
void checkoutSetRole(QWidget* w, const QString& role) {
    if (w->property("role").toString() == role) return;
    w->setProperty("role", role);
    repolish(w);
}

// A thin vertical rule between the columns.
class CheckoutDivider final : public QWidget {
public:
    explicit CheckoutDivider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::colors().outline); }
};

}  // namespace

// ---- the dialog ----

SaleCheckoutDialog::SaleCheckoutDialog(ProviderContainer& container, SalesCalcSaveDebtArgs args,
                                       SaleCheckoutOptions options, QWidget* parent)
    : DialogContent(parent), container_(container), args_(std::move(args)), options_(std::move(options)) {
    setObjectName(u"saleCheckout"_s);
    items_ = args_.items;
    total_ = args_.total;
    currencyId_ = container_.read(salesDefaultCurrencyIdProvider);
    // Kept apart from the field's text, to tell later whether the seller has edited the
    // description.
    generatedDescription_ = formatItemsAsDescription(items_);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout();
    header->setSpacing(4);
    title_ = plainLabel(u"dialogTitle"_s, this);
    header->addWidget(title_, 1);
    print_ = iconButton(icons::print, u"checkoutPrint"_s, this);
    header->addWidget(print_);
    close_ = iconButton(icons::close, u"checkoutClose"_s, this);
    header->addWidget(close_);
    root->addLayout(header);

    banner_ = new SaleWarningBand(this);
    banner_->setObjectName(u"checkoutUncertain"_s);
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 10, 10, 10);
    bannerRow->setSpacing(12);
    bannerText_ = plainLabel(u"strong"_s, banner_, true);
    bannerRow->addWidget(bannerText_, 1);
    bannerClose_ = new AppButton(AppButton::Variant::Outlined, banner_);
    bannerClose_->setObjectName(u"checkoutUncertainClose"_s);
    bannerRow->addWidget(bannerClose_);
    root->addWidget(banner_);

    // Body: the lines on the left, the payment on the right.
    body_ = new QWidget(this);
    auto* columns = new QHBoxLayout(body_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto* left = new QWidget(body_);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 16, 0);
    leftColumn->setSpacing(10);
    pill_ = new ClientPill(left);
    pill_->setObjectName(u"checkoutClientPill"_s);
    leftColumn->addWidget(pill_);
    newClient_ = new AppButton(AppButton::Variant::Text, left);
    newClient_->setObjectName(u"checkoutNewClient"_s);
    newClient_->setIcon(glyphIcon(icons::personAdd, AppColors::primaryColor()));
    leftColumn->addWidget(newClient_, 0, Qt::AlignLeft);
    auto* itemsHeader = new QHBoxLayout();
    itemsHeader->setSpacing(8);
    itemsLabel_ = plainLabel(u"emphasis"_s, left);
    itemsHeader->addWidget(itemsLabel_);
    itemsSpinner_ = new Spinner(16, 2, {}, left);
    itemsHeader->addWidget(itemsSpinner_);
    itemsHeader->addStretch(1);
    leftColumn->addLayout(itemsHeader);
    linesModel_ = new CheckoutLinesModel(this);
    lines_ = new QListView(left);
    lines_->setObjectName(u"checkoutLines"_s);
    lines_->setProperty("role", u"plainList"_s);
    lines_->setFrameShape(QFrame::NoFrame);
    lines_->setSelectionMode(QAbstractItemView::NoSelection);
    lines_->setFocusPolicy(Qt::NoFocus);
    lines_->setResizeMode(QListView::Adjust);
    lines_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lines_->setMouseTracking(true);
    auto* delegate = new CheckoutLineDelegate(lines_);
    lines_->setItemDelegate(delegate);
    addPaintedActionKeys(lines_, delegate);
    lines_->setModel(linesModel_);
    leftColumn->addWidget(lines_, 1);
    noItems_ = plainLabel(u"secondary"_s, left);
    noItems_->setAlignment(Qt::AlignCenter);
    leftColumn->addWidget(noItems_, 1);
    descriptionLabel_ = plainLabel(u"inputLabel"_s, left);
    leftColumn->addWidget(descriptionLabel_);
    description_ = new QPlainTextEdit(left);
    description_->setObjectName(u"checkoutDescription"_s);
    // Tab moves on to the next field instead of typing a tab into the description.
    description_->setTabChangesFocus(true);
    description_->setPlainText(format::displayText(generatedDescription_, format::displayNoteLimit));
    leftColumn->addWidget(description_);
    columns->addWidget(left, 1);
    columns->addWidget(new CheckoutDivider(body_));

    right_ = new QWidget(body_);
    right_->setObjectName(u"checkoutRight"_s);
    auto* rightColumn = new QVBoxLayout(right_);
    rightColumn->setContentsMargins(16, 0, 0, 0);
    rightColumn->setSpacing(10);
    auto* scroll = new QScrollArea(right_);
    scroll->setProperty("role", u"clearScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent: the scroll area takes ownership in setWidget() further down.
    auto* upper = new QWidget();
    auto* upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 6, 0);
    upperColumn->setSpacing(12);
    payments_ = new QWidget(upper);
    paymentsLayout_ = new QVBoxLayout(payments_);
    paymentsLayout_->setContentsMargins(0, 0, 0, 0);
    paymentsLayout_->setSpacing(12);
    upperColumn->addWidget(payments_);
    deadlinePicker_ = new DeadlinePicker(upper);
    deadlinePicker_->setObjectName(u"checkoutDeadline"_s);
    upperColumn->addWidget(deadlinePicker_);

    discountRow_ = new QWidget(right_);
    discountRow_->setObjectName(u"checkoutDiscount"_s);
    auto* discountColumn = new QVBoxLayout(discountRow_);
    discountColumn->setContentsMargins(0, 0, 0, 0);
    discountColumn->setSpacing(4);
    auto* discountLine = new QHBoxLayout();
    discountLine->setSpacing(8);
    discountLabel_ = plainLabel(u"emphasis"_s, discountRow_);
    discountLine->addWidget(discountLabel_, 1);
    discountPercent_ = new AppButton(AppButton::Variant::Chip, discountRow_);
    discountPercent_->setObjectName(u"checkoutDiscountPercent"_s);
    discountPercent_->setCheckable(true);
    discountPercent_->setText(u"%"_s);
    discountAmount_ = new AppButton(AppButton::Variant::Chip, discountRow_);
    discountAmount_->setObjectName(u"checkoutDiscountAmount"_s);
    discountAmount_->setCheckable(true);
    discountLine->addWidget(discountPercent_);
    discountLine->addWidget(discountAmount_);
    discountEdit_ = new QLineEdit(discountRow_);
    discountEdit_->setObjectName(u"checkoutDiscountField"_s);
    discountEdit_->setValidator(decimalInputFormatter());
    discountEdit_->setAlignment(Qt::AlignCenter);
    discountEdit_->setPlaceholderText(u"0"_s);
    discountLine->addWidget(discountEdit_);
    discountSuffix_ = plainLabel(u"secondary"_s, discountRow_);
    discountSuffix_->setText(u"%"_s);
    discountLine->addWidget(discountSuffix_);
    discountApply_ = iconButton(icons::check, u"checkoutDiscountApply"_s, discountRow_);
    discountLine->addWidget(discountApply_);
    discountSpinner_ = new Spinner(18, 2, {}, discountRow_);
    discountLine->addWidget(discountSpinner_);
    discountColumn->addLayout(discountLine);
    discountRefusal_ = plainLabel(u"error"_s, discountRow_, true);
    discountRefusal_->setObjectName(u"checkoutDiscountRefusal"_s);
    discountColumn->addWidget(discountRefusal_);
    discountApplied_ = plainLabel(u"caption"_s, discountRow_);
    discountApplied_->setObjectName(u"checkoutDiscountApplied"_s);
    discountColumn->addWidget(discountApplied_);
    upperColumn->addStretch(1);
    scroll->setWidget(upper);
    rightColumn->addWidget(scroll, 1);
    // The discount stays in sight under the payments, which scroll where the window is low.
    rightColumn->addWidget(discountRow_);
    // A refusal that appears under the field being typed in grows the column: kept in view,
    // even under a field at the foot of it.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this, scroll] {
        // Runs when the scroll range changes, so the label already has its place in the column.
        // Only a refusal in the section that holds the focus is scrolled to; one in another
        // section does not pull the view away from the typing.
        const QWidget* focus = QApplication::focusWidget();
        QList<QLabel*> refusals;
        // The sections are looked up at the time of the signal, because rebuildPaymentSections()
        // may have replaced them since.
        for (const PaymentSection* s : std::as_const(sections_)) refusals << s->refusalLabel();
        for (QLabel* refusal : refusals)
            if (focus && refusal->isVisible() && refusal->parentWidget()->isAncestorOf(focus))
                scroll->ensureWidgetVisible(refusal, 0, 0);
    });

    auto* rule = new QFrame(right_);
    rule->setProperty("role", u"divider"_s);
    rightColumn->addWidget(rule);
    summary_ = new QWidget(right_);
    summaryLayout_ = new QVBoxLayout(summary_);
    summaryLayout_->setContentsMargins(0, 0, 0, 0);
    summaryLayout_->setSpacing(8);
    // Stays the first item of the summary layout: rebuildSummary() inserts its rows from index 1,
    // between this label and the balance preview.
    invalidSummary_ = plainLabel(u"error"_s, summary_);
    invalidSummary_->setObjectName(u"checkoutInvalidSummary"_s);
    summaryLayout_->addWidget(invalidSummary_);
    preview_ = new BalancePreview(summary_);
    summaryLayout_->addWidget(preview_);
    rightColumn->addWidget(summary_);
    error_ = plainLabel(u"error"_s, right_, true);
    error_->setObjectName(u"checkoutError"_s);
    rightColumn->addWidget(error_);
    noClient_ = plainLabel(u"secondary"_s, right_);
    noClient_->setObjectName(u"checkoutNoClient"_s);
    rightColumn->addWidget(noClient_);
    generalSwitch_ = new GeneralClientSwitch(right_);
    generalSwitch_->setObjectName(u"checkoutGeneralClient"_s);
    rightColumn->addWidget(generalSwitch_);
    columns->addWidget(right_);
    root->addWidget(body_, 1);
    // Under the right column but outside the body: after an uncertain outcome the body is inert
    // and this button is the retry.
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addStretch(1);
    complete_ = new AppButton(AppButton::Variant::Filled, this);
    complete_->setObjectName(u"checkoutComplete"_s);
    complete_->setFixedHeight(50);
    footer->addWidget(complete_);
    root->addLayout(footer);

    // Inputs.
    paidText_ = new AmountTextController(this);
    connect(paidText_, &AmountTextController::textChanged, this, [this] { refresh(); });
    connect(print_, &QToolButton::clicked, this, [this] { printProforma(); });
    connect(close_, &QToolButton::clicked, this, [this] { requestClose(); });
    connect(bannerClose_, &QPushButton::clicked, this, [this] { closeUncertain(); });
    connect(newClient_, &QPushButton::clicked, this, [this] { openNewClientForm(); });
    connect(delegate, &CheckoutLineDelegate::editRequested, this, [this](int row) { editItem(row); });
    connect(description_, &QPlainTextEdit::textChanged, this, [this] { fitDescription(); });
    connect(discountPercent_, &QPushButton::clicked, this, [this] {
        // A typed 10 means something else as a percentage than as money, so a change of mode
        // empties the field; pressing the chip that is already active keeps it. The click has
        // toggled the checkable chip, and refresh() sets both chips back to match the mode.
        if (discountByAmount_) discountEdit_->clear();
        discountByAmount_ = false;
        refresh();
    });
    connect(discountAmount_, &QPushButton::clicked, this, [this] {
        if (!discountByAmount_) discountEdit_->clear();
        discountByAmount_ = true;
        refresh();
    });
    connect(discountEdit_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(discountEdit_, &QLineEdit::returnPressed, this, [this] { applyDiscount(); });
    connect(discountApply_, &QToolButton::clicked, this, [this] { applyDiscount(); });
    deadlinePicker_->setOnChanged([this](std::optional<QDate> date) {
        deadline_ = date;
        refresh();
    });
    generalSwitch_->setOnChanged([this](bool on) {
        generalClient_ = on;
        // Choosing the general client answers this one error; other errors stay on show.
        if (errorCode_ == u"no_client") errorCode_.reset();
        refresh();
    });
    connect(complete_, &QPushButton::clicked, this, [this] { submit(); });
    // Codes may change or arrive after the dialog has opened, and both the line list and the
    // amounts have them written into their text.
    subscriptions_ += container_.listen(salesCurrencyCodesProvider, [this] {
        reloadLines();
        refresh();
    });

    // The keys act wherever the focus is, while this dialog is on top.
    qApp->installEventFilter(this);

    // The arguments name the client but bring no balances, so these are looked up. The client must
    // be bound first, as the lookup returns at once without one.
    if (args_.clientId) {
        RecentClient c;
        c.id = *args_.clientId;
        c.name = args_.clientName.value_or(QString());
        c.phoneNumber = args_.clientPhone;
        client_ = c;
        refreshBoundClientBalance();
    }
    // Last on purpose: it fills the texts and runs the first refresh(), which touches the widgets
    // and controllers made above and builds the payment sections.
    retranslate();
}

// Taken off before the members go, since the filter is called for events of the whole application
// and reads those members.
SaleCheckoutDialog::~SaleCheckoutDialog() { qApp->removeEventFilter(this); }

// ---- figures ----

bool SaleCheckoutDialog::isStructured() const { return isStructuredSale(items_); }

CurrencyTotals SaleCheckoutDialog::totalsByCurrency() const { return saleTotalsByCurrency(items_); }

// The container's codes overlaid with those of the options: for an id in both, the options win.
QMap<qint64, QString> SaleCheckoutDialog::codes() const {
    QMap<qint64, QString> all = currencyCodesOf(container_);
    for (auto it = options_.currencyCodes.begin(); it != options_.currencyCodes.end(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

QString SaleCheckoutDialog::code() const { return codes().value(currencyId_); }

// A line without a currency, or with one that has no known code, gets the default currency's code.
// The result is empty when that one is not known either.
QString SaleCheckoutDialog::codeOf(std::optional<qint64> currencyId) const {
    const QMap<qint64, QString> all = codes();
    if (currencyId && all.contains(*currencyId)) return all.value(*currencyId);
    return all.value(currencyId_);
}

// Gives one payment per currency, in the order of the totals, or nothing at all when a single
// field cannot be read, so that callers do not act on part of the input.
std::optional<QList<CurrencyCheckout>> SaleCheckoutDialog::currencyCheckout() const {
    QList<CurrencyCheckout> payments;
    for (const auto& [currency, total] : totalsByCurrency()) {
        // A currency whose field has not been made yet reads as empty text, with cash as its type.
        const AmountTextController* field = paidTexts_.value(currency);
        const std::optional<CurrencyCheckout> p = CurrencyCheckout::fromInput(
            total, currency, field ? field->text() : QString(), paymentTypes_.value(currency, u"cash"_s));
        if (!p) return std::nullopt;
        payments << *p;
    }
    return payments;
}

// The argument matters for structured sales alone; a simple one is judged by its own total and
// field. The 0.005 absorbs rounding: for a total of 100, a paid 99.996 passes and 99.99 does not.
bool SaleCheckoutDialog::isFullyPaid(const std::optional<QList<CurrencyCheckout>>& payments) const {
    if (isStructured()) {
        if (!payments || payments->isEmpty()) return false;
        return std::all_of(payments->begin(), payments->end(), [](const CurrencyCheckout& p) {
            // The amount is kept as text, and text that is no number counts as not paid.
            const std::optional<double> paid = format::parseNumberLiteral(p.amount);
            return p.paymentType != u"nasiya" && paid && p.total <= *paid + 0.005;
        });
    }
    if (paymentType_ == u"nasiya" || total_ <= 0) return false;
    return total_ <= paidFromInput(paidText_->text(), total_) + 0.005;
}

// Decides whether the deadline is offered. With unreadable amounts the answer is no, until the
// fields can be read again. In a structured sale one underpaid currency is enough: 50 paid of 100
// in one makes it a debt, even with the others settled.
bool SaleCheckoutDialog::usesDebt() const {
    if (isStructured()) {
        const std::optional<QList<CurrencyCheckout>> payments = currencyCheckout();
        if (!payments) return false;
        return std::any_of(payments->begin(), payments->end(),
                           [](const CurrencyCheckout& p) { return p.paid() + 0.005 < p.total; });
    }
    return paymentType_ == u"nasiya" || salePaymentSemantics(paymentType_, paidText_->text(), total_).isDebt;
}

// A sale may go without a named client when the general client is switched on and nothing is left
// owing. Any remainder needs somebody to owe it. submit() applies the same rule.
bool SaleCheckoutDialog::needsClient() const {
    if (client_) return false;
    return !generalClient_ || !isFullyPaid(isStructured() ? currencyCheckout() : std::nullopt);
}

// The service's own words are used for the code "server" alone, and only when they are not blank.
// An unknown code ends in the general error text.
QString SaleCheckoutDialog::errorMessage(const QString& code, const std::optional<QString>& serverMessage) {
    if (code == u"no_client") return sales_texts::noClient();
    if (code == u"invalid_amount") return sales_texts::invalidAmount();
    if (code == u"clone_failed") return sales_texts::cloneFailed();
    if (code == u"no_internet") return sales_texts::offline();
    if (code == u"unauthorised") return sales_texts::sessionExpired();
    if (code == u"server" && serverMessage && !serverMessage->trimmed().isEmpty()) return *serverMessage;
    return sales_texts::errorOccurred();
}

// Removes the spaces inside the number too, so "1 500" is read as "1500".
QString SaleCheckoutDialog::typedDiscount() const {
    QString text = discountEdit_->text().trimmed();
    text.remove(u' ');
    return text;
}

bool SaleCheckoutDialog::typedAmountsRead() const {
    // A structured sale reads its fields per currency when sent, and says so with a toast.
    const bool paidRead = isStructured() || paymentType_ == u"nasiya" || paidText_->text().trimmed().isEmpty() ||
                          parseDecimalInput(paidText_->text()).has_value();
    // The discount field counts only where a discount is offered; elsewhere its row is hidden and
    // could not explain a refusal.
    const bool discountRead = !options_.onApplyDiscount || decimalInputError(typedDiscount()).isEmpty();
    return paidRead && discountRead;
}

// False before the content is placed in an overlay and again once that overlay has finished. The
// object can outlive its finished dialog, so a guarded pointer alone does not answer this after a
// wait.
bool SaleCheckoutDialog::isOpen() const {
    const OverlayDialog* d = dialog();
    return d && !d->isFinished();
}

bool SaleCheckoutDialog::completeLooksMuted() const { return complete_->property("muted").toBool(); }

// Works before the dialog is shown, because the constructor has already built the sections. For a
// structured sale without totals the lookup finds no section and the result is null.
QWidget* SaleCheckoutDialog::initialFocus() const {
    if (PaymentSection* s = sections_.value(isStructured() ? totalsByCurrency().value(0).first : currencyId_))
        return s->amountField();
    return nullptr;
}

QList<TotalRow*> SaleCheckoutDialog::totalRows() const { return totalRows_; }

// The frame adds its padding of 20 and a border of 1 on each side.
QSize SaleCheckoutDialog::sizeHint() const { return {1160 - 42, 900 - 42}; }

// ---- submission ----

void SaleCheckoutDialog::submit() {
    // The button is disabled meanwhile, but the keys call this directly, so a second press has to
    // be stopped here.
    if (submitting_) return;
    // Lines about to change under a running price edit or discount are not sold as they stand.
    if (editingItem_ || applyingDiscount_) return;
    // The keys too: the button is off, and the line under the refused field says why.
    if (!typedAmountsRead()) return;
    const bool structured = isStructured();
    std::optional<QList<CurrencyCheckout>> payments;
    if (structured) {
        payments = currencyCheckout();
        // An unreadable field gets a toast and leaves the rest of the state alone; the
        // invalid_amount error further down is for figures that do not fit together.
        if (!payments) {
            showError(this, sales_texts::invalidAmount());
            return;
        }
    }
    // For a simple sale payments is empty here, and isFullyPaid() judges by the single total
    // instead.
    if (!client_ && !(generalClient_ && isFullyPaid(payments))) {
        errorCode_ = u"no_client"_s;
        pill_->shake();
        refresh();
        return;
    }
    // Read now, since send() overwrites the flag with the outcome of the new attempt.
    const bool wasUncertain = uncertain_;
    // A retry repeats the payments of the first attempt, so that it cannot differ from a sale the
    // service may already hold.
    if (structured && uncertain_) payments = sentPayments_;

    const CurrencyTotals totals = totalsByCurrency();
    bool invalid = false;
    if (structured) {
        // A structured sale needs a sheet to copy, a currency on each line and as many payments as
        // there are currency totals.
        invalid = !args_.listId || !payments || payments->size() != totals.size();
        for (const SalesCalcItem& line : items_) invalid = invalid || !line.currencyId;
        // The count alone is not enough: for totals in currencies 1 and 2, two payments in
        // currency 1 have the right number. Refusing repeated and unknown currencies as well
        // leaves exactly one payment per total.
        QList<qint64> seen;
        if (payments)
            for (const CurrencyCheckout& p : *payments) {
                const bool known =
                    std::any_of(totals.begin(), totals.end(), [&](const auto& t) { return t.first == p.currencyId; });
                invalid = invalid || seen.contains(p.currencyId) || !known;
                seen << p.currencyId;
            }
    } else {
        invalid = total_ <= 0;
    }
    if (invalid) {
        errorCode_ = u"invalid_amount"_s;
        refresh();
        return;
    }

    const SalePaymentSemantics semantics = salePaymentSemantics(paymentType_, paidText_->text(), total_);
    SalePlan plan;
    plan.structured = structured;
    plan.wasUncertain = wasUncertain;
    // Empty on a first attempt. After an attempt that made a copy without recording the sale, it
    // holds that copy.
    plan.sheetCopy = cloneListId_;
    plan.payments = payments;
    plan.listId = args_.listId;
    plan.clientId = client_ ? std::optional<qint64>(client_->id) : std::nullopt;
    if (client_) plan.clientName = client_->name;
    // Builds the amount in words that is kept with an uncertain sale: one part per currency,
    // joined by a plus sign.
    QStringList amounts;
    if (structured)
        for (const CurrencyCheckout& p : *payments)
            amounts << checkoutWithCode(format::formatTradeMoney(p.total, codeOf(p.currencyId)), codeOf(p.currencyId));
    else
        amounts << checkoutWithCode(format::formatTradeMoney(total_, code()), code());
    plan.totalText = amounts.join(u" + "_s);
    // The plan's single currency and amount are filled from the first payment when the sale is
    // structured; the complete figures travel in plan.payments.
    plan.currencyId = structured ? payments->first().currencyId : currencyId_;
    plan.baseAmount = structured ? payments->first().total : total_;
    plan.paymentType = paymentType_;
    // For nasiya the paid amount stays unset. For other types, a missing amount in the semantics
    // means that the whole total is taken as paid.
    if (paymentType_ != u"nasiya") plan.paidAmount = semantics.paidAmount.value_or(total_);
    const QString description = descriptionToSend();
    if (!description.isEmpty()) plan.description = description;
    plan.deadline = deadline_;

    // Set before the coroutine starts, so that a key pressed in between finds the dialog busy. The
    // errors of the last attempt go at the same moment.
    submitting_ = true;
    errorCode_.reset();
    serverMessage_.reset();
    refresh();
    // The plan is moved in by value: what happens in the dialog from here on cannot alter the sale
    // being sent.
    spawn(send(std::move(plan)), this);
}

QCoro::Task<void> SaleCheckoutDialog::send(SalePlan plan) {
    QPointer<SaleCheckoutDialog> self(this);
    auto recording = recordSale(container_, plan);
    const SaleOutcome outcome = co_await std::move(recording);
    // With the dialog gone there is nobody to show the outcome to, and its members must not be
    // touched.
    if (!self || !self->isOpen()) co_return;
    submitting_ = false;
    // Returns before the sheet copy and the uncertain state are written, so both stay as they
    // were.
    if (outcome.result == SaleResult::cloneFailed) {
        errorCode_ = u"clone_failed"_s;
        refresh();
        co_return;
    }
    if (outcome.result == SaleResult::recorded) {
        // An id missing from the answer is passed on as 0. That is still a valid value, so the
        // opener can tell a recorded sale from a dialog that was closed.
        closeDialog(QVariant::fromValue<qint64>(outcome.debtId.value_or(0)));
        co_return;
    }
    // The retry of an uncertain sale sends the same copy (a structured one with the same payments).
    cloneListId_ = outcome.sheetCopy;
    // The payments are held while the outcome is unknown. A definite refusal lets them go, and the
    // next attempt reads the fields again.
    if (plan.structured) {
        if (outcome.result == SaleResult::uncertain)
            sentPayments_ = plan.payments;
        else
            sentPayments_.reset();
    }
    uncertain_ = outcome.result == SaleResult::uncertain;
    const ApiFailure failure = outcome.failure.value_or(ApiFailure{});
    // A lost connection and a timeout look the same to the seller. Failures other than these and a
    // lost session become "server", where the service's message can be shown.
    errorCode_ = failure.kind == ApiFailureKind::network || failure.kind == ApiFailureKind::timeout ? u"no_internet"_s
                 : failure.kind == ApiFailureKind::unauthorized                                     ? u"unauthorised"_s
                                                                                                    : u"server"_s;
    serverMessage_ = localizedMessage(failure);
    // The request went out and its answer was lost: the banner says what is known, and "no
    // internet" under it would claim the sale did not go through.
    if (uncertain_ && errorCode_ == u"no_internet") errorCode_.reset();
    refresh();
}

// Serves the close button and Escape. It refuses while a request runs and while the outcome is
// unknown; in the second case the banner's button is the way out, with a question first.
void SaleCheckoutDialog::requestClose() {
    if (submitting_ || uncertain_) return;
    closeDialog();
}

void SaleCheckoutDialog::closeUncertain() {
    if (!uncertain_ || submitting_) return;
    spawn(closeUncertainFlow(), this);
}

QCoro::Task<void> SaleCheckoutDialog::closeUncertainFlow() {
    QPointer<SaleCheckoutDialog> self(this);
    auto asking = confirm(this, sales_texts::uncertainCloseTitle(), sales_texts::uncertainCloseBody(),
                          sales_texts::uncertainClose(), true);
    const bool confirmed = co_await std::move(asking);
    // The state is checked again, since the answer to the question may come after the dialog was
    // closed or a retry was started or settled.
    if (!self || !self->isOpen() || !confirmed || !uncertain_ || submitting_) co_return;
    qDebug().noquote() << "Checkout closed uncertain: sheet copy"
                       << (cloneListId_ ? QString::number(*cloneListId_) : u"none"_s);
    // Still kept: the point of sale lists it from now on.
    container_.invalidate(uncertainSalesProvider);
    closeDialog();
}

// ---- client ----

void SaleCheckoutDialog::pickClient() {
    // One picker at a time: the flag is set by the flow and taken back when the picker is done.
    if (pickingClient_) return;
    spawn(pickClientFlow(), this);
}

QCoro::Task<void> SaleCheckoutDialog::pickClientFlow() {
    QPointer<SaleCheckoutDialog> self(this);
    // While this is set, F4 and Ctrl+Enter are passed on by handleKey() instead of acting on this
    // dialog.
    pickingClient_ = true;
    refresh();
    auto picking = showPickClientDialog(container_, this);
    const std::optional<RecentClient> chosen = co_await std::move(picking);
    // Checks for existence alone, so that the flag is taken back even if the dialog has finished
    // meanwhile; binding the client then needs it open.
    if (!self) co_return;
    pickingClient_ = false;
    if (chosen && isOpen()) bindClient(*chosen);
    refresh();
}

void SaleCheckoutDialog::bindClient(const RecentClient& client) {
    client_ = client;
    errorCode_.reset();
    refresh();
    // A client who came with balances needs no lookup; otherwise the preview has nothing to build
    // on until one is found.
    if (client.balances.isEmpty()) refreshBoundClientBalance();
}

void SaleCheckoutDialog::openNewClientForm() {
    OverlayHost* host = OverlayHost::of(this);
    if (!host || client_) return;
    // The form lives in a dialog of its own above this one, so its callbacks hold a guarded
    // pointer and do nothing once the checkout is gone.
    QPointer<SaleCheckoutDialog> self(this);
    const InlineClientForm form = makeInlineClientForm(
        container_, QString(),
        [self](const RecentClient& created) {
            if (!self) return;
            // Closes the form through whichever dialog is on top. The comparison keeps a late
            // callback, arriving when the form is already closed, from finishing the checkout
            // itself.
            if (OverlayDialog* top = OverlayHost::of(self) ? OverlayHost::of(self)->topDialog() : nullptr;
                top && top != self->dialog())
                top->done(true);
            if (self->isOpen()) self->bindClient(created);
        },
        [self] {
            // The cancelling callback: it closes the form the same way but dismisses it and binds
            // nobody.
            if (!self) return;
            if (OverlayDialog* top = OverlayHost::of(self) ? OverlayHost::of(self)->topDialog() : nullptr;
                top && top != self->dialog())
                top->dismiss();
        });
    form.view->setObjectName(u"checkoutNewClientForm"_s);
    DialogOptions options;
    options.width = 460;
    options.maxWidth = 460;
    options.initialFocus = form.name;
    host->open(form.view, options);
}

void SaleCheckoutDialog::refreshBoundClientBalance() {
    if (!client_) return;
    // The phone number is tried before the name. Blank terms are left out, and with none left the
    // flow ends without a request.
    QStringList terms;
    for (const QString& term : {client_->phoneNumber.value_or(QString()).trimmed(), client_->name.trimmed()})
        if (!term.isEmpty()) terms << term;
    spawn(refreshBalanceFlow(client_->id, terms), this);
}

// Finds the client's current row by searching for a text and then matching the id, since a name or
// number can fit several clients. When no term finds the id, the client stays bound as before.
QCoro::Task<void> SaleCheckoutDialog::refreshBalanceFlow(qint64 clientId, QStringList terms) {
    QPointer<SaleCheckoutDialog> self(this);
    QuickTransactionRepository& repository = container_.read(quickTransactionRepositoryProvider);
    const qint64 shopId = container_.read(salesShopIdProvider);
    for (const QString& term : terms) {
        auto searching = repository.searchClients(term, shopId);
        const ApiResult<QList<RecentClient>> found = co_await std::move(searching);
        if (!self || !self->isOpen()) co_return;
        // The seller may have picked somebody else during the search; the old answer must not
        // replace that choice.
        if (!client_ || client_->id != clientId) co_return;
        // A failed search is not reported: the next term is tried, and the sale can go on without
        // fresh balances.
        if (found.isFailure()) continue;
        for (const RecentClient& row : found.data())
            if (row.id == clientId) {
                // The whole row replaces the bound client, so name and phone also become those the
                // service holds.
                client_ = row;
                refresh();
                co_return;
            }
    }
}

// ---- lines, prices and discount ----

void SaleCheckoutDialog::editItem(int index) {
    if (index < 0 || index >= items_.size() || editingItem_ || uncertain_ || submitting_) return;
    // Copied, because applyResync() may replace items_ while the flow waits.
    const SalesCalcItem line = items_.at(index);
    // A line typed by hand has no product, and the price callbacks take a product id.
    if (!line.productId) return;
    if (!options_.onEditStructuredPrice && !options_.onEditUnitPrice) return;
    spawn(editItemFlow(line), this);
}

QCoro::Task<void> SaleCheckoutDialog::editItemFlow(SalesCalcItem line) {
    QPointer<SaleCheckoutDialog> self(this);
    const qint64 productId = *line.productId;
    // Goes first when both callbacks are set. The callback does the whole edit, and an empty
    // answer means that nothing changed, so no error is shown, unlike in the unit price branch
    // below.
    if (options_.onEditStructuredPrice) {
        editingItem_ = true;
        refresh();
        auto editing = options_.onEditStructuredPrice(productId);
        const std::optional<SaleResync> resync = co_await std::move(editing);
        if (!self || !self->isOpen()) co_return;
        editingItem_ = false;
        if (resync) applyResync(*resync);
        refresh();
        co_return;
    }
    const std::optional<double> current =
        options_.currentUnitPrice ? options_.currentUnitPrice(productId) : std::nullopt;
    auto asking =
        showPriceEditDialog(this, codeOf(line.currencyId), current ? checkoutWholeOrPlain(*current) : QString());
    const std::optional<PriceEditResult> chosen = co_await std::move(asking);
    if (!self || !self->isOpen() || !chosen) co_return;
    // The same price is nothing to do, unless the catalog is to be updated too: the catalog's
    // price may differ from the one on this sale.
    if (current && *current == chosen->price && !chosen->updateCatalog) co_return;
    if (editingItem_ || !options_.onEditUnitPrice) co_return;
    // Holds back submit() until the new lines are in, and shows the spinner beside the list's
    // heading.
    editingItem_ = true;
    refresh();
    auto editing = options_.onEditUnitPrice(productId, chosen->price, chosen->updateCatalog);
    // Here an empty answer means that the edit failed, as the seller has already confirmed a
    // price.
    const std::optional<SaleResync> resync = co_await std::move(editing);
    if (!self || !self->isOpen()) co_return;
    editingItem_ = false;
    if (resync)
        applyResync(*resync);
    else
        showError(this, sales_texts::errorOccurred());
    refresh();
}

void SaleCheckoutDialog::applyDiscount() {
    if (!options_.onApplyDiscount || applyingDiscount_) return;
    const QString text = typedDiscount();
    // An empty field is a discount of 0 rather than an error.
    const std::optional<double> value = text.isEmpty() ? std::optional<double>(0.0) : parseDecimalInput(text);
    // The amount mode counts only where the options allow it; otherwise the number is read as a
    // percentage. refresh() derives the chips in the same way.
    const bool byAmount = discountByAmount_ && options_.allowDiscountAmount;
    if (byAmount) {
        // An amount has a lower limit only; how it compares with the total is left to the
        // callback. A percentage must be at least 0 and below 100, so 99.9 passes and 100 does
        // not.
        if (!value || *value < 0) {
            showError(this, sales_texts::discountAmountInvalid());
            return;
        }
    } else if (!value || *value < 0 || *value >= 100) {
        // 100 % would price every line at 0, which no line takes.
        showError(this, sales_texts::discountInvalid());
        return;
    }
    // Exactly one of the two arguments is set, and that tells the callback which kind of discount
    // it is.
    spawn(applyDiscountFlow(byAmount ? value : std::nullopt, byAmount ? std::nullopt : value), this);
}

QCoro::Task<void> SaleCheckoutDialog::applyDiscountFlow(std::optional<double> amount, std::optional<double> percent) {
    QPointer<SaleCheckoutDialog> self(this);
    applyingDiscount_ = true;
    refresh();
    auto applying = options_.onApplyDiscount(amount, percent);
    const SaleDiscountAnswer answer = co_await std::move(applying);
    if (!self || !self->isOpen()) co_return;
    applyingDiscount_ = false;
    // An answer may bring new lines and an error together: the lines are taken over first, then
    // the error is shown on top of them.
    if (answer.resync) applyResync(*answer.resync);
    if (answer.error) showError(this, *answer.error);
    refresh();
}

void SaleCheckoutDialog::applyResync(const SaleResync& resync) {
    // While the outcome is unknown, the dialog must keep showing the lines that were sent.
    if (uncertain_) return;
    // The copy was made from the old lines. Dropping it, together with the payments sent against
    // it, makes the next attempt start from a new copy.
    cloneListId_.reset();
    sentPayments_.reset();
    const QString generated = formatItemsAsDescription(resync.items);
    // Has to be settled before the stored text is replaced, because descriptionToSend() compares
    // the field with the old one. A description the seller has written is then left alone.
    const bool edited = descriptionToSend() != generatedDescription_;
    generatedDescription_ = generated;
    items_ = resync.items;
    total_ = resync.total;
    if (!edited) description_->setPlainText(format::displayText(generated, format::displayNoteLimit));
    reloadLines();
    refresh();
}

// ---- printing ----

void SaleCheckoutDialog::printProforma() {
    // The same condition disables the print button in refresh().
    if (items_.isEmpty()) return;
    std::optional<ReceiptShop> shop;
    const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
    // The shop's details are used if they are loaded by now. The print does not wait for them and
    // goes out without a shop heading otherwise.
    if (info.hasValue() && info.value()) {
        const ShopInfo& s = *info.value();
        shop = ReceiptShop{s.id, s.name.value_or(QString()), s.phoneNumber, std::nullopt};
    }
    std::optional<ReceiptClient> client;
    if (client_) client = ReceiptClient{client_->id, client_->name, client_->phoneNumber, false};
    // Uses the lines and the total as they stand in the dialog, under a proforma number, so it can
    // be printed before any sale is recorded.
    ReceiptData receipt = proformaReceipt(client, code(), codes(), currencyId_, items_, sales_texts::proformaNumber(),
                                          total_, shop, container_.clock().now());
    spawn(printReceipt(container_, this, std::move(receipt), false), this);
}

// ---- keys ----

bool SaleCheckoutDialog::isCurrent() const {
    const OverlayDialog* d = dialog();
    const OverlayHost* host = OverlayHost::of(this);
    return d && !d->isFinished() && host && host->topDialog() == d && !host->lockWidget() && isVisible();
}

bool SaleCheckoutDialog::handleKey(QKeyEvent* event) {
    // Enter on the number pad arrives with the keypad modifier. Without removing it, Ctrl+Enter
    // from there would not equal plain Ctrl.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_F9 && mods == Qt::NoModifier) {
        submit();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        // False passes the key on to the widget it was meant for.
        if (pickingClient_) return false;
        submit();
        return true;
    }
    // The key is used up even when the client may not be changed, so that it does not reach the
    // focused field.
    if (key == Qt::Key_F4 && mods == Qt::NoModifier) {
        if (pickingClient_) return false;
        // Not while the outcome is unknown: the client of a sale that may be recorded stays.
        if (!options_.lockClient && !submitting_ && !uncertain_) pickClient();
        return true;
    }
    return false;
}

// Installed on the application, so it sees the events of other widgets and windows too, and each
// branch has to narrow down what it reacts to. Apart from handled keys it returns false, which
// lets the event go on to its receiver.
bool SaleCheckoutDialog::eventFilter(QObject* watched, QEvent* event) {
    // The height worked out while the field was hidden may rest on a width it does not end up
    // with, so it is measured again when shown.
    if (watched == description_ && event->type() == QEvent::Show) fitDescription();
    // A key press counts when its widget is in the same window as the dialog, whichever widget has
    // the focus.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window() && isCurrent())
        return handleKey(static_cast<QKeyEvent*>(event));
    // The widths depend on the window, not on the dialog. The widgets they are set on exist by
    // now, as the filter is installed after they are built.
    if (event->type() == QEvent::Resize && watched == window()) relayoutColumns();
    // Taken into the host's window: the column takes that window's width before the first
    // layout pass, not after a paint on the one it was built at.
    if (event->type() == QEvent::ParentChange && watched == this) relayoutColumns();
    return false;
}

void SaleCheckoutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Accepted even when requestClose() refuses, so that Escape does not travel on to a parent
        // widget.
        event->accept();
        requestClose();
        return;
    }
    DialogContent::keyPressEvent(event);
}

// ---- drawing ----

void SaleCheckoutDialog::retranslate() {
    title_->setText(sales_texts::completeSale());
    print_->setToolTip(sales_texts::print());
    bannerText_->setText(sales_texts::uncertain());
    bannerClose_->setText(sales_texts::uncertainClose());
    newClient_->setText(sales_texts::newClient());
    itemsLabel_->setText(sales_texts::itemsLabel());
    noItems_->setText(sales_texts::noItems());
    descriptionLabel_->setText(sales_texts::description());
    discountApply_->setToolTip(sales_texts::apply());
    invalidSummary_->setText(sales_texts::invalidAmount());
    noClient_->setText(sales_texts::noClient());
    reloadLines();
    refresh();
}

void SaleCheckoutDialog::reloadLines() {
    // Runs parallel to items_: the code at an index belongs to the line at the same index.
    QList<QString> lineCodes;
    for (const SalesCalcItem& line : items_) lineCodes << codeOf(line.currencyId);
    // The model is also told whether the sale spans two or more currencies and whether a price can
    // be edited at all, for which either callback is enough.
    linesModel_->setLines(items_, lineCodes, totalsByCurrency().size() >= 2,
                          bool(options_.onEditUnitPrice) || bool(options_.onEditStructuredPrice));
}

// One to three lines high; the frame and padding the style gives it are kept as they are.
// The field shows a long generated description cut; unedited, the full one is sent.
QString SaleCheckoutDialog::descriptionToSend() const {
    // The comparison uses the same cut as the one that filled the field. With a different limit
    // here, an untouched long description would look edited and be sent shortened.
    const QString typed = description_->toPlainText();
    if (typed == format::displayText(generatedDescription_, format::displayNoteLimit))
        return generatedDescription_.trimmed();
    return typed.trimmed();
}

void SaleCheckoutDialog::fitDescription() {
    // The document of a plain text edit gives its height in lines, not pixels. Five lines are held
    // to three, and the rest scrolls.
    const int lines = std::clamp(int(description_->document()->size().height()), 1, 3);
    // What the widget adds around its viewport: frame and style padding.
    const int chrome = std::max(0, description_->height() - description_->viewport()->height());
    const int height = lines * description_->fontMetrics().lineSpacing() +
                       int(2 * description_->document()->documentMargin()) + chrome;
    // Setting the height starts a new layout pass, so it is spared when a keystroke has not
    // changed the number of lines.
    if (description_->height() != height) description_->setFixedHeight(height);
}

void SaleCheckoutDialog::relayoutColumns() {
    const QWidget* w = window();
    // From a window width of 1280 on, the payment column gets its wider form.
    right_->setFixedWidth(w && w->width() >= 1280 ? 440 : 380);
    // The button sits outside the column but should line up with its content, so the left margin
    // of 16 is taken off: 440 gives 424, and 380 gives 364.
    complete_->setFixedWidth(right_->width() - right_->layout()->contentsMargins().left());
}

// Makes the controller of a currency on first use and keeps it for the dialog's life. It outlasts
// the section showing it, so a typed amount is still there after the sections are rebuilt.
AmountTextController* SaleCheckoutDialog::paidFieldFor(qint64 currencyId) {
    if (AmountTextController* c = paidTexts_.value(currencyId)) return c;
    auto* c = new AmountTextController(this);
    connect(c, &AmountTextController::textChanged, this, [this] { refresh(); });
    paidTexts_.insert(currencyId, c);
    return c;
}

// Works in two steps: the widgets are made anew only if the currencies or the kind of sale
// changed, then the texts and figures are set on whatever sections there are.
void SaleCheckoutDialog::rebuildPaymentSections() {
    const bool structured = isStructured();
    const CurrencyTotals totals = totalsByCurrency();
    QList<qint64> currencies;
    if (structured)
        for (const auto& t : totals) currencies << t.first;
    else
        currencies << currencyId_;
    // The same currencies keep their sections, so that a field being typed in stays.
    if (currencies != shownCurrencies_ || structured != shownStructured_ || sections_.isEmpty()) {
        for (TotalRow* row : std::as_const(totalRows_)) delete row;
        for (PaymentSection* s : std::as_const(sections_)) delete s;
        totalRows_.clear();
        sections_.clear();
        shownCurrencies_ = currencies;
        shownStructured_ = structured;
        const bool several = structured && totals.size() >= 2;
        // There is one total row in all cases but a structured sale without totals, which has
        // nothing to add up.
        if (several || !structured || totals.size() == 1) {
            auto* row = new TotalRow(payments_);
            row->setObjectName(u"checkoutTotal"_s);
            paymentsLayout_->addWidget(row);
            totalRows_ << row;
        }
        for (qint64 currency : currencies) {
            auto* section = new PaymentSection(payments_);
            section->setObjectName(u"checkoutPayment"_s + QString::number(currency));
            // Each currency of a structured sale has its own text; a simple sale uses the one
            // shared controller.
            section->setAmountController(structured ? paidFieldFor(currency) : paidText_);
            // The kind of sale is captured by value, which holds because a change of it rebuilds
            // the sections. Changing the type leaves the currencies alone, so the refresh() below
            // does not delete the section this callback belongs to.
            section->setOnTypeChanged([this, currency, structured](const QString& type) {
                if (structured)
                    paymentTypes_.insert(currency, type);
                else
                    paymentType_ = type;
                refresh();
            });
            paymentsLayout_->addWidget(section);
            sections_.insert(currency, section);
        }
    }

    const QMap<qint64, QString> all = codes();
    const QString defaultCode = code();
    auto money = [&](double amount, qint64 currency) {
        // A currency without a known code is shown by its id, so that two unknown ones can still
        // be told apart.
        const QString c = all.contains(currency) ? all.value(currency) : QString::number(currency);
        return checkoutWithCode(format::formatTradeMoney(amount, all.value(currency)), c);
    };
    if (!structured) {
        if (!totalRows_.isEmpty()) {
            totalRows_.first()->setLabel(sales_texts::total());
            totalRows_.first()->setValue(checkoutWithCode(format::formatTradeMoney(total_, defaultCode), defaultCode));
        }
        if (PaymentSection* s = sections_.value(currencyId_)) {
            s->setTitle(std::nullopt);
            s->setTotal(total_);
            s->setPaymentType(paymentType_);
            s->setCurrencyCode(defaultCode);
        }
        return;
    }
    if (!totalRows_.isEmpty()) {
        // One line per currency inside the same row, since amounts in different currencies cannot
        // be summed.
        QStringList values;
        for (const auto& [currency, total] : totals) values << money(total, currency);
        totalRows_.first()->setLabel(sales_texts::total());
        totalRows_.first()->setValue(values.join(u'\n'));
    }
    for (const auto& [currency, total] : totals) {
        PaymentSection* s = sections_.value(currency);
        if (!s) continue;
        // With a single currency the total row already says the amount, so the section needs no
        // heading.
        s->setTitle(totals.size() >= 2
                        ? std::optional<QString>(sales_texts::paymentTypeLabel() + u" · "_s + money(total, currency))
                        : std::nullopt);
        s->setTotal(total);
        s->setPaymentType(paymentTypes_.value(currency, u"cash"_s));
        s->setCurrencyCode(all.value(currency));
    }
}

void SaleCheckoutDialog::rebuildSummary() {
    QList<SaleCurrencyLine> lines;
    // Set when a currency field cannot be read. The summary rows then go, and the error label
    // stands in their place.
    bool invalid = false;
    if (isStructured()) {
        const std::optional<QList<CurrencyCheckout>> payments = currencyCheckout();
        if (payments) {
            const QMap<qint64, QString> all = codes();
            for (const CurrencyCheckout& p : *payments)
                lines << SaleCurrencyLine{all.value(p.currencyId), p.total, p.paid()};
        } else {
            invalid = true;
        }
    } else {
        const SalePaymentSemantics s = salePaymentSemantics(paymentType_, paidText_->text(), total_);
        // Nasiya counts as nothing paid, whatever the amount field still holds. For other types a
        // missing amount means paid in full: for a total of 41000, paid is 41000.
        lines << SaleCurrencyLine{code(), total_, paymentType_ == u"nasiya" ? 0.0 : s.paidAmount.value_or(total_)};
    }
    while (summaries_.size() > lines.size()) delete summaries_.takeLast();
    // Existing rows are reused, and only the difference is added or removed. Index 0 is the error
    // label, so the first row goes to 1 and the second to 2, which keeps the balance preview last.
    while (summaries_.size() < lines.size()) {
        auto* s = new ConfirmationSummary(summary_);
        summaryLayout_->insertWidget(int(summaries_.size()) + 1, s);
        summaries_ << s;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        summaries_.at(i)->setValues(lines.at(i).total, lines.at(i).paid, lines.at(i).currencyCode);
    invalidSummary_->setVisible(invalid);
    // The preview needs a client and readable amounts; an outdated balance is hidden rather than
    // left standing.
    preview_->setVisible(client_.has_value() && !invalid);
    if (client_ && !invalid) preview_->setValues(*client_, lines);
}

// Brings the widgets in line with the dialog's fields. It is called after each change, typing
// included, so it leaves what is typed alone and avoids work where nothing changed. Code that
// alters the state ends with a call to it.
void SaleCheckoutDialog::refresh() {
    const bool structured = isStructured();
    // A running request and an unknown outcome both freeze the body, as the sale on screen must
    // stay the one that was sent. The complete button is outside the body and follows its own rule
    // below.
    const bool inert = submitting_ || uncertain_;
    print_->setEnabled(!items_.isEmpty());
    close_->setEnabled(!inert);
    banner_->setVisible(uncertain_);
    // Not during a retry: its answer may still settle the sale.
    bannerClose_->setEnabled(uncertain_ && !submitting_);
    body_->setEnabled(!inert);

    pill_->setClient(client_);
    // No "choose" end while nothing may change the client.
    if ((options_.lockClient && client_) || inert)
        pill_->setOnTap({});
    else if (!pill_->isTappable())
        pill_->setOnTap([this] { pickClient(); });
    // The error code may outlast its cause, so the mark also asks whether the client is still
    // missing.
    pill_->setAttention(errorCode_ == u"no_client" && !client_);
    newClient_->setVisible(!client_);
    itemsSpinner_->setVisible(editingItem_);
    linesModel_->setEditing(editingItem_);
    lines_->setVisible(!items_.isEmpty());
    noItems_->setVisible(items_.isEmpty());

    rebuildPaymentSections();
    deadlinePicker_->setVisible(usesDebt());
    deadlinePicker_->setDeadline(deadline_);

    discountRow_->setVisible(bool(options_.onApplyDiscount));
    if (options_.onApplyDiscount) {
        const bool byAmount = discountByAmount_ && options_.allowDiscountAmount;
        discountLabel_->setText(options_.allowDiscountAmount ? sales_texts::discount()
                                                             : sales_texts::discountPercent());
        const QString discountCode = options_.discountCurrencyCode.value_or(QString()).trimmed();
        discountAmount_->setText(discountCode.isEmpty() ? u"∑"_s : discountCode);
        discountPercent_->setVisible(options_.allowDiscountAmount);
        discountAmount_->setVisible(options_.allowDiscountAmount);
        discountPercent_->setChecked(!byAmount);
        discountAmount_->setChecked(byAmount);
        discountPercent_->setEnabled(!applyingDiscount_);
        discountAmount_->setEnabled(!applyingDiscount_);
        // A percentage needs few characters and an amount more. The chip's handler empties the
        // field before the mode changes, so lowering the limit from 15 to 5 does not cut a typed
        // amount.
        discountEdit_->setMaxLength(byAmount ? 15 : 5);
        discountEdit_->setFixedWidth(byAmount ? 120 : 80);
        discountEdit_->setEnabled(!applyingDiscount_);
        discountSuffix_->setVisible(!byAmount);
        discountApply_->setVisible(!applyingDiscount_);
        discountSpinner_->setVisible(applyingDiscount_);
        // The discount shown is worked out from the totals, not from the typed number: 50000
        // before and 45000 now gives 5000, which is 10 percent. It therefore also covers lines
        // whose price was lowered one by one.
        const std::optional<double> before = options_.preDiscountTotal ? options_.preDiscountTotal() : std::nullopt;
        const double d = before ? *before - total_ : 0;
        // A total above 0 is needed as the divisor, and a difference of up to 0.004 is rounding
        // rather than a discount.
        const bool shown = before && *before > 0 && d > 0.004;
        discountApplied_->setVisible(shown);
        if (shown) {
            const QString amount = checkoutWithCode(format::formatTradeMoney(d, discountCode), discountCode);
            const QString percent = format::formatTradeQuantity(round2(d / *before * 100));
            discountApplied_->setText(sales_texts::discountApplied(amount, percent));
        }
    }
    // The same check that typedAmountsRead() makes, so whenever the discount turns the button off,
    // this line gives the reason.
    const QString discountRefusal = options_.onApplyDiscount ? decimalInputError(typedDiscount()) : QString();
    discountRefusal_->setText(discountRefusal);
    discountRefusal_->setVisible(!discountRefusal.isEmpty());

    rebuildSummary();
    // A missing client is shown by the pill and the note under the summary instead of here.
    error_->setVisible(errorCode_ && *errorCode_ != u"no_client");
    if (errorCode_) error_->setText(errorMessage(*errorCode_, serverMessage_));
    const bool needs = needsClient();
    noClient_->setVisible(!client_);
    const bool loud = errorCode_ == u"no_client" && needs;
    // The note is always there without a client, and turns loud only after an attempt was refused
    // and while a client is still needed.
    checkoutSetRole(noClient_, loud ? u"negativeNote"_s : u"secondary"_s);
    generalSwitch_->setVisible(!client_);
    generalSwitch_->setValue(generalClient_);

    // A structured sale has something to sell as soon as one currency has a total; a simple one
    // needs a total above 0.
    const bool somethingToSell = structured ? !totalsByCurrency().isEmpty() : total_ > 0;
    complete_->setBusy(submitting_);
    complete_->setText(submitting_ ? QString() : sales_texts::completeSale() + u"  (Ctrl+Enter)"_s);
    // The uncertain state is left out on purpose, because this button is then the retry. Running
    // edits are included, as their answer may replace the lines and the total.
    complete_->setEnabled(!submitting_ && typedAmountsRead() && somethingToSell && !editingItem_ && !applyingDiscount_);
    const bool muted = needs && !submitting_;
    if (complete_->property("muted").toBool() != muted) {
        complete_->setProperty("muted", muted);
        // The sale still needs a client: drawn muted but left enabled, so a press says why.
        repolish(complete_);
    }
    // The last two steps work on the finished state: first the column widths, then a layout pass
    // over all that changed above.
    relayoutColumns();
    settleLayouts();
}

// A changed text posts its layout pass, and a paint already queued would show the old sizes
// (a total cut to "18"): what changed is laid out now, the deepest layouts first, so that each
// parent sizes its children on their new hints.
void SaleCheckoutDialog::settleLayouts() {
    // A hidden dialog gets its layout when it is shown, so there are no old sizes to correct.
    if (!isVisible()) return;
    // The list names a parent ahead of its own children, so walking it backwards meets the
    // children first.
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!(*it)->isVisible()) continue;
        if (QLayout* l = (*it)->layout()) l->activate();
        // A scroll area sizes its widget on a layout request of its own.
        if (auto* area = qobject_cast<QScrollArea*>(*it)) {
            // Sent rather than posted, so that it takes effect before the parents are laid out.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
        }
    }
    // The dialog's own layout comes last, as it is not among the children and relies on their new
    // hints.
    layout()->activate();
}

// Opens the checkout and waits for its end. The result is the debt's id, or 0 when the service
// gave none, and empty when the dialog was closed without a recorded sale or there is no host to
// show it in. The container is held by reference and must outlive the wait.
QCoro::Task<std::optional<qint64>> showSaleCheckoutDialog(ProviderContainer& container, QWidget* context,
                                                          SalesCalcSaveDebtArgs args, SaleCheckoutOptions options) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new SaleCheckoutDialog(container, std::move(args), std::move(options));
    DialogOptions dialogOptions;
    // The host must not close the dialog on its own, since requestClose() is what guards a running
    // or uncertain sale.
    dialogOptions.dismissible = false;
    dialogOptions.width = 1160;
    dialogOptions.maxWidth = 1160;
    dialogOptions.margin = 20;
    dialogOptions.padding = 20;
    dialogOptions.initialFocus = content->initialFocus();
    OverlayDialog* dialog = host->open(content, dialogOptions);
    const QVariant result = co_await dialog->result();
    // Closing without a value leaves an invalid variant, while a recorded sale with id 0 is valid
    // and goes on to the next line.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toLongLong();
}

}  // namespace sales
