/*
 * Drives the linked return page against a scripted service and checks what it shows, what it posts
 * and when it closes. A test sets the reply with answer() or service.reply(), opens the page,
 * clicks through the real buttons and dialogs, and then compares labels, request bodies, request
 * counts and navigator moves. Replies have to be set before the step that asks for them, and a
 * later answer() stands for the request's new state on reload. Delayed replies wait for
 * serviceClock to advance, which lets a test look at the page while a request is still running.
 */
#include "features/returns/presentation/linked_return_page.h"

#include "features/returns/presentation/linked_return_test_support.h"
#include "features/returns/presentation/return_widgets.h"
#include "shared/widgets/app_button.h"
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
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using linkedreturntest::actionRoute;
using linkedreturntest::LinkedPageRig;
using linkedreturntest::linkedRequest;
using linkedreturntest::proposeRoute;
using linkedreturntest::requestRoute;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The page has no flag for this: render() gives the header an empty handler while busy, and the
// button's visibility is what the user sees of it.
bool linkedBackShown(LinkedReturnPage* page) { return page->header()->backButton()->isVisible(); }

// Only visible chips count, as a widget inside a hidden body may still be found by name. An empty
// string means that no status is shown.
QString linkedStatusText(LinkedReturnPage* page) {
    for (StatusChip* chip : page->findChildren<StatusChip*>(u"linkedStatus"_s))
        if (chip->isVisible()) return chip->label();
    return {};
}

QString linkedLabel(LinkedReturnPage* page, const QString& name) {
    for (QLabel* label : page->findChildren<QLabel*>(name))
        if (label->isVisible()) return label->text();
    return {};
}

// Returns every visible match instead of the first, for names that the card uses more than once,
// such as the side shown for the request and for each mapping preview.
QStringList linkedLabels(LinkedReturnPage* page, const QString& name) {
    QStringList out;
    for (QLabel* label : page->findChildren<QLabel*>(name))
        if (label->isVisible()) out << label->text();
    return out;
}

// A request whose withdraw is listed: the viewing shop sent it.
Json linkedOwnRequest() {
    Json r = linkedRequest("pending", Json::array({"withdraw"}));
    // 12 is the shop the rig works for, as the posted paths show, so the initiator and the viewer
    // are the same here.
    r["initiating_shop_id"] = 12;
    r["own_kind"] = "supplier_return";
    return r;
}

// An accepted return of UZS and USD that may be refunded in either.
Json linkedAcceptedTwoCurrencies() {
    Json r = linkedRequest("accepted", Json::array({"propose_reversal", "propose_refund"}));
    // The order of the rows matters: the page adds its refund buttons in this order, UZS before
    // USD, and the tests pick buttons by position.
    r["snapshot"]["totals"] = Json::array({Json{{"currency_id", 1}, {"currency_code", "UZS"}, {"amount", "30000"}},
                                           Json{{"currency_id", 2}, {"currency_code", "USD"}, {"amount", "12.5"}}});
    return r;
}

}  // namespace

