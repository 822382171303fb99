// Every route of the program's table, opened in the real main window over the demo service with
// its seeded shop, at the smallest window and a laptop's, in both languages and both themes: no
// label cut or overlapping, no amount, date or status cut, no control outside the window, no
// control, amount, date or status under the assistant's button, and a list page shows eight
// whole rows at the smallest window.
// One test per language and theme, so that they run side by side; each keeps one window for all
// its routes.
#include "app/presentation/sweep_test_support.h"

#include "features/ai_support/ai_support_controller.h"
#include "features/ai_support/ai_support_overlay.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{u"main"_s, 0, 0, 1920, 1080}})

namespace {

// A page's second look, after a step a user takes on it first (a line in the cart turns the
// point of sale into its receipt layout).
struct Step {
    QString location;
    QString name;
    std::function<bool(QWidget* page)> take;
    int times = 1;              // taken again after the answers it asked for came
    bool atEachWindow = false;  // taken again after each resize, which undoes it
};

bool sellTheFirstProduct(QWidget* page) {
    auto* search = page->findChild<QLineEdit*>(u"posSearch"_s);
    if (!search) return false;
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Return);
    return true;
}

// The warehouse's goods-receipt mode: the cart beside the table.
bool startAReceipt(QWidget* page) {
    auto* toggle = page->findChild<QAbstractButton*>(u"skladKirimToggle"_s);
    if (!toggle || !toggle->isVisible()) return false;
    toggle->click();
    return true;
}

// The sales history of every day, more rows than a month of the demo has.
bool showTheWholeHistory(QWidget* page) {
    auto* chip = page->findChild<QAbstractButton*>(u"reportPeriod-allTime"_s);
    if (!chip || !chip->isVisible()) return false;
    chip->click();
    return true;
}

// A chat opens at its newest message: its start, with the pill of who started it and when, lies
// above the view, and what a view scrolls away is not painted. The thread measures its messages
// as it builds them, so its top moves up while it is scrolled there: it is scrolled again (each
// time after the older pages came), and again after each resize, as the thread keeps its distance
// from the newest end when the window changes.
bool scrollToTheStart(QWidget* page) {
    auto* thread = page->findChild<QAbstractScrollArea*>(u"messageList"_s);
    if (!thread || !thread->isVisible()) return false;
    thread->verticalScrollBar()->setValue(thread->verticalScrollBar()->minimum());
    return true;
}

const QList<Step>& steps() {
    static const QList<Step> all{{u"/sklad"_s, u"in receipt mode"_s, startAReceipt},
                                 {u"/sales-history"_s, u"of all time"_s, showTheWholeHistory},
                                 {u"/sales"_s, u"with a line in the cart"_s, sellTheFirstProduct},
                                 {u"/sales/client/1"_s, u"with a line in the cart"_s, sellTheFirstProduct},
                                 {u"/chats/2"_s, u"scrolled to its start"_s, scrollToTheStart, 40, true},
                                 {u"/chats/3"_s, u"scrolled to its start"_s, scrollToTheStart, 40, true}};
    return all;
}

}  // namespace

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
                if (targets.isEmpty() && !sweep::unreachedRoutes().contains(pattern)) missing << pattern;
                for (const QString& location : targets) look(app, location);
            }
        }
        qInfo().noquote() << u"swept %1 pages in %2 ms"_s.arg(pages_).arg(clock.elapsed());
        const QStringList fresh = sweep::report(problems_);
        QVERIFY2(missing.isEmpty(), qPrintable(u"no location for "_s + missing.join(u", "_s)));
        QVERIFY2(fresh.isEmpty(), qPrintable(QString::number(fresh.size()) + u" problems"_s));
    }

