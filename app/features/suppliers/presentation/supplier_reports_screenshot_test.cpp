// A supplier's reports tab with rows in every state and its two dialogs, at the smallest and a
// wide window in both languages: nothing is cut off (build/screenshots/supplier_reports_*.png).
#include "features/suppliers/presentation/supplier_reports_tab.h"

#include "features/suppliers/presentation/supplier_profile_page_test_support.h"
#include "features/suppliers/presentation/supplier_report_list_model.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

using namespace Qt::StringLiterals;
using supplierprofiletest::ProfileRig;
using supplierstest::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// One report as the service would send it. A null status becomes a JSON null, since building a
// string from a null pointer is not allowed. The error message is sent in every state, though only
// a failed report's details show it.
Json supplierReportShot(qint64 id, const char* type, const char* format, const char* status) {
    return Json{{"id", id},
                {"supplier_name", "Nur Savdo"},
                {"creator_name", "Aziz Karimov"},
                {"type", type},
                {"format", format},
                {"status", status ? Json(status) : Json()},
                {"error_message", "Tanlangan davrda ma'lumot topilmadi"},
                {"from_date", "2026-11-01"},
                {"to_date", "2026-11-30"},
                {"created_at", "2026-12-01T09:15:00"}};
}
}  // namespace

class SupplierReportsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // Each window and language row is run once per view: the bare tab, the create dialog and the
    // details dialog.
    void noTextIsCutOff_data() { testkit::addWindowRows({u"tab"_s, u"create"_s, u"details"_s}); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        ProfileRig rig;
        l10n::setLanguage(language);
        // The guard also runs when a QVERIFY leaves the function early, so a failed row does not
        // pass its language on to the next one.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // The four rows cover each status look: null and processing both read as being made, the
        // other two as ready and failed.
        const Json rows = Json::array(
            {supplierReportShot(4, "all", "pdf", nullptr), supplierReportShot(3, "debt", "xlsx", "ready"),
             supplierReportShot(2, "repayment", "pdf", "error"), supplierReportShot(1, "all", "xlsx", "processing")});
        // Two pages in the answer are what makes the pager line appear; with a last page of 1 it
        // would stay hidden.
        rig.service.reply("GET", u"api/mobile/suppliers/{id}/reports"_s,
                          Reply::json(200, Json{{"data", rows}, {"meta", {{"current_page", 1}, {"last_page", 2}}}}));
        // Any report asked for by id is answered with the failed one, the same report the details
        // view opens below.
        rig.service.reply("GET", u"api/mobile/suppliers/reports/{id}"_s, Reply::json(200, Json{{"data", rows[2]}}));
        SupplierProfilePage* page = rig.showProfile(7, testkit::pageSizeIn(window));
        page->tabs()->setCurrentIndex(1);
        rig.settle();
        auto* tab = page->findChild<SupplierReportsTab*>();
        QVERIFY(tab && tab->isVisible());
        QCOMPARE(tab->model()->rowCount(), 4);
        QVERIFY(tab->pagerLine()->isVisible());
        // The text checks cover only the widget under test: the page, or the dialog lying over it.
        QWidget* checked = page;
        if (view == u"create"_s) {
            QTest::mouseClick(tab->createButton(), Qt::LeftButton);
            rig.settle();
            auto* create = rig.top()->findChild<SupplierCreateReportDialog*>();
            QVERIFY(create);
            // The period ends on 9 November, a day before it starts, so submitting brings up the
            // error line and the dialog is measured with it showing.
            create->setFrom(QDate(2026, 11, 10));
            create->setTo(QDate(2026, 11, 9));
            QTest::mouseClick(create->submitButton(), Qt::LeftButton);
            rig.settle();
            QVERIFY(create->errorLabel()->isVisible());
            checked = create;
        } else if (view == u"details"_s) {
            // Row 2 is the failed report, so its error message takes up room in the dialog too.
            auto* details = openSupplierReportDetails(tab, rig.container(), tab->model()->at(2));
            rig.settle();
            QVERIFY(details->errorLabel()->isVisible());
            checked = details;
        }
        QStringList problems = testkit::textFitProblems(checked);
        problems << testkit::squeezedButtons(checked);
        const QString name = u"supplier_reports_%1_%2_%3"_s.arg(view).arg(window.width()).arg(language);
        // The picture is saved before the problems are judged, so a failing run still leaves a
        // screenshot to look at.
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), name).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SupplierReportsScreenshotTest)
#include "supplier_reports_screenshot_test.moc"
