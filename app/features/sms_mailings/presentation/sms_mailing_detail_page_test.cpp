/*
 * Drives the detail page with canned service replies and checks what a user would see: chips,
 * progress, job rows, errors and the outcome of a cancel. Tests build their own PageRig, so no
 * replies or requests carry over between them. The usual order is to set the replies, select shop
 * 3 and then show the page for mailing 12, because the load starts as soon as a shop is known.
 * Clicks and dialog answers follow, and the requests, moves and toasts the rig recorded are
 * compared at the end.
 */
#include "features/sms_mailings/presentation/sms_mailing_detail_page.h"

#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/sms_mailings/presentation/sms_error_box.h"
#include "features/sms_mailings/presentation/sms_mailings_page.h"
#include "features/sms_mailings/presentation/sms_pages_test_support.h"
#include "features/sms_mailings/sms_mailings_routes.h"
#include "router/placeholder_page.h"
#include "router/route.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mailings;
using namespace smspagestest;

namespace {
// Builds the whole answer of the detail request: the mailing under "sms_mailing", its SMS under
// "sms_jobs". The id is fixed at 12, the one the tests open. Without an error argument
// "error_message" is a JSON null, the case of a mailing without an error.
Json detailJson(const char* status, Json total, Json completed, Json failed, Json jobs, Json error = Json()) {
    Json m = mailingJson(12, status, total, completed, failed);
    m["error_message"] = error;
    return Json{{"sms_mailing", m}, {"sms_jobs", jobs}};
}
// Does the router's work by hand: finds the detail route by its pattern, fills in the match and
// builds the page. The result has no owner yet, so the caller must take it. Null means the route
// is not in the list, which makes the caller's cast and check fail.
QWidget* buildRoute(ProviderContainer& c, const QString& path) {
    for (const RouteDef& r : smsMailingsRoutes())
        if (r.pattern == SmsMailingsPaths::detailPattern) {
            RouteMatch m;
            m.pattern = r.pattern;
            m.path = path;
            // Field 0 is the empty text before the first slash, so "/sms-mailings/12" gives "12"
            // at field 2.
            m.params.insert(u"id"_s, path.section(u'/', 2));
            return r.build(c, m);
        }
    return nullptr;
}
// Joins caption and number, as in "Отправлено=2", so that one comparison covers the order,
// captions and values of the chips together.
QStringList chipValues(const SmsMailingDetailPage& page) {
    QStringList out;
    for (MetricChip* c : page.chips()) out << c->label() + u'=' + c->value();
    return out;
}
}  // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// fills the table for the test of the same name, which then runs once per row.
class SmsMailingDetailPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every test and every data row, a failed one too, so a language set by one cannot
    // change the texts the next one compares.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theRoutes() {
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::mailingRoute,
                          Reply::json(200, detailJson("completed", 1, 1, 0, Json::array())));
        rig.selectShop(3);
        // Nothing else owns the page here, as it is never handed to rig.show, so the unique_ptr
        // deletes it.
        std::unique_ptr<QWidget> page(buildRoute(rig.container(), u"/sms-mailings/12"_s));
        auto* detail = qobject_cast<SmsMailingDetailPage*>(page.get());
        QVERIFY(detail);
        QCOMPARE(detail->mailingId(), 12);
        rig.settle();
        // The path must carry both ids: the selected shop's 3 and the mailing's 12 taken from the
        // route.
        QCOMPARE(rig.pathOf("GET", smsmailingstest::mailingRoute), u"api/mobile/shops/3/sms-mailings/12"_s);
        // "+12" and "1e3" are numbers to a lenient parser, yet they must lead to the placeholder
        // just as "x" does, not to mailing 12 or 1000.
        for (const QString& bad : {u"/sms-mailings/x"_s, u"/sms-mailings/+12"_s, u"/sms-mailings/1e3"_s}) {
            std::unique_ptr<QWidget> other(buildRoute(rig.container(), bad));
            QVERIFY2(qobject_cast<PlaceholderPage*>(other.get()), qPrintable(bad));
        }
        // buildRoute looks only for the detail pattern, so the list page's route is checked
        // separately.
        bool listed = false;
        for (const RouteDef& r : smsMailingsRoutes()) listed |= r.pattern == u"/sms-mailings"_s;
        QVERIFY(listed);
    }

    // Only a waiting or running mailing offers the button. "scheduled" is in the table because it
    // sounds like waiting but must not offer it.
    void whatMayBeCancelled_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("cancellable");
        QTest::newRow("pending") << u"pending"_s << true;
        QTest::newRow("processing") << u"processing"_s << true;
        QTest::newRow("scheduled") << u"scheduled"_s << false;
        QTest::newRow("completed") << u"completed"_s << false;
    }
    void whatMayBeCancelled() {
        QFETCH(QString, status);
        QFETCH(bool, cancellable);
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::mailingRoute,
                          Reply::json(200, detailJson(status.toUtf8().constData(), 3, 1, 0, Json::array())));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingDetailPage(rig.container(), 12));
        // isHidden tells whether the button itself was hidden; isVisible would also depend on its
        // parents being on screen.
        QCOMPARE(!page->cancelButton()->isHidden(), cancellable);
    }

    // The job list and the mailing's counters disagree on purpose, which shows where each chip
    // gets its number. Two jobs are exactly "sent", so that chip says 2. Only one job failed, but
    // the mailing reports 3, and the chip must say 3.
    void theSummary() {
        PageRig rig;
        const Json jobs = {jobJson("sent", "Aziz", "+998901", nullptr), jobJson("sent", "   ", nullptr, "+998902"),
                           jobJson("delivered", "Bobur", "+998903", nullptr),
                           jobJson("failed", "Olim", "+998904", nullptr, "raqam faol emas")};
        rig.service.reply("GET", smsmailingstest::mailingRoute,
                          Reply::json(200, detailJson("failed", 4, 1, 3, jobs, "Gateway yiqildi")));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingDetailPage(rig.container(), 12));
        QCOMPARE(chipValues(*page),
                 (QStringList{u"Отправлено=2"_s, u"Доставлено=1"_s, u"Неуспешно=3"_s, u"Всего SMS=4"_s}));
        QVERIFY(page->progressLine());
        // Failures count as progress: (1 completed + 3 failed) / 4 = 1.0.
        QCOMPARE(page->progressLine()->shown(), 1.0);
        QVERIFY(page->banner());
        QCOMPARE(page->banner()->text(), u"Gateway yiqildi"_s);
        QCOMPARE(page->jobRows().size(), 4);
        // A name of spaces: the client's phone.
        QCOMPARE(page->jobRows().at(1)->clientLabel()->text(), u"+998902"_s);
        // The job's status is "failed", but the pill is expected to name the more exact cause
        // found in its error text.
        QCOMPARE(page->jobRows().at(3)->pill()->label(), u"Неактивен"_s);
        QVERIFY(page->jobRows().at(3)->errorBox());
        QVERIFY(!page->jobRows().at(0)->errorBox());
        QVERIFY(page->jobRows().at(0)->textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        // No delivery, sending or failure time: an empty date.
        QCOMPARE(page->jobRows().at(0)->dateLabel()->text(), QString());
    }

    // The status sent is "completed" in every row, so the line's colour can come only from the
    // counts. 8 + 2 reaches 10 with failures and is red; 5 + 2 is only 7 of 10 and keeps the
    // primary colour despite its failures. With a total of 0 there is no line at all.
    void progressColours_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("red");
        QTest::newRow("ended with failures") << 10 << 8 << 2 << true << true;
        QTest::newRow("running with failures") << 10 << 5 << 2 << true << false;
        QTest::newRow("ended without failures") << 10 << 10 << 0 << true << false;
        QTest::newRow("nothing to send") << 0 << 0 << 0 << false << false;
    }
    void progressColours() {
        QFETCH(int, total);
        QFETCH(int, completed);
        QFETCH(int, failed);
        QFETCH(bool, line);
        QFETCH(bool, red);
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::mailingRoute,
                          Reply::json(200, detailJson("completed", total, completed, failed, Json::array())));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingDetailPage(rig.container(), 12));
        QCOMPARE(page->progressLine() != nullptr, line);
        if (line) {
            const QImage shot = page->progressLine()->grab().toImage();
            // A pixel just inside the left edge, at half height, lies in the filled part for 7 of
            // 10 as well as for a full line. Hue alone is compared, with a tolerance under 12
            // degrees, so a slightly different shade does not fail the test.
            const QColor left = shot.pixelColor(1, shot.height() / 2);
            const QColor want = red ? AppColors::errorColor() : AppColors::primaryColor();
            QVERIFY2(std::abs(left.hue() - want.hue()) < 12, qPrintable(left.name()));
        }
        // The job array is empty in every row, so the empty text must be there with or without a
        // progress line.
        QVERIFY(page->emptyJobs());
        QCOMPARE(page->emptyJobs()->text(), u"Данных пока нет"_s);
    }

    // Follows one page through three loads: a first failure shows the error, a retry brings the
    // detail, and a later failure must not take that detail away.
    void aFailedLoadOffersARetry() {
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::mailingRoute, Reply::json(422, Json{{"message", "Topilmadi"}}));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingDetailPage(rig.container(), 12));
        QVERIFY(page->errorView()->isVisible());
        QCOMPARE(page->errorView()->message(), u"Topilmadi"_s);
        // The new reply has to be in place before the click, since the retry sends its request at
        // once.
        rig.service.reply("GET", smsmailingstest::mailingRoute,
                          Reply::json(200, detailJson("completed", 1, 1, 0, Json::array())));
        QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(page->detailBody() && page->detailBody()->isVisible());
        // A failed reload keeps the detail shown.
        rig.service.reply("GET", smsmailingstest::mailingRoute, Reply::json(422, Json{{"message", "Topilmadi"}}));
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(page->detailBody()->isVisible());
        QVERIFY(!page->errorView()->isVisible());
    }

    // The user has no shops, so none can be selected. The request path needs a shop id, hence the
    // page must hide its content and send no mailing request.
    void withoutAShopNothing() {
        PageRig rig;
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        auto* page = rig.show(new SmsMailingDetailPage(rig.container(), 12));
        QVERIFY(page->content()->isHidden());
        QCOMPARE(rig.requests("GET", smsmailingstest::mailingRoute), 0);
    }

    // With nothing to pop, as when the page is opened directly, the arrow goes to the list;
    // otherwise it pops. The moves are compared in the order of the two clicks.
    void theBackArrow() {
        PageRig rig;
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingDetailPage(rig.container(), 12));
        rig.nav.poppable = false;
        page->backButton()->click();
        rig.nav.poppable = true;
        page->backButton()->click();
        QCOMPARE(rig.nav.moves(), (QStringList{u"/sms-mailings"_s, u"<pop>"_s}));
    }

    void cancelling_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("done") << 200 << u"Рассылка отменена"_s;
        // The refusal toast is the app's own text, not the message the service sends with the 422.
        QTest::newRow("refused") << 422 << u"Не удалось отменить"_s;
    }
    void cancelling() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::mailingRoute,
                          Reply::json(200, detailJson("pending", 3, 0, 0, Json::array())));
        rig.service.reply("POST", smsmailingstest::cancelRoute,
                          Reply::json(status, Json{{"message", "Jo'natmani endi bekor qilib bo'lmaydi"}}));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingDetailPage(rig.container(), 12));
        // Counts the loads made before the cancel, as the baseline for the last check.
        const int loads = rig.requests("GET", smsmailingstest::mailingRoute);
        // The click only opens the question; the POST goes out after the dialog's confirming
        // button is pressed.
        QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(overlaytest::labelTexts(overlaytest::topDialog(*rig.host)).contains(u"Отменить эту рассылку?"_s));
        QVERIFY(rig.press(u"Да, отменить"_s));
        QCOMPARE(rig.pathOf("POST", smsmailingstest::cancelRoute), u"api/mobile/shops/3/sms-mailings/12/cancel"_s);
        QCOMPARE(rig.toasts(), QStringList{toast});
        QVERIFY(!page->isCancelling());
        QVERIFY(page->cancelButton()->isEnabled());
        // A successful cancel loads the mailing again to show its new state; a refused one changed
        // nothing and must not.
        QCOMPARE(rig.requests("GET", smsmailingstest::mailingRoute) > loads, status == 200);
    }

    // The button is busy while the answer is out; a page closed meanwhile ends silently.
    void aPageLeftWhileCancellingStaysQuiet() {
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::mailingRoute,
                          Reply::json(200, detailJson("processing", 3, 1, 0, Json::array())));
        Reply slow = Reply::json(200, Json::object());
        // Keeps the answer out for 5000 ms of the rig's clock, long enough to look at the busy
        // state and delete the page.
        slow.delayMs = 5000;
        rig.service.reply("POST", smsmailingstest::cancelRoute, slow);
        rig.selectShop(3);
        // A QPointer turns null when the page is deleted, so it never dangles.
        QPointer<SmsMailingDetailPage> page = rig.show(new SmsMailingDetailPage(rig.container(), 12));
        page->cancelMailing();
        rig.settle();
        QVERIFY(rig.press(u"Да, отменить"_s));
        QVERIFY(page->isCancelling());
        QVERIFY(page->cancelButton()->isBusy());
        QVERIFY(!page->cancelButton()->isEnabled());
        // A second ask does nothing.
        page->cancelMailing();
        rig.settle();
        QVERIFY(!overlaytest::topDialog(*rig.host));
        // Deletes the page with the request still out. The running cancel holds the page by
        // QPointer and so can tell that it is gone.
        delete page.data();
        // Both clocks pass the 5000 ms delay, so the answer does arrive after the page's end.
        // Without this the empty toast list would prove nothing.
        rig.serviceClock.advance(6000);
        rig.tc->advance(6000);
        rig.settle();
        QCOMPARE(rig.requests("POST", smsmailingstest::cancelRoute), 1);
        QVERIFY(rig.toasts().isEmpty());
    }
};

// The moc include that follows is needed because a Q_OBJECT class is declared in a .cpp file.
BEXLORA_TEST(SmsMailingDetailPageTest)
#include "sms_mailing_detail_page_test.moc"
