/*
 * Shows one product with its codes, prices, folders and visibility, and starts the dialogs that
 * change it. product_ holds the state: load() fills it from the server, update() takes a saved
 * change, and both end in rebuild(), which remakes the cards from it. Changes in permissions, shop
 * info, folders or the trade catalog lead to rebuild() too. Dialogs and requests run as
 * coroutines, during which the page may be closed or rebuilt, so what follows a co_await must not
 * assume that the widgets from before it still exist.
 */
#include "features/sklad/presentation/detail/product_detail_page.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/presentation/detail/card_widgets.h"
#include "features/sklad/presentation/detail/price_history_dialog.h"
#include "features/sklad/presentation/detail/product_edit_dialogs.h"
#include "features/sklad/presentation/detail/product_image_panel.h"
#include "features/sklad/presentation/detail/product_units.h"
#include "features/sklad/presentation/detail/product_visibility_card.h"
#include "features/sklad/presentation/label_print_dialog.h"
#include "features/sklad/presentation/product_folder_widgets.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_hooks.h"
#include "features/sklad/sklad_routes.h"
#include "features/sklad/sklad_texts.h"
#include "router/navigator.h"
#include "shared/format/display_text.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A value that is not there yet and a loaded but empty one both come back as nullopt. The callers
// therefore choose their own default for unknown shop info, and the defaults differ from setting
// to setting.
std::optional<ShopInfo> detailShopInfo(ProviderContainer& container) {
    const AsyncValue<std::optional<ShopInfo>> info = container.read(currentShopInfoProvider);
    const std::optional<ShopInfo>* value = info.valueIf();
    return value ? *value : std::nullopt;
}

// Gives nullopt until the catalog is there. The page listens to the same provider, so a rebuild
// picks the catalog up when it arrives.
std::optional<ProductTradeCatalog> detailCatalog(ProviderContainer& container, qint64 id) {
    const AsyncValue<std::optional<ProductTradeCatalog>> v = container.read(productTradeCatalogProvider(id));
    const std::optional<ProductTradeCatalog>* c = v.valueIf();
    return c ? *c : std::nullopt;
}

// The code in bold black on white, where no barcode can be drawn.
class DetailCodeText : public QWidget {
public:
    DetailCodeText(const QString& code, QWidget* parent) : QWidget(parent), code_(format::displayText(code)) {
        setFixedHeight(84);
        // The 24 matches the 12 pixels of padding on both sides in paintEvent(), and 272 is the
        // width of the barcode picture this widget replaces. A text 100 wide asks for 124; one 300
        // wide asks for 272 and may be drawn with an ellipsis.
        setMinimumWidth(std::min(272, QFontMetrics(theme::uiFont(16, QFont::Bold)).horizontalAdvance(code_) + 24));
        setAccessibleName(code_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setPen(Qt::black);
        p.setFont(theme::uiFont(16, QFont::Bold));
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter,
                   QFontMetrics(p.font()).elidedText(code_, Qt::ElideRight, width() - 24));
    }

private:
    QString code_;
};

QWidget* detailBarcodeCard(const SkladProduct& product, std::function<void()> printLabels, QWidget* parent) {
    const QString code = product.code.value_or(QString());
    auto* card = new CardFrame(parent);
    card->setObjectName(u"barcodeCard"_s);
    auto* head = new QHBoxLayout();
    QLabel* heading = plainLabel(u"emphasis"_s, card);
    heading->setText(l10n::uzRu(u"Shtrix-kod", u"Штрих-код"));
    head->addWidget(heading, 1);
    QToolButton* copy = iconButton(icons::copy, u"copyCode"_s, card, IconButtonTone::normal, 18);
    copy->setToolTip(l10n::uzRu(u"Nusxa olindi", u"Скопирован"));
    // The raw code goes to the clipboard, not the display text that the widgets show. The lambda
    // keeps its own copy of it, and the connection ends with the card.
    QObject::connect(copy, &QToolButton::clicked, card, [card, code] {
        QGuiApplication::clipboard()->setText(code);
        showSuccess(card, l10n::uzRu(u"Nusxa olindi", u"Скопировано"));
    });
    head->addWidget(copy);
    QToolButton* print = iconButton(icons::print, u"barcodePrint"_s, card, IconButtonTone::normal, 18);
    print->setToolTip(l10n::uzRu(u"Yorliq chop etish", u"Печать этикетки"));
    QObject::connect(print, &QToolButton::clicked, card, std::move(printLabels));
    head->addWidget(print);
    card->body()->addLayout(head);
    auto* pictures = new QHBoxLayout();
    // A code that cannot be drawn as bars still appears, as plain text in the same place. The QR
    // picture is decided separately, so either can be present without the other.
    if (const std::optional<QString> bars = productBarcodeSvg(code)) {
        QWidget* w = productCodePicture(*bars, {272, 84}, card);
        w->setObjectName(u"barcodePicture"_s);
        pictures->addWidget(w);
    } else {
        auto* text = new DetailCodeText(code, card);
        text->setObjectName(u"barcodeText"_s);
        pictures->addWidget(text);
    }
    if (const std::optional<QString> qr = productQrSvg(code)) {
        QWidget* w = productCodePicture(*qr, {80, 80}, card);
        w->setObjectName(u"qrPicture"_s);
        pictures->addWidget(w);
    }
    pictures->addStretch(1);
    card->body()->addLayout(pictures);
    const QString barcode = product.barcode.value_or(QString());
    // The maker's barcode gets a line only when it adds something: if it equals the product code,
    // the picture above already shows it.
    if (!barcode.isEmpty() && barcode != code) {
        QLabel* maker = plainLabel(u"caption"_s, card, true);
        maker->setText(l10n::uzRu(u"Ishlab chiqaruvchi shtrix-kodi", u"Штрихкод производителя") + u": "_s +
                       format::displayText(barcode));
        card->body()->addWidget(maker);
    }
    return card;
}

