// The settings page as a user sees it at a narrow and a wide window, in both languages: every
// text of the menu and of the cards the page holds is whole. Its screenshots are for review
// (build/screenshots/settings_fit_*.png).
#include "features/settings/presentation/settings_page.h"

#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class SettingsPageFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void noTextIsCutOff_data() { testkit::addWindowRows({u"security"_s, u"support"_s, u"keyboard"_s}); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        l10n::setLanguage(language);
        UiRig ui("OWNER", u"OWNER"_s, 1, false, testkit::pageSizeIn(window));
        ui.open(fromSlug(view));
        const QStringList problems = testkit::textFitProblems(ui.page);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(
            !testkit::saveScreenshot(ui.page, u"settings_fit_%1_%2_%3"_s.arg(view).arg(window.width()).arg(language))
                 .isEmpty());
    }

    // Starting with the session, the PIN lock and the print dialog are the system's own here,
    // so no text speaks of another system's.
    void textsNameOnlyThisSystem_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("language");
        for (const char* view : {"security", "notifications", "printer"})
            for (const char* language : {"uz", "ru"})
                QTest::addRow("%s %s", view, language) << QString::fromLatin1(view) << QString::fromLatin1(language);
    }
    void textsNameOnlyThisSystem() {
#if defined(Q_OS_WIN)
        QSKIP("these are Windows's own texts there");
#endif
        QFETCH(QString, view);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        UiRig ui("OWNER", u"OWNER"_s, 1, false, testkit::pageSizeIn(QSize(1280, 800)));
        ui.open(fromSlug(view));
        QStringList texts;
        for (const QLabel* label : ui.page->findChildren<QLabel*>()) texts << label->text();
        for (const QAbstractButton* button : ui.page->findChildren<QAbstractButton*>()) texts << button->text();
        QVERIFY(texts.size() > 3);
        for (const QString& text : texts) QVERIFY2(!text.contains(u"Windows"_s), qPrintable(text));
    }
};

BEXLORA_TEST(SettingsPageFitTest)
#include "settings_page_fit_test.moc"
