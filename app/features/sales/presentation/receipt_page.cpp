#include "features/sales/presentation/receipt_page.h"

#include "core/permissions/capabilities.h"
#include "core/printer/printer_service.h"
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_escpos_builder.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_routes.h"
#include "features/sales/sales_texts.h"
#include "router/navigator.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtGui/QShortcut>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

namespace {
constexpr int receiptDialogWidth = 760;
constexpr int receiptColumnWidth = 640;
}  // namespace

// ---- the receipt as it prints -----------------------------------------------------------------

ReceiptPreview::ReceiptPreview(const ReceiptData& r, QWidget* parent) : QWidget(parent) {
    setObjectName(u"receiptPreview"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    card->setPadding(20);
    outer->addWidget(card);
    column_ = card->body();
    column_->setSpacing(6);

    const ReceiptPrintTexts texts = receiptPrintTexts();
    if (r.shop && !r.shop->name.trimmed().isEmpty())
        line(format::displayText(r.shop->name), u"heading"_s, Qt::AlignHCenter);
    if (r.shop && r.shop->phoneNumber && !r.shop->phoneNumber->trimmed().isEmpty())
        line(*r.shop->phoneNumber, u"secondary"_s, Qt::AlignHCenter);
    rule();
    const QString number =
        texts.number + u": "_s +
        (r.name && !r.name->isEmpty() ? format::displayText(*r.name) : u"#"_s + QString::number(r.id));
    pair(number, r.date ? r.date->toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s) : QString(), u"strong"_s);
    if (r.showsClient()) {
        QString client = texts.client + u": "_s + format::displayText(r.client->name);
        if (r.client->phone && !r.client->phone->isEmpty()) client += u"  "_s + format::displayText(*r.client->phone);
        line(client, u"strong"_s);
    }
    rule();

    if (r.hasStructuredItems()) {
        pair(u"# "_s + texts.name, texts.price, u"caption"_s);
        const bool multi = r.isMultiCurrency();
        for (int i = 0; i < r.items.size(); ++i) {
            const ReceiptItem& item = r.items.at(i);
            const QString sum =
                item.formatResult(format::formatTradeMoney(item.result, r.currencyCode.value_or(QString())), multi);
            pair(QString::number(i + 1) + u". "_s + format::displayText(item.displayName(i, r.currencyCode)), sum,
                 u"strong"_s);
            if (const OptText breakdown = item.breakdown(i, r.currencyCode))
                line(format::displayText(*breakdown), u"secondary"_s);
        }
    } else if (r.description && !r.description->trimmed().isEmpty()) {
        line(format::displayText(r.description->trimmed(), format::displayNoteLimit), u"body"_s);
    }
    rule();

    if (const OptText discount = r.discountDisplay()) pair(texts.discount, *discount, u"body"_s);
    const ReceiptMoneyRows money = ReceiptEscposBuilder::moneyRows(r, texts);
    for (const QString& total : money.totalLines) pair(texts.total, total, u"boldTitle"_s);
    for (const auto& [label, value] : money.rows) pair(label, value, u"body"_s);
    rule();
    line(texts.seller + u": "_s + (r.createdBy ? format::displayText(r.createdBy->name) : u"-"_s), u"secondary"_s);
}

QLabel* ReceiptPreview::line(const QString& text, const QString& role, Qt::Alignment align) {
    QLabel* l = plainLabel(role, this, true);
    l->setText(text);
    l->setAlignment(align | Qt::AlignVCenter);
    column_->addWidget(l);
    texts_ << text;
    return l;
}

void ReceiptPreview::pair(const QString& left, const QString& right, const QString& role) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    QLabel* l = plainLabel(role, this, true);
    l->setText(left);
    QLabel* r = plainLabel(role, this);
    r->setText(right);
    r->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(l, 1);
    row->addWidget(r, 0, Qt::AlignTop);
    column_->addLayout(row);
    texts_ << (right.isEmpty() ? left : left + u" | "_s + right);
}

void ReceiptPreview::rule() {
    auto* divider = new QFrame(this);
    divider->setProperty("role", u"divider"_s);
    column_->addWidget(divider);
}

// ---- the page -----------------------------------------------------------------------------------

