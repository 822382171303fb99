// The client lists as the clients tab will show them, light and dark
// (build/screenshots/stats_lists_*.png): the debtors with filters set, the range dialog open
// over them, the instalments with their currency chips and the settlements with their totals;
// and the products tab's display blocks side by side.
#include "features/statistics/presentation/product_stat_row_delegate.h"
#include "features/statistics/presentation/product_stat_rows_model.h"
#include "features/statistics/presentation/stats_blocks.h"
#include "features/statistics/presentation/stats_client_list_table.h"
#include "features/statistics/presentation/stats_installments_table.h"
#include "features/statistics/presentation/stats_list_toolbar.h"
#include "features/statistics/presentation/stats_lists_test_support.h"
#include "features/statistics/presentation/stats_transactions_table.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/spinner.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;
using namespace stats;
using statslisttest::ListsRig;
using statstest::Reply;

namespace {
// The empty entry stands for a client without a name, and the very long one puts the columns' text
// fitting to the test.
const char* const shotNames[] = {"Aziz Karimov",    "Dilnoza Yusupova", "",
                                 "Élmira Xasanova", "Bekzod Rahimov",   "Shahzoda Qodirova juda uzun familiya bilan",
                                 "Otabek Nazarov",  "Malika Tursunova"};

// Eight debtors, one per entry of shotNames, which is indexed here without a modulo: more rows
// would read past its end. Balances are negative and grow unevenly: row 0 owes 1375000, row 1 owes
// 2 * 1375000 + 2500 = 2752500. The dates run over 10 to 14 March, before the rig's day of 15
// March, and rows 0, 3 and 6 are overdue.
Json shotDebtors() {
    Json rows = Json::array();
    for (int i = 0; i < 8; ++i) {
        Json row{{"id", 100 + i},
                 {"phone_number", "+99890" + std::to_string(1234500 + i * 731)},
                 {"balance", std::to_string(-(i + 1) * 1375000 - i * 2500)},
                 {"currency_code", "UZS"},
                 {"date", "2024-03-1" + std::to_string(i % 5) + "T09:30:00"},
                 {"created_by", {{"name", i % 2 ? "Sardor" : "Nodira Ismoilova"}}},
                 {"has_overdue_debt", i % 3 == 0}};
        // Tests the first character, so for the empty entry the key is left out altogether instead
        // of being sent as an empty string.
        if (*shotNames[i]) row["name"] = shotNames[i];
        rows.push_back(row);
    }
    // Page 2 of 7 gives the pager neighbours on both sides.
    return statslisttest::debtorsPage(rows, 2, 7);
}

// Six clients whose remaining amounts add up to the UZS total below: 850000 * (1 + 2 + 3 + 4 + 5 +
// 6) = 17850000. Keep the two in step when changing the rows. Names start one entry later than the
// debtors', so the second client has an empty name, sent as such. Odd rows carry overdue
// agreements, even rows none.
Json shotInstalments() {
    Json clients = Json::array();
    for (int i = 0; i < 6; ++i)
        clients.push_back(Json{{"client_id", 200 + i},
                               {"name", shotNames[(i + 1) % 8]},
                               {"phone_number", "+99893" + std::to_string(7654300 + i * 117)},
                               {"remaining_amount", 850000 * (i + 1)},
                               {"agreements_count", i % 3 + 1},
                               {"overdue_count", i % 2 ? i : 0},
                               {"next_due_date", "2024-03-2" + std::to_string(i) + "T00:00:00"}});
    return Json{{"data",
                 {{"currencies",
                   {{{"currency_id", 1}, {"currency_code", "UZS"}, {"total_remaining", 17850000}},
                    {{"currency_id", 2}, {"currency_code", "USD"}, {"total_remaining", 1200}}}},
                  {"currency_id", 1},
                  {"currency_code", "UZS"},
                  {"clients", clients},
                  {"pagination", statslisttest::paginator(1, 3)}}}};
}

// Nine rows of both signs: rows 1, 4 and 7 are positive (460000, 490000, 520000), the others
// negative, from -250000 in row 0 to -850000 in row 8. The ninth row wraps round to the first
// name.
Json shotTransactions() {
    Json rows = Json::array();
    for (int i = 0; i < 9; ++i) {
        Json row{{"amount", i % 3 == 1 ? std::to_string(450000 + i * 10000) : std::to_string(-(250000 + i * 75000))},
                 {"currency_code", "UZS"},
                 {"date", "2024-03-15T1" + std::to_string(i) + ":05:00"},
                 {"debt_user_name", "Nodira Ismoilova"},
                 {"repayment_user_name", "Sardor"}};
        // Row 4 has no client at all, to show how the table draws such a row.
        if (i != 4)
            row["client"] = Json{{"id", 300 + i}, {"name", shotNames[i % 8]}, {"phone_number", "+998901112233"}};
        rows.push_back(row);
    }
    return rows;
}
}  // namespace

