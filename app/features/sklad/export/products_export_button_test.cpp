/*
 * Drives the export button as a user would, by keyboard and clicks, against a demo shop whose
 * product route is scripted. ButtonFixture replaces the save and open providers with fakes that
 * record what they are handed in a shared Steps object; a test sets its switches there, calls
 * choose(), waits with finish(), and then compares the records, the toasts and the dialogs. Other
 * tests check the permission rule, the warehouse toolbar and the PDF fallback font without that
 * fixture. One more runs the real saver through Qt's file dialog.
 */
#include "features/sklad/export/products_export_button.h"

#include "features/sklad/presentation/product_table_model.h"
#include "features/sklad/presentation/sklad_page.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

const QString productsRoute = u"api/mobile/shops/{shopId}/inventory/products"_s;

// What the fake save and open steps were handed.
struct Steps {
    // The fake saver writes real files here, and the directory is removed with the last holder of
    // Steps.
    QTemporaryDir dir;
    QStringList suggested;
    QList<QByteArray> saved;
    QStringList opened;
    bool cancelSave = false;
    bool failOpen = false;
};

// The export button over the demo shop, its product list answered by a scripted route.
struct ButtonFixture {
    // The overrides capture the shared pointer, not a copy of Steps, so a test can still set
    // cancelSave or failOpen after construction and the fakes will see it.
    explicit ButtonFixture(qint64 total, qint64 delayMs = 0)
        : steps(std::make_shared<Steps>()),
          rig(true, {},
              {productsExportSaverProvider.overrideWithValue(saver(steps)),
               productsExportOpenerProvider.overrideWithValue(opener(steps))}) {
        l10n::setLanguage(u"ru");
        rig.signIn();
        rig.selectShop(1);
        // Answers the requested page from the total alone. With 500 products at 200 a page, page 3
        // holds ids 401 to 500. The request has to carry a positive per_page, as it is the divisor
        // below.
        rig.service.handle("GET", productsRoute, [total, delayMs](const devserver::Request& r) {
            const int perPage = r.queryValue(u"per_page"_s).toInt();
            const int page = r.queryValue(u"page"_s).toInt();
            Json data = Json::array();
            for (qint64 id = qint64(page - 1) * perPage + 1; id <= std::min<qint64>(total, qint64(page) * perPage);
                 ++id)
                data.push_back(Json{{"id", id},
                                    {"name", ("Mahsulot " + std::to_string(id))},
                                    {"quantity", 2},
                                    {"price", 1000},
                                    {"currency", {{"code", "UZS"}}}});
            // Division rounded up: 500 products at 200 a page give (500 + 199) / 200 = 3 pages. An
            // empty shop still reports one page.
            const qint64 last = std::max<qint64>(1, (total + perPage - 1) / perPage);
            devserver::Reply reply = devserver::Reply::json(
                200, Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", last}, {"total", total}}}});
            // A delay keeps the export in its loading state long enough for a test to act on the
            // dialog.
            reply.delayMs = delayMs;
            return reply;
        });
        window = std::make_unique<skladtest::Window>(rig);
        button = window->setContent(new ProductsExportButton(rig.container()));
        // The button is enabled or disabled from the first product page, so that page must have
        // arrived before a test looks at it.
        rig.tc->waitForSettled(skladProductsProvider);
        rig.settle();
    }
    // The language is global to the process, so it is put back for the tests that follow.
    ~ButtonFixture() { l10n::setLanguage(u"uz"); }

    static ProductsExportSaver saver(std::shared_ptr<Steps> steps) {
        return [steps](QWidget*, QString name, QString, QByteArray bytes) -> QCoro::Task<std::optional<QString>> {
            // The name is recorded before the cancel switch is looked at, which lets a test tell a
            // cancelled save from one that was not reached.
            steps->suggested << name;
            if (steps->cancelSave) co_return std::nullopt;
            steps->saved << bytes;
            const QString path = steps->dir.filePath(name);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write(bytes);
            co_return path;
        };
    }
    static ProductsExportOpener opener(std::shared_ptr<Steps> steps) {
        return [steps](QString path) -> QCoro::Task<void> {
            // Recorded before the throw, so a failed opening still leaves its path here.
            steps->opened << path;
            if (steps->failOpen) throw std::runtime_error("no application for the file");
            co_return;
        };
    }

    // Opens the menu with the keyboard and picks the entry (Down once: the workbook, twice: PDF).
    void choose(ProductsExportFormat format) {
        QAbstractButton* b = button->button();
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        QMenu* menu = button->menu();
        // The arrow keys go to the menu itself, so it has to be visible before they are sent.
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QTest::keyClick(menu, Qt::Key_Down);
        if (format == ProductsExportFormat::pdf) QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    void finish() {
        ButtonFixture* f = this;
        // The button becomes free only when the coroutine ends, so saving, the toast and the
        // opening are over by then.
        QVERIFY(rig.tc->runUntil([f] { return !f->button->isBusy(); }, 600'000));
        rig.settle();
    }

    // Declared before rig on purpose: members are initialised in declaration order, and rig's
    // overrides are built from steps.
    std::shared_ptr<Steps> steps;
    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    ProductsExportButton* button = nullptr;
};

// A4 of the workbook, "" when empty.
QString cappedCell(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"x.xlsx"_s);
    QFile file(path);
    // The question mark equals no expected value, so a file that cannot be written fails the
    // comparison instead of passing for an empty cell.
    if (!file.open(QIODevice::WriteOnly)) return u"?"_s;
    file.write(bytes);
    // Closing flushes the bytes, which the Python process is about to read from disk.
    file.close();
    QProcess python;
    // Needs a python3 with openpyxl; the system's interpreter is preferred over the first one in
    // the PATH.
    python.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
                 {u"-c"_s,
                  u"import sys, openpyxl\n"
                  "v = openpyxl.load_workbook(sys.argv[1]).active['A4'].value\n"
                  "print(v if v is not None else '')\n"_s,
                  path});
    if (!python.waitForFinished(60'000)) return u"?"_s;
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one of the same name.
class ProductsExportButtonTest : public QObject {
    Q_OBJECT
private slots:
    void whoMayExport_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("viewInventory");
        QTest::addColumn<bool>("exportData");
        QTest::addColumn<bool>("cart");
        QTest::addColumn<bool>("shown");
        // The owner's rows leave both permissions false, which shows that ownership alone suffices
        // and that cart mode still overrides it.
        QTest::newRow("owner") << true << false << false << false << true;
        QTest::newRow("owner in cart mode") << true << false << false << true << false;
        QTest::newRow("seller with both rights") << false << true << true << false << true;
        QTest::newRow("seller without export-data") << false << true << false << false << false;
        QTest::newRow("seller without the inventory") << false << false << true << false << false;
    }
    void whoMayExport() {
        QFETCH(bool, owner);
        QFETCH(bool, viewInventory);
        QFETCH(bool, exportData);
        QFETCH(bool, cart);
        QFETCH(bool, shown);
        Capabilities caps;
        caps.isOwner = owner;
        caps.permissions.viewInventory = viewInventory;
        caps.permissions.exportData = exportData;
        QCOMPARE(canExportProducts(caps, cart), shown);
    }

    // On the warehouse page: after the refresh button for the owner, gone in the cart mode and
    // for the demo's seller, who has no "export-data".
    void theWarehouseToolbar() {
        for (const qint64 shop : {1, 2}) {
            skladtest::Rig rig(true);
            rig.signIn();
            rig.selectShop(shop);
            skladtest::Window window(rig);
            SkladPage* page = window.setContent(new SkladPage(rig.container()));
            // The page fills asynchronously; visibility is judged after rows have arrived, so a
            // hidden button is not merely one that has yet to appear.
            QVERIFY(rig.tc->runUntil([page] { return page->model()->rowCount() > 0; }, 60'000));
            rig.settle();
            QCOMPARE(page->exportButton()->isVisible(), shop == 1);
        }
    }

    void nothingToExport() {
        // A total of 0 makes the button disabled with the explaining tooltip, while its label
        // stays the usual one.
        ButtonFixture f(0);
        QVERIFY(!f.button->button()->isEnabled());
        QCOMPARE(f.button->button()->toolTip(), u"Нет товаров для экспорта"_s);
        QCOMPARE(f.button->button()->text(), u"Скачать"_s);
    }

    void cancellingWhileLoading() {
        // Each reply takes 500 ms, so page 1 is still on its way while the checks below run.
        ButtonFixture f(900, 500);
        QVERIFY(f.button->button()->isEnabled());
        QCOMPARE(f.button->button()->toolTip(), u"Скачать список с текущим фильтром"_s);
        f.choose(ProductsExportFormat::xlsx);
        // No waiting is needed here, because the run sets busy before its first suspension.
        QVERIFY(f.button->isBusy() && !f.button->button()->isEnabled());
        OverlayDialog* dialog = f.window->host->topDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->frame()->width(), 360);
        QVERIFY(!dialog->options().dismissible);
        auto* bar = dialog->findChild<QProgressBar*>();
        QCOMPARE(bar->maximum(), 0);  // no value while the total is unknown
        QCOMPARE(dialog->findChild<QLabel*>(u"productsExportProgressLine"_s)->text(), u"Загрузка товаров…"_s);
        // A second start while busy is ignored.
        f.button->start(ProductsExportFormat::pdf);
        // Esc does not close it; "Отмена" does, with page 1 on its way.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(f.window->host->topDialog(), dialog);
        auto* cancel = dialog->findChild<AppButton*>(u"productsExportCancel"_s);
        QCOMPARE(cancel->text(), u"Отмена"_s);
        // The click sets the flag and closes the dialog, but the run ends only once page 1 has
        // come back; finish() waits for that.
        cancel->click();
        f.finish();
        // No suggested name means the save step was not reached, and the empty toast list that a
        // cancellation is not reported as an error.
        QVERIFY(f.steps->suggested.isEmpty());
        QVERIFY(f.window->toasts().isEmpty());
        QVERIFY(!f.window->host->topDialog());
        QVERIFY(f.button->button()->isEnabled());
    }

    void savedAndOpened_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("cappedLine");
        // The export stops at 10000 products, so 12000 on the server give a capped document: the
        // toast carries the extra sentence and cell A4 the same one.
        QTest::newRow("12000 products") << 12000LL << int(ProductsExportFormat::xlsx)
                                        << u"Файл сохранён · Показаны первые 10000 из 12000 товаров"_s
                                        << u"Показаны первые 10000 из 12000 товаров"_s;
        // Capped, but every product is in the file: neither the toast nor the file say otherwise.
        QTest::newRow("exactly 10000") << 10000LL << int(ProductsExportFormat::xlsx) << u"Файл сохранён"_s << QString();
        QTest::newRow("500 products") << 500LL << int(ProductsExportFormat::xlsx) << u"Файл сохранён"_s << QString();
        QTest::newRow("500 as PDF") << 500LL << int(ProductsExportFormat::pdf) << u"Файл сохранён"_s << QString();
    }
    void savedAndOpened() {
        QFETCH(qint64, total);
        QFETCH(int, format);
        QFETCH(QString, toast);
        QFETCH(QString, cappedLine);
        ButtonFixture f(total);
        f.choose(ProductsExportFormat(format));
        f.finish();
        const QString ext = format == int(ProductsExportFormat::pdf) ? u"pdf"_s : u"xlsx"_s;
        // The day comes from the test container's clock, converted to local time as the export
        // does, and not from the machine's date.
        const QString day = f.rig.tc->clock().now().toLocalTime().date().toString(u"yyyy-MM-dd"_s);
        // Comparing whole lists also proves that there was exactly one save and, below, one toast
        // and one opening.
        QCOMPARE(f.steps->suggested, QStringList{u"mahsulotlar_"_s + day + u'.' + ext});
        QCOMPARE(f.window->toasts(), QStringList{toast});
        QCOMPARE(f.steps->opened, QStringList{f.steps->dir.filePath(f.steps->suggested.first())});
        QVERIFY(!f.window->host->topDialog());
        // The workbook is opened to read its capped line; for the PDF the file signature is
        // enough.
        if (ext == u"xlsx")
            QCOMPARE(cappedCell(f.steps->saved.first()), cappedLine);
        else
            QVERIFY(f.steps->saved.first().startsWith("%PDF"));
        // A lower bound, since the fixture's own list load adds requests. For 12000 products it is
        // 10000 / 200 = 50, and for 500 it is 2, as the integer division drops the partial page.
        QCOMPARE(f.rig.service.count("GET", u"api/mobile/shops/1/inventory/products"_s) >=
                     int(std::min<qint64>(total, 10000) / 200),
                 true);
    }

    void aFailedOpeningIsQuiet() {
        ButtonFixture f(3);
        f.steps->failOpen = true;
        f.choose(ProductsExportFormat::xlsx);
        f.finish();
        // The success toast stands alone: the exception from the opener must not add an error
        // after it.
        QCOMPARE(f.window->toasts(), QStringList{u"Файл сохранён"_s});
        QCOMPARE(f.steps->opened.size(), 1);
    }

    void aCancelledSaveSaysNothing() {
        ButtonFixture f(3);
        f.steps->cancelSave = true;
        f.choose(ProductsExportFormat::pdf);
        f.finish();
        QCOMPARE(f.steps->suggested.size(), 1);
        // The save step was asked once, and its empty answer ended the run without a toast or an
        // opening.
        QVERIFY(f.window->toasts().isEmpty() && f.steps->opened.isEmpty());
    }

    void aServerFailureIsShown() {
        ButtonFixture f(3);
        // The route is replaced after the fixture has loaded its list, so the button stays enabled
        // and the failure hits the export's own request.
        f.rig.service.reply("GET", productsRoute, devserver::Reply::json(500, Json{{"message", "Сервер недоступен"}}));
        f.choose(ProductsExportFormat::xlsx);
        f.finish();
        // The message of the response body reaches the toast unchanged.
        QCOMPARE(f.window->toasts(), QStringList{u"Сервер недоступен"_s});
        QVERIFY(f.steps->suggested.isEmpty());
        QVERIFY(!f.window->host->topDialog());
    }

    // The default save step names the file in the dialog, so replacing it is asked about first.
    void theDefaultSaverAsksBeforeReplacing() {
        // This rig has no overrides, so the provider read below gives the real saver.
        skladtest::Rig rig(true);
        QTemporaryDir dir;
        QFile existing(dir.filePath(u"report.pdf"_s));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // The old content is there to trigger the question, and to be told apart from the new
        // content at the end.
        existing.write("old");
        existing.close();
        QWidget parent;
        parent.show();
        const ProductsExportSaver save = rig.container().read(productsExportSaverProvider);
        // The outer optional says whether the task has finished, the inner one whether a path was
        // chosen.
        std::optional<std::optional<QString>> result;
        // The closure is kept in a named variable because a coroutine lambda reads its captures
        // from the closure object, which must live until the task ends.
        auto saving = [&]() -> QCoro::Task<void> {
            result = co_await save(&parent, u"mahsulotlar.pdf"_s, u"pdf"_s, QByteArray("new"));
        };
        QCoro::Task<void> task = saving();
        QFileDialog* dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
            return dialog != nullptr;
        }));
        // The question runs its own event loop inside the dialog's accept: it is answered from
        // within that loop, once it shows.
        struct Answer : QObject {
            QString text;
            bool eventFilter(QObject* o, QEvent* e) override {
                // The empty-text test limits the answer to the first message box; its text is kept
                // for the check on the file name.
                if (auto* box = qobject_cast<QMessageBox*>(o); box && e->type() == QEvent::Show && text.isEmpty()) {
                    text = box->text();
                    QMetaObject::invokeMethod(
                        box, [box] { box->button(QMessageBox::Yes)->click(); }, Qt::QueuedConnection);
                }
                // False lets the event continue, so the box is shown as usual.
                return false;
            }
        } answer;
        // Installed on the application because the box does not exist yet: the dialog creates it
        // during accept.
        qApp->installEventFilter(&answer);
        dialog->setDirectory(dir.path());
        // The name is given without its extension. The question about report.pdf can then appear
        // only if the dialog adds the suffix before checking for an existing file.
        dialog->selectFile(dir.filePath(u"report"_s));
        // Queued, so that accept and the blocking question inside it run while the wait below
        // processes events. It is called by name because QFileDialog keeps accept protected.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }));
        qApp->removeEventFilter(&answer);
        QVERIFY2(answer.text.contains(u"report.pdf"_s), qPrintable(answer.text));
        QCOMPARE(*result, std::optional<QString>(dir.filePath(u"report.pdf"_s)));
        QFile written(dir.filePath(u"report.pdf"_s));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("new"));
    }

    void thePdfFallbackFont() {
        const auto [theme, has] = loadProductsPdfTheme();
        // fonts-dejavu-core is installed wherever the tests run.
        QVERIFY(has && theme.fallback);
        // The family name proves that the exact font was found, not the substitute fontconfig
        // offers when it is missing.
        QCOMPARE(theme.fallback->family(), u"DejaVu Sans"_s);
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
BEXLORA_TEST(ProductsExportButtonTest)
#include "products_export_button_test.moc"
