#include "features/sklad/presentation/product_inventory_page.h"

#include "core/network/parse_error.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/data/sklad_repository.h"
#include "features/sklad/presentation/sklad_text.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_hooks.h"
#include "features/sklad/sklad_routes.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

const QColor movementGreen(0xFF17B26A);

std::optional<QDateTime> movementDate(const Json& o, const char* key) {
    const std::optional<QString> t = skladjson::text(o, key);
    if (!t || t->trimmed().isEmpty()) return std::nullopt;
    QDateTime d = QDateTime::fromString(t->trimmed(), Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(t->trimmed(), Qt::ISODate);
    if (!d.isValid()) d = QDateTime::fromString(t->trimmed(), u"yyyy-MM-dd HH:mm:ss"_s);
    return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
}

// A number the reply must send as a JSON number; absent or null gives none.
std::optional<double> movementNumber(const Json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) throw ParseError(std::string("\"") + key + "\" must be a number");
    return it->get<double>();
}

QString movementUnit(const SkladProduct& product) { return product.unitLabel(); }

QString movementWhen(const std::optional<QDateTime>& at) { return at ? format::formatDateTime(*at) : u"\u2014"_s; }

}  // namespace

StockMovementItem StockMovementItem::fromJson(const Json& o) {
    const auto id = o.find("id");
    if (id == o.end() || !id->is_number()) throw ParseError("movement \"id\" must be a number");
    StockMovementItem item;
    item.quantity = movementNumber(o, "quantity").value_or(0);
    item.note = skladjson::text(o, "note");
    item.createdAt = movementDate(o, "created_at");
    item.clientName = skladjson::text(o, "client_name");
    item.clientPhone = skladjson::text(o, "client_phone");
    item.unitPrice = movementNumber(o, "unit_price");
    item.isCancelled = skladjson::flag(o, "is_cancelled");
    item.profit = movementNumber(o, "profit");
    const auto edits = o.find("edits");
    if (edits != o.end() && edits->is_array())
        for (const Json& e : *edits) {
            if (!e.is_object()) continue;
            StockMovementEdit edit;
            edit.field = skladjson::text(e, "field").value_or(QString());
            edit.oldValue = skladjson::text(e, "old_value");
            edit.newValue = skladjson::text(e, "new_value");
            edit.editedAt = movementDate(e, "edited_at");
            item.edits << edit;
        }
    return item;
}

std::optional<QString> stockMovementProfitText(const StockMovementItem& item, const SkladProduct& product) {
    if (!item.profit || item.isCancelled) return std::nullopt;
    const SkladText t = SkladText::of();
    const QString code = product.currencyCode.value_or(QString());
    if (*item.profit >= 0)
        return t.pick(u"Foyda: ", u"Прибыль: ") + format::formatTradeMoney(format::TradeValue(*item.profit), code);
    return t.pick(u"Zarar: ", u"Убыток: ") + format::formatTradeMoney(format::TradeValue(-*item.profit), code);
}

QString stockMovementEditLine(const StockMovementEdit& edit, const SkladProduct& product) {
    const SkladText t = SkladText::of();
    const QString when = edit.editedAt ? format::formatDateTime(*edit.editedAt) : QString();
    const bool cost = edit.field == u"cost";
    const QString code = product.currencyCode.value_or(QString());
    const auto shown = [cost, &code](const std::optional<QString>& v) -> QString {
        if (!v) return u"\u2014"_s;
        bool ok = false;
        v->trimmed().toDouble(&ok);
        if (!ok) return *v;
        return cost ? format::formatTradeMoney(v->trimmed(), code) : format::formatTradeQuantity(v->trimmed());
    };
    const QString values = shown(edit.oldValue) + u" → "_s + shown(edit.newValue);
    if (cost)
        return t.pick(u"Tahrirlangan ", u"Изменено ") + when + t.pick(u": tan narx ", u": себестоимость ") + values;
    return t.pick(u"Tahrirlangan ", u"Изменено ") + when + t.pick(u": miqdor ", u": количество ") + values;
}

