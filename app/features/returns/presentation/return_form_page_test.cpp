/*
 * Checks the return form from the outside, with scripted answers in place of the service. A test
 * sets its replies on a Rig, opens the page, works it mostly by keyboard and then reads three
 * things: the widgets, the requests sent and the navigation calls. Replies have to be set before
 * the step that asks for them, and the rig has to settle before results are read. The helpers at
 * the top cover the common path of opening, choosing a source and typing a quantity.
 */
#include "features/returns/presentation/return_form_page.h"

#include "features/returns/presentation/return_form_rows_model.h"
#include "features/returns/presentation/return_form_test_support.h"
#include "features/returns/presentation/return_form_widgets.h"
#include "features/returns/presentation/return_summary.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/returns_controller.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using returnformtest::formLine;
using returnformtest::formLinkedSource;
using returnformtest::formPage;
using returnformtest::formPreview;
using returnformtest::formSource;
using returnformtest::returnsRoute;
using returnformtest::Rig;
using testkit::Reply;

namespace {
const QString formInvalid = u"Musbat miqdor kiriting (6 tagacha kasr xona)"_s;
// Expected in two places: under the invoice box when no invoice is picked, and under the reason
// when one is needed.
const QString formRequired = u"Sababni kiriting"_s;
const QString formUncertain =
    u"Natija tasdiqlanmadi. Maydonlar qulflandi; aynan shu operatsiyani qayta tekshirish uchun qayta urining."_s;

// Bodies are compared as text, so the order of the keys counts as well as the values, and so does
// the type: the quantity "2" is a string and would not match a bare 2.
QString formDump(const Json& j) { return QString::fromStdString(j.dump()); }

// A sale of two lines, 5 and 6, to Aziz.
Json formSale() { return formSource(5, "Aziz", Json::array({formLine(11, "Olma"), formLine(12, "Nok")})); }

// Chooses the row by keyboard: into the list, down to it, Enter.
void formChooseRow(Rig& rig, int row) {
    QListView* list = rig.page->list();
    // The keys below go to the list, so it takes the focus first, as it would for a user.
    list->setFocus();
    // Home makes the count start from the top wherever the current row was: for row 1 that is
    // Home, one Down, Return.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    rig.settle();
}

// Types into the quantity of a line and presses Enter there.
void formTypeQuantity(Rig& rig, int line, const QString& text, bool enter = true) {
    QLineEdit* edit = rig.page->lineCards().at(line)->quantityField()->edit();
    // The rig types into whatever has the focus, so the field must have it before the text is
    // sent.
    edit->setFocus();
    rig.type(text);
    if (enter) {
        // Enter in a quantity field asks for the preview, so with enter left on, this helper also
        // sends the request if the form is valid.
        QTest::keyClick(edit, Qt::Key_Return);
        rig.settle();
    }
}

// Opened with the sources given and the first one chosen.
void formOpenChosen(Rig& rig, Json rows, int row = 0, const QString& kind = u"customer_return"_s) {
    // Set before opening, because the page asks for its list as soon as it opens.
    rig.service.reply("GET", returnsRoute(u"/sources"), Reply::json(200, formPage(std::move(rows))));
    rig.open(kind);
    formChooseRow(rig, row);
}

// Some widgets do not exist in some forms, hence the null check. isVisible is also false when a
// parent is hidden, so a widget inside a hidden section counts as not shown.
bool formShown(QWidget* w) { return w && w->isVisible(); }
}  // namespace

