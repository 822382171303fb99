#include "features/sklad/presentation/sklad_page.h"

#include "core/state/spawn.h"
#include "features/sklad/data/sklad_repository.h"
#include "features/sklad/presentation/kirim_cart_panel.h"
#include "features/sklad/presentation/product_folder_widgets.h"
#include "features/sklad/presentation/product_table_model.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/long_press.h"
#include "shared/widgets/qty_input.h"
#include "shared/widgets/toast.h"
#include "testkit/painted_text.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// A cart hook that records what it was handed and answers as told.
struct SkladCartHook {
    QList<QList<SkladKirimItem>> calls;
    bool posted = false;
};

SkladHooks skladCartHooks(std::shared_ptr<SkladCartHook> record) {
    SkladHooks hooks;
    hooks.kirimFromCartHook = [record](ProviderContainer&, QWidget*,
                                       QList<SkladKirimItem> items) -> QCoro::Task<std::optional<bool>> {
        record->calls << items;
        co_return record->posted;
    };
    return hooks;
}

// The warehouse page of the demo's shop, loaded, with every toast recorded.
struct SkladPageFixture {
    explicit SkladPageFixture(qint64 shopId = 1, SkladHooks hooks = {}, QSize size = {1400, 860},
                              std::function<void(skladtest::Rig&)> seed = {})
        : rig(true, std::move(hooks)) {
        rig.signIn();
        rig.selectShop(shopId);
        if (seed) seed(rig);
        window = std::make_unique<skladtest::Window>(rig, size);
        QObject::connect(window->host, &OverlayHost::toastChanged, window->host, [this] {
            if (Toast* t = window->host->toast(); t && t->isVisible()) toasts << t->text();
        });
        page = window->setContent(new SkladPage(rig.container()));
        QVERIFY2(rig.tc->runUntil([this] { return page->model()->rowCount() > 0; }, 60'000), "no products");
        rig.settle();
    }

    // The first shown product after `after` with a barcode.
    const SkladProduct* withBarcode(int after = 0) const {
        for (int row = after; row < page->model()->rowCount(); ++row)
            if (page->model()->productAt(row)->barcode) return page->model()->productAt(row);
        return nullptr;
    }

    void scan(const QString& code) {
        skladtest::scan(rig.tc->clock(), code);
        rig.tc->runUntil(
            [this] {
                OverlayDialog* top = window->host->topDialog();
                return !top || top->objectName() != u"loader";
            },
            5000);
        rig.settle();
        rig.tc->settle();
    }

    QList<testkit::NavCall> pushes() const {
        QList<testkit::NavCall> out;
        for (const testkit::NavCall& c : rig.nav.calls)
            if (c.kind == u"push") out << c;
        return out;
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        rig.tc->settle();
    }

    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    SkladPage* page = nullptr;
    QStringList toasts;
};

// A dialog opened for its look alone: its answer is dropped.
template <class T>
QCoro::Task<> skladDialog(QCoro::Task<T> task) {
    co_await std::move(task);
}

// Names as long as shops give them, and folders to match: the list, the cart and the folder
// dialogs show them beside the demo's own.
void seedLongNames(skladtest::Rig& rig) {
    SkladRepository& products = rig.container().read(skladRepositoryProvider);
    const QString names[] = {u"Coca-Cola Zero Sugar gazlangan ichimlik, shisha idishda 1.5 litr (6 dona qadoqda)"_s,
                             u"Масло подсолнечное рафинированное дезодорированное «Золотая семечка» 5 л"_s};
    for (qint64 id : {1, 2}) rig.run(products.updateProductDetails(id, {.name = names[id - 1]}));
    ProductFolderRepository& folders = rig.container().read(productFolderRepositoryProvider);
    for (const QString& name :
         {u"Ichimliklar va sharbatlar (import, shisha idishda)"_s, u"Бакалея и крупы развесные оптом"_s})
        rig.run(folders.create(1, name));
}

}  // namespace

class SkladPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // A scan while the search field has the focus opens the scanned product; its Enter never
    // opens the highlighted one, and its digits leave the field without a search.
    void aScanInTheSearchFieldOpensTheScannedProduct() {
        SkladPageFixture f;
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
        const SkladProduct* scanned = f.withBarcode(1);
        QVERIFY(scanned);
        const SkladProduct highlighted = *f.page->model()->productAt(0);
        QVERIFY(highlighted.id != scanned->id);
        const int searches = f.rig.service.count("GET", u"api/mobile/shops/1/inventory/products"_s);
        f.scan(*scanned->barcode);
        QVERIFY(f.rig.tc->runUntil([&] { return !f.pushes().isEmpty(); }, 5000));
        QCOMPARE(f.pushes().size(), 1);
        QCOMPARE(f.pushes().first().location, u"/sklad/products/"_s + QString::number(scanned->id));
        QCOMPARE(f.pushes().first().extra.value<SkladProduct>().id, scanned->id);
        QCOMPARE(f.page->searchField()->text(), QString());
        f.rig.advance(1000);
        QCOMPARE(f.rig.service.count("GET", u"api/mobile/shops/1/inventory/products"_s), searches);
    }

