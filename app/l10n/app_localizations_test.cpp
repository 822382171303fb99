/*
 * Checks which locale tags and QLocale values the delegate accepts, what load() returns for them,
 * and which instance of() gives for the current language. The two table-driven tests take their
 * rows from the matching _data methods; an empty "loads" column marks a tag that has to be
 * refused.
 */
#include "l10n/app_localizations.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class AppLocalizationsTest : public QObject {
    Q_OBJECT
private slots:
    // The language is process-wide, so it is put back after every test and data row; otherwise the
    // last one set would leak into later tests.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theDelegateLoadsUzbekAndRussianOnly_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("loads");  // "ru", "uz" or "" for a failure
        QTest::newRow("ru") << u"ru"_s << u"ru"_s;
        QTest::newRow("uz") << u"uz"_s << u"uz"_s;
        QTest::newRow("with a country") << u"ru_RU"_s << u"ru"_s;
        QTest::newRow("with a script") << u"uz-Latn-UZ"_s << u"uz"_s;
        QTest::newRow("upper case") << u"RU"_s << u"ru"_s;
        QTest::newRow("English") << u"en_US"_s << QString();
        // "iw" becomes "he", which is a current code but neither of the two supported ones.
        QTest::newRow("deprecated code maps elsewhere") << u"iw"_s << QString();
        // Codes are compared whole: "rus" begins with "ru" but is still refused.
        QTest::newRow("only a prefix") << u"rus"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void theDelegateLoadsUzbekAndRussianOnly() {
        QFETCH(QString, tag);
        QFETCH(QString, loads);
        QCOMPARE(AppLocalizationsDelegate::isSupported(tag), !loads.isEmpty());
        const LocalizationsLoad loaded = AppLocalizationsDelegate::load(tag);
        if (loads.isEmpty()) {
            QVERIFY(!loaded);
            // The error has to quote the original tag, so "en_US" appears in full and an empty tag
            // shows as a pair of quotes.
            QVERIFY2(loaded.error.contains(u'"' + tag + u'"'), qPrintable(loaded.error));
            return;
        }
        QVERIFY(loaded);
        QCOMPARE(loaded.localizations->localeName(), loads);
        // The class is checked as well as the name, because widgets choose their text by the
        // instance's type.
        const bool russian = dynamic_cast<const AppLocalizationsRu*>(loaded.localizations) != nullptr;
        QCOMPARE(russian, loads == u"ru");
        QVERIFY(!AppLocalizationsDelegate::shouldReload());
    }

    void aQLocaleIsJudgedByItsLanguage() {
        // Russian as used in Kazakhstan is accepted, since the country is ignored.
        QVERIFY(AppLocalizationsDelegate::isSupported(QLocale(QLocale::Russian, QLocale::Kazakhstan)));
        QVERIFY(AppLocalizationsDelegate::isSupported(QLocale(QLocale::Uzbek)));
        QVERIFY(!AppLocalizationsDelegate::isSupported(QLocale(QLocale::English)));
        QCOMPARE(AppLocalizationsDelegate::load(QLocale(QLocale::Russian)).localizations->localeName(), u"ru"_s);
    }

    void theInstanceInEffectFollowsTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("russian");
        QTest::newRow("ru") << u"ru"_s << true;
        QTest::newRow("uz") << u"uz"_s << false;
        // An unsupported language is no failure here, unlike in load(): of() always has an
        // instance to return.
        QTest::newRow("anything else is Uzbek") << u"en"_s << false;
    }
    void theInstanceInEffectFollowsTheLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, russian);
        l10n::setLanguage(language);
        const AppLocalizations& in = AppLocalizations::of();
        // Both casts are checked, so the instance must be exactly one of the two classes.
        QCOMPARE(dynamic_cast<const AppLocalizationsRu*>(&in) != nullptr, russian);
        QCOMPARE(dynamic_cast<const AppLocalizationsUz*>(&in) != nullptr, !russian);
    }
};

BEXLORA_TEST(AppLocalizationsTest)
#include "app_localizations_test.moc"
