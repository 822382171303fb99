/*
 * Runs the SMS history section against a fake service and checks what reaches the screen and which
 * requests were sent. SmsRig sets up answers for the three routes, opens the section and presses
 * tabs and chips through the keyboard. Most tests follow one pattern: prepare the answers, open,
 * act, let the rig settle or run until a condition holds, then compare widget texts, model rows
 * and request counts. Answers must be in place before open(), because opening already sends
 * requests. The remaining tests call the row text helpers directly, without a rig.
 */
#include "features/settings/presentation/sms_history_section.h"

#include "features/settings/data/phone_format.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/settings/presentation/sms_history_rows.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/progress_line.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

const QString smsSentRoute = u"api/mobile/users/my-sms-history"_s;
const QString smsBoughtRoute = u"api/mobile/sms/purchase-history"_s;
const QString smsSummaryRoute = u"api/mobile/users/my-sms-usage-summary"_s;

// `rows` and `last` are independent, so a test can claim several pages without supplying their
// rows: smsSentPage(3, 3) gives three rows and a last page of 3. The answer says current_page 1
// whichever page was asked for, so a label such as "2 / 3" has to come from the page the section
// requested. With 0 rows the data is an empty array, which is the case behind the empty hint.
Json smsSentPage(int rows, int last = 1, const char* status = "sent") {
    Json data = Json::array();
    for (int i = 0; i < rows; ++i)
        data.push_back({{"id", i + 1},
                        {"text", "Salom " + std::to_string(i + 1)},
                        {"phone_number", "+998901234567"},
                        {"status", status},
                        {"sent_at", "2026-02-01T10:00:00Z"},
                        {"sms_limit_spent", 1}});
    return Json{{"data", data}, {"pagination", {{"current_page", 1}, {"last_page", last}}}};
}

// One order whose count tells the answers apart.
Json smsBoughtPage(int smsCount, int totalSms = 100, int last = 1) {
    // total_sms and sms_count are set apart on purpose: the first feeds the summary number on the
    // purchases tab, the second fills the row. With the defaults and a count of 300, the summary
    // reads 100 while the row reads 300, so a mix-up of the two shows at once.
    return Json{{"total_sms", totalSms},
                {"pagination", {{"last_page", last}}},
                {"sms_orders", Json::array({{{"id", 1},
                                             {"price", 150000},
                                             {"sms_count", smsCount},
                                             {"source", "single"},
                                             {"created_at", "2026-02-01T10:00:00Z"}}})}};
}

// A test can register another answer for a route after construction and before open(); the later
// one is then served, as the failure and late answer tests rely on.
struct SmsRig {
    UiRig ui;
    // Null until open() has run. chooseTab, chooseChip and boughtCounts dereference it, so they
    // must come after open().
    SmsHistorySection* section = nullptr;

    explicit SmsRig(Json sent = smsSentPage(2)) {
        service().reply("GET", smsSentRoute, devserver::Reply::json(200, sent));
        service().reply("GET", smsBoughtRoute, devserver::Reply::json(200, smsBoughtPage(300)));
        // The answer depends on the period asked for: 4500 for all_time and 12 for anything else.
        // A summary number that changes on screen therefore proves that the new period was sent.
        service().handle("GET", smsSummaryRoute, [](const devserver::Request& r) {
            const QString period = r.query.queryItemValue(u"period"_s);
            return devserver::Reply::json(
                200,
                Json{{"data", {{"period", period.toStdString()}, {"total_sms", period == u"all_time" ? 4500 : 12}}}});
        });
    }
    testkit::FakeService& service() { return ui.rig.service; }
    SmsHistorySection* open() {
        section = ui.host.setContent(new SmsHistorySection(ui.container()));
        ui.settle();
        return section;
    }
    int count(const QString& route) { return service().count("GET", route); }
    // Through the keyboard, as a user who tabs to the bar would.
    void chooseTab(int index) {
        // One key press moves the bar by one tab, which is enough for two tabs. The index must
        // differ from the current one: asking for the tab already shown presses Left, which would
        // leave tab 1 for tab 0.
        QTabBar* tabs = section->tabBar();
        tabs->setFocus();
        QTest::keyClick(tabs, index > tabs->currentIndex() ? Qt::Key_Right : Qt::Key_Left);
        ui.settle();
    }
    void chooseChip(SummaryPeriod p) {
        AppButton* chip = section->periodChips()->chip(p);
        chip->setFocus();
        // Space activates a focused button, so this takes the same clicked path as the mouse.
        QTest::keyClick(chip, Qt::Key_Space);
        ui.settle();
    }
    // The counts identify which answer filled the table, since the fixture's orders are otherwise
    // alike.
    QList<qint64> boughtCounts() const {
        QList<qint64> out;
        for (int i = 0; i < section->boughtModel()->rowCount(); ++i) out << section->boughtModel()->at(i).smsCount;
        return out;
    }
};

}  // namespace

class SmsHistorySectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is shared by the whole process. Tests that switch to Russian would otherwise
    // leak it into later ones, which expect Uzbek texts without setting a language.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void opensOnSentPageOne() {
        l10n::setLanguage(u"ru");
        SmsRig rig;
        SmsHistorySection* s = rig.open();
        QCOMPARE(s->scaffold()->titleLabel()->text(), u"История SMS"_s);
        QCOMPARE(rig.ui.rig.queryOf("GET", smsSentRoute), (QStringList{u"page=1"_s, u"per_page=20"_s}));
        // The purchases are loaded lazily: opening the section must not ask for them while their
        // tab is hidden.
        QCOMPARE(rig.count(smsBoughtRoute), 0);
        QCOMPARE(s->sentModel()->rowCount(), 2);
        QCOMPARE(s->summaryNumber()->text(), u"12"_s);
        QCOMPARE(s->summaryCaption()->text(), u"использовано SMS"_s);
        QCOMPARE(s->sentTable()->shows(), SmsHistoryTable::Shows::rows);
        // One page: no pager buttons.
        QVERIFY(s->sentTable()->pager());
        QVERIFY(!s->sentTable()->pager()->nextButton());
        // Constructing the tester runs its checks on the filled model straight away and reports a
        // broken model rule as a failure of this test.
        QAbstractItemModelTester tester(s->sentModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void purchasesLoadOnce() {
        SmsRig rig;
        SmsHistorySection* s = rig.open();
        rig.chooseTab(1);
        QCOMPARE(s->tabBar()->currentIndex(), 1);
        QCOMPARE(rig.count(smsBoughtRoute), 1);
        QCOMPARE(rig.ui.rig.queryOf("GET", smsBoughtRoute),
                 (QStringList{u"page=1"_s, u"per_page=20"_s, u"period=current_month"_s}));
        QCOMPARE(rig.boughtCounts(), QList<qint64>{300});
        // 100 is total_sms from the purchases answer. It is neither the 12 of the summary route
        // nor the 300 of the single order, so the number's source changes with the tab.
        QCOMPARE(s->summaryNumber()->text(), u"100"_s);
        QCOMPARE(s->summaryCaption()->text(), u"sotib olingan SMS"_s);
        rig.chooseTab(0);
        rig.chooseTab(1);
        rig.chooseTab(0);
        // After the first visit, going back and forth uses the pages already held, so each route
        // stays at one request.
        QCOMPARE(rig.count(smsBoughtRoute), 1);
        QCOMPARE(rig.count(smsSentRoute), 1);
        QAbstractItemModelTester tester(s->boughtModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void periodOnSentTab() {
        SmsRig rig;
        SmsHistorySection* s = rig.open();
        rig.chooseChip(SummaryPeriod::allTime);
        QCOMPARE(s->period(), SummaryPeriod::allTime);
        // A period change on the sent tab asks only for a new summary. The sent list's query has
        // no period, so it is not reloaded, and the purchases were never opened, so there is
        // nothing of theirs to renew.
        QCOMPARE(rig.count(smsBoughtRoute), 0);
        QCOMPARE(rig.count(smsSentRoute), 1);
        QCOMPARE(rig.ui.rig.queryOf("GET", smsSummaryRoute), QStringList{u"period=all_time"_s});
        QCOMPARE(s->summaryNumber()->text(), u"4 500"_s);
        QVERIFY(s->periodChips()->chip(SummaryPeriod::allTime)->isChecked());
        QVERIFY(!s->periodChips()->chip(SummaryPeriod::currentMonth)->isChecked());
    }

    void periodOnPurchasesTab() {
        SmsRig rig;
        SmsHistorySection* s = rig.open();
        rig.chooseTab(1);
        rig.chooseChip(SummaryPeriod::allTime);
        // The first request came from opening the tab and the second from the chip. The counts
        // below go on from here: 3 after pressing the same chip again, 4 after changing the period
        // from the sent tab.
        QCOMPARE(rig.count(smsBoughtRoute), 2);
        QCOMPARE(rig.ui.rig.queryOf("GET", smsBoughtRoute),
                 (QStringList{u"page=1"_s, u"per_page=20"_s, u"period=all_time"_s}));
        // The chosen chip again reloads page 1.
        rig.chooseChip(SummaryPeriod::allTime);
        QCOMPARE(rig.count(smsBoughtRoute), 3);
        QCOMPARE(s->boughtPage(), 1);
        // Back on the sent tab the purchases hold data, so a period change still reloads them.
        rig.chooseTab(0);
        rig.chooseChip(SummaryPeriod::thisYear);
        QCOMPARE(rig.count(smsBoughtRoute), 4);
        QCOMPARE(rig.count(smsSentRoute), 1);
    }

    // The answer for the month arriving after the one for all time leaves all time's rows.
    void lateAnswerIsDropped() {
        SmsRig rig;
        // The month's answer is held back for 800 ms of the service clock and the one for all time
        // goes out at once, so the answers arrive in the reverse order of the requests. The counts
        // 111 and 999 tell them apart.
        rig.service().handle("GET", smsBoughtRoute, [](const devserver::Request& r) {
            const bool month = r.query.queryItemValue(u"period"_s) == u"current_month";
            return devserver::Reply::json(200, smsBoughtPage(month ? 111 : 999)).after(month ? 800 : 0);
        });
        SmsHistorySection* s = rig.open();
        QTabBar* tabs = s->tabBar();
        tabs->setFocus();
        // The key is sent directly instead of through chooseTab, which would settle before
        // returning. The chip has to be pressed while the month's request is still unanswered.
        QTest::keyClick(tabs, Qt::Key_Right);
        AppButton* chip = s->periodChips()->chip(SummaryPeriod::allTime);
        QTest::keyClick(chip, Qt::Key_Space);
        QVERIFY(rig.ui.runUntil([&] { return rig.count(smsBoughtRoute) == 2; }));
        // Loading ends with the answer for all time, although the month's reply is still pending.
        QVERIFY(rig.ui.runUntil([&] { return !s->isLoadingBought(); }));
        QCOMPARE(rig.boughtCounts(), QList<qint64>{999});
        // 1000 ms passes the 800 ms delay and releases the month's answer. Waiting for no pending
        // replies, then settling, makes sure the section has had its chance to react before the
        // rows are compared again.
        rig.ui.rig.serviceClock.advance(1000);
        QVERIFY(rig.ui.runUntil([&] { return rig.service().pendingReplies() == 0; }));
        rig.ui.settle();
        QCOMPARE(rig.boughtCounts(), QList<qint64>{999});
        // The dropped answer must not disturb the loading state either: the flag stays off and the
        // strip stays hidden.
        QVERIFY(!s->isLoadingBought());
        QVERIFY(!s->boughtTable()->progress()->isVisible());
    }

    void pagesAndFailures() {
        // Three pages of three rows: page 1 loads, page 2 loads, page 3 fails. Every page has the
        // same row count, so the pager's label is what shows that the page moved.
        SmsRig rig(smsSentPage(3, 3));
        SmsHistorySection* s = rig.open();
        PagerBar* pager = s->sentTable()->pager();
        QVERIFY(pager && pager->nextButton());
        QCOMPARE(pager->pageLabel()->text(), u"1 / 3"_s);
        QVERIFY(!pager->previousButton()->isEnabled());
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        rig.ui.settle();
        QCOMPARE(rig.ui.rig.queryOf("GET", smsSentRoute), (QStringList{u"page=2"_s, u"per_page=20"_s}));
        // The pager is read from the table again after a load instead of reusing `pager`, so the
        // test does not depend on the earlier bar surviving the change of page.
        QCOMPARE(s->sentTable()->pager()->pageLabel()->text(), u"2 / 3"_s);
        // A failed later page keeps the rows and the page asked for, and says why.
        rig.service().reply("GET", smsSentRoute, devserver::Reply::json(502, Json{{"message", "Ishlamayapti"}}));
        QTest::mouseClick(s->sentTable()->pager()->nextButton(), Qt::LeftButton);
        QVERIFY(rig.ui.runUntil([&] { return !s->isLoadingSent(); }));
        QCOMPARE(s->sentTable()->shows(), SmsHistoryTable::Shows::rows);
        QCOMPARE(s->sentModel()->rowCount(), 3);
        QCOMPARE(s->sentPage(), 3);
        QVERIFY(rig.ui.toasts().contains(u"Ishlamayapti"_s));
    }

    void firstLoadFailsThenRetries() {
        SmsRig rig;
        rig.service().reply("GET", smsSentRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        rig.service().reply("GET", smsSummaryRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        SmsHistorySection* s = rig.open();
        QVERIFY(rig.ui.runUntil([&] { return s->sentTable()->shows() == SmsHistoryTable::Shows::error; }));
        // Without a summary answer the number is an ellipsis, not 0, so a failure cannot be taken
        // for an unused account.
        QCOMPARE(s->summaryNumber()->text(), u"…"_s);
        // The retry succeeds with an empty list, so one click covers both leaving the error panel
        // and choosing the empty hint over a table without rows.
        rig.service().reply("GET", smsSentRoute, devserver::Reply::json(200, smsSentPage(0)));
        QTest::mouseClick(s->sentTable()->errorView()->retryButton(), Qt::LeftButton);
        QVERIFY(rig.ui.runUntil([&] { return s->sentTable()->shows() == SmsHistoryTable::Shows::empty; }));
        QCOMPARE(s->sentTable()->emptyHint()->text(), u"Yuborilgan SMS yo'q"_s);
    }

    void refreshReloadsWhatIsShown() {
        SmsRig rig;
        SmsHistorySection* s = rig.open();
        QToolButton* refresh = s->refreshButton();
        QTest::mouseClick(refresh, Qt::LeftButton);
        rig.ui.settle();
        QCOMPARE(rig.count(smsSentRoute), 2);
        QCOMPARE(rig.count(smsBoughtRoute), 0);
        // One summary request on opening and one from the button: refresh renews the number as
        // well as the list on the visible tab, and still leaves the unopened purchases alone.
        QCOMPARE(rig.count(smsSummaryRoute), 2);
        rig.chooseTab(1);
        QTest::mouseClick(refresh, Qt::LeftButton);
        rig.ui.settle();
        // Opening the tab made the first purchases request and the button made the second.
        QCOMPARE(rig.count(smsBoughtRoute), 2);
    }

    void sentRowTexts() {
        l10n::setLanguage(u"ru");
        SentSms s;
        s.phoneNumber = u"+998901234567"_s;
        QCOMPARE(sentRecipientTitle(s), formatPhone(s.phoneNumber));
        // The title falls back from the client's name to the phone. While the phone is the title
        // it is not repeated in the details; once a name takes its place it moves there. An empty
        // shop name counts as none, so it adds no blank entry.
        QVERIFY(sentRecipientDetails(s).isEmpty());
        s.clientName = u"Ali"_s;
        s.shopName = u""_s;
        QCOMPARE(sentRecipientTitle(s), u"Ali"_s);
        QCOMPARE(sentRecipientDetails(s), QStringList{formatPhone(s.phoneNumber)});
        s.shopName = u"Bir"_s;
        QCOMPARE(sentRecipientDetails(s).size(), 2);
    }

    void statuses_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        // Grey marks both a status that is not recognised and one that is missing.
        const QColor grey(0xFF9E9E9E);
        QTest::newRow("capitals") << u"DELIVERED"_s << u"Доставлено"_s << QColor(0xFF17B26A);
        QTest::newRow("sent") << u"Sent"_s << u"Отправлено"_s << QColor(0xFF2196F3);
        QTest::newRow("failed") << u"failed"_s << u"Ошибка"_s << AppColors::errorColor();
        QTest::newRow("error") << u"ERROR"_s << u"Ошибка"_s << AppColors::errorColor();
        QTest::newRow("pending") << u"pending"_s << u"Ожидает"_s << QColor(0xFFFF9800);
        QTest::newRow("waiting") << u"waiting"_s << u"В ожидании"_s << QColor(0xFFFF9800);
        QTest::newRow("scheduled") << u"Scheduled"_s << u"Запланировано"_s << QColor(0xFF9C27B0);
        // Matching ignores case, and an unknown status is shown as its own lower-cased text:
        // "Queued" becomes "queued".
        QTest::newRow("unknown") << u"Queued"_s << u"queued"_s << grey;
        // A null QString stands for a status missing from the answer. It gets the error label, but
        // in grey instead of the error colour.
        QTest::newRow("absent") << QString() << u"Ошибка"_s << grey;
    }
    void statuses() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        l10n::setLanguage(u"ru");
        // Only a null string becomes nullopt; an empty but non-null one would be passed on as a
        // status.
        const SentStatusLook look = sentStatusLook(status.isNull() ? std::nullopt : std::optional<QString>(status));
        QCOMPARE(look.label, label);
        QCOMPARE(look.color, color);
    }

    void purchaseTexts() {
        l10n::setLanguage(u"ru");
        SmsOrder o;
        o.price = 150000;
        o.smsCount = 1500;
        QCOMPARE(smsOrderPriceText(o), u"150 000 UZS"_s);
        QCOMPARE(smsOrderCountText(o), u"1 500 SMS"_s);
        // No source has been set on the order yet, so this checks the text for a default order.
        // Below, a tariff name is appended after a dot, and an empty name leaves out the dot as
        // well.
        QCOMPARE(smsOrderSourceText(o), u"Пакет SMS"_s);
        o.source = u"included"_s;
        o.tariffName = u"Biznes"_s;
        QCOMPARE(smsOrderSourceText(o), u"Бесплатно с тарифом · Biznes"_s);
        o.source = u"combo"_s;
        o.tariffName = u""_s;
        QCOMPARE(smsOrderSourceText(o), u"Вместе с тарифом"_s);
        o.price = 0;
        QCOMPARE(smsOrderPriceText(o), u"Бесплатно"_s);
        // The second argument is the colour for ordinary prices; a price of 0 overrides it with
        // green.
        QCOMPARE(smsOrderPriceColor(o, Qt::black), QColor(0xFF17B26A));
        l10n::setLanguage(u"uz");
        // The same order gives Uzbek text right after the switch, because the text is built at the
        // call and not stored.
        QCOMPARE(smsOrderPriceText(o), u"Bepul"_s);
    }

    // The whole message shows over its cell after 400 ms of hovering, not before.
    void textTooltip() {
        SmsRig rig;
        SmsHistorySection* s = rig.open();
        QListView* list = s->sentTable()->list();
        const QRect row = list->visualRect(s->sentModel()->index(0));
        QVERIFY(row.isValid());
        // A point 9/16 across the row and 14 pixels below its top falls in the message column.
        // Changing the column widths may move that column away from it.
        const QPoint inText(row.left() + row.width() * 9 / 16, row.top() + 14);
        QMouseEvent move(QEvent::MouseMove, QPointF(inText), list->viewport()->mapToGlobal(QPointF(inText)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // The event goes straight to the viewport, so the test does not depend on where the real
        // pointer is.
        QCoreApplication::sendEvent(list->viewport(), &move);
        // The delay runs on the test clock: 300 ms is short of 400, and the further 150 ms bring
        // it to 450, just past it.
        rig.ui.rig.tc->clock().advance(300);
        QVERIFY(!QToolTip::isVisible());
        rig.ui.rig.tc->clock().advance(150);
        QVERIFY(rig.ui.runUntil([] { return QToolTip::isVisible(); }));
        QCOMPARE(QToolTip::text(), u"Salom 1"_s);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(list->viewport(), &leave);
        QVERIFY(rig.ui.runUntil([] { return !QToolTip::isVisible(); }));
    }
};

BEXLORA_TEST(SmsHistorySectionTest)
#include "sms_history_section_test.moc"