// The folders of the product, picked in a dialog and saved at once.
class DetailFolderCard : public QWidget {
public:
    // The card works on its own copy of the product. It shows the folders known at construction
    // and has no way to change them later; a rebuild of the page replaces the card.
    DetailFolderCard(ProviderContainer& container, SkladProduct product, std::function<void(QList<qint64>)> onChange,
                     QWidget* parent)
        : QWidget(parent), container_(container), product_(std::move(product)), onChange_(std::move(onChange)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        card_ = new SkladLinkCard(cardglyph::tag, this);
        card_->setObjectName(u"folderCard"_s);
        layout->addWidget(card_);
        spinner_ = new Spinner(20, 2.5, {}, this);
        spinner_->hide();
        card_->setAction([this] { spawn(pick(), this); });
        card_->setTitle(l10n::uzRu(u"Kategoriyalar", u"Категории"));
        const AsyncValue<QList<ProductFolder>> folders = container_.read(productFoldersProvider);
        const QList<ProductFolder> list = folders.valueOr({});
        card_->setSubtitle(productFolderHashtags(list, product_.folderIds), u"action"_s);
    }

private:
    QCoro::Task<> pick() {
        // The shop id is taken before the dialog opens, so the save goes to the shop that was
        // selected when the picking began.
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        if (saving_ || !shopId) co_return;
        QPointer<DetailFolderCard> self(this);
        const std::optional<QList<qint64>> chosen =
            co_await showProductFolderPickerDialog(container_, this, product_.folderIds, product_.displayName());
        // No value means that nothing was chosen. An empty list does count as a choice and goes on
        // to be saved, which leaves the product without folders.
        if (!self || !chosen) co_return;
        saving_ = true;
        card_->setTrailing(spinner_);
        spinner_->show();
        // The page's own: the reload of the folders may rebuild this card before the page takes the change.
        auto onChange = onChange_;
        auto saving = syncProductFolders(container_, *shopId, product_.id, *chosen, this);
        const SkladWriteOutcome<QList<qint64>> saved = co_await std::move(saving);
        // A closed outcome is neither a success nor a failure here: nothing is reported and the
        // page is not told.
        if (saved.status == SkladWriteResult::closed) co_return;
        if (self) {
            saving_ = false;
            card_->setTrailing(nullptr);
            spinner_ = nullptr;
        }
        if (saved.failure) {
            const QString message = saved.failure->message;
            showError(this, message.isEmpty()
                                ? l10n::uzRu(u"Kategoriyani saqlab bo‘lmadi", u"Не удалось сохранить категорию")
                                : message);
            co_return;
        }
        onChange(saved.value);
    }

    ProviderContainer& container_;
    SkladProduct product_;
    std::function<void(QList<qint64>)> onChange_;
    SkladLinkCard* card_;
    Spinner* spinner_;
    bool saving_ = false;
};

QFrame* detailDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("role", u"divider"_s);
    return line;
}

}  // namespace

