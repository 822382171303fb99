/*
 * Checks the cart hook from the warehouse's side, with a recording navigator in place of the real
 * one. The test starts the hook with a cart of two products, inspects the form arguments that were
 * pushed, then completes the push by hand and reads the hook's answer. Each data row is one way of
 * leaving the form.
 */
#include "features/kirim/kirim_sklad_hooks.h"

#include "features/kirim/data/kirim_line.h"
#include "features/sklad/sklad_hooks.h"
#include "router/navigator.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

// Stores the answer before raising done, so a raised done means out is final. The shared pointers
// are copied into the coroutine, which keeps both targets alive as long as it runs.
QCoro::Task<void> hooksKeepAnswer(QCoro::Task<std::optional<bool>> task, std::shared_ptr<std::optional<bool>> out,
                                  std::shared_ptr<bool> done) {
    *out = co_await std::move(task);
    *done = true;
}

SkladProduct hooksProduct(qint64 id, const QString& name) {
    SkladProduct p;
    p.id = id;
    p.name = name;
    p.unitShortName = u"dona"_s;
    p.lastPurchasePrice = 900;
    return p;
}

}  // namespace

class KirimSkladHooksTest : public QObject {
    Q_OBJECT
private slots:
    void theCartHookAnswersWhatTheFormLeftWith_data() {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<bool>("posted");
        QTest::newRow("posted") << QVariant(true) << true;
        QTest::newRow("closed without posting") << QVariant(false) << false;
        QTest::newRow("left by back") << QVariant() << false;
    }
    // Typed costs go to the form as the wire has them; the cart empties only after a posting.
    void theCartHookAnswersWhatTheFormLeftWith() {
        QFETCH(QVariant, left);
        QFETCH(bool, posted);
        testkit::RecordingNavigator nav;
        testkit::TestContainer tc({navigatorProvider.overrideWithInstance(nav)});
        SkladHooks hooks;
        registerKirimSkladHooks(hooks);
        QWidget screen;
        // The costs are typed text with a blank between digits and a decimal comma; the form has
        // to receive them as "1200" and "3.5".
        const QList<SkladKirimItem> cart{{hooksProduct(5, u"Cola"_s), 2, u"1 200"_s},
                                         {hooksProduct(6, u"Sok"_s), 1.5, u"3,5"_s}};
        auto out = std::make_shared<std::optional<bool>>();
        auto done = std::make_shared<bool>(false);
        QCoro::Task<void> running = hooksKeepAnswer(hooks.kirimFromCartHook(tc, &screen, cart), out, done);
        tc.settle();

        QCOMPARE(nav.calls.size(), size_t(1));
        QCOMPARE(nav.calls[0].location, u"/kirim/new"_s);
        const KirimFormArgs args = nav.calls[0].extra.value<KirimFormArgs>();
        QStringList lines;
        // Each line is flattened to "product id|quantity|cost", with 0 for a line without a
        // product, so a mismatch shows up as readable text.
        for (const KirimLine& l : args.lines)
            lines << QString::number(l.product ? l.product->id : 0) + u'|' + l.quantity + u'|' + l.cost;
        QCOMPARE(lines, (QStringList{u"5|2|1200"_s, u"6|1.5|3.5"_s}));
        QCOMPARE(args.source, u"manual"_s);
        QVERIFY(!args.openingStock);
        // The form is still open here, so the hook must not have answered yet.
        QVERIFY(!*done);

        // Completing the recorded promise stands for the user leaving the form and resumes the
        // hook.
        nav.calls[0].result->complete(left);
        tc.settle();
        QVERIFY(*done);
        QCOMPARE(*out, std::optional<bool>(posted));
    }
};

BEXLORA_TEST(KirimSkladHooksTest)
#include "kirim_sklad_hooks_test.moc"
