/*
 * Drives the orders section over a fake service and checks both what is shown and what is sent.
 * Each test sets up a PageRig, lets orderstest::show() register the answers and open the section,
 * acts on a card, and then reads the recorded requests, the toasts or the widget state. Requests
 * and delayed work need rig.settle() before anything is checked.
 */
#include "features/client_profile/presentation/client_orders_section.h"

#include "features/client_profile/presentation/profile_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;

namespace {
namespace orderstest {

const QString listPath = u"api/mobile/shops/5/user-orders/incoming"_s;
const QString statusPath = u"api/mobile/shops/5/user-orders/12/status"_s;

// Entries of `extra` replace defaults of the same key or add new ones. The default id matches the
// one in statusPath, and the second item has only a quantity, to exercise the fallbacks for name
// and unit.
Json order(const char* status, Json extra = Json::object()) {
    Json o{{"id", 12},
           {"status", status},
           {"total", 30000},
           {"currency_code", "UZS"},
           {"created_at", "2026-12-10 10:00:00"},
           {"items", Json::array({{{"name", "Un"}, {"quantity", 2}, {"unit_name", "kg"}}, {{"quantity", 1.5}}})}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o[it.key()] = it.value();
    return o;
}

// The answers are registered before the shop is selected and the section is built, as showing it
// already asks for the list. The PATCH answer is there in every test, so a count of zero means
// that nothing was sent.
ClientOrdersSection* show(profilepagetest::PageRig& rig, Json orders) {
    rig.answer("GET", listPath, Json{{"data", orders}});
    rig.answer("PATCH", statusPath, Json{{"message", "ok"}});
    rig.selectShop();
    auto* section = rig.show(new ClientOrdersSection(rig.container(), profilepagetest::clientId));
    rig.settle();
    return section;
}

}  // namespace orderstest
}  // namespace

class ClientOrdersSectionTest : public QObject {
    Q_OBJECT
private slots:
    // Covers three cases at once: a pending order with totals in two currencies, an accepted one
    // that can only be completed, and an unknown status that is shown as it came and offers no
    // action.
    void aCardShowsItsItemsTotalsAndTheActionsOfItsStatus() {
        profilepagetest::PageRig rig;
        ClientOrdersSection* section = orderstest::show(
            rig, Json::array({orderstest::order(
                                  "pending", {{"totals", Json::array({{{"total", 30000}, {"currency_code", "UZS"}},
                                                                      {{"total", 12.5}, {"currency_code", "USD"}}})}}),
                              orderstest::order("accepted"), orderstest::order("shipped")}));
        QVERIFY(section->isVisible());
        QCOMPARE(rig.service.lastRequest("GET", orderstest::listPath)->queryValue(u"status"_s),
                 u"pending,accepted,rejected,cancelled"_s);
        const QList<OrderCard*> cards = section->cards();
        QCOMPARE(cards.size(), 3);
        QVERIFY(cards[0]->texts().contains(u"Un × 2 kg, — × 1.5"_s));
        QVERIFY(cards[0]->texts().contains(u"30 000 UZS + 12.5 USD"_s));
        QCOMPARE(cards[0]->actions(), (QStringList{u"orderAccept"_s, u"orderReject"_s}));
        QCOMPARE(cards[1]->actions(), QStringList{u"orderDone"_s});
        QVERIFY(cards[2]->actions().isEmpty());
        QVERIFY(cards[2]->texts().contains(u"shipped"_s));
    }

    void acceptingSendsOnlyTheStatus() {
        profilepagetest::PageRig rig;
        ClientOrdersSection* section = orderstest::show(rig, Json::array({orderstest::order("pending")}));
        section->cards().first()->act(u"accepted"_s);
        rig.settle();
        QCOMPARE(rig.lastBody("PATCH", orderstest::statusPath), (Json{{"status", "accepted"}}));
        // One request from opening the section and one reload after the write.
        QCOMPARE(rig.count("GET", orderstest::listPath), 2);
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Buyurtma qabul qilindi"_s});
    }

    void fulfillingOnCreditWithABlankCommentSendsNoComment() {
        profilepagetest::PageRig rig;
        ClientOrdersSection* section = orderstest::show(rig, Json::array({orderstest::order("accepted")}));
        section->cards().first()->act(u"fulfilled"_s);
        rig.settle();
        OverlayDialog* dialog = rig.host->topDialog();
        QVERIFY(dialog);
        overlaytest::button(dialog, u"payment_nasiya"_s)->click();
        dialog->findChild<QPlainTextEdit*>(u"fulfilComment"_s)->setPlainText(u"   "_s);
        overlaytest::button(dialog, u"fulfilSubmit"_s)->click();
        rig.settle();
        // The whole body is compared, so a comment key of any value, even an empty one, would fail
        // here.
        QCOMPARE(rig.lastBody("PATCH", orderstest::statusPath),
                 (Json{{"status", "fulfilled"}, {"payment_type", "nasiya"}}));
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Buyurtma bajarildi"_s});
    }

    void aRefusedRejectionSendsNothing() {
        profilepagetest::PageRig rig;
        ClientOrdersSection* section = orderstest::show(rig, Json::array({orderstest::order("pending")}));
        section->cards().first()->act(u"rejected"_s);
        rig.settle();
        overlaytest::button(rig.host->topDialog(), u"cancelButton"_s)->click();
        rig.settle();
        QCOMPARE(rig.count("PATCH", orderstest::statusPath), 0);
        // Cancelling must also leave the card usable, not stuck with its spinner.
        QVERIFY(!section->cards().first()->isBusy());
    }

    void aSellerWithoutTheRightSeesNothingAndAsksNothing() {
        profilepagetest::PageRig rig;
        // Registered before show() so that the shop loads with a seller as its user and no
        // permission to handle orders.
        rig.service.reply(
            "GET", u"api/mobile/shops/5"_s,
            testkit::Reply::json(200, Json{{"data", {{"id", 5}, {"currency_id", 1}}}, {"user_type", "SELLER"}}));
        ClientOrdersSection* section = orderstest::show(rig, Json::array({orderstest::order("pending")}));
        QVERIFY(!section->isVisible());
        QCOMPARE(rig.count("GET", orderstest::listPath), 0);
    }

    // setFixedHeight() sets the maximum as well, so maximumHeight() tells the height the section
    // chose: the 220 px limit for ten cards, less for one.
    void tenOrdersScrollInsideAFixedBox() {
        profilepagetest::PageRig rig;
        Json many = Json::array();
        // Gives the orders the ids 100 to 109, so that no two are alike.
        for (int i = 0; i < 10; ++i) many.push_back(orderstest::order("pending", {{"id", 100 + i}}));
        ClientOrdersSection* section = orderstest::show(rig, many);
        QCOMPARE(section->scroll()->maximumHeight(), 220);
        profilepagetest::PageRig one;
        ClientOrdersSection* single = orderstest::show(one, Json::array({orderstest::order("pending")}));
        QVERIFY(single->scroll()->maximumHeight() < 220);
        QVERIFY(single->scroll()->maximumHeight() >= single->cards().first()->sizeHint().height());
    }

    void anOwnerWithoutOrdersSeesNothing() {
        profilepagetest::PageRig rig;
        ClientOrdersSection* section = orderstest::show(rig, Json::array());
        // The single request tells this case from the missing right: the list was asked for and
        // came back empty.
        QCOMPARE(rig.count("GET", orderstest::listPath), 1);
        QVERIFY(!section->isVisible());
    }
};

BEXLORA_TEST(ClientOrdersSectionTest)
#include "client_orders_section_test.moc"