// ---- the tab ----

StockMovementsTab::StockMovementsTab(ProviderContainer& container, SkladProduct product, QString type, QWidget* parent)
    : QWidget(parent), container_(container), product_(std::move(product)), type_(std::move(type)) {
    setObjectName(u"movements_"_s + type_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    auto* spinnerBox = new QWidget(stack_);
    (new QVBoxLayout(spinnerBox))->addWidget(new Spinner(32, 3.5, {}, spinnerBox), 0, Qt::AlignCenter);
    stack_->addWidget(spinnerBox);
    errorView_ = new ErrorView(
        QString(), [this] { reload(); }, stack_);
    stack_->addWidget(errorView_);
    scroll_ = new QScrollArea(stack_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    rows_ = new QWidget(scroll_);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidget(rows_);
    stack_->addWidget(scroll_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkScroll(); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkScroll(); });
    reload();
}

void StockMovementsTab::reload() {
    if (!selectedShopId(container_.read(selectedShopProvider))) return;
    page_ = 1;
    loading_ = true;
    error_.clear();
    present();
    spawn(load(true), this);
}

void StockMovementsTab::checkScroll() {
    if (loading_ || loadingMore_ || page_ >= lastPage_ || stack_->currentWidget() != scroll_) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->value() < bar->maximum() - 200) return;
    loadingMore_ = true;
    ++page_;
    spawn(load(false), this);
}

QCoro::Task<> StockMovementsTab::load(bool fromStart) {
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    if (!shopId) co_return;
    const int seq = ++seq_;
    const int page = page_;
    QPointer<StockMovementsTab> self(this);
    ApiResult<StockMovementPage> result =
        co_await container_.read(skladRepositoryProvider).listStockMovements(page, product_.id, *shopId, type_);
    if (!self || seq != seq_) co_return;
    std::optional<QString> failure;
    QList<StockMovementItem> received;
    if (result.isSuccess()) {
        try {
            for (const std::shared_ptr<const Json>& e : result.data().items)
                received << StockMovementItem::fromJson(*e);
        } catch (const ParseError&) {
            failure = SkladText::of().pick(u"Nimadir xato ketdi", u"Что-то пошло не так");
        }
    } else {
        failure = result.failure().message;
    }
    if (!failure) {
        if (fromStart) items_.clear();
        items_ += received;
        lastPage_ = result.data().lastPage;
        if (result.data().currentStock) stock_ = result.data().currentStock;
    } else if (fromStart) {
        error_ = *failure;
    } else {
        page_ = std::max(1, page - 1);
    }
    loading_ = false;
    loadingMore_ = false;
    present();
    if (fromStart) scroll_->verticalScrollBar()->setValue(0);
}

