/*
 * Drives the compose dialog through its widgets and public methods against a scripted service and
 * checks both the screen and the requests that arrive. Time is moved by hand on two clocks: the
 * client's, which runs the debounce, timeouts and retries, and the service's, which releases
 * delayed answers. After an action or a clock step a test calls settle() so that pending work
 * finishes before the checks. The longest case covers a send whose answer is lost; the others
 * cover searching, selection, submit rules, closing and a change of shop.
 */
#include "features/telegram_mailings/presentation/compose_telegram_mailing_dialog.h"

#include "core/network/request_client.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/telegram_mailings/presentation/telegram_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace telegrampagestest;

namespace mailings {
using mailingtest::MailingBook;
using telegrammailingstest::eligibleRoute;
using telegrammailingstest::mailingRoute;
using telegrammailingstest::mailingsRoute;
using telegrammailingstest::sendRoute;
using telegrammailingstest::statisticsRoute;
using telegrammailingstest::templatesRoute;

namespace {
// The phone number is the same for every client, because the tests tell them apart by id.
Json clientJson(qint64 id, const char* name) {
    return Json{{"id", id}, {"name", name}, {"phone_number", "+998901112233"}};
}

// Ali and Vali for an empty search, Sami for "sami", nobody otherwise.
void serveClients(PageRig& rig) {
    rig.service.handle("GET", eligibleRoute, [](const devserver::Request& r) {
        // A missing search parameter reads as an empty string too, so both forms of the unfiltered
        // request get Ali and Vali.
        const QString search = r.query.queryItemValue(u"search"_s);
        Json list = Json::array();
        if (search.isEmpty()) list = {clientJson(1, "Ali"), clientJson(2, "Vali")};
        if (search == u"sami") list = {clientJson(3, "Sami")};
        return devserver::Reply::json(200, Json{{"data", list}});
    });
}

struct ComposeRig : PageRig {
    // Settles before returning, so the first client list and the templates are already loaded when
    // a test touches the dialog.
    ComposeTelegramMailingDialog* open() {
        auto* dialog = openComposeTelegramMailingDialog(window.get(), container());
        settle();
        return dialog;
    }
    // Search text of each client request the service received, repeats included, so a superfluous
    // request shows up as an extra entry. The unfiltered load counts as an empty string.
    QStringList searches() const {
        QStringList out;
        for (const devserver::Request& r : service.requests("GET", eligibleRoute))
            out << r.query.queryItemValue(u"search"_s);
        return out;
    }
};
}  // namespace

// Each slot builds its own rig, so replies and selections do not carry over. The interface
// language is set globally, which is why the one test that switches it sets it back.
class ComposeTelegramMailingDialogTest : public QObject {
    Q_OBJECT
private slots:
    // One request, 400 ms after the last key, with the trimmed text.
    // A send whose answer was lost is looked for among the shop's mailings while the dialog says
    // so and nothing that was sent can change; whatever the screen offers afterwards, the service
    // holds the mailing once. A mailing of the same template to one client just now is not it.
    void aLostAnswerIsNeverSentTwice_data() {
        // Qt Test runs the slot of the same name without the suffix once per row. The column names
        // must match the QFETCH names there.
        QTest::addColumn<MailingBook::Fault>("fault");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<WriteState>("state");
        // This row and the next two lose the answer in different ways, but the mailing was
        // recorded each time, so the check must find it.
        QTest::newRow("drop") << MailingBook::Fault::drop << false << WriteState::found;
        QTest::newRow("cut") << MailingBook::Fault::cut << false << WriteState::found;
        QTest::newRow("hang") << MailingBook::Fault::hang << false << WriteState::found;
        // Nothing was recorded here, so this is the one row where the dialog stays open and offers
        // to send again.
        QTest::newRow("not made") << MailingBook::Fault::notMade << false << WriteState::notMade;
        // The mailing exists but the list cannot be read, so the outcome stays unknown: the dialog
        // closes and the write is kept in the store.
        QTest::newRow("the check fails") << MailingBook::Fault::drop << true << WriteState::unsettled;
    }
    void aLostAnswerIsNeverSentTwice() {
        QFETCH(MailingBook::Fault, fault);
        QFETCH(bool, listFails);
        QFETCH(WriteState, state);
        ComposeRig rig;
        MailingBook book(rig.service, rig.serviceClock,
                         mailingtest::MailingChannel{sendRoute, mailingsRoute, mailingRoute, "telegram_mailing", "data",
                                                     "messages"});
        // The seeded mailing and the sent one get the same template title and differ in
        // total_messages, 1 against 2. A mailing with another template gets a null one.
        book.book().listRow = [](Json& row, const MailingBook::Mailing& m) {
            row["total_messages"] = m.clientIds.size();
            row["template"] = m.templateId == 5 ? Json{{"title_uz", "Salom"}} : Json();
        };
        // After the book: its mailing route would answer these.
        serveClients(rig);
        rig.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"data", Json::object()}}));
        rig.service.reply("GET", templatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(5, "custom", "Salom", "Привет", "Salom!")}}}));
        // Counts as the first recorded mailing, which is why the total at the end is 2 and not 1.
        book.seed(5, {1}, rig.serviceClock.nowMs());
        // Keeps the list answer back until the service clock moves by 1000 ms. Without the delay
        // the check would be over before the settling state could be observed.
        book.book().listDelayMs = 1000;
        book.book().listFails = listFails;
        ComposeTelegramMailingDialog* dialog = rig.open();
        dialog->toggleClient(1);
        dialog->toggleClient(2);
        dialog->chooseTemplate(5);
        book.arm(fault);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        rig.settle();
        // With no answer at all the dialog still counts as submitting. The check starts only after
        // 61 seconds on the client's clock have ended the wait.
        if (fault == MailingBook::Fault::hang) {
            QVERIFY(dialog->isSubmitting() && !dialog->isSettling());
            rig.tc->advance(61'000);
            rig.settle();
        }

        // Checking: said so, and neither the send nor what went into it can be touched.
        QVERIFY(dialog->isSettling());
        QCOMPARE(dialog->writeNote()->text(), settlingWriteMessage());
        QVERIFY(dialog->writeNote()->isVisible());
        QVERIFY(!dialog->submitButton()->isEnabled());
        QVERIFY(!dialog->messageField()->isEnabled());
        QVERIFY(!dialog->clientList()->isEnabled());
        // Direct calls bypass the disabled widgets, so the methods must refuse by themselves. If
        // toggleClient(2) were honoured, the selection would shrink to {1}.
        dialog->toggleClient(2);
        dialog->chooseTemplate(5);
        QCOMPARE(dialog->selectedIds(), (QList<qint64>{1, 2}));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // Releases the delayed list answer, which ends the check unless the read fails.
        rig.serviceClock.advance(1000);
        rig.settle();
        // A failed read is tried twice more, as every GET.
        for (const qint64 retryMs : RequestClient::retryDelaysMs) {
            if (!listFails) break;
            QVERIFY(dialog->isSettling());
            rig.tc->advance(retryMs);
            rig.settle();
            rig.serviceClock.advance(1000);
            rig.settle();
        }

        // Whatever the screen offers now is pressed.
        const bool open = rig.host->topDialog() != nullptr;
        QCOMPARE(open, state == WriteState::notMade);
        if (open) {
            QVERIFY(!dialog->isSettling());
            QCOMPARE(dialog->writeNote()->text(), settledWriteMessage(WriteState::notMade));
            QVERIFY(dialog->submitButton()->isEnabled());
            QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
            rig.settle();
        }
        // The seeded mailing plus exactly one new one, in every row. In the "not made" row the
        // first POST left nothing and the second was recorded; in the other rows the single POST
        // was recorded.
        QCOMPARE(book.recorded(), 2);
        QCOMPARE(rig.service.count("POST", sendRoute), open ? 2 : 1);
        // Only the row whose check failed leaves a write behind; a settled one, found or not made,
        // must be gone from the store.
        const QList<UnsettledWrite> kept = readUnsettledWrites(rig.store(), telegramMailingFamily, 3);
        QCOMPARE(kept.size(), state == WriteState::unsettled ? 1 : 0);
        // The title carries the template's Russian name and the number of recipients, here clients
        // 1 and 2.
        if (state == WriteState::unsettled) QCOMPARE(kept.at(0).title, u"Telegram · Привет · 2"_s);
        if (state == WriteState::found) QVERIFY(rig.toasts().contains(settledWriteMessage(WriteState::found)));
    }

    void searchWaitsForTheLastKey() {
        ComposeRig rig;
        serveClients(rig);
        ComposeTelegramMailingDialog* dialog = rig.open();
        // Opening the dialog has already made one unfiltered request, so later checks expect it at
        // the front.
        QCOMPARE(rig.searches(), QStringList{QString()});
        QTest::keyClicks(dialog->searchField(), u" al"_s);
        rig.tc->advance(300);
        QTest::keyClicks(dialog->searchField(), u"i "_s);
        // Now 699 ms after the first keys but only 399 ms after the last ones. A wait counted from
        // the first key would have sent a request by now.
        rig.tc->advance(399);
        rig.settle();
        QCOMPARE(rig.searches(), QStringList{QString()});
        rig.tc->advance(1);
        rig.settle();
        // The field holds " ali " with blanks on both sides, while the request carries the trimmed
        // text.
        QCOMPARE(rig.searches(), (QStringList{QString(), u"ali"_s}));
        QCOMPARE(dialog->searchQuery(), u"ali"_s);
        // Nobody found under a search: the list's empty text, not the banner.
        QVERIFY(!dialog->nobodyBanner()->isVisible());
        QCOMPARE(dialog->clientsEmpty()->text(), u"Данных пока нет"_s);
        QVERIFY(dialog->searchField()->isVisible());
    }

    void selectAllAcrossSearches() {
        ComposeRig rig;
        serveClients(rig);
        ComposeTelegramMailingDialog* dialog = rig.open();
        dialog->toggleClient(1);
        dialog->toggleClient(2);
        // Both listed clients are chosen, so the button offers to clear.
        QCOMPARE(dialog->toggleAllButton()->toolTip(), u"Снять выбор"_s);
        QTest::keyClicks(dialog->searchField(), u"sami"_s);
        rig.tc->advance(telegramSearchDebounceMs);
        rig.settle();
        // Chosen over listed: Ali and Vali are still chosen while the search lists Sami alone. The
        // first number can therefore exceed the second, and comparing the two would not tell
        // whether everything listed is chosen.
        QCOMPARE(dialog->countLabel()->text(), u"2 / 1"_s);
        QCOMPARE(dialog->toggleAllButton()->toolTip(), u"Выбрать все"_s);
        dialog->toggleAllButton()->click();
        // Sami is added after the earlier ids, which stay although the search hides them.
        QCOMPARE(dialog->selectedIds(), (QList<qint64>{1, 2, 3}));
        QCOMPARE(dialog->footerLabel()->text(), u"3 клиентов"_s);
        // The open dialog must follow a language change at once, with the same count of 3.
        l10n::setLanguage(u"uz");
        QCOMPARE(dialog->footerLabel()->text(), u"3 ta mijoz"_s);
        l10n::setLanguage(u"ru");
        // Everything listed is chosen: the button clears all, the earlier ones too.
        dialog->toggleAllButton()->click();
        QVERIFY(dialog->selectedIds().isEmpty());
    }

    void whenSubmitIsAllowed() {
        ComposeRig rig;
        serveClients(rig);
        rig.service.reply("GET", templatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(5, "custom", "Salom", "Привет", "Salom!")}}}));
        ComposeTelegramMailingDialog* dialog = rig.open();
        QVERIFY(!dialog->submitButton()->isEnabled());
        dialog->toggleClient(1);
        // A client alone is not enough, as there is nothing to send yet.
        QVERIFY(!dialog->submitButton()->isEnabled());
        // Blanks are trimmed away before the check, so they count as no text.
        dialog->messageField()->setPlainText(u"   "_s);
        QVERIFY(!dialog->submitButton()->isEnabled());
        dialog->messageField()->setPlainText(u"Salom"_s);
        QVERIFY(dialog->submitButton()->isEnabled());
        // Empties the text so that the template alone has to enable the button.
        dialog->messageField()->clear();
        QCOMPARE(dialog->templateChips().size(), 1);
        QCOMPARE(dialog->templateChips().at(0)->text(), u"Привет"_s);
        dialog->templateChips().at(0)->click();
        QCOMPARE(dialog->templateId(), std::optional<qint64>(5));
        QVERIFY(dialog->submitButton()->isEnabled());
        // With no send time picked, the button says that the mailing goes out now.
        QCOMPARE(dialog->submitButton()->text(), u"Отправить сейчас"_s);
        // The chosen chip again: no template.
        dialog->templateChips().at(0)->click();
        QCOMPARE(dialog->templateId(), std::nullopt);
        QVERIFY(!dialog->submitButton()->isEnabled());
        // The field keeps 4000 characters.
        dialog->messageField()->setPlainText(QString(4100, u'a'));
        QCOMPARE(dialog->messageField()->toPlainText().size(), telegramMessageMaxLength);
    }

    void submitSendsAndCloses() {
        ComposeRig rig;
        serveClients(rig);
        rig.service.reply("GET", templatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(5, "custom", "Salom", "Привет", "Salom!")}}}));
        // The first POST is refused and the second accepted, so one dialog goes through a failed
        // and a successful submit.
        rig.service.sequence("POST", sendRoute,
                             {Reply::json(422, Json{{"message", "Limit tugagan"}}),
                              Reply::json(200, Json{{"telegram_mailing", {{"id", 40}}}})});
        ComposeTelegramMailingDialog* dialog = rig.open();
        // Closing may delete the frame. QPointer then turns null, and the checks after the second
        // submit accept either a deleted frame or a finished one.
        QPointer<OverlayDialog> frame = dialog->dialog();
        // Chosen in reverse on purpose: the body must read [2,1], the order of choice and not of
        // the list.
        dialog->toggleClient(2);
        dialog->toggleClient(1);
        dialog->templateChips().at(0)->click();
        dialog->messageField()->setPlainText(u"  Qo'shimcha  "_s);
        dialog->submit();
        rig.settle();
        // The service's own message reaches the user as it stands, and the dialog stays open with
        // the choice intact for another try.
        QVERIFY(rig.toasts().contains(u"Limit tugagan"_s));
        QVERIFY(frame);
        QVERIFY(dialog->submitButton()->isEnabled());
        const int loads = rig.requests("GET", mailingsRoute);
        dialog->submit();
        rig.settle();
        // The text arrives trimmed, and the body has no key for a send time because none was
        // picked.
        QCOMPARE(rig.bodyOf("POST", sendRoute), "{\"client_ids\":[2,1],\"template_id\":5,\"text\":\"Qo'shimcha\"}");
        QVERIFY(rig.toasts().contains(u"Рассылка запланирована"_s));
        QVERIFY(!frame || frame->isFinished());
        // A deleted frame has no result left to read, so true stands in for it and only a frame
        // that still exists is really checked.
        QCOMPARE(frame ? frame->resultValue() : QVariant(true), QVariant(true));
        (void)loads;
    }

    void nobodyConnectedShowsTheBanner() {
        ComposeRig rig;
        ComposeTelegramMailingDialog* dialog = rig.open();
        // The list is empty without any search, so the banner replaces the column and the search
        // field goes with it.
        QVERIFY(dialog->nobodyConnected());
        QVERIFY(dialog->nobodyBanner()->isVisible());
        QVERIFY(!dialog->searchField()->isVisible());
        QCOMPARE(dialog->nobodyBanner()->text(), u"Нет клиентов с подключённым Telegram. Сначала пригласите их."_s);
        // A click outside does not close it.
        overlaytest::clickOutside(dialog->dialog());
        rig.settle();
        QVERIFY(!dialog->dialog()->isFinished());
    }

    // Ids of one shop are never posted to another: a shop change starts the choice afresh.
    // A row is chosen by a click and let go by another, and by Enter.
    void aClickChoosesARowOnce() {
        ComposeRig rig;
        serveClients(rig);
        ComposeTelegramMailingDialog* dialog = rig.open();
        QListView* list = dialog->clientList();
        const QModelIndex first = list->model()->index(0, 0);
        // Item views take mouse events on their viewport, and visualRect() gives viewport
        // coordinates, so the click must go there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
        rig.settle();
        // Also catches a click handled twice: the second toggle would undo the first and leave 0.
        QCOMPARE(dialog->selectedIds().size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
        rig.settle();
        QVERIFY(dialog->selectedIds().isEmpty());
        // Only makes the row current. If that toggled the client as well, Enter would undo it and
        // the count would be 0.
        list->setCurrentIndex(first);
        QTest::keyClick(list, Qt::Key_Return);
        rig.settle();
        QCOMPARE(dialog->selectedIds().size(), 1);
    }

    void anotherShopClearsTheChoice() {
        ComposeRig rig;
        serveClients(rig);
        rig.service.reply("GET", templatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(5, "custom", "Salom", "Привет", "Salom!")}}}));
        ComposeTelegramMailingDialog* dialog = rig.open();
        dialog->toggleClient(1);
        dialog->templateChips().at(0)->click();
        // By now a client, a template and a search are all set, so the shop change has each of
        // them to clear.
        QTest::keyClicks(dialog->searchField(), u"sami"_s);
        rig.tc->advance(telegramSearchDebounceMs);
        rig.settle();
        rig.selectShop(4);
        rig.settle();
        QCOMPARE(dialog->shopId(), std::optional<qint64>(4));
        QVERIFY(dialog->selectedIds().isEmpty());
        QCOMPARE(dialog->templateId(), std::nullopt);
        QCOMPARE(dialog->searchQuery(), QString());
        // The field must be emptied along with the stored query, or it would show a search that
        // the new shop's list does not follow.
        QCOMPARE(dialog->searchField()->text(), QString());
        // The client list is requested again, this time under the new shop's id.
        QCOMPARE(rig.pathOf("GET", eligibleRoute), u"api/mobile/shops/4/telegram-mailings/eligible-clients"_s);
        QVERIFY(!dialog->submitButton()->isEnabled());
    }
};

// The test slots are found through the class's meta-object. As the class is declared in a source
// file, its moc output has to be included at the end.
BEXLORA_TEST(ComposeTelegramMailingDialogTest)
}  // namespace mailings

#include "compose_telegram_mailing_dialog_test.moc"
