/*
 * Drives the real dialog with key presses and clicks against scripted service replies and a clock
 * that the test moves by hand. A test builds its own PageRig, scripts the replies, selects a shop
 * and only then opens the dialog, so no state passes between tests. Settling the rig lets pending
 * work finish before the widgets are read. Results are judged by what the seller would see and by
 * the number and body of the requests sent, since a refused amount must leave no request behind.
 */
#include "features/client_profile/presentation/transaction_dialogs.h"

#include "features/client_profile/presentation/profile_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/toast.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;

namespace {
namespace dialogtest {

// The 5 is the shop that selectShop() makes current; a save sent for another shop would not be
// counted under this path.
const QString storeDebt = u"api/mobile/debts/store/5"_s;
const QString preCalc = u"api/mobile/sms/pre-calculate"_s;

// Sets one limit of 1 000 000 for currency 1. The debt itself comes from the rig's own summary
// unless the test replaces it; the first test reads 900 000 there, which leaves room for exactly
// 100 000.
void limitedClient(profilepagetest::PageRig& rig) {
    rig.client(Json{{"debt_limits", Json::array({{{"currency_id", 1}, {"amount", 1000000}}})}});
}

// Deletes the old text first, so an empty string leaves the field blank instead of keeping a
// prefilled amount. Sending separate keys runs the field's checks and digit grouping after each
// one, as real typing does.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

}  // namespace dialogtest
}  // namespace