void StockMovementsTab::present() {
    const SkladText t = SkladText::of();
    if (loading_) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (!error_.isEmpty()) {
        errorView_->setMessage(error_);
        stack_->setCurrentWidget(errorView_);
        return;
    }
    const int scrollValue = scroll_->verticalScrollBar()->value();
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (stock_) {
        auto* box = new QWidget(rows_);
        box->setObjectName(u"currentStock"_s);
        box->setAttribute(Qt::WA_StyledBackground);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(16, 12, 16, 12);
        QLabel* label = plainLabel(u"strong"_s, box);
        label->setText(t.pick(u"Hozirgi qoldiq", u"Текущий остаток"));
        QLabel* value = plainLabel(u"primaryStrong"_s, box);
        value->setObjectName(u"currentStockValue"_s);
        QFont f = value->font();
        f.setPixelSize(16);
        f.setWeight(QFont::ExtraBold);
        value->setFont(f);
        value->setText(
            (format::formatTradeQuantity(format::TradeValue(*stock_)) + u' ' + movementUnit(product_)).trimmed());
        line->addWidget(label, 1);
        line->addWidget(value);
        rowsLayout_->addWidget(box);
    }
    auto* card = new CardFrame(rows_);
    card->body()->setSpacing(0);
    if (items_.isEmpty()) {
        QLabel* none = plainLabel(u"secondary"_s, card);
        none->setObjectName(u"movementsEmpty"_s);
        none->setText(t.pick(u"Harakatlar yo'q", u"Движений нет"));
        card->body()->addSpacing(60);
        card->body()->addWidget(none, 0, Qt::AlignHCenter);
    } else {
        int index = 0;
        for (const StockMovementItem& item : items_) {
            if (index++) {
                auto* div = new QFrame(card);
                div->setFrameShape(QFrame::HLine);
                div->setProperty("role", u"divider"_s);
                card->body()->addWidget(div);
            }
            card->body()->addWidget(row(item));
        }
        if (page_ < lastPage_) {
            auto* more = new QWidget(card);
            more->setObjectName(u"movementsMore"_s);
            (new QHBoxLayout(more))->addWidget(new Spinner(20, 2.5, {}, more), 0, Qt::AlignCenter);
            card->body()->addWidget(more);
        }
    }
    rowsLayout_->addWidget(card);
    rowsLayout_->addStretch(1);
    stack_->setCurrentWidget(scroll_);
    scroll_->verticalScrollBar()->setValue(scrollValue);
}

QWidget* StockMovementsTab::row(const StockMovementItem& item) {
    const SkladText t = SkladText::of();
    const bool incoming = item.quantity >= 0;
    const QColor colour = incoming ? movementGreen : AppColors::errorColor();
    auto* w = new QWidget(rows_);
    w->setObjectName(u"movementRow"_s);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(12);
    auto* mark = new QLabel(w);
    mark->setObjectName(incoming ? u"markIn"_s : u"markOut"_s);
    mark->setFixedSize(34, 34);
    QPixmap pix(34 * 2, 34 * 2);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    {
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colour, 0.1));
        p.drawRoundedRect(QRectF(0, 0, 34, 34), 10, 10);
        p.setPen(colour);
        p.setFont(theme::iconFont(20));
        p.drawText(QRectF(0, 0, 34, 34), Qt::AlignCenter, QString(QChar(incoming ? 0xe5db : 0xe5d8)));
    }
    mark->setPixmap(pix);
    layout->addWidget(mark, 0, Qt::AlignTop);
    QLabel* when = plainLabel(u"strong"_s, w);
    when->setFixedWidth(140);
    when->setText(movementWhen(item.createdAt));
    layout->addWidget(when, 0, Qt::AlignTop);
    auto* middle = new QVBoxLayout();
    middle->setSpacing(2);
    if (!item.clientName.value_or(QString()).isEmpty()) {
        QLabel* client = plainLabel(u"primaryStrong"_s, w);
        QString text = *item.clientName;
        if (!item.clientPhone.value_or(QString()).isEmpty()) text += u" · "_s + *item.clientPhone;
        client->setText(text);
        middle->addWidget(client);
    }
    if (item.isCancelled) {
        QLabel* cancelled = plainLabel(u"negativeNote"_s, w);
        cancelled->setObjectName(u"cancelled"_s);
        cancelled->setText(t.pick(u"Bekor qilingan", u"Отменено"));
        middle->addWidget(cancelled);
    }
    if (!item.note.value_or(QString()).isEmpty()) {
        QLabel* note = plainLabel(u"caption"_s, w, true);
        note->setText(*item.note);
        middle->addWidget(note);
    }
    for (const StockMovementEdit& edit : item.edits) {
        QLabel* line = plainLabel(u"caption"_s, w, true);
        line->setObjectName(u"editLine"_s);
        line->setText(stockMovementEditLine(edit, product_));
        middle->addWidget(line);
    }
    middle->addStretch(1);
    layout->addLayout(middle, 1);
    auto* right = new QVBoxLayout();
    right->setSpacing(2);
    QLabel* qty = plainLabel({}, w);
    qty->setObjectName(u"movementQuantity"_s);
    QFont f = qty->font();
    f.setPixelSize(15);
    f.setWeight(QFont::ExtraBold);
    f.setStrikeOut(item.isCancelled);
    qty->setFont(f);
    QPalette pal = qty->palette();
    pal.setColor(QPalette::WindowText, colour);
    qty->setPalette(pal);
    qty->setText(((incoming ? u"+"_s : QString()) + format::formatTradeQuantity(format::TradeValue(item.quantity)) +
                  u' ' + movementUnit(product_))
                     .trimmed());
    right->addWidget(qty, 0, Qt::AlignRight);
    if (item.unitPrice && *item.unitPrice > 0) {
        const QString code = product_.currencyCode.value_or(QString());
        QLabel* price = plainLabel(u"caption"_s, w);
        price->setText((format::formatTradeMoney(format::TradeValue(*item.unitPrice), code) + u' ' + code).trimmed());
        right->addWidget(price, 0, Qt::AlignRight);
    }
    if (const std::optional<QString> profit = stockMovementProfitText(item, product_)) {
        QLabel* l = plainLabel(*item.profit < 0   ? u"negativeNote"_s
                               : *item.profit > 0 ? u"positiveNote"_s
                                                  : u"neutralNote"_s,
                               w);
        l->setObjectName(u"movementProfit"_s);
        l->setText(*profit);
        right->addWidget(l, 0, Qt::AlignRight);
    }
    right->addStretch(1);
    layout->addLayout(right);
    if (item.isCancelled) {
        auto* fade = new QGraphicsOpacityEffect(w);
        fade->setOpacity(0.55);
        w->setGraphicsEffect(fade);
    }
    return w;
}

