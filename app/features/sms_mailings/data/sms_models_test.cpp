/*
 * Feeds small JSON texts to the SMS mailing parsers and compares the fields, titles and payloads
 * that come out. The data-driven cases come as pairs: a slot with the _data suffix fills the
 * table, and the slot of the same name runs once per row and reads the row with QFETCH. Many
 * inputs are deliberately uneven, such as numbers sent as text, nulls and stray array entries, so
 * they fix which input is tolerated and which throws.
 */
#include "features/sms_mailings/data/sms_models.h"

#include "testkit/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace mailings;

namespace {
Json smsJson(const char* text) { return Json::parse(text); }
// Turns a missing text into a visible marker, so a table row can tell "no value" from an empty
// text.
QString smsOr(const std::optional<QString>& s) { return s.value_or(u"<none>"_s); }
}  // namespace

class SmsModelsTest : public QObject {
    Q_OBJECT
private slots:
    void mailing() {
        const SmsMailing m = SmsMailing::fromJson(smsJson(
            R"({"id":"9","template":{"type":"promo","title_uz":"Aksiya","title_ru":"  "},"template_type":"other",)"
            R"("status":"pending","total_sms":3,"completed_sms":"1","failed_sms":null,)"
            R"("created_at":"2025-03-01T06:30:00Z","scheduled_at":"","error_message":12})"));
        // The id arrives as the text "9" and completed_sms as "1"; both have to come out as
        // numbers.
        QCOMPARE(m.id, 9);
        // The type inside the nested template wins over the top-level template_type, which says
        // "other" here.
        QCOMPARE(m.templateType, u"promo"_s);
        QCOMPARE(m.completedSms, 1);
        // A null counter stays without a value and doesn't turn into 0.
        QVERIFY(!m.failedSms);
        QVERIFY(!m.scheduledAt);
        QCOMPARE(m.createdAt->toUTC().time(), QTime(6, 30));
        // The reverse of the id: a bare number 12 is kept as the text "12".
        QCOMPARE(m.errorMessage, u"12"_s);
        QVERIFY(m.isCancellable());
        // A blank Russian title gives way to the Uzbek one, for any code starting with "ru".
        QCOMPARE(m.titleFor(u"ru-RU"), u"Aksiya"_s);
        // With no title in any language the template type stands in for it.
        QCOMPARE(SmsMailing::fromJson(smsJson(R"({"template_type":"debt","status":"completed"})")).titleFor(u"uz"),
                 u"debt"_s);
        // An object without a status isn't cancellable, while the "pending" one above is.
        QVERIFY(!SmsMailing::fromJson(Json::object()).isCancellable());
    }

    void job() {
        const SmsMailingJob j = SmsMailingJob::fromJson(
            smsJson(R"({"status":"failed","error_code":404,"error_message":"number is inactive",)"
                    R"("template":{"title_uz":"Eslatma","title_ru":"Напоминание","title_en":"Reminder"},)"
                    R"("client":{"name":"Vali","phone_number":"998901234567"},"sent_at":"2025-03-01 10:00:00"})"));
        // The code 404 is a JSON number but is held as text.
        QCOMPARE(j.errorCode, u"404"_s);
        QCOMPARE(j.clientName, u"Vali"_s);
        QCOMPARE(j.clientPhone, u"998901234567"_s);
        // This time carries no zone mark, so only the clock time is compared.
        QCOMPARE(j.sentAt->time(), QTime(10, 0));
        QCOMPARE(j.templateTitleFor(u"ru"), u"Напоминание"_s);
        QCOMPARE(j.templateTitleFor(u"en"), u"Reminder"_s);
        // Only the exact "ru" puts Russian first here.
        QCOMPARE(j.templateTitleFor(u"ru-RU"), u"Eslatma"_s);
    }

    void detail() {
        const SmsMailingDetail d = SmsMailingDetail::fromJson(
            smsJson(R"({"sms_mailing":{"id":5},"sms_jobs":[{"status":"sent"},1,{"status":"delivered"}]})"));
        QCOMPARE(d.smsMailing.id, 5);
        // Three entries give two jobs: the bare 1 is not an object and is skipped, and the jobs
        // around it survive.
        QCOMPARE(d.jobs.size(), 2);
        QCOMPARE(SmsMailingDetail::fromJson(Json::object()), SmsMailingDetail{});
        // A missing sms_jobs reads as an empty list, but one of the wrong shape throws.
        QVERIFY_THROWS_EXCEPTION(std::exception, SmsMailingDetail::fromJson(smsJson(R"({"sms_jobs":{}})")));
    }

