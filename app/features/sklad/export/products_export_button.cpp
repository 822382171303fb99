/*
 * Turns the current product list into a saved xlsx or PDF file from one toolbar button. A menu
 * entry calls start(), which launches the coroutine run(); that takes a snapshot of the filter,
 * columns and labels, fetches the pages, sorts the products, builds the document, then saves and
 * opens it. The progress dialog, the fetch callbacks and run() share a small Run object that
 * carries the cancel flag and a weak pointer to the dialog. Since the button can disappear at each
 * co_await, run() holds it through a QPointer and asks again whether it is on screen before
 * touching it. Failures arrive either as results or as exceptions, and both end in an error toast
 * while the button is still visible.
 */
#include "features/sklad/export/products_export_button.h"

#include "core/desktop/url_opener.h"
#include "core/printer/pdf_kit.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "features/sklad/data/sklad_repository.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#endif

using namespace Qt::StringLiterals;

QString productsExportExtension(ProductsExportFormat format) {
    return format == ProductsExportFormat::xlsx ? u"xlsx"_s : u"pdf"_s;
}

// The saver has three outcomes: a path when the file is written, none when the user gave up the
// dialog, and an exception when writing fails. run() turns that exception into an error toast.
const Provider<ProductsExportSaver> productsExportSaverProvider([](Ref) -> ProductsExportSaver {
    return
        [](QWidget* parent, QString name, QString extension, QByteArray bytes) -> QCoro::Task<std::optional<QString>> {
            // The dialog gives the name its extension itself and asks before replacing that file.
            auto picking = uploads::pickSavePath(parent, std::move(name), std::move(extension));
            const std::optional<QString> path = co_await std::move(picking);
            if (!path) co_return std::nullopt;
            // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed
            // or short write leaves an existing file of that name as it was. Without the commit
            // the new content is discarded.
            QSaveFile file(*path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw std::runtime_error(file.errorString().toStdString());
            co_return path;
        };
});

// The opener is copied into the returned lambda, which needs no Ref afterwards. With an empty
// opener the task simply finishes and nothing is opened.
const Provider<ProductsExportOpener> productsExportOpenerProvider([](Ref ref) -> ProductsExportOpener {
    const UrlOpener opener = ref.read(urlOpenerProvider);
    return [opener](QString path) -> QCoro::Task<void> {
        if (opener) opener(QUrl::fromLocalFile(path));
        co_return;
    };
});

namespace {

// On Windows the first readable candidate wins, Segoe UI before Arial. On Linux fontconfig is
// asked for one exact family, and other systems get no fallback.
std::optional<QString> systemFallbackFontFile() {
#if defined(Q_OS_WIN)
    const QString windir = qEnvironmentVariableIsSet("WINDIR") ? qEnvironmentVariable("WINDIR") : u"C:\\Windows"_s;
    for (const QString& name : {u"segoeui.ttf"_s, u"arial.ttf"_s}) {
        const QString path = windir + u"\\Fonts\\"_s + name;
        if (QFileInfo(path).isReadable()) return path;
    }
    return std::nullopt;
#elif defined(Q_OS_LINUX)
    // This configuration is a new one owned by the caller, not fontconfig's shared current one, so
    // it is destroyed below together with the pattern.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<QString> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    // FcFontMatch expects a pattern that has been through both substitutions; without them the
    // match may be wrong.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The family and file strings belong to match, so the path is copied into a QString before the
    // pattern is destroyed.
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        // A substitute of another family is no DejaVu Sans.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            QString::fromUtf8(reinterpret_cast<const char*>(family)) == u"DejaVu Sans"_s &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            found = QString::fromUtf8(reinterpret_cast<const char*>(file));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
#else
    return std::nullopt;
#endif
}

QString fileSavedText() { return l10n::tr(u"Файл сохранён", u"Fayl saqlandi"); }
QString nothingToExportText() { return l10n::tr(u"Нет товаров для экспорта", u"Eksport uchun mahsulot yo'q"); }

// The progress of one run: a bar without a value until the total is known.
class ProductsExportProgress : public DialogContent {
public:
    explicit ProductsExportProgress(std::function<void()> onCancel, QWidget* parent = nullptr)
        : DialogContent(parent), onCancel_(std::move(onCancel)) {
        setObjectName(u"productsExportProgress"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        bar_ = new QProgressBar(this);
        bar_->setTextVisible(false);
        column->addWidget(bar_);
        line_ = plainLabel(u"secondary"_s, this);
        line_->setObjectName(u"productsExportProgressLine"_s);
        column->addWidget(line_);
        auto* actions = new QHBoxLayout;
        actions->addStretch();
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"productsExportCancel"_s);
        // The flag is set before the dialog closes, so run() finds the cancellation when the page
        // under way returns.
        connect(cancel_, &QPushButton::clicked, this, [this] {
            if (onCancel_) onCancel_();
            closeDialog();
        });
        actions->addWidget(cancel_);
        column->addLayout(actions);
        // This has to come last, as retranslate() writes to the title, bar, line and cancel button
        // created above.
        retranslate();
    }
    void setProgress(int loaded, int total) {
        loaded_ = loaded;
        total_ = total;
        retranslate();
    }
    QProgressBar* bar() const { return bar_; }
    QLabel* line() const { return line_; }

protected:
    void retranslate() override {
        title_->setText(l10n::tr(u"Готовим файл", u"Fayl tayyorlanmoqda"));
        cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
        // A range of 0 to 0 makes QProgressBar show its busy animation. With a total, 400 of 900
        // gives the range 0 to 900, the value 400 and the text "400 / 900". The clamp touches the
        // bar alone: 950 of 900 would fill it while the text still said 950.
        if (total_ < 1) {
            bar_->setRange(0, 0);
            line_->setText(l10n::tr(u"Загрузка товаров…", u"Mahsulotlar yuklanmoqda…"));
        } else {
            bar_->setRange(0, total_);
            bar_->setValue(std::clamp(loaded_, 0, total_));
            line_->setText(l10n::tr(u"Загрузка товаров: ", u"Mahsulotlar yuklanmoqda: ") + QString::number(loaded_) +
                           u" / "_s + QString::number(total_));
        }
    }

private:
    std::function<void()> onCancel_;
    QLabel* title_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* line_ = nullptr;
    AppButton* cancel_ = nullptr;
    // Both counts are kept so that a language change can rebuild the line without waiting for the
    // next page.
    int loaded_ = 0;
    int total_ = 0;
};

}  // namespace

std::pair<ProductsPdfTheme, bool> loadProductsPdfTheme() {
    ProductsPdfTheme theme;
    // If the main faces cannot be had, an empty font theme takes their place and the function
    // still returns normally.
    theme.fonts = ReceiptPdfBuilder::pdfGilroyTheme().value_or(PdfFontTheme{});
    if (const std::optional<QString> file = systemFallbackFontFile())
        theme.fallback = pdfkit::loadFont(*file);  // an unreadable file is only no fallback
    // The flag is read before theme is moved into the returned pair.
    const bool has = theme.fallback.has_value();
    return {std::move(theme), has};
}

// Cart mode refuses everyone, the owner included. Outside it the warehouse must be viewable, and
// then either ownership or the export permission is enough.
bool canExportProducts(const Capabilities& caps, bool inCartMode) {
    if (inCartMode || !SkladCaps::canViewSklad(caps)) return false;
    return caps.isOwner || caps.permissions.exportData;
}

// Held by shared_ptr from run(), its callbacks and the dialog's cancel handler, so the flag stays
// valid whichever of them goes first. The dialog is a QPointer, which avoids an ownership cycle
// and makes close() do nothing once the dialog is destroyed.
struct ProductsExportButton::Run {
    bool cancelled = false;
    QPointer<ProductsExportProgress> dialog;
    void close() {
        if (dialog) dialog->closeDialog();
    }
};

ProductsExportButton::ProductsExportButton(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"productsExportButton"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new AppButton(AppButton::Variant::Outlined, this);
    button_->setObjectName(u"productsExportToggle"_s);
    row->addWidget(button_);
    menu_ = new QMenu(this);
    menu_->setObjectName(u"productsExportMenu"_s);
    // The order of the two addAction calls matters: render() finds the entries by position, the
    // workbook at 0 and the PDF at 1.
    QAction* xlsx = menu_->addAction(u"Excel (.xlsx)"_s);
    xlsx->setObjectName(u"xlsx"_s);
    connect(xlsx, &QAction::triggered, this, [this] { start(ProductsExportFormat::xlsx); });
    QAction* pdf = menu_->addAction(u"PDF"_s);
    pdf->setObjectName(u"pdf"_s);
    connect(pdf, &QAction::triggered, this, [this] { start(ProductsExportFormat::pdf); });
    connect(button_, &QPushButton::clicked, this, [this] { toggleMenu(); });
    // A new filter or a reload changes the product page, and with it whether there is anything to
    // export.
    subscriptions_ += container_.listen(skladProductsProvider, [this] { render(); });
    render();
}

ProductsExportButton::~ProductsExportButton() = default;

void ProductsExportButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

// Rebuilds texts, icons and state from the providers and busy_, so it can be called at any moment.
// The button counts as empty only with a loaded page whose total is 0; while the list loads or has
// failed without a value it stays enabled.
void ProductsExportButton::render() {
    const AsyncValue<SkladProductPage> page = container_.read(skladProductsProvider);
    const bool empty = page.hasValue() && !page.isLoading() && page.value().total == 0;
    button_->setText(l10n::tr(u"Скачать", u"Yuklab olish"));
    button_->setIcon(glyphIcon(icons::download, AppColors::primaryColor(), 18));
    button_->setToolTip(
        empty ? nothingToExportText()
              : l10n::tr(u"Скачать список с текущим фильтром", u"Ro'yxatni joriy filtr bilan yuklab olish"));
    menu_->actions().at(0)->setIcon(glyphIcon(icons::table, AppColors::primaryColor(), 18));
    menu_->actions().at(1)->setIcon(glyphIcon(icons::pdf, AppColors::primaryColor(), 18));
    button_->setBusy(busy_);
    button_->setEnabled(!empty && !busy_);
}

void ProductsExportButton::toggleMenu() {
    if (menu_->isVisible()) {
        menu_->close();
        return;
    }
    // popup() returns at once instead of waiting for a choice; the menu's top left corner goes to
    // the button's bottom left.
    menu_->popup(button_->mapToGlobal(QPoint(0, button_->height())));
}

void ProductsExportButton::start(ProductsExportFormat format) {
    // run() dereferences the selected shop without a check, so a missing shop has to be stopped
    // here. QCoro tasks start running when called, so busy_ is already set when this method
    // returns and a second start is refused.
    if (busy_ || !container_.read(selectedShopProvider)) return;
    spawn(run(this, format), this);
}

// Static, with a QPointer instead of this, because the widget may be destroyed while the coroutine
// is suspended. The container and the repository are held by plain reference and must outlive the
// run.
QCoro::Task<void> ProductsExportButton::run(QPointer<ProductsExportButton> self, ProductsExportFormat format) {
    ProviderContainer& container = self->container_;
    // All choices are read before the first suspension, so a filter or column changed during the
    // download does not mix two states in one document.
    const std::optional<UserShop> shop = container.read(selectedShopProvider);
    const SkladQuery query = container.read(skladQueryProvider);
    const Capabilities caps = container.read(currentCapabilitiesProvider);
    const SkladColumns shownColumns = container.read(skladPriceColumnsProvider);
    const AsyncValue<std::optional<ShopInfo>> info = container.read(currentShopInfoProvider);
    const AsyncValue<QList<ProductFolder>> foldersValue = container.read(productFoldersProvider);
    // Folders that are not loaded do not stop the export; it continues with an empty list.
    const QList<ProductFolder> folders = foldersValue.hasValue() ? foldersValue.value() : QList<ProductFolder>{};
    SkladRepository& repository = container.read(skladRepositoryProvider);
    const ProductsExportSaver save = container.read(productsExportSaverProvider);
    const ProductsExportOpener open = container.read(productsExportOpenerProvider);
    const ProductsExportLabels labels = ProductsExportLabels::current();
    const std::optional<ShopInfo> shopInfo = info.hasValue() ? info.value() : std::nullopt;
    const qint64 shopId = shop->id;

    self->busy_ = true;
    self->render();
    auto state = std::make_shared<Run>();
    // False once the widget is destroyed or hidden, so leaving the page ends the export quietly at
    // the next check.
    const auto onScreen = [self] { return self && self->isVisible(); };
    // Whatever the outcome, the button is free again.
    struct Release {
        QPointer<ProductsExportButton> self;
        // Runs on each co_return and on an exception alike. The widget may be gone by then, hence
        // the test.
        ~Release() {
            if (self) {
                self->busy_ = false;
                self->render();
            }
        }
    } release{self};

    // Without an overlay host the export still runs, just with no progress and no cancel button.
    if (OverlayHost* host = OverlayHost::of(self)) {
        auto* content = new ProductsExportProgress([state] { state->cancelled = true; });
        state->dialog = content;
        // Not dismissible, because the cancel button is what sets the flag; a dialog closed
        // another way would leave the run going unseen.
        host->open(content, {.dismissible = false, .width = 360});
    }

    try {
        // Sends the list's own search, stock and folder filters but not its sort order, which is
        // applied to the complete list further down.
        ProductsExportPageFetcher fetchPage = [&repository, shopId, query](int page, int perPage) {
            SkladListOptions options;
            options.search = query.search;
            options.page = page;
            options.inStockOnly = query.inStockOnly;
            options.outOfStock = query.outOfStock;
            options.folderId = query.folderId;
            return repository.listProducts(perPage, shopId, options);
        };
        const auto isCancelled = [state, onScreen] { return state->cancelled || !onScreen(); };
        const auto onProgress = [state](int loaded, int total) {
            if (state->dialog) state->dialog->setProgress(loaded, total);
        };
        auto fetching = fetchAllProductsForExport(fetchPage, isCancelled, onProgress);
        std::optional<ApiResult<ProductsExportFetch>> fetched = co_await std::move(fetching);
        // The flag is tested again besides the empty result, since the user may cancel while the
        // last page is arriving, after the fetcher's own check. Past this point self is not null.
        if (!fetched || state->cancelled || !onScreen()) {
            state->close();
            co_return;
        }
        if (fetched->isFailure()) {
            state->close();
            showError(self, fetched->failure().message);
            co_return;
        }
        const ProductsExportFetch& all = fetched->data();
        if (all.items.isEmpty()) {
            state->close();
            showError(self, nothingToExportText());
            co_return;
        }

        // One moment serves both the document's date and the file name, so the two agree even
        // around midnight.
        const QDateTime at = container.read(clockProvider).now().toLocalTime();
        const std::optional<QString> folderName = productsExportFolderName(query, folders);
        ProductsExportMeta meta;
        // The loaded shop details come first, then the name of the selected shop, and an empty
        // string when neither has one.
        meta.shopName = shopInfo && shopInfo->name ? *shopInfo->name : shop->name.value_or(QString());
        meta.filterText = productsExportFilterDescription(query, labels, folderName);
        meta.generatedAt = at;
        if (all.capped) meta.cappedTotal = all.total;
        // When the shop details are not loaded, the wholesale setting is passed as unknown rather
        // than as off.
        const ProductsExportColumns columns = productsExportColumns(
            shownColumns, shopInfo ? std::optional<bool>(shopInfo->wholesalePricingEnabled) : std::nullopt,
            SkladCaps::canViewSklad(caps));
        const QList<SkladProduct> products = sortSkladProducts(all.items, query.sort);

        QByteArray bytes;
        if (format == ProductsExportFormat::xlsx) {
            ApiResult<QByteArray> built = buildProductsXlsx(columns, folders, products, labels, meta);
            // Build failures are thrown so that the catch below closes the dialog and shows the
            // message in one place.
            if (built.isFailure()) throw std::runtime_error(built.failure().message.toStdString());
            bytes = built.takeData();
        } else {
            const auto [theme, hasFallback] = loadProductsPdfTheme();
            const std::optional<QByteArray> built =
                buildProductsPdf(columns, folders, hasFallback, products, labels, meta, theme);
            if (!built) throw std::runtime_error("pdf encode failed");
            bytes = *built;
        }
        // The progress dialog goes before the save dialog opens, so the two are not up together.
        state->close();
        if (!onScreen()) co_return;

        const QString extension = productsExportExtension(format);
        auto saving = save(self, productsExportFileName(query, at, extension, folderName), extension, bytes);
        const std::optional<QString> path = co_await std::move(saving);
        // If the button vanished during the save, the file stays on disk, but nothing is announced
        // or opened.
        if (!path || !onScreen()) co_return;
        // The same test as the documents' line: fewer exported than the server counted.
        const std::optional<QString> cappedLine = productsExportCappedLine(labels, meta, products.size());
        showSuccess(self, cappedLine ? fileSavedText() + u" · "_s + *cappedLine : fileSavedText());
        try {
            auto opening = open(*path);
            co_await std::move(opening);
        } catch (...) {
            // The file is saved and the success shown: a failed opening says nothing more.
        }
    } catch (const std::exception& e) {
        // Write errors from the saver and failed builds arrive here. The dialog may already be
        // closed by then, or may not have existed, which close() tolerates.
        state->close();
        if (onScreen()) showError(self, QString::fromStdString(e.what()));
    }
}
