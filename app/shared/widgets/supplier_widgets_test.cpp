/*
 * Checks the supplier helpers against fixed texts: the avatar's letter and marks, the payment and
 * record labels, the phone digits, the dates and the rewritten confirmation descriptions. Most
 * tests are table-driven, so a _data slot fills the rows and the slot of the same name runs once
 * for each of them. The language is state shared by the whole process: tests switch it freely, and
 * cleanup puts Uzbek back after every run. A test that compares Uzbek text without setting the
 * language relies on that.
 */
#include "shared/widgets/supplier_widgets.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class SupplierWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // QtTest calls this after each data row as well as after each test, so a row that ended in
    // Russian cannot change what the next one reads.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void avatarLetter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("none") << QString() << u"?"_s;
        QTest::newRow("blank") << u"   "_s << u"?"_s;
        QTest::newRow("trimmed") << u"  anvar"_s << u"A"_s;
        QTest::newRow("cyrillic") << u"ёлка"_s << u"Ё"_s;
        // The letter is a whole grapheme: here "e" and its combining accent are two code units,
        // and both must survive the upper-casing.
        QTest::newRow("combining mark") << u"e\u0301lbek"_s << u"E\u0301"_s;
        // The emoji is a surrogate pair, so taking a single QChar would cut it in half.
        QTest::newRow("emoji") << u"\U0001F600 Savdo"_s << u"\U0001F600"_s;
    }
    void avatarLetter() {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        // A null QString in the table stands for an absent name, since the column holds plain
        // strings; the blank row still passes a present one.
        QCOMPARE(supplierAvatarLetter(name.isNull() ? std::nullopt : std::optional<QString>(name)), letter);
    }

    // The unseen dot at the top right in the error colour; none without the mark.
    void avatarMarks() {
        // Samples one pixel inside the dot. With radius 20 that is 5 px in from the right edge and
        // 5 px down, far enough from the rim for the exact colour to be expected.
        const auto pixelAtDot = [](bool unseen) {
            SupplierAvatar avatar({u"Anvar"_s, std::nullopt, true, unseen}, 20);
            avatar.resize(avatar.sizeHint());
            QImage shot(avatar.size(), QImage::Format_ARGB32);
            // A new QImage has undefined pixels, so it is filled before the widget is drawn over
            // it.
            shot.fill(Qt::white);
            avatar.render(&shot);
            return shot.pixelColor(int(avatar.width() - 20 * 0.2 - 1), int(1 + 20 * 0.2));
        };
        QCOMPARE(pixelAtDot(true), AppColors::errorColor());
        QVERIFY(pixelAtDot(false) != AppColors::errorColor());
        SupplierAvatar verified({u"Anvar"_s, std::nullopt, true, false});
        QCOMPARE(verified.toolTip(), u"Bexlora foydalanuvchisi"_s);
        QVERIFY(SupplierAvatar({u"Anvar"_s}).toolTip().isEmpty());
        QVERIFY(supplierAvatarFetches(u"https://x/a.png"_s));
        QVERIFY(!supplierAvatarFetches(u"storage/a.png"_s));
    }

    void paymentMethods_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::newRow("naqd") << u"naqd"_s << u"Naqd"_s << u"Наличные"_s;
        QTest::newRow("cash") << u"cash"_s << u"Naqd"_s << u"Наличные"_s;
        QTest::newRow("card") << u"card"_s << u"Karta"_s << u"Карта"_s;
        QTest::newRow("terminal") << u"terminal"_s << u"Terminal"_s << u"Терминал"_s;
        QTest::newRow("bank_hisob") << u"bank_hisob"_s << u"Bank hisob"_s << u"Банковский счёт"_s;
        QTest::newRow("bank_account") << u"bank_account"_s << u"Bank hisob"_s << u"Банковский счёт"_s;
        QTest::newRow("nasiya") << u"nasiya"_s << u"Nasiya"_s << u"В долг"_s;
        // Matching is case-sensitive: "Cash" is not the code "cash", so it comes back as it is in
        // both languages.
        QTest::newRow("exact only") << u"Cash"_s << u"Cash"_s << u"Cash"_s;
        QTest::newRow("empty") << u""_s << u"—"_s << u"—"_s;
    }
    void paymentMethods() {
        QFETCH(QString, method);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        QCOMPARE(paymentMethodLabel(method), uz);
        // The label is looked up on each call, so the same code gives the Russian text straight
        // after the switch.
        l10n::setLanguage(u"ru");
        QCOMPARE(paymentMethodLabel(method), ru);
        QCOMPARE(paymentMethodLabel(std::nullopt), u"—"_s);
    }

    void localPhoneDigits_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        // Stripped to digits this is 998901234567, twelve of them, so 998 goes and 901234567 is
        // grouped 2-3-2-2.
        QTest::newRow("international") << u"+998 90 123-45-67"_s << u"90 123 45 67"_s;
        QTest::newRow("twelve digits") << u"998901234567"_s << u"90 123 45 67"_s;
        QTest::newRow("local") << u"901234567"_s << u"90 123 45 67"_s;
        QTest::newRow("short") << u"90 12"_s << u"90 12"_s;
        // Only twelve digits lose the code; the field keeps nine digits at most.
        QTest::newRow("eleven with 998") << u"99890123456"_s << u"99 890 12 34"_s;
        // No phone gives an empty text for the field, not the dash that the labels and dates use.
        QTest::newRow("none") << QString() << QString();
    }
    void localPhoneDigits() {
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        QCOMPARE(localDigits(phone.isNull() ? std::nullopt : std::optional<QString>(phone)), shown);
    }

    void dateTexts() {
        QCOMPARE(formatDateText(std::nullopt), u"—"_s);
        QCOMPARE(formatDateText(u""_s), u"—"_s);
        QCOMPARE(formatDateText(u"kecha"_s), u"kecha"_s);
        QCOMPARE(formatDateText(u"2024-03-05"_s, false), u"05.03.2024"_s);
        // Asking for the time adds none when the text holds only a date.
        QCOMPARE(formatDateText(u"2024-03-05"_s), u"05.03.2024"_s);
        // ISO text written from a local QDateTime carries no UTC offset, so the expected 14:07
        // holds in whatever time zone the test runs.
        const QDateTime local(QDate(2024, 3, 5), QTime(14, 7));
        QCOMPARE(formatDateText(local.toString(Qt::ISODate)), u"05.03.2024 14:07"_s);
        QCOMPARE(supplierTxTypeLabel(true), u"Kirim"_s);
        QCOMPARE(supplierTxTypeLabel(false), u"Chiqim"_s);
    }

    void localizedDescriptions_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("uz");
        QTest::newRow("debt") << u"Transaction confirmation #12 - debt from Shop (A)"_s
                              << u"Подтверждение транзакции №12 — Shop (A): приход"_s
                              << u"Tranzaksiya tasdig‘i #12 — Shop (A): kirim"_s;
        // The shop's name may itself contain " - "; everything after "from " belongs to it.
        QTest::newRow("repayment") << u"Transaction confirmation #7 - repayment from Nur - Savdo"_s
                                   << u"Подтверждение транзакции №7 — Nur - Savdo: расход"_s
                                   << u"Tranzaksiya tasdig‘i #7 — Nur - Savdo: chiqim"_s;
        const QString twoLines = u"Transaction confirmation #12 - debt from Shop (A)\nx"_s;
        QTest::newRow("a second line") << twoLines << twoLines << twoLines;
        // A pattern's end anchor can also match just before a final line break, so this row makes
        // sure such a text still counts as different and stays unchanged.
        const QString finalBreak = u"Transaction confirmation #12 - debt from Shop (A)\n"_s;
        QTest::newRow("a final line break") << finalBreak << finalBreak << finalBreak;
        QTest::newRow("other text") << u"Un uchun"_s << u"Un uchun"_s << u"Un uchun"_s;
    }
    void localizedDescriptions() {
        QFETCH(QString, description);
        QFETCH(QString, ru);
        QFETCH(QString, uz);
        l10n::setLanguage(u"ru");
        QCOMPARE(localizedSupplierTxDescription(description), ru);
        l10n::setLanguage(u"uz");
        QCOMPARE(localizedSupplierTxDescription(description), uz);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
BEXLORA_TEST(SupplierWidgetsTest)
#include "supplier_widgets_test.moc"
