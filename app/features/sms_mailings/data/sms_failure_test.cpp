#include "features/sms_mailings/data/sms_failure.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace mailings;

namespace {
std::optional<QString> smsOpt(const QString& s) { return s == u"<none>" ? std::nullopt : std::optional<QString>(s); }
}  // namespace

// Lets the optional kind serve as a test column; it has to stand before the class that uses it in
// addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<mailings::SmsFailureKind>)

class SmsFailureTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every row, passed or failed, so a Russian row cannot affect the next one.
    void cleanup() { l10n::setLanguage(u"uz"); }
    void inactiveNumbers_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("inactive");
        QTest::newRow("capital and full stop") << u"Raqam faol emas."_s << true;
        // Needs three steps at once: the double blank shrinks to one, "ё" becomes "е" and the "!"
        // is dropped, leaving "номер отключен".
        QTest::newRow("two blanks, ё and !") << u"номер  отключён!"_s << true;
        QTest::newRow("two full stops") << u"raqam faol emas.."_s << false;
        QTest::newRow("typographic apostrophe") << u"raqam o’chirilgan"_s << true;
        QTest::newRow("modifier apostrophe") << u"Raqam oʻchirilgan"_s << true;
        QTest::newRow("blanks around, tab inside") << u"  number\tis inactive "_s << true;
        QTest::newRow("Cyrillic Uzbek") << u"Рақам мавжуд эмас"_s << true;
        // Contains a known phrase, yet fails because the whole message has to equal it.
        QTest::newRow("more words") << u"the number is inactive"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("none") << u"<none>"_s << false;
    }
    void inactiveNumbers() {
        QFETCH(QString, message);
        QFETCH(bool, inactive);
        QCOMPARE(isInactiveNumberFailure(smsOpt(message)), inactive);
    }

    void classification_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<SmsFailureKind>>("kind");
        using K = SmsFailureKind;
        // Typed as the optional, because a row's value must have exactly its column's type; the
        // other rows wrap their kind in std::optional for the same reason.
        const std::optional<SmsFailureKind> none;
        QTest::newRow("inactive wins over the code")
            << u"NO_CREDITS"_s << u"number is inactive"_s << std::optional(K::inactiveNumber);
        QTest::newRow("code") << u"NO_CREDITS"_s << u"<none>"_s << std::optional(K::noCredits);
        QTest::newRow("second code of a kind") << u"PROVIDER_FAILED"_s << u""_s << std::optional(K::operatorRejected);
        // Codes are case-sensitive, so this one is unknown, and there is no message to fall back
        // on.
        QTest::newRow("lower-case code, no message") << u"no_credits"_s << u"<none>"_s << none;
        // This row and the next show that the exception name alone says nothing: the same code is
        // classified once any words come with it.
        QTest::newRow("exception, empty message") << u"UnknownSMSException"_s << u""_s << none;
        QTest::newRow("exception with words")
            << u"UnknownSMSException"_s << u"something"_s << std::optional(K::providerUnavailable);
        QTest::newRow("a message test before the exception")
            << u"UnknownSMSException"_s << u"Client opted out"_s << std::optional(K::clientOptedOut);
        QTest::newRow("http failure") << u"<none>"_s << u"failed to send SMS: HTTP 503 later"_s
                                      << std::optional(K::providerUnavailable);
        QTest::newRow("http without number") << u"<none>"_s << u"failed to send SMS: HTTP later"_s << none;
        // After "ё" becomes "е" the message contains "прошел модерацию", the part listed in the
        // table.
        QTest::newRow("moderation with ё")
            << u"<none>"_s << u"Текст не прошёл модерацию"_s << std::optional(K::notModerated);
        // The unknown code "X" is passed over and the text decides.
        QTest::newRow("forbidden number") << u"X"_s << u"Number is forbidden"_s << std::optional(K::numberForbidden);
        QTest::newRow("limit") << u"<none>"_s << u"Лимит SMS исчерпан"_s << std::optional(K::noCredits);
        QTest::newRow("gateway") << u"<none>"_s << u"Gateway device is offline"_s << std::optional(K::gatewayOffline);
        QTest::newRow("account phone") << u"<none>"_s << u"Telefon raqami kerak"_s
                                       << std::optional(K::accountPhoneMissing);
        QTest::newRow("curl") << u"<none>"_s << u"cURL error 28"_s << std::optional(K::providerUnavailable);
        QTest::newRow("delivery failed") << u"<none>"_s << u"SMS delivery failed"_s
                                         << std::optional(K::operatorRejected);
        QTest::newRow("unknown text") << u"<none>"_s << u"Nimadir"_s << none;
        QTest::newRow("deadline") << u"DEADLINE_PASSED"_s << u"x"_s << std::optional(K::reminderDatePassed);
    }
    void classification() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(std::optional<SmsFailureKind>, kind);
        QCOMPARE(classifySmsFailure(smsOpt(code), smsOpt(message)), kind);
    }

    void reasonTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // The lower-case code is not recognised and no message is given, so the general line
        // remains; in the next row a message of two blanks is trimmed to the same result.
        QTest::newRow("ru nothing known") << u"ru"_s << u"no_credits"_s << u"<none>"_s << u"Не удалось отправить."_s;
        QTest::newRow("uz nothing known") << u"uz"_s << u"no_credits"_s << u"  "_s << u"Yuborib bo'lmadi."_s;
        QTest::newRow("ru inactive") << u"ru"_s << u"<none>"_s << u"Raqam faol emas."_s << u"Неактивен"_s;
        QTest::newRow("uz inactive") << u"uz"_s << u"<none>"_s << u"Raqam faol emas."_s << u"Faol emas"_s;
        QTest::newRow("ru credits") << u"ru"_s << u"NO_CREDITS"_s << u"<none>"_s << u"Недостаточно SMS-кредитов."_s;
        QTest::newRow("uz credits") << u"uz"_s << u"NO_CREDITS"_s << u"<none>"_s << u"SMS balansi yetarli emas."_s;
        // An unrecognised message comes back as it was, without the blanks and line break around
        // it.
        QTest::newRow("trimmed server text")
            << u"ru"_s << u"<none>"_s << u"  Nimadir bo'ldi \n"_s << u"Nimadir bo'ldi"_s;
        QTest::newRow("uz provider") << u"uz"_s << u"UnknownSMSException"_s << u"boom"_s
                                     << u"SMS operatori xabarni qabul qilmadi. Keyinroq qayta urinib ko'ring."_s;
    }
    void reasonTexts() {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, text);
        // Must come before the call, which picks the wording by the current language.
        l10n::setLanguage(language);
        QCOMPARE(smsFailureReasonText(smsOpt(code), smsOpt(message)), text);
    }

    // Every kind has its own text in both languages.
    void everyKindHasTwoTexts() {
        for (const QString language : {u"ru"_s, u"uz"_s}) {
            l10n::setLanguage(language);
            QSet<QString> seen;
            // Walks the enum by number, which relies on values without gaps from 0 and on
            // reminderDatePassed being last. A kind added after it would go unchecked until this
            // bound is moved.
            for (int k = 0; k <= int(SmsFailureKind::reminderDatePassed); ++k) {
                const QString text = smsFailureKindText(SmsFailureKind(k));
                QVERIFY(!text.isEmpty());
                seen.insert(text);
            }
            // The set drops duplicates, so a size equal to the number of kinds, 20, proves that no
            // two share a text.
            QCOMPARE(seen.size(), int(SmsFailureKind::reminderDatePassed) + 1);
        }
        // The loop compares texts within one language only; this shows that switching the language
        // really changes the text.
        l10n::setLanguage(u"ru"_s);
        const QString ru = smsFailureKindText(SmsFailureKind::emptyText);
        l10n::setLanguage(u"uz"_s);
        QVERIFY(ru != smsFailureKindText(SmsFailureKind::emptyText));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in this source file.
BEXLORA_TEST(SmsFailureTest)
#include "sms_failure_test.moc"
