/*
 * Searches the selected shop's clients page by page and hands the chosen one back to an awaiting
 * caller. Typing, the first show and the retry button all lead to load(true), scrolling leads
 * through checkScroll and loadMore to load(false), and both start runLoad, whose answer updates
 * the model before render picks the page to show. A serial number per load discards outdated
 * answers, and closed_ stops all further work once the dialog is gone. The choice sits in a shared
 * outcome that outlives the widget.
 */
#include "features/instalments/presentation/instalment_client_picker.h"

#include "core/network/api_result.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/instalments/instalments_controller.h"
#include "features/instalments/presentation/instalment_client_list_model.h"
#include "features/instalments/presentation/instalment_client_row_delegate.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

InstalmentClientPicker::InstalmentClientPicker(ProviderContainer& container, QWidget* parent)
    : DialogContent(parent), container_(container), debouncer_(container.clock(), searchDebounceMs) {
    setObjectName(u"instalmentClientPicker"_s);
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    title_ = plainLabel(u"dialogTitle"_s, this, true);
    title_->setObjectName(u"instalmentPickerTitle"_s);
    column->addWidget(title_);

    search_ = new QLineEdit(this);
    search_->setObjectName(u"instalmentPickerSearch"_s);
    search_->addAction(glyphIcon(icons::search, AppTheme::colors().secondaryText, 20), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this] {
        if (closed_) return;
        // The text is read when the pause ends, not when the key was pressed, so one search covers
        // the whole burst.
        debouncer_.run([this] { load(true); });
    });
    column->addWidget(search_);

    area_ = new QStackedWidget(this);
    errorView_ = new ErrorView(
        QString(), [this] { load(true); }, area_);
    errorView_->setObjectName(u"instalmentPickerError"_s);
    area_->addWidget(errorView_);
    spinner_ = new QWidget(area_);
    auto* spinnerBox = new QVBoxLayout(spinner_);
    spinnerBox->addWidget(new Spinner(36, 4, {}, spinner_), 0, Qt::AlignCenter);
    area_->addWidget(spinner_);
    empty_ = plainLabel(u"secondaryBody"_s, area_);
    empty_->setObjectName(u"instalmentPickerEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    area_->addWidget(empty_);
    list_ = new QListView(area_);
    list_->setObjectName(u"instalmentPickerList"_s);
    list_->setProperty("role", u"clearList"_s);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    model_ = new InstalmentClientListModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new InstalmentClientRowDelegate(list_));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    // The keyboard's way to a choice; should both signals come for one row, closed_ makes the
    // later one harmless once the dialog has closed.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkScroll(); });
    // A list too short to scroll asks for more by itself; not after a failure, though, or the
    // progress row going away would ask for the failed page over and over.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (!error_) checkScroll();
    });
    // A wheel turned at the very end moves nothing, yet asks again for a page that failed.
    list_->viewport()->installEventFilter(this);
    area_->addWidget(list_);
    column->addWidget(area_, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"cancelButton"_s);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    actions->addWidget(cancel_);
    column->addLayout(actions);

    retranslate();
    // Nothing is loading and there are no rows yet, so this shows the empty label until the first
    // show starts a load.
    render();
}

InstalmentClientPicker::~InstalmentClientPicker() = default;

