/*
 * Runs the banner against a test service and a real store: sales are kept first, then the rig
 * starts, so the banner finds them as after a restart. One test walks a single banner from two
 * rows to none, through a check that settles a sale, a check that does not, and a forgotten entry.
 * Each step relies on the rows the step before left.
 */
#include "features/sales/presentation/uncertain_sales_banner.h"

#include "features/sales/sales_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/toast.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Two sales of shop 3 left uncertain by an earlier run, and one of another shop.
void keepTwoSales(salestest::Rig& rig) {
    LocalStorage& store = rig.store();
    const QDateTime at = QDateTime::fromString(u"2026-03-04T09:30:00Z"_s, Qt::ISODate);
    rig.run(sales::keepUncertainSale(store, {3, 77, 11, 42, u"Aziz"_s, 1, {}, 100, u"100 UZS"_s, at}));
    // Neither client id nor name, so this row falls back to the walk-in text.
    rig.run(sales::keepUncertainSale(store, {3, 78, 12, std::nullopt, std::nullopt, 1, {}, 50, u"50 UZS"_s, at}));
    rig.run(sales::keepUncertainSale(store, {4, 79, 13, std::nullopt, std::nullopt, 1, {}, 9, u"9 UZS"_s, at}));
}

}  // namespace

class UncertainSalesBannerTest : public QObject {
    Q_OBJECT
private slots:
    // Listed after a restart with client, amount and time; a check the service answers with a
    // sold copy takes the row away, the other stays until forgotten.
    void listsAndChecksWhatIsLeft() {
        salestest::Rig rig;
        keepTwoSales(rig);
        rig.start();
        widgettest::HostFixture screen;
        QStringList toasts;
        QObject::connect(screen.host, &OverlayHost::toastChanged, screen.host, [&] {
            // The signal is also heard when no visible toast is there; the filter keeps such
            // changes out of the count below.
            if (Toast* t = screen.host->toast(); t && t->isVisible()) toasts << t->text();
        });
        // Sheet 77 carries debt 501, which settles the first sale. The second was kept with 78,
        // which is absent; the 12 listed here is its other number and must not count as a match.
        rig.service.reply(
            "GET", u"api/mobile/shops/3/sales-calc-lists"_s,
            testkit::Reply::json(
                200, Json{{"data",
                           {{{"id", 77}, {"last_sale", {{"debt_id", 501}}}}, {{"id", 12}, {"last_sale", nullptr}}}}}));
        auto* banner = screen.setContent(new sales::UncertainSalesBanner(rig.container()));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->rowLabels().size(), 2);
        const QString first = banner->rowLabels()[0]->text();
        // Of the time only the year is compared, which is the same in every time zone for this
        // date.
        QVERIFY2(first.contains(u"Aziz"_s) && first.contains(u"100 UZS"_s) && first.contains(u"2026"_s),
                 qPrintable(first));
        QVERIFY(banner->rowLabels()[1]->text().contains(u"Umumiy mijoz"_s));

        QTest::mouseClick(banner->checkButtons()[0], Qt::LeftButton);
        // The click only starts the check, so the row count is polled until the answer has been
        // handled.
        QTRY_COMPARE(banner->rowLabels().size(), 1);
        QVERIFY(toasts.contains(u"Sotuv yozilgan: #501"_s));
        QVERIFY(banner->rowLabels()[0]->text().contains(u"50 UZS"_s));

        // Not among the sheets: kept, and said so.
        QTest::mouseClick(banner->checkButtons()[0], Qt::LeftButton);
        QTRY_VERIFY(toasts.size() == 2);
        QCOMPARE(banner->rowLabels().size(), 1);
        // Called directly, past the confirmation dialog; the banner must notice through its
        // listener alone.
        sales::forgetUncertainSaleEntry(rig.container(), rig.container().read(sales::uncertainSalesProvider)[0]);
        QTRY_VERIFY(!banner->isVisible());
        rig.settle();
        QCOMPARE(sales::readUncertainSales(rig.store(), 3).size(), 0);
        // The other shop's entry must survive all that was done for shop 3.
        QCOMPARE(sales::readUncertainSales(rig.store(), 4).size(), 1);
    }
};

BEXLORA_TEST(UncertainSalesBannerTest)
#include "uncertain_sales_banner_test.moc"
