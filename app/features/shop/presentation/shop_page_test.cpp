// The shop page and its form as the user meets them: the list with the selected shop marked, a
// tap selecting another, the error with its retry, the empty list's invitation, and the form's
// checks, creation and refusal.
#include "features/shop/presentation/shop_page.h"

#include "core/state/container.h"
#include "features/shop/presentation/shop_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;
using shopfeaturetest::Reply;
using shoppagetest::PageRig;

class ShopPageTest : public QObject {
    Q_OBJECT
private slots:
    void listMarksTheSelectedShopAndATapSelectsAnother() {
        // The default rig lists shops 3 and 4 and has already selected 3.
        PageRig rig;
        ShopPage* page = rig.showPage();
        QCOMPARE(page->body()->currentWidget(), page->list());
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(page->model()->selectedId(), std::optional<qint64>(3));
        rig.clickRow(1);
        rig.settle();
        // The same choice is checked in three places: the container's state, the stored id and the
        // mark in the page's model.
        QCOMPARE(rig.selectedId(), std::optional<qint64>(4));
        QCOMPARE(rig.store().getSelectedShopId(), 4);
        QCOMPARE(page->model()->selectedId(), std::optional<qint64>(4));
        // Enter on the focused row selects it too.
        page->list()->setFocus();
        // The page's key filter acts on the view's current index, so the row has to be made
        // current first; this alone selects no shop.
        page->list()->setCurrentIndex(page->model()->index(0));
        // Sent to the view and not to its viewport, because the filter is installed on the view.
        QTest::keyClick(page->list(), Qt::Key_Return);
        rig.settle();
        QCOMPARE(rig.selectedId(), std::optional<qint64>(3));
    }

