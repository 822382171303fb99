/*
 * Runs the detail page of mailing 15 against scripted service replies and checks what the user
 * sees and which requests go out. The first case reads a finished mailing, the second cancels one
 * call, and the third cancels the whole mailing after one failed try. The cases share a pattern:
 * script the replies, show the page, act, let the rig settle, then compare toasts, paths and
 * request counts.
 */
#include "features/voice_mailings/presentation/voice_mailing_detail_page.h"

#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/presentation/voice_pages_test_support.h"
#include "features/voice_mailings/presentation/voice_rows.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace voicepagestest;
using namespace mailings;

namespace {
// The counts are given apart from the calls and nothing here ties them together, so a case must
// pass numbers that suit its own list. The id stays 15, the one each case opens the page with.
Json voiceDetailJson(const char* status, int total, int completed, int failed, Json calls) {
    return Json{{"voice_call_action",
                 {{"id", 15},
                  {"status", status},
                  {"template", {{"name", "Qarz eslatmasi"}}},
                  {"total_calls", total},
                  {"completed_calls", completed},
                  {"failed_calls", failed}}},
                {"voice_calls", std::move(calls)}};
}
// The cast is unchecked, so it holds only while the body puts nothing but MetricChip widgets into
// chips(). A chip becomes "label=value", and the order is kept, so a comparison also fails when
// chips swap places.
QStringList voiceChipValues(const VoiceMailingDetailBody& body) {
    QStringList out;
    for (QWidget* w : body.chips()) {
        auto* c = static_cast<MetricChip*>(w);
        out << c->label() + u'=' + c->value();
    }
    return out;
}
}  // namespace

class VoiceMailingDetailPageTest : public QObject {
    Q_OBJECT
private slots:
    void summaryAndCalls() {
        PageRig rig;
        rig.service.reply(
            "GET", voicemailingstest::mailingRoute,
            Reply::json(200, voiceDetailJson("completed", 3, 1, 2,
                                             {callJson(1, "sent"), callJson(2, "failed", Json(), "Band", Json()),
                                              callJson(3, "sent_later")})));
        // The reply has to be scripted before this line, because the page has sent its GET by the
        // time show() returns, as the next check shows.
        auto* page = rig.show(new VoiceMailingDetailPage(rig.container(), 15));
        QCOMPARE(rig.pathOf("GET", voicemailingstest::mailingRoute), u"api/mobile/shops/3/voice-mailings/actions/15"_s);
        QVERIFY(!page->cancelButton()->isVisible());
        VoiceMailingDetailBody* body = page->body();
        QVERIFY(body);
        QCOMPARE(voiceChipValues(*body),
                 (QStringList{u"Отправлено=1"_s, u"Выполнен=1"_s, u"Неуспешно=2"_s, u"Всего звонков=3"_s}));
        // Ended with failures: drawn in the error colour.
        QCOMPARE(static_cast<mailings::ProgressLine*>(body->progressLine())->shown(), 1.0);
        // The error shows without expanding.
        QVERIFY(body->calls());
        // The tester watches the model from here on and reports a breach of the item model rules
        // as a failure of this test.
        QAbstractItemModelTester tester(body->calls()->callModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(body->calls()->callModel()->rowCount(), 3);
        // Rows count from 0, so row 1 is call 2, the one scripted with the error "Band", and row 0
        // is a call without one.
        QVERIFY(body->calls()->rowDelegate()->showsErrorBox(1));
        QVERIFY(!body->calls()->rowDelegate()->showsErrorBox(0));
        QCOMPARE(voiceCallErrorText(body->calls()->callModel()->at(1)), u"Band"_s);
    }

    void cancelOneCallReloadsTheDetail() {
        PageRig rig;
        rig.service.reply("GET", voicemailingstest::mailingRoute,
                          Reply::json(200, voiceDetailJson("processing", 1, 0, 0, {callJson(5, "scheduled")})));
        rig.service.reply("POST", voicemailingstest::cancelCallRoute, Reply::json(200, Json::object()));
        auto* page = rig.show(new VoiceMailingDetailPage(rig.container(), 15));
        QVERIFY(page->cancelButton()->isVisible());
        // Loads are counted before the cancel, so the last check sees only what the cancel caused.
        const int loads = rig.requests("GET", voicemailingstest::mailingRoute);
        VoiceCallList* list = page->body()->calls();
        // The cancel is an area computed by the row delegate and not a child widget. visualRect()
        // gives viewport coordinates, hence the click goes to the viewport.
        const QRect row = list->visualRect(list->callModel()->index(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowDelegate()->cancelRect(row, 0).center());
        rig.settle();
        QVERIFY(rig.press(u"confirmButton"_s));
        QCOMPARE(rig.pathOf("POST", voicemailingstest::cancelCallRoute),
                 u"api/mobile/shops/3/voice-mailings/5/cancel"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Звонок отменён"_s});
        // Exactly one more load: none would leave the old state on screen, and two would mean a
        // doubled reload.
        QCOMPARE(rig.requests("GET", voicemailingstest::mailingRoute), loads + 1);
    }

    void cancelTheMailing() {
        PageRig rig;
        rig.service.reply("GET", voicemailingstest::mailingRoute,
                          Reply::json(200, voiceDetailJson("pending", 0, 0, 0, Json::array())));
        // The first POST fails with 500 and the second succeeds, so one page goes through both
        // outcomes in this order.
        rig.service.sequence("POST", voicemailingstest::cancelMailingRoute,
                             {Reply::json(500, Json{{"message", "Ichki xato"}}), Reply::json(200, Json::object())});
        auto* page = rig.show(new VoiceMailingDetailPage(rig.container(), 15));
        QVERIFY(!page->body()->progressLine());  // no calls: no progress
        QVERIFY(!page->body()->calls());
        page->cancelButton()->click();
        rig.settle();
        QVERIFY(rig.press(u"confirmButton"_s));
        // The fixed text, not the service's.
        QCOMPARE(rig.toasts(), QStringList{u"Не удалось отменить"_s});
        // The button must come back after a failure, or the second try below could not start.
        QVERIFY(page->cancelButton()->isEnabled());
        // Counted after the failed try, so the one extra load belongs to the successful cancel
        // alone.
        const int loads = rig.requests("GET", voicemailingstest::mailingRoute);
        page->cancelButton()->click();
        rig.settle();
        QVERIFY(rig.press(u"confirmButton"_s));
        QVERIFY(rig.toasts().contains(u"Рассылка отменена"_s));
        QCOMPARE(rig.requests("GET", voicemailingstest::mailingRoute), loads + 1);
        // The whole mailing is cancelled under actions/15, while a single call goes straight under
        // voice-mailings, as 5/cancel above.
        QCOMPARE(rig.pathOf("POST", voicemailingstest::cancelMailingRoute),
                 u"api/mobile/shops/3/voice-mailings/actions/15/cancel"_s);
    }
};

BEXLORA_TEST(VoiceMailingDetailPageTest)
#include "voice_mailing_detail_page_test.moc"
