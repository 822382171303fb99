// The cash register page light and dark, at the smallest and a wide window, in both languages,
// with its explanation dialog: nothing is cut off (build/screenshots/kassa_page_*.png).
#include "features/cash_register/presentation/kassa_page.h"

#include "features/cash_register/presentation/kassa_page_test_support.h"
#include "features/cash_register/presentation/widgets/kassa_entries_list_model.h"
#include "features/cash_register/presentation/widgets/kassa_kpi_card.h"
#include "features/cash_register/presentation/widgets/kassa_transactions_table.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "testkit/painted_text.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;
using kassapagetest::entry;
using kassapagetest::PageRig;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class CashRegisterPageScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void noTextIsCutOff_data() { testkit::addThemedWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        const QSize size = testkit::pageSizeIn(window);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        PageRig rig;
        std::vector<Json> rows;
        // Twenty-six rows make two pages of 20, so the pager is part of what is checked. The
        // remainders vary the rows: every fourth is an income, every third has the other category,
        // every fifth a long description, and row 3 alone a bank account payment.
        for (int i = 1; i <= 26; ++i) {
            Json e = entry(i, i % 4 ? "expence" : "income", 15000.0 * i + 500, i % 3 ? "Ijara" : "Yoqilg'i");
            if (i % 5 == 0) e["description"] = "Do'kon uchun oylik ijara to'lovi, mart oyi uchun, kechikish bilan";
            if (i == 3) e["payment_type"] = "bank_account";
            rows.push_back(e);
        }
        // Scripted before the page is shown, because showing it is what loads the lists.
        rig.scriptList(false, rows);
        l10n::setLanguage(language);
        if (dark) AppTheme::apply(Brightness::Dark);
        // A failed QVERIFY or QCOMPARE returns from the test at once, so the language and theme,
        // which are shared by the whole process, are put back by a guard.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        CashRegisterPage* page = rig.showPage(0, false, size);
        const QString name = u"%1_%2_%3"_s.arg(window.width()).arg(language, dark ? u"dark"_s : u"light"_s);
        // Problems are gathered and judged only on the last line, so both pictures are saved even
        // when some text does not fit.
        QStringList problems = testkit::textFitProblems(page);
        problems << testkit::squeezedButtons(page);
        // Each shown entry's time and amount are painted whole.
        KassaTransactionsTable* table = nullptr;
        // There is a table for each tab, and only the open tab's is visible.
        for (KassaTransactionsTable* t : page->findChildren<KassaTransactionsTable*>())
            if (t->isVisible()) table = t;
        QVERIFY(table);
        QStringList painted;
        for (const testkit::PaintedText& t : testkit::paintedTexts(table->list()->viewport())) painted << t.text;
        // Without this flag a list with no fully shown row would pass unchecked.
        bool seen = false;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QRect at = table->list()->visualRect(table->model()->index(row));
            // Rows cut by the viewport's edge are left out: in a viewport 400 high, a row from 380
            // to 435 is skipped.
            if (at.top() < 0 || at.bottom() > table->list()->viewport()->height()) continue;
            seen = true;
            const KassaTransaction& e = table->model()->at(row);
            // The painted texts must hold the exact string, so a shortened one counts as cut.
            for (const QString& whole : {format::formatDateTime(e.createdAt), table->model()->amountText(e)})
                if (!painted.contains(whole)) problems << whole + u" is cut"_s;
        }
        QVERIFY(seen);
        QVERIFY(!testkit::saveScreenshot(page, u"kassa_page_"_s + name).isEmpty());
        page->kpi(1)->setFocus();
        QTest::keyClick(page->kpi(1), Qt::Key_Space);
        rig.settle();
        QVERIFY(rig.host->topDialog());
        problems << testkit::textFitProblems(rig.host->topDialog());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"kassa_page_info_"_s + name).isEmpty());
        // Closed and settled here so that the explanation, which completes on closing, ends while
        // the rig still exists.
        rig.host->topDialog()->dismiss();
        rig.settle();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(CashRegisterPageScreenshotTest)
#include "kassa_page_screenshot_test.moc"