    void failureShowsTheMessageAndRetryLoadsAgain() {
        // Nothing is loaded by the rig, so the failing reply below is in place before the page
        // first asks for the list.
        PageRig rig({}, false);
        rig.service.reply("GET", shopfeaturetest::listRoute,
                          Reply::json(500, Json{{"message", "Server ishlamayapti"}}));
        ShopPage* page = rig.showPage();
        // The loader retries on its own meanwhile: the message stays up.
        QVERIFY(rig.tc->runUntil([&] { return page->body()->currentWidget() == page->errorView(); }));
        QVERIFY(overlaytest::labelTexts(page->errorView()).contains(u"Server ishlamayapti"_s));
        // The new shop list and the rig's replies are set before the click, so that the retry
        // meets a working service.
        rig.state->shops = {shopfeaturetest::shopJson(8, "Sakkiz")};
        rig.script();
        QTest::mouseClick(overlaytest::button(page->errorView(), u"retryButton"_s), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return page->body()->currentWidget() == page->list(); }));
        // One row, shop 8, shows that the list came from the second answer.
        QCOMPARE(page->model()->rowCount(), 1);
    }

    void emptyListInvitesTheFirstShop() {
        PageRig rig({}, false);
        ShopPage* page = rig.showPage();
        // Index 2 is the empty state, by the order in which the page fills its stack.
        QCOMPARE(page->body()->currentIndex(), 2);
        QCOMPARE(page->emptyState()->title(), u"Sizda hali do'kon yo'q"_s);
        // The empty state's button opens the same form as the button in the title row.
        QTest::mouseClick(page->emptyState()->actionButton(), Qt::LeftButton);
        rig.settle();
        ShopFormDialog* form = rig.form();
        QVERIFY(form);
        QTest::keyClicks(form->nameField(), u"Birinchi do'kon"_s);
        QTest::keyClick(form->nameField(), Qt::Key_Tab);
        QTest::keyClicks(form->addressField(), u"Chilonzor 9"_s);
        // Return in the address field submits the form, so the create button is not needed here.
        QTest::keyClick(form->addressField(), Qt::Key_Return);
        rig.settle();
        QVERIFY(!rig.form());
        // The body is compared as text, so the order of the keys counts too. The currency was
        // never touched: id 1 is the form's own preselection.
        QCOMPARE(rig.lastCreateBody(), "{\"name\":\"Birinchi do'kon\",\"address\":\"Chilonzor 9\",\"currency_id\":1}");
        QCOMPARE(rig.selectedId(), std::optional<qint64>(50));
        // The page leaves the empty state without a manual refresh, and the new shop, id 50, is
        // already marked.
        QCOMPARE(page->body()->currentWidget(), page->list());
        QCOMPARE(page->model()->selectedId(), std::optional<qint64>(50));
        QCOMPARE(rig.toasts(), QStringList{u"Do'kon yaratildi"_s});
    }

    void formNeedsANameAndShowsTheServiceRefusal() {
        PageRig rig;
        l10n::setLanguage(u"ru");
        // Restored by a guard because a failed check returns from the test early, and the other
        // tests expect Uzbek texts.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        ShopPage* page = rig.showPage();
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        rig.settle();
        ShopFormDialog* form = rig.form();
        QVERIFY(form);
        // The preselected currency is not the first in the box; that is why choosing index 0 below
        // is a real change.
        QCOMPARE(form->currencyBox()->currentText(), u"UZS — O'zbek so'mi"_s);
        form->currencyBox()->setCurrentIndex(0);
        // Setting the index from code does not emit activated, so the test emits it to act as a
        // user's pick.
        emit form->currencyBox()->activated(0);
        // Three spaces count as no name: the form refuses by itself and no request is sent.
        QTest::keyClicks(form->nameField(), u"   "_s);
        QTest::mouseClick(form->createButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("POST", shopfeaturetest::createRoute), 0);
        QVERIFY(form->errorLine()->isVisible());
        QCOMPARE(form->errorLine()->text(), u"Это поле является обязательным."_s);
        // The hint follows the language.
        l10n::setLanguage(u"uz");
        QCOMPARE(form->errorLine()->text(), u"Bu maydon to'ldirilishi shart."_s);

        // The reply carries a general message and one for the name field; the form is expected to
        // show the field's.
        rig.state->refusal =
            Reply::json(422, Json{{"message", "The given data was invalid."},
                                  {"errors", {{"name", Json::array({"Sizda bu nomdagi do'kon allaqachon bor"})}}}});
        form->nameField()->setText(u"Bir"_s);
        QTest::mouseClick(form->createButton(), Qt::LeftButton);
        rig.settle();
        // A refusal keeps the same form open, so what was typed is not lost.
        QCOMPARE(rig.form(), form);
        // The empty address is left out of the body, and currency 2 is the entry picked at index
        // 0.
        QCOMPARE(rig.lastCreateBody(), "{\"name\":\"Bir\",\"currency_id\":2}");
        QCOMPARE(form->errorLine()->text(), u"Sizda bu nomdagi do'kon allaqachon bor"_s);
        // The button works again after the refusal, so the user can correct the name and resend.
        QVERIFY(form->createButton()->isEnabled());
        QCOMPARE(rig.selectedId(), std::optional<qint64>(3));
        // A refused creation leaves shop 3 selected and shows no toast; the error stays inside the
        // form.
        QVERIFY(rig.toasts().isEmpty());
    }

    void currenciesFailureOffersARetry() {
        PageRig rig;
        // Replaces the rig's currency reply before the form opens, so its first load fails.
        rig.service.reply("GET", shopfeaturetest::currenciesRoute, Reply::json(500, Json{{"message", "Xato"}}));
        ShopPage* page = rig.showPage();
        page->openCreateForm();
        rig.settle();
        ShopFormDialog* form = rig.form();
        QVERIFY(rig.tc->runUntil([&] { return form->currencyRetryButton()->isVisible(); }));
        // The retry button stands in for the currency box: one is visible while the other is
        // hidden.
        QVERIFY(!form->currencyBox()->isVisible());
        rig.service.reply("GET", shopfeaturetest::currenciesRoute,
                          Reply::json(200, Json::array({Json{{"id", 3}, {"name", "Yevro"}, {"code", "EUR"}}})));
        QTest::mouseClick(form->currencyRetryButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return form->currencyBox()->isVisible(); }));
        // The single currency of the new answer is preselected without a pick by the user.
        QCOMPARE(form->currencyId(), std::optional<qint64>(3));
    }

    void closedWhileCreatingNeitherCrashesNorToasts() {
        PageRig rig;
        // The handler captures its own copy of this pointer and so does not refer to the rig
        // itself.
        auto state = rig.state;
        rig.service.handle("POST", shopfeaturetest::createRoute, [state](const testkit::Request&) {
            state->shops.push_back(shopfeaturetest::shopJson(60, "Kech"));
            // The reply is held back for 5000 on the service clock, which leaves time to close the
            // form and the page while the request is under way.
            return Reply::json(201, Json{{"data", shopfeaturetest::shopJson(60, "Kech")}}).after(5000);
        });
        ShopPage* page = rig.showPage();
        page->openCreateForm();
        rig.settle();
        ShopFormDialog* form = rig.form();
        form->nameField()->setText(u"Kech"_s);
        QTest::mouseClick(form->createButton(), Qt::LeftButton);
        rig.settle();
        // Makes sure the request is really pending; otherwise the closing below would test
        // nothing.
        QVERIFY(form->isSaving());
        rig.host->topDialog()->dismiss();
        // The rig's page pointer dangles from here on, so helpers that use it, such as clickRow,
        // must not be called in the rest of this test.
        delete page;
        rig.settle();
        // 6000 is past the 5000 delay, so the answer now arrives with neither form nor page left
        // to receive it.
        rig.serviceClock.advance(6000);
        rig.settle();
        // The reload of the list has to finish before the selection is checked.
        rig.tc->waitForSettled(userShopsProvider);
        rig.settle();
        QVERIFY(rig.toasts().isEmpty());
        // The write still owns its consequences: the shop it made is the selected one.
        QCOMPARE(rig.selectedId(), std::optional<qint64>(60));
    }
};

BEXLORA_TEST(ShopPageTest)
#include "shop_page_test.moc"
