/*
 * Checks ss in both languages against whole expected sentences taken from the real table, so
 * rewording business_left, leave_business_confirm or telegram_link_failed means changing the
 * expectations here too. Each test that depends on the language sets it first.
 */
#include "features/settings/settings_strings.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace settings;

class SettingsStringsTest : public QObject {
    Q_OBJECT
private slots:
    // The language outlives a single test; QtTest runs this after each function and each data row,
    // so none leaves Russian behind.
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
        // The column holds a plain string, so an empty one stands for the absent value.
        const std::optional<QString> value = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        QCOMPARE(ss(u"business_left"_s, {{u"name"_s, value}}), expected);
    }

    void everyPlaceholderIsReplaced() {
        l10n::setLanguage(u"ru");
        // The value contains its own placeholder, which must stay: inserted text is not searched
        // again for the same name.
        QCOMPARE(ss(u"leave_business_confirm"_s, {{u"name"_s, u"A{name}"_s}}),
                 u"Выйти из бизнеса «A{name}»? Вы больше не увидите его данные."_s);
        QCOMPARE(ss(u"telegram_link_failed"_s), u"Не удалось подключиться к боту. Попробуйте ещё раз."_s);
        l10n::setLanguage(u"uz");
        QCOMPARE(ss(u"telegram_link_failed"_s), u"Botga ulanishda xatolik. Qayta urinib ko'ring."_s);
    }

    void unknownKeyComesBack() {
        // Parameters make no difference to an unknown key.
        QCOMPARE(ss(u"no_such_key"_s, {{u"name"_s, u"x"_s}}), u"no_such_key"_s);
        QCOMPARE(ss(u"Wallet"_s), u"Wallet"_s);
    }
};

BEXLORA_TEST(SettingsStringsTest)
#include "settings_strings_test.moc"
