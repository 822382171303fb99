/*
 * Checks the texts in both languages and the look of each kind of task. The first test switches
 * the language under one TasksText object; the second is driven by a table of slugs with the
 * colour and glyph expected for each.
 */
#include "features/engagement/social_tasks/social_tasks_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace socialtasks;

class SocialTasksTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Each pair in its language: a swapped pair shows here.
    void bothLanguages() {
        // Made once, before any language is set: the later checks pass only if each call looks the
        // language up again.
        const TasksText t;
        l10n::setLanguage(u"ru");
        QCOMPARE(t.submitted(), u"Задание отправлено на проверку"_s);
        QCOMPARE(t.empty(), u"Пока заданий нет"_s);
        QCOMPARE(t.defaultSteps().size(), 5);
        QCOMPARE(t.defaultSteps().last(), u"Отправьте скриншот и username"_s);
        // The language is kept outside the object, and nothing here sets it back afterwards.
        l10n::setLanguage(u"uz");
        QCOMPARE(t.submitted(), u"Vazifa ko'rib chiqilmoqda"_s);
        QCOMPARE(t.pending(), u"Ko'rib chiqilmoqda"_s);
        QCOMPARE(t.defaultSteps().first(), u"Vazifani oching (post yoki kanalga o'ting)"_s);
        QCOMPARE(t.reward(u"15 000"_s), u"+15 000 UZS"_s);
    }

    void kindsByExactSlug_data() {
        QTest::addColumn<QString>("slug");
        // The column type has to match the QFETCH below; QRgb is an unsigned int, hence uint and
        // the u suffixes.
        QTest::addColumn<uint>("color");
        QTest::addColumn<int>("icon");
        QTest::newRow("telegram") << u"telegram"_s << 0xFF229ED9u << 0xe163;
        QTest::newRow("join_channel") << u"join_channel"_s << 0xFF229ED9u << 0xe163;
        QTest::newRow("follow") << u"follow"_s << 0xFFE1306Cu << 0xe412;
        QTest::newRow("subscribe") << u"subscribe"_s << 0xFFE53935u << 0xe039;
        QTest::newRow("like_post") << u"like_post"_s << 0xFFEC407Au << 0xe87e;
        QTest::newRow("repost") << u"repost"_s << 0xFF6A1B9Au << 0xe040;
        QTest::newRow("share_to_story") << u"share_to_story"_s << 0xFF7C3AEDu << 0xe80d;
        // The capital T misses the telegram row, so the default colour and glyph are expected.
        QTest::newRow("case matters") << u"Telegram"_s << 0xFF7C3AEDu << 0xe2e6;
        QTest::newRow("empty") << QString() << 0xFF7C3AEDu << 0xe2e6;
    }
    void kindsByExactSlug() {
        QFETCH(QString, slug);
        QFETCH(uint, color);
        QFETCH(int, icon);
        QCOMPARE(socialTaskColor(slug).rgba(), color);
        // Cast because QCOMPARE wants both sides of one type and the column holds an int.
        QCOMPARE(int(socialTaskIcon(slug)), icon);
    }
};

BEXLORA_TEST(SocialTasksTextsTest)
#include "social_tasks_texts_test.moc"
