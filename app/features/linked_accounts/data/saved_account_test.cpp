/*
 * Pins what a saved account accepts when read, the exact form it is stored in, and the texts made
 * from its phone and name. The first two tests work on whole entries; the other two are tables
 * whose rows sit on the borders between the cases of the code.
 */
#include "features/linked_accounts/data/saved_account.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

class SavedAccountTest : public QObject {
    Q_OBJECT
private slots:
    void readingIsTolerant() {
        // A fixed moment, so the fallback for an unreadable date can be compared exactly.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        QVERIFY(!SavedAccount::fromJson(Json::array(), now));
        QVERIFY(!SavedAccount::fromJson(Json{{"user_id", 0}}, now));
        QVERIFY(!SavedAccount::fromJson(Json{{"user_id", "x"}}, now));
        QVERIFY(!SavedAccount::fromJson(Json{{"name", "nobody"}}, now));

        // One entry with several flaws at once: each bad field falls back by itself, and the id
        // given as text still makes the account valid.
        const auto a = SavedAccount::fromJson(
            Json::parse(R"({"user_id":"7","last_shop_id":"x","is_primary":1,"added_at":"bad","avatar_url":5})"), now);
        QVERIFY(a);
        QCOMPARE(a->userId, 7);
        QCOMPARE(a->lastShopId, 0);
        QCOMPARE(a->isPrimary, false);  // only a JSON true
        QCOMPARE(a->addedAt, now);
        QCOMPARE(a->avatarUrl, std::optional<QString>(u"5"_s));
        QCOMPARE(a->userType, std::optional<QString>());
        QCOMPARE(a->name, QString());
    }

    void theStoredFormRoundTripsInItsOrder() {
        SavedAccount a;
        a.userId = 12;
        a.name = u"Aziz"_s;
        a.phoneMasked = u"+998 90 *** 45 67"_s;
        a.userType = u"OWNER"_s;
        a.lastShopId = 3;
        a.baseUrl = u"https://api.example.uz/"_s;
        // The milliseconds are not zero, so a stored form that dropped them would fail the round
        // trip.
        a.addedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15, 250));
        a.isPrimary = true;
        const Json j = a.toJson();
        QStringList keys;
        for (const auto& item : j.items()) keys << QString::fromStdString(item.key());
        // The order matters here and not just the set of keys, so a Json type that sorted its keys
        // would fail.
        QCOMPARE(keys, (QStringList{u"user_id"_s, u"name"_s, u"phone_masked"_s, u"avatar_url"_s, u"user_type"_s,
                                    u"last_shop_id"_s, u"base_url"_s, u"added_at"_s, u"is_primary"_s}));
        QCOMPARE(QString::fromStdString(j["added_at"].get<std::string>()), u"2024-05-01T09:30:15.250"_s);
        // The fallback date is invalid on purpose: had "added_at" not been read, the result would
        // hold that date and differ from a.
        QCOMPARE(SavedAccount::fromJson(j, QDateTime()), std::optional<SavedAccount>(a));
        QCOMPARE(a.copyWith(false).isPrimary, false);
        QCOMPARE(a.copyWith(false).name, a.name);
    }

    // The rows stand on both sides of each length limit: 4 and 5 digits, 7 and 8, and twelve
    // digits with and without the 998 prefix.
    void maskPhone_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("masked");
        QTest::newRow("uzbek") << u"+998 (90) 123-45-67"_s << u"+998 90 *** 45 67"_s;
        QTest::newRow("empty") << u""_s << u""_s;
        QTest::newRow("no digits") << u"abc"_s << u""_s;
        QTest::newRow("four digits") << u"1234"_s << u"+1234"_s;
        QTest::newRow("five digits") << u"12345"_s << u"+1 *** 2345"_s;
        QTest::newRow("seven digits") << u"1234567"_s << u"+1 *** 4567"_s;
        QTest::newRow("eight digits") << u"12345678"_s << u"+1234 *** 5678"_s;
        QTest::newRow("eleven digits") << u"+7 701 234 56 78"_s << u"+7701 *** 5678"_s;
        QTest::newRow("twelve, not 998") << u"996701234567"_s << u"+9967 *** 4567"_s;
    }
    void maskPhone() {
        QFETCH(QString, phone);
        QFETCH(QString, masked);
        QCOMPARE(SavedAccount::maskPhone(phone), masked);
    }

    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("spaces only") << u"   "_s << u"?"_s;
        QTest::newRow("one word") << u"aziz"_s << u"A"_s;
        QTest::newRow("two words") << u" aziz   karimov "_s << u"AK"_s;
        QTest::newRow("three words") << u"ali vali g'ani"_s << u"AV"_s;
        QTest::newRow("cyrillic") << u"иван петров"_s << u"ИП"_s;
        // The emoji is a surrogate pair; taking a single UTF-16 unit would leave half a character.
        QTest::newRow("a code point beyond the BMP") << u"😀 Smile"_s << u"😀S"_s;
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(SavedAccount::initials(name), initials);
    }
};

// The include that follows brings in the meta-object code for the class above, which is defined in
// this .cpp file.
BEXLORA_TEST(SavedAccountTest)
#include "saved_account_test.moc"
