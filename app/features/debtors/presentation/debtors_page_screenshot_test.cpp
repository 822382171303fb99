// Pictures of the home page with a page of varied rows and of the directory, in both languages
// and themes, for review (written under the build folder, never committed).
#include "features/debtors/presentation/debtor_lists.h"
#include "features/debtors/presentation/debtors_page.h"
#include "features/debtors/presentation/debtors_page_test_support.h"
#include "features/debtors/presentation/home_tabs_page.h"
#include "features/suppliers/presentation/suppliers_page.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QFileInfo>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Rows that show every part of a row: badges, the tag, a second currency, an instalment,
// each kind of due-date chip and a prepayment.
Json variedRows(const QDate& today) {
    // Days are counted from the date passed in, so the rows keep the same ages and due dates
    // whatever day the test runs: day(-1) is noon yesterday, day(0) noon today.
    auto day = [&today](int offset) {
        return (today.addDays(offset).toString(Qt::ISODate) + u"T12:00:00"_s).toStdString();
    };
    Json rows = Json::array();
    // Overdue, with an end date of yesterday and debts in two currencies, the second with a
    // fraction.
    Json a = debtorspagetest::debtorJson(1, "Alisher Karimov", "+998 90 123 45 67", "-1250000");
    a["is_bexlora_user"] = true;
    a["overdue_days"] = 5;
    a["end_action_date"] = day(-1);
    a["balances"] = Json::array({Json{{"currency_id", 1}, {"currency_code", "UZS"}, {"balance", "-1250000"}},
                                 Json{{"currency_id", 2}, {"currency_code", "USD"}, {"balance", "-40.5"}}});
    rows.push_back(a);
    // Blocked and over the limit at once, due today and with an instalment: the row with the most
    // to fit in.
    Json b = debtorspagetest::debtorJson(2, "Valijon Tursunov", "+998 91 555 10 10", "-300000");
    b["is_client_blocked"] = true;
    b["is_debt_limit_over"] = true;
    b["nearest_deadline"] = day(0);
    b["installment_balance"] = "-120000";
    b["date"] = day(-3);
    rows.push_back(b);
    // The only positive balance, which makes it the prepayment row.
    Json c = debtorspagetest::debtorJson(3, "Nodira", "+998 93 777 00 11", "250000");
    c["open_order_status"] = "new";
    c["latest_purchase_date"] = day(-10);
    rows.push_back(c);
    // No phone, a zero balance and a deadline still four days ahead.
    Json d = debtorspagetest::debtorJson(4, "Bobur Aliyev", nullptr, "0");
    d["nearest_deadline"] = day(4);
    rows.push_back(d);
    // No name, so the row has only the phone to show, and its deadline passed two days ago.
    Json e = debtorspagetest::debtorJson(5, nullptr, "+998 99 000 00 01", "-15000");
    e["nearest_deadline"] = day(-2);
    rows.push_back(e);
    return rows;
}
}  // namespace

