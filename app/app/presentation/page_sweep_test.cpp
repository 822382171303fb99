// Every route of the program's table, opened in the real main window over the demo service with
// its seeded shop, at the smallest window and a laptop's, in both languages and both themes: no
// label cut or overlapping, no amount, date or status cut, no control outside the window, and a
// list page shows eight whole rows at the smallest window. One test per language and theme, so
// that they run side by side; each keeps one window for all its routes.
#include "app/presentation/sweep_test_support.h"

#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{u"main"_s, 0, 0, 1920, 1080}})

class PageSweep : public QObject {
    Q_OBJECT
public:
    PageSweep(QString language, bool dark) : language_(std::move(language)), dark_(dark) {}

private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void everyRouteFits() {
        const RouteTable table = appRouteTable();
        QStringList missing;
        QElapsedTimer clock;
        clock.start();
        {
            // The pages before signing in, then the onboarding's signed-in page.
            sweep::DemoWindow app(language_, dark_, false);
            for (const RouteDef& r : table.topLevel)
                if (r.pattern != u"/onboarding-quiz"_s) look(app, r.pattern);
        }
        {
            sweep::DemoWindow app(language_, dark_);
            look(app, u"/onboarding-quiz"_s);
            for (const QString& pattern : sweep::patterns(table)) {
                const QStringList targets = sweep::locationsOf(pattern);
                if (targets.isEmpty()) missing << pattern;
                for (const QString& location : targets) look(app, location);
            }
        }
        qInfo().noquote() << u"swept %1 pages in %2 ms"_s.arg(pages_).arg(clock.elapsed());
        for (const QString& p : problems_) qWarning().noquote() << p;
        QVERIFY2(missing.isEmpty(), qPrintable(u"no location for "_s + missing.join(u", "_s)));
        QVERIFY2(problems_.isEmpty(), qPrintable(QString::number(problems_.size()) + u" problems"_s));
    }

private:
    // Opens location and checks it at both windows.
    void look(sweep::DemoWindow& app, const QString& location) {
        app.router().go(location);
        app.settle();
        ++pages_;
        for (const QSize size : {sweep::smallest, sweep::laptop}) {
            app.resize(size);
            const QString shown = app.router().location();
            const sweep::Where where = app.at(shown == location ? location : location + u" -> "_s + shown);
            QWidget* page = app.page();
            if (qEnvironmentVariableIsSet("SWEEP_TRACE"))
                qInfo().noquote() << where.what << (page ? page->metaObject()->className() : "none")
                                  << (page ? page->findChildren<QWidget*>().size() : 0) << app.window->size()
                                  << (page ? page->size() : QSize());
            if (!page) {
                problems_ << where.line(u"no page"_s);
                continue;
            }
            for (const QString& p : sweep::problemsOf(app.window.get(), page, size == sweep::smallest))
                problems_ << where.line(p);
        }
    }

    QString language_;
    bool dark_;
    QStringList problems_;
    int pages_ = 0;
};

class PageSweepUzLight : public PageSweep {
    Q_OBJECT
public:
    PageSweepUzLight() : PageSweep(u"uz"_s, false) {}
};
class PageSweepUzDark : public PageSweep {
    Q_OBJECT
public:
    PageSweepUzDark() : PageSweep(u"uz"_s, true) {}
};
class PageSweepRuLight : public PageSweep {
    Q_OBJECT
public:
    PageSweepRuLight() : PageSweep(u"ru"_s, false) {}
};
class PageSweepRuDark : public PageSweep {
    Q_OBJECT
public:
    PageSweepRuDark() : PageSweep(u"ru"_s, true) {}
};

BEXLORA_TEST(PageSweepUzLight)
BEXLORA_TEST(PageSweepUzDark)
BEXLORA_TEST(PageSweepRuLight)
BEXLORA_TEST(PageSweepRuDark)
#include "page_sweep_test.moc"
