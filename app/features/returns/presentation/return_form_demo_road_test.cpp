// The return form over the demo service, as a shop owner walks it: a sale that goes back and is
// posted, a sale to the other demo shop that only becomes a request, and a write-off from the
// product list.
#include "features/returns/presentation/return_form_page.h"

#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_form_rows_model.h"
#include "features/returns/presentation/return_form_test_support.h"
#include "features/returns/presentation/return_form_widgets.h"
#include "features/returns/presentation/return_summary.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/presentation/returns_page.h"
#include "features/returns/returns_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;
using returnformtest::returnsRoute;
using returnformtest::Rig;

namespace {
// The first row that may be chosen and is (or is not) a sale to another business.
int demoRoadRow(ReturnFormPage* page, bool linked) {
    // A flag that is missing or not a boolean counts as not linked, so asking for linked=false
    // also finds rows without the field. With no fitting row the result is -1, which the callers
    // check before they choose.
    const QList<Json>& rows = page->state()->rows();
    for (int i = 0; i < rows.size(); ++i) {
        const Json& flag = returnField(rows.at(i), "linked_business");
        if (returnSourceAvailable(rows.at(i)) && (flag.is_boolean() && flag.get<bool>()) == linked) return i;
    }
    return -1;
}

// Confirms by keyboard: the button gets the focus and Return reaches the page's keyPressEvent,
// which clicks it. The summary is checked first because the confirm button exists only together
// with it.
void demoRoadConfirm(Rig& rig) {
    QVERIFY(rig.page->summary());
    rig.page->confirmButton()->setFocus();
    rig.key(Qt::Key_Return);
    rig.finish();
}
}  // namespace

// Each slot opens its own Rig. The returns choose a row through the state, type a quantity and
// press Return twice, once for the preview and once to confirm.
class ReturnFormDemoRoadTest : public QObject {
    Q_OBJECT
private slots:
    void aSaleGoesBackAndIsPosted() {
        Rig rig(std::nullopt, true);
        ReturnFormPage* page = rig.open(u"customer_return"_s);
        rig.finish();
        const int row = demoRoadRow(page, false);
        QVERIFY(row >= 0);
        page->state()->choose(row);
        rig.settle();
        page->lineCards().at(0)->quantityField()->edit()->setFocus();
        rig.type(u"1"_s);
        // Return in a card's quantity field starts the calculation through the card's submitted
        // signal, so the preview button is not needed here.
        rig.key(Qt::Key_Return);
        rig.finish();
        // The box is null when the check passes, so the message tests it again before reading its
        // text.
        QVERIFY2(!page->errorBox(), qPrintable(page->errorBox() ? page->errorBox()->message() : QString()));
        demoRoadConfirm(rig);
        // The page pops with true when the state reports the return as posted; a plain back
        // carries no such result.
        QCOMPARE(rig.nav.calls.back().extra, QVariant(true));
    }

    // A confirm whose answer is lost: the form says only that the result is unconfirmed, and
    // the returns page that settles it names the return it waits for.
    void aReturnWhoseAnswerIsLostIsNamedWhereItWaits() {
        Rig rig(std::nullopt, true);
        ReturnFormPage* page = rig.open(u"customer_return"_s);
        rig.finish();
        const int row = demoRoadRow(page, false);
        QVERIFY(row >= 0);
        page->state()->choose(row);
        rig.settle();
        page->lineCards().at(0)->quantityField()->edit()->setFocus();
        rig.type(u"1"_s);
        rig.key(Qt::Key_Return);
        rig.finish();
        QVERIFY(page->state()->preview());
        // Taken as a copy, because party refers into it and is still read after the confirm, when
        // the state may have moved on.
        const Json shown = *page->state()->preview();
        const Json& party = returnField(returnField(shown, "counterparty"), "name");
        QVERIFY(party.is_string() && !party.get<std::string>().empty());

        // Set after the preview has been answered, so that the confirm is the request that loses
        // its answer.
        rig.service.loseAnswers("POST", returnsRoute(u""));
        // Has to be registered before the confirm logs the message; QtTest also fails the test if
        // the message does not come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        demoRoadConfirm(rig);
        // Locked and no longer busy is the combination in which the page swaps its confirm row for
        // the uncertain label.
        QVERIFY(page->state()->locked());
        QVERIFY(page->uncertainLabel()->isVisible());
        QVERIFY(!page->errorBox() || !page->errorBox()->isVisible());

        // Built over the same container as the form, which is how it can know of the return that
        // is still waiting.
        ReturnsPage returns(rig.container(), ReturnsPageArgs{}, rig.window.get());
        returns.show();
        rig.finish();
        QVERIFY(returns.pendingCard()->isVisible());
        QCOMPARE(returns.pendingWhat()->text(),
                 RS::kindLabel(u"customer_return") + u": "_s + QString::fromStdString(party.get<std::string>()));
        QVERIFY(returns.pendingSummary()->isVisible());
    }

    void aSaleToTheOtherShopBecomesARequest() {
        Rig rig(std::nullopt, true);
        ReturnFormPage* page = rig.open(u"customer_return"_s);
        rig.finish();
        const int row = demoRoadRow(page, true);
        QVERIFY(row >= 0);
        page->state()->choose(row);
        rig.settle();
        // The test chooses no invoice itself: the state must already have one by now.
        QVERIFY(page->state()->invoiceId());
        page->lineCards().at(0)->quantityField()->edit()->setFocus();
        rig.type(u"1"_s);
        rig.key(Qt::Key_Return);
        rig.finish();
        QVERIFY2(!page->errorBox(), qPrintable(page->errorBox() ? page->errorBox()->message() : QString()));
        // One post to the linked preview route here and one to the linked route after the confirm
        // show that the sale took the request path.
        QCOMPARE(rig.posts(returnsRoute(u"/linked/preview")), 1);
        demoRoadConfirm(rig);
        QCOMPARE(rig.posts(returnsRoute(u"/linked")), 1);
        QCOMPARE(rig.nav.calls.back().extra, QVariant(true));
    }

    void aWriteOffFromTheList() {
        Rig rig(std::nullopt, true);
        ReturnFormPage* page = rig.open(u"write_off"_s);
        rig.finish();
        QVERIFY(page->model()->rowCount() > 0);
        page->state()->choose(0);
        rig.settle();
        page->writeOffQuantityField()->edit()->setFocus();
        rig.type(u"1"_s);
        page->reasonEdit()->setFocus();
        rig.type(u"Muddati o'tgan"_s);
        // The reason is a multi-line field where Return starts a new line, so the preview is
        // started from its button.
        page->previewButton()->setFocus();
        rig.key(Qt::Key_Return);
        rig.finish();
        QVERIFY2(!page->errorBox(), qPrintable(page->errorBox() ? page->errorBox()->message() : QString()));
        demoRoadConfirm(rig);
        QCOMPARE(rig.nav.calls.back().extra, QVariant(true));
    }
};

BEXLORA_TEST(ReturnFormDemoRoadTest)
#include "return_form_demo_road_test.moc"