// ---- the page ----

ProductInventoryPage::ProductInventoryPage(ProviderContainer& container, qint64 productId,
                                           std::optional<SkladProduct> product, QWidget* parent)
    : QWidget(parent), container_(container), id_(productId), passed_(std::move(product)) {
    setObjectName(u"sklad-inventory-"_s + QString::number(productId));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout();
    back_ = iconButton(icons::arrowBack, u"backButton"_s, this);
    connect(back_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).backOrReplace(SkladRoutes::product(id_)); });
    header->addWidget(back_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout();
    title_ = plainLabel(u"largeTitle"_s, this);
    subtitle_ = plainLabel(u"secondary"_s, this);
    subtitle_->setObjectName(u"inventorySubtitle"_s);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    returns_ = new AppButton(AppButton::Variant::Outlined, this);
    returns_->setObjectName(u"returnsButton"_s);
    returns_->setIcon(glyphIcon(0xe166, AppColors::primaryColor(), 18));
    kirim_ = new AppButton(AppButton::Variant::Filled, this);
    kirim_->setObjectName(u"kirimButton"_s);
    kirim_->setIcon(glyphIcon(0xe145, Qt::white, 18));
    header->addWidget(returns_, 0, Qt::AlignTop);
    header->addWidget(kirim_, 0, Qt::AlignTop);
    connect(returns_, &QPushButton::clicked, this, [this] { spawn(runReturns(), this); });
    connect(kirim_, &QPushButton::clicked, this, [this] { spawn(runKirim(), this); });
    column->addLayout(header);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(u"movementTabs"_s);
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tabs_->setExpanding(false);
    column->addWidget(tabs_, 0, Qt::AlignLeft);
    stack_ = new QStackedWidget(this);
    column->addWidget(stack_, 1);
    productState_ = new QWidget(stack_);
    stack_->addWidget(productState_);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        if (!movementTabs_.isEmpty()) stack_->setCurrentWidget(movementTabs_[i]);
    });
    subs_ += container_.listen(currentCapabilitiesProvider, [this] { showProduct(); });
    if (passed_) {
        product_ = passed_;
    } else {
        subs_ += container_.listen(skladProductProvider(id_),
                                   [this](const AsyncValue<SkladProduct>& v) {
                                       if (const SkladProduct* p = v.valueIf()) product_ = *p;
                                       showProduct();
                                   },
                                   {.fireImmediately = true});
    }
    retranslate();
    showProduct();
}