// Each test that opens a page makes its own Rig, so counts of requests and navigation calls start
// from zero and no reply is left over from another test.
class ReturnFormPageTest : public QObject {
    Q_OBJECT
private slots:
    // The expected texts are in Uzbek, so the language is put back after every test, failed ones
    // included.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Two invoices on the other side: none is taken for the user; one: it is.
    void aLinkedSourcePreviewsWithItsInvoice() {
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/linked/preview"), Reply::json(200, formPreview()));
        formOpenChosen(rig, Json::array({formLinkedSource(7, {71, 72}), formLinkedSource(8, {81})}));
        ReturnFormPage* page = rig.page;
        QVERIFY(formShown(page->invoiceBox()));
        // An index of -1 means that nothing is selected; the combo box must not settle on its
        // first entry by itself.
        QCOMPARE(page->invoiceBox()->currentIndex(), -1);
        QCOMPARE(page->invoiceBox()->itemText(1), u"#72 · Baraka 72"_s);
        // A linked return offers the condition.
        QVERIFY(page->lineCards().at(0)->conditionBox());
        // The quantity is valid, so the missing invoice alone has to stop the request.
        formTypeQuantity(rig, 0, u"2"_s);
        QCOMPARE(page->invoiceError()->text(), formRequired);
        QVERIFY(page->invoiceError()->isVisible());
        QCOMPARE(rig.posts(returnsRoute(u"/linked/preview")), 0);

        page->invoiceBox()->setFocus();
        // From no selection the first Down goes to index 0 and the second to index 1, which is
        // invoice 72.
        rig.key(Qt::Key_Down);
        rig.key(Qt::Key_Down);
        QCOMPARE(page->invoiceBox()->currentIndex(), 1);
        // Back to the quantity, because Enter there starts the preview.
        page->lineCards().at(0)->quantityField()->edit()->setFocus();
        rig.key(Qt::Key_Return);
        rig.settle();
        // The invoice id stands beside the return and not inside it. The source's other line was
        // left blank and therefore does not appear in items.
        QCOMPARE(
            formDump(rig.sent(returnsRoute(u"/linked/preview"))),
            uR"({"operation":"return","invoice_id":72,"return":{"kind":"customer_return","source_id":7,"reason":"","items":[{"source_item_id":31,"quantity":"2","unit_mode":"original","condition":"sellable"}]}})"_s);
        // A linked source must use the linked route only; the plain one stays untouched.
        QCOMPARE(rig.posts(returnsRoute(u"/preview")), 0);
        QVERIFY(formShown(page->previewSection()));

        // Back to the list (nothing reloads) and the one with a single invoice.
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        rig.settle();
        // Counted before the click, so that the comparison after it shows whether going back asked
        // the service again.
        const int lists = rig.service.count("GET", returnsRoute(u"/sources"));
        QTest::mouseClick(page->changeSourceButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("GET", returnsRoute(u"/sources")), lists);
        QCOMPARE(page->model()->rowCount(), 2);
        formChooseRow(rig, 1);
        QVERIFY(!page->invoiceBox());
        // With one invoice the choice is made in the state and no box is built for it, so the id
        // is read from there.
        QCOMPARE(page->state()->invoiceId(), 81);
        // Every line starts over.
        QCOMPARE(page->lineCards().at(0)->quantityField()->text(), QString());
        formTypeQuantity(rig, 1, u"1"_s);
        QCOMPARE(formDump(rig.sent(returnsRoute(u"/linked/preview"))["invoice_id"]), u"81"_s);
    }