ProductDetailPage::ProductDetailPage(ProviderContainer& container, qint64 productId,
                                     std::optional<SkladProduct> initial, bool readOnly, QWidget* parent)
    : QWidget(parent), container_(container), id_(productId), readOnly_(readOnly) {
    setObjectName(u"sklad-product-"_s + QString::number(productId));
    // A product handed over by the caller shows at once while refresh() fetches a newer one. One
    // with another id is ignored, and the page then starts with the spinner.
    if (initial && initial->id == productId) product_ = initial;
    // The page has to be able to take focus itself, because the Escape shortcut below works only
    // while the focus is in the page or its children. The setFocus() at the end of the constructor
    // relies on this.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    backButton_ = iconButton(icons::arrowBack, u"backButton"_s, this);
    connect(backButton_, &QToolButton::clicked, this, [this] { back(); });
    header->addWidget(backButton_);
    // A long name ends in "…" here; the card below shows it whole.
    title_ = elidedLabel(u"title"_s, this);
    title_->setObjectName(u"productTitle"_s);
    title_->setMinimumWidth(80);
    // With the Ignored policy the length of the name does not count as a wish for space, so a long
    // name cannot push the buttons out; the title shrinks down to its minimum of 80.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title_, 1);
    refreshButton_ = iconButton(icons::refresh, u"refreshButton"_s, this);
    connect(refreshButton_, &QToolButton::clicked, this, [this] { refresh(); });
    header->addWidget(refreshButton_);
    labelButton_ = new AppButton(AppButton::Variant::Outlined, this);
    labelButton_->setObjectName(u"labelButton"_s);
    labelButton_->setIcon(glyphIcon(icons::print, AppColors::primaryColor(), 18));
    connect(labelButton_, &QPushButton::clicked, this, [this] { spawn(printLabels(), this); });
    header->addWidget(labelButton_);
    editButton_ = new AppButton(AppButton::Variant::Outlined, this);
    editButton_->setObjectName(u"editInfoButton"_s);
    editButton_->setIcon(glyphIcon(icons::edit, AppColors::primaryColor(), 18));
    connect(editButton_, &QPushButton::clicked, this, [this] { spawn(editInfo(), this); });
    header->addWidget(editButton_);
    deleteButton_ = iconButton(icons::deleteOutline, u"deleteButton"_s, this, IconButtonTone::destructive);
    connect(deleteButton_, &QToolButton::clicked, this, [this] { spawn(deleteProduct(), this); });
    header->addWidget(deleteButton_);
    deleteSpinner_ = new Spinner(
        20, 2.5, [] { return AppColors::errorColor(); }, this);
    deleteSpinner_->hide();
    header->addWidget(deleteSpinner_);
    column->addLayout(header);

    stack_ = new QStackedWidget(this);
    column->addWidget(stack_, 1);
    auto* loadingBox = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loadingBox);
    loading_ = new Spinner(36, 4, {}, loadingBox);
    loadingLayout->addWidget(loading_, 0, Qt::AlignCenter);
    // The loading box has to be added first: rebuild() selects it by index 0.
    stack_->addWidget(loadingBox);
    error_ = new ErrorView(
        QString(),
        [this] {
            // Clearing the failure before the rebuild brings the spinner back, since a page with
            // neither product nor failure counts as loading. Without this the old error would stay
            // up during the new request.
            failure_.reset();
            rebuild();
            refresh();
        },
        stack_);
    stack_->addWidget(error_);
    // Narrow: one scrolling list of both columns. Wide: each column scrolls on its own.
    const auto scrollArea = [](QWidget* parent) {
        auto* area = new QScrollArea(parent);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return area;
    };
    columns_ = new QStackedWidget(stack_);
    narrowScroll_ = scrollArea(columns_);
    auto* narrowBody = new QWidget(narrowScroll_);
    narrowLayout_ = new QVBoxLayout(narrowBody);
    narrowLayout_->setContentsMargins(0, 0, 0, 0);
    narrowLayout_->setSpacing(16);
    // The stretch stays last, because placeColumns() inserts the columns at 0 and 1 in front of
    // it. It keeps short content at the top.
    narrowLayout_->addStretch(1);
    narrowScroll_->setWidget(narrowBody);
    columns_->addWidget(narrowScroll_);
    wide_ = new QWidget(columns_);
    auto* wideLayout = new QHBoxLayout(wide_);
    wideLayout->setContentsMargins(0, 0, 0, 0);
    wideLayout->setSpacing(24);
    leftScroll_ = scrollArea(wide_);
    leftScroll_->setObjectName(u"leftColumnScroll"_s);
    leftScroll_->setFixedWidth(340);
    rightScroll_ = scrollArea(wide_);
    rightScroll_->setObjectName(u"rightColumnScroll"_s);
    wideLayout->addWidget(leftScroll_);
    wideLayout->addWidget(rightScroll_, 1);
    columns_->addWidget(wide_);
    // Both columns are created once and only change their parent between the narrow and the wide
    // layout, so the widgets in them and their running work survive a resize.
    left_ = new QWidget(narrowBody);
    leftLayout_ = new QVBoxLayout(left_);
    leftLayout_->setContentsMargins(0, 0, 0, 0);
    leftLayout_->setSpacing(12);
    right_ = new QWidget(narrowBody);
    rightLayout_ = new QVBoxLayout(right_);
    rightLayout_->setContentsMargins(0, 0, 0, 0);
    rightLayout_->setSpacing(12);
    // The closing stretches must remain the last items. rebuild() inserts at fixed positions from
    // the top and counts on them being behind.
    leftLayout_->addStretch(1);
    rightLayout_->addStretch(1);
    stack_->addWidget(columns_);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { back(); });

    // These listeners rebuild from what is already held and do not fetch the product again.
    const auto again = [this] { rebuild(); };
    subs_ += container_.listen(currentCapabilitiesProvider, again);
    subs_ += container_.listen(currentShopInfoProvider, again);
    subs_ += container_.listen(productFoldersProvider, again);
    // A read-only page neither reads the catalog in buildInfo() nor calls buildLinks(), so it has
    // no use for this listener.
    if (!readOnly_) subs_ += container_.listen(productTradeCatalogProvider(id_), again);
    // The page belongs to one shop's product. When the selected shop id changes, it leaves for the
    // main sklad page instead of loading the same id from another shop.
    subs_ += container_.listen(selectedShopProvider.select(&selectedShopId),
                               [this] { container_.read(navigatorProvider).go(SkladRoutes::page.toString()); });
    // The order matters for what is seen first: the columns get their place, the buttons their
    // texts, rebuild() shows the initial product or the spinner, and only then does the request
    // start.
    placeColumns();
    retranslate();
    rebuild();
    refresh();
    setFocus();
}