ProductInventoryPage::~ProductInventoryPage() { subs_.clear(); }

StockMovementsTab* ProductInventoryPage::tab(int index) const {
    return index < movementTabs_.size() ? movementTabs_[index] : nullptr;
}

void ProductInventoryPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void ProductInventoryPage::retranslate() {
    const SkladText t = SkladText::of();
    title_->setText(t.pick(u"Ombor boshqaruvi", u"Управление запасами"));
    returns_->setText(t.pick(u"Qaytarish va hisobdan chiqarish", u"Возвраты и списания"));
    kirim_->setText(t.pick(u"Kirim qo'shish", u"Добавить приход"));
    tabs_->setTabText(0, t.pick(u"Kirim", u"Приход"));
    tabs_->setTabText(1, t.pick(u"Sotuv", u"Продажи"));
}

void ProductInventoryPage::showProduct() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const SkladHooks& hooks = container_.read(skladHooksProvider);
    subtitle_->setVisible(product_.has_value());
    if (product_) subtitle_->setText(product_->displayName());
    const SellerPermissions& perm = caps.permissions;
    returns_->setVisible(product_ && hooks.returnProductHook &&
                         (caps.isOwner || perm.manageCustomerReturns || perm.manageSupplierReturns ||
                          perm.manageWriteOffs || perm.manageReturnRefunds));
    kirim_->setVisible(product_ && hooks.kirimProductHook && (caps.isOwner || perm.manageStock));
    if (product_ && movementTabs_.isEmpty()) {
        for (const QString& type : {u"purchase"_s, u"sale"_s}) {
            auto* tab = new StockMovementsTab(container_, *product_, type, stack_);
            movementTabs_ << tab;
            stack_->addWidget(tab);
        }
        stack_->setCurrentWidget(movementTabs_[tabs_->currentIndex()]);
        return;
    }
    if (product_) return;
    // Not known yet: a spinner, or the failure with a retry.
    delete productState_->layout();
    qDeleteAll(productState_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* layout = new QVBoxLayout(productState_);
    const AsyncValue<SkladProduct> value = container_.read(skladProductProvider(id_));
    if (value.hasError() && !value.isLoading())
        layout->addWidget(new ErrorView(
            value.error().message, [this] { container_.invalidate(skladProductProvider(id_)); }, productState_));
    else
        layout->addWidget(new Spinner(32, 3.5, {}, productState_), 0, Qt::AlignCenter);
    stack_->setCurrentWidget(productState_);
}

void ProductInventoryPage::bumpReloads() {
    ++reloads_;
    for (StockMovementsTab* tab : movementTabs_) tab->reload();
}

QCoro::Task<> ProductInventoryPage::runKirim() {
    const SkladHooks hooks = container_.read(skladHooksProvider);
    if (!product_ || !hooks.kirimProductHook) co_return;
    QPointer<ProductInventoryPage> self(this);
    co_await hooks.kirimProductHook(container_, this, *product_);
    if (!self) co_return;
    bumpReloads();
    invalidateSkladProducts(container_, id_);
}

QCoro::Task<> ProductInventoryPage::runReturns() {
    const SkladHooks hooks = container_.read(skladHooksProvider);
    if (!product_ || !hooks.returnProductHook) co_return;
    QPointer<ProductInventoryPage> self(this);
    co_await hooks.returnProductHook(container_, this, *product_);
    if (!self) co_return;
    bumpReloads();
}
