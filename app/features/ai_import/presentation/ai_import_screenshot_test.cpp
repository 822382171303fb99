// The review of a clients and of a products draft, the row editor and a finished import, at
// the smallest and a wide window in both languages: nothing is cut off
// (build/screenshots/ai_import_*.png).
#include "features/ai_import/presentation/ai_import_page_test_support.h"
#include "features/ai_import/presentation/ai_import_review_table.h"
#include "features/ai_import/presentation/ai_import_rows_model.h"
#include "shared/widgets/app_button.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_import;
using namespace aiimportpagetest;

// Renders the import page in five states and fails when a text does not fit. Each data row names a
// window size, a language and a view; the test picks the draft for that view, queues it as the
// service's reply and opens the page. The editor and extract views need one more step that brings
// up a dialog. The window is then checked for cut texts, squeezed buttons and content wider than
// its view, and saved as an image.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// The clients draft with more rows, so the list fills the page.
Json aiShotClients() {
    Json d = aiimporttest::draftJson();
    // Row 6 is skipped, rows 4, 8 and 12 are updates and the rest are created; row 8 also carries
    // a note, so one line is taller than its neighbours.
    for (int i = 3; i < 14; ++i)
        d["rows"].push_back(Json{{"index", i},
                                 {"source_row", i + 2},
                                 {"status", i == 6 ? "skip" : (i % 4 == 0 ? "update" : "create")},
                                 {"fields",
                                  {{"name", "Mijoz " + std::to_string(i) + " Abdullayev Sardor"},
                                   {"phone", "+99890" + std::to_string(1234000 + i)},
                                   {"debt_amount", 250000 * i}}},
                                 {"notes", i == 8 ? Json::array({"Mavjud mijoz yangilanadi"}) : Json::array()}});
    d.erase("summary");
    return d;
}
}  // namespace

class AiImportScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void noTextIsCutOff_data() {
        // Supplies the window, language and view values that the test fetches below.
        testkit::addWindowRows({u"clients"_s, u"products"_s, u"editor"_s, u"results"_s, u"extract"_s});
    }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        PageRig rig;
        // Set before the page opens, so its texts are built in the language under test.
        l10n::setLanguage(language);
        Json draft = view == u"products"  ? productsDraft("kirim")
                     : view == u"extract" ? productsDraft("catalog", "needs_extraction")
                     : view == u"results" ? doneDraft("clients", 3, 0, 7, 7)
                                          : aiShotClients();
        // The reply must be in place before rig.open(), which makes the page ask for the draft.
        rig.service.reply("GET", aiimporttest::draftRoute, Reply::json(200, aiimporttest::wrapped(draft)));
        rig.window->setFixedSize(testkit::pageSizeIn(window));
        auto* page = rig.open();
        if (view == u"editor") {
            QListView* list = page->review()->list();
            // Return acts on the current row, so the list gets focus and a current index before
            // the key is sent.
            list->setFocus();
            list->setCurrentIndex(page->review()->model()->index(0, 0));
            QTest::keyClick(list, Qt::Key_Return);
            rig.settle();
            // Without this check a dialog that failed to open would let the plain review pass as
            // the editor view.
            QVERIFY(rig.topDialog());
        } else if (view == u"extract") {
            page->actionButton()->click();
            rig.settle();
            QVERIFY(rig.topDialog());
        }
        rig.settle();
        QStringList problems = testkit::textFitProblems(rig.window.get());
        problems << testkit::squeezedButtons(rig.window.get()) << testkit::widerThanTheirView(rig.window.get());
        // Saved before the problems are judged, so a failing layout still leaves its picture. The
        // name holds the width but not the height, so two windows of equal width would share a
        // name.
        QVERIFY(!testkit::saveScreenshot(rig.window.get(),
                                         u"ai_import_%1_%2_%3"_s.arg(view).arg(window.width()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(AiImportScreenshotTest)
#include "ai_import_screenshot_test.moc"
