// The order sheet as other tools read it: the demo service's workbook through openpyxl, its PDF
// through pdftotext, both saved by the page from the orders ticked on it.
#include "features/orders_inbox/presentation/orders_inbox_page.h"

#include "core/desktop/url_opener.h"
#include "core/printer/pdf_test_support.h"
#include "core/shop/shop_test_support.h"
#include "features/orders_inbox/presentation/orders_inbox_list_model.h"
#include "features/orders_inbox/presentation/orders_inbox_row_delegate.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The demo service's owned shop, signed in as its owner, with the page in a window.
struct SheetPeerRig : shoptest::Rig {
    // The base is told not to start by itself, because both overrides must be in the list before
    // start() runs. Sign-in, shop choice and the page follow in that order, so the page is built
    // for a shop that is already selected.
    SheetPeerRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        // The picker holds a copy of the shared pointer, not of the path. A test can therefore
        // fill in *savePath after the rig is built, and the picker reads the value when the page
        // asks for a file.
        auto path = savePath;
        extraOverrides.push_back(ordersSheetSavePickerProvider.overrideWithValue(
            [path](QWidget*, QString, QString, QString) -> QCoro::Task<std::optional<QString>> {
                co_return std::optional<QString>(*path);
            }));
        // Answers true without opening anything, so an export that hands its file to the desktop
        // starts no viewer during the test.
        extraOverrides.push_back(urlOpenerProvider.overrideWithValue([](const QUrl&) { return true; }));
        start();
        signIn(1);
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(1);
        page = new OrdersInboxPage(container(), window.get());
        layout->addWidget(page);
        page->show();
        settle();
    }
    // The window deletes the page as its child, so it goes here, while the base that owns the
    // container the page was given still stands.
    ~SheetPeerRig() { window.reset(); }
    // The advance by 0 gives work due at this very moment its turn without moving the time on; the
    // second settle picks up what that work started.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // A real click in the middle of the painted box, so the tick takes the same way through the
    // view and its delegate as a user's. The row must be inside the viewport, since visualRect is
    // in viewport coordinates.
    void tickRow(int row) {
        const QRect r = page->list()->visualRect(page->model()->index(row));
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, OrdersInboxRowDelegate::checkRect(r).center());
    }
    // A file that can't be opened gives empty bytes, so an export that saved nothing fails at the
    // "%PDF" check.
    QByteArray saved() const {
        QFile f(*savePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Deleted with its contents when the rig goes, so the exported files must be read before that.
    QTemporaryDir dir;
    std::shared_ptr<QString> savePath = std::make_shared<QString>();
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    OrdersInboxPage* page = nullptr;
};

}  // namespace

// Each test builds its own rig, so ticks and saved files don't carry over. The machine needs
// python3 with openpyxl, and pdftotext.
class OrdersSheetPeersTest : public QObject {
    Q_OBJECT
private slots:
    // The chosen orders, in the order of the page, whatever order they were ticked in.
    void theWorkbookReadsInOpenpyxl() {
        SheetPeerRig rig;
        *rig.savePath = rig.dir.filePath(u"buyurtmalar.xlsx"_s);
        // Row 3 is ticked below, so the demo shop must have at least four orders.
        QVERIFY(rig.page->model()->rowCount() > 3);
        // Ticked from the bottom up on purpose: a sheet in the order of ticking would put the
        // fourth order first.
        rig.tickRow(3);
        rig.tickRow(0);
        QTest::mouseClick(rig.page->excelButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Fayl saqlandi"_s});
        QProcess python;
        python.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
                     {u"-c"_s,
                      u"import sys, openpyxl\n"
                      "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for row in sheet.iter_rows(values_only=True): print(str(row[0]) + '|' + str(row[1]))\n"_s,
                      *rig.savePath});
        // False also when python3 could not be started, so a missing interpreter stops here; a
        // missing openpyxl shows as a non-zero exit code on the next line.
        QVERIFY(python.waitForFinished(30'000));
        QCOMPARE(python.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const UserOrder& first = rig.page->model()->at(0);
        const UserOrder& fourth = rig.page->model()->at(3);
        // The head and the two ticked orders; an order that was not ticked would make it four.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u"№|Xaridor"_s);
        QCOMPARE(lines[1].section(u'|', 0, 0), QString::number(*first.id));
        QCOMPARE(lines[2].section(u'|', 0, 0), QString::number(*fourth.id));
        // Takes everything after the first bar, so a bar inside the name does no harm, and
        // startsWith allows more text in the cell after the name.
        QVERIFY(lines[1].section(u'|', 1).startsWith(ordersinbox::buyerName(first)));
    }

    void thePdfNamesThemInRussian() {
        SheetPeerRig rig;
        // Switched after the page was built in the earlier language, so the sheet has to take its
        // words when it is exported.
        l10n::setLanguage(u"ru");
        // The language outlives the rig, and a failing QVERIFY returns at once; the guard puts
        // Uzbek back on that way out too.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        *rig.savePath = rig.dir.filePath(u"zakazy.pdf"_s);
        rig.tickRow(1);
        rig.tickRow(2);
        QTest::mouseClick(rig.page->pdfButton(), Qt::LeftButton);
        rig.settle();
        const QByteArray pdf = rig.saved();
        QVERIFY(pdf.startsWith("%PDF"));
        // The "-" makes pdftotext write to its standard output instead of a file.
        const QString text = pdftest::runPdfTool(u"pdftotext"_s, pdf, {u"{in}"_s, u"-"_s});
        QVERIFY2(text.contains(u"Лист заказов"_s), qPrintable(text.left(400)));
        for (int row : {1, 2}) {
            const UserOrder& o = rig.page->model()->at(row);
            QVERIFY2(text.contains(u"#"_s + QString::number(*o.id)), qPrintable(text.left(400)));
            const QString buyer = ordersinbox::buyerName(o);
            QVERIFY2(text.contains(buyer), qPrintable(buyer + u" in "_s + text.left(400)));
        }
        // Row 0 was not ticked. The space after the number keeps a short one from matching the
        // start of a longer one: "#1 " is not in "#12 ".
        QVERIFY(!text.contains(u"#"_s + QString::number(*rig.page->model()->at(0).id) + u' '));
    }
};

BEXLORA_TEST(OrdersSheetPeersTest)
#include "orders_inbox_sheet_peers_test.moc"