    void theKeyboardMovesAndOpens() {
        SkladPageFixture f;
        const int rows = f.page->model()->rowCount();
        QCOMPARE(f.page->highlight(), 0);
        f.key(Qt::Key_Up);
        QCOMPARE(f.page->highlight(), 0);
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Down);
        QCOMPARE(f.page->highlight(), 2);
        QVERIFY(f.page->model()
                    ->data(f.page->model()->index(2, ProductTableModel::NameColumn), ProductTableModel::HighlightedRole)
                    .toBool());
        for (int i = 0; i < rows + 3; ++i) f.key(Qt::Key_Down);
        QCOMPARE(f.page->highlight(), rows - 1);
        f.key(Qt::Key_Return);
        QCOMPARE(f.pushes().size(), 1);
        QCOMPARE(f.pushes().first().location,
                 u"/sklad/products/"_s + QString::number(f.page->model()->productAt(rows - 1)->id));
        // Outside cart mode the numeric pad's plus and minus are the field's.
        f.key(Qt::Key_Plus, Qt::KeypadModifier);
        QVERIFY(f.page->cart().isEmpty());
        QCOMPARE(f.page->searchField()->text(), u"+"_s);
    }

    // In cart mode the same code twice gives quantity 2 and two toasts; Num− at 1 removes the row.
    void theCartCountsScansAndKeys() {
        auto record = std::make_shared<SkladCartHook>();
        SkladPageFixture f(1, skladCartHooks(record));
        QVERIFY(f.page->kirimButton()->isVisible());
        QTest::mouseClick(f.page->kirimButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QVERIFY(f.page->inCartMode());
        QVERIFY(f.page->cartPanel()->isVisible());
        const SkladProduct* scanned = f.withBarcode();
        QVERIFY(scanned);
        const SkladProduct product = *scanned;
        f.page->searchField()->setFocus();
        f.scan(*product.barcode);
        f.scan(*product.barcode);
        QCOMPARE(f.page->cart().size(), 1);
        QCOMPARE(f.page->cart().first().quantity, 2.0);
        QCOMPARE(f.toasts.count(product.displayName() + u" +1"_s), 2);
        QVERIFY(f.pushes().isEmpty());

        // The highlighted row: Enter and Num+ add, Num− takes away, at 1 the row goes.
        const SkladProduct first = *f.page->model()->productAt(0);
        f.key(Qt::Key_Enter, Qt::KeypadModifier);
        f.key(Qt::Key_Plus, Qt::KeypadModifier);
        const auto quantityOf = [&](qint64 id) {
            for (const SkladKirimItem& i : f.page->cart())
                if (i.product.id == id) return i.quantity;
            return 0.0;
        };
        QCOMPARE(quantityOf(first.id), first.id == product.id ? 4.0 : 2.0);
        if (first.id != product.id) {
            f.key(Qt::Key_Minus, Qt::KeypadModifier);
            f.key(Qt::Key_Minus, Qt::KeypadModifier);
            QCOMPARE(quantityOf(first.id), 0.0);
            QCOMPARE(f.page->cart().size(), 1);
            f.key(Qt::Key_Minus, Qt::KeypadModifier);  // not in the cart: nothing happens
            QCOMPARE(f.page->cart().size(), 1);
        }
        QVERIFY(f.page->cartPanel()->row(product.id));

        // A receipt that was not posted keeps the cart; Shift+Del empties it without a question.
        QTest::mouseClick(f.page->cartPanel()->submitButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QCOMPARE(record->calls.size(), 1);
        QCOMPARE(record->calls.first().first().product.id, product.id);
        QVERIFY(f.page->inCartMode() && !f.page->cart().isEmpty());
        f.key(Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(f.page->cart().isEmpty());
        QVERIFY(!f.window->host->topDialog());
    }

    void anUnknownCodeOffersCreationOrSaysSo_data() {
        QTest::addColumn<qint64>("shopId");
        QTest::addColumn<bool>("offered");
        QTest::newRow("the owner") << qint64(1) << true;
        QTest::newRow("a seller without manage-products") << qint64(2) << false;
    }
    void anUnknownCodeOffersCreationOrSaysSo() {
        QFETCH(qint64, shopId);
        QFETCH(bool, offered);
        SkladPageFixture f(shopId);
        const QString code = u"4780999999999"_s;
        f.scan(code);
        OverlayDialog* dialog = f.window->host->topDialog();
        if (offered) {
            QVERIFY(dialog);
            QVERIFY(overlaytest::button(dialog, u"Mahsulot yaratish"_s));
            QVERIFY(overlaytest::labelTexts(dialog).join(u'|').contains(code));
            QVERIFY(f.page->createButton()->isVisible());
        } else {
            QVERIFY(!dialog);
            QCOMPARE(f.toasts.last(), u"Bunday mahsulot topilmadi: "_s + code);
            QVERIFY(!f.page->createButton()->isVisible());
            QVERIFY(f.page->sellerNote()->isVisible());
        }
    }

    // Three letters within 350 ms send one search; the clear button sends the empty one at once.
    void searchWaitsForTheTyping() {
        SkladPageFixture f;
        const QString path = u"api/mobile/shops/1/inventory/products"_s;
        const int before = f.rig.service.count("GET", path);
        QLineEdit* search = f.page->searchField();
        for (QChar c : u"col"_s) {
            f.rig.tc->clock().advance(100);
            QTest::keyClick(search, c.toLatin1());
        }
        f.rig.tc->clock().advance(349);
        f.rig.settle();
        QCOMPARE(f.rig.service.count("GET", path), before);
        f.rig.advance(1);
        f.rig.settle();
        QCOMPARE(f.rig.service.count("GET", path), before + 1);
        QCOMPARE(f.rig.service.lastRequest("GET", path)->query.queryItemValue(u"search"_s), u"col"_s);
        search->clear();
        f.rig.settle();
        QCOMPARE(f.rig.service.count("GET", path), before + 2);
        QVERIFY(!f.rig.service.lastRequest("GET", path)->query.hasQueryItem(u"search"_s));
    }

    // A page built again (the user went elsewhere and came back) shows the search still in force.
    void aKeptSearchIsShownByTheNextPage() {
        SkladPageFixture f;
        QLineEdit* search = f.page->searchField();
        QTest::keyClicks(search, u"col"_s);
        f.rig.advance(350);
        f.rig.settle();
        QCOMPARE(f.rig.container().read(skladQueryProvider).search, u"col"_s);
        auto* again = f.window->setContent(new SkladPage(f.rig.container()));
        f.rig.settle();
        QCOMPARE(again->searchField()->text(), u"col"_s);
        QCOMPARE(f.rig.container().read(skladQueryProvider).search, u"col"_s);
    }
};

// Folders, selection, pictures and the table's fit: a class of its own, so that none of the
// page's test classes comes near the test time-out.
class SkladPageLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Deleting the folder that filters the table clears the filter and reloads the products.
    void deletingTheFilteringFolderClearsTheFilter() {
        SkladPageFixture f;
        QList<AppButton*> chips = f.page->folderBar()->chips();
        QVERIFY(chips.size() > 2);
        QTest::mouseClick(chips[1], Qt::LeftButton);
        f.rig.settle();
        f.rig.tc->settle();
        const std::optional<qint64> folder = f.rig.container().read(skladQueryProvider).folderId;
        QVERIFY(folder);
        QTest::mouseClick(f.page->folderBar()->settingsButton(), Qt::LeftButton);
        f.rig.tc->settle();
        OverlayDialog* manage = f.window->host->topDialog();
        QVERIFY(manage);
        const QList<QToolButton*> deletes = manage->findChildren<QToolButton*>(u"folderDelete"_s);
        QVERIFY(!deletes.isEmpty());
        const int loads = f.rig.service.count("GET", u"api/mobile/shops/1/inventory/products"_s);
        QTest::mouseClick(deletes.first(), Qt::LeftButton);  // the first folder, the one chosen
        f.rig.tc->settle();
        OverlayDialog* question = f.window->host->topDialog();
        QVERIFY(question && question != manage);
        QTest::mouseClick(overlaytest::button(question, u"O'chirish"_s), Qt::LeftButton);
        QVERIFY(f.rig.tc->runUntil([&] { return !f.rig.container().read(skladQueryProvider).folderId; }, 5000));
        f.rig.settle();
        QVERIFY(f.rig.service.count("GET", u"api/mobile/shops/1/inventory/products"_s) > loads);
        QVERIFY(f.rig.service.count("DELETE", u"api/mobile/shops/1/product-folders/"_s + QString::number(*folder)) ==
                1);
    }

    // A long press on a row selects it and is no tap; a tap with nothing selected opens the card;
    // the header's box selects every shown row and then none. In cart mode a long press is only
    // the tap it ends with.
    void longPressTapAndSelectAll() {
        SkladPageFixture f(1, skladCartHooks(std::make_shared<SkladCartHook>()));
        QTableView* table = f.page->table();
        const auto at = [&](int row) {
            return table->visualRect(f.page->model()->index(row, ProductTableModel::NameColumn)).center();
        };
        const auto hold = [&](int row) {
            QTest::mousePress(table->viewport(), Qt::LeftButton, {}, at(row));
            f.rig.advance(LongPress::holdMs);
            QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at(row));
            f.rig.tc->settle();
        };
        const qint64 second = f.page->model()->productAt(1)->id;
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, at(0));
        f.rig.advance(LongPress::holdMs - 100);
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at(0));
        f.rig.tc->settle();
        QCOMPARE(f.pushes().size(), 1);
        QVERIFY(f.page->selectedIds().isEmpty());
        hold(1);
        QCOMPARE(f.page->selectedIds(), QList<qint64>{second});
        QCOMPARE(f.pushes().size(), 1);

        QHeaderView* header = table->horizontalHeader();
        const QPoint box(header->sectionViewportPosition(ProductTableModel::CheckColumn) + 12, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
        QCOMPARE(f.page->selectedIds().size(), f.page->model()->rowCount());
        QCOMPARE(
            f.page->model()->headerData(ProductTableModel::CheckColumn, Qt::Horizontal, Qt::CheckStateRole).toInt(),
            int(Qt::Checked));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
        QVERIFY(f.page->selectedIds().isEmpty());

        QTest::mouseClick(f.page->kirimButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QVERIFY(f.page->inCartMode());
        hold(1);
        QVERIFY(f.page->selectedIds().isEmpty());
        QCOMPARE(f.page->cart().size(), 1);
        QCOMPARE(f.page->cart().first().quantity, 1.0);
    }

    // Rows with a picture show it, cropped into the square; rows without keep the placeholder.
    void rowsShowTheirPictures() {
        SkladPageFixture f;
        QTableView* table = f.page->table();
        int withPicture = -1, without = -1;
        for (int row = 0; row < f.page->model()->rowCount() && row < 8; ++row) {
            const bool has = !skladThumbnailUrl(*f.page->model()->productAt(row)).isEmpty();
            (has ? withPicture : without) = row;
        }
        QVERIFY(withPicture >= 0 && without >= 0);
        const auto saturationAt = [&](int row) {
            const QRect cell = table->visualRect(f.page->model()->index(row, ProductTableModel::NameColumn));
            const QImage shot = table->viewport()->grab().toImage();
            return shot.pixelColor(cell.left() + 8 + 6, cell.center().y() - 14).hsvSaturation();
        };
        QVERIFY(f.rig.tc->runUntil([&] { return saturationAt(withPicture) > 80; }, 10'000));
        QVERIFY(saturationAt(without) < 40);
    }

    void foldersSelectionAndScreenshots() {
        auto record = std::make_shared<SkladCartHook>();
        SkladPageFixture f(1, skladCartHooks(record));
        QVERIFY(f.page->folderBar()->isVisible());
        testkit::saveScreenshot(f.window->window.get(), u"sklad_page"_s);
        // Two rows picked by their check boxes: the selection bar counts them.
        QTableView* table = f.page->table();
        for (int row : {0, 2}) {
            const QRect cell = table->visualRect(f.page->model()->index(row, ProductTableModel::CheckColumn));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        }
        f.rig.tc->settle();
        QCOMPARE(f.page->selectedIds().size(), 2);
        QVERIFY(f.page->selectionBar()->isVisible());
        testkit::saveScreenshot(f.window->window.get(), u"sklad_selection"_s);
        // Entering cart mode takes the selection into the cart.
        QTest::mouseClick(f.page->kirimButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QCOMPARE(f.page->cart().size(), 2);
        QVERIFY(f.page->selectedIds().isEmpty());
        QVERIFY(!f.page->selectionBar()->isVisible());
        QLineEdit* cost = f.page->cartPanel()->row(f.page->cart().first().product.id)->cost();
        cost->setFocus();
        cost->selectAll();
        QTest::keyClicks(cost, u"12 000"_s);
        QCOMPARE(f.page->cart().first().cost, u"12 000"_s);
        testkit::saveScreenshot(f.window->window.get(), u"sklad_cart"_s);
        QTest::mouseClick(f.page->createButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QVERIFY(f.window->host->topDialog());
        testkit::saveScreenshot(f.window->window.get(), u"sklad_create"_s);
    }

    // At the smallest width, and beside the goods-receipt cart, the filters wrap onto further
    // lines: the stock chips never lie over the search box, nor the price tier over the sort box.
    void theFilterRowWrapsInsteadOfOverlapping_data() {
        QTest::addColumn<bool>("cart");
        QTest::addColumn<QString>("language");
        for (const QString& language : {u"uz"_s, u"ru"_s}) {
            QTest::newRow(qPrintable(u"list "_s + language)) << false << language;
            QTest::newRow(qPrintable(u"beside the cart "_s + language)) << true << language;
        }
    }
    void theFilterRowWrapsInsteadOfOverlapping() {
        QFETCH(bool, cart);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        const QSize size = testkit::pageSizeIn({1024, 900});
        SkladPageFixture f(1, skladCartHooks(std::make_shared<SkladCartHook>()), size);
        // As in the shell, the window keeps its size whatever the page would like.
        f.window->window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        f.window->window->resize(size);
        f.rig.tc->settle();
        if (cart) {
            QTest::mouseClick(f.page->kirimButton(), Qt::LeftButton);
            f.rig.tc->settle();
            QVERIFY(f.page->cartPanel()->isVisible());
        }
        const auto chip = [&](const QString& text) {
            for (AppButton* b : f.page->findChildren<AppButton*>())
                if (b->text() == text && b->isVisible()) return static_cast<QWidget*>(b);
            return static_cast<QWidget*>(nullptr);
        };
        const QList<QWidget*> filters = {f.page->searchField(),
                                         chip(l10n::uzRu(u"Mavjud", u"В наличии")),
                                         chip(l10n::uzRu(u"Tugagan", u"Закончились")),
                                         f.page->findChild<QComboBox*>(u"skladSort"_s),
                                         chip(l10n::uzRu(u"Chakana", u"Розница")),
                                         chip(l10n::uzRu(u"Ulgurji", u"Опт"))};
        QList<QRect> rects;
        for (QWidget* w : filters) {
            QVERIFY(w && w->isVisible());
            rects << QRect(w->mapTo(f.page, QPoint(0, 0)), w->size());
        }
        for (qsizetype i = 0; i < rects.size(); ++i) {
            QVERIFY2(QRect(QPoint(0, 0), size).contains(rects[i]), qPrintable(filters[i]->objectName()));
            for (qsizetype j = i + 1; j < rects.size(); ++j)
                QVERIFY2(!rects[i].intersects(rects[j]),
                         qPrintable(u"%1 and %2"_s.arg(filters[i]->metaObject()->className(),
                                                       filters[j]->metaObject()->className())));
        }
    }

    // At the smallest window the stock, sort and price filters fold behind one button: its menu
    // holds each of them, a choice there applies, and the search stays on the line.
    void theFiltersFoldBehindAButtonOnAShortWindow() {
        const QSize size = testkit::pageSizeIn({1024, 640});
        SkladPageFixture f(1, skladCartHooks(std::make_shared<SkladCartHook>()), size);
        f.window->window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        f.window->window->resize(size);
        f.rig.tc->settle();
        QVERIFY(f.page->isCompact());
        AppButton* button = f.page->filtersButton();
        QVERIFY(button->isVisible() && f.page->searchField()->isVisible());
        QVERIFY(!f.page->findChild<QComboBox*>(u"skladSort"_s)->isVisible());
        QMenu* menu = button->menu();
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text();
        const QString firstOrder = f.page->findChild<QComboBox*>(u"skladSort"_s)->itemText(0);
        for (const QString& want : {u"Mavjud"_s, u"Tugagan"_s, u"Chakana"_s, u"Ulgurji"_s, firstOrder})
            QVERIFY2(texts.contains(want), qPrintable(want + u" in "_s + texts.join(u", "_s)));
        for (QAction* a : menu->actions())
            if (a->text() == u"Mavjud") a->trigger();
        f.rig.tc->settle();
        QVERIFY(f.rig.container().read(skladQueryProvider).inStockOnly);
        f.window->window->resize(testkit::pageSizeIn({1600, 900}));
        f.rig.tc->settle();
        QVERIFY(!f.page->isCompact() && !button->isVisible());
        QVERIFY(f.page->findChild<QComboBox*>(u"skladSort"_s)->isVisible());
    }

    // The table's numbers are never cut: beside the goods-receipt cart the columns get the width
    // their stock and prices need, and where that does not fit the least needed columns go. Its
    // heads and the price tier's chips read whole too.
    void theTableKeepsItsNumbersWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("cart");
        QTest::addColumn<QString>("language");
        for (const QSize window : {QSize(1024, 640), QSize(1280, 800), QSize(1600, 900)})
            for (const QString& language : {u"uz"_s, u"ru"_s}) {
                const QString size = u"%1x%2 %3"_s.arg(window.width()).arg(window.height()).arg(language);
                QTest::newRow(qPrintable(u"list "_s + size)) << window << false << language;
                QTest::newRow(qPrintable(u"beside the cart "_s + size)) << window << true << language;
            }
    }
    void theTableKeepsItsNumbersWhole() {
        QFETCH(QSize, window);
        QFETCH(bool, cart);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        SkladPageFixture f(1, skladCartHooks(std::make_shared<SkladCartHook>()), testkit::pageSizeIn(window));
        if (cart) {
            QTest::mouseClick(f.page->kirimButton(), Qt::LeftButton);
            f.rig.tc->settle();
        }
        QTableView* table = f.page->table();
        QFont bold = table->font();
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(bold);
        QVERIFY(!table->isColumnHidden(ProductTableModel::NameColumn));
        QVERIFY(table->columnWidth(ProductTableModel::NameColumn) >= 160);
        for (int c : {ProductTableModel::StockColumn, ProductTableModel::RetailColumn, ProductTableModel::CostColumn}) {
            if (table->isColumnHidden(c)) continue;
            for (int row = 0; row < f.page->model()->rowCount(); ++row) {
                const QString text = f.page->model()->index(row, c).data().toString();
                // The cell's text area is 20 px narrower than its column.
                QVERIFY2(metrics.horizontalAdvance(text) + 20 <= table->columnWidth(c),
                         qPrintable(u"%1 in %2 px"_s.arg(text).arg(table->columnWidth(c))));
            }
        }
        QVERIFY(cart || !table->isColumnHidden(ProductTableModel::RetailColumn));  // nothing gives way without the cart
        testkit::saveScreenshot(
            f.window->window.get(),
            u"sklad_table_%1_%2_%3"_s.arg(window.width()).arg(cart ? u"cart"_s : u"list"_s, language));
        const QStringList heads = testkit::elidedTexts(table->horizontalHeader()->viewport());
        QVERIFY2(heads.isEmpty(), qPrintable(heads.join(u" | "_s)));
        const QStringList squeezed = testkit::squeezedButtons(f.page);
        QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(u" | "_s)));
    }
};

// The page's look in every size and language: the longest of the page's tests, in a class of its own.
class SkladPageLookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The warehouse page, its goods-receipt cart and the dialogs it opens, at the smallest and a
    // wide window in both languages, with long names in the list, the cart and the folders.
    void noTextIsCutOff_data() {
        testkit::addWindowRows(
            {u"list"_s, u"cart"_s, u"create"_s, u"folder name"_s, u"folder picker"_s, u"folder manage"_s});
    }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        auto record = std::make_shared<SkladCartHook>();
        const bool isPage = view == u"list" || view == u"cart";
        SkladPageFixture f(1, skladCartHooks(record), isPage ? testkit::pageSizeIn(window) : window, seedLongNames);
        QWidget* checked = f.page;
        if (view == u"cart") {
            QTableView* table = f.page->table();
            for (int row : {0, 1, 2}) {
                const QRect cell = table->visualRect(f.page->model()->index(row, ProductTableModel::CheckColumn));
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            }
            f.rig.tc->settle();
            QTest::mouseClick(f.page->kirimButton(), Qt::LeftButton);
            f.rig.tc->settle();
            QCOMPARE(f.page->cart().size(), 3);
        } else if (!isPage) {
            if (view == u"create") {
                QTest::mouseClick(f.page->createButton(), Qt::LeftButton);
            } else if (view == u"folder name") {
                spawn(skladDialog(showProductFolderNameDialog(f.page, u"Ichimliklar va sharbatlar (import)"_s)),
                      f.page);
            } else if (view == u"folder picker") {
                const QList<ProductFolder> folders =
                    f.rig.run(f.rig.container().read(productFolderRepositoryProvider).list(1))->data();
                QVERIFY(!folders.isEmpty());
                spawn(skladDialog(showProductFolderPickerDialog(
                          f.rig.container(), f.page, {folders.first().id},
                          u"Coca-Cola Zero Sugar gazlangan ichimlik, shisha idishda 1.5 litr"_s)),
                      f.page);
            } else {
                // More folders than the smallest window has room for: the list scrolls.
                ProductFolderRepository& folders = f.rig.container().read(productFolderRepositoryProvider);
                for (int i = 1; i <= 8; ++i) f.rig.run(folders.create(1, u"Mavsumiy tovarlar %1"_s.arg(i)));
                f.rig.container().invalidate(productFoldersProvider);
                f.rig.settle();
                showProductFolderManageDialog(f.rig.container(), f.page);
            }
            f.rig.settle();
            f.rig.advance(500);
            f.rig.settle();
            checked = f.window->host->topDialog();
            QVERIFY(checked);
        }
        // Nothing on the page asks for more room than the shell leaves it: a wider minimum
        // would push the window past its size (or draw the filters over each other).
        if (isPage) QCOMPARE(f.window->window->size(), testkit::pageSizeIn(window));
        const QStringList problems = testkit::textFitProblems(checked);
        testkit::saveScreenshot(f.window->window.get(),
                                u"sklad_%1_%2_%3"_s.arg(view.replace(u' ', u'_')).arg(window.width()).arg(language));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SkladPageTest)
BEXLORA_TEST(SkladPageLayoutTest)
BEXLORA_TEST(SkladPageLookTest)
#include "sklad_page_test.moc"
