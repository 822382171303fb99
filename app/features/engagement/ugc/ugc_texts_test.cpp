/*
 * Checks the campaign's texts against literal strings in both languages, and the mapping from
 * eligibility reasons to texts row by row. The language is shared state set through l10n, so each
 * test sets the one it needs before it compares, and ends on Uzbek.
 */
#include "features/engagement/ugc/ugc_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ugc;

class UgcTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Each pair in its language: a swapped pair shows here.
    void bothLanguages() {
        // Made before any language is set and used under both, so it also shows that the object
        // holds no language of its own.
        const UgcText t;
        l10n::setLanguage(u"ru");
        QCOMPARE(t.postSubmitTitle(), u"Видео отправлено! 🎉"_s);
        QCOMPARE(t.postSubmitBody(u"50 000"_s),
                 u"После одобрения на ваш баланс будет зачислено 50 000 UZS. Проверка занимает 1–3 рабочих дня."_s);
        QCOMPARE(t.videoNotFound(), u"Видео не найдено. Выберите файл ещё раз."_s);
        l10n::setLanguage(u"uz");
        QCOMPARE(t.programTitle(), u"Ambassador dasturi"_s);
        QCOMPARE(t.tooNewDays(3), u"Hisobingiz hali yangi — 3 kundan keyin yuborishingiz mumkin."_s);
        QCOMPARE(t.videoNotFound(), u"Video topilmadi. Faylni qaytadan tanlang."_s);
    }

    void reasons_data() {
        QTest::addColumn<QString>("reason");
        // The column has a plain integer type, so a negative number stands for the missing value;
        // reasons() turns it into nullopt.
        QTest::addColumn<qint64>("days");  // -1: none
        QTest::addColumn<QString>("text");
        QTest::newRow("too new, 3 days") << u"account_too_new"_s << qint64(3)
                                         << u"Ваш аккаунт слишком новый — отправка будет доступна через 3 дн."_s;
        // Zero days must fall back to the general text, as a missing count does, and not promise
        // "0 дн.".
        QTest::newRow("too new, 0 days") << u"account_too_new"_s << qint64(0)
                                         << u"Ваш аккаунт слишком новый — попробуйте через несколько дней."_s;
        QTest::newRow("too new, no days")
            << u"account_too_new"_s << qint64(-1) << u"Ваш аккаунт слишком новый — попробуйте через несколько дней."_s;
        QTest::newRow("pending") << u"pending_exists"_s << qint64(-1) << u"Ваше видео уже на проверке."_s;
        QTest::newRow("cooldown") << u"cooldown"_s << qint64(-1) << u"Следующее видео можно отправить через 4 дн."_s;
        QTest::newRow("no campaign") << u"no_active_campaign"_s << qint64(-1) << u"Сейчас нет активной кампании."_s;
        // An unlisted reason stays empty even when a day count comes with it.
        QTest::newRow("unknown") << u"banned"_s << qint64(2) << QString();
    }
    void reasons() {
        QFETCH(QString, reason);
        QFETCH(qint64, days);
        QFETCH(QString, text);
        l10n::setLanguage(u"ru");
        // The cooldown is 4 in every row, but only the "cooldown" row shows it, as "через 4 дн.".
        QCOMPARE(UgcText().reason(reason, days < 0 ? std::nullopt : std::optional<qint64>(days), 4), text);
        l10n::setLanguage(u"uz");
    }
};

BEXLORA_TEST(UgcTextsTest)
#include "ugc_texts_test.moc"
