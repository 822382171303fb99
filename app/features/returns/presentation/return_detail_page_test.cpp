/*
 * Drives the return document page against a scripted service, a clock moved by hand and a recorded
 * navigator, and checks what it shows, what it posts and when it locks. A test sets the document
 * that the service will answer with, opens the page through DetailPageRig, works the buttons and
 * dialogs and then compares widgets, request counts and moves. settle() is used where an answer
 * may still be held back, finish() where the page should be done. Replies and changed documents
 * have to be in place before the click that leads to their request.
 */
#include "features/returns/presentation/return_detail_page.h"

#include "features/returns/presentation/return_detail_test_support.h"
#include "features/returns/returns_controller.h"
#include "features/returns/returns_texts.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace returndetailtest;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Comparing dumps checks the order of the keys along with their values.
QString detailTestDump(const Json& j) { return QString::fromStdString(j.dump()); }
// Table columns carry JSON as its text: another test of this program may declare Json's type.
QByteArray detailTestText(const Json& j) { return QByteArray::fromStdString(j.dump()); }
Json detailTestJson(const QByteArray& text) { return Json::parse(text.toStdString()); }

// What a page offers, counted from what it shows.
struct Offer {
    int refundButtons = 0;
    bool cancel = false;
    int undo = 0;
    bool linked = false;
};

// The page hides replaced content before it is deleted, so the count goes by shown widgets and the
// old buttons are left out.
Offer offerOf(const DetailPageRig& rig) {
    return {int(rig.shown(u"returnDetailRefundButton"_s).size()), rig.one(u"returnDetailCancel"_s) != nullptr,
            int(rig.shown(u"returnDetailRefundUndo"_s).size()), rig.one(u"returnDetailLinked"_s) != nullptr};
}

}  // namespace

// Each test builds its own rig, so documents, replies and navigation do not pass from one to the
// next.
class ReturnDetailPageTest : public QObject {
    Q_OBJECT
private slots:
    // The language is shared by the whole program. Without this reset the test that switches to
    // Russian would break the Uzbek texts expected elsewhere.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The actions a document offers by its kind, status, refunds, link and the user's rights.
    void whatADocumentOffers_data() {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QByteArray>("permissions");
        QTest::addColumn<int>("refundButtons");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("undo");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("chip");
        // Owners need no entries: the rows with owner set pass this empty object and still get
        // refund and cancel buttons.
        const QByteArray none = "{}";
        // The right for the document's own kind is enough to cancel it; the refund right is not
        // needed.
        QTest::newRow("a write-off: only its cancel")
            << detailTestText(writeOff()) << false << detailTestText(Json{{"manage-write-offs", true}}) << 0 << true
            << 0 << false << u"Tasdiqlangan"_s;
        // The one active refund removes the cancel button, while the refund button of the single
        // totals row stays. Several rows below are copies of this document with one thing changed.
        Json refunded = customerReturn();
        refunded["refunds"] = Json::array({refundRow(31, "50000", 1)});
        QTest::newRow("an active refund: its undo, no cancel")
            << detailTestText(refunded) << true << none << 1 << false << 1 << false << u"Tasdiqlangan"_s;
        // With its only refund cancelled there is nothing left to undo, and the document itself
        // can be cancelled again.
        Json undone = customerReturn();
        undone["refunds"] = Json::array({refundRow(31, "50000", 1, "cancelled")});
        QTest::newRow("every refund taken back: cancel again")
            << detailTestText(undone) << true << none << 1 << true << 0 << false << u"Tasdiqlangan"_s;
        // Digits are the only text accepted as an id, so the undo is left out. The refund still
        // counts as active and keeps the cancel away.
        Json oddId = refunded;
        oddId["refunds"][0]["id"] = "31/../../7";
        QTest::newRow("a refund whose id is no number: no undo")
            << detailTestText(oddId) << true << none << 1 << false << 0 << false << u"Tasdiqlangan"_s;
        // The refund in it is still active, yet gets no undo, because the document is no longer
        // posted.
        Json cancelled = refunded;
        cancelled["status"] = "cancelled";
        QTest::newRow("a cancelled document: nothing to do")
            << detailTestText(cancelled) << true << none << 0 << false << 0 << false << u"Bekor qilingan"_s;
        // The link takes away refund, undo and cancel even for an owner.
        Json linked = refunded;
        linked["linked_proposal_id"] = 4;
        QTest::newRow("a linked document: the note and its button")
            << detailTestText(linked) << true << none << 0 << false << 0 << true << u"Tasdiqlangan"_s;
        QTest::newRow("a seller who may only refund")
            << detailTestText(refunded) << false << detailTestText(Json{{"manage-return-refunds", true}}) << 1 << false
            << 1 << false << u"Tasdiqlangan"_s;
        // The permission comes as 1 instead of true and has to count as granted.
        QTest::newRow("a seller who may only cancel")
            << detailTestText(customerReturn()) << false << detailTestText(Json{{"manage-customer-returns", 1}}) << 0
            << true << 0 << false << u"Tasdiqlangan"_s;
    }
    void whatADocumentOffers() {
        QFETCH(QByteArray, doc);
        QFETCH(bool, owner);
        QFETCH(QByteArray, permissions);
        QFETCH(QString, chip);
        DetailPageRig rig(owner, detailTestJson(permissions));
        *rig.doc = detailTestJson(doc);
        rig.showPage();
        rig.finish();
        // A failed load would leave zero counts, which the row of the cancelled document expects
        // anyway; this check rules that out.
        QVERIFY(rig.page->document());
        const Offer offer = offerOf(rig);
        // QTEST compares with the column of the given name, so the expected counts are not fetched
        // above.
        QTEST(offer.refundButtons, "refundButtons");
        QTEST(offer.cancel, "cancel");
        QTEST(offer.undo, "undo");
        QTEST(offer.linked, "linked");
        QCOMPARE(rig.one<StatusChip>(u"returnDetailStatus"_s)->label(), chip);
        // The note stands once above the refund buttons, however many there are, and goes with
        // them.
        QCOMPARE(rig.shown(u"returnDetailRefundNote"_s).size(), offer.refundButtons > 0 ? 1 : 0);
        QCOMPARE(rig.shown(u"returnDetailLinkedNote"_s).size(), offer.linked ? 1 : 0);
        // value(0) gives an empty text if no label is shown, so the comparison fails instead of an
        // index being out of range.
        QCOMPARE(rig.texts(u"returnDetailKind"_s).value(0),
                 RS::kindLabel(QString::fromStdString((*rig.doc)["kind"].get<std::string>())));
        // The two sample builders share one reason and date, so these need no columns.
        QCOMPARE(rig.texts(u"returnDetailReason"_s), QStringList{u"Sabab: Qadoq ochilgan"_s});
        QCOMPARE(rig.texts(u"returnDetailDate"_s), QStringList{u"05.03.2024"_s});
    }

