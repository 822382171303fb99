/*
 * Builds the page's widgets once and then keeps them in step with two providers, the shop list and
 * the selected shop. A change in either calls render, which reads both afresh, fills the model and
 * picks one of four stacked views. A click or a key press goes through selectRow to the
 * selected-shop notifier, and the mark moves when the provider's change comes back through render.
 * Texts are set in retranslate, so a language change needs no rebuilding.
 */
#include "features/shop/presentation/shop_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop/presentation/shop_form_dialog.h"
#include "features/shop/presentation/shop_list_model.h"
#include "features/shop/presentation/shop_row_delegate.h"
#include "features/shop/shop_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

ShopPage::ShopPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"shopPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = plainLabel(u"largeTitle"_s, this);
    hint_ = plainLabel(u"hint"_s, this);
    titles->addWidget(title_);
    titles->addWidget(hint_);
    titleRow->addLayout(titles, 1);
    add_ = new AppButton(AppButton::Variant::Filled, this);
    add_->setObjectName(u"addShopButton"_s);
    add_->setIcon(glyphIcon(icons::add, Qt::white));
    connect(add_, &QPushButton::clicked, this, [this] { openCreateForm(); });
    titleRow->addWidget(add_, 0, Qt::AlignVCenter);
    refresh_ = iconButton(icons::refresh, u"refreshButton"_s, this);
    // Refreshing invalidates the provider and leaves the page's widgets alone; render reacts to
    // what the provider reports next.
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(userShopsProvider); });
    titleRow->addWidget(refresh_, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    auto* card = new CardFrame(this);
    card->setPadding(0);
    card->body()->setSpacing(0);
    progress_ = new ProgressLine(3, card);
    // The strip keeps its 3 pixels while the progress line is hidden, so the list does not jump
    // when a reload starts or ends.
    auto* strip = new QWidget(card);
    strip->setFixedHeight(3);
    auto* stripRow = new QVBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->addWidget(progress_);
    card->body()->addWidget(strip);

    // The order of the addWidget calls matters: loading is 0, the error 1, the empty state 2 and
    // the list 3, and render picks loading and the empty state by number.
    body_ = new QStackedWidget(card);
    auto* loadingBox = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loadingBox);
    loading_ = new Spinner(36, 4, {}, loadingBox);
    loadingColumn->addWidget(loading_, 0, Qt::AlignCenter);
    body_->addWidget(loadingBox);
    errorView_ = new ErrorView(
        QString(), [this] { container_.invalidate(userShopsProvider); }, body_);
    body_->addWidget(errorView_);
    auto* emptyBox = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    empty_ = new EmptyState(icons::storefront, QString(), QString(), emptyBox);
    empty_->setObjectName(u"noShops"_s);
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(centredRow(empty_, 440));
    emptyColumn->addStretch(1);
    body_->addWidget(emptyBox);
    list_ = new QListView(body_);
    list_->setObjectName(u"shopList"_s);
    list_->setFrameShape(QFrame::NoFrame);
    // This holds because the delegate returns the same size hint for each row; rows of differing
    // heights would be laid out wrongly.
    list_->setUniformItemSizes(true);
    // The view's own selection is off, since the selected shop comes from the model and is painted
    // by the delegate. The current index still works and serves the keyboard.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->setCursor(Qt::PointingHandCursor);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    model_ = new ShopListModel(list_);
    list_->setModel(model_);
    delegate_ = new ShopRowDelegate(list_, model_);
    list_->setItemDelegate(delegate_);
    // Key presses reach the view itself and not its viewport, so the filter sits on the view.
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    body_->addWidget(list_);
    card->body()->addWidget(body_, 1);
    column->addWidget(card, 1);

    // Both callbacks use this page, so their subscriptions are held in one of its members.
    subscriptions_ += container_.listen(userShopsProvider, [this] { render(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    // The widgets were created with empty texts, so retranslate has to run after the last of them
    // exists.
    retranslate();
    render();
}

ShopPage::~ShopPage() = default;

void ShopPage::retranslate() {
    title_->setText(shop_texts::title());
    hint_->setText(shop_texts::chooseHint());
    add_->setText(shop_texts::addShop());
    refresh_->setToolTip(shop_texts::refresh());
    empty_->setTitle(shop_texts::noShops());
    empty_->setMessage(shop_texts::noShopsHint());
    empty_->setAction(shop_texts::addShop(), [this] { openCreateForm(); });
    // The delegate fetches its translated texts while painting, so a repaint is enough to change
    // the rows' language.
    list_->viewport()->update();
}

void ShopPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

bool ShopPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = list_->currentIndex();
        // A key pressed with a modifier, or with no current row, is passed on to the view. A
        // handled key returns true so that the view does not act on it as well.
        if (current.isValid() && key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            selectRow(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Can be called at any time and as often as needed, since it derives the whole display from the
// providers' present values.
void ShopPage::render() {
    const AsyncValue<UserShops> shops = container_.read(userShopsProvider);
    const UserShops* list = shops.valueIf();
    // Without a value the model is emptied, so rows of an earlier list do not linger behind the
    // loading or error view.
    model_->setShops(list ? list->data : QList<UserShop>());
    model_->setSelectedId(selectedShopId(container_.read(selectedShopProvider)));
    // The line marks a reload over a list that is already shown; a first load has the spinner
    // instead.
    progress_->setVisible(list && shops.isLoading());
    // The hint about choosing makes sense only from two shops up.
    hint_->setVisible(list && list->data.size() > 1);
    // A list that is present wins over an error, so a failed reload that still carries its value
    // leaves the rows on screen. The error view needs both an error and no list.
    if (!list && !shops.hasError()) {
        body_->setCurrentIndex(0);
    } else if (!list) {
        errorView_->setMessage(shops.error().message);
        body_->setCurrentWidget(errorView_);
    } else if (list->data.isEmpty()) {
        body_->setCurrentIndex(2);
    } else {
        body_->setCurrentWidget(list_);
    }
}

void ShopPage::selectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // Copied because at() returns a reference into the model's list, which a later render can
    // replace.
    const UserShop shop = model_->at(row);
    // Selecting the marked shop again does nothing, so a repeated click starts no new task.
    if (model_->isSelected(shop)) return;
    // The model is not changed here: the mark follows the provider, so it shows the state the
    // container really holds.
    spawn(container_.notifier(selectedShopProvider).select(shop), this);
}

void ShopPage::openCreateForm() { spawn(showCreateShopDialog(this, container_), this); }
