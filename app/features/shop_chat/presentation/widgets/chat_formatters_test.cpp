/*
 * Checks the formatting rules behind the chat widgets: money, times, day labels, kinds of message,
 * debt direction and author colours. A slot named with _data fills a table, and Qt Test then runs
 * its partner slot once per row, which fetches the columns by name. Day labels take the present
 * from a ManualClock, so results do not depend on the machine's date. The language and the TZ
 * variable are shared by the whole process, so a test that changes either puts it back through a
 * scope object.
 */
#include "features/shop_chat/presentation/widgets/chat_formatters.h"

#include "core/time/clock.h"
#include "features/shop_chat/presentation/widgets/chat_kit_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include <ctime>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Runs the test in another local time zone, then puts the test kit's back.
class ChatFormatZone {
public:
    // The old value is saved in the initializer, before the body overwrites TZ. The C library may
    // keep the old zone until tzset reads the variable again.
    explicit ChatFormatZone(const char* zone) : saved_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs on a failed comparison too, since leaving the test early still destroys its locals.
    ~ChatFormatZone() {
        qputenv("TZ", saved_);
        tzset();
    }

private:
    QByteArray saved_;
};

// Reads the date and time as local time, so the result depends on the zone in force at the call.
qint64 chatFormatLocalMs(QDate date, QTime time) { return QDateTime(date, time).toMSecsSinceEpoch(); }

}  // namespace

class ChatFormatTest : public QObject {
    Q_OBJECT
private slots:
    void money_data() {
        QTest::addColumn<double>("value");  // NaN: absent
        QTest::addColumn<bool>("signedValue");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << qQNaN() << true << QString();
        QTest::newRow("negative unsigned") << -1500.5 << false << u"1 500.5"_s;
        // The expected sign is U+2212, the true minus, which differs from the ASCII hyphen that
        // number formatting normally gives.
        QTest::newRow("negative signed") << -1500.5 << true << u"\u22121 500.5"_s;
        QTest::newRow("zero signed") << 0.0 << true << u"0"_s;
        // Rounded to two decimals this is zero, so the sign has to follow the rounded value; taken
        // from the input it would give a minus before 0.
        QTest::newRow("half a tiyin below zero") << -0.004 << true << u"0"_s;
        QTest::newRow("positive signed") << 2.0 << true << u"+2"_s;
        // The fraction .125 is exact in binary, so this is a real tie: it must go up to .13, where
        // rounding half to even would give .12.
        QTest::newRow("two decimals at most") << 1234567.125 << false << u"1 234 567.13"_s;
    }
    void money() {
        QFETCH(double, value);
        QFETCH(bool, signedValue);
        QFETCH(QString, text);
        // The table column is a plain double, so the NaN marker is turned into an empty optional
        // here.
        const std::optional<double> given = qIsNaN(value) ? std::nullopt : std::optional<double>(value);
        QCOMPARE(ChatFormat::money(given, signedValue), text);
        // Never the hyphen.
        QVERIFY(!ChatFormat::money(given, signedValue).contains(u'-'));
    }

    void timesAndDates() {
        // The 59 seconds are cut off, not rounded up to 07:06, and single digits get a leading
        // zero.
        const QDateTime at(QDate(2026, 1, 9), QTime(7, 5, 59));
        QCOMPARE(ChatFormat::time(at), u"07:05"_s);
        QCOMPARE(ChatFormat::date(at), u"09.01.2026"_s);
    }

