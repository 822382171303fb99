/*
 * Lets the user find one product by typing, by exact code or with the keyboard, and closes with
 * that product as the result. Typing goes through the debounce to load(), whose answer lands in
 * results_ or error_, and showState() alone decides which page those fields show. Enter either
 * takes the current row or asks for an exact match by code. A generation counter ties list answers
 * to the latest search, so slow ones cannot overwrite newer ones. showKirimProductSearchDialog()
 * wraps it all as an awaitable call.
 */
#include "features/kirim/presentation/product_search_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/presentation/product_search_list_model.h"
#include "features/kirim/presentation/product_search_row_delegate.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int searchContentWidth = 560;
constexpr int searchContentHeight = 460;
constexpr int searchFieldSpinner = 16;

// The area under the title: 560 by 460 where the window has the room, lower where it has not.
class ProductSearchBody final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {searchContentWidth, searchContentHeight}; }
    // The small minimum lets the layout squeeze the area in a low window; the list then scrolls.
    QSize minimumSizeHint() const override { return {240, 160}; }
};

// The text is taken by value because the coroutine may outlive the caller's locals. The repository
// is only referenced and must live until the answer arrives.
QCoro::Task<ApiResult<QList<KirimProduct>>> productSearchAsk(KirimRepository& repository, QString query,
                                                             qint64 shopId) {
    auto asking = repository.products(std::move(query), shopId, KirimProductSearchDialog::pageSize);
    co_return co_await std::move(asking);
}

QCoro::Task<ApiResult<KirimProduct>> productSearchLookup(KirimRepository& repository, QString code, qint64 shopId) {
    auto asking = repository.lookup(std::move(code), shopId);
    co_return co_await std::move(asking);
}

}  // namespace