// The subscriptions go first, so that no listener can call rebuild() while the rest of the page is
// being taken down.
ProductDetailPage::~ProductDetailPage() { subs_.clear(); }

void ProductDetailPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The header buttons live as long as the page and are given new texts; the cards set their
    // texts when they are built, so they have to be remade.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        rebuild();
    }
}

void ProductDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeColumns();
}

void ProductDetailPage::placeColumns() {
    // The page's own width: the margins do not count against the breakpoint.
    const bool two = width() >= 820;
    // placed_ lets the first call through, when twoColumn_ does not yet describe a real layout.
    // After that only crossing the breakpoint moves anything: going from 900 to 850 does nothing,
    // going from 850 to 800 joins the columns into one list.
    if (placed_ && two == twoColumn_) return;
    placed_ = true;
    twoColumn_ = two;
    if (two) {
        narrowLayout_->removeWidget(left_);
        narrowLayout_->removeWidget(right_);
        // The scroll area takes over the column as its child and owns it until takeWidget()
        // releases it on the way back to the narrow layout.
        leftScroll_->setWidget(left_);
        rightScroll_->setWidget(right_);
        columns_->setCurrentWidget(wide_);
        return;
    }
    // takeWidget leaves the column without a parent; the layout adopts it again.
    if (leftScroll_->widget() == left_) leftScroll_->takeWidget();
    if (rightScroll_->widget() == right_) rightScroll_->takeWidget();
    narrowLayout_->insertWidget(0, left_);
    narrowLayout_->insertWidget(1, right_);
    // Qt hides a widget when its parent changes, so the columns have to be shown again after the
    // move.
    left_->show();
    right_->show();
    columns_->setCurrentWidget(narrowScroll_);
}