// Qt Test runs each private slot as a test, and once per row where a slot of the same name ending
// in _data exists. Each test builds its own rig, so the language is the state that has to be reset
// between them.
class LinkedReturnPageTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and every data row. The expected texts are Uzbek, so a test that
    // switches the language would break the ones after it without this.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // A button shows only for a listed action the user's rights allow: the return's own kind for
    // a return, the refund right for everything about money.
    void theButtonsFollowTheListAndTheRights_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("shown");
        const QStringList decide{u"mapping"_s, u"accept"_s, u"reject"_s};
        QTest::newRow("none listed") << true << QStringList() << u"return"_s << QStringList() << QStringList();
        // The owner has an empty list of rights and still gets all three buttons, in the page's
        // order of mapping, accept and reject.
        QTest::newRow("owner") << true << QStringList() << u"return"_s << decide
                               << QStringList{u"linkedMapping"_s, u"linked_accept"_s, u"linked_reject"_s};
        // The return is a customer return for this shop, so the right for supplier returns opens
        // nothing although "accept" is listed.
        QTest::newRow("seller of the other kind") << false << QStringList{u"manage-supplier-returns"_s} << u"return"_s
                                                  << QStringList{u"accept"_s} << QStringList();
        QTest::newRow("seller of the kind") << false << QStringList{u"manage-customer-returns"_s} << u"return"_s
                                            << QStringList{u"accept"_s} << QStringList{u"linked_accept"_s};
        // The same list gives an owner three buttons. Here the operation is about money, so
        // requiredRight() asks for the refund right and the customer return right does not count.
        QTest::newRow("refund request, return right")
            << false << QStringList{u"manage-customer-returns"_s} << u"refund"_s << decide << QStringList();
        // The reverse case: the refund right alone is enough to answer a money request, without
        // any right for the return's kind.
        QTest::newRow("refund reversal, refund right")
            << false << QStringList{u"manage-return-refunds"_s} << u"refund_reversal"_s << QStringList{u"reject"_s}
            << QStringList{u"linked_reject"_s};
        // Both actions are listed on a plain return, but only the name "propose_refund" contains
        // "refund". The reversal follows the return's kind and stays, the refund button goes.
        QTest::newRow("a refund proposal needs the refund right")
            << false << QStringList{u"manage-customer-returns"_s} << u"return"_s
            << QStringList{u"propose_reversal"_s, u"propose_refund"_s} << QStringList{u"linkedReverse"_s};
    }
    void theButtonsFollowTheListAndTheRights() {
        QFETCH(bool, owner);
        QFETCH(QStringList, rights);
        QFETCH(QString, operation);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, shown);
        // Only granted rights become keys; a right that a row does not name is absent from the
        // object, not set to false.
        Json permissions = Json::object();
        for (const QString& r : rights) permissions[r.toStdString()] = true;
        LinkedPageRig rig(owner, permissions);
        Json actions = Json::array();
        for (const QString& a : listed) actions.push_back(a.toStdString());
        Json request = linkedRequest("pending", actions);
        request["operation"] = operation.toStdString();
        rig.answer(request);
        rig.open();
        QCOMPARE(rig.buttonNames(), shown);
    }

    // Which kind the request is for this shop, and which side its snapshot shows.
    void theOwnKind_data() {
        QTest::addColumn<QString>("ownKind");  // empty: not sent
        QTest::addColumn<int>("initiator");
        QTest::addColumn<QString>("snapshotKind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("side");
        // Shop 13 sent a supplier return, which is a customer return seen from shop 12. The
        // snapshot keeps the sender's kind, so it differs from the own kind and the side shown is
        // the counterpart's.
        QTest::newRow("the other shop's, no own kind")
            << QString() << 13 << u"supplier_return"_s << u"customer_return"_s << u"Qarshi tomon biznesi"_s;
        QTest::newRow("the other shop's customer return")
            << QString() << 13 << u"customer_return"_s << u"supplier_return"_s << u"Qarshi tomon biznesi"_s;
        // For a request this shop sent itself the kind is not turned round, so snapshot and own
        // kind agree and the side is this business.
        QTest::newRow("this shop's") << QString() << 12 << u"supplier_return"_s << u"supplier_return"_s
                                     << u"Sizning biznesingiz"_s;
        // Initiator 13 with a supplier return would give a customer return by the rule of the
        // first row. The kind sent by the service overrides that, and the side follows the
        // overriding value.
        QTest::newRow("own kind wins") << u"supplier_return"_s << 13 << u"supplier_return"_s << u"supplier_return"_s
                                       << u"Sizning biznesingiz"_s;
    }
    void theOwnKind() {
        QFETCH(QString, ownKind);
        QFETCH(int, initiator);
        QFETCH(QString, snapshotKind);
        QFETCH(QString, expected);
        QFETCH(QString, side);
        LinkedPageRig rig;
        Json request = linkedRequest();
        // The key is removed instead of being set to an empty string, so the page has to derive
        // the kind from the initiator and the snapshot.
        if (ownKind.isEmpty())
            request.erase("own_kind");
        else
            request["own_kind"] = ownKind.toStdString();
        request["initiating_shop_id"] = initiator;
        request["snapshot"]["kind"] = snapshotKind.toStdString();
        rig.answer(request);
        LinkedReturnPage* page = rig.open();
        QCOMPARE(page->ownKind(), expected);
        QCOMPARE(linkedLabel(page, u"linkedSide"_s), side);
        // Shops, reason and status must read the same in every row: neither the initiator nor the
        // own kind may affect them.
        QCOMPARE(linkedLabel(page, u"linkedShops"_s), u"Ikki → Bir"_s);
        QCOMPARE(linkedLabel(page, u"linkedReason"_s), u"Sabab: Qadoq shikastlangan"_s);
        QCOMPARE(linkedStatusText(page), u"Tasdiqlash kutilmoqda"_s);
    }

    // The money lines of a refund follow-up: fallbacks for the credit and the rate.
    void theRefundLines_data() {
        QTest::addColumn<QString>("refund");
        QTest::addColumn<QStringList>("lines");
        // With neither a credit amount nor a rate sent, the credit repeats the amount of 150000
        // and the rate reads 1.00.
        QTest::newRow("no rate, cash")
            << u"{\"amount\":\"150000\",\"currency_code\":\"UZS\",\"currency_id\":1,\"payment_method\":\"cash\"}"_s
            << QStringList{u"Pulni qaytarish: 150,000.00 UZS"_s, u"Hisobdan olinadigan summa: 150,000.00 UZS"_s,
                           u"Valyuta kursi: 1.00 · Naqd"_s};
        // The credit sent by the service is shown in place of the amount. The numbers belong
        // together: 10 at a rate of 12650 is 126500.
        QTest::newRow("another currency, bank")
            << u"{\"amount\":\"10\",\"currency_code\":\"USD\",\"credit_amount\":\"126500\",\"credit_currency_id\":1,"
               u"\"exchange_rate\":\"12650\",\"payment_method\":\"bank\"}"_s
            << QStringList{u"Pulni qaytarish: 10.00 USD"_s, u"Hisobdan olinadigan summa: 126,500.00 USD"_s,
                           u"Valyuta kursi: 12,650.00 · Bank o‘tkazmasi"_s};
        // The amount is a JSON number here and a string in the other rows; both must be formatted
        // alike. A missing currency and a missing method each become a dash.
        QTest::newRow("no currency, no method")
            << u"{\"amount\":5}"_s
            << QStringList{u"Pulni qaytarish: 5.00 —"_s, u"Hisobdan olinadigan summa: 5.00 —"_s,
                           u"Valyuta kursi: 1.00 · —"_s};
    }
    void theRefundLines() {
        QFETCH(QString, refund);
        QFETCH(QStringList, lines);
        LinkedPageRig rig;
        Json request = linkedRequest("pending", Json::array());
        request["operation"] = "refund";
        request["payload"] = Json{{"reason", "Kelishuv bo‘yicha"}};
        // The refund is kept as JSON text in the rows, so a row can leave a key out or change a
        // value's type. Invalid text would throw here.
        request["refund_snapshot"] = Json::parse(refund.toStdString());
        rig.answer(request);
        LinkedReturnPage* page = rig.open();
        // Joining the three lists fixes the order as amount, credit, rate. As whole lists are
        // compared, a line shown twice would fail as well as a missing one.
        QCOMPARE(linkedLabels(page, u"linkedRefundAmount"_s) + linkedLabels(page, u"linkedRefundCredit"_s) +
                     linkedLabels(page, u"linkedRefundRate"_s),
                 lines);
        QCOMPARE(linkedLabel(page, u"linkedOperation"_s), u"Pulni qaytarish"_s);
        QCOMPARE(linkedLabel(page, u"linkedOriginal"_s), u"Asl qaytarish"_s);
        // The reason of the money request comes from its own payload and is shown apart from the
        // reason of the original return.
        QCOMPARE(linkedLabel(page, u"linkedOwnReason"_s), u"Kelishuv bo‘yicha"_s);
        QVERIFY(rig.labels().contains(
            u"Bu so‘rov faqat pul va qaytarish kreditini o‘zgartiradi. Ombor qoldig‘i o‘zgarmaydi."_s));
    }

    // One refund button per currency of the return; the USD one proposes a USD refund, and the
    // page closes once it is sent.
    void eachTotalHasItsRefundButton() {
        LinkedPageRig rig;
        rig.answer(linkedAcceptedTwoCurrencies());
        LinkedReturnPage* page = rig.open();
        QStringList texts;
        for (AppButton* b : page->actionButtons()) texts << b->text();
        // The reversal comes first and then one refund button per total. The clicks in this test
        // and the next rely on these positions.
        QCOMPARE(texts,
                 (QStringList{u"Qaytarishni bekor qilish"_s, u"Pulni qaytarish · UZS"_s, u"Pulni qaytarish · USD"_s}));
        rig.answerWrites(proposeRoute, Reply::json(200, Json{{"data", {{"id", 9}}}}));
        // Position 2 is the USD button. Settling afterwards lets the spawned propose() run as far
        // as its dialog, which has to be open before it can be looked up.
        QTest::mouseClick(page->actionButtons().at(2), Qt::LeftButton);
        rig.settle();
        auto* dialog = qobject_cast<ReturnActionDialog*>(rig.dialog()->content());
        QVERIFY(dialog);
        QVERIFY(dialog->isRefund());
        // The dialog opens with the currency of the clicked button chosen, though UZS is the first
        // total.
        QCOMPARE(dialog->payoutBox()->currentText(), u"USD"_s);
        QTest::keyClicks(dialog->amountEdit(), u"12.5"_s);
        dialog->submit();
        rig.settle();
        // The text is compared whole, so the order of the keys counts too. Parent 1 is the open
        // request, and currency_id 2 comes from the USD row.
        QCOMPARE(rig.sentBody(proposeRoute),
                 std::string(R"({"operation":"refund","parent_proposal_id":1,)"
                             R"("refund":{"currency_id":2,"amount":"12.5","payment_method":"cash"}})"));
        // One pop and nothing else: propose() closes the page only after both the write and the
        // reload behind it have succeeded.
        QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
    }

    // A reversal proposal sends the reason under the return's own kind.
    void aReversalSendsItsReason() {
        // This user may handle customer returns but not refunds. The proposal must go through on
        // the right of the return's kind, and since the refund buttons are missing, position 0 is
        // the reversal.
        LinkedPageRig rig(false, Json{{"manage-customer-returns", true}});
        rig.answer(linkedAcceptedTwoCurrencies());
        LinkedReturnPage* page = rig.open();
        rig.answerWrites(proposeRoute, Reply::json(200, Json{{"data", {{"id", 9}}}}));
        QTest::mouseClick(page->actionButtons().at(0), Qt::LeftButton);
        rig.settle();
        auto* dialog = qobject_cast<ReturnActionDialog*>(rig.dialog()->content());
        QVERIFY(dialog && !dialog->isRefund());
        QCOMPARE(dialog->titleLabel()->text(), u"Qaytarishni bekor qilish"_s);
        dialog->reasonEdit()->setPlainText(u"  Xato kiritilgan "_s);
        dialog->submit();
        rig.settle();
        // The spaces typed around the reason are gone from the body, and no refund part is sent
        // with a reversal.
        QCOMPARE(rig.sentBody(proposeRoute),
                 std::string(R"({"operation":"reversal","parent_proposal_id":1,"reason":"Xato kiritilgan"})"));
        QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
    }

    // Accepting asks first, sends an empty body with its key, reloads and shows the new state.
    void anAcceptReloadsWithTheNewStatus() {
        LinkedPageRig rig;
        rig.answer(linkedRequest());
        LinkedReturnPage* page = rig.open();
        QCOMPARE(rig.gets(), 1);
        QTest::mouseClick(rig.button(u"linked_accept"_s), Qt::LeftButton);
        rig.settle();
        // The confirmation carries the note that both businesses must agree and that stock,
        // balance and money change only after acceptance.
        QVERIFY(overlaytest::labelTexts(rig.dialog())
                    .contains(u"Ikkala biznes tasdiqlashi kerak. Qoldiq, balans va pul faqat qabul qilingandan "
                              u"keyin o‘zgaradi."_s));
        // Both replies are set after the page has loaded the pending request: the first answers
        // the accept, the second is what the reload will find.
        rig.answerWrites(actionRoute(u"accept"_s), Reply::json(200, Json{{"data", Json::object()}}));
        rig.answer(linkedRequest("accepted", Json::array()));
        QTest::mouseClick(overlaytest::button(rig.dialog(), u"confirmButton"_s), Qt::LeftButton);
        rig.settle();
        // sentBody() leaves out the idempotency key, which the next check reads from the full
        // request; the page itself adds nothing to an accept.
        QCOMPARE(rig.sentBody(actionRoute(u"accept"_s)), std::string("{}"));
        QCOMPARE(rig.sent(actionRoute(u"accept"_s))["idempotency_key"].get<std::string>().size(), 36u);
        QCOMPARE(rig.service.lastRequest("POST", actionRoute(u"accept"_s))->path,
                 u"api/mobile/shops/12/returns/linked/1/accept"_s);
        // The second read is the reload after the write. The new status must come from there, as
        // the accept reply holds an empty object.
        QCOMPARE(rig.gets(), 2);
        QCOMPARE(linkedStatusText(page), u"Ikkala biznes tasdiqlagan"_s);
        QVERIFY(page->actionButtons().isEmpty());
        QVERIFY(!page->isBusy());
        // Unlike a proposal, an answer to the request keeps the page open, so the navigator must
        // not have been called.
        QVERIFY(rig.nav.calls.empty());
    }

    // A long request keeps its place when the page shows its new state.
    void theScrolledPlaceOutlivesAnAnswer() {
        LinkedPageRig rig;
        Json request = linkedRequest();
        // Copies of the first item make the card taller than the window of 640 pixels opened
        // below; without a scroll range the test would prove nothing, which the check on maximum()
        // guards.
        for (int i = 0; i < 12; ++i) request["snapshot"]["items"].push_back(request["snapshot"]["items"][0]);
        rig.answer(request);
        LinkedReturnPage* page = rig.open(u"1"_s, QSize(1024, 640));
        QScrollBar* bar = page->findChild<QScrollArea*>(u"linkedScroll"_s)->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const int bottom = bar->value();
        rig.answerWrites(actionRoute(u"accept"_s), Reply::json(200, Json{{"data", Json::object()}}));
        request["status"] = "accepted";
        // The new state lists no actions, so the button row disappears and the content may get
        // shorter.
        request["available_actions"] = Json::array();
        rig.answer(request);
        QTest::mouseClick(rig.button(u"linked_accept"_s), Qt::LeftButton);
        rig.settle();
        QTest::mouseClick(overlaytest::button(rig.dialog(), u"confirmButton"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(linkedStatusText(page), u"Ikkala biznes tasdiqlagan"_s);
        // The value need not be equal to the old one, because the bar is limited to the range of
        // the new content. Within 100 pixels counts as the same place; a jump to the top would
        // fail.
        QVERIFY2(bar->value() > bottom - 100, qPrintable(QString::number(bar->value())));
    }

    // What a failed withdraw leaves: a definite refusal the buttons back, an unknown outcome the
    // lock for good.
    void aFailedWithdraw_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("locks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("422 with a message")
            << Reply::json(422, Json{{"message", "Allaqachon qabul qilingan"}}).after(2000) << false
            << u"Allaqachon qabul qilingan"_s;
        QTest::newRow("403") << Reply::json(403, Json::object()).after(2000) << false << u"Bu amal uchun ruxsat yo‘q"_s;
        // The reply would be a success, but it is due at 600000 while the test advances the
        // service clock by 2000 only. The client's own time-out ends the write first, so the
        // outcome is unknown and the page must lock.
        QTest::newRow("a time-out") << Reply::json(200, Json{{"data", Json::object()}}).after(600'000) << true
                                    << u"Amal bajarilmadi. Ulanishni va ruxsatlarni tekshirib, qayta urining."_s;
        // A 503 is an answer, yet it does not tell whether the write took effect, so it locks like
        // the time-out. The 422 and 403 rows are clear refusals and do not.
        QTest::newRow("503") << Reply::json(503, Json::object()).after(2000) << true
                             << u"Amal bajarilmadi. Ulanishni va ruxsatlarni tekshirib, qayta urining."_s;
    }
    void aFailedWithdraw() {
        QFETCH(Reply, reply);
        QFETCH(bool, locks);
        QFETCH(QString, shown);
        LinkedPageRig rig;
        rig.answer(linkedOwnRequest());
        LinkedReturnPage* page = rig.open();
        rig.answerWrites(actionRoute(u"withdraw"_s), reply);
        QTest::mouseClick(rig.button(u"linked_withdraw"_s), Qt::LeftButton);
        rig.settle();
        // The first label is the dialog's title, which shows that the reason dialog was opened for
        // withdrawing and not for rejecting.
        QCOMPARE(overlaytest::labelTexts(rig.dialog()).first(), u"So‘rovni qaytarib olish"_s);
        auto* reason = qobject_cast<ReturnReasonDialog*>(rig.dialog()->content());
        reason->reasonEdit()->setPlainText(u"Adashib yuborildi"_s);
        reason->submit();
        rig.tc->settle();
        // While the write runs: no way back, nothing to press.
        QVERIFY(page->isBusy());
        QVERIFY(!linkedBackShown(page));
        QVERIFY(page->progress()->isVisible());
        QVERIFY(page->actionButtons().isEmpty());
        // The hidden back button covers only clicks. A back request reaches the page by another
        // way and has to be ignored as well while the write runs.
        page->handleBackRequest();
        QVERIFY(rig.nav.calls.empty());

        // The service answers on its own clock; the program gives up after a minute on its own.
        rig.serviceClock.advance(2000);
        rig.tc->runUntil([page] { return !page->isBusy(); });
        QCOMPARE(rig.sentBody(actionRoute(u"withdraw"_s)), std::string(R"({"reason":"Adashib yuborildi"})"));
        QCOMPARE(page->errorText(), shown);
        QCOMPARE(page->isLocked(), locks);
        // Back returns in both outcomes. On a locked page it has to, since leaving is all that is
        // left to do there.
        QVERIFY(linkedBackShown(page));
        // Retry, the action buttons and the lock exclude each other: a refusal gives the first
        // two, an unknown outcome only the lock text and the history button.
        QCOMPARE(rig.button(u"returnErrorRetry"_s) != nullptr, !locks);
        QCOMPARE(rig.buttonNames(), locks ? QStringList() : QStringList{u"linked_withdraw"_s});
        QCOMPARE(rig.labels().contains(
                     u"Natija tasdiqlanmadi. Maydonlar qulflandi; aynan shu operatsiyani qayta tekshirish uchun qayta "
                     u"urining."_s),
                 locks);
        QCOMPARE(rig.button(u"Qaytarish tarixi"_s) != nullptr, locks);
        // Still the first read alone, as write() reloads only after a success.
        QCOMPARE(rig.gets(), 1);
        if (locks) {
            QTest::mouseClick(rig.button(u"linkedHistory"_s), Qt::LeftButton);
            QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
        }
    }

    // A write the service refuses before sending (an earlier one still unresolved) leaves the
    // page open for another try; nothing is posted.
    void aWriteRefusedBeforeSendingKeepsThePageUnlocked() {
        LinkedPageRig rig;
        rig.answer(linkedRequest());
        // An earlier write left without an answer.
        rig.service.reply("POST", u"api/mobile/shops/{shop}/returns"_s, Reply::empty(503));
        std::shared_ptr<ReturnsService> service = rig.container().read(returnsServiceProvider);
        // The failed write goes through the shop's service before the page exists. The service
        // remembers it as unresolved, so the page meets that state without having caused it.
        QVERIFY(!rig.run(service->mutate(QString(), Json{{"kind", "write_off"}}))->isSuccess());
        LinkedReturnPage* page = rig.open();
        QTest::mouseClick(rig.button(u"linked_accept"_s), Qt::LeftButton);
        rig.settle();
        QTest::mouseClick(overlaytest::button(rig.dialog(), u"confirmButton"_s), Qt::LeftButton);
        rig.settle();
        // Zero posts show that the refusal came before sending. That is why the page may stay
        // unlocked although its text is the same as after an unknown outcome.
        QCOMPARE(rig.service.count("POST", actionRoute(u"accept"_s)), 0);
        QCOMPARE(page->errorText(), u"Amal bajarilmadi. Ulanishni va ruxsatlarni tekshirib, qayta urining."_s);
        QVERIFY(!page->isLocked());
        QCOMPARE(rig.buttonNames(), (QStringList{u"linked_accept"_s, u"linked_reject"_s}));
    }

    // A failed load shows the error with a retry; a failed reload keeps the request shown.
    void aFailedLoadOffersARetry() {
        LinkedPageRig rig;
        rig.service.reply("GET", requestRoute, Reply::json(500, Json::object()));
        LinkedReturnPage* page = rig.open();
        // The client retries a failed read by itself first.
        QVERIFY(rig.tc->runUntil([page] { return !page->isBusy(); }));
        // No earlier request exists at this point, so the page holds only the error and its retry.
        QVERIFY(!page->request());
        QCOMPARE(page->errorText(), u"Amal bajarilmadi. Ulanishni va ruxsatlarni tekshirib, qayta urining."_s);
        rig.answer(linkedRequest());
        QTest::mouseClick(rig.button(u"returnErrorRetry"_s), Qt::LeftButton);
        rig.settle();
        QVERIFY(page->request());
        // load() clears the error before asking again, so a successful retry must leave no trace
        // of the first failure.
        QCOMPARE(page->errorText(), QString());
        QCOMPARE(rig.buttonNames(), (QStringList{u"linked_accept"_s, u"linked_reject"_s}));

        // The accept went through, its reload did not: the error shows over the old request.
        rig.answerWrites(actionRoute(u"accept"_s), Reply::json(200, Json{{"data", Json::object()}}));
        // Only the read is refused. The accept above still gets its success, which separates the
        // result of the write from that of the reload.
        rig.service.reply("GET", requestRoute, Reply::json(403, Json::object()));
        QTest::mouseClick(rig.button(u"linked_accept"_s), Qt::LeftButton);
        rig.settle();
        QTest::mouseClick(overlaytest::button(rig.dialog(), u"confirmButton"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->errorText(), u"Bu amal uchun ruxsat yo‘q"_s);
        // The old status stays although the accept went through, because no newer request was
        // read. The page is not locked either, as the outcome of the write itself is known.
        QCOMPARE(linkedStatusText(page), u"Tasdiqlash kutilmoqda"_s);
        QVERIFY(!page->isLocked());
    }

    // The mapping dialog's documents go to "/mapping" as they were built: sources 5, 9, 5 give
    // two documents, 5 first with two items.
    void theMappingIsPostedAsBuilt() {
        LinkedPageRig rig;
        Json request = linkedRequest("needs_mapping", Json::array({"mapping", "reject"}));
        Json items = Json::array();
        for (int i = 1; i <= 3; ++i)
            items.push_back(Json{{"source_item_id", 500 + i},
                                 {"product_name", "Mahsulot " + std::to_string(i)},
                                 {"quantity", "1"},
                                 {"unit_name", "dona"}});
        request["snapshot"]["items"] = items;
        // The dialog lists the items of all sources in one row of options: 0 is item 51, 1 is item
        // 52, both of source 5, and 2 is item 91 of source 9.
        request["counterpart_sources"] = Json::array(
            {Json{{"id", 5},
                  {"number", "S-5"},
                  {"items",
                   Json::array({Json{{"id", 51}, {"product_name", "A"}}, Json{{"id", 52}, {"product_name", "B"}}})}},
             Json{{"id", 9}, {"items", Json::array({Json{{"id", 91}, {"product_name", "C"}}})}}});
        rig.answer(request);
        LinkedReturnPage* page = rig.open();
        rig.answerWrites(actionRoute(u"mapping"_s), Reply::json(200, Json{{"data", Json::object()}}));
        // The reload shows the server's preview of each side.
        Json mapped = linkedRequest("pending", Json::array({"accept", "reject"}));
        // One preview has this shop's own kind and the other the counterpart's, so that the sides
        // shown further down differ.
        mapped["mapping_previews"] =
            Json::array({Json{{"kind", "customer_return"}}, Json{{"kind", "supplier_return"}}});
        rig.answer(mapped);
        QTest::mouseClick(rig.button(u"linkedMapping"_s), Qt::LeftButton);
        rig.settle();
        auto* dialog = qobject_cast<LinkedReturnMappingDialog*>(rig.dialog()->content());
        QVERIFY(dialog);
        // Source 9 has no number, so the option falls back to its id after a hash sign.
        QCOMPARE(dialog->optionText(2), u"#9 · C"_s);
        const int options[] = {0, 2, 1};
        for (int line = 0; line < 3; ++line) {
            dialog->choose(line, options[line]);
            QTest::keyClicks(dialog->quantityField(line)->edit(), QString::number(line + 1));
        }
        QTest::mouseClick(dialog->previewButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.sentBody(actionRoute(u"mapping"_s)),
                 std::string(R"({"documents":[)"
                             R"({"kind":"customer_return","source_id":5,"reason":"Qadoq shikastlangan","items":[)"
                             R"({"source_item_id":51,"proposal_source_item_id":501,"quantity":"1",)"
                             R"("unit_mode":"original","condition":"sellable"},)"
                             R"({"source_item_id":52,"proposal_source_item_id":503,"quantity":"3",)"
                             R"("unit_mode":"original","condition":"sellable"}]},)"
                             R"({"kind":"customer_return","source_id":9,"reason":"Qadoq shikastlangan","items":[)"
                             R"({"source_item_id":91,"proposal_source_item_id":502,"quantity":"2",)"
                             R"("unit_mode":"original","condition":"sellable"}]}]})"));
        QCOMPARE(rig.gets(), 2);
        QVERIFY(!page->isBusy());
        // The first side belongs to the request's snapshot, the other two to the previews in the
        // order they were sent.
        QCOMPARE(linkedLabels(page, u"linkedSide"_s),
                 (QStringList{u"Qarshi tomon biznesi"_s, u"Sizning biznesingiz"_s, u"Qarshi tomon biznesi"_s}));
        // The switch must reach the sides and the status already on screen: the page rebuilds them
        // from the request it holds.
        l10n::setLanguage(u"ru");
        rig.settle();
        QCOMPARE(linkedLabels(page, u"linkedSide"_s),
                 (QStringList{u"Бизнес контрагента"_s, u"Ваш бизнес"_s, u"Бизнес контрагента"_s}));
        QCOMPARE(linkedStatusText(page), u"Ожидает подтверждения"_s);
    }

    // An id that is no decimal integer asks for nothing and may be left at once.
    void aRouteIdThatIsNoInteger_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("letters") << u"abc"_s;
        QTest::newRow("fraction") << u"1.5"_s;
        // QString's own number parsing accepts a sign and skips leading blanks, so this row and
        // the one above hold the route to a stricter rule.
        QTest::newRow("sign") << u"-3"_s;
        QTest::newRow("blank") << u" 4"_s;
    }
    void aRouteIdThatIsNoInteger() {
        QFETCH(QString, id);
        LinkedPageRig rig;
        // A reply is ready, so the count of zero below means that the page did not ask, not that
        // an answer was lacking.
        rig.answer(linkedRequest());
        LinkedReturnPage* page = rig.open(id);
        QVERIFY(!page->isBusy());
        QVERIFY(linkedBackShown(page));
        QVERIFY(!page->progress()->isVisible());
        QVERIFY(rig.labels().contains(u"Hujjatlar topilmadi"_s));
        // The title is the plain one, without a number behind it, as there is no id to show.
        QCOMPARE(page->header()->titleLabel()->text(), u"Bizneslararo qaytarish so‘rovlari"_s);
        QCOMPARE(rig.gets(), 0);
        QTest::mouseClick(page->header()->backButton(), Qt::LeftButton);
        QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
    }

    // Signed out there is no returns service: the page says so and is not left busy.
    void withoutAServiceNothingIsAsked() {
        LinkedPageRig rig(true, Json::object(), false, false);
        rig.answer(linkedRequest());
        QVERIFY(!rig.container().read(returnsServiceProvider));
        LinkedReturnPage* page = rig.open();
        QVERIFY(!page->isBusy());
        QVERIFY(linkedBackShown(page));
        QCOMPARE(page->errorText(), u"Bu amal uchun ruxsat yo‘q"_s);
        // With no service a retry would have nothing to call, so the error stands without its
        // button.
        QVERIFY(!rig.button(u"returnErrorRetry"_s));
        QCOMPARE(rig.gets(), 0);
    }

    // A shop chosen once the page is open (a link opened it while the shop list was still on its
    // way) asks for the request then: the "no permission" of the moment before does not stay.
    void aShopSelectedLaterLoadsThePage() {
        LinkedPageRig rig(true, Json::object(), false, true, false);
        const Json shops{{"data", {{{"id", 12}, {"name", "Bir"}, {"user_type", "OWNER"}}}}};
        // The delay holds the shop list back, so the page opens and shows its error before any
        // shop is selected.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, shops).after(1000));
        rig.answer(linkedRequest());
        LinkedReturnPage* page = rig.open();
        QVERIFY(!rig.container().read(returnsServiceProvider));
        QCOMPARE(page->errorText(), u"Bu amal uchun ruxsat yo‘q"_s);
        QCOMPARE(rig.gets(), 0);
        // The clock is moved only once the service has received the request for the shops; the
        // reply is due 1000 after that.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", u"api/mobile/shops/user-shops"_s) > 0; }));
        rig.serviceClock.advance(1000);
        QVERIFY(rig.tc->runUntil([&] { return rig.gets() == 1 && !page->isBusy(); }));
        rig.tc->settle();
        QCOMPARE(page->errorText(), QString());
        // Settling first gives a second load the chance to appear. One read shows that the late
        // service triggers exactly one.
        QCOMPARE(rig.gets(), 1);
    }

    // The page closed while its load and while its write run: the late answers reach nobody,
    // nothing crashes, no toast shows.
    void closingWhileARequestRunsIsSafe() {
        LinkedPageRig rig;
        rig.service.reply("GET", requestRoute, Reply::json(200, Json{{"data", linkedRequest()}}).after(5000));
        LinkedReturnPage* page = rig.open();
        QVERIFY(page->isBusy());
        QVERIFY(!linkedBackShown(page));
        QVERIFY(page->progress()->isVisible());
        // The load is suspended at this point. When its answer arrives, the QPointer in load() is
        // empty and the coroutine ends without touching the page.
        delete page;
        rig.serviceClock.advance(5000);
        QVERIFY(rig.tc->runUntil([&rig] { return rig.service.count("GET", requestRoute) == 1; }));
        rig.settle();

        rig.answer(linkedRequest());
        page = rig.open();
        rig.answerWrites(actionRoute(u"accept"_s), Reply::json(200, Json{{"data", Json::object()}}).after(5000));
        QTest::mouseClick(rig.button(u"linked_accept"_s), Qt::LeftButton);
        rig.settle();
        QTest::mouseClick(overlaytest::button(rig.dialog(), u"confirmButton"_s), Qt::LeftButton);
        rig.tc->settle();
        QVERIFY(page->isBusy());
        // Here the write is the one suspended, so the check after sending in write() is what ends
        // it, before any reload.
        delete page;
        rig.serviceClock.advance(5000);
        // The write ends as it would have: its record goes, and nothing asks for the request again.
        std::shared_ptr<ReturnsService> service = rig.container().read(returnsServiceProvider);
        QVERIFY(rig.tc->runUntil([service] { return !service->pending(); }));
        rig.settle();
        // One post shows that closing the page neither repeated nor withdrew the write. The two
        // reads are one for each page opened; a reload after the write would make three.
        QCOMPARE(rig.service.count("POST", actionRoute(u"accept"_s)), 1);
        QCOMPARE(rig.gets(), 2);
        QVERIFY(overlaytest::toastTexts(*rig.host).isEmpty());
    }
};

BEXLORA_TEST(LinkedReturnPageTest)
#include "linked_return_page_test.moc"
