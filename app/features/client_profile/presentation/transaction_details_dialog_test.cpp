/*
 * Drives the transaction details dialog through its public face: the rows it shows, the buttons it
 * offers, and the requests, toasts and printer bytes that follow a click. The tests share one
 * path: a PageRig is given canned replies for the debt's address, the shop is selected, the dialog
 * is opened from a history item, and settle() runs before the loaded content is read. Replies and
 * overrides go in before the dialog opens. Two helpers build the history item and the matching
 * server record, so a test spells out only the fields it is about.
 */
#include "features/client_profile/presentation/transaction_details_dialog.h"

#include "core/desktop/url_opener.h"
#include "core/printer/printer_settings.h"
#include "core/printer/printer_test_support.h"
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_escpos_builder.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/toast.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {
namespace detailstest {

// The amount here has no sign while the record from details() has "-25000", so a row with a minus
// can only come from the loaded record.
HistoryItem debtItem(qint64 id) {
    HistoryItem item;
    item.type = u"debt"_s;
    item.debtId = id;
    item.amount = u"25000"_s;
    item.currencyCode = u"UZS"_s;
    return item;
}

Json details(const char* description, Json extra = Json::object()) {
    Json data{{"amount", "-25000"},
              {"description", description},
              {"client_id", {{"name", "Mirzo"}, {"phone", "998901234567"}}},
              {"currency", {{"code", "UZS"}}},
              {"created_by", {{"name", "Aziz"}}},
              {"is_cancelled", false}};
    // Replaces whole top-level keys and does not merge nested objects: an extra client_id of id
    // and name drops the default phone. Keys not in the defaults, such as voice_url, are added.
    for (auto it = extra.begin(); it != extra.end(); ++it) data[it.key()] = it.value();
    return Json{{"data", data}};
}

}  // namespace detailstest
}  // namespace

class TransactionDetailsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheRecord() {
        profilepagetest::PageRig rig;
        // The reply is registered before the dialog is opened, because the record is requested
        // from this address during the load.
        rig.answer("GET", u"api/mobile/debts/31"_s, detailstest::details("Un, shakar"));
        rig.selectShop();
        TransactionDetailsDialog* dialog = openTransactionDetails(rig.window.get(), rig.container(),
                                                                  profilepagetest::clientId, detailstest::debtItem(31));
        QVERIFY(dialog);
        // body() starts as null and is set once the record has loaded, so it is read only after
        // settling.
        rig.settle();
        QVERIFY(dialog->body());
        const QStringList rows = dialog->body()->rows();
        // "-25000" with the code "UZS" becomes "-25 000 UZS": sign kept, thousands grouped, and
        // placed first.
        QCOMPARE(rows.first(), u"-25 000 UZS"_s);
        QVERIFY(rows.contains(u"Qarzdor: Mirzo"_s));
        QVERIFY(rows.contains(u"Sotuvchi: Aziz"_s));
        // The record carries no due date; the row stays, with a dash for its value.
        QVERIFY(rows.contains(u"Qaytarish sanasi: —"_s));
        // The comparison covers order as well as names. "receipt" is absent because this record
        // has no sales_calc_list_id.
        QCOMPARE(dialog->visibleButtons(),
                 (QStringList{u"cancel"_s, u"sms"_s, u"deadline"_s, u"description"_s, u"photo"_s, u"print"_s}));
    }

    void anItemWithoutItsIdOpensNothing() {
        profilepagetest::PageRig rig;
        HistoryItem item = detailstest::debtItem(31);
        item.debtId.reset();
        item.repaymentId = 4;  // a debt is opened by its debt id only
        QVERIFY(!openTransactionDetails(rig.window.get(), rig.container(), profilepagetest::clientId, item));
        // A null result alone would not show that no empty dialog was left on the host.
        QVERIFY(rig.host->dialogs().isEmpty());
    }

    void aFailedEditShowsItsMessageAndKeepsTheDetails() {
        profilepagetest::PageRig rig;
        rig.answer("GET", u"api/mobile/debts/31"_s, detailstest::details("Un, shakar"));
        const QString edit = u"api/mobile/shop/5/client/7/debt/31/update-description"_s;
        // The server refuses the edit with 422 and a message, which is expected word for word in
        // the toast below.
        rig.service.reply("POST", edit, testkit::Reply::json(422, Json{{"message", "Tavsif juda uzun"}}));
        rig.selectShop();
        TransactionDetailsDialog* dialog = openTransactionDetails(rig.window.get(), rig.container(),
                                                                  profilepagetest::clientId, detailstest::debtItem(31));
        rig.settle();
        const QStringList before = dialog->body()->rows();
        QTest::mouseClick(dialog->button(u"description"_s), Qt::LeftButton);
        rig.settle();
        auto* field = rig.window->findChild<QPlainTextEdit*>(u"descriptionEdit"_s);
        QVERIFY(field);
        // The editor opens with the description of the loaded record, not with an empty field.
        QCOMPARE(field->toPlainText(), u"Un, shakar"_s);
        // The outer spaces are deliberate: the body sent must hold "Yangi tavsif" without them.
        field->setPlainText(u"  Yangi tavsif  "_s);
        QTest::mouseClick(rig.window->findChild<AppButton*>(u"descriptionSave"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.count("POST", edit), 1);
        QCOMPARE(rig.lastBody("POST", edit)["description"].get<std::string>(), "Yangi tavsif");
        QVERIFY(rig.host->toast());
        QCOMPARE(rig.host->toast()->text(), u"Tavsif juda uzun"_s);
        // The details are on top again, so the edit dialog has closed even though the save failed.
        QCOMPARE(rig.host->topDialog()->content(), dialog);
        QCOMPARE(dialog->body()->rows(), before);
        // The one GET is the first load; a refused edit does not fetch the record again.
        QCOMPARE(rig.count("GET", u"api/mobile/debts/31"_s), 1);
    }

    void anUnreadablePhotoLeavesTheDetailsUsable() {
        profilepagetest::PageRig rig;
        rig.answer("GET", u"api/mobile/debts/31"_s, detailstest::details("Un"));
        QTemporaryDir dir;
        // The directory is new and empty, so the picked path names a file that does not exist and
        // reading it fails on any system.
        rig.pickFiles({dir.path() + u"/rasm.jpg"_s});
        rig.selectShop();
        TransactionDetailsDialog* dialog = openTransactionDetails(rig.window.get(), rig.container(),
                                                                  profilepagetest::clientId, detailstest::debtItem(31));
        rig.settle();
        QTest::mouseClick(dialog->button(u"photo"_s), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.host->toast());
        QVERIFY(rig.host->toast()->text().contains(u"rasm.jpg"_s));
        // The failed read stops the flow before any upload is sent.
        QCOMPARE(rig.count("POST", u"api/mobile/debts/31/attach-image"_s), 0);
        QCOMPARE(rig.host->dialogs().size(), 1);
        QCOMPARE(rig.host->topDialog()->content(), dialog);
        // The button must be enabled after the failure, so the user can pick another photo.
        QVERIFY(dialog->button(u"photo"_s)->isEnabled());
    }

    void aCancelledDebtOffersOnlyItsReceipt() {
        profilepagetest::PageRig rig;
        // Both fields matter: the cancelled state removes the edits and "print", while the sale id
        // is what leaves "receipt" to offer.
        rig.answer("GET", u"api/mobile/debts/31"_s,
                   detailstest::details("", Json{{"is_cancelled", true}, {"sales_calc_list_id", 9}}));
        rig.selectShop();
        TransactionDetailsDialog* dialog = openTransactionDetails(rig.window.get(), rig.container(),
                                                                  profilepagetest::clientId, detailstest::debtItem(31));
        rig.settle();
        QVERIFY(dialog->isCancelled());
        QCOMPARE(dialog->visibleButtons(), QStringList{u"receipt"_s});
    }

    // "Chek" prints the debt's receipt from its details; details a receipt cannot be read from
    // (a client without its id) are refused with a message and print nothing.
    void chekPrintsTheDebtsReceipt() {
        profilepagetest::PageRig rig;
        printertest::PrinterSink sink;
        // The sink listens on a local port, and raster output is off so the bytes can be compared
        // with those of the ESC/POS builder.
        const PrinterSettings settings = PrinterSettings{}.copyWith(
            {.kind = PrinterKind::network, .host = u"127.0.0.1"_s, .port = sink.port(), .rasterReceipt = false});
        rig.run(rig.store().setPrinterSettings(settings.toJson()));
        const Json sold = detailstest::details("Un", Json{{"id", 31},
                                                          {"base_amount", 25000},
                                                          {"client_id", {{"id", 7}, {"name", "Mirzo"}}},
                                                          {"created_by", {{"id", 2}, {"name", "Aziz"}}},
                                                          {"sales_calc_list_id", 9}});
        rig.answer("GET", u"api/mobile/debts/31"_s, sold);
        // Debt 32 keeps the default client_id, which has a name and phone but no id.
        rig.answer("GET", u"api/mobile/debts/32"_s, detailstest::details("Un", Json{{"id", 32}}));
        rig.selectShop();

        TransactionDetailsDialog* unreadable = openTransactionDetails(
            rig.window.get(), rig.container(), profilepagetest::clientId, detailstest::debtItem(32));
        rig.settle();
        QTest::mouseClick(unreadable->button(u"print"_s), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.host->toast());
        QCOMPARE(rig.host->toast()->text(), ApiFailure::genericMessage());
        // The refused debt goes first, while the sink has had no job, so zero here is conclusive.
        QCOMPARE(sink.jobs, 0);
        unreadable->closeDialog();
        rig.settle();

        TransactionDetailsDialog* dialog = openTransactionDetails(rig.window.get(), rig.container(),
                                                                  profilepagetest::clientId, detailstest::debtItem(31));
        rig.settle();
        QTest::mouseClick(dialog->button(u"print"_s), Qt::LeftButton);
        // Printing goes through a real socket, so the test waits for the sink to see the
        // connection closed; before that the received bytes could be incomplete.
        QVERIFY(rig.tc->runUntil([&] { return sink.closed == 1; }, 5000));
        // The expected bytes are built from the same JSON the dialog loaded, so the check covers
        // the whole receipt and not just a few words of it.
        QCOMPARE(sink.received,
                 ReceiptEscposBuilder::build(ReceiptData::fromDebtJson(sold), 58, receiptPrintTexts()).bytes);
        rig.settle();
        QCOMPARE(rig.host->toast()->text(), u"Chek chop etildi"_s);
        QCOMPARE(rig.host->topDialog()->content(), dialog);
    }

    // QtTest pairs this with the slot of the same name without "_data" and runs that slot once per
    // row, each time with a new rig.
    void onlyWebAddressesAreOpened_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://cdn.example.uz/voice/1.ogg" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/voice/1.ogg" << true;
        // Schemes are case-insensitive and QUrl lowercases them, so this row must pass like plain
        // https.
        QTest::newRow("upper-case scheme") << "HTTPS://cdn.example.uz/v.ogg" << true;
        QTest::newRow("a local file") << "file:///home/user/.bashrc" << false;
        // A bare path parses as a URL with no scheme at all.
        QTest::newRow("a program") << "/usr/bin/xterm" << false;
        QTest::newRow("another scheme") << "smb://host/share/v.ogg" << false;
        // The scheme is right, but without "//" the rest is only a path and the host is empty, so
        // checking the scheme alone would let it through.
        QTest::newRow("no host") << "https:voice.ogg" << false;
    }
    void onlyWebAddressesAreOpened() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        profilepagetest::PageRig rig;
        QList<QUrl> handed;
        // The override records each address instead of passing it to the system, and returns true
        // as if it had been opened.
        rig.container().addOverride(
            profileUrlOpenerProvider.overrideWithValue(ProfileUrlOpener([&handed](const QUrl& u) {
                handed << u;
                return true;
            })));
        rig.answer("GET", u"api/mobile/debts/31"_s,
                   detailstest::details("", Json{{"voice_url", address.toStdString()}}));
        rig.selectShop();
        TransactionDetailsDialog* dialog = openTransactionDetails(rig.window.get(), rig.container(),
                                                                  profilepagetest::clientId, detailstest::debtItem(31));
        rig.settle();
        // The button is there for refused addresses too; the refusal comes at the click.
        QVERIFY(dialog->body()->voiceButton());
        QTest::mouseClick(dialog->body()->voiceButton(), Qt::LeftButton);
        // There is no settle() after the click, so the address has to be handed over within the
        // click itself.
        QCOMPARE(handed.size(), opened ? 1 : 0);
        // The rule is also checked directly on the same string, so the button and isWebAddress
        // must agree on every row.
        QCOMPARE(isWebAddress(address), opened);
    }
};

// The moc include has to follow the class, since a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled after its definition.
BEXLORA_TEST(TransactionDetailsDialogTest)
#include "transaction_details_dialog_test.moc"