    void statistics() {
        // Once a nested statistics object is there, counters beside it are ignored: the outer
        // failed of 3 reads as 0. Without the nested object, as in the next check, the top level
        // is read.
        QCOMPARE(SmsMailingStatistics::fromAnswer(smsJson(R"({"statistics":{"total":"5"},"failed":3})")),
                 (SmsMailingStatistics{5, 0, 0, 0}));
        QCOMPARE(SmsMailingStatistics::fromAnswer(smsJson(R"({"total":7,"failed":1})")),
                 (SmsMailingStatistics{7, 0, 0, 1}));
        QCOMPARE(SmsMailingStatistics::fromAnswer(smsJson(R"([1])")), SmsMailingStatistics{});
    }

    void templates_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("sendable");
        QTest::addColumn<QString>("content");
        // A missing is_active counts as active, whereas the explicit null further down counts as
        // inactive.
        QTest::newRow("no is_active") << R"({"status":"ready","content_uz":"Salom"})"_ba << true << true << u"Salom"_s;
        QTest::newRow("text 0") << R"({"status":"ready","is_active":"0"})"_ba << false << false << u"<none>"_s;
        QTest::newRow("null") << R"({"status":"ready","is_active":null})"_ba << false << false << u"<none>"_s;
        // Sendable needs both conditions: this template is active, yet its status isn't "ready".
        QTest::newRow("queued") << R"({"status":"queued","is_active":"true"})"_ba << true << false << u"<none>"_s;
        // The Uzbek content falls back to body first and to template after it, so "Qarz" wins over
        // "T".
        QTest::newRow("content from body")
            << R"({"content_uz":null,"body":"Qarz","template":"T"})"_ba << true << false << u"Qarz"_s;
        QTest::newRow("content from template") << R"({"template":"T"})"_ba << true << false << u"T"_s;
    }
    void templates() {
        QFETCH(QByteArray, json);
        QFETCH(bool, active);
        QFETCH(bool, sendable);
        QFETCH(QString, content);
        const SmsTemplate t = SmsTemplate::fromJson(smsJson(json.constData()));
        QCOMPARE(t.isActive, active);
        QCOMPARE(t.isSendable(), sendable);
        QCOMPARE(smsOr(t.contentUz), content);
    }

    void templateTitles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("blank Russian: Uzbek")
            << R"({"title_ru":"  ","title_uz":"Eslatma","title_en":"Reminder"})"_ba << u"ru"_s << u"Eslatma"_s;
        QTest::newRow("blank Russian, no Uzbek: English")
            << R"({"title_ru":" ","title_en":"Reminder"})"_ba << u"ru"_s << u"Reminder"_s;
        // Blanks only decide whether a title counts as missing; a title that is used keeps its
        // outer blanks.
        QTest::newRow("untrimmed") << R"({"title_uz":" Eslatma "})"_ba << u"uz"_s << u" Eslatma "_s;
        // The fallback goes on from the titles to the name and, in the next row, from the name to
        // the type.
        QTest::newRow("no titles: name") << R"({"name":"Mening","type":"custom"})"_ba << u"ru"_s << u"Mening"_s;
        QTest::newRow("no name: type") << R"({"type":"custom"})"_ba << u"uz"_s << u"custom"_s;
        QTest::newRow("ru-RU is not Russian first")
            << R"({"title_ru":"Напоминание","title_uz":"Eslatma"})"_ba << u"ru-RU"_s << u"Eslatma"_s;
        QTest::newRow("English first") << R"({"title_ru":"Р","title_uz":"U","title_en":"E"})"_ba << u"en"_s << u"E"_s;
    }
    void templateTitles() {
        QFETCH(QByteArray, json);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QCOMPARE(SmsTemplate::fromJson(smsJson(json.constData())).displayTitle(code), title);
    }

    void variables() {
        const auto vars = smsTemplateVariablesFromJson(
            smsJson(R"({"data":[{"variable":"client_name","is_required":1,"description_uz":"","description_ru":"Имя"},)"
                    R"({"variable":"x"},"y"]})"));
        // The text entry "y" is dropped from the three. The number 1 in is_required reads as true.
        QCOMPARE(vars.size(), 2);
        QVERIFY(vars[0].isRequired);
        // Unlike the template titles, descriptions accept "ru-RU" as Russian.
        QCOMPARE(vars[0].describe(u"ru-RU"), u"Имя"_s);
        QCOMPARE(vars[0].describe(u"uz"), QString());  // an empty description still wins
        // A variable with no description at all is described by its own name.
        QCOMPARE(vars[1].describe(u"ru"), u"x"_s);
        QCOMPARE(smsTemplateVariablesFromJson(smsJson(R"([{"variable":"a"}])")).size(), 1);
        // A data field that isn't a list gives an empty result here, where the template list below
        // throws.
        QVERIFY(smsTemplateVariablesFromJson(smsJson(R"({"data":{"variable":"a"}})")).isEmpty());
    }

    void templateLists() {
        QCOMPARE(smsTemplatesFromJson(smsJson(R"({"templates":[{"id":1},2]})")).size(), 1);
        // A bare array is accepted as well as one wrapped in an object.
        QCOMPARE(smsTemplatesFromJson(smsJson(R"([{"id":1},{"id":2}])")).size(), 2);
        QVERIFY(smsTemplatesFromJson(smsJson(R"({})")).isEmpty());
        QVERIFY(smsTemplatesFromJson(Json()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::exception, smsTemplatesFromJson(smsJson(R"({"data":{"id":1}})")));
        QVERIFY_THROWS_EXCEPTION(std::exception, smsTemplatesFromJson(smsJson(R"("x")")));
        // A single template has to be wrapped in data; the same object at the top level throws.
        QCOMPARE(smsTemplateFromAnswer(smsJson(R"({"data":{"id":3}})")).id, 3);
        QVERIFY_THROWS_EXCEPTION(std::exception, smsTemplateFromAnswer(smsJson(R"({"id":3})")));
    }

    void mailingIds_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("id");  // -1: none
        QTest::newRow("sms_mailing") << R"({"sms_mailing":{"id":42},"id":1})"_ba << qint64(42);
        QTest::newRow("data as text") << R"({"data":{"id":"43"}})"_ba << qint64(43);
        // A null id inside data lets the search go on to the top level, giving 44.
        QTest::newRow("null data id, top level") << R"({"data":{"id":null},"id":44})"_ba << qint64(44);
        QTest::newRow("none") << R"({"message":"ok"})"_ba << qint64(-1);
        // An sms_mailing object without an id ends the search: the top-level 5 isn't taken, since
        // it need not be a mailing's id.
        QTest::newRow("mailing without id") << R"({"sms_mailing":{},"id":5})"_ba << qint64(-1);
    }
    void mailingIds() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, id);
        // The missing id is mapped to -1, which matches the table's mark for none.
        QCOMPARE(smsMailingIdOf(smsJson(body.constData())).value_or(-1), id);
    }

    void payloads() {
        BatchMailingPayload p;
        p.templateId = 7;
        p.clientIds = {3, 1, 2};
        // The ids keep the order they were given, and an unset time or set of variables leaves no
        // key behind.
        QCOMPARE(p.toJson().dump(), R"({"template_id":7,"client_ids":[3,1,2]})");
        // 11:30 at five hours east of UTC has to leave as 06:30 UTC, with milliseconds and a Z.
        p.scheduledAt = QDateTime(QDate(2025, 3, 1), QTime(11, 30), QTimeZone(5 * 3600));
        // Variables that are set but hold an empty object are left out of the body too.
        p.variables = std::make_shared<const Json>(Json::object());
        QCOMPARE(p.toJson().dump(),
                 R"({"template_id":7,"client_ids":[3,1,2],"scheduled_at":"2025-03-01T06:30:00.000Z"})");
        p.setCurrencyId(2);
        QCOMPARE(
            p.toJson().dump(),
            R"({"template_id":7,"client_ids":[3,1,2],"scheduled_at":"2025-03-01T06:30:00.000Z","variables":{"currency_id":2}})");

        // The two flags not given here are still written, as false, so the request states them
        // explicitly.
        SmsTemplateUpsertPayload u{u"Mening"_s, u"custom"_s, u"Salom"_s, u""_s, u"Hi"_s, true};
        QCOMPARE(
            u.toJson().dump(),
            R"({"name":"Mening","type":"custom","content_uz":"Salom","content_en":"Hi","is_for_mailing":true,"requires_debt_selection":false,"requires_days_input":false})");
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the generated .moc file has to be included
// below it.
BEXLORA_TEST(SmsModelsTest)
#include "sms_models_test.moc"
