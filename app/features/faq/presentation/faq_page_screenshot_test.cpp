/*
 * Saves two pictures of the page in Russian, from scripted replies: first with entry 2 open, then
 * with the list narrowed by a search. The replies are scripted before the page is built, and Qt
 * events are processed before each picture so that the layout is up to date.
 */
#include "features/faq/presentation/faq_page.h"

#include "core/state/container.h"
#include "features/faq/faq_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace faqtest;
using namespace faq;

class FaqPageScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void page() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        // A failed QVERIFY returns from the function at once; the guard still puts the language
        // back.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        Rig rig;
        rig.signIn();
        rig.scriptList(Json{faqJson(1, "Как добавить клиента?", "A", 12),
                            faqJson(2, "Как распечатать чек на принтере, подключённом по сети или через USB?", "A", 3),
                            faqJson(3, "Можно ли работать без интернета?", "A", 0)});
        rig.scriptDetails();
        widgettest::HostFixture host({1280, 800});
        auto* page = host.setContent(new FaqPage(rig.container(), 2));
        rig.settle();
        QCoreApplication::processEvents();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), u"faq_page"_s).isEmpty());
        // Only the first question contains this word, so one row remains, while the pane still
        // shows entry 2.
        page->search()->setText(u"клиент"_s);
        QCoreApplication::processEvents();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), u"faq_page_search"_s).isEmpty());
    }
};

BEXLORA_TEST(FaqPageScreenshotTest)
#include "faq_page_screenshot_test.moc"
