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
};

BEXLORA_TEST(SettingsPageFitTest)
#include "settings_page_fit_test.moc"