    // A long document's cards come after the first ones; the last leads Tab to the reason, and
    // what is typed into a late one is sent.
    void everyLineOfALongSourceGetsItsCard() {
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()));
        Json lines = Json::array();
        // Thirty lines with ids 500 to 529, enough for the cards not to be made all at once.
        for (int i = 0; i < 30; ++i) lines.push_back(formLine(500 + i, "Mahsulot " + std::to_string(i)));
        formOpenChosen(rig, Json::array({formSource(5, "Aziz", lines)}));
        ReturnFormPage* page = rig.page;
        QCOMPARE(page->lineCards().size(), 30);
        QCOMPARE(page->lineCards().at(29)->lineId(), 529);
        // Qt puts a newly made widget at the end of the tab chain, so cards added late would
        // follow the reason unless the order is set again. Tab from the last card shows that it
        // is.
        page->lineCards().at(29)->conditionBox()->setFocus();
        rig.key(Qt::Key_Tab);
        QCOMPARE(rig.focused(), page->reasonEdit());
        formTypeQuantity(rig, 27, u"2"_s);
        QCOMPARE(formDump(rig.sent(returnsRoute(u"/preview"))["items"]),
                 uR"([{"source_item_id":527,"quantity":"2","unit_mode":"original","condition":"sellable"}])"_s);
    }

    // Lines left blank go unsent; all blank: the box says so and nothing leaves.
    void blankLinesAreNotSent() {
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()));
        formOpenChosen(rig, Json::array({formSale()}));
        ReturnFormPage* page = rig.page;
        QCOMPARE(page->lineCards().size(), 2);
        page->previewButton()->setFocus();
        rig.key(Qt::Key_Return);
        rig.settle();
        QVERIFY(page->errorBox());
        QCOMPARE(page->errorBox()->message(), formInvalid);
        // There is nothing to retry: no request was made, and the same blank lines would be
        // refused again.
        QVERIFY(!page->errorBox()->retryButton());
        QCOMPARE(rig.posts(returnsRoute(u"/preview")), 0);

        // Typed into the second line, Tab to the reason, typed, Enter on the button.
        formTypeQuantity(rig, 1, u" 3 "_s, false);
        // Leaves the quantity without Enter, so nothing is sent yet; the two Tabs check the way
        // from quantity to condition to reason.
        rig.key(Qt::Key_Tab);
        QCOMPARE(rig.focused(), page->lineCards().at(1)->conditionBox());
        rig.key(Qt::Key_Tab);
        QCOMPARE(rig.focused(), page->reasonEdit());
        rig.type(u"  Qaytdi  "_s);
        page->previewButton()->setFocus();
        rig.key(Qt::Key_Return);
        rig.settle();
        QCOMPARE(
            formDump(rig.sent(returnsRoute(u"/preview"))),
            uR"({"kind":"customer_return","source_id":5,"reason":"Qaytdi","items":[{"source_item_id":12,"quantity":"3","unit_mode":"original","condition":"sellable"}]})"_s);
        // The message of the refused attempt must not outlive a successful one.
        QVERIFY(!page->errorBox());
    }

    // A quantity is a positive decimal written with a point and at most six places. A comma is
    // refused, not converted; 0.000 has a valid form but is not positive; and 0.000001 is the
    // smallest value that passes.
    void whatAQuantityMayBe_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::newRow("comma") << u"1,5"_s << false;
        QTest::newRow("zero with places") << u"0.000"_s << false;
        QTest::newRow("seven places") << u"1.0000001"_s << false;
        QTest::newRow("trailing point") << u"2."_s << false;
        QTest::newRow("the smallest") << u"0.000001"_s << true;
        QTest::newRow("a whole") << u"2"_s << true;
    }
    void whatAQuantityMayBe() {
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()));
        formOpenChosen(rig, Json::array({formSale()}));
        formTypeQuantity(rig, 0, typed);
        // A refused quantity is reported on its own line card, and no request may follow it.
        QCOMPARE(rig.page->lineCards().at(0)->error(), passes ? QString() : formInvalid);
        QCOMPARE(rig.posts(returnsRoute(u"/preview")), passes ? 1 : 0);
        // The quantity travels as the text that was typed, so 0.000001 arrives exactly so and not
        // as a rounded number.
        if (passes)
            QCOMPARE(formDump(rig.sent(returnsRoute(u"/preview"))["items"][0]["quantity"]), u"\"%1\""_s.arg(typed));
    }

    // A damaged line needs a reason; emptied, it is no longer asked for.
    void aDamagedLineAsksForAReason() {
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()));
        formOpenChosen(rig, Json::array({formSale()}));
        ReturnFormPage* page = rig.page;
        QComboBox* condition = page->lineCards().at(0)->conditionBox();
        condition->setFocus();
        // One step down from the sellable default selects the damaged condition.
        rig.key(Qt::Key_Down);
        QVERIFY(page->lineCards().at(0)->damagedNote()->isVisible());
        formTypeQuantity(rig, 0, u"1"_s);
        // The quantity is valid here; only the reason is missing, and that alone holds the request
        // back.
        QCOMPARE(page->reasonError()->text(), formRequired);
        QCOMPARE(rig.posts(returnsRoute(u"/preview")), 0);
        QLineEdit* first = page->lineCards().at(0)->quantityField()->edit();
        first->setFocus();
        // Removes the single digit typed before. The first line is still marked damaged but is now
        // blank, so it is not sent and its condition no longer calls for a reason.
        rig.key(Qt::Key_Backspace);
        formTypeQuantity(rig, 1, u"1"_s);
        // Exactly one request: the refused attempt above sent none.
        QCOMPARE(rig.posts(returnsRoute(u"/preview")), 1);
        QCOMPARE(formDump(rig.sent(returnsRoute(u"/preview"))["items"][0]["source_item_id"]), u"12"_s);
    }

    // A supplier's goods receipt that is not linked: no condition, every line sellable.
    void aSupplierReturnOffersNoCondition() {
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()));
        formOpenChosen(rig, Json::array({formSale()}), 0, u"supplier_return"_s);
        QVERIFY(!rig.page->lineCards().at(0)->conditionBox());
        // The kind goes along with the request for the list, so the service can pick the documents
        // that suit a supplier return.
        QCOMPARE(rig.query(returnsRoute(u"/sources")),
                 (QStringList{u"kind=supplier_return"_s, u"page=1"_s, u"per_page=20"_s}));
        formTypeQuantity(rig, 0, u"4"_s);
        // The condition is sent even though the form has no box for it.
        QCOMPARE(formDump(rig.sent(returnsRoute(u"/preview"))["items"][0]["condition"]), u"\"sellable\""_s);
    }

    void aRefusedPreviewKeepsTheLines() {
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/preview"),
                          Reply::json(422, Json{{"message", "Qoldiq yetarli emas"}}));
        formOpenChosen(rig, Json::array({formSale()}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        formTypeQuantity(rig, 0, u"9"_s);
        // The service's own message is shown, not a general one, and the editor stays open with
        // the 9 still in it so that it can be corrected.
        QCOMPARE(rig.page->errorBox()->message(), u"Qoldiq yetarli emas"_s);
        QVERIFY(formShown(rig.page->editor()));
        QCOMPARE(rig.page->lineCards().at(0)->quantityField()->text(), u"9"_s);
    }

    // What the write met decides whether the form may be used again.
    void whatTheWriteMetDecidesTheLock_data() {
        // The lock depends on whether the outcome of the write is known. A 422 or 409 is a clear
        // refusal, so the form stays usable. After a 408, a 429, a 500, a time-out or an
        // unreadable answer the write may or may not have taken effect, and a second one could
        // post the return twice, so the form is locked.
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("shown");
        const QString general = u"Amal bajarilmadi. Ulanishni va ruxsatlarni tekshirib, qayta urining."_s;
        QTest::newRow("422") << Reply::json(422, Json{{"message", "Hujjat yopilgan"}}) << false << u"Hujjat yopilgan"_s;
        QTest::newRow("409") << Reply::json(409, Json::object()) << false << general;
        // Unconfirmed: the unconfirmed text is the one message, no failure beside it.
        QTest::newRow("408") << Reply::json(408, Json::object()) << true << QString();
        QTest::newRow("429") << Reply::json(429, Json::object()) << true << QString();
        QTest::newRow("500") << Reply::json(500, Json::object()) << true << QString();
        // The answer itself is a success, but it is due long after the request has stopped
        // waiting, so the page never learns of it.
        QTest::newRow("time-out") << Reply::json(200, Json{{"data", {{"id", 1}}}}).after(600'000) << true << QString();
        // A status of 200 is not enough: without a readable body the write is not confirmed.
        QTest::newRow("unreadable answer") << Reply::text(200, "{\"data\":", "application/json") << true << QString();
    }
    void whatTheWriteMetDecidesTheLock() {
        QFETCH(Reply, reply);
        QFETCH(bool, locked);
        QFETCH(QString, shown);
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()));
        rig.service.reply("POST", returnsRoute(u""), reply);
        formOpenChosen(rig, Json::array({formSale()}));
        formTypeQuantity(rig, 0, u"2"_s);
        ReturnFormPage* page = rig.page;
        QVERIFY(formShown(page->summary()));
        page->confirmButton()->setFocus();
        // One pattern serves all the rows, whichever of the two prefixes is logged. It has to be
        // in place before the key press that starts the write.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^(API|Parse) error: "_s));
        rig.key(Qt::Key_Return);
        // Checked before the rig finishes, while the write is still on its way: the button must be
        // off at once, or a second Enter could send another write.
        QVERIFY(page->state()->busy());
        QVERIFY(!page->confirmButton()->isEnabled());
        rig.finish();
        // One write only, even when the answer is a failure or never comes; the page does not
        // repeat it by itself.
        QCOMPARE(rig.posts(returnsRoute(u"")), 1);
        // The state keeps the request as it was sent, and a later check of the same operation
        // depends on the two being equal.
        QCOMPARE(formDump(rig.sent(returnsRoute(u""))), formDump(*page->state()->request()));
        // For an unconfirmed write the error box may be absent or merely hidden; either will do.
        if (shown.isEmpty())
            QVERIFY(!page->errorBox() || !formShown(page->errorBox()));
        else
            QCOMPARE(page->errorBox()->message(), shown);
        QCOMPARE(page->state()->locked(), locked);
        // The two pairs of controls replace each other: confirm and edit while the form is usable,
        // the uncertain text and the way to the history once it is locked.
        QCOMPARE(formShown(page->confirmButton()), !locked);
        QCOMPARE(formShown(page->editButton()), !locked);
        QCOMPARE(formShown(page->uncertainLabel()), locked);
        QCOMPARE(formShown(page->historyButton()), locked);
        if (locked) {
            QCOMPARE(page->uncertainLabel()->text(), formUncertain);
            QCOMPARE(page->historyButton()->text(), u"Qaytarish tarixi"_s);
            QTest::mouseClick(page->historyButton(), Qt::LeftButton);
            QCOMPARE(rig.nav.calls.back().kind, u"pop"_s);
            // The page closes without a result, because a true here would tell the opener that the
            // return was posted, and that is not known.
            QVERIFY(!rig.nav.calls.back().extra.isValid());
        } else {
            // Again: a new write with a new key.
            rig.service.reply("POST", returnsRoute(u""), Reply::json(200, Json{{"data", {{"id", 9}}}}));
            QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
            rig.finish();
            // The count includes the refused first write, so 2 means that the click sent exactly
            // one more.
            QCOMPARE(rig.posts(returnsRoute(u"")), 2);
            QCOMPARE(rig.nav.calls.back().extra, QVariant(true));
        }
    }

    void aPostedReturnClosesWithTrue() {
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()));
        rig.service.reply("POST", returnsRoute(u""), Reply::json(200, Json{{"data", {{"id", 3}}}}));
        formOpenChosen(rig, Json::array({formSale()}));
        formTypeQuantity(rig, 1, u"1.5"_s);
        rig.page->confirmButton()->setFocus();
        rig.key(Qt::Key_Return);
        rig.finish();
        // A single pop and no other move. Its value, true, tells the opener that something was
        // posted.
        QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
        QCOMPARE(rig.nav.calls.back().extra, QVariant(true));
        // Once the write is confirmed the service must hold nothing pending.
        QVERIFY(!rig.container().read(returnsServiceProvider)->pending());
    }

    // From the product card: that product at once, no list, no way to another.
    void aWriteOffFromTheCardLoadsNoList() {
        Rig rig;
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()));
        // The args give the product id, its name for the heading and its unit for the quantity
        // label.
        ReturnFormPage* page = rig.open(u"write_off"_s, ReturnFormArgs{9, u"Olma qizil"_s, u"kg"_s});
        // The product is already known, so its list must not even be requested.
        QCOMPARE(rig.service.count("GET", returnsRoute(u"/writeoff-products")), 0);
        QVERIFY(formShown(page->editor()));
        QVERIFY(!page->directionCard());
        QCOMPARE(page->sourceHeading()->text(), u"Olma qizil"_s);
        QVERIFY(!page->changeSourceButton());
        QCOMPARE(page->writeOffQuantityField()->findChild<QLabel*>()->text(), u"Miqdor (kg)"_s);
        page->writeOffQuantityField()->edit()->setFocus();
        rig.key(Qt::Key_Return);
        rig.settle();
        // Both messages appear after one attempt: the check does not stop at the first missing
        // value.
        QCOMPARE(page->writeOffQuantityField()->error(), formInvalid);
        QCOMPARE(page->reasonError()->text(), formRequired);
        // No focus is set here on purpose: the 2 reaches the quantity only if the refused attempt
        // left the focus in that field.
        rig.type(u"2"_s);
        page->reasonEdit()->setFocus();
        rig.type(u"Buzilgan"_s);
        page->previewButton()->setFocus();
        rig.key(Qt::Key_Return);
        rig.settle();
        // A write-off names a product and has no source_id. The cost and the currency are sent as
        // null, not left out.
        QCOMPARE(
            formDump(rig.sent(returnsRoute(u"/preview"))),
            uR"({"kind":"write_off","reason":"Buzilgan","items":[{"product_id":9,"quantity":"2","cost_amount":null,"currency_id":null}]})"_s);
    }

    // Without the card: the products, searched; a tap takes one.
    void aWriteOffChoosesItsProduct() {
        Rig rig;
        rig.service.reply(
            "GET", returnsRoute(u"/writeoff-products"),
            Reply::json(200,
                        formPage(Json::array({Json{{"product_id", 4}, {"name", "Un"}, {"base_unit_name", "kg"}}}))));
        ReturnFormPage* page = rig.open(u"write_off"_s);
        // With a list to search, the page opens with the cursor in the search field, so typing
        // works at once.
        QCOMPARE(rig.focused(), page->searchField()->edit());
        rig.type(u" un "_s);
        rig.key(Qt::Key_Return);
        rig.settle();
        // The search text is trimmed, and the search starts at page 1.
        QCOMPARE(rig.query(returnsRoute(u"/writeoff-products")),
                 (QStringList{u"search=un"_s, u"page=1"_s, u"per_page=20"_s}));
        QCOMPARE(page->model()->rows().value(0).title, u"Un"_s);
        formChooseRow(rig, 0);
        QCOMPARE(page->sourceHeading()->text(), u"Un"_s);
        QVERIFY(page->changeSourceButton());
        QTest::mouseClick(page->changeSourceButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(formShown(page->chooser()));
    }

    // A return from a product's page lists only documents with that product.
    void aProductFiltersTheSources() {
        Rig rig;
        rig.service.reply("GET", returnsRoute(u"/sources"), Reply::json(200, formPage(Json::array())));
        // For a return the product does not open the editor as it does for a write-off; its id
        // becomes a filter on the documents.
        ReturnFormPage* page = rig.open(u"customer_return"_s, ReturnFormArgs{44, u"Olma"_s, std::nullopt});
        QCOMPARE(rig.query(returnsRoute(u"/sources")),
                 (QStringList{u"kind=customer_return"_s, u"product_id=44"_s, u"page=1"_s, u"per_page=20"_s}));
        QVERIFY(formShown(page->emptyView()));
        QCOMPARE(qobject_cast<EmptyState*>(page->emptyView())->title(), u"Qaytarish mumkin bo‘lgan sotuv yo‘q"_s);
    }

    // More rows are appended; a failed further page keeps them and offers a retry of the first.
    void moreRowsAppend() {
        Rig rig;
        Json first = Json::array(), second = Json::array();
        // Twenty rows fill a page at the 20 per page that the form asks for; the one row of the
        // second page brings the total to 21.
        for (int i = 0; i < 20; ++i) first.push_back(formSource(100 + i, "Aziz", Json::array({formLine(1, "Olma")})));
        second.push_back(formSource(200, "Vali", Json::array({formLine(1, "Olma")}), Json{{"available", false}}));
        // The answers are used in turn: page 1, page 2, then a failure for the third request.
        rig.service.sequence("GET", returnsRoute(u"/sources"),
                             {Reply::json(200, formPage(first, 3)), Reply::json(200, formPage(second, 3)),
                              Reply::json(500, Json::object())});
        ReturnFormPage* page = rig.open(u"customer_return"_s);
        QVERIFY(formShown(page->moreButton()));
        // A model reset would cost the view its selection and current row, so appended rows must
        // arrive without one.
        QSignalSpy resets(page->model(), &QAbstractItemModel::modelReset);
        QTest::mouseClick(page->moreButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->model()->rowCount(), 21);
        QCOMPARE(resets.count(), 0);
        QVERIFY(rig.query(returnsRoute(u"/sources")).contains(u"page=2"_s));
        // Unavailable: shown, not chosen.
        QVERIFY(!(page->model()->flags(page->model()->index(20)) & Qt::ItemIsEnabled));
        // Calls the state directly, past the disabled row in the view: the state has to refuse an
        // unavailable source by itself. Index 20 is the last of the 21 rows.
        page->state()->choose(20);
        QVERIFY(!page->state()->source());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        QTest::mouseClick(page->moreButton(), Qt::LeftButton);
        rig.finish();
        QCOMPARE(page->model()->rowCount(), 21);
        QVERIFY(page->errorBox());
        QVERIFY(page->errorBox()->retryButton());
        // Replaces the used-up sequence, so the retry gets an answer of its own.
        rig.service.reply("GET", returnsRoute(u"/sources"), Reply::json(200, formPage(Json::array({formSale()}))));
        QTest::mouseClick(page->errorBox()->retryButton(), Qt::LeftButton);
        rig.settle();
        // The retry starts the list over from page 1, so the 21 rows give way to the single new
        // one instead of growing to 22.
        QCOMPARE(page->model()->rowCount(), 1);
        QVERIFY(rig.query(returnsRoute(u"/sources")).contains(u"page=1"_s));
        QVERIFY(!page->errorBox());
    }

    // While a request runs: no back arrow, window back refused, nothing enabled, the line runs.
    // Closed meanwhile, the late answer changes nothing.
    void aBusyPageCannotBeLeft() {
        Rig rig;
        // The delay keeps the preview running through all the checks below; it is never answered
        // in time.
        rig.service.reply("POST", returnsRoute(u"/preview"), Reply::json(200, formPreview()).after(600'000));
        formOpenChosen(rig, Json::array({formSale()}));
        ReturnFormPage* page = rig.page;
        QVERIFY(page->header()->backButton()->isVisible());
        formTypeQuantity(rig, 0, u"1"_s);
        QVERIFY(page->state()->busy());
        QVERIFY(!page->header()->backButton()->isVisible());
        QVERIFY(page->progress()->isVisible());
        QVERIFY(!page->previewButton()->isEnabled());
        QVERIFY(!page->lineCards().at(0)->quantityField()->edit()->isEnabled());
        // Calls the handler directly, as the window's back would, because the arrow is hidden and
        // cannot be clicked.
        page->handleBackRequest();
        QVERIFY(rig.nav.calls.empty());
        // Destroys the page with its request still open, then moves the clock on until the request
        // gives up. The logged error is expected; a toast or a navigation call would mean that the
        // closed page had still reacted.
        delete page;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        rig.tc->advance(61'000);
        rig.settle();
        QVERIFY(overlaytest::toastTexts(*rig.host).isEmpty());
        QVERIFY(rig.nav.calls.empty());
    }

    // Not allowed: only the text; allowed until the shop changes: then the text too.
    void withoutTheRightOnlyTheTextShows() {
        // This user may write off goods but has no right to returns, so a customer return is
        // denied: one right does not stand in for another.
        Rig seller(Json{{"manage-write-offs", true}});
        seller.service.reply("GET", returnsRoute(u"/sources"), Reply::json(200, formPage(Json::array({formSale()}))));
        ReturnFormPage* page = seller.open(u"customer_return"_s);
        QVERIFY(page->deniedLabel()->isVisible());
        QCOMPARE(page->deniedLabel()->text(), u"Bu amal uchun ruxsat yo‘q"_s);
        QVERIFY(!page->scroll()->isVisible());
        // The right is checked before anything is loaded.
        QCOMPARE(seller.service.count("GET", returnsRoute(u"/sources")), 0);

        Rig owner;
        formOpenChosen(owner, Json::array({formSale()}));
        QVERIFY(!owner.page->deniedLabel()->isVisible());
        // The right belongs to the shop, so it is looked at again when the shop changes, and a
        // form already open with a chosen source gives way to the text.
        owner.selectShop(13);
        owner.settle();
        QVERIFY(owner.page->deniedLabel()->isVisible());
        owner.page->state()->calculate();
        owner.settle();
        QCOMPARE(owner.posts(returnsRoute(u"/preview")), 0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so moc's output has to be included after it, at the
// end of the file.
BEXLORA_TEST(ReturnFormPageTest)
#include "return_form_page_test.moc"
