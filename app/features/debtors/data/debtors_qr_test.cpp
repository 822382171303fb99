/*
 * Follows a scanned QR code from its token to a waiting add-debt request. It covers which tokens
 * may enter a path, what the repository sends or refuses, how the shop and client answers are
 * read, and how a request is held until it is taken. Parsing and token checks are plain function
 * calls. The repository and pending-request tests each build their own Rig, so replies, request
 * counts and pending entries do not carry over between them.
 */
#include "features/debtors/data/debtor_models.h"
#include "features/debtors/data/debtors_repository.h"

#include "core/state/container.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/debtors_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using debtorstest::Reply;

// Makes the struct known to Qt's meta-type system, which the table columns of type QrResolved go
// through. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QrResolved)

namespace {
// JSON written with single quotes, so that the cases read without escapes.
Json qrJson(QByteArray text) {
    // Every single quote is replaced, so a case cannot hold an apostrophe inside a value.
    text.replace('\'', '"');
    return Json::parse(text.toStdString());
}
}  // namespace

class DebtorsQrTest : public QObject {
    Q_OBJECT
private slots:
    // Each body is read twice, because the two readers take their id from different keys: the shop
    // reader from "id", the client reader from "shop_id". The first row therefore gives 12 and 4,
    // and the address reaches only the shop result.
    void resolvedCodes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QrResolved>("shop");
        QTest::addColumn<QrResolved>("client");
        QTest::newRow("in data")
            << QByteArray(
                   "{'data':{'id':12,'shop_id':'4','name':'Baraka','phone_number':'+998901234567','address':'Chorsu'}}")
            << QrResolved{12, u"Baraka"_s, u"+998901234567"_s, u"Chorsu"_s}
            << QrResolved{4, u"Baraka"_s, u"+998901234567"_s, std::nullopt};
        // Without a "data" object the fields are read from the top level. Ids are stricter here
        // than in a debtor row: 12.0 gives none instead of 12, though the text " 7 " is still
        // trimmed to 7.
        QTest::newRow("top level, 12.0 is no id")
            << QByteArray("{'id':12.0,'shop_id':' 7 ','name':null,'phone_number':998901234567}")
            << QrResolved{std::nullopt, std::nullopt, u"998901234567"_s, std::nullopt}
            << QrResolved{7, std::nullopt, u"998901234567"_s, std::nullopt};
        // A list under "data" is passed over and the top level read instead. The client result is
        // empty because there is no shop_id.
        QTest::newRow("data not an object")
            << QByteArray("{'data':[1],'id':'3'}") << QrResolved{3, {}, {}, {}} << QrResolved{};
        QTest::newRow("not an object") << QByteArray("[{'id':3}]") << QrResolved{} << QrResolved{};
    }
    void resolvedCodes() {
        QFETCH(QByteArray, body);
        QFETCH(QrResolved, shop);
        QFETCH(QrResolved, client);
        QCOMPARE(QrResolved::fromShopJson(qrJson(body)), shop);
        QCOMPARE(QrResolved::fromClientJson(qrJson(body)), client);
    }

    // The safe set is exactly letters, digits, "-" and "_": the ASCII neighbours of each range
    // ("[\\]^`" lie between "Z" and "a") and letters outside ASCII are refused.
    void safeTokens_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("safe");
        QTest::newRow("letters, digits, - and _") << u"AZaz09-_"_s << true;
        QTest::newRow("one letter") << u"q"_s << true;
        const QString refused = u"[\\]^`@{/:.~+ %\u00e9\u0430"_s;
        // Each refused character sits between safe ones, as in "ab/9", so a check of only the
        // first or last character would fail. The rows are named by code point to keep them
        // readable.
        for (QChar c : refused)
            QTest::addRow("refuses U+%04X", unsigned(c.unicode())) << (u"ab"_s + c + u"9"_s) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void safeTokens() {
        QFETCH(QString, token);
        QTEST(isSafeQrToken(token), "safe");
    }

    // A token is one path segment of the safe set; anything else is refused unsent.
    void theTokenIsOnePathSegment() {
        debtorstest::Rig rig;
        const QString clientRoute = u"api/mobile/clients/resolve-qr/{token}"_s;
        const QString shopRoute = u"api/mobile/shops/resolve-qr/{token}"_s;
        // Replies are registered under the route with its {token} placeholder, while the recorded
        // request holds the real path, which is compared below.
        rig.service.reply("GET", clientRoute,
                          Reply::json(200, Json{{"data", {{"shop_id", 9}, {"phone_number", "+998901112233"}}}}));
        rig.service.reply("GET", shopRoute, Reply::json(404, Json{{"message", "no"}}));
        DebtorsRepository& repo = rig.container().read(debtorsRepositoryProvider);
        const auto client = rig.run(repo.resolveClientQr(u"AbC-9_z"_s));
        QVERIFY(client && client->isSuccess());
        QCOMPARE(client->data().shopId, 9);
        QCOMPARE(rig.service.lastRequest("GET", clientRoute)->path, u"api/mobile/clients/resolve-qr/AbC-9_z"_s);
        const auto unknown = rig.run(repo.resolveShopQr(u"x1"_s));
        QCOMPARE(unknown->failure().kind, ApiFailureKind::notFound);
        QCOMPARE(rig.count(shopRoute), 1);

        // The cases cover climbing out of the path, a plain and an encoded slash, the start of a
        // query, a blank, the empty token and a letter outside ASCII.
        for (const QString& token :
             {u".."_s, u"../../shops"_s, u"a/b"_s, u"a%2Fb"_s, u"a?b"_s, u"a b"_s, u""_s, u"tok\u00e9n"_s}) {
            const auto refused = rig.run(repo.resolveShopQr(token));
            QVERIFY2(refused && refused->isFailure(), qPrintable(token));
            QVERIFY(rig.run(repo.resolveClientQr(token))->isFailure());
        }
        // A failure alone would not prove that nothing was sent, since a 404 is a failure too. The
        // counts must still be 1 after the sixteen refused calls.
        QCOMPARE(rig.count(shopRoute), 1);
        QCOMPARE(rig.count(clientRoute), 1);
    }

    // A scan's add-debt request waits for its client's page, even with nobody listening.
    void pendingRequestsAreTakenOnce() {
        debtorstest::Rig rig;
        PendingDebtDialogController& pending = rig.container().notifier(pendingDebtDialogProvider);
        pending.request(5, 12);
        pending.request(6, std::nullopt);
        pending.request(5, 13);  // replaces the earlier one
        rig.tc->settle();
        // Three requests leave two entries, since the second one for 5 took the place of the
        // first.
        QCOMPARE(rig.container().read(pendingDebtDialogProvider).size(), 2);
        QCOMPARE(rig.container().notifier(pendingDebtDialogProvider).take(5), (PendingDebtRequest{std::nullopt, 13}));
        // Taking removes the entry, so a page that asks again does not get the same request twice.
        QCOMPARE(rig.container().notifier(pendingDebtDialogProvider).take(5), std::optional<PendingDebtRequest>());
        QCOMPARE(rig.container().notifier(pendingDebtDialogProvider).take(7), std::optional<PendingDebtRequest>());
        // A request made without a second value still comes back as a request with empty members,
        // which differs from the none given for 7.
        QCOMPARE(rig.container().notifier(pendingDebtDialogProvider).take(6),
                 (PendingDebtRequest{std::nullopt, std::nullopt}));
        QVERIFY(rig.container().read(pendingDebtDialogProvider).isEmpty());
    }
};

BEXLORA_TEST(DebtorsQrTest)
#include "debtors_qr_test.moc"
