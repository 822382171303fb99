/*
 * Builds a sale's receipt page and the dialog that can hold it. load() fills receipt_ or
 * errorText_, and render() turns that state into one of four stacked views, while refreshActions()
 * picks the buttons to show from the receipt, the seller's rights and the printer settings.
 * Network calls and pickers run in coroutines that may outlive the page, so the ones that touch it
 * after an await check a QPointer first and closed_ next. showSaleReceiptDialog() sizes the
 * dialog, follows its window and has markClosed() set closed_ once the dialog finishes.
 */
#include "features/sales/presentation/receipt_page.h"

#include "core/permissions/capabilities.h"
#include "core/printer/printer_service.h"
#include "core/printer/printer_settings.h"
#include "core/printer/printer_settings_panel.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "features/client_profile/client_profile_routes.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/presentation/receipt_card.h"
#include "features/sales/presentation/receipt_telegram_section.h"
#include "features/sales/presentation/sale_edit_dialog.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_routes.h"
#include "features/sales/sales_texts.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtGui/QShortcut>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

namespace {
// Less the page's 24 px side margins this leaves up to 712 px, so the 640 px receipt column fits
// without being squeezed.
constexpr int receiptDialogWidth = 760;
constexpr int receiptColumnWidth = 640;
}  // namespace

// Read from the container at each save, so an override bound there replaces the file dialog
// without any change to save().
const Provider<NakladnoySavePicker> nakladnoySavePickerProvider([](Ref) -> NakladnoySavePicker {
    return [](QWidget* parent, QString title, QString name, QString extension) {
        return uploads::pickSavePath(parent, std::move(title), std::move(name), std::move(extension));
    };
});

// Compares only the leading bytes: "%PDF-1.4..." gives "pdf", the eight PNG signature bytes give
// "png". Empty or shorter input matches neither and gives none.
std::optional<QString> nakladnoyExtension(const QByteArray& bytes) {
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.startsWith("%PDF")) return u"pdf"_s;
    if (bytes.startsWith(pngSignature)) return u"png"_s;
    return std::nullopt;
}

// ---- the page -----------------------------------------------------------------------------------

