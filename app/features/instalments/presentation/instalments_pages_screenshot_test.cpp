// The instalment pages at the smallest and a wide window in both languages: the by-client
// view, one client's agreements, a client's section and an agreement's details; nothing is cut
// off (build/screenshots/instalments_*.png).
#include "features/instalments/presentation/client_instalments_section.h"
#include "features/instalments/presentation/instalment_details_page.h"
#include "features/instalments/presentation/instalments_page.h"
#include "features/instalments/presentation/instalments_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using instalmentspagetest::agreement;
using instalmentspagetest::PageRig;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// Fills the rig with content that strains the layout: long names and descriptions, nine-digit
// sums, fractions and missing values. Called before a page is built, because the pages get what is
// scripted at the time they ask.
void scriptInstalmentShots(PageRig& rig) {
    rig.data->shopCurrencies = {
        Json{{"currency_id", 1}, {"currency_code", "UZS"}, {"total_remaining", 48750000}, {"clients_count", 6}},
        Json{{"currency_id", 2}, {"currency_code", "USD"}, {"total_remaining", 1250.5}, {"clients_count", 2}}};
    const char* names[] = {"Aziz Karimov",    "Dilnoza Rahimova Abdulla qizi", "Sardor", "Vali Aliyev", "Nodira",
                           "Bekzod Toshmatov"};
    // Overdue counts alternate between 0 and 1 and agreement counts run 1, 2, 3. The last client,
    // i = 5, owes 7500000 over 3 agreements, has 1 overdue and is next due on 2030-01-15.
    for (int i = 0; i < 6; ++i)
        rig.data->shopClients.push_back(Json{{"client_id", 50 + i},
                                             {"name", names[i]},
                                             {"phone_number", "+998 90 123 45 6" + std::to_string(i)},
                                             {"remaining_amount", 1250000 * (i + 1)},
                                             {"agreements_count", 1 + i % 3},
                                             {"overdue_count", i % 2},
                                             {"next_due_date", "2030-01-1" + std::to_string(i)},
                                             {"currency_id", 1}});
    // Only the reported page count changes: the service sends the same six clients for whichever
    // page is asked.
    rig.data->shopClientsLastPage = 3;
    // Seven agreements against the six per page set below make two pages. Rows 1 to 4 each differ
    // in one respect: a long description, a completed agreement, a past payment date with large
    // sums, and no instalment count.
    for (int i = 0; i < 7; ++i) {
        Json a = agreement(100 + i, "Aziz Karimov", 50, 1);
        if (i == 1) a["description"] = "Samsung Galaxy S24 Ultra 512 GB, qora rang, kafolat bilan";
        if (i == 2) a["is_completed"] = true;
        if (i == 3) {
            a["next_payment_date"] = "2023-01-10";
            a["total_amount"] = 125000000;
            a["remaining_amount"] = 98500000;
        }
        if (i == 4) a["installment_count"] = nullptr;
        rig.data->agreements.push_back(a);
    }
    // In the second currency, so it is listed only when the request names currency 2 or none at
    // all.
    rig.data->agreements.push_back(agreement(120, "Aziz Karimov", 50, 2));
    rig.data->perPage = 6;
    // Paid and remaining are both left and the total is twice that, so the three sums agree:
    // 12500000 left gives 25000000 in total.
    auto balance = [](qint64 id, const char* code, double left, int overdue) {
        return Json{{"currency_id", id},        {"currency_code", code},        {"total_amount", left * 2},
                    {"paid_amount", left},      {"remaining_amount", left},     {"active_count", 3},
                    {"overdue_count", overdue}, {"next_due_date", "2030-01-10"}};
    };
    rig.data->balances[50] = Reply::json(
        200, Json{{"data", {{"currencies", {balance(1, "UZS", 12500000, 1), balance(2, "USD", 1250.5, 0)}}}}});

    // The details are looked up by id alone and share nothing with agreement 103 of the list
    // above, so the client's name and the texts can differ here.
    Json details = agreement(103, "Dilnoza Rahimova Abdulla qizi", 50, 1);
    details["client_phone"] = "+998 90 123 45 67";
    details["description"] = "Samsung Galaxy S24 Ultra 512 GB, qora rang, kafolat bilan";
    details["initial_payment"] = 200000;
    details["image"] = "storage/i.jpg";
    details["pdf"] = "storage/d.pdf";
    Json payments = Json::array();
    // Entries 1 to 3 are paid, each two days before its due date. Entry 4 is past due with 40000
    // of 100000 paid, and entries 5 to 8 fall due in 2030.
    for (int m = 1; m <= 8; ++m) {
        const bool paid = m <= 3;
        Json p{{"id", 900 + m},
               {"number", m},
               {"amount", 100000},
               {"paid_amount", paid ? 100000 : (m == 4 ? 40000 : 0)},
               {"is_paid", paid},
               {"due_date", (m <= 4 ? "2023-0" : "2030-0") + std::to_string(m) + "-10"},
               {"payment_date", paid ? Json("2023-0" + std::to_string(m) + "-08") : Json(nullptr)}};
        // Entry 5 is marked as partly paid by the flag and the percentage while its paid_amount
        // stays 0; entry 4 has only the amount. The page is drawn with both forms.
        if (m == 5) {
            p["is_partially_paid"] = true;
            p["payment_percentage"] = 40;
        }
        payments.push_back(p);
    }
    details["payments"] = payments;
    rig.data->details[103] = Json{{"data", details}};
}
}  // namespace

class InstalmentsPagesScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void noTextIsCutOff_data() { testkit::addWindowRows({u"byClient"_s, u"agreements"_s, u"section"_s, u"details"_s}); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        PageRig rig;
        scriptInstalmentShots(rig);
        // Set before the page is built, so that its texts are made in this language from the
        // start.
        l10n::setLanguage(language);
        // The language outlives the rig, so it is put back on every way out, including the early
        // return of a failed QVERIFY.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        const QSize size = testkit::pageSizeIn(window);
        QWidget* shown = nullptr;
        if (view == u"byClient"_s) {
            shown = rig.show(new InstalmentsPage(rig.container()), size);
        } else if (view == u"agreements"_s) {
            // The client is put into the query first, so the page opens on that client's
            // agreements instead of the by-client view.
            rig.container().notifier(instalmentsQueryProvider).setClient(50, u"Aziz Karimov"_s);
            shown = rig.show(new InstalmentsPage(rig.container()), size);
        } else if (view == u"section"_s) {
            shown = rig.show(new ClientInstalmentsSection(rig.container(), 50, u"Aziz Karimov"_s, 1), size);
        } else {
            shown = rig.show(new InstalmentDetailsPage(rig.container(), 103), size);
        }
        // The problems are collected first but reported after the screenshot is saved, so a row
        // that fails still leaves its picture. For a section in a window 1280 wide in uz the name
        // is instalments_section_1280_uz.
        const QStringList problems = testkit::textFitProblems(shown) + testkit::squeezedButtons(shown);
        QVERIFY(!testkit::saveScreenshot(shown, u"instalments_%1_%2_%3"_s.arg(view).arg(window.width()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(InstalmentsPagesScreenshotTest)
#include "instalments_pages_screenshot_test.moc"
