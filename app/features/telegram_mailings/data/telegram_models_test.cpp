/*
 * Checks how the models read JSON and which text or order they give for display. Most inputs are
 * broken on purpose (numbers as strings, wrong kinds, empty or missing texts), since the models
 * promise a usable value for each of these and not an error. No service or signed-in user is
 * needed: JSON goes in and the resulting values are compared directly.
 */
#include "features/telegram_mailings/data/telegram_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace mailings;

class TelegramModelsTest : public QObject {
    Q_OBJECT
private slots:
    void mailingReading() {
        // An empty object must give the same values as a default mailing, which includes being
        // cancellable.
        const TelegramMailing bare = TelegramMailing::fromJson(Json::object());
        QCOMPARE(bare.status, u"pending"_s);
        QVERIFY(bare.isCancellable());
        QCOMPARE(bare.totalMessages, 0);
        QVERIFY(!bare.templateRef && !bare.createdAt);

        // One object with a different oddity in almost every field: the id and a count come as
        // strings, 4.9 is cut to 4 and not rounded to 5, the numeric error 12 becomes the text
        // "12", and a "template" that is a string is ignored.
        const TelegramMailing m = TelegramMailing::fromJson(Json::parse(
            R"({"id":"7","status":"processing","total_messages":4.9,"completed_messages":"2","failed_messages":1,
                "progress_percentage":"42.5","template":"not an object","template_type":"debt_created",
                "created_at":"2025-03-01T10:00:00","error_message":12})"));
        QCOMPARE(m.id, 7);
        QCOMPARE(m.totalMessages, 4);
        QCOMPARE(m.completedMessages, 2);
        QCOMPARE(m.progressPercentage, 42.5);
        QVERIFY(!m.templateRef);
        QCOMPARE(m.errorMessage, std::optional<QString>(u"12"_s));
        QCOMPARE(m.createdAt->date(), QDate(2025, 3, 1));
        // Text that is no number gives 0 and no failure.
        QCOMPARE(TelegramMailing::fromJson(Json{{"progress_percentage", "abc"}}).progressPercentage, 0.0);
        QCOMPARE(TelegramMailing::fromJson(Json{{"progress_percentage", 17}}).progressPercentage, 17.0);
    }

    void cancellable_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("cancellable");
        for (const char* s : {"pending", "processing", "scheduled"}) QTest::newRow(s) << QString::fromLatin1(s) << true;
        // "Pending" with a capital is in this list because the comparison is case-sensitive.
        for (const char* s : {"completed", "failed", "cancelled", "paused", "Pending"})
            QTest::newRow(s) << QString::fromLatin1(s) << false;
    }
    void cancellable() {
        QFETCH(QString, status);
        QFETCH(bool, cancellable);
        QCOMPARE(TelegramMailing::fromJson(Json{{"status", status.toStdString()}}).isCancellable(), cancellable);
    }

    // Each row gives the JSON and the title expected in Uzbek and in Russian, so the whole chain
    // of fallbacks is seen from both languages.
    void titles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::newRow("both titles") << R"({"template":{"title_uz":"Qarz","title_ru":"Долг"}})"_ba << u"Qarz"_s
                                     << u"Долг"_s;
        QTest::newRow("empty russian") << R"({"template":{"title_uz":"Qarz","title_ru":""}})"_ba << u"Qarz"_s
                                       << u"Qarz"_s;
        // The type is shown as sent, the same in both languages.
        QTest::newRow("empty titles, a type") << R"({"template":{"title_uz":""},"template_type":"pay_debt_now"})"_ba
                                              << u"pay_debt_now"_s << u"pay_debt_now"_s;
        QTest::newRow("empty titles, no type") << R"({"template":{"title_uz":""}})"_ba << u"Custom"_s << u"Custom"_s;
        QTest::newRow("no template") << R"({})"_ba << u"Custom"_s << u"Custom"_s;
    }
    void titles() {
        QFETCH(QByteArray, json);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        const TelegramMailing m = TelegramMailing::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(m.titleFor(u"uz"), uz);
        QCOMPARE(m.titleFor(u"ru"), ru);
    }

    void templates() {
        // Title and content fall back separately: the empty Russian title gives "Salom", while the
        // Russian content beside it is still used. Keys the model does not know, such as
        // "shop_id", do no harm.
        const TelegramTemplateModel t = TelegramTemplateModel::fromJson(
            Json::parse(R"({"id":"5","type":"custom","title_uz":"Salom","title_ru":"","content_uz":"Matn",
                            "content_ru":"Текст","shop_id":3,"is_active":true})"));
        QCOMPARE(t.id, 5);
        QCOMPARE(t.chipTitle(u"ru"), u"Salom"_s);
        QCOMPARE(t.contentForLocale(u"ru"), u"Текст"_s);
        QCOMPARE(t.contentForLocale(u"uz"), u"Matn"_s);
        QCOMPARE(TelegramTemplateModel::fromJson(Json{{"content_uz", "x"}}).contentForLocale(u"ru"), u"x"_s);
    }

    void templateOrder() {
        QList<TelegramTemplateModel> list;
        // Ids count up in the order sent, so the expected list reads as a permutation: the two
        // "debt_created" templates are 1 and 7 and must stay in that order, and the unknown types
        // 2 and 4 go last.
        qint64 id = 1;
        for (const char* type : {"debt_created", "custom", "current_balance", "other", "pay_debt_now",
                                 "repayment_created", "debt_created"}) {
            TelegramTemplateModel t;
            t.id = id++;
            t.type = QString::fromLatin1(type);
            list << t;
        }
        QList<qint64> ids;
        for (const TelegramTemplateModel& t : sortTelegramTemplates(list)) ids << t.id;
        // Known types by rank (equal ones in the service's order), then the rest as sent.
        QCOMPARE(ids, (QList<qint64>{3, 6, 1, 7, 5, 2, 4}));
    }

    void clientsAndInvites() {
        // A client without a phone number has an empty optional, so "none" stays distinct from an
        // empty text.
        const EligibleClient c = EligibleClient::fromJson(Json{{"id", "9"}, {"name", "Ali"}, {"locale_id", 1}});
        QCOMPARE(c, (EligibleClient{9, u"Ali"_s, std::nullopt}));
        // An invitation has no such distinction: a missing phone is an empty string.
        const TelegramInvite i = TelegramInvite::fromJson(Json{{"sms_body", "Salom"}, {"invite_id", 4}});
        QCOMPARE(i, (TelegramInvite{u"Salom"_s, QString()}));
    }
};

// The .moc include after this line belongs to the Q_OBJECT class above and must stay in this file.
BEXLORA_TEST(TelegramModelsTest)
#include "telegram_models_test.moc"
