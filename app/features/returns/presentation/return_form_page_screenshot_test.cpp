// The return form at the smallest and a wide window in both languages, for each kind: the list
// to choose from, the lines, the preview with its buttons and the form locked after a write
// without an answer (build/screenshots/return_form_*.png). Nothing may be cut off.
#include "features/returns/presentation/return_form_page.h"

#include "features/returns/presentation/return_form_test_support.h"
#include "features/returns/presentation/return_form_widgets.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;
using returnformtest::formLine;
using returnformtest::formPage;
using returnformtest::formPreview;
using returnformtest::formSource;
using returnformtest::returnsRoute;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// Rows picked to strain the layout: a long product name, a long customer name with apostrophes, a
// row that is unavailable and states its reason, and a linked one. With the four short rows that
// makes seven.
Json formShotSources() {
    Json lines = Json::array({formLine(11, "Coca-Cola 1,5 l plastik idishda, 6 donalik blok"), formLine(12, "Non"),
                              formLine(13, "Shakar oq rafinad 1 kg")});
    // A fractional remainder and, below it, a fractional discount make the line cards show their
    // longer figures.
    lines[1]["remaining_base_quantity"] = "12.5";
    lines[2]["discount_percent"] = "7.5";
    Json rows = Json::array();
    rows.push_back(formSource(5, "Abdurahmonov Sardorbek Ulug'bek o'g'li", lines));
    rows.push_back(formSource(6, "Aziz", Json::array({formLine(1, "Olma")}),
                              Json{{"available", false}, {"unsupported_reason", "Barcha mahsulotlar qaytarilgan"}}));
    rows.push_back(returnformtest::formLinkedSource(7, {71}));
    for (int i = 0; i < 4; ++i) rows.push_back(formSource(20 + i, "Mijoz " + std::to_string(i), lines));
    // The 2 is the last page, so after page one there is still more to load and the button for it
    // is in the picture.
    return formPage(rows, 2);
}

Json formShotProducts() {
    Json rows = Json::array();
    // Ids run from 100 to 107 and the units alternate, dona for even rows and kg for odd ones;
    // only the first name is long.
    for (int i = 0; i < 8; ++i)
        rows.push_back(
            Json{{"product_id", 100 + i},
                 {"name", i == 0 ? "Pomidor pastasi «Baraka» 380 g shisha idishda" : "Mahsulot " + std::to_string(i)},
                 {"base_unit_name", i % 2 ? "kg" : "dona"}});
    return formPage(rows, 2);
}
}  // namespace

// Each row of window, language and kind walks one form through four stages in order: list, lines,
// preview, locked. A stage needs the one before it, so they share a single test instead of being
// separate ones.
class ReturnFormScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void noTextIsCutOff_data() { testkit::addWindowRows({u"customer_return"_s, u"supplier_return"_s, u"write_off"_s}); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        returnformtest::Rig rig;
        l10n::setLanguage(language);
        // The language is shared by the whole test program. The guard puts it back even when a
        // failing QVERIFY leaves the function early.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        const bool writeOff = view == u"write_off";
        // Both lists are given answers, whatever the kind; the page asks only for the one its kind
        // needs.
        rig.service.reply("GET", returnsRoute(u"/sources"), Reply::json(200, formShotSources()));
        rig.service.reply("GET", returnsRoute(u"/writeoff-products"), Reply::json(200, formShotProducts()));
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()));
        // A 503 leaves open whether the write was carried out, which is what locks the form for
        // the last picture.
        rig.service.reply("POST", returnsRoute(u""), Reply::json(503, Json::object()));
        ReturnFormPage* page = rig.open(view, {}, testkit::pageSizeIn(window));
        const QString name = u"return_form_%1_%2_%3_"_s.arg(view).arg(window.width()).arg(language);
        QStringList problems;
        // Layout problems are collected and judged once at the end, so one run reports every
        // stage. The QVERIFY inside returns from the lambda only, not from the test.
        const auto shoot = [&](const QString& stage) {
            problems << testkit::textFitProblems(page) << testkit::squeezedButtons(page)
                     << testkit::widerThanTheirView(page);
            QVERIFY(!testkit::saveScreenshot(page, name + stage).isEmpty());
        };
        shoot(u"list"_s);

        page->state()->choose(0);
        rig.settle();
        QVERIFY(page->editor()->isVisible());
        if (writeOff) {
            // Input that will be refused, as is the 1,5 with a comma in the other branch:
            // calculating then leaves the editor open with its error texts, which take the most
            // room.
            page->writeOffQuantityField()->edit()->setText(u"abc"_s);
        } else {
            page->lineCards().at(0)->quantityField()->edit()->setText(u"2"_s);
            page->lineCards().at(1)->quantityField()->edit()->setText(u"1,5"_s);
        }
        page->state()->calculate();
        rig.settle();
        shoot(u"lines"_s);
        // Now the input is made valid. For a return, clearing the second line is enough, because
        // blank lines are left out and the first still holds 2.
        if (writeOff)
            page->writeOffQuantityField()->edit()->setText(u"2"_s);
        else
            page->lineCards().at(1)->quantityField()->edit()->clear();
        // A write-off is not previewed without a reason, so it has to be set before calculating.
        page->state()->setReason(u"Muddati o'tgan"_s);
        page->state()->calculate();
        rig.settle();
        QVERIFY(page->previewSection()->isVisible());
        shoot(u"preview"_s);

        // Must come before the call that logs, and the test fails if no such message arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        page->state()->submit();
        rig.finish();
        QVERIFY(page->state()->locked());
        shoot(u"locked"_s);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ReturnFormScreenshotTest)
#include "return_form_page_screenshot_test.moc"