KirimProductSearchDialog::KirimProductSearchDialog(ProviderContainer& container, std::optional<QString> initialQuery,
                                                   QWidget* parent)
    : DialogContent(parent), container_(container), debounce_(container.clock(), debounceMs) {
    setObjectName(u"kirimProductSearch"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);

    auto* area = new ProductSearchBody(this);
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(12);
    query_ = new QLineEdit(area);
    query_->setObjectName(u"kirimProductQuery"_s);
    query_->addAction(glyphIcon(icons::search, AppTheme::colors().secondaryText), QLineEdit::LeadingPosition);
    // Reserves 24 px (16 + 8) at the right end for the spinner even while it is hidden, so the
    // text does not shift when it appears.
    query_->setTextMargins(0, 0, searchFieldSpinner + 8, 0);
    // Set before textChanged is connected, so the initial text does not start a debounced search
    // beside the one showEvent() queues.
    query_->setText(initialQuery.value_or(QString()));
    query_->installEventFilter(this);
    fieldSpinner_ = new Spinner(searchFieldSpinner, 2, {}, query_);
    fieldSpinner_->setObjectName(u"kirimProductQuerySpinner"_s);
    fieldSpinner_->hide();
    areaColumn->addWidget(query_);

    body_ = new QStackedWidget(area);
    errorLabel_ = wrappedTextLabel(u"error"_s, body_);
    errorLabel_->setObjectName(u"kirimProductError"_s);
    errorLabel_->setAlignment(Qt::AlignCenter);
    auto* waiting = new QWidget(body_);
    auto* waitingLayout = new QVBoxLayout(waiting);
    listSpinner_ = new Spinner(36, 4, {}, waiting);
    listSpinner_->setObjectName(u"kirimProductListSpinner"_s);
    waitingLayout->addWidget(listSpinner_, 0, Qt::AlignCenter);
    empty_ = new EmptyState(icons::searchOff, QString(), QString(), body_);
    empty_->setObjectName(u"kirimProductEmpty"_s);
    model_ = new KirimProductSearchModel(this);
    list_ = new QListView(body_);
    list_->setObjectName(u"kirimProductList"_s);
    list_->setModel(model_);
    list_->setItemDelegate(new KirimProductSearchDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    // Without focus the list cannot take the keyboard from the field on a click; keyPressed()
    // moves its current row instead.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    list_->setProperty("role", u"clearList"_s);
    body_->addWidget(errorLabel_);
    body_->addWidget(waiting);
    body_->addWidget(empty_);
    body_->addWidget(list_);
    areaColumn->addWidget(body_, 1);
    column->addWidget(area, 1);

    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"cancelButton"_s);
    actions->addWidget(cancel_);
    column->addLayout(actions);

    connect(query_, &QLineEdit::textChanged, this, [this](const QString& text) { typed(text); });
    connect(query_, &QLineEdit::returnPressed, this, [this] { lookupExact(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) choose(index.row());
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    retranslate();
    showState();
}

KirimProductSearchDialog::~KirimProductSearchDialog() = default;

void KirimProductSearchDialog::showEvent(QShowEvent* event) {
    DialogContent::showEvent(event);
    // A dialog can be hidden and shown again; the flag keeps the first search from being repeated.
    if (started_) return;
    started_ = true;
    // The first search goes once the dialog has been laid out and shown.
    QMetaObject::invokeMethod(
        this, [this] { load(query_->text()); }, Qt::QueuedConnection);
}

void KirimProductSearchDialog::dialogClosed() {
    // Closed: nothing more is asked, and late answers change nothing.
    debounce_.dispose();
    // A pending search that carries generation 4 no longer matches once this is 5, so its callback
    // in load() returns before touching the widgets.
    ++generation_;
}

bool KirimProductSearchDialog::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the spinner 12 px from the right edge and centred vertically: in a field of 400 by 36
    // it goes to x = 400 - 16 - 12 = 372, y = (36 - 16) / 2 = 10.
    if (watched == query_ && event->type() == QEvent::Resize)
        fieldSpinner_->move(query_->width() - searchFieldSpinner - 12, (query_->height() - searchFieldSpinner) / 2);
    // Returning true keeps the key from the line edit, so an Enter that chose a row does not also
    // fire returnPressed and start a lookup.
    if (watched == query_ && event->type() == QEvent::KeyPress && keyPressed(*static_cast<QKeyEvent*>(event)))
        return true;
    return DialogContent::eventFilter(watched, event);
}

// The keys stay in the search field: Up and Down move through the results, Enter takes the one
// moved to (without one it looks the typed code up).
bool KirimProductSearchDialog::keyPressed(const QKeyEvent& key) {
    // Rows count only while the list is the visible page; behind an error or the empty state the
    // model may still hold earlier rows, which must not be chosen.
    const int rows = body_->currentWidget() == list_ ? model_->rowCount() : 0;
    const int at = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
    switch (key.key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (rows == 0) return false;
        // The move stops at both ends. With 3 rows and none current (-1), Down and Up both go to
        // row 0; from row 2, Down stays at 2.
        const int next = key.key() == Qt::Key_Down ? std::min(at + 1, rows - 1) : std::max(at - 1, 0);
        list_->setCurrentIndex(model_->index(next));
        list_->scrollTo(model_->index(next));
        list_->viewport()->update();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Passing the key on lets the line edit emit returnPressed, which leads to lookupExact().
        if (at < 0 || at >= rows) return false;
        choose(at);
        return true;
    default: return false;
    }
}

void KirimProductSearchDialog::typed(const QString& text) {
    // The text is captured as it stood at this edit. An emptied field is searched too, with an
    // empty query.
    debounce_.run([this, text] { load(text); });
}

void KirimProductSearchDialog::load(QString query) {
    // If "col" is search 1 and "cola" is search 2, an answer to 1 that comes after 2 has started
    // finds the counter at 2 and is dropped. Earlier results_ are kept meanwhile, so the old rows
    // stay visible under the field's spinner.
    const quint64 generation = ++generation_;
    loading_ = true;
    error_.clear();
    showState();
    KirimRepository& repository = container_.read(kirimRepositoryProvider);
    const qint64 shopId = container_.read(kirimShopIdProvider);
    // The trimmed copy has to be made before query is moved into the request. It records which
    // text the results belong to, for lookupExact() to compare.
    QString answered = query.trimmed();
    spawn(productSearchAsk(repository, std::move(query), shopId), this,
          [this, generation, answered](ApiResult<QList<KirimProduct>> result) {
              // A newer search owns the list.
              if (generation != generation_) return;
              loading_ = false;
              if (result.isSuccess()) {
                  results_ = result.data();
                  resultsQuery_ = answered;
              } else {
                  // The previous results_ survive a failure. The error page covers them until the
                  // next load() clears error_.
                  error_ = result.failure().message;
              }
              showState();
          });
}

// Asks for a product by the exact code, without waiting for the debounce and without advancing the
// generation, so a list search under way still delivers its answer.
void KirimProductSearchDialog::lookupExact() {
    const QString code = query_->text().trimmed();
    if (code.isEmpty()) return;
    KirimRepository& repository = container_.read(kirimRepositoryProvider);
    const qint64 shopId = container_.read(kirimShopIdProvider);
    spawn(productSearchLookup(repository, code, shopId), this, [this, code](ApiResult<KirimProduct> result) {
        if (result.isSuccess()) {
            closeDialog(QVariant::fromValue(result.data()));
            return;
        }
        // A failed lookup may fall back on the list, but only if its sole result answers this very
        // code and the field has not changed since. If the code is "4780" and the list still
        // answers "47", its single row is not taken and the dialog stays open.
        const bool listAnswersCode = resultsQuery_ == code && query_->text().trimmed() == code;
        if (results_ && results_->size() == 1 && listAnswersCode) closeDialog(QVariant::fromValue(results_->first()));
    });
}

void KirimProductSearchDialog::choose(int row) {
    // Rows are taken from the model, which holds what the user sees, and not from results_. An
    // index outside them is ignored.
    if (row < 0 || row >= model_->rows().size()) return;
    closeDialog(QVariant::fromValue(model_->rows().at(row)));
}

// The order of the checks is the priority: an error hides any results, a missing answer shows the
// large spinner, an empty answer the empty state. The small spinner in the field follows loading_
// on its own, so it can run above old rows.
void KirimProductSearchDialog::showState() {
    fieldSpinner_->setVisible(loading_);
    if (!error_.isEmpty()) {
        errorLabel_->setText(error_);
        body_->setCurrentWidget(errorLabel_);
    } else if (!results_) {
        // The stack holds the widget around the spinner, not the spinner itself, so its parent is
        // the page to select.
        body_->setCurrentWidget(listSpinner_->parentWidget());
    } else if (results_->isEmpty()) {
        body_->setCurrentWidget(empty_);
    } else {
        // load() calls this before its answer arrives, so unchanged rows are left alone and the
        // model is not refilled for nothing.
        if (model_->rows() != *results_) model_->setRows(*results_);
        body_->setCurrentWidget(list_);
    }
}

void KirimProductSearchDialog::retranslate() {
    title_->setText(l10n::tr(u"Выбор товара", u"Mahsulot tanlash"));
    query_->setPlaceholderText(l10n::tr(u"Название, код или штрих-код", u"Nomi, kodi yoki shtrix-kodi"));
    empty_->setTitle(l10n::tr(u"Товар не найден", u"Mahsulot topilmadi"));
    cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
    // The rows' "Qoldiq" is made at paint time.
    list_->viewport()->update();
}

// Opens the search over the given widget and resumes with the chosen product. The caller gets
// nullopt both when no overlay host is found and when the dialog closes without a choice, so the
// two cannot be told apart.
QCoro::Task<std::optional<KirimProduct>> showKirimProductSearchDialog(ProviderContainer& container, QWidget* context,
                                                                      std::optional<QString> initialQuery) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    // Created only after the host is known to exist, so the early return leaves no ownerless
    // widget behind.
    auto* content = new KirimProductSearchDialog(container, std::move(initialQuery));
    DialogOptions options;
    // The padding is added on both sides so the content itself keeps its 560 px; a padding of 20,
    // for example, would give 600.
    options.width = searchContentWidth + 2 * options.padding;
    options.maxWidth = options.width;
    options.initialFocus = content->queryEdit();
    OverlayDialog* dialog = host->open(content, options);
    const QVariant result = co_await dialog->result();
    // Cancel closes with no value, and an empty QVariant does not convert to a product.
    if (!result.canConvert<KirimProduct>()) co_return std::nullopt;
    co_return result.value<KirimProduct>();
}
