// The road a shop owner walks on the demo service: the warehouse filtered by a folder and a
// search and sorted by name, exported as a workbook and as a PDF, both files opened and read
// back. The warehouse with the export menu open, the progress dialog and the PDF's first page
// are saved as pictures (build/screenshots/products_export_*.png).
#include "core/printer/pdf_test_support.h"
#include "features/sklad/export/products_export_button.h"
#include "features/sklad/presentation/product_folder_widgets.h"
#include "features/sklad/presentation/product_table_model.h"
#include "features/sklad/presentation/sklad_page.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <map>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The product list's path, on which theProgressWithATotal puts its scripted answer.
const QString productsRoute = u"api/mobile/shops/{shopId}/inventory/products"_s;

// What the save and open steps were handed: the file is written where the user would have
// picked, and "opening" it is reading it back.
struct Files {
    // The directory and what was saved in it go when the last holder of Files lets go. The test
    // and both steps share it, so the paths in opened stay readable as long as one of them lives.
    QTemporaryDir dir;
    QStringList suggested;
    QStringList opened;
};

std::vector<Override> fileSteps(const std::shared_ptr<Files>& files) {
    ProductsExportSaver save = [files](QWidget*, QString name, QString,
                                       QByteArray bytes) -> QCoro::Task<std::optional<QString>> {
        // The name is noted before the write, so a failed save still shows in suggested. A file
        // that cannot be opened or is written short gives nullopt in place of a path.
        files->suggested << name;
        const QString path = files->dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) co_return std::nullopt;
        co_return path;
    };
    ProductsExportOpener open = [files](QString path) -> QCoro::Task<void> {
        files->opened << path;
        co_return;
    };
    return {productsExportSaverProvider.overrideWithValue(save), productsExportOpenerProvider.overrideWithValue(open)};
}