SalesReceiptPage::SalesReceiptPage(ProviderContainer& container, qint64 debtId, bool inDialog, QWidget* parent)
    : DialogContent(parent), container_(container), debtId_(debtId), inDialog_(inDialog) {
    setObjectName(u"salesReceiptPage"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);

    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    back_ = iconButton(icons::arrowBack, u"receiptBack"_s, this);
    back_->setVisible(!inDialog_);
    connect(back_, &QToolButton::clicked, this, [this] { close(); });
    top->addWidget(back_);
    title_ = plainLabel(u"largeTitle"_s, this);
    top->addWidget(title_);
    top->addStretch(1);
    print_ = new AppButton(AppButton::Variant::Filled, this);
    print_->setObjectName(u"receiptPrint"_s);
    print_->setIcon(glyphIcon(icons::print, Qt::white, 20));
    connect(print_, &QPushButton::clicked, this, [this] { spawn(print(), this); });
    top->addWidget(print_);
    close_ = iconButton(icons::close, u"receiptClose"_s, this);
    close_->setVisible(inDialog_);
    connect(close_, &QToolButton::clicked, this, [this] { close(); });
    top->addWidget(close_);
    column->addLayout(top);

    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    (new QVBoxLayout(loading))->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    error_ = new ErrorView(
        QString(), [this] { spawn(load(), this); }, stack_);
    error_->setObjectName(u"receiptError"_s);
    stack_->addWidget(error_);
    auto* scroll = new QScrollArea(stack_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("role", u"clearScroll"_s);
    auto* holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(holder);
    inner->setMaximumWidth(receiptColumnWidth);
    previewSlot_ = new QVBoxLayout(inner);
    previewSlot_->setContentsMargins(0, 0, 0, 0);
    previewSlot_->addStretch(1);
    centred->addWidget(inner, 1);
    scroll->setWidget(holder);
    stack_->addWidget(scroll);
    column->addWidget(stack_, 1);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    actions->addStretch(1);
    calculator_ = new AppButton(AppButton::Variant::Outlined, this);
    calculator_->setObjectName(u"receiptCalculator"_s);
    calculator_->setVisible(false);
    connect(calculator_, &QPushButton::clicked, this, [this] { openCalculator(); });
    actions->addWidget(calculator_, 0, Qt::AlignVCenter);
    done_ = new AppButton(AppButton::Variant::Filled, this);
    done_->setObjectName(u"salesReceiptClose"_s);
    done_->setIcon(glyphIcon(icons::check, Qt::white, 20));
    done_->setMinimumSize(180, 52);
    connect(done_, &QPushButton::clicked, this, [this] { close(); });
    actions->addWidget(done_);
    actions->addStretch(1);
    column->addLayout(actions);

    auto* printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    printKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(printKey, &QShortcut::activated, this, [this] {
        if (receipt_) spawn(print(), this);
    });
    if (!inDialog_) {
        // In a dialog, Esc closes the dialog itself.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, [this] { close(); });
    }

    // A seller's rights arrive after the page opens, and change with the selected shop.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { refreshActions(); });
    retranslate();
    spawn(load(), this);
}

SalesReceiptPage::~SalesReceiptPage() = default;

QCoro::Task<> SalesReceiptPage::load() {
    QPointer<SalesReceiptPage> self(this);
    const int seq = ++loadSeq_;
    loading_ = true;
    errorText_.reset();
    render();
    SaleDebtRepository& repository = container_.read(saleDebtRepositoryProvider);
    const ApiResult<ReceiptData> loaded = co_await repository.getReceipt(debtId_);
    // A retry started meanwhile owns the page now.
    if (!self || seq != loadSeq_) co_return;
    loading_ = false;
    if (loaded.isSuccess())
        receipt_ = loaded.data();
    else
        errorText_ = loaded.failure().message;
    render();
}

QCoro::Task<bool> SalesReceiptPage::print() {
    if (!receipt_) co_return false;
    const ReceiptData receipt = *receipt_;
    auto printing = printReceipt(container_, this, receipt);
    co_return co_await std::move(printing);
}

void SalesReceiptPage::close() {
    if (inDialog_) {
        closeDialog();
        return;
    }
    container_.read(navigatorProvider).backOrReplace(SalesRoutes::page.toString());
}

void SalesReceiptPage::openCalculator() {
    if (inDialog_ || !receipt_ || !receipt_->salesCalcListId) return;
    std::optional<qint64> clientId;
    std::optional<QString> clientName;
    if (receipt_->client) {
        clientId = receipt_->client->id;
        if (!receipt_->client->name.isEmpty()) clientName = receipt_->client->name;
    }
    container_.read(navigatorProvider).push(SalesRoutes::calculator(clientId, clientName, receipt_->salesCalcListId));
}

void SalesReceiptPage::refreshActions() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // Over the point of sale the receipt is a step of the sale: the calculator opens from the page only.
    calculator_->setVisible(!inDialog_ && receipt_ && receipt_->salesCalcListId &&
                            (caps.isOwner || caps.permissions.useSalesCalc));
}

void SalesReceiptPage::render() {
    print_->setVisible(receipt_.has_value());
    refreshActions();
    if (loading_) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (errorText_) {
        error_->setMessage(*errorText_);
        stack_->setCurrentIndex(1);
        return;
    }
    if (preview_) {
        previewSlot_->removeWidget(preview_);
        delete preview_;
        preview_ = nullptr;
    }
    if (receipt_) {
        preview_ = new ReceiptPreview(*receipt_, previewSlot_->parentWidget());
        previewSlot_->insertWidget(0, preview_);
    }
    stack_->setCurrentIndex(2);
}

void SalesReceiptPage::retranslate() {
    title_->setText(sales_texts::receiptTitle());
    print_->setText(sales_texts::print() + u" (Ctrl+P)"_s);
    done_->setText(sales_texts::done());
    calculator_->setText(sales_texts::openSalesCalc());
    calculator_->setIcon(glyphIcon(icons::calculate, AppColors::primaryColor(), 18));
    // The receipt's own words are in the language of the moment too.
    if (!loading_ && !errorText_ && receipt_) render();
}

int saleReceiptDialogHeight(int windowHeight) { return std::clamp(windowHeight - 64, 400, 980); }

QCoro::Task<> showSaleReceiptDialog(ProviderContainer& container, QWidget* context, qint64 debtId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    auto* content = new SalesReceiptPage(container, debtId, true);
    // Sized once, from the window as it is when the dialog opens.
    const QWidget* window = host->target();
    const int height = saleReceiptDialogHeight(window ? window->height() : 800);
    QPointer<OverlayDialog> dialog = host->open(content, {.width = receiptDialogWidth,
                                                          .maxWidth = receiptDialogWidth,
                                                          .padding = 0,
                                                          .margin = 32,
                                                          .initialFocus = content});
    if (QWidget* frame = content->parentWidget()) {
        frame->ensurePolished();
        const QMargins border = frame->contentsMargins();
        content->setFixedHeight(height - border.top() - border.bottom());
    }
    if (dialog) co_await dialog->result();
}

}  // namespace sales