class TransactionDialogTest : public QObject {
    Q_OBJECT
private slots:
    void theLimitWarningBlocksOnlyWhatGoesOverIt() {
        profilepagetest::PageRig rig;
        dialogtest::limitedClient(rig);
        rig.answer("POST", dialogtest::storeDebt, Json{{"message", "ok"}});
        rig.answer("POST", dialogtest::preCalc, Json{{"data", {{"sms_disabled", true}}}});
        rig.selectShop();
        TransactionDialog* dialog = openAddDebtDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        QVERIFY(dialog);
        rig.settle();
        QVERIFY(!dialog->limitWarning()->isVisibleTo(dialog));

        // One above the room that is left: 900 000 + 100 001 = 1 000 001, against a limit of 1 000
        // 000.
        dialogtest::type(dialog->amountField(), u"100001"_s);
        rig.settle();
        QVERIFY(dialog->limitWarning()->isVisibleTo(dialog));
        QCOMPARE(dialog->limitWarningText(),
                 u"Ogohlantirish: Limitdan oshib ketdi! Joriy qarz: 900 000 UZS. Maksimal limit: 1 000 000 UZS"_s);
        // The cast is unchecked, so the warning box must keep a QLabel as its direct child;
        // wrapping it in a layout widget would break this line.
        QCOMPARE(static_cast<QLabel*>(dialog->limitWarning()->child())->text(), dialog->limitWarningText());
        QVERIFY(!dialog->submitButton()->isEnabled());
        // Return in the field does not pass through the disabled button, so this covers the other
        // way to submit: the reason appears in the error line and nothing is posted.
        QTest::keyClick(dialog->amountField(), Qt::Key_Return);
        rig.settle();
        QCOMPARE(dialog->errorLine()->text(), dialog->limitWarningText());
        QCOMPARE(rig.count("POST", dialogtest::storeDebt), 0);

        // Lands exactly on the limit, 900 000 + 100 000 = 1 000 000, which is still allowed.
        dialogtest::type(dialog->amountField(), u"100000"_s);
        rig.settle();
        QCOMPARE(dialog->amountField()->text(), u"100 000"_s);
        QVERIFY(!dialog->limitWarning()->isVisibleTo(dialog));
        QVERIFY(dialog->submitButton()->isEnabled());
        QCOMPARE(dialog->totalLine()->text(), u"Umumiy qarz miqdori: 1 000 000 UZS"_s);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.count("POST", dialogtest::storeDebt), 1);
        const Json body = rig.lastBody("POST", dialogtest::storeDebt);
        // The body carries a plain number: the grouping space shown in the field must be gone by
        // the time the amount is sent.
        QCOMPARE(body["base_amount"].get<double>(), 100000.0);
        QCOMPARE(body["currency_id"].get<qint64>(), 1);
        // A successful save closes the dialog, so its pointer is not used from here on.
        QVERIFY(rig.host->dialogs().isEmpty());
        QVERIFY(rig.host->toast());
        QCOMPARE(rig.host->toast()->text(), u"So'rov muvofaqqiyatli bajarildi."_s);
    }

    void aDebtAlreadyOverTheLimitWarnsAtOnce() {
        profilepagetest::PageRig rig;
        dialogtest::limitedClient(rig);
        rig.summary("-1200000", "1200000", "0");
        rig.selectShop();
        TransactionDialog* dialog = openAddDebtDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        rig.settle();
        // The amount field has not been touched: 1 200 000 owed is already above 1 000 000, so the
        // check has to run when the summary arrives and not only when the text changes.
        QVERIFY(dialog->limitWarning()->isVisibleTo(dialog));
        QVERIFY(dialog->limitWarningText().contains(u"1 200 000 UZS"_s));
        QVERIFY(!dialog->submitButton()->isEnabled());
    }

    void theRepaymentOpensWithTheWholeDebt() {
        profilepagetest::PageRig rig;
        rig.summary("-150000", "150000", "0");
        rig.selectShop();
        TransactionDialog* dialog = openRepaymentDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        rig.settle();
        QCOMPARE(dialog->amountField()->text(), u"150 000"_s);
        QCOMPARE(dialog->titleText(), u"Kirim"_s);
        // What the seller types replaces the whole debt rather than running on from its digits.
        dialog->amountField()->setFocus();
        // Unlike type(), this neither selects nor deletes anything, so "2 000" can only come out
        // if the dialog itself left the prefilled amount selected.
        QTest::keyClicks(dialog->amountField(), u"2000"_s);
        QCOMPARE(dialog->amountField()->text(), u"2 000"_s);

        // A given amount wins over the debt, and a debt to close names itself in the title.
        TransactionDialog* closing = openRepaymentDialog(rig.window.get(), rig.container(), profilepagetest::clientId,
                                                         RepaymentOptions{40000.0, 1, 31});
        rig.settle();
        QCOMPARE(closing->amountField()->text(), u"40 000"_s);
        QCOMPARE(closing->titleText(), u"Qarzni yopish"_s);
        // A given amount is selected just like the prefilled debt, so the first key replaces it
        // too.
        QVERIFY(closing->amountField()->hasSelectedText());
    }

    void textTypedBeforeTheDebtIsKnownIsKept() {
        profilepagetest::PageRig rig;
        // The reply is held back for 1000 ms, which leaves a gap in which the dialog is open but
        // the debt is still unknown.
        rig.service.reply(
            "GET", u"api/mobile/clients/7/summary"_s,
            testkit::Reply::json(200, Json{{"data", {{"left_balance", "-150000"}, {"currency_code", "UZS"}}}})
                .after(1000));
        rig.selectShop();
        TransactionDialog* dialog = openRepaymentDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        QTest::keyClicks(dialog->amountField(), u"5000"_s);
        // Moves past the 1000 ms delay so that the summary arrives after the typing. Its 150 000
        // would now be the prefill, and it must not overwrite the 5 000.
        rig.advance(1500);
        rig.settle();
        QCOMPARE(dialog->amountField()->text(), u"5 000"_s);
    }

    void quickTypingSendsOnePreCalculation() {
        profilepagetest::PageRig rig;
        rig.answer("POST", dialogtest::preCalc,
                   Json{{"data", {{"sms_disabled", false}, {"preview_text", "Qarz: 12 345"}, {"sms_limit", 2}}}});
        rig.selectShop();
        TransactionDialog* dialog = openAddDebtDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        rig.settle();
        dialog->amountField()->setFocus();
        // Five keys make five changes of the text, and each must restart the wait instead of
        // queuing a request of its own.
        QTest::keyClicks(dialog->amountField(), u"12345"_s);
        // Checks both sides of the 500 ms wait: nothing after 499 ms, and the request after one
        // more.
        rig.advance(499);
        QCOMPARE(rig.count("POST", dialogtest::preCalc), 0);
        rig.advance(1);
        rig.settle();
        QCOMPARE(rig.count("POST", dialogtest::preCalc), 1);
        // The request takes the amount as it stands when the wait ends, not one of the prefixes
        // such as 1 or 123.
        QCOMPARE(rig.lastBody("POST", dialogtest::preCalc)["amount"].get<qint64>(), 12345);
        QCOMPARE(rig.lastBody("POST", dialogtest::preCalc)["template_type"].get<std::string>(), "debt_created");
        QVERIFY(dialog->smsPreview()->isVisibleTo(dialog));
        QCOMPARE(dialog->smsPreviewText(), u"Qarz: 12 345\nBu chiqim uchun 2 ta SMS, sms limitingizdan yechiladi"_s);

        // Clearing the field hides the preview at once, without a request.
        dialog->amountField()->clear();
        // Twice the length of the wait, so a request wrongly started by the clearing would have
        // been counted by now.
        rig.advance(1000);
        QVERIFY(!dialog->smsPreview()->isVisibleTo(dialog));
        QCOMPARE(rig.count("POST", dialogtest::preCalc), 1);
    }

    void closingWithinTheDebounceSendsNothing() {
        profilepagetest::PageRig rig;
        rig.answer("POST", dialogtest::preCalc, Json{{"data", {{"sms_disabled", false}}}});
        rig.selectShop();
        TransactionDialog* dialog = openAddDebtDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        rig.settle();
        dialog->amountField()->setFocus();
        QTest::keyClicks(dialog->amountField(), u"12345"_s);
        // Stops inside the 500 ms wait, so the request is still pending when the dialog is
        // cancelled.
        rig.advance(300);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.host->dialogs().isEmpty());
        // Runs far beyond the 200 ms that were left, which shows that the pending request went
        // away with the dialog.
        rig.advance(2000);
        QCOMPARE(rig.count("POST", dialogtest::preCalc), 0);
    }

    // Qt Test pairs this table with rejectedAmounts() by the _data suffix, and QFETCH finds the
    // columns by name and type, so renaming either side alone breaks the pair. A lone point holds
    // no digits and counts as an empty field. Zero gets a different message for a repayment than
    // for a debt.
    void rejectedAmounts_data() {
        QTest::addColumn<bool>("isDebt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("debt, empty") << true << ""
                                     << "Bu maydon to'ldirilishi shart.";
        QTest::newRow("debt, zero") << true << "0"
                                    << "Bu maydon to'ldirilishi shart.";
        QTest::newRow("debt, lone point") << true << "."
                                          << "Bu maydon to'ldirilishi shart.";
        QTest::newRow("repayment, zero") << false << "0"
                                         << "Qarzni kamaytirish uchun pul mablag' kiriting!";
    }
    void rejectedAmounts() {
        QFETCH(bool, isDebt);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        profilepagetest::PageRig rig;
        // With nothing owed, neither an old debt nor a prefilled repayment can influence which
        // error appears.
        rig.summary("0", "0", "0");
        rig.selectShop();
        TransactionDialog* dialog =
            isDebt ? openAddDebtDialog(rig.window.get(), rig.container(), profilepagetest::clientId)
                   : openRepaymentDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        rig.settle();
        dialogtest::type(dialog->amountField(), typed);
        // Called directly, so the result does not depend on whether the button is enabled for this
        // amount.
        dialog->submit();
        rig.settle();
        QCOMPARE(dialog->errorLine()->text(), error);
        // The two store paths are added up so that one check covers both kinds of dialog.
        QCOMPARE(
            rig.count("POST", u"api/mobile/debts/store/5"_s) + rig.count("POST", u"api/mobile/repayments/store/5"_s),
            0);
    }

    // "1e308" typed or pasted stays as entered and is refused with its reason, never saved as 1308.
    void anAmountThatIsNoNumberIsRefusedNotStripped() {
        profilepagetest::PageRig rig;
        rig.summary("0", "0", "0");
        rig.selectShop();
        TransactionDialog* dialog = openAddDebtDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        rig.settle();
        dialogtest::type(dialog->amountField(), u"1e308"_s);
        QCOMPARE(dialog->amountField()->text(), u"1e308"_s);
        // The reason is already visible while typing, before any attempt to submit.
        QVERIFY(dialog->errorLine()->isVisibleTo(dialog));
        QCOMPARE(dialog->errorLine()->text(), u"Faqat raqamlar va bitta kasr belgisi kiriting"_s);
        dialog->amountField()->selectAll();
        // insert() replaces the selection in a single change, so the text arrives whole instead of
        // key by key and has to meet the same check.
        dialog->amountField()->insert(u"1e308"_s);  // a paste
        QCOMPARE(dialog->amountField()->text(), u"1e308"_s);
        dialog->submit();
        rig.settle();
        QCOMPARE(dialog->errorLine()->text(), u"Faqat raqamlar va bitta kasr belgisi kiriting"_s);

        // Forty digits pass the check on characters and fail the one on length, which allows 15
        // before the decimal mark. A double is exact for whole numbers up to 2^53, about 9.0e15,
        // so 15 digits still fit without rounding.
        dialogtest::type(dialog->amountField(), QString(40, u'1'));
        dialog->submit();
        rig.settle();
        QCOMPARE(dialog->errorLine()->text(), u"Son juda katta: verguldan oldin ko'pi bilan 15 ta raqam"_s);
        QCOMPARE(rig.count("POST", dialogtest::storeDebt), 0);
        // Waits well past the 500 ms pause: an amount that was refused must not ask for an SMS
        // preview either.
        rig.advance(2000);
        QCOMPARE(rig.count("POST", dialogtest::preCalc), 0);
    }

    // The file is gone before it is sent: its thumbnail fails, the toast names it, and the
    // record is still saved without it.
    void anUnreadablePhotoLeavesTheDialogUsable() {
        profilepagetest::PageRig rig;
        rig.summary("0", "0", "0");
        rig.answer("POST", dialogtest::storeDebt, Json{{"message", "ok"}});
        QTemporaryDir dir;
        // The directory exists but the file is never created, so reading it fails on every
        // platform without changing permissions.
        const QString missing = dir.path() + u"/chek.jpg"_s;
        rig.pickFiles({missing});
        rig.selectShop();
        TransactionDialog* dialog = openAddDebtDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        rig.settle();
        QTest::mouseClick(dialog->photoButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(dialog->imageDrafts().size(), 1);
        QVERIFY(dialog->imageDrafts().first().failed);
        QVERIFY(rig.host->toast());
        QVERIFY(rig.host->toast()->text().contains(u"chek.jpg"_s));
        // The failure comes from reading the file, before any upload request is made.
        QCOMPARE(rig.count("POST", u"api/mobile/images/upload"_s), 0);
        QCOMPARE(rig.host->dialogs().size(), 1);
        QVERIFY(dialog->photoButton()->isEnabled());

        dialogtest::type(dialog->amountField(), u"5000"_s);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.count("POST", dialogtest::storeDebt), 1);
        // With no uploaded image the key is left out of the body altogether, not sent as an empty
        // list.
        QVERIFY(!rig.lastBody("POST", dialogtest::storeDebt).contains("image_ids"));
        QVERIFY(rig.host->dialogs().isEmpty());
    }

    void aFailedSaveKeepsWhatWasTyped() {
        profilepagetest::PageRig rig;
        // Long enough to take several lines under the SMS preview.
        const QString refusal =
            u"Summa noto'g'ri: bu mijoz uchun belgilangan chegaradan oshib ketdi, "
            u"avval eski qarzlarni yoping yoki chegarani o'zgartiring"_s;
        rig.summary("0", "0", "0");
        // The service refuses with status 422, and the message in its body is what the error line
        // must show word for word.
        rig.service.reply("POST", dialogtest::storeDebt,
                          testkit::Reply::json(422, Json{{"message", refusal.toStdString()}}));
        rig.answer("POST", dialogtest::preCalc,
                   Json{{"data",
                         {{"sms_disabled", false},
                          {"preview_text",
                           "Hurmatli mijoz, sizga 5 000 UZS qarz yozildi. Jami qarzingiz: 5 000 UZS. "
                           "Qarzni o'z vaqtida to'lashingizni so'raymiz. Savollar bo'lsa, do'konga "
                           "qo'ng'iroq qiling. Rahmat!"},
                          {"money_charged", true},
                          {"cash_amount", "150"}}}});
        rig.selectShop();
        rig.window->resize(1024, 640);  // the smallest window: the error line is below the fold
        TransactionDialog* dialog = openAddDebtDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
        rig.settle();
        dialogtest::type(dialog->amountField(), u"5000"_s);
        // Lets the preview arrive before saving, so the body has already grown and pushes the
        // error line further down.
        rig.advance(500);
        rig.settle();
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(dialog->errorLine()->text(), refusal);
        // Scrolled into view: the seller sees why nothing was saved.
        QWidget* viewport = dialog->findChild<QScrollArea*>()->viewport();
        // The label's rectangle is mapped into viewport coordinates and must fit completely, so a
        // refusal with only its first line in view fails the test.
        QVERIFY(viewport->rect().contains(
            QRect(dialog->errorLine()->mapTo(viewport, QPoint(0, 0)), dialog->errorLine()->size())));
        QCOMPARE(dialog->amountField()->text(), u"5 000"_s);
        // The saving state must be lifted after a failure as well, or the seller could not try
        // again with the text that was kept.
        QVERIFY(!dialog->isSaving());
        QVERIFY(dialog->submitButton()->isEnabled());
        QCOMPARE(rig.host->dialogs().size(), 1);
    }
};

// A class with Q_OBJECT in a .cpp file needs the .moc include below; without it the meta-object
// code is missing and the link fails.
BEXLORA_TEST(TransactionDialogTest)
#include "transaction_dialogs_test.moc"
