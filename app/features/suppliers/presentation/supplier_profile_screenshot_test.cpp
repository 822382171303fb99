// A supplier's page at the smallest and a wide window in both languages, with the balance in
// one currency under its chips and in columns, a pending request and a refused expense: nothing
// is cut off and the actions wrap rather than squeeze (build/screenshots/supplier_profile_*.png).
#include "features/suppliers/presentation/supplier_profile_page.h"

#include "features/suppliers/presentation/supplier_profile_balance_card.h"
#include "features/suppliers/presentation/supplier_profile_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QTabBar>

using namespace Qt::StringLiterals;
using supplierprofiletest::ProfileRig;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class SupplierProfileScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // Each row carries the window, language and view that the test fetches below by those names.
    void noTextIsCutOff_data() { testkit::addWindowRows({u"single"_s, u"columns"_s}); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        ProfileRig rig;
        // Must follow the rig, whose constructor switches the language to Russian.
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // The state is filled in before showProfile, because the page's first load reads it and
        // nothing here asks for a second one.
        rig.state->shopMulti = view == u"columns"_s;
        rig.state->balance = 2'450'000;
        rig.state->detail["is_bexlora_user"] = true;
        // Currency 2 is the rig's USD, while the shop's own stays UZS.
        rig.state->detail["preferred_currency_id"] = 2;
        rig.state->detail["client_expense_enabled"] = false;
        rig.state->detail["supplier_phonenumbers"] =
            Json::array({Json{{"name", "Omborchi"}, {"phone_number", "998935554433"}}});
        rig.state->detail["pending_entry_request"] =
            Json{{"id", 9}, {"client_income_enabled", true}, {"client_expense_enabled", true}};
        SupplierProfilePage* page = rig.showProfile(7, testkit::pageSizeIn(window));
        // Makes sure the shop's setting reached the card; otherwise the columns rows would measure
        // and save the single view under the wrong name.
        QCOMPARE(page->balanceCard()->inColumns(), view == u"columns"_s);
        QCOMPARE(page->tabs()->count(), 3);
        // Both checks add to one list, so a failing row reports its cut texts and squeezed buttons
        // together.
        QStringList problems = testkit::textFitProblems(page);
        problems << testkit::squeezedButtons(page);
        const QString name = u"supplier_profile_%1_%2_%3"_s.arg(view).arg(window.width()).arg(language);
        // Saved before the verdict on the texts, so a row that fails on them still leaves its
        // picture to look at.
        QVERIFY(!testkit::saveScreenshot(page, name).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SupplierProfileScreenshotTest)
#include "supplier_profile_screenshot_test.moc"
