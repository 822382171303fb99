// Every stand-in page under its real path, in the space the shell leaves a page at the smallest
// and a wide window, in both languages: the title and the note are whole. Their pictures are for
// review (build/screenshots/planned_*.png).
#include "app/app_features.h"

#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

// The screen is the one app_test.cpp registers for this program (1920 x 1080).

class PlannedPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        testkit::TestContainer tc;
        int checked = 0;
        for (const Feature& f : appFeatures()) {
            if (!f.name.startsWith(u"planned:")) continue;
            for (const QList<RouteDef>* routes : {&f.shellRoutes, &f.navigationRoutes})
                for (const RouteDef& route : *routes) {
                    RouteMatch match;
                    match.pattern = route.pattern;
                    match.path = match.location =
                        QString(route.pattern).replace(QRegularExpression(u":\\w+"_s), u"12"_s);
                    std::unique_ptr<QWidget> page(route.build(tc.container(), match));
                    page->resize(testkit::pageSizeIn(window));
                    page->show();
                    testkit::settle(20);
                    const QStringList problems = testkit::textFitProblems(page.get());
                    QVERIFY2(problems.isEmpty(), qPrintable(match.location + u":\n"_s + problems.join(u'\n')));
                    const QString name = QString(match.path).mid(1).replace(u'/', u'_');
                    QVERIFY(!testkit::saveScreenshot(page.get(),
                                                     u"planned_%1_%2_%3"_s.arg(name).arg(window.width()).arg(language))
                                 .isEmpty());
                    ++checked;
                }
        }
        QVERIFY(checked > 0);
    }
};

BEXLORA_TEST(PlannedPagesTest)
#include "planned_features_test.moc"