// Every row of the workbook's sheet as openpyxl reads it: numbers stay numbers, empty cells null.
Json sheetRows(const QString& path) {
    // A child process reads the workbook, so the check does not lean on the code that wrote it. A
    // timeout or a non-zero exit gives a null Json, and unreadable output gives a discarded one
    // because parsing is told not to throw. Neither is an array, which is what the caller tests.
    QProcess python;
    python.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
                 {u"-c"_s,
                  u"import sys, json, openpyxl\n"
                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                  "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)], default=str))\n"_s,
                  path});
    if (!python.waitForFinished(60'000) || python.exitCode() != 0) return Json();
    return Json::parse(python.readAllStandardOutput().toStdString(), nullptr, false);
}

QString cellText(const Json& cell) {
    // Numbers and nulls give an empty string, so a comparison with a text fails on them instead of
    // throwing.
    return cell.is_string() ? QString::fromStdString(cell.get<std::string>()) : QString();
}

// "12 500 UZS · 3.5 USD" as (code, amount) pairs.
QList<std::pair<QString, double>> moneyParts(const QString& text) {
    QList<std::pair<QString, double>> out;
    for (const QString& part : text.split(u" · "_s)) {
        // The last space parts amount from code, since the amount may hold spaces itself: "12 500
        // UZS" splits into "12 500" and "UZS".
        const qsizetype space = part.lastIndexOf(u' ');
        QString number = part.left(space);
        number.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
        out << std::pair{part.mid(space + 1), number.toDouble()};
    }
    return out;
}

// The window's picture with the open menu painted where it pops up.
QImage withMenu(QWidget* window, QMenu* menu) {
    // A popup menu is a window of its own, so grabbing the main window leaves it out.
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    // A popup's position is in screen coordinates, so the window's own origin is taken off. A menu
    // at (400, 300) over a window at (100, 50) is painted at (300, 250).
    painter.drawPixmap(menu->pos() - window->mapToGlobal(QPoint(0, 0)), menu->grab());
    return image;
}

// The warehouse of the demo's owned shop in a window of the given size.
struct Road {
    explicit Road(QSize size) : files(std::make_shared<Files>()), rig(true, {}, fileSteps(files)) {
        rig.signIn();
        rig.selectShop(1);
        window = std::make_unique<skladtest::Window>(rig, size);
        page = window->setContent(new SkladPage(rig.container()));
        // The road starts only once the table has rows, because the steps after it click and
        // compare real products.
        QVERIFY2(rig.tc->runUntil([this] { return page->model()->rowCount() > 0; }, 60'000), "no products");
        rig.settle();
    }

    // Settles before and after waiting for the products, so that both the work started by the last
    // input and the work caused by the arriving list are done before the test looks at the page.
    void settle() {
        rig.settle();
        rig.tc->waitForSettled(skladProductsProvider);
        rig.settle();
    }
    // Opens the export menu from the keyboard.
    QMenu* openMenu() {
        QAbstractButton* b = page->exportButton()->button();
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        QMenu* menu = page->exportButton()->menu();
        // Null means that the menu did not show in time; callers check it before sending keys.
        return QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
    }
    void finish() {
        ProductsExportButton* button = page->exportButton();
        // Waits for an export that is already running. Called before one has started, it would
        // find the button idle and return at once.
        QVERIFY(rig.tc->runUntil([button] { return !button->isBusy(); }, 120'000));
        rig.settle();
    }

    // The order of these members matters. The rig is built with overrides that hold files, so
    // files comes first; on destruction the window goes before the rig it was built on.
    std::shared_ptr<Files> files;
    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    SkladPage* page = nullptr;
};

}  // namespace

class ProductsExportDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Language and theme are global to the process, so each test row puts back Uzbek and the light
    // theme; otherwise a Russian or dark row would colour the next one.
    void cleanup() {
        l10n::setLanguage(u"uz");
        AppTheme::apply(Brightness::Light);
    }

    // The rows must carry the columns window and language, which theRoad fetches by name.
    void theRoad_data() { testkit::addWindowRows(); }
    void theRoad() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        const bool ru = language == u"ru";
        Road road(testkit::pageSizeIn(window));
        SkladPage* page = road.page;

        // The folder, then a search, then the sort by name.
        AppButton* folderChip = nullptr;
        // The folder's name is data and stays Uzbek in both languages. Only the start of the chip
        // is compared, so further text behind the name does not matter.
        for (AppButton* chip : page->folderBar()->chips())
            if (chip->text().startsWith(u"Ichimliklar"_s)) folderChip = chip;
        QVERIFY(folderChip);
        QTest::mouseClick(folderChip, Qt::LeftButton);
        road.settle();
        // The strip of folders keeps its start in sight: "all" is not cut off.
        auto* strip = page->folderBar()->findChild<QScrollArea*>();
        QCOMPARE(strip->horizontalScrollBar()->value(), 0);
        // Where the folders run past the edge, the wheel brings the last one into sight.
        if (strip->horizontalScrollBar()->maximum() > 0) {
            QWidget* last = page->folderBar()->chips().last();
            const auto turn = [strip](int notches) {
                for (int n = 0; n < std::abs(notches); ++n) {
                    const QPointF at = strip->viewport()->rect().center();
                    // A wheel notch is 120 in angle delta, and a negative one scrolls towards the
                    // end. Each notch is sent as its own event to the viewport.
                    QWheelEvent wheel(at, strip->viewport()->mapToGlobal(at), {}, {0, notches < 0 ? -120 : 120},
                                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(strip->viewport(), &wheel);
                }
            };
            turn(-10);
            // Ten notches must be enough to reach the end from the start.
            QCOMPARE(strip->horizontalScrollBar()->value(), strip->horizontalScrollBar()->maximum());
            // The chip's geometry is in the coordinates of the scrolled content. Taking off the
            // scroll value gives its place in the viewport: x 900 at a scroll of 400 is seen at
            // 500.
            QVERIFY(strip->viewport()->rect().contains(
                last->geometry().translated(-strip->horizontalScrollBar()->value(), 0)));
            turn(10);
            QCOMPARE(strip->horizontalScrollBar()->value(), 0);
        } else {
            // The small window's Uzbek folders run past the edge: that row walks the wheel.
            QVERIFY(window.width() > 1024 || ru);
        }
        QLineEdit* search = page->searchField();
        search->setFocus();
        QTest::keyClicks(search, u"choy"_s);
        // Moves the rig's time on by 400 after the last key, so that a search held back while
        // typing goes out before the list is read.
        road.rig.advance(400);
        road.settle();
        auto* sort = page->findChild<QComboBox*>(u"skladSort"_s);
        QTest::mouseClick(sort, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([sort] { return sort->view()->isVisible(); }));
        // One step down from the current entry must land on the sort by name. The query check
        // below fails if the order of the entries changes.
        QTest::keyClick(sort->view(), Qt::Key_Down);
        QTest::keyClick(sort->view(), Qt::Key_Return);
        road.settle();
        const SkladQuery query = road.rig.container().read(skladQueryProvider);
        // All three choices have to be in the query before the list is taken as the reference for
        // the exports.
        QVERIFY(query.folderId && query.search == u"choy" && query.sort == SkladSort::nameAsc);
        // This copy is what both exported files are compared with, product by product and in this
        // order.
        const QList<SkladProduct> shown = page->visibleItems();
        QVERIFY(shown.size() > 3);
        // The total equals the rows on the page, so no match is left on a further page and the
        // export may be held against the visible list alone.
        QCOMPARE(qsizetype(road.rig.container().read(skladProductsProvider).value().total), shown.size());
        for (const SkladProduct& p : shown) QVERIFY2(p.displayName().contains(u"choy"_s), qPrintable(p.displayName()));

        // Width and language, as in "1024_ru", keep the pictures and workbooks of the test rows
        // from overwriting each other.
        const QString name = u"%1_%2"_s.arg(window.width()).arg(language);
        QMenu* menu = road.openMenu();
        QVERIFY(menu);
        // Text that does not fit is gathered here and from the progress dialog, and judged only
        // after the export. The pictures are thus already saved when a misfit fails the test.
        QStringList problems = testkit::textFitProblems(page);
        QVERIFY(withMenu(road.window->window.get(), menu)
                    .save(testkit::screenshotDir() + u"/products_export_menu_"_s + name + u".png"_s));
        // A click on the button closes its open menu, and it stays closed.
        QAbstractButton* exportButton = page->exportButton()->button();
        QTest::mouseClick(exportButton, Qt::LeftButton);
        road.settle();
        QVERIFY(!menu->isVisible());
        // Opens it once more, which shows that the button still works after closing its menu, and
        // gives the keys below an open menu to act on.
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        // The workbook: the first entry.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // The dialog is taken right after the key, before the rig runs the export to its end,
        // since the text check and the picture need it on screen.
        OverlayDialog* progress = road.window->host->topDialog();
        QVERIFY(progress);
        problems << testkit::textFitProblems(progress);
        QVERIFY(!testkit::saveScreenshot(road.window->window.get(), u"products_export_progress_"_s + name).isEmpty());
        road.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

        // The day comes from the rig's clock in local time, not from the system's, to match the
        // clock the page runs on.
        const QString day = road.rig.tc->clock().now().toLocalTime().date().toString(u"yyyy-MM-dd"_s);
        // The file name is the same in both languages; folder and search appear in it in lower
        // case.
        QCOMPARE(road.files->suggested, QStringList{u"mahsulotlar_ichimliklar_choy_"_s + day + u".xlsx"_s});
        QCOMPARE(road.files->opened.size(), 1);
        QCOMPARE(road.window->toasts(), QStringList{ru ? u"Файл сохранён"_s : u"Fayl saqlandi"_s});

        // Kept beside the pictures for review.
        const QString kept = testkit::screenshotDir() + u"/products_export_"_s + name + u".xlsx"_s;
        // QFile::copy does not overwrite, so the file of an earlier run has to go first or the
        // copy fails.
        QFile::remove(kept);
        QVERIFY(QFile::copy(road.files->opened.first(), kept));
        const Json rows = sheetRows(road.files->opened.first());
        // The size is checked before any indexing: indices 0 to 4 end with the header, so more
        // than 5 rows means at least one row below it.
        QVERIFY2(rows.is_array() && rows.size() > 5, rows.dump().c_str());
        const QString word = ru ? u"Товары"_s : u"Mahsulotlar"_s;
        QVERIFY(cellText(rows[0][0]).endsWith(u" — "_s + word));
        // The labels follow the language, while the folder's name and the search text stay as they
        // are.
        QCOMPARE(cellText(rows[1][0]), ru ? u"Фильтр: Все · Категория: Ichimliklar · Поиск: choy"_s
                                          : u"Filtr: Barchasi · Kategoriya: Ichimliklar · Qidiruv: choy"_s);
        // The header in row 5; the columns found by their titles.
        const Json& header = rows[4];
        // Titles are mapped to positions, so the test does not depend on the order of the columns.
        // A title that is missing makes at() throw below.
        std::map<QString, size_t> column;
        for (size_t c = 0; c < header.size(); ++c) column[cellText(header[c])] = c;
        const size_t nameCol = column.at(ru ? u"Название товара"_s : u"Mahsulot nomi"_s);
        const size_t stockCol = column.at(ru ? u"Остаток"_s : u"Qoldiq"_s);
        const size_t costCol = column.at(ru ? u"Себестоимость"_s : u"Tannarxi"_s);
        const size_t currencyCol = column.at(ru ? u"Валюта"_s : u"Valyuta"_s);
        // Every product the list shows, in its order, and the sums of stock at cost per currency
        // worked out from the rows themselves.
        QList<std::pair<QString, double>> sums;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const Json& row = rows[size_t(5 + i)];
            // The first column numbers the products from 1, so the product at index 0 sits in
            // rows[5] with the number 1.
            QVERIFY2(row[0] == Json(i + 1), row.dump().c_str());
            QCOMPARE(cellText(row[nameCol]), shown[i].displayName());
            const Json& stock = row[stockCol];
            const Json& cost = row[costCol];
            QVERIFY(stock.is_null() || stock.is_number());
            QVERIFY(cost.is_null() || cost.is_number());
            // Products without stock or cost, and those with a stock of 0 or less, add nothing to
            // the sum. A stock of 4 at 2.5 adds 10, while a stock of -3 is left out rather than
            // taken off.
            if (!stock.is_number() || !cost.is_number() || stock.get<double>() <= 0) continue;
            const QString code = cellText(row[currencyCol]);
            // A list searched by code keeps the currencies in the order of their first appearance.
            // The totals line is compared index by index below, so a sorted map would not do here.
            auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == code; });
            if (it == sums.end())
                sums << std::pair{code, stock.get<double>() * cost.get<double>()};
            else
                it->second += stock.get<double>() * cost.get<double>();
        }
        // An empty row follows the products, then the count, then the cost. With 4 products these
        // are indices 9, 10 and 11.
        QVERIFY(rows[size_t(5 + shown.size())][0].is_null());
        QCOMPARE(cellText(rows[size_t(6 + shown.size())][0]),
                 (ru ? u"Итого: %1 товаров"_s : u"Jami: %1 ta mahsulot"_s).arg(shown.size()));
        const QString costLine = cellText(rows[size_t(7 + shown.size())][0]);
        const QString costPrefix = ru ? u"Себестоимость остатка: "_s : u"Qoldiq tannarxi: "_s;
        QVERIFY2(costLine.startsWith(costPrefix), qPrintable(costLine));
        // The label has to be cut off first, or it would become part of the first amount and make
        // it read as 0.
        const QList<std::pair<QString, double>> totals = moneyParts(costLine.mid(costPrefix.size()));
        // Equal sizes are needed before the loop, which reads both lists with the same index.
        QCOMPARE(totals.size(), sums.size());
        QStringList codes;
        for (qsizetype i = 0; i < sums.size(); ++i) {
            codes << totals[i].first;
            QCOMPARE(totals[i].first, sums[i].first);
            // The printed amounts are formatted text, so a difference under 0.01 from the computed
            // product is allowed.
            QVERIFY2(std::abs(totals[i].second - sums[i].second) < 0.01,
                     qPrintable(u"%1: %2 against %3"_s.arg(sums[i].first).arg(totals[i].second).arg(sums[i].second)));
        }
        codes.sort();
        // Both currencies must occur in the filtered list; with one alone, the split by currency
        // would go untested. Sorting makes this check independent of their order.
        QCOMPARE(codes, (QStringList{u"USD"_s, u"UZS"_s}));

        // The PDF: the second entry.
        menu = road.openMenu();
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        road.finish();
        // The lists keep the workbook's entries, so the PDF is the second one and is read with
        // last().
        QCOMPARE(road.files->suggested.size(), 2);
        QCOMPARE(road.files->suggested.last(), u"mahsulotlar_ichimliklar_choy_"_s + day + u".pdf"_s);
        QCOMPARE(road.files->opened.size(), 2);
        QFile pdfFile(road.files->opened.last());
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        const QByteArray pdf = pdfFile.readAll();
        QCOMPARE(pdftest::pdfInfo(pdf, u"Page size"_s), pdftest::a4Points(false));
        const int pages = pdftest::pdfInfo(pdf, u"Pages"_s).toInt();
        QVERIFY(pages >= 1);
        QString text;
        for (int n = 1; n <= pages; ++n) {
            const QString pageText = pdftest::pdfText(pdf, n);
            const ProductsExportLabels labels{ru};
            // Every page has to name its own number and the page count. The texts are then joined,
            // so the search for products can run across page breaks.
            QVERIFY2(pageText.contains(labels.page(n, pages)), qPrintable(pageText));
            text += pageText;
        }
        // Each product once, in the list's order, and the count at the end.
        qsizetype at = 0;
        for (const SkladProduct& p : shown) {
            // Each search starts from the last hit, so a name that stands only before its
            // predecessor gives -1 and fails. The names pass through the PDF's own text helper
            // first, since the file holds them in that form.
            at = text.indexOf(productsPdfSafeText(p.displayName(), true), at);
            QVERIFY2(at >= 0, qPrintable(p.displayName()));
        }
        QVERIFY(text.contains((ru ? u"Итого: %1 товаров"_s : u"Jami: %1 ta mahsulot"_s).arg(shown.size())));
        QVERIFY(pdftest::pdfPage(pdf, 1, 110)
                    .save(testkit::screenshotDir() + u"/products_export_pdf_"_s + name + u".png"_s));
    }

    // The progress once the first page told the total, in both themes, over a scripted list of
    // 900 products: pictured as the second page is asked for.
    void theProgressWithATotal_data() {
        // The theme is the only thing that differs between the two rows; language, window and
        // products are the same.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theProgressWithATotal() {
        QFETCH(bool, dark);
        // Only dark needs applying, and it is set before the window is built; cleanup returns to
        // light after each row.
        if (dark) AppTheme::apply(Brightness::Dark);
        l10n::setLanguage(u"ru");
        auto files = std::make_shared<Files>();
        skladtest::Rig rig(true, {}, fileSteps(files));
        rig.signIn();
        rig.selectShop(1);
        // The scripted answer is in place before the window exists, so the list and the export are
        // both served from it.
        rig.service.handle("GET", productsRoute, [](const devserver::Request& r) {
            const qint64 total = 900;
            // A missing or unreadable parameter reads as 0 and is raised to 1, which also keeps
            // the division for the last page from dividing by zero.
            const int perPage = std::max(1, r.queryValue(u"per_page"_s).toInt());
            const int page = std::max(1, r.queryValue(u"page"_s).toInt());
            Json data = Json::array();
            // Page 2 at 200 per page gives ids 201 to 400, and page 5 ends at 900 because the
            // total caps it.
            for (qint64 id = qint64(page - 1) * perPage + 1; id <= std::min<qint64>(total, qint64(page) * perPage);
                 ++id)
                data.push_back(Json{{"id", id},
                                    {"name", ("Mahsulot " + std::to_string(id))},
                                    {"quantity", 2},
                                    {"price", 1000},
                                    {"currency", {{"code", "UZS"}}}});
            // Rounds up: (900 + 199) / 200 is 5, so a partly filled last page counts as a page.
            const qint64 last = (total + perPage - 1) / perPage;
            return devserver::Reply::json(
                200, Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", last}, {"total", total}}}});
        });
        skladtest::Window window(rig, {1024, 640});
        auto* button = window.setContent(new ProductsExportButton(rig.container()));
        rig.tc->waitForSettled(skladProductsProvider);
        rig.settle();
        QString line;
        // -1 means that nothing has been captured yet. It stops a second capture, and if the
        // awaited request never comes it remains and fails the comparison below.
        int value = -1;
        QStringList problems;
        // The window is the connection's context, so the connection ends with it.
        connect(&rig.service, &devserver::FakeServer::requestArrived, window.window.get(),
                [&](const devserver::Request& r) {
                    // When page 2 is asked for, the first 200 products and the total are known and
                    // the export is still under way. Later the dialog would show other numbers.
                    if (r.queryValue(u"per_page"_s) != u"200" || r.queryValue(u"page"_s) != u"2" || value >= 0) return;
                    OverlayDialog* dialog = window.host->topDialog();
                    if (!dialog) return;
                    line = dialog->findChild<QLabel*>(u"productsExportProgressLine"_s)->text();
                    value = dialog->findChild<QProgressBar*>()->value();
                    problems = testkit::textFitProblems(dialog);
                    testkit::saveScreenshot(window.window.get(),
                                            u"products_export_progress_total_"_s + (dark ? u"dark"_s : u"light"_s));
                });
        // Starts the export directly, without the menu. The dialog must be up as soon as start
        // returns.
        button->start(ProductsExportFormat::xlsx);
        QVERIFY(window.host->topDialog());
        QVERIFY(rig.tc->runUntil([button] { return !button->isBusy(); }, 60'000));
        QCOMPARE(line, u"Загрузка товаров: 200 / 900"_s);
        // The bar's value is the number of products loaded, not a percentage.
        QCOMPARE(value, 200);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(files->suggested.size(), 1);
        QCOMPARE(window.toasts(), QStringList{u"Файл сохранён"_s});
    }
};

BEXLORA_TEST(ProductsExportDemoTest)
#include "products_export_demo_test.moc"
