/*
 * Checks the settings texts in both languages, exact to the letter, by setting the l10n language
 * and comparing what the functions return. The language is shared by the whole process, so each
 * test sets the one it needs first.
 */
#include "features/settings/settings_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class SettingsTextsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and each data row, so a language set by one does
    // not leak into the next, even when a comparison fails.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void placeholders_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");  // empty: absent
        QTest::addColumn<QString>("expected");
        QTest::newRow("ru") << u"ru"_s << u"Bir"_s << u"Вы вышли из бизнеса «Bir»"_s;
        QTest::newRow("uz") << u"uz"_s << u"Bir"_s << u"Siz Bir biznesidan chiqdingiz"_s;
        QTest::newRow("ru absent") << u"ru"_s << QString() << u"Вы вышли из бизнеса «»"_s;
        QTest::newRow("ru_RU") << u"ru_RU"_s << u"Bir"_s << u"Вы вышли из бизнеса «Bir»"_s;
    }
    void placeholders() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        l10n::setLanguage(language);
        QCOMPARE(settings_texts::businessLeft(name), expected);
    }

    void everyPlaceholderIsReplaced() {
        l10n::setLanguage(u"ru");
        // A name that looks like a placeholder must come through unchanged.
        QCOMPARE(settings_texts::leaveBusinessConfirm(u"A{name}"_s),
                 u"Выйти из бизнеса «A{name}»? Вы больше не увидите его данные."_s);
        QCOMPARE(settings_texts::telegramLinkFailed(), u"Не удалось подключиться к боту. Попробуйте ещё раз."_s);
        l10n::setLanguage(u"uz");
        QCOMPARE(settings_texts::telegramLinkFailed(), u"Botga ulanishda xatolik. Qayta urinib ko'ring."_s);
    }
};

BEXLORA_TEST(SettingsTextsTest)
#include "settings_texts_test.moc"