    void dayLabelByCalendarDate_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("uz");
        // Today is 5 March 2026.
        QTest::newRow("today") << QDateTime(QDate(2026, 3, 5), QTime(0, 0)) << u"Сегодня"_s << u"Bugun"_s;
        // With the clock at 00:30 on 5 March, this moment is 24 hours 29 minutes back and the next
        // row's is 31 minutes back. Both are yesterday, so elapsed hours cannot decide the label.
        QTest::newRow("yesterday early") << QDateTime(QDate(2026, 3, 4), QTime(0, 1)) << u"Вчера"_s << u"Kecha"_s;
        QTest::newRow("yesterday late") << QDateTime(QDate(2026, 3, 4), QTime(23, 59)) << u"Вчера"_s << u"Kecha"_s;
        QTest::newRow("this year") << QDateTime(QDate(2026, 3, 3), QTime(12, 0)) << u"03.03"_s << u"03.03"_s;
        // The year appears because it differs from the clock's, though the date is just 64 days
        // back.
        QTest::newRow("earlier year") << QDateTime(QDate(2025, 12, 31), QTime(12, 0)) << u"31.12.2025"_s
                                      << u"31.12.2025"_s;
    }
    void dayLabelByCalendarDate() {
        QFETCH(QDateTime, at);
        QFETCH(QString, ru);
        QFETCH(QString, uz);
        // Set up before the language changes, so a failed comparison in Russian cannot leave
        // Russian on for later tests. The first comparison relies on Uzbek being current.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        ManualClock clock(chatFormatLocalMs(QDate(2026, 3, 5), QTime(0, 30)));
        QCOMPARE(ChatFormat::dayLabel(at, clock), uz);
        l10n::setLanguage(u"ru");
        QCOMPARE(ChatFormat::dayLabel(at, clock), ru);
    }

    // On the day after clocks go forward, 24 hours back from 00:30 lands two dates back; the
    // day before is still "yesterday".
    void yesterdayAcrossAClockChange() {
        // Must come before the clock and the dates below, which are all read in this zone. Berlin
        // skips from 02:00 to 03:00 on 29 March 2026, so that day has 23 hours.
        const ChatFormatZone zone("Europe/Berlin");
        ManualClock clock(chatFormatLocalMs(QDate(2026, 3, 30), QTime(0, 30)));
        // Confirms the premise: 86,400,000 ms before 00:30 on the 30th is 23:30 on the 28th.
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(clock.nowMs() - 86'400'000).date(), QDate(2026, 3, 28));
        QCOMPARE(ChatFormat::dayLabel(QDateTime(QDate(2026, 3, 29), QTime(0, 10)), clock), u"Kecha"_s);
        // This is 23 hours 40 minutes before the clock, less than a full day, yet two dates back,
        // so it gets the date and not "Kecha".
        QCOMPARE(ChatFormat::dayLabel(QDateTime(QDate(2026, 3, 28), QTime(23, 50)), clock), u"28.03"_s);
    }

    void kindsReadAndIcons_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("uz");
        // Icons travel as int, a type Qt Test can store and print without further registration.
        QTest::addColumn<int>("icon");
        QTest::newRow("sale") << u"sale"_s << u"Продажа"_s << u"Sotuv"_s << int(chaticons::cart);
        QTest::newRow("debt") << u"debt"_s << u"Долг"_s << u"Qarz"_s << int(chaticons::receiptLong);
        QTest::newRow("repayment") << u"repayment"_s << u"Платёж"_s << u"To'lov"_s << int(chaticons::payments);
        QTest::newRow("income") << u"supplier_income"_s << u"Приход"_s << u"Kirim"_s << int(chaticons::lorry);
        QTest::newRow("expense") << u"supplier_expense"_s << u"Расход"_s << u"Chiqim"_s << int(chaticons::payments);
        QTest::newRow("return") << u"return"_s << u"Возврат"_s << u"Qaytarish"_s << int(chaticons::undo);
        QTest::newRow("refund") << u"refund"_s << u"Возврат денег"_s << u"Pul qaytarildi"_s << int(chaticons::undo);
        QTest::newRow("photo") << u"photo"_s << u"Фото"_s << u"Rasm"_s << int(chaticons::chatBubbleOutline);
        QTest::newRow("voice") << u"voice"_s << u"Голосовое сообщение"_s << u"Ovozli xabar"_s
                               << int(chaticons::chatBubbleOutline);
        // The kind "text" has no label of its own here and reads as the general word for a chat.
        QTest::newRow("other") << u"text"_s << u"Чат"_s << u"Chat"_s << int(chaticons::chatBubbleOutline);
    }
    void kindsReadAndIcons() {
        QFETCH(QString, kind);
        QFETCH(QString, ru);
        QFETCH(QString, uz);
        QFETCH(int, icon);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        QCOMPARE(ChatFormat::kindLabel(kind), uz);
        QCOMPARE(int(ChatFormat::kindIcon(kind)), icon);
        l10n::setLanguage(u"ru");
        QCOMPARE(ChatFormat::kindLabel(kind), ru);
    }

    // The first two rows differ only in who wrote the sale and expect the same answer. A return is
    // decided by the sign of signed_amount in its preview.
    void increasesDebtOnTheAuthorsKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<bool>("raises");
        // An empty JSON object and not an empty string, because the test parses this text.
        const QString none = u"{}"_s;
        QTest::newRow("sale") << u"sale"_s << true << none << true;
        QTest::newRow("partner's sale") << u"sale"_s << false << none << true;
        QTest::newRow("debt") << u"debt"_s << true << none << true;
        QTest::newRow("income") << u"supplier_income"_s << true << none << true;
        QTest::newRow("refund") << u"refund"_s << true << none << true;
        QTest::newRow("repayment") << u"repayment"_s << true << none << false;
        QTest::newRow("expense") << u"supplier_expense"_s << false << none << false;
        QTest::newRow("return without amount") << u"return"_s << true << none << false;
        QTest::newRow("return negative") << u"return"_s << true << u"{\"signed_amount\": \"-40\"}"_s << false;
        QTest::newRow("return positive") << u"return"_s << true << u"{\"signed_amount\": 15}"_s << true;
        // The amount may come as a JSON number or as text; both have to be read.
        QTest::newRow("return as text") << u"return"_s << true << u"{\"signed_amount\": \"15.5\"}"_s << true;
        // Text that is no number counts as no increase, like a missing amount.
        QTest::newRow("return unreadable") << u"return"_s << true << u"{\"signed_amount\": \"abc\"}"_s << false;
        QTest::newRow("text") << u"text"_s << true << none << false;
    }
    void increasesDebtOnTheAuthorsKind() {
        QFETCH(QString, kind);
        QFETCH(bool, mine);
        QFETCH(QString, preview);
        QFETCH(bool, raises);
        // The "100" is the same in each row, so an answer can differ only through kind, author or
        // preview.
        const ChatMessage m = chatkittest::card(kind.toUtf8().constData(), mine, "100",
                                                Json{{"preview", Json::parse(preview.toStdString())}});
        QCOMPARE(ChatFormat::increasesDebt(m), raises);
    }

    void authorColours() {
        for (const bool dark : {false, true}) {
            const ChatPalette palette(dark);
            // A negative id takes the colour of its magnitude: 7 mod 5 is 2 for both.
            QCOMPARE(palette.nameColor(-7), palette.nameColor(7));
            QCOMPARE(ChatPalette::nameColorIndex(7), 2);
            QCOMPARE(ChatPalette::nameColorIndex(0), 0);
            // 2^63 mod 5 is 3; the magnitude never overflows.
            QCOMPARE(ChatPalette::nameColorIndex(std::numeric_limits<qint64>::min()), 3);
            // This id needs more than 32 bits. Cut to 32 bits it would be 705,032,708, whose
            // remainder is 3 and not 4.
            QCOMPARE(ChatPalette::nameColorIndex(5'000'000'004LL), 4);
        }
        // The same id keeps its index in both themes but gets a different shade; the leading FF is
        // full opacity.
        QCOMPARE(ChatPalette(false).nameColor(1), QColor::fromRgba(0xFF185FA5u));
        QCOMPARE(ChatPalette(true).nameColor(1), QColor::fromRgba(0xFF85B7EBu));
        QVERIFY(ChatPalette(true).mainText() != ChatPalette(false).mainText());
    }
};

// The class with Q_OBJECT lives in a source file, so the moc output is included at the end, after
// its definition.
BEXLORA_TEST(ChatFormatTest)
#include "chat_formatters_test.moc"