    // A seller without the right of the kind or refunds sees the document's number and nothing of it.
    void withoutEitherRightTheDocumentStaysHidden() {
        // The user's right is for write-offs and the document is a customer return, so neither the
        // kind nor the refund check passes.
        DetailPageRig rig(false, Json{{"manage-write-offs", true}});
        *rig.doc = customerReturn();
        rig.showPage();
        rig.finish();
        QCOMPARE(rig.texts(u"returnDetailNoPermission"_s), QStringList{u"Bu amal uchun ruxsat yo‘q"_s});
        QVERIFY(rig.shown(u"returnDetailCard"_s).isEmpty());
    }

    // How a refund row reads: its amount and code, the refund taken back, another currency.
    void aRefundRowsLines_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("in UZS") << detailTestText(refundRow(31, "50000", 1)) << u"Pulni qaytarish: 50,000.00 UZS"_s
                                << u"Naqd · 06.03.2024"_s;
        // Paid in currency 2 and credited in currency 1, so the third line appears. The numbers
        // agree: 12.5 at a rate of 12500 makes 156250.
        Json usd = refundRow(32, "12.5", 2);
        usd["payment_method"] = "card";
        usd["credit_currency_id"] = 1;
        usd["credit_currency_code"] = "UZS";
        usd["credit_amount"] = "156250";
        usd["exchange_rate"] = "12500";
        QTest::newRow("in USD against UZS")
            << detailTestText(usd) << u"Pulni qaytarish: 12.50 USD"_s
            << u"Karta · 06.03.2024\nHisobdan olinadigan summa: 156,250.00 UZS · Valyuta kursi: 12,500.00"_s;
        // "1" and 1 are the same currency, so the credit line is left out although an amount is
        // present.
        Json same = refundRow(33, "10", 1);
        same["credit_currency_id"] = "1";
        same["credit_amount"] = "10";
        QTest::newRow("credited in its own currency")
            << detailTestText(same) << u"Pulni qaytarish: 10.00 UZS"_s << u"Naqd · 06.03.2024"_s;
        // Currency 1 is found among the document's totals, which supply UZS.
        Json codeless = refundRow(34, "7", 1);
        codeless.erase("currency_code");
        codeless["payment_method"] = "bank";
        QTest::newRow("without a code: the totals row's")
            << detailTestText(codeless) << u"Pulni qaytarish: 7.00 UZS"_s << u"Bank o‘tkazmasi · 06.03.2024"_s;
        // Currency 9 is in no totals row, and the method is missing too, so both places show the
        // dash.
        Json unknown = refundRow(35, "7", 9);
        unknown.erase("currency_code");
        unknown.erase("payment_method");
        QTest::newRow("an unknown currency")
            << detailTestText(unknown) << u"Pulni qaytarish: 7.00 —"_s << u"— · 06.03.2024"_s;
        // The reversal with its date and reason comes first; the original payment stays on the
        // line below.
        QTest::newRow("taken back") << detailTestText(refundRow(36, "5000", 1, "cancelled"))
                                    << u"Pulni qaytarish: 5,000.00 UZS"_s
                                    << u"Bekor qilingan · 07.03.2024 · Xato kiritilgan\nNaqd · 06.03.2024"_s;
    }
    void aRefundRowsLines() {
        QFETCH(QByteArray, row);
        DetailPageRig rig;
        *rig.doc = customerReturn();
        (*rig.doc)["refunds"] = Json::array({detailTestJson(row)});
        rig.showPage();
        rig.finish();
        QTEST(rig.texts(u"returnDetailRefundTitle"_s).value(0), "title");
        QTEST(rig.texts(u"returnDetailRefundSubtitle"_s).value(0), "subtitle");
    }

    // An id the route cannot read, or no shop to ask: the header and its back arrow, a text, no
    // request, and the page is never busy.
    void nothingIsAskedWithoutADocumentToAskFor_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("shop");
        QTest::addColumn<QString>("text");
        const QString empty = u"Hujjatlar topilmadi"_s;
        // The route takes digits only. Signs, points, letters and blanks are not trimmed or cut
        // off, so these all end as a page without an id.
        QTest::newRow("letters") << u"abc"_s << true << empty;
        QTest::newRow("a number and letters") << u"12a"_s << true << empty;
        QTest::newRow("negative") << u"-3"_s << true << empty;
        QTest::newRow("a fraction") << u"5.0"_s << true << empty;
        QTest::newRow("a space") << u" 5"_s << true << empty;
        // The id is readable here; what is missing is the service, which leads to the other text.
        QTest::newRow("no shop") << u"5"_s << false << u"Bu amal uchun ruxsat yo‘q"_s;
    }
    void nothingIsAskedWithoutADocumentToAskFor() {
        QFETCH(QString, id);
        QFETCH(bool, shop);
        QFETCH(QString, text);
        DetailPageRig rig(true, Json::object(), shop);
        *rig.doc = customerReturn();
        // The page is built from a route match instead of through showPage(), because reading the
        // id out of the route is part of the test.
        RouteMatch match;
        match.pattern = u"/returns/doc/:id"_s;
        match.params.insert(u"id"_s, id);
        rig.place(buildReturnDetailPage(rig.container(), match));
        rig.settle();
        QVERIFY(!rig.page->isBusy());
        QVERIFY(!rig.page->progressLine()->isVisible());
        QVERIFY(rig.page->header()->backButton()->isVisible());
        // Only the start is compared: an unreadable id leaves the number out, while the row
        // without a shop still shows 5.
        QVERIFY(rig.page->header()->titleLabel()->text().startsWith(u"Qaytarish tarixi #"_s));
        QCOMPARE(rig.texts(shop ? u"returnDetailEmpty"_s : u"returnDetailNoPermission"_s), QStringList{text});
        // The service has a document ready, so a request would have succeeded; zero shows that
        // none was made.
        QCOMPARE(rig.gets(), 0);
        rig.page->header()->backButton()->click();
        // Nothing lies below the page in this rig, so leaving replaces it with the returns page
        // instead of popping.
        QCOMPARE(rig.nav.moves(), QStringList{u"replace /returns"_s});
    }

    // A refund in another currency posts the dialog's body as it is and shows the reloaded
    // document; while it runs the page is busy, keeps its buttons off and cannot be left.
    void aRefundPostsTheDialogsBodyAndReloads() {
        DetailPageRig rig;
        // With a page below, a back request would pop at once, which makes the refused one further
        // down visible in the navigator.
        rig.nav.poppable = true;
        *rig.doc = customerReturn();
        rig.showPage();
        rig.finish();
        // The first load is counted here, so that 2 at the end means exactly one reload.
        QCOMPARE(rig.gets(), 1);
        rig.one<AppButton>(u"returnDetailRefundButton"_s)->click();
        rig.settle();
        ReturnActionDialog* dialog = rig.actionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), u"Pulni qaytarish"_s);
        // Two payout currencies are offered, and the second is not the document's own. Choosing it
        // brings in the credit amount and the rate: 12.5 times 12500 is 156250.
        QCOMPARE(dialog->payoutBox()->count(), 2);
        dialog->payoutBox()->setCurrentIndex(1);
        typeInto(dialog->amountEdit(), u"12.5"_s);
        typeInto(dialog->creditField()->edit(), u"156250"_s);
        typeInto(dialog->rateField()->edit(), u"12500"_s);

        // The answer is held back for 5'000 on the service's clock, which leaves time to look at
        // the page while the change runs.
        rig.service.reply("POST", postRoute(u"/5/refunds"),
                          Reply::json(200, Json{{"data", {{"id", 40}}}}).after(5'000));
        // The new refund has to be in the document before the confirming click, since the reload
        // follows the answer directly.
        Json refunded = customerReturn();
        Json usd = refundRow(40, "12.5", 2);
        usd["credit_currency_id"] = 1;
        refunded["refunds"] = Json::array({usd});
        *rig.doc = refunded;
        dialog->confirmButton()->click();
        rig.settle();
        // The lock is set before the request goes out, but its box has to wait until the page is
        // no longer busy.
        QVERIFY(rig.page->isBusy() && rig.page->isLocked());
        QVERIFY(!rig.page->header()->backButton()->isVisible());
        QVERIFY(rig.page->progressLine()->isVisible());
        QVERIFY(!rig.page->lockBox()->isVisible());
        rig.page->handleBackRequest();
        QVERIFY(rig.nav.calls.empty());
        // The lock takes the refund buttons away altogether instead of only disabling them.
        QVERIFY(rig.shown(u"returnDetailRefundButton"_s).isEmpty());

        rig.serviceClock.advance(5'000);
        rig.finish();
        // Amounts travel as the typed text, "12.5" and not 12.50 or a number, and the keys keep
        // the dialog's order.
        QCOMPARE(detailTestDump(rig.sent(u"/5/refunds")),
                 u"{\"currency_id\":2,\"amount\":\"12.5\",\"payment_method\":\"cash\",\"credit_currency_id\":1,"
                 "\"credit_amount\":\"156250\",\"exchange_rate\":\"12500\"}"_s);
        QCOMPARE(rig.gets(), 2);
        QVERIFY(!rig.page->isLocked());
        QVERIFY(!rig.page->errorText());
        QCOMPARE(rig.texts(u"returnDetailRefundTitle"_s), QStringList{u"Pulni qaytarish: 12.50 USD"_s});
        QCOMPARE(offerOf(rig).undo, 1);
        // The same request that was ignored while busy now leaves the page.
        rig.page->handleBackRequest();
        QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
    }

    // Taking a refund back posts its reason to that refund; cancelling the document to itself.
    void theReasonFormsPostTheirReason() {
        DetailPageRig rig;
        *rig.doc = customerReturn();
        (*rig.doc)["refunds"] = Json::array({refundRow(31, "50000", 1)});
        rig.showPage();
        rig.finish();
        rig.one<QToolButton>(u"returnDetailRefundUndo"_s)->click();
        rig.settle();
        QVERIFY(rig.actionDialog() && !rig.actionDialog()->isRefund());
        QCOMPARE(rig.actionDialog()->titleLabel()->text(), u"Pul qaytarilishini bekor qilish"_s);
        // The blanks around the reason are there to be trimmed: the posted body below has none.
        typeInto(rig.actionDialog()->reasonEdit(), u"  Mijoz qaytdi  "_s);
        rig.service.reply("POST", postRoute(u"/5/refunds/31/cancel"), Reply::json(200, Json{{"data", Json::object()}}));
        (*rig.doc)["refunds"] = Json::array({refundRow(31, "50000", 1, "cancelled")});
        rig.actionDialog()->confirmButton()->click();
        rig.finish();
        QCOMPARE(detailTestDump(rig.sent(u"/5/refunds/31/cancel")), u"{\"reason\":\"Mijoz qaytdi\"}"_s);
        // The reloaded document has its only refund cancelled, so the cancel button is back and
        // can be used next.
        QCOMPARE(offerOf(rig).cancel, true);

        rig.one<AppButton>(u"returnDetailCancel"_s)->click();
        rig.settle();
        QCOMPARE(rig.actionDialog()->titleLabel()->text(), u"Qaytarishni bekor qilish"_s);
        // Closing the dialog without confirming sends nothing.
        rig.actionDialog()->findChild<AppButton*>(u"cancelButton"_s)->click();
        rig.settle();
        QVERIFY(!rig.dialog());
        QCOMPARE(rig.service.count("POST", postRoute(u"/5/cancel")), 0);
        QVERIFY(!rig.page->isBusy());
    }

    // What a change's failure leaves: the lock only without a definite answer.
    void aFailedChangeLocksOnlyWithoutADefiniteAnswer_data() {
        QTest::addColumn<int>("status");  // 0: no answer within the REST client's time-out
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("shown");
        const QString general = u"Amal bajarilmadi. Ulanishni va ruxsatlarni tekshirib, qayta urining."_s;
        // Shown for failures without a message of their own, whether or not they lock the page;
        // 403 has a separate text.
        QTest::newRow("a time-out") << 0 << QByteArray("{}") << true << general;
        QTest::newRow("503") << 503 << QByteArray("{}") << true << general;
        QTest::newRow("408") << 408 << QByteArray("{}") << true << general;
        QTest::newRow("429") << 429 << QByteArray("{}") << true << general;
        // A success status is not enough: data has to be readable, and a list in its place leaves
        // the outcome open.
        QTest::newRow("an unreadable answer") << 200 << QByteArray(R"({"data": []})") << true << general;
        // A definite refusal: the service's own message is shown and the page can be used again at
        // once.
        QTest::newRow("422 with its message")
            << 422 << QByteArray(R"({"message": "Qaytarilgan pul bor"})") << false << u"Qaytarilgan pul bor"_s;
        QTest::newRow("403") << 403 << QByteArray("{}") << false << u"Bu amal uchun ruxsat yo‘q"_s;
    }
    void aFailedChangeLocksOnlyWithoutADefiniteAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, locked);
        QFETCH(QString, shown);
        DetailPageRig rig;
        rig.nav.poppable = true;
        *rig.doc = customerReturn();
        rig.showPage();
        rig.finish();
        // Status 0 stands for a success that arrives after 600'000, later than the client waits.
        // The change may thus have been made although the page saw only a time-out.
        rig.service.reply("POST", postRoute(u"/5/cancel"),
                          status ? Reply::json(status, detailTestJson(reply))
                                 : Reply::json(200, Json{{"data", Json::object()}}).after(600'000));
        rig.one<AppButton>(u"returnDetailCancel"_s)->click();
        rig.settle();
        typeInto(rig.actionDialog()->reasonEdit(), u"Xato"_s);
        rig.actionDialog()->confirmButton()->click();
        rig.finish();
        QCOMPARE(rig.page->isLocked(), locked);
        QCOMPARE(rig.page->errorText().value_or(QString()), shown);
        QVERIFY(rig.page->errorBox()->isVisible());
        QCOMPARE(rig.page->errorBox()->message(), shown);
        // While locked, loading the document again would not settle the change, so the retry is
        // hidden.
        QCOMPARE(rig.page->errorBox()->retryButton()->isVisible(), !locked);
        QCOMPARE(rig.page->lockBox()->isVisible(), locked);
        // render() sets this text whether or not the box is visible, so it can be compared in both
        // cases.
        QCOMPARE(rig.page->lockBox()->findChild<QLabel*>(u"returnDetailLockText"_s)->text(), RS::uncertain());
        QCOMPARE(rig.one(u"returnDetailCancel"_s) != nullptr, !locked);
        QCOMPARE(rig.shown(u"returnDetailRefundButton"_s).size(), locked ? 0 : 1);
        // A failed change does not reload the document; the one request is the first load.
        QCOMPARE(rig.gets(), 1);
        QVERIFY(rig.page->header()->backButton()->isVisible());
        if (locked) {
            // The button in the lock box leaves by the same way as the back arrow, here with a
            // pop.
            rig.page->historyButton()->click();
            QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
        }
    }

    // A time-out while refunding keeps the refund undo off; a reopened page starts unlocked, but
    // the service refuses its next change before sending while the first is unresolved.
    void anUnresolvedChangeOutlivesItsPage() {
        DetailPageRig rig;
        *rig.doc = customerReturn();
        (*rig.doc)["refunds"] = Json::array({refundRow(31, "50000", 1, "cancelled"), refundRow(32, "100", 1)});
        rig.showPage();
        rig.finish();
        rig.service.reply("POST", postRoute(u"/5/refunds"),
                          Reply::json(200, Json{{"data", Json::object()}}).after(600'000));
        rig.one<AppButton>(u"returnDetailRefundButton"_s)->click();
        rig.settle();
        typeInto(rig.actionDialog()->amountEdit(), u"100"_s);
        rig.actionDialog()->confirmButton()->click();
        rig.finish();
        QVERIFY(rig.page->isLocked());
        QCOMPARE(rig.page->lockBox()->findChild<QLabel*>(u"returnDetailLockText"_s)->text(),
                 u"Natija tasdiqlanmadi. Maydonlar qulflandi; aynan shu operatsiyani qayta tekshirish uchun qayta "
                 "urining."_s);
        // Refund 31 is already cancelled, so only 32 has an undo. While locked it stays in its row
        // but is disabled.
        const QList<QToolButton*> undo = rig.shown<QToolButton>(u"returnDetailRefundUndo"_s);
        QCOMPARE(undo.size(), 1);
        QVERIFY(!undo.front()->isEnabled());
        // Called directly, past the disabled button, to show that act() itself stops before
        // opening a dialog.
        rig.page->cancelRefund((*rig.doc)["refunds"][1]);
        rig.settle();
        QVERIFY(!rig.dialog());
        // The unresolved change is held by the service and not by the page, so it survives the
        // deletion below.
        QVERIFY(rig.container().read(returnsServiceProvider)->pending());

        delete rig.page;
        rig.showPage();
        rig.finish();
        // The lock is a field of the page, and a new page starts without it.
        QVERIFY(!rig.page->isLocked());
        rig.one<QToolButton>(u"returnDetailRefundUndo"_s)->click();
        rig.settle();
        typeInto(rig.actionDialog()->reasonEdit(), u"Xato"_s);
        rig.actionDialog()->confirmButton()->click();
        rig.finish();
        // The second change never leaves the program while the first one is pending. Since it was
        // refused and not lost, the new page does not lock.
        QCOMPARE(rig.service.count("POST", postRoute(u"/5/refunds/32/cancel")), 0);
        QVERIFY(!rig.page->isLocked());
        QCOMPARE(rig.page->errorText().value_or(QString()), RS::error());
    }

    // A change confirmed after the shop changed is refused before sending, and leaves the page open.
    void aChangeOfShopWhileAskingSendsNothing() {
        DetailPageRig rig;
        *rig.doc = customerReturn();
        rig.showPage();
        rig.finish();
        rig.one<AppButton>(u"returnDetailCancel"_s)->click();
        rig.settle();
        typeInto(rig.actionDialog()->reasonEdit(), u"Xato"_s);
        // The shop changes between opening the dialog and confirming. act() still holds the
        // service it read before the dialog, and that one refuses.
        rig.selectShop(13);
        rig.actionDialog()->confirmButton()->click();
        rig.finish();
        QCOMPARE(rig.service.count("POST", postRoute(u"/5/cancel")), 0);
        // The lock set just before sending is lifted again, because a refusal leaves no doubt
        // about the outcome.
        QVERIFY(!rig.page->isLocked());
        QCOMPARE(rig.page->errorText().value_or(QString()), RS::error());
    }

    // A page closed while its change or its load runs neither crashes nor shows anything late.
    void aClosedPageHearsNothing() {
        DetailPageRig rig;
        *rig.doc = customerReturn();
        rig.showPage();
        rig.finish();
        rig.service.reply("POST", postRoute(u"/5/cancel"),
                          Reply::json(200, Json{{"data", Json::object()}}).after(5'000));
        rig.one<AppButton>(u"returnDetailCancel"_s)->click();
        rig.settle();
        typeInto(rig.actionDialog()->reasonEdit(), u"Xato"_s);
        rig.actionDialog()->confirmButton()->click();
        // settle() leaves the delayed answer outstanding, so the page is deleted in the middle of
        // its change.
        rig.settle();
        QVERIFY(rig.page->isBusy());
        delete rig.page;
        // Cleared so that nothing goes on using the deleted page through the rig.
        rig.page = nullptr;
        rig.serviceClock.advance(5'000);
        // The request counts as sent although its page is gone; the answer then reaches the
        // service alone.
        rig.tc->runUntil([&] { return rig.service.count("POST", postRoute(u"/5/cancel")) == 1; });
        rig.settle();
        QVERIFY(overlaytest::toastTexts(*rig.host).isEmpty());
        // Nothing is left pending, so the answer settled the change without the page.
        QVERIFY(!rig.container().read(returnsServiceProvider)->pending());

        rig.service.reply("GET", docRoute, Reply::json(200, Json{{"data", customerReturn()}}).after(5'000));
        rig.showPage();
        // Busy straight after opening, before the queued first load has been asked for: the
        // constructor sets the flag itself.
        QVERIFY(rig.page->isBusy());
        delete rig.page;
        rig.page = nullptr;
        rig.serviceClock.advance(5'000);
        rig.settle();
        QVERIFY(overlaytest::toastTexts(*rig.host).isEmpty());
    }

    // A failed load shows its text with a retry; a document loaded before stays.
    void aFailedLoadKeepsWhatWasShown() {
        DetailPageRig rig;
        *rig.doc = customerReturn();
        rig.showPage();
        rig.finish();
        // Replaces the answer of the next load only after the first has succeeded, so there is a
        // document to keep.
        rig.service.reply("GET", docRoute, Reply::json(422, Json{{"message", "Hujjat band"}}));
        rig.page->reload();
        rig.finish();
        QCOMPARE(rig.page->errorBox()->message(), u"Hujjat band"_s);
        QVERIFY(rig.page->errorBox()->retryButton()->isVisible());
        // The card of the earlier document stays below the error.
        QCOMPARE(rig.shown(u"returnDetailCard"_s).size(), 1);
        rig.service.reply("GET", docRoute, Reply::json(200, Json{{"data", customerReturn()}}));
        rig.page->errorBox()->retryButton()->click();
        rig.finish();
        QVERIFY(!rig.page->errorBox()->isVisible());
        // The first load, the failed reload and the retry.
        QCOMPARE(rig.gets(), 3);
    }

    // A change of language redoes every text of the page.
    void theTextsFollowTheLanguage() {
        DetailPageRig rig;
        *rig.doc = customerReturn();
        (*rig.doc)["refunds"] = Json::array({refundRow(31, "50000", 1)});
        rig.showPage();
        rig.finish();
        // The page is already loaded and gets no further call: the language event alone has to
        // rebuild its texts, those of the refund rows included.
        l10n::setLanguage(u"ru");
        rig.settle();
        QCOMPARE(rig.page->header()->titleLabel()->text(), u"История возвратов #5"_s);
        QCOMPARE(rig.texts(u"returnDetailKind"_s), QStringList{u"Возврат от клиента"_s});
        QCOMPARE(rig.texts(u"returnDetailRefundSubtitle"_s), QStringList{u"Наличные · 06.03.2024"_s});
        QCOMPARE(rig.one<StatusChip>(u"returnDetailStatus"_s)->label(), u"Проведён"_s);
    }

    // The linked request opens on top; the page reloads when it closes.
    void theLinkedRequestOpensOnTop() {
        DetailPageRig rig;
        // The pushed route closes at once with this value, which stands in for a user finishing
        // the linked request.
        rig.nav.autoResult = QVariant(true);
        *rig.doc = customerReturn();
        (*rig.doc)["linked_proposal_id"] = "4";
        rig.showPage();
        rig.finish();
        rig.one<AppButton>(u"returnDetailLinked"_s)->click();
        rig.finish();
        // The document carries the link as the text "4", and it still opens request 4.
        QCOMPARE(rig.nav.moves(), QStringList{u"push /returns/linked/4"_s});
        // The second load is the one started when the linked route closed.
        QCOMPARE(rig.gets(), 2);
    }
};

BEXLORA_TEST(ReturnDetailPageTest)
#include "return_detail_page_test.moc"