// Walks up from the column to the nearest scroll area around it. In the wide layout that is the
// column's own area; in the narrow one both columns give the same shared area. Column 0 is the
// left one, and any other number means the right one.
QScrollArea* ProductDetailPage::columnScroll(int column) const {
    for (QWidget* w = column == 0 ? left_ : right_; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

void ProductDetailPage::retranslate() {
    refreshButton_->setToolTip(l10n::uzRu(u"Yangilash", u"Обновить"));
    labelButton_->setText(l10n::uzRu(u"Yorliq chop etish", u"Печать этикетки"));
    editButton_->setText(l10n::uzRu(u"Mahsulot ma'lumotlari", u"Информация о товаре"));
    deleteButton_->setToolTip(l10n::uzRu(u"Mahsulotni o'chirish", u"Удалить товар"));
}

// Without a selected shop no request is made, and the page keeps what it shows.
void ProductDetailPage::refresh() {
    if (!selectedShopId(container_.read(selectedShopProvider))) return;
    spawn(load(), this);
}

QCoro::Task<> ProductDetailPage::load() {
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    if (!shopId) co_return;
    // The number marks the newest request. If a second refresh starts while the first is running,
    // the first holds 1 while loadSeq_ is 2, so its late answer is dropped and cannot overwrite
    // the newer one.
    const int seq = ++loadSeq_;
    QPointer<ProductDetailPage> self(this);
    auto reading = fetchSkladProduct(container_, id_, *shopId);
    ApiResult<SkladProduct> result = co_await std::move(reading);
    if (!self || seq != loadSeq_) co_return;
    if (result.isSuccess()) {
        product_ = result.data();
        failure_.reset();
    } else if (!product_) {
        // The failure is kept only when there is no product to show. A failed reload leaves the
        // product on screen and does not replace it with the error view.
        failure_ = result.failure();
    }
    rebuild();
}

// Takes a product that was saved elsewhere, such as in a dialog, the picture panel or the
// visibility card, without fetching it again. The previous product is passed to keepingLocalFrom()
// before it is replaced, so the order inside that line matters. The product list is invalidated
// because it may still hold the old values.
void ProductDetailPage::update(const SkladProduct& product) {
    product_ = product_ ? product.keepingLocalFrom(*product_) : product;
    container_.invalidate(skladProductsProvider);
    rebuild();
}

// For changes that do not hand back a new product, such as a write-off: cached data is dropped and
// the product is read from the server, where update() would need the finished product.
void ProductDetailPage::afterUnitsChanged() {
    invalidateSkladProducts(container_, id_);
    refresh();
}

void ProductDetailPage::back() { container_.read(navigatorProvider).backOrReplace(SkladRoutes::page.toString()); }

// Brings the page in line with product_, failure_, deleting_ and the providers. It can be called
// at any time after construction and as often as needed, since it replaces its earlier cards
// instead of adding to them.
void ProductDetailPage::rebuild() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    title_->setText(product_ ? format::displayText(product_->displayName()) : l10n::uzRu(u"Mahsulot", u"Товары"));
    refreshButton_->setVisible(product_.has_value());
    // printLabels() makes the same check, as a label cannot be printed without a code.
    labelButton_->setVisible(product_ && !product_->code.value_or(QString()).isEmpty());
    editButton_->setVisible(product_ && !readOnly_);
    // While a delete is running the spinner stands in for the button, which also prevents a second
    // click. Without the right to manage products neither is shown.
    const bool canDelete = product_ && !readOnly_ && SkladCaps::canManageProducts(caps);
    deleteButton_->setVisible(canDelete && !deleting_);
    deleteSpinner_->setVisible(canDelete && deleting_);
    // Everything after this block reads product_ without checking it. Once set, product_ is not
    // emptied again, so the error and loading views appear only before the first product.
    if (!product_) {
        if (failure_) {
            error_->setMessage(failure_->message);
            stack_->setCurrentWidget(error_);
        } else {
            stack_->setCurrentIndex(0);
        }
        return;
    }
    stack_->setCurrentWidget(columns_);

    // The picture and the visibility switch keep their running work across rebuilds.
    if (!image_) {
        image_ = new ProductImagePanel(
            container_, *product_, readOnly_, [this](const SkladProduct& p) { update(p); }, left_);
        leftLayout_->insertWidget(0, image_);
    } else {
        image_->setProduct(*product_);
    }
    // Deleting a widget also takes it out of its layout, so the picture is left at 0 and the new
    // card goes to 1, right below it. The pointer is cleared because a product without a code gets
    // no card, and the next rebuild would otherwise delete the old one twice.
    delete barcode_;
    barcode_ = nullptr;
    if (!product_->code.value_or(QString()).isEmpty()) {
        barcode_ = detailBarcodeCard(
            *product_, [this] { spawn(printLabels(), this); }, left_);
        leftLayout_->insertWidget(1, barcode_);
    }
    // The old cards are gone at once, not when control returns to the event loop. This includes a
    // folder card whose own callback led here through update(), so such a callback has to be the
    // last thing a card does.
    delete rightDynamic_;
    rightDynamic_ = new QWidget(right_);
    auto* dynamic = new QVBoxLayout(rightDynamic_);
    dynamic->setContentsMargins(0, 0, 0, 0);
    dynamic->setSpacing(12);
    // Inserting at 0 pushes the visibility card, which moved up when the old widget was deleted,
    // back to position 1.
    rightLayout_->insertWidget(0, rightDynamic_);
    buildInfo(dynamic);
    if (!readOnly_) buildLinks(dynamic);
    // The owner-side controls are left out entirely on a read-only page, not just disabled.
    if (!readOnly_) {
        if (!visibility_) {
            visibility_ = new ProductVisibilityCard(
                container_, *product_, [this](const SkladProduct& p) { update(p); }, right_);
            rightLayout_->insertWidget(1, visibility_);
        } else {
            visibility_->setProduct(*product_);
        }
    }
}

void ProductDetailPage::buildInfo(QVBoxLayout* into) {
    const SkladProduct& p = *product_;
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const std::optional<ShopInfo> shop = detailShopInfo(container_);
    const std::optional<ProductTradeCatalog> catalog = readOnly_ ? std::nullopt : detailCatalog(container_, id_);

    // The cost comes from the trade catalog if it has one that reads as a number, otherwise from
    // the last purchase price if that is above zero. A catalog cost of "1200.5" gives 1200.5; with
    // no catalog cost and a last purchase of 900 it is 900; with a last purchase of 0 there is no
    // cost, and the markups are worked out without one.
    std::optional<double> purchase;
    if (catalog)
        if (const std::optional<QString> cost = catalog->costFor(p)) {
            bool ok = false;
            const double v = cost->toDouble(&ok);
            if (ok) purchase = v;
        }
    if (!purchase && p.lastPurchasePrice && *p.lastPurchasePrice > 0) purchase = p.lastPurchasePrice;
    // Owners may edit prices, and other users may when the shop allows it or its info is not known
    // yet. A read-only page rules it out for both.
    const bool priceEditing = !readOnly_ && (caps.isOwner || !shop || shop->sellerCanEditProductPrice);

    auto* titleRow = new QWidget(rightDynamic_);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* name = wrappedTextLabel(u"largeTitle"_s, titleRow);
    name->setObjectName(u"cardName"_s);
    name->setText(format::displayText(p.displayName()));
    titleLayout->addWidget(name, 1);
    if (!readOnly_) {
        QToolButton* edit = iconButton(icons::edit, u"titleEdit"_s, titleRow, IconButtonTone::normal, 18);
        connect(edit, &QToolButton::clicked, this, [this] { spawn(editInfo(), this); });
        titleLayout->addWidget(edit, 0, Qt::AlignTop);
    }
    into->addWidget(titleRow);
    const QString productTitle = p.title.value_or(QString()).trimmed();
    const QString productName = p.name.value_or(QString()).trimmed();
    // The name gets its own line only when it differs from the title after trimming. The title
    // "Tea 100 g" with the name "Tea" adds the line; "Tea" with "Tea " does not.
    if (!productTitle.isEmpty() && !productName.isEmpty() && productTitle != productName) {
        QLabel* l = wrappedTextLabel(u"caption"_s, rightDynamic_);
        l->setText(l10n::uzRu(u"Nomi", u"Название") + u": "_s + format::displayText(productName));
        into->addWidget(l);
    }
    // A description of nothing but spaces counts as missing. A real one is cut by the note limit
    // rather than the default one for display texts.
    if (!p.description.value_or(QString()).trimmed().isEmpty()) {
        QLabel* l = wrappedTextLabel(u"secondary"_s, rightDynamic_);
        l->setObjectName(u"cardDescription"_s);
        l->setText(format::displayText(*p.description, format::displayNoteLimit));
        into->addWidget(l);
    }

    auto* info = new CardFrame(rightDynamic_);
    info->setObjectName(u"infoCard"_s);
    info->body()->setSpacing(0);
    const auto edit = [this] { spawn(editPrice(), this); };
    bool first = true;
    // The divider is drawn before a row, not after it, so optional rows can drop out without
    // leaving a line at the end. A percent of -5 sets the row's negative flag, while 0 or no
    // percent does not. An empty tap function means that the row starts no edit.
    const auto add = [&](const QString& name, const QString& label, const QString& value, std::optional<QString> note,
                         std::optional<int> percent, std::function<void()> tap) {
        if (!first) info->body()->addWidget(detailDivider(info));
        first = false;
        auto* row = new ProductDetailRow(label, value, note, percent && *percent < 0, std::move(tap), info);
        row->setObjectName(name);
        info->body()->addWidget(row);
    };
    add(u"rowQuantity"_s, readOnly_ ? l10n::uzRu(u"Mavjud", u"В наличии") : l10n::uzRu(u"Qoldiq", u"Остаток"),
        qtyWithUnit(p), std::nullopt, std::nullopt, {});
    // The note is worked out from the cost, which a read-only page does not show, so it is left
    // out there.
    const auto noteOf = [&](std::optional<double> price) {
        return readOnly_ ? std::nullopt : markupNote(price, purchase);
    };
    add(u"rowPrice"_s, l10n::uzRu(u"Dona narxi", u"Цена за штуку"), skladMoney(p.price, p.currencyCode),
        noteOf(p.price), markupPercent(p.price, purchase),
        priceEditing ? std::function<void()>(edit) : std::function<void()>());
    // Unknown shop info counts as wholesale enabled here but as credit disabled below. editPrice()
    // passes the same defaults to its dialog, so the two should be changed together.
    if (!shop || shop->wholesalePricingEnabled)
        add(u"rowWholesale"_s, l10n::uzRu(u"Ulgurji narxi", u"Оптовая цена"),
            skladMoney(p.wholesalePrice, p.currencyCode), noteOf(p.wholesalePrice),
            markupPercent(p.wholesalePrice, purchase),
            priceEditing ? std::function<void()>(edit) : std::function<void()>());
    // Stricter than the other prices: a seller who may edit prices still sees the cost without
    // being able to tap it.
    if (!readOnly_)
        add(u"rowCost"_s, l10n::uzRu(u"Tannarxi", u"Себестоимость"), skladMoney(purchase, p.currencyCode), std::nullopt,
            std::nullopt, priceEditing && caps.isOwner ? std::function<void()>(edit) : std::function<void()>());
    // A credit price set on the product is shown as it is; otherwise the effective one appears,
    // marked as automatic.
    if (shop && shop->creditPriceEnabled)
        add(u"rowCredit"_s, l10n::uzRu(u"Nasiya narxi", u"Цена в кредит"),
            p.creditPrice ? skladMoney(p.creditPrice, p.currencyCode)
                          : l10n::uzRu(u"Avtomatik", u"Автоматически") + u": "_s +
                                skladMoney(p.effectiveCreditPrice, p.currencyCode),
            std::nullopt, std::nullopt, priceEditing ? std::function<void()>(edit) : std::function<void()>());
    if (!readOnly_ && p.lastSupplier)
        add(u"rowSupplier"_s, l10n::uzRu(u"Oxirgi ta'minotchi", u"Последний поставщик"), p.lastSupplier->name,
            std::nullopt, std::nullopt, {});
    into->addWidget(info);
}

// Adds the cards that lead on to other work, each under its own permission check. They are put
// into the part that rebuild() throws away, so a change of permissions takes effect with the next
// rebuild.
void ProductDetailPage::buildLinks(QVBoxLayout* into) {
    const SkladProduct& p = *product_;
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const std::optional<ShopInfo> shop = detailShopInfo(container_);
    const SkladHooks& hooks = container_.read(skladHooksProvider);
    if (SkladCaps::canSeeStockHistory(caps)) {
        auto* card = new SkladLinkCard(icons::swapVert, rightDynamic_);
        card->setObjectName(u"inventoryCard"_s);
        card->setTitle(l10n::uzRu(u"Ombor boshqaruvi", u"Управление запасами"));
        // Reads product_ at the time of the click, so the inventory page is given the current
        // product and not the one from when the card was built.
        card->setAction([this] {
            container_.read(navigatorProvider).push(SkladRoutes::inventory(id_), QVariant::fromValue(*product_));
        });
        into->addWidget(card);
    }
    // The permission alone is not enough: the write-off dialog comes from a hook, and without one
    // there is nothing to open.
    if ((caps.isOwner || caps.permissions.manageWriteOffs) && hooks.writeOffProductHook) {
        auto* card = new SkladLinkCard(icons::removeCircle, rightDynamic_);
        card->setObjectName(u"writeOffCard"_s);
        card->setTitle(l10n::uzRu(u"Hisobdan chiqarish", u"Списание"));
        card->setAction([this] { spawn(writeOff(), this); });
        // The card stays visible but disabled when the product has no quantity or the stock is
        // zero or negative.
        card->setCardEnabled(p.hasQuantity && p.quantity > 0);
        into->addWidget(card);
    }
    if (SkladCaps::canManageFolders(caps))
        into->addWidget(new DetailFolderCard(
            container_, p,
            [this](QList<qint64> ids) {
                // The new folders are applied to the page's current product, not to the card's
                // copy, so a reload that finished during the save is not undone.
                SkladProduct::Changes c;
                c.folderIds = ids;
                update(product_->copyWith(c));
            },
            rightDynamic_));
    if (caps.isOwner) {
        auto* card = new SkladLinkCard(cardglyph::timeline, rightDynamic_);
        card->setObjectName(u"priceHistoryCard"_s);
        card->setTitle(l10n::uzRu(u"Narx tarixi", u"История цен"));
        card->setAction([this] { spawn(openPriceHistory(), this); });
        into->addWidget(card);
    }
    // The unit settings need a loaded catalog. Until then the card is absent, and the catalog
    // listener adds it through a rebuild.
    if (caps.isOwner)
        if (const std::optional<ProductTradeCatalog> catalog = detailCatalog(container_, id_)) {
            auto* units = new ProductUnitSettingsCard(
                container_, p, *catalog,
                [this](const ProductTradeCatalog&) { container_.invalidate(productTradeCatalogProvider(id_)); },
                [this] { afterUnitsChanged(); }, rightDynamic_);
            into->addWidget(units);
        }
    Q_UNUSED(shop);
}

QCoro::Task<> ProductDetailPage::editInfo() {
    if (!product_ || readOnly_) co_return;
    QPointer<ProductDetailPage> self(this);
    const std::optional<SkladProduct> saved = co_await showEditProductInfoDialog(container_, this, *product_);
    // No value means that nothing was saved. self is asked first because the page may have been
    // closed while the dialog was open.
    if (self && saved) update(*saved);
}

// Does not check the right to edit prices itself: buildInfo() decides that by giving the action
// only to rows that may be edited. A new caller has to make the same check.
QCoro::Task<> ProductDetailPage::editPrice() {
    if (!product_) co_return;
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const std::optional<ShopInfo> shop = detailShopInfo(container_);
    QPointer<ProductDetailPage> self(this);
    const std::optional<SkladProduct> saved = co_await showEditProductPriceDialog(
        container_, this, caps.isOwner, *product_, shop ? shop->creditPriceEnabled : false,
        shop ? shop->wholesalePricingEnabled : true);
    if (!self || !saved) co_return;
    update(*saved);
    // The cost row prefers the catalog over the product, so update() alone could leave the old
    // cost on screen. The new catalog reaches the page through its listener.
    container_.invalidate(productTradeCatalogProvider(id_));
}

QCoro::Task<> ProductDetailPage::openPriceHistory() {
    if (!product_) co_return;
    const std::optional<ShopInfo> shop = detailShopInfo(container_);
    // Nothing of the page is used after this wait, so no QPointer is needed here.
    co_await showPriceHistoryDialog(container_, this, id_, product_->displayName(),
                                    shop ? shop->creditPriceEnabled : false);
}

QCoro::Task<> ProductDetailPage::printLabels() {
    if (!product_ || product_->code.value_or(QString()).isEmpty()) co_return;
    // A product without a price is passed on with no price text, and its labels can still be
    // printed.
    const std::optional<QString> price =
        product_->price ? std::optional<QString>(skladMoney(product_->price, product_->currencyCode)) : std::nullopt;
    co_await showProductLabelPrintDialog(container_, this, *product_->code, product_->displayName(), price);
}

QCoro::Task<> ProductDetailPage::writeOff() {
    // A copy rather than a reference, so that the hook lives in the coroutine's own frame for as
    // long as its dialog is open.
    const SkladHooks hooks = container_.read(skladHooksProvider);
    if (!product_ || !hooks.writeOffProductHook) co_return;
    QPointer<ProductDetailPage> self(this);
    const std::optional<bool> done = co_await hooks.writeOffProductHook(container_, this, *product_);
    // Only an explicit false stops here. An empty optional does not equal false, so a result
    // without an answer still reloads the stock, as true does.
    if (!self || done == false) co_return;
    afterUnitsChanged();
}

QCoro::Task<> ProductDetailPage::deleteProduct() {
    if (deleting_ || !product_) co_return;
    QPointer<ProductDetailPage> self(this);
    const bool consent = co_await confirm(
        this, l10n::uzRu(u"Mahsulotni o'chirish", u"Удалить товар"),
        l10n::uzRu(u"Mahsulot ro'yxatlardan olib tashlanadi. Sotuv tarixi saqlanib qoladi. Davom etasizmi?",
                   u"Товар будет убран из списков. История продаж сохранится. Продолжить?"),
        l10n::uzRu(u"O'chirish", u"Удалить"), true);
    // deleting_ is asked a second time because another delete may have started while this question
    // was open.
    if (!self || !consent || deleting_) co_return;
    deleting_ = true;
    rebuild();
    auto deleting = deleteSkladProduct(container_, id_, this);
    const SkladWriteOutcome<> result = co_await std::move(deleting);
    // The lines below use the page without asking self, so a closed outcome has to leave before
    // them.
    if (result.status == SkladWriteResult::closed) co_return;
    if (!result.failure) {
        // deleting_ stays true after a success, so the delete button does not come back while the
        // page is being left.
        back();
        co_return;
    }
    // After a failure the button replaces the spinner again, so the user can retry. An empty
    // server message gives way to a general text.
    deleting_ = false;
    rebuild();
    showError(this, result.failure->message.isEmpty() ? cardSomethingWrong() : result.failure->message);
}
