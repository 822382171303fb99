// Every dialog a page opens, reached the way a user reaches it: on each route of the table, each
// button and clickable card of the page is pressed in turn (and each entry of a menu a button
// drops), the first row of each list is clicked, entered, its painted actions pressed and its
// context menu's entries chosen; whatever dialog or sheet comes up is checked like a page, at the
// smallest window and a laptop's: no label cut or overlapping, no amount, date or status cut, no
// control outside the window or out of the keys' reach. Then each button of that dialog is pressed
// in turn, and a dialog it opens above (or in its place) is checked the same way. Each dialog is
// closed again (which cancels it) and the page opened afresh where a press led away. One test per
// language (in one theme) and share of the table.
#include "app/presentation/dialog_walk_test_support.h"

#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{u"main"_s, 0, 0, 1920, 1080}})

class DialogSweep : public QObject {
    Q_OBJECT
public:
    // part of parts: the share of the table's locations this test sweeps, in table order.
    DialogSweep(QString language, bool dark, int part, int parts)
        : language_(std::move(language)), dark_(dark), part_(part), parts_(parts) {}

private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void everyDialogFits() {
        QElapsedTimer clock;
        clock.start();
        sweep::DemoWindow app(language_, dark_);
        sweep::DialogWalker walker;
        walker.onDialog = [this](sweep::DemoWindow& app, OverlayDialog* top, const QString& name, const QString& press,
                                 const QString& location) { check(app, top, name, press, location); };
        const QStringList all = sweep::pageLocations();
        const qsizetype from = all.size() * part_ / parts_;
        const qsizetype to = all.size() * (part_ + 1) / parts_;
        for (qsizetype i = from; i < to; ++i) walker.sweepPage(app, all.at(i));
        QStringList seen(walker.seen().begin(), walker.seen().end());
        seen.sort();
        qInfo().noquote() << u"opened %1 dialogs (%2 presses) in %3 ms: %4"_s.arg(walker.seen().size())
                                 .arg(walker.presses())
                                 .arg(clock.elapsed())
                                 .arg(seen.join(u", "_s));
        const QStringList fresh = sweep::report(problems_);
        QVERIFY2(fresh.isEmpty(), qPrintable(QString::number(fresh.size()) + u" problems"_s));
    }

private:
    void check(sweep::DemoWindow& app, OverlayDialog* top, const QString& name, const QString& press,
               const QString& location) {
        for (const QSize size : {sweep::smallest, sweep::laptop}) {
            app.resize(size);
            if (!top) break;
            const sweep::Where where = app.at(u"dialog %1 (%2 on %3)"_s.arg(name, press, location));
            QWidget* scope = top->frame() ? top->frame() : top;
            // SWEEP_SHOTS=<a pattern>: pictures of the dialogs whose names it matches.
            if (const QString shots = qEnvironmentVariable("SWEEP_SHOTS");
                !shots.isEmpty() && name.contains(QRegularExpression(shots)))
                testkit::saveScreenshot(app.window.get(),
                                        QString(u"dialog_"_s + name + u'_' + language_)
                                                .replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"_"_s) +
                                            u"_%1x%2"_s.arg(size.width()).arg(size.height()));
            QStringList found = sweep::problemsOf(app.window.get(), scope, false);
            found << sweep::outOfKeysReach(scope);
            for (const QString& p : found) problems_ << where.line(p);
        }
        app.resize(sweep::laptop);
    }

    QString language_;
    bool dark_;
    int part_;
    int parts_;
    QStringList problems_;
};

// Each language in one theme (the other theme's colours change no size), its locations in
// thirds that run side by side.
class DialogSweepUzLight1 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepUzLight1() : DialogSweep(u"uz"_s, false, 0, 3) {}
};
class DialogSweepUzLight2 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepUzLight2() : DialogSweep(u"uz"_s, false, 1, 3) {}
};
class DialogSweepUzLight3 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepUzLight3() : DialogSweep(u"uz"_s, false, 2, 3) {}
};
class DialogSweepRuDark1 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepRuDark1() : DialogSweep(u"ru"_s, true, 0, 3) {}
};
class DialogSweepRuDark2 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepRuDark2() : DialogSweep(u"ru"_s, true, 1, 3) {}
};
class DialogSweepRuDark3 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepRuDark3() : DialogSweep(u"ru"_s, true, 2, 3) {}
};

BEXLORA_TEST(DialogSweepUzLight1)
BEXLORA_TEST(DialogSweepUzLight2)
BEXLORA_TEST(DialogSweepUzLight3)
BEXLORA_TEST(DialogSweepRuDark1)
BEXLORA_TEST(DialogSweepRuDark2)
BEXLORA_TEST(DialogSweepRuDark3)
#include "dialog_sweep_test.moc"