// Qt Test calls shots_data() first and then shots() once for each of its rows, so every picture is
// made with a rig of its own.
class StatsListsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void shots_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        // Five views in two themes make ten cases. The row's tag also ends the picture's file
        // name, so the dark range case is saved as stats_lists_range_dark.
        for (const bool dark : {false, true})
            for (const char* name : {"debtors", "range", "instalments", "settlements", "blocks"})
                QTest::newRow(qPrintable(QString::fromLatin1(name) + (dark ? u"_dark"_s : u""_s)))
                    << QString::fromLatin1(name) << dark;
    }
    void shots() {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        // The theme belongs to the whole application, and a failing QVERIFY returns early, so the
        // guard puts light back on every way out. Declared before the rig, it runs after the rig
        // is destroyed.
        const auto restore = qScopeGuard([] { AppTheme::apply(Brightness::Light); });
        ListsRig rig;
        if (dark) AppTheme::apply(Brightness::Dark);
        rig.service.reply("GET", statstest::debtorsRoute, Reply::json(200, shotDebtors()));
        rig.service.reply("GET", statstest::instalmentsRoute, Reply::json(200, shotInstalments()));
        const Json rows = shotTransactions();
        // One route serves both the rows and the totals, told apart by with_summary. The net
        // figures follow from the others: 3120000.5 - 4875000 = -1754999.5 now, and 2500000 -
        // 1000000 = 1500000 before. The handler keeps its own copy of the rows.
        rig.service.handle("GET", statstest::transactionsRoute, [rows](const devserver::Request& r) {
            if (r.queryValue(u"with_summary"_s) == u"1")
                return devserver::Reply::json(
                    200, Json{{"summary",
                               {{"debts_given", 4875000},
                                {"repayments", 3120000.5},
                                {"net", -1754999.5},
                                {"previous", {{"debts_given", 1000000}, {"repayments", 2500000}, {"net", 1500000}}}}}});
            return devserver::Reply::json(200, Json{{"data", rows}, {"paginator", statslisttest::paginator(3, 12)}});
        });
        rig.service.reply("GET", statstest::sumRoute, Reply::json(200, Json{{"data", {{"currency_code", "UZS"}}}}));
        // A fixed size keeps the pictures comparable, whatever size the mounted widget asks for.
        rig.window->setFixedSize(1280, 800);
        rig.window->layout()->setContentsMargins(24, 20, 24, 20);

        QWidget* shown = nullptr;
        if (name == u"debtors" || name == u"range") {
            // Set before the table is built, so its toolbar shows these filters from its first
            // render. The lower bound alone is enough to check the range chip.
            rig.container().notifier(statsDebtorsQueryProvider).update([](const StatsDebtorsQuery&) {
                StatsDebtorsQuery q;
                q.sort = StatsDebtorSort::highestDebt;
                q.dueDebts = true;
                q.fromAmount = u"1000000"_s;
                return q;
            });
            auto* table =
                rig.mount(new StatsClientListTable(rig.container(), StatsClientList::debtors, rig.window.get()));
            shown = table;
            if (name == u"range") {
                // Opens the dialog the way a user does, through the toolbar's own handler.
                // Settling lets the coroutine put the dialog up, and the check keeps a picture of
                // the bare table from passing as the dialog's.
                table->toolbar()->rangeChip()->click();
                rig.settle();
                QVERIFY(rig.host->topDialog());
            }
        } else if (name == u"blocks") {
            auto* model = new ProductStatRowsModel(rig.window.get());
            // The rows cover the delegate's cases: a full row with a positive figure, one without
            // a name and with zero, and one with a colour and a negative figure. This view is fed
            // directly and does not depend on the scripted replies.
            model->setRows(
                {ProductStatRow{u"Coca-Cola 1.5 L"_s,
                                u"4780001234567"_s,
                                u"120 dona"_s,
                                u"1 560 000 UZS"_s,
                                {},
                                240000,
                                u"UZS"_s,
                                true},
                 ProductStatRow{QString(), {}, {}, u"300 000 UZS"_s, {}, 0, u"UZS"_s},
                 ProductStatRow{
                     u"Non"_s, {}, u"12 dona"_s, u"48 000 UZS"_s, AppColors::primaryColor(), -1500, u"UZS"_s, true}});
            // The three sections show the three states of the block: rows from a model, a spinner
            // in place of them, and a text for an empty list.
            auto* sales = new StatsSection(
                {u"Eng ko'p sotilgan"_s, u"Mart"_s, {}, nullptr, model, new ProductStatRowDelegate, {}});
            auto* loading = new StatsSection(
                {u"Kam qolgan"_s, {}, AppColors::errorColor(), new Spinner(18, 2), nullptr, nullptr, {}});
            auto* none =
                new StatsSection({u"Sotilmayotgan"_s, {}, {}, nullptr, nullptr, nullptr, u"Hammasi sotilmoqda"_s});
            auto* headline = new StatsHeadlineCard(
                u"Ombor qiymati"_s, u"125 400 000 UZS"_s,
                {{u"Tannarx"_s, u"98 000 000 UZS"_s, u"1 240 dona"_s}, {u"Sotuv narxi"_s, u"125 400 000 UZS"_s, {}}},
                u"Tannarxi yo'q 3 ta mahsulot hisobga olinmagan"_s);
            auto* columns = new StatsTwoColumns({headline, sales}, {loading, none}, 3, 2, rig.window.get());
            shown = rig.mount(columns);
            // The stretch takes up the spare height, so the blocks stay at the top at their own
            // height. The cast holds because the rig gives its window a QVBoxLayout.
            static_cast<QBoxLayout*>(rig.window->layout())->addStretch(1);
        } else if (name == u"instalments") {
            shown = rig.mount(new StatsInstallmentsTable(rig.container(), rig.window.get()));
        } else {
            shown = rig.mount(new StatsTransactionsTable(rig.container(), rig.window.get()));
        }
        rig.settle();
        // Text that does not fit and buttons squeezed too small fail the case before a picture is
        // saved, with the findings joined into the failure message.
        const QStringList problems = testkit::textFitProblems(shown) + testkit::squeezedButtons(shown);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(
            !testkit::saveScreenshot(rig.window.get(), u"stats_lists_"_s + QString(QTest::currentDataTag())).isEmpty());
    }
};

// A Q_OBJECT class defined in a .cpp needs its generated moc code included in that same file,
// after the class.
BEXLORA_TEST(StatsListsScreenshotTest)
#include "stats_lists_screenshot_test.moc"