private:
    // Opens location and checks it at both windows, then after each step taken on it.
    void look(sweep::DemoWindow& app, const QString& location) {
        app.router().go(location);
        app.settle();
        check(app, location, nullptr);
        if (location == u"/ai-support"_s) {
            app.rig.container().notifier(aiSupportPanelProvider).close();
            app.settle();
        }
        for (const Step& step : steps()) {
            if (step.location != location) continue;
            if (!take(app, step)) {
                problems_ << app.at(location).line(u"cannot take the step: "_s + step.name);
                continue;
            }
            check(app, location, &step);
        }
    }

    bool take(sweep::DemoWindow& app, const Step& step) {
        bool taken = true;
        for (int i = 0; i < step.times && taken; ++i) {
            taken = app.page() && step.take(app.page());
            app.settle();
        }
        return taken;
    }

    void check(sweep::DemoWindow& app, const QString& location, const Step* step) {
        ++pages_;
        for (const QSize size : {sweep::smallest, sweep::laptop}) {
            app.resize(size);
            if (step && step->atEachWindow) take(app, *step);
            const QString shown = app.router().location();
            sweep::Where where = app.at(shown == location ? location : location + u" -> "_s + shown);
            if (step) where.what += u" ("_s + step->name + u')';
            QWidget* page = app.page();
            // The assistant's route opens its panel over the page it leads to: the panel is
            // what it shows.
            if (location == u"/ai-support"_s) page = app.window->findChild<AiSupportPanel*>();
            if (qEnvironmentVariableIsSet("SWEEP_TRACE"))
                qInfo().noquote() << where.what << (page ? page->metaObject()->className() : "none")
                                  << (page ? page->findChildren<QWidget*>().size() : 0) << app.window->size()
                                  << (page ? page->size() : QSize());
            if (!page) {
                problems_ << where.line(u"no page"_s);
                continue;
            }
            // SWEEP_SHOTS=<a pattern>: pictures of the pages whose locations it matches.
            if (const QString shots = qEnvironmentVariable("SWEEP_SHOTS");
                !shots.isEmpty() && location.contains(QRegularExpression(shots)))
                testkit::saveScreenshot(app.window.get(),
                                        QString(u"sweep"_s + location + (step ? step->name : QString()) + u'_' +
                                                language_ + (dark_ ? u"_dark"_s : QString()))
                                                .replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"_"_s) +
                                            u"_%1x%2"_s.arg(size.width()).arg(size.height()));
            for (const QString& p : sweep::problemsOf(app.window.get(), page, size == sweep::smallest))
                problems_ << where.line(p);
            // The dialogs' layer lies above what floats over the pages: only a page can be covered.
            for (const QString& p : sweep::controlsCovered(app.window.get(), page)) problems_ << where.line(p);
            for (const QString& p : sweep::figuresCovered(app.window.get(), page)) problems_ << where.line(p);
            // The room a page has in the shell (under the demo's banner) is what the pages' own
            // tests give them.
            const QWidget* stack = page->parentWidget();
            if (stack && stack->parentWidget() && stack->parentWidget()->objectName() == u"inAppBannerHost"_s &&
                page->size() != testkit::pageSizeIn(size))
                problems_ << where.line(
                    u"the shell leaves the page %1x%2, the pages' tests assume %3x%4"_s.arg(page->width())
                        .arg(page->height())
                        .arg(testkit::pageSizeIn(size).width())
                        .arg(testkit::pageSizeIn(size).height()));
        }
    }

    QString language_;
    bool dark_;
    QStringList problems_;
    int pages_ = 0;
};

// What the sweep lets a cut text be: a name, a note, a code or a phone may end in "…"; an
// amount, a date, a time or a status may not.
class SweepTextsTest : public QObject {
    Q_OBJECT
private slots:
    void whatMustShowWhole_data() {
        QTest::addColumn<QString>("painted");
        QTest::addColumn<bool>("whole");
        const QString cut = QString(QChar(0x2026));
        QTest::newRow("an amount") << u"752 000 U"_s + cut << true;
        QTest::newRow("a signed amount") << u"-1 000 UZ"_s + cut << true;
        QTest::newRow("an amount in dollars") << u"0.36 US"_s + cut << true;
        QTest::newRow("a date and time") << u"25.12.2026 1"_s + cut << true;
        QTest::newRow("a date with its month") << u"12 dek 20"_s + cut << true;
        QTest::newRow("a count with its unit") << u"160 don"_s + cut << true;
        QTest::newRow("a status") << u"Bekor qil"_s + cut << true;
        QTest::newRow("a Russian status") << u"Ожида"_s + cut << true;
        QTest::newRow("a time after a name") << u"Chat boshlandi · Demo Do'kon · 04:"_s + cut << true;
        QTest::newRow("an amount after a name") << u"Aziz | 1 250 0"_s + cut << true;
        QTest::newRow("a name") << u"Hasan Ismoil"_s + cut << false;
        QTest::newRow("a product with a number") << u"Coca-Cola 1.5 l"_s + cut << false;
        QTest::newRow("a barcode") << u"4780000000"_s + cut << false;
        QTest::newRow("a phone") << u"+998 90 12"_s + cut << false;
        QTest::newRow("a sentence starting like a status") << u"Yangi mijoz qo'sh"_s + cut << false;
        QTest::newRow("a name after a time") << u"04:12 · Demo Do'k"_s + cut << false;
        QTest::newRow("a bare ellipsis") << cut << false;
    }
    void whatMustShowWhole() {
        QFETCH(QString, painted);
        QFETCH(bool, whole);
        QCOMPARE(sweep::mustShowWhole(painted), whole);
    }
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

BEXLORA_TEST(SweepTextsTest)
BEXLORA_TEST(PageSweepUzLight)
BEXLORA_TEST(PageSweepUzDark)
BEXLORA_TEST(PageSweepRuLight)
BEXLORA_TEST(PageSweepRuDark)
#include "page_sweep_test.moc"
