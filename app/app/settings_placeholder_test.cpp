// The settings page as a user sees it at a narrow and a wide window, in both languages: every
// wrapped text is whole. Its screenshots are for review (build/screenshots/settings_*.png).
#include "app/settings_placeholder.h"

#include "core/update/update_test_support.h"
#include "router/route.h"
#include "router/router_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;

// The screen is the one app_test.cpp registers for this program (1920 x 1080): the widest
// window checked here fits it.

class SettingsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        QTemporaryDir dir;
        std::vector<Override> overrides = routertest::overrides(dir.path());
        for (Override& o : updatetest::Rig::scripted()) overrides.push_back(std::move(o));
        testkit::TestContainer tc(std::move(overrides));
        nettest::finish(tc.container().read(localStorageProvider).init(), tc.clock());
        // A failed check with a long reason: the card's error takes several lines.
        UpdateState failed;
        failed.phase = UpdatePhase::error;
        failed.error = l10n::tr(u"Папка обновлений недоступна: ", u"Yangilanish papkasidan foydalanib bo'lmadi: ") +
                       u"/home/foydalanuvchi/.cache/Bexlora/Bexlora-update"_s;
        static_cast<updatetest::ScriptedUpdateService&>(tc.container().notifier(updateServiceProvider)).set(failed);

        RouteMatch match;
        match.pattern = match.path = match.location = u"/settings"_s;
        std::unique_ptr<QWidget> page(makeSettingsPlaceholderPage(tc.container(), match));
        page->resize(testkit::pageSizeIn(window));
        page->show();
        testkit::settle(50);
        auto* scroll = qobject_cast<QScrollArea*>(page.get());
        QVERIFY(scroll);
        QWidget* body = scroll->widget();
        const QStringList problems = testkit::textFitProblems(body);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(!testkit::saveScreenshot(body, u"settings_%1_%2"_s.arg(window.width()).arg(language)).isEmpty());
    }
};

BEXLORA_TEST(SettingsPageTest)
#include "settings_placeholder_test.moc"