SalesReceiptPage::SalesReceiptPage(ProviderContainer& container, qint64 debtId, bool inDialog, QWidget* parent)
    : DialogContent(parent), container_(container), debtId_(debtId), inDialog_(inDialog) {
    setObjectName(u"salesReceiptPage"_s);
    setFocusPolicy(Qt::StrongFocus);
    // The shop's logo: 52 px, drawn sharp at twice that.
    images_ = new RemoteImages(container_.read(clockProvider), 104, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);

    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    back_ = iconButton(icons::arrowBack, u"receiptBack"_s, this);
    // The arrow belongs to the routed page and the cross to the dialog, so just one of them shows.
    // Both lead to close(), which tells the two cases apart itself.
    back_->setVisible(!inDialog_);
    connect(back_, &QToolButton::clicked, this, [this] { close(); });
    top->addWidget(back_);
    title_ = plainLabel(u"largeTitle"_s, this);
    top->addWidget(title_);
    top->addStretch(1);
    print_ = new AppButton(AppButton::Variant::Filled, this);
    print_->setObjectName(u"receiptPrint"_s);
    // The lambda drops the checked flag that clicked carries; passed straight on, it would land in
    // print()'s a4 parameter.
    connect(print_, &QPushButton::clicked, this, [this] { spawn(print(), this); });
    top->addWidget(print_);
    printA4_ = new AppButton(AppButton::Variant::Outlined, this);
    printA4_->setObjectName(u"receiptPrintA4"_s);
    connect(printA4_, &QPushButton::clicked, this, [this] { spawn(print(true), this); });
    top->addWidget(printA4_);
    menuButton_ = iconButton(icons::moreVert, u"receiptMenu"_s, this);
    // The button's bottom left corner in screen coordinates, so the menu opens right below the
    // dots.
    connect(menuButton_, &QToolButton::clicked, this,
            [this] { menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
    top->addWidget(menuButton_);
    // Stands where the dots were while a document downloads.
    saveSpinner_ = new Spinner(20, 2, {}, this);
    saveSpinner_->setObjectName(u"receiptSaving"_s);
    saveSpinner_->hide();
    top->addWidget(saveSpinner_);
    close_ = iconButton(icons::close, u"receiptClose"_s, this);
    close_->setVisible(inDialog_);
    connect(close_, &QToolButton::clicked, this, [this] { close(); });
    top->addWidget(close_);
    column->addLayout(top);

    menu_ = new QMenu(this);
    menu_->setObjectName(u"receiptMenuItems"_s);
    // Actions and buttons are made without text here; retranslate() fills them in at the end of
    // the constructor and again on a language change.
    savePdf_ = menu_->addAction(QString());
    savePdf_->setObjectName(u"savePdf"_s);
    connect(savePdf_, &QAction::triggered, this, [this] { spawn(save(u"pdf"_s), this); });
    savePng_ = menu_->addAction(QString());
    savePng_->setObjectName(u"savePng"_s);
    connect(savePng_, &QAction::triggered, this, [this] { spawn(save(u"png"_s), this); });
    printerSettings_ = menu_->addAction(QString());
    printerSettings_->setObjectName(u"printerSettings"_s);
    connect(printerSettings_, &QAction::triggered, this, [this] { showPrinterSettingsDialog(container_, this); });

    // render() picks the views by index, so the order of the addWidget calls matters: 0 loading, 1
    // error, 2 the receipt, 3 empty.
    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    loadingSpinner_ = new Spinner(36, 4, {}, loading);
    loadingSpinner_->setObjectName(u"receiptLoading"_s);
    (new QVBoxLayout(loading))->addWidget(loadingSpinner_, 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    // Retry runs the same load() as the first read; its new sequence number makes any older answer
    // still on its way be ignored.
    error_ = new ErrorView(
        QString(), [this] { spawn(load(), this); }, stack_);
    error_->setObjectName(u"receiptError"_s);
    stack_->addWidget(error_);
    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(u"receiptScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("role", u"clearScroll"_s);
    auto* holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setSpacing(0);
    auto* inner = new QWidget(holder);
    inner->setObjectName(u"receiptColumn"_s);
    inner->setMaximumWidth(receiptColumnWidth);
    auto* body = new QVBoxLayout(inner);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);
    cardSlot_ = new QVBoxLayout();
    cardSlot_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(cardSlot_);
    telegramSlot_ = new QVBoxLayout();
    telegramSlot_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(telegramSlot_);

    auto* actions = new QWidget(inner);
    actions->setObjectName(u"receiptActions"_s);
    auto* flow = new FlowLayout(actions, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setAlignment(Qt::AlignHCenter);
    client_ = new AppButton(AppButton::Variant::Outlined, actions);
    client_->setObjectName(u"receiptClient"_s);
    client_->setVisible(false);
    connect(client_, &QPushButton::clicked, this, [this] { openClient(); });
    flow->addWidget(client_);
    edit_ = new AppButton(AppButton::Variant::Outlined, actions);
    edit_->setObjectName(u"receiptEdit"_s);
    edit_->setVisible(false);
    connect(edit_, &QPushButton::clicked, this, [this] { spawn(edit(), this); });
    flow->addWidget(edit_);
    calculator_ = new AppButton(AppButton::Variant::Outlined, actions);
    calculator_->setObjectName(u"receiptCalculator"_s);
    calculator_->setVisible(false);
    connect(calculator_, &QPushButton::clicked, this, [this] { openCalculator(); });
    flow->addWidget(calculator_);
    done_ = new AppButton(AppButton::Variant::Filled, actions);
    done_->setObjectName(u"salesReceiptClose"_s);
    done_->setIcon(glyphIcon(icons::check, Qt::white, 20));
    done_->setMinimumSize(180, 52);
    connect(done_, &QPushButton::clicked, this, [this] { close(); });
    flow->addWidget(done_);
    body->addWidget(actions);
    body->addStretch(1);

    // The column takes all the width until it reaches its maximum, and the two stretches share
    // what is left: in a holder 1000 px wide it gets 640, with 180 on each side.
    centred->addStretch(0);
    centred->addWidget(inner, 1);
    centred->addStretch(0);
    scroll->setWidget(holder);
    stack_->addWidget(scroll);
    stack_->addWidget(new QWidget(stack_));  // no receipt: nothing
    column->addWidget(stack_, 1);

    auto* printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Works only while the focus is on the page or one of its children, which is why showEvent()
    // takes the focus.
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

    // A seller's rights arrive after the page opens and change with the selected shop; the A4
    // button follows the printer settings.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { refreshActions(); });
    subscriptions_ += container_.listen(printerSettingsProvider, [this] { refreshActions(); });
    // Texts come first, while loading_ is still true, so retranslate() does not render yet. load()
    // then runs at once up to its first await, and its render() shows the spinner and hides the
    // buttons that need a receipt.
    retranslate();
    spawn(load(), this);
}

SalesReceiptPage::~SalesReceiptPage() = default;

void SalesReceiptPage::showEvent(QShowEvent* event) {
    DialogContent::showEvent(event);
    // Ctrl+P and Esc work from the start.
    if (!focusTaken_ && !inDialog_) {
        focusTaken_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

QCoro::Task<> SalesReceiptPage::load() {
    QPointer<SalesReceiptPage> self(this);
    // Each call takes the next number and compares it after the await. If a first read has 1 and a
    // retry makes it 2, the first answer finds 1 != 2 and is dropped, whichever arrives first.
    const int seq = ++loadSeq_;
    loading_ = true;
    errorText_.reset();
    render();
    SaleDebtRepository& repository = container_.read(saleDebtRepositoryProvider);
    auto loadingTask = repository.getReceipt(debtId_);
    const ApiResult<ReceiptData> loaded = co_await std::move(loadingTask);
    // A retry started meanwhile owns the page now.
    if (!self || self->closed_ || seq != loadSeq_) co_return;
    // Cleared before render(), which tests loading_ first and would otherwise stay on the spinner.
    // On failure receipt_ is left alone, so the print, save and other actions for the former
    // receipt remain available above the error.
    loading_ = false;
    if (loaded.isSuccess())
        receipt_ = loaded.data();
    else
        errorText_ = localizedMessage(loaded.failure());
    render();
}

// Handed to the Telegram section as its way to refresh. After the await it uses only its own
// locals, never a member, so it needs no check that the page still exists. A receipt without a
// delivery is a success holding none.
QCoro::Task<ApiResult<std::optional<TelegramDelivery>>> SalesReceiptPage::reloadDelivery() {
    SaleDebtRepository& repository = container_.read(saleDebtRepositoryProvider);
    auto loadingTask = repository.getReceipt(debtId_);
    const ApiResult<ReceiptData> loaded = co_await std::move(loadingTask);
    // Nothing of the page changes: only the section shows what came.
    if (loaded.isFailure()) co_return ApiResult<std::optional<TelegramDelivery>>(loaded.failure());
    co_return ApiResult<std::optional<TelegramDelivery>>(loaded.data().telegramDelivery);
}

QCoro::Task<bool> SalesReceiptPage::print(bool a4) {
    if (!receipt_) co_return false;
    // A copy kept in the coroutine, since a load() finishing during the printing may replace
    // receipt_. Nothing of the page is touched after the await, so there is no QPointer check
    // here.
    const ReceiptData receipt = *receipt_;
    auto printing = printReceipt(container_, this, receipt, a4);
    co_return co_await std::move(printing);
}

// Goes through download, type check, file picker and write, with an early way out after each step.
// The page is checked after both awaits, because it can close during the download as well as while
// the picker is open.
QCoro::Task<> SalesReceiptPage::save(QString format) {
    if (saving_) co_return;
    QPointer<SalesReceiptPage> self(this);
    // Covers the download only: it is cleared before the picker opens, so the dots are back in
    // place of the spinner by then. A second call during the download returns at once.
    saving_ = true;
    refreshSaving();
    // The document follows the app's language at the moment of the click; anything but Russian
    // asks for "uz".
    const QString language = l10n::isRussian() ? u"ru"_s : u"uz"_s;
    SaleDebtRepository& repository = container_.read(saleDebtRepositoryProvider);
    auto downloading = repository.getNakladnoy(debtId_, format, language);
    const ApiResult<QByteArray> downloaded = co_await std::move(downloading);
    if (!self || self->closed_) co_return;
    saving_ = false;
    refreshSaving();
    if (downloaded.isFailure()) {
        showError(this, localizedMessage(downloaded.failure()));
        co_return;
    }
    // Refers into downloaded, which lives in the coroutine until it ends, so the bytes stay valid
    // across the picker's await.
    const QByteArray& bytes = downloaded.data();
    // Named by what came, whatever was asked; an answer that is neither is not a document.
    const std::optional<QString> extension = nakladnoyExtension(bytes);
    if (!extension) {
        showError(this, ApiFailure::genericMessage());
        co_return;
    }
    const NakladnoySavePicker picker = container_.read(nakladnoySavePickerProvider);
    // With debt 15 and a PDF answer the suggested name is "nakladnoy-15.pdf", even if "png" was
    // asked for.
    auto picking = picker(this, sales_texts::receiptTitle(),
                          u"nakladnoy-"_s + QString::number(debtId_) + u'.' + *extension, *extension);
    const std::optional<QString> path = co_await std::move(picking);
    // No path means the user cancelled, which ends the save without a message.
    if (!self || self->closed_ || !path) co_return;
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed or
    // short write leaves an existing file of that name as it was. The conditions run in order and
    // stop at the first failure, whose reason errorString() then gives.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showError(this, file.errorString());
        co_return;
    }
    showSuccess(this, sales_texts::saved() + u": "_s + *path);
}

QCoro::Task<> SalesReceiptPage::edit() {
    // Only a sale made from a calculator sheet can be edited here; without a sheet id the call
    // does nothing. Receipts with unit snapshots are refused with a message before any dialog
    // opens.
    if (!receipt_ || !receipt_->salesCalcListId) co_return;
    if (receipt_->hasUnitSnapshots()) {
        showError(this, sales_texts::structuredEditUnsupported());
        co_return;
    }
    QPointer<SalesReceiptPage> self(this);
    const ReceiptData receipt = *receipt_;
    auto editing = showSaleEditDialog(container_, this, receipt);
    const std::optional<bool> saved = co_await std::move(editing);
    // Compares an optional: both an empty result and false differ from true, so only a confirmed
    // save reads the receipt again.
    if (!self || self->closed_ || saved != true) co_return;
    co_await load();
}

void SalesReceiptPage::close() {
    if (inDialog_) {
        closeDialog();
        return;
    }
    // A page opened directly has nothing to go back to, so it goes to the sales page instead of
    // popping.
    Navigator& nav = container_.read(navigatorProvider);
    if (nav.canPop())
        nav.pop();
    else
        nav.go(SalesRoutes::page.toString());
}

void SalesReceiptPage::markClosed() {
    closed_ = true;
    // Deleted now rather than with the page, which lives on for a moment. The pointer must be
    // nulled, as placeTelegram() may run again on a later render; closed_ keeps it from building a
    // new section.
    delete telegram_;
    telegram_ = nullptr;
}

void SalesReceiptPage::openClient() {
    // The dereference below relies on showsClient() being true only when client is set.
    if (!receipt_ || !receipt_->showsClient()) return;
    // The client is copied and the navigator fetched before the dialog closes, so nothing after
    // closeDialog() reads the page's members. An empty name is passed on as no name.
    const ReceiptClient client = *receipt_->client;
    Navigator& nav = container_.read(navigatorProvider);
    if (inDialog_) closeDialog();
    nav.push(
        clientProfileLocation(client.id),
        clientProfileExtra(client.name.isEmpty() ? std::nullopt : std::optional<QString>(client.name), client.phone));
}

void SalesReceiptPage::openCalculator() {
    // The client is optional here: a sale without one opens its sheet with neither id nor name,
    // and a client with an empty name passes the id alone.
    if (inDialog_ || !receipt_ || !receipt_->salesCalcListId) return;
    std::optional<qint64> clientId;
    std::optional<QString> clientName;
    if (receipt_->client) {
        clientId = receipt_->client->id;
        if (!receipt_->client->name.isEmpty()) clientName = receipt_->client->name;
    }
    container_.read(navigatorProvider).push(SalesRoutes::calculator(clientId, clientName, receipt_->salesCalcListId));
}

// Visibility hangs on receipt_, not on loading_, so the buttons stay during a repeated read.
// Editing and the calculator need a sheet plus either ownership or the matching permission: a
// seller with useSalesCalc but not editDebt sees only the calculator, and that only outside the
// dialog.
void SalesReceiptPage::refreshActions() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const bool loaded = receipt_.has_value();
    const bool fromSheet = loaded && receipt_->salesCalcListId.has_value();
    print_->setVisible(loaded);
    // With receipts on A4 already, the main button is the A4 one.
    printA4_->setVisible(loaded && !container_.read(printerSettingsProvider).receiptOnA4());
    menuButton_->setVisible(loaded && !saving_);
    saveSpinner_->setVisible(loaded && saving_);
    client_->setVisible(loaded && receipt_->showsClient());
    edit_->setVisible(fromSheet && (caps.isOwner || caps.permissions.editDebt));
    // Over the point of sale the receipt is a step of the sale: the calculator opens from the page only.
    calculator_->setVisible(!inDialog_ && fromSheet && (caps.isOwner || caps.permissions.useSalesCalc));
}

// The part of refreshActions() that a save changes. The two conditions must match the ones there,
// or the dots and the spinner could both show or both vanish.
void SalesReceiptPage::refreshSaving() {
    menuButton_->setVisible(receipt_.has_value() && !saving_);
    saveSpinner_->setVisible(receipt_.has_value() && saving_);
}

// Creates, keeps or removes the section to match the receipt. It is removed when a new receipt no
// longer shows a client or has no delivery; deleting a null pointer is harmless, so this may run
// on each render.
void SalesReceiptPage::placeTelegram() {
    const bool shown = !closed_ && receipt_ && receipt_->showsClient() && receipt_->telegramDelivery;
    if (!shown) {
        delete telegram_;
        telegram_ = nullptr;
        return;
    }
    // Made once: a receipt read again later does not replace what the section follows itself.
    if (telegram_) return;
    const std::optional<qint64> shopId = receipt_->shop ? std::optional<qint64>(receipt_->shop->id) : std::nullopt;
    // The callback may hold this because the section is a child of the page's own column and is
    // destroyed with it at the latest.
    telegram_ = new TelegramDeliverySection(
        container_, *receipt_->telegramDelivery, debtId_, shopId, [this] { return reloadDelivery(); },
        telegramSlot_->parentWidget());
    telegramSlot_->addWidget(telegram_);
}

// The order of the checks sets the priority: loading hides an error, and an error hides a receipt
// kept from before. Call it after each change to loading_, errorText_ or receipt_.
void SalesReceiptPage::render() {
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
    if (!receipt_) {
        stack_->setCurrentIndex(3);
        return;
    }
    // The card is built once and then given new data in place, so a reload or a language change
    // keeps the same widget and its image source.
    if (card_) {
        card_->setReceipt(*receipt_);
    } else {
        card_ = new ReceiptCard(*receipt_, cardSlot_->parentWidget());
        card_->setImageSource(images_);
        cardSlot_->addWidget(card_);
    }
    placeTelegram();
    // Switched to last, once the card and the section hold the current receipt.
    stack_->setCurrentIndex(2);
}

void SalesReceiptPage::retranslate() {
    title_->setText(sales_texts::receiptTitle());
    print_->setText(sales_texts::print() + u" (Ctrl+P)"_s);
    // Setting the icons here reads AppColors::primaryColor() anew on each call for those tinted
    // with it.
    print_->setIcon(glyphIcon(icons::print, Qt::white, 20));
    printA4_->setText(sales_texts::printA4());
    printA4_->setIcon(glyphIcon(icons::pdf, AppColors::primaryColor(), 20));
    savePdf_->setText(sales_texts::savePdf());
    savePng_->setText(sales_texts::saveImage());
    printerSettings_->setText(sales_texts::printerSettings());
    client_->setText(sales_texts::openClient());
    client_->setIcon(glyphIcon(icons::person, AppColors::primaryColor(), 18));
    edit_->setText(sales_texts::editSale());
    edit_->setIcon(glyphIcon(icons::edit, AppColors::primaryColor(), 18));
    calculator_->setText(sales_texts::openSalesCalc());
    calculator_->setIcon(glyphIcon(icons::calculate, AppColors::primaryColor(), 18));
    done_->setText(sales_texts::done());
    // The receipt's own words are in the language of the moment too.
    if (!loading_ && !errorText_ && receipt_) render();
}

namespace {
// Calls fit with the window's height each time it is resized, while owner lives.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QWidget* window, QObject* owner, std::function<void(int)> fit)
        : QObject(owner), window_(window), fit_(std::move(fit)) {
        window->installEventFilter(this);
    }
    ~ResizeWatch() override {
        if (window_) window_->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The widget already has its new size when the Resize event arrives, so height() is the
        // new height. Returning false lets the window handle the event as usual.
        if (watched == window_ && event->type() == QEvent::Resize) fit_(window_->height());
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<void(int)> fit_;
};

void watchResize(QWidget* window, QObject* owner, std::function<void(int)> fit) {
    // Not leaked: the watch belongs to owner, which deletes it.
    new ResizeWatch(window, owner, std::move(fit));
}
}  // namespace

// Leaves 32 px above and below, the margin the dialog is opened with, within 400 to 980. A window
// 800 high gives 736, one of 1200 gives 980, and anything below 464 stays at 400.
int saleReceiptDialogHeight(int windowHeight) { return std::clamp(windowHeight - 64, 400, 980); }

QCoro::Task<> showSaleReceiptDialog(ProviderContainer& container, QWidget* context, qint64 debtId) {
    OverlayHost* host = OverlayHost::of(context);
    // Checked before the page is made, so without a host nothing is created or loaded and the task
    // completes at once.
    if (!host) co_return;
    auto* content = new SalesReceiptPage(container, debtId, true);
    // Sized from the window as it is when the dialog opens; a window made smaller later still
    // holds it whole, a larger one leaves it as it was.
    QWidget* window = host->target();
    // With no target window a height of 800 is assumed, which gives 736.
    const int opened = saleReceiptDialogHeight(window ? window->height() : 800);
    QPointer<OverlayDialog> dialog = host->open(content, {.width = receiptDialogWidth,
                                                          .maxWidth = receiptDialogWidth,
                                                          .padding = 0,
                                                          .margin = 32,
                                                          .initialFocus = content});
    // Read only after open(), since the page was made without a parent and gets its frame there.
    QPointer<QWidget> frame = content->parentWidget();
    // Opened at 736 in a window 800 high, the dialog shrinks to 536 when the window drops to 600,
    // and returns to 736, not 936, when it grows to 1000. The frame's border is taken off the
    // content's height, so the frame as a whole has that height; ensurePolished() applies the
    // style first, as the margins may come from it.
    auto fit = [content, frame, opened](int windowHeight) {
        if (!frame) return;
        frame->ensurePolished();
        const QMargins border = frame->contentsMargins();
        const int height = std::min(opened, saleReceiptDialogHeight(windowHeight));
        content->setFixedHeight(height - border.top() - border.bottom());
    };
    fit(window ? window->height() : 800);
    if (!dialog) co_return;
    // The window may be made smaller while the receipt is open: it keeps within it.
    if (window) watchResize(window, content, fit);
    // Closed by Esc or a click outside as well: the content lives on a moment after.
    QObject::connect(dialog, &OverlayDialog::finished, content, [content] { content->markClosed(); });
    co_await dialog->result();
}

}  // namespace sales