// A case passes when the texts fit and the picture file exists; the pixels are not compared with
// anything.
class DebtorsPageScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Language and theme are shared by the whole process. Qt Test runs this after each data row,
    // also after a failed one, so the next starts in Uzbek and light.
    void cleanup() {
        l10n::setLanguage(u"uz");
        AppTheme::apply(Brightness::Light);
    }

    // Two languages, two themes and two modes give 8 rows at 1280 px; the narrow ones add 2 more,
    // light and with the recent list only.
    void theHomePageInBothLanguagesAndThemes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<int>("width");
        for (const QString& lang : {u"uz"_s, u"ru"_s})
            for (bool dark : {false, true})
                for (bool directory : {false, true})
                    QTest::newRow(qPrintable(u"%1 %2 %3"_s.arg(lang, dark ? u"dark"_s : u"light"_s,
                                                               directory ? u"directory"_s : u"recent"_s)))
                        << lang << dark << directory << 1280;
        // The narrowest page: the smallest window beside the pinned sidebar.
        for (const QString& lang : {u"uz"_s, u"ru"_s})
            QTest::newRow(qPrintable(u"%1 narrow"_s.arg(lang))) << lang << false << false << 760;
    }
    void theHomePageInBothLanguagesAndThemes() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(bool, directory);
        QFETCH(int, width);
        debtorspagetest::PageRig r;
        r.host.window->resize(width, 800);
        const QDate today = r.rig.tc->clock().now().date();
        r.debtors(debtorspagetest::pageJson(variedRows(today), 1, 4, 71));
        r.directory(variedRows(today));
        // The total is the sum of the debts in UZS from the rows above: 1 250 000 + 300 000 + 15
        // 000 = 1 565 000. The prepayment is not taken off and the dollar debt is not in it.
        r.rig.service.reply("GET", u"api/mobile/shops/{shop}/debts"_s,
                            debtorstest::Reply::json(200, Json{{"total_amount", "1565000"}, {"currency_code", "UZS"}}));
        // The shop, language, theme and mode are set before the page opens, so it is built in its
        // final state and its opening filter does not have to wait for a shop.
        r.rig.selectShop();
        l10n::setLanguage(language);
        if (dark) AppTheme::apply(Brightness::Dark);
        if (directory) r.container().notifier(debtorsViewProvider).toggleDirectory();
        auto* home = r.open<HomeTabsPage>();
        auto* page = static_cast<DebtorsPage*>(home->current());
        // The rows and the total come from separate replies, so both are waited for. Only the list
        // of the current mode exists, hence the choice by directory.
        QVERIFY(r.until([&] {
            DebtorsListCard* list = directory ? static_cast<DebtorsListCard*>(page->directoryList())
                                              : static_cast<DebtorsListCard*>(page->recentList());
            return list->bodyState() == u"rows" && page->totalCard()->isVisibleTo(page);
        }));
        r.container().notifier(debtorSelectionProvider).toggle(2);
        // Moves the test clock past the fade, so the picture does not catch a row halfway through
        // it.
        r.rig.tc->advance(DebtorRowDelegate::fadeMs);
        r.settle();
        const QStringList problems = testkit::textFitProblems(page);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // The width is part of the name because a narrow row differs from its light recent one in
        // nothing else and would overwrite that picture.
        const QString file = testkit::saveScreenshot(
            r.host.window.get(),
            u"debtors_home_%1_%2_%3_%4"_s
                .arg(language, dark ? u"dark"_s : u"light"_s, directory ? u"directory"_s : u"recent"_s)
                .arg(width));
        QVERIFY(QFileInfo::exists(file));
    }

    void theSuppliersTab() {
        for (const QString& language : {u"uz"_s, u"ru"_s}) {
            // A new rig for each language: the page is built in that language and nothing carries
            // over from the first pass. No shop is selected and no replies are set here.
            debtorspagetest::PageRig r;
            l10n::setLanguage(language);
            auto* home = r.open<HomeTabsPage>();
            HomeTabSwitch* tabs = home->tabSwitch();
            // Switches by a real click in the middle of the second tab, so the tab switch's own
            // mouse handling is exercised too.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            r.settle();
            QWidget* page = home->current();
            // Makes sure the switch took place; otherwise the picture could show the debtors tab
            // under the suppliers' name.
            QCOMPARE(page->objectName(), u"suppliersPage"_s);
            const QStringList problems = testkit::textFitProblems(page);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
            QVERIFY(QFileInfo::exists(testkit::saveScreenshot(r.host.window.get(), u"suppliers_tab_"_s + language)));
        }
    }
};

// The class is declared in a .cpp with Q_OBJECT, so its generated .moc file has to be included
// below, after the full class definition.
BEXLORA_TEST(DebtorsPageScreenshotTest)
#include "debtors_page_screenshot_test.moc"
