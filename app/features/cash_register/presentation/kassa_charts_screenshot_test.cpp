// The balance chart (a month with its tooltip, a year), a kind's statistics and a category page,
// light and dark, at the smallest and a wide window, in both languages: nothing is cut off
// (build/screenshots/kassa_chart_*.png, kassa_stats_*.png, kassa_category_*.png).
#include "features/cash_register/presentation/kassa_balance_chart_page.h"
#include "features/cash_register/presentation/kassa_category_page.h"
#include "features/cash_register/presentation/kassa_page_test_support.h"
#include "features/cash_register/presentation/kassa_statistics_page.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using kassapagetest::entry;
using kassapagetest::PageRig;
using kassapagetest::Reply;

namespace {

// A month of days whose balance starts below zero and climbs out of it.
Json shotMonth() {
    // Day 1 earns (37 % 11) * 180000 = 720000 and spends 4000000, taking the balance from -2400000
    // to -5680000. Day 2 earns 1440000 and spends 90000, which brings it to -4330000. The large
    // expense returns every seventh day (1, 8, 15, 22, 29), and days 11 and 22 have no income, so
    // the bars include empty and very tall ones.
    Json buckets = Json::array();
    double balance = -2400000;
    for (int d = 1; d <= 31; ++d) {
        const double income = (d * 37 % 11) * 180000.0;
        const double expense = (d % 7 == 1) ? 4000000.0 : (d * 13 % 5) * 90000.0;
        balance += income - expense;
        buckets.push_back(Json{{"date", QDate(2025, 1, d).toString(Qt::ISODate).toStdString()},
                               {"income", income},
                               {"expense", expense},
                               {"net", income - expense},
                               {"running_balance", balance}});
    }
    return buckets;
}

// Twelve months with one crossing of zero: January takes the balance from -60000000 to -98500000
// (31500000 in, 70000000 out), and each later month gains, until July ends at 16000000. The
// buckets are dated by month, "2025-01", where those of shotMonth() carry a full day.
Json shotYear() {
    Json buckets = Json::array();
    double balance = -60000000;
    for (int m = 1; m <= 12; ++m) {
        const double income = 30000000 + m * 1500000.0;
        const double expense = m == 1 ? 70000000.0 : 14000000 + (m % 4) * 2000000.0;
        balance += income - expense;
        buckets.push_back(Json{{"date", QDate(2025, m, 1).toString(u"yyyy-MM"_s).toStdString()},
                               {"income", income},
                               {"expense", expense},
                               {"net", income - expense},
                               {"running_balance", balance}});
    }
    return buckets;
}

struct ShotRig : PageRig {
    ShotRig() {
        // A fixed noon keeps the pictures independent of the day they are taken on and agrees with
        // the 20 January end date in the replies below.
        tc->clock().setNowMs(QDateTime(QDate(2025, 1, 20), QTime(12, 0)).toMSecsSinceEpoch());
        // A handler rather than a fixed reply, because the same route must answer differently once
        // the year is chosen. A period other than "year" gets the month.
        service.handle("GET", u"api/mobile/shops/{shop}/cash-register/timeline"_s, [](const testkit::Request& r) {
            const bool year = r.queryValue(u"period"_s) == u"year";
            return Reply::json(200, Json{{"period", year ? "year" : "month"},
                                         {"currency_code", "UZS"},
                                         {"buckets", year ? shotYear() : shotMonth()}});
        });
        Json categories = Json::array();
        Json rows = Json::array();
        // The third name is far longer than the others and puts the most strain on the width of a
        // row.
        const char* names[] = {"Ish haqi", "Ijara", "Ta'minotchilar uchun to'lovlar va boshqa xarajatlar", "Transport",
                               "Kommunal"};
        const char* colors[] = {"#56CCF2", "#EB5757", "#BB6BD9", "#27AE60", "#F2C94C"};
        // These add up to 28880000, the total in both replies and the divisor of the percentages.
        // The int cast cuts the fraction: 8000000 * 100 / 28880000 = 27.7 becomes 27, and the five
        // shares 39, 27, 18, 8 and 6 sum to 98. Change an amount and the totals must follow.
        const double amounts[] = {11400000, 8000000, 5250000, 2430000, 1800000};
        for (int i = 0; i < 5; ++i) {
            // The chart and the summary describe the same five categories under different field
            // names, so two arrays are built side by side. The counts 3, 7, 11, 15 and 19 give the
            // 55 transactions of the totals.
            categories.push_back(Json{{"category_id", i + 1},
                                      {"category_name", names[i]},
                                      {"amount", amounts[i]},
                                      {"percentage", int(amounts[i] * 100 / 28880000)},
                                      {"color", colors[i]},
                                      {"transaction_count", 3 + i * 4}});
            rows.push_back(Json{{"category_id", i + 1},
                                {"name", names[i]},
                                {"amount", amounts[i]},
                                {"percent", int(amounts[i] * 100 / 28880000)},
                                {"color", colors[i]}});
        }
        service.reply("GET", u"api/mobile/shops/{shop}/expenses/chart"_s,
                      Reply::json(200, Json{{"from", "2025-01-01"},
                                            {"to", "2025-01-20"},
                                            {"total_amount", 28880000},
                                            {"total_transactions", 55},
                                            {"currency_code", "UZS"},
                                            {"categories", categories}}));
        service.reply("GET", u"api/mobile/shops/{shop}/expenses/categories-summary"_s,
                      Reply::json(200, Json{{"summaryDate", "20.01.2025"},
                                            {"totalAmount", 28880000},
                                            {"totalCurrency", "so'm"},
                                            {"summaryMessage", "Davrdagi yozuvlar: 55"},
                                            {"categories", rows}}));
        std::vector<Json> entries;
        // Amounts grow from 120000 to 2880000, so the rows differ in width.
        for (int i = 1; i <= 24; ++i) entries.push_back(entry(i, "expence", 120000.0 * i, "Ijara"));
        scriptList(false, entries);
    }
    // Returns the concrete page type, so callers reach members such as chart() without a cast.
    template <class Page>
    Page* show(Page* page, QSize size) {
        window->resize(size);
        // A layout's minimum size could otherwise enlarge the window. Held at this size, a page
        // that needs more room has to squeeze or cut its texts, which the checks then find.
        window->setFixedSize(size);
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
};

}  // namespace

class KassaChartsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void noTextIsCutOff_data() { testkit::addThemedWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        const QSize size = window;
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Each rig starts in Uzbek and light: the language and theme come after it.
        const auto look = [&] {
            l10n::setLanguage(language);
            if (dark) AppTheme::apply(Brightness::Dark);
        };
        // Declared outside the blocks below, so it runs after their rigs are gone, and also when a
        // QVERIFY leaves the test early.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        // Width, language and theme keep the rows from overwriting each other's pictures: 1000
        // wide, "ru" and light would give "1000_ru_light".
        const QString name = u"%1_%2_%3"_s.arg(size.width()).arg(language, dark ? u"dark"_s : u"light"_s);
        // Text problems are gathered across all pages and reported at the end, so one cut label
        // does not prevent the remaining pictures.
        QStringList problems;
        {
            // Each page gets a rig of its own, so no filter, pointer position or open dialog
            // carries over to the next.
            ShotRig rig;
            look();
            auto* page = rig.show(new KassaBalanceChartPage(rig.container(), rig.window.get()), size);
            KassaBalanceChart* chart = page->chart();
            problems << testkit::textFitProblems(page) << testkit::squeezedButtons(page);
            // Qt sends no move to where the pointer already is.
            QTest::mouseMove(chart->viewport(), QPoint(2, 2));
            QTest::mouseMove(chart->viewport(), chart->bucketCentre(6));
            rig.settle();
            QVERIFY(chart->tooltip()->isVisible());
            QVERIFY(!testkit::saveScreenshot(page, u"kassa_chart_month_"_s + name).isEmpty());
            // The third segment is the year, which makes the timeline handler answer with
            // shotYear().
            QTest::mouseClick(page->periodBar()->segments()[2], Qt::LeftButton);
            rig.settle();
            QTest::mouseClick(page->card(KassaBalanceChartPage::incomesCard), Qt::LeftButton);
            rig.settle();
            QVERIFY(!testkit::saveScreenshot(page, u"kassa_chart_year_"_s + name).isEmpty());
            QTest::mouseClick(page->helpButton(), Qt::LeftButton);
            rig.settle();
            // The help opens in the overlay host and not inside the page, so the dialog is checked
            // by itself and the whole window is saved.
            problems << testkit::textFitProblems(rig.host->topDialog());
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"kassa_chart_help_"_s + name).isEmpty());
        }
        {
            ShotRig rig;
            look();
            auto* page = rig.show(new KassaStatisticsPage(rig.container(), false, rig.window.get()), size);
            problems << testkit::textFitProblems(page) << testkit::squeezedButtons(page);
            QVERIFY(!testkit::saveScreenshot(page, u"kassa_stats_"_s + name).isEmpty());
        }
        {
            ShotRig rig;
            look();
            // Repeats the second scripted category, id 2 with 8000000 and 27 percent, so the page
            // agrees with the statistics picture.
            KassaCategoryShare share{
                .categoryId = 2, .name = u"Ijara"_s, .amount = 8000000, .percent = 27, .color = u"#EB5757"_s};
            auto* page = rig.show(new KassaCategoryPage(rig.container(), false, 2, share, rig.window.get()), size);
            problems << testkit::textFitProblems(page) << testkit::squeezedButtons(page);
            QVERIFY(!testkit::saveScreenshot(page, u"kassa_category_"_s + name).isEmpty());
        }
        // Fails once with every problem on a line of its own.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(KassaChartsScreenshotTest)
#include "kassa_charts_screenshot_test.moc"