void InstalmentClientPicker::retranslate() {
    title_->setText(l10n::tr(u"Выберите клиента", u"Mijozni tanlang"));
    search_->setPlaceholderText(l10n::tr(u"Имя, Телефон номер", u"Ism, Telefon raqam"));
    empty_->setText(l10n::tr(u"Нет в наличии", u"Mavjud emas"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
}

void InstalmentClientPicker::showEvent(QShowEvent* event) {
    DialogContent::showEvent(event);
    // A widget can be shown again after being hidden; loading anew would throw away the rows and
    // the scroll position.
    if (started_) return;
    started_ = true;
    load(true);
}

void InstalmentClientPicker::dialogClosed() {
    closed_ = true;
    // Drops a search still waiting for its pause.
    debouncer_.dispose();
}

bool InstalmentClientPicker::eventFilter(QObject* watched, QEvent* event) {
    // Queued so that the check runs after the view has handled the wheel and the bar has its new
    // value.
    if (watched == list_->viewport() && event->type() == QEvent::Wheel)
        QMetaObject::invokeMethod(
            this, [this] { checkScroll(); }, Qt::QueuedConnection);
    return DialogContent::eventFilter(watched, event);
}

void InstalmentClientPicker::load(bool reset) {
    if (closed_) return;
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    // Without a shop the state stays untouched, so the empty label remains and no spinner starts.
    if (!shop) return;
    if (reset) page_ = 1;
    // Each load makes the answers of earlier ones stale, even when they arrive later.
    const int serial = ++serial_;
    // Set before the model is cleared: a changed scroll range can call checkScroll, and loadMore
    // must then see a load running instead of asking for page 2 of the old search.
    loading_ = true;
    error_.reset();
    if (reset) model_->clear();
    render();
    spawn(runLoad(serial, page_, search_->text().trimmed(), shop->id), this);
}

QCoro::Task<void> InstalmentClientPicker::runLoad(int serial, int page, QString search, qint64 shopId) {
    // The widget may be destroyed while the request is out, so everything after the await goes
    // through this pointer, not through this.
    QPointer<InstalmentClientPicker> self(this);
    auto searching = searchInstalmentClients(container_, shopId, page, std::move(search));
    ApiResult<Paged<ClientOption>> result = co_await std::move(searching);
    // A closed picker and a superseded search both drop their answers.
    if (!self || self->closed_ || self->serial_ != serial) co_return;
    self->loading_ = false;
    if (result.isSuccess()) {
        Paged<ClientOption> found = result.takeData();
        self->model_->setLoadingMore(false);
        self->model_->append(found.data);
        self->lastPage_ = found.paginator.lastPage;
    } else {
        self->error_ = localizedMessage(result.failure());
        // The same page again on the next scroll, not the one after it.
        if (page > 1 && self->page_ == page) self->page_ = page - 1;
    }
    self->render();
}

void InstalmentClientPicker::loadMore() {
    if (loading_ || closed_) return;
    // lastPage_ comes from the latest successful answer; on page 5 of 5 nothing more is asked.
    if (page_ >= lastPage_) return;
    ++page_;
    load(false);
}

void InstalmentClientPicker::checkScroll() {
    // While the spinner, error or empty page is up, the hidden list's scroll bar says nothing
    // about what the user sees.
    if (area_->currentWidget() != list_) return;
    const QScrollBar* bar = list_->verticalScrollBar();
    // With a maximum of 1000 the next page is asked for from 881 on. A maximum below 120 passes
    // even at value 0, which is how a short list fills itself.
    if (bar->value() > bar->maximum() - loadMoreMargin) loadMore();
}

void InstalmentClientPicker::choose(int row) {
    // Bounded by the clients, not by rowCount, so a click on the progress row chooses nothing.
    if (closed_ || row < 0 || row >= model_->rows().size()) return;
    *outcome_ = model_->rows().at(row);
    closeDialog(true);
}

// Rows win over an error: a failed further page leaves the list up, and the error panel appears
// only when there is nothing else to show. The spinner likewise serves only a load without rows;
// with rows the model's progress row takes its place.
void InstalmentClientPicker::render() {
    const bool hasRows = !model_->rows().isEmpty();
    model_->setLoadingMore(loading_);
    QWidget* page = nullptr;
    if (error_ && !hasRows) {
        errorView_->setMessage(*error_);
        page = errorView_;
    } else if (!hasRows && loading_) {
        page = spinner_;
    } else if (hasRows) {
        page = list_;
    } else {
        page = empty_;
    }
    area_->setCurrentWidget(page);
}

InstalmentClientPicker* openClientPickerDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new InstalmentClientPicker(container);
    DialogOptions o;
    // The padding is added on both sides so that the content keeps its full fixed width.
    o.width = InstalmentClientPicker::contentWidth + 2 * o.padding;
    o.maxWidth = o.width;
    o.initialFocus = content->searchEdit();
    host->open(content, o);
    return content;
}

QCoro::Task<std::optional<ClientOption>> showClientPickerDialog(QWidget* context, ProviderContainer& container) {
    InstalmentClientPicker* content = openClientPickerDialog(context, container);
    if (!content) co_return std::nullopt;
    // Taken before the await, since the content may be gone once the dialog has closed; the shared
    // pointer keeps the choice alive.
    const std::shared_ptr<std::optional<ClientOption>> outcome = content->outcome();
    OverlayDialog* dialog = content->dialog();
    // The dialog's own result only marks the end; the choice is read from the outcome, which
    // choose fills before closing.
    if (dialog) (void)co_await dialog->result();
    co_return std::optional<ClientOption>(*outcome);
}
