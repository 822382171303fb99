/*
 * Drives the inbox page with clicks and keys against a scripted service, then checks the requests
 * sent, the toasts, the dialogs and the selection. Each test builds its own PageRig, shows the
 * page, acts on it and calls settle() so that the asynchronous work finishes before the result is
 * read. Tests about work still on its way look at the page, or delete it, before that settle().
 * Scripted replies and baseline request counts have to be in place before the click that uses
 * them.
 */
#include "features/orders_inbox/presentation/orders_inbox_page.h"

#include "features/orders_inbox/presentation/orders_inbox_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/profile_widgets.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using inboxpagetest::PageRig;
using ordersinboxtest::order;
using testkit::Reply;

namespace {
// The usual set: 11 and 14 are pending orders from shops, 12 is a pending guest order and 13 is
// accepted. Tests reject or accept the pending ones and use 13 where a fulfilment is needed.
std::vector<Json> inboxPendingAndAccepted() {
    return {order(11, "pending"), order(12, "pending", true), order(13, "accepted"), order(14, "pending")};
}
}  // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row of
// that table. Expected texts are Uzbek except where a test switches the language itself.
class OrdersInboxPageTest : public QObject {
    Q_OBJECT
private slots:
    // "Yangi" lists accepted orders too, "Kutilmoqda" only pending ones.
    void anAcceptedOrderStaysUnderNew_data() {
        // The value is the chip's lookup name, which carries the statuses it asks for: both
        // pending and accepted for the first row, pending alone for the second.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("stays");
        QTest::newRow("Yangi") << u"filter_pending,accepted"_s << true;
        QTest::newRow("Kutilmoqda") << u"filter_pending"_s << false;
    }
    void anAcceptedOrderStaysUnderNew() {
        QFETCH(QString, filter);
        QFETCH(bool, stays);
        PageRig rig(inboxPendingAndAccepted());
        OrdersInboxPage* page = rig.showPage();
        QTest::mouseClick(overlaytest::button(page, filter), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.shownIds().contains(11));
        // Taken after the page has loaded, so the growth checked below comes from the status
        // change and not from the first load.
        const int countsBefore = rig.service.count("GET", ordersinboxtest::countRoute);
        QVERIFY(rig.clickAction(11, u"accepted"_s));
        rig.settle();
        // The whole body is compared, so an acceptance that also sent a payment type or a comment
        // would fail here.
        QCOMPARE(rig.lastStatusBody(), std::string(R"({"status":"accepted"})"));
        // After the change the list is filtered again: 11 is now accepted, so it stays under the
        // first chip and drops out under the second.
        QCOMPARE(rig.shownIds().contains(11), stays);
        QCOMPARE(rig.toasts(), QStringList{u"Buyurtma qabul qilindi"_s});
        QVERIFY(rig.service.count("GET", ordersinboxtest::countRoute) > countsBefore);
        QCOMPARE(page->busyOrderId(), std::nullopt);
    }

    // The page runs one status change at a time across all its orders, not one per order. There is
    // no settle() between the two presses, so the first is still on its way when the second lands.
    void aSecondActionWhileOneRunsDoesNothing() {
        PageRig rig(inboxPendingAndAccepted());
        OrdersInboxPage* page = rig.showPage();
        QVERIFY(rig.clickAction(11, u"accepted"_s));
        // The mark is set as soon as the press is handled, before the answer arrives.
        QCOMPARE(page->busyOrderId(), 11);
        QVERIFY(rig.clickAction(14, u"accepted"_s));
        rig.settle();
        QCOMPARE(rig.service.count("PATCH", ordersinboxtest::statusRoute), 1);
        // The path shows that the single request was for 11, so the press on 14 was dropped and
        // not queued.
        QCOMPARE(rig.service.lastRequest("PATCH", ordersinboxtest::statusRoute)->path,
                 u"api/mobile/shops/3/user-orders/11/status"_s);
    }

    // Esc on the question, or cancelling the payment, sends nothing.
    void aDismissedQuestionSendsNothing() {
        PageRig rig(inboxPendingAndAccepted());
        OrdersInboxPage* page = rig.showPage();
        QVERIFY(rig.clickAction(11, u"rejected"_s));
        rig.settle();
        OverlayDialog* question = rig.host->topDialog();
        QVERIFY(question);
        QVERIFY(
            overlaytest::labelTexts(question).contains(u"Do'kon 11 · Jami: 11 000 UZS\n\n"
                                                       u"Buyurtma bekor qilinadi. Buni ortga qaytarib bo'lmaydi."_s));
        // The key goes to the focused widget, as a real Esc would. When nothing has the focus it
        // goes to the dialog itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : question, Qt::Key_Escape);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        // The second way out needs the accepted order, since a fulfilment opens the payment dialog
        // instead of a yes or no question.
        QVERIFY(rig.clickAction(13, u"fulfilled"_s));
        rig.settle();
        QVERIFY(rig.host->topDialog());
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"cancelButton"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("PATCH", ordersinboxtest::statusRoute), 0);
        // Backing out must leave no busy mark behind, or the page would go on ignoring actions on
        // its other orders.
        QCOMPARE(page->busyOrderId(), std::nullopt);
        QVERIFY(rig.toasts().isEmpty());
    }

    void whatAChangeSends() {
        PageRig rig(inboxPendingAndAccepted());
        rig.showPage();
        QVERIFY(rig.clickAction(13, u"fulfilled"_s));
        rig.settle();
        OverlayDialog* dialog = rig.host->topDialog();
        // The note belongs to the nasiya payment alone: hidden when the dialog opens, shown once
        // that payment is chosen.
        QVERIFY(!dialog->findChild<QWidget*>(u"nasiyaNote"_s)->isVisible());
        QTest::mouseClick(overlaytest::button(dialog, u"payment_nasiya"_s), Qt::LeftButton);
        QVERIFY(dialog->findChild<QWidget*>(u"nasiyaNote"_s)->isVisible());
        auto* comment = dialog->findChild<QPlainTextEdit*>(u"fulfilComment"_s);
        comment->setFocus();
        // Only spaces are typed. The body checked below has no comment key at all, so a blank
        // comment is left out and not sent as an empty text.
        QTest::keyClicks(comment, u"   "_s);
        QTest::mouseClick(overlaytest::button(dialog, u"fulfilSubmit"_s), Qt::LeftButton);
        rig.settle();
        // Compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(rig.lastStatusBody(), std::string(R"({"status":"fulfilled","payment_type":"nasiya"})"));
        QCOMPARE(rig.toasts(), QStringList{u"Buyurtma bajarildi"_s});

        QVERIFY(rig.clickAction(14, u"rejected"_s));
        rig.settle();
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"Rad etish"_s), Qt::LeftButton);
        rig.settle();
        // A rejection carries its status and nothing else, even straight after a fulfilment that
        // had a payment type.
        QCOMPARE(rig.lastStatusBody(), std::string(R"({"status":"rejected"})"));
        QCOMPARE(rig.toasts(), QStringList{u"Buyurtma rad etildi"_s});
    }

    void aCommentStopsAtItsLimit() {
        PageRig rig(inboxPendingAndAccepted());
        rig.showPage();
        QVERIFY(rig.clickAction(13, u"fulfilled"_s));
        rig.settle();
        auto* comment = rig.host->topDialog()->findChild<QPlainTextEdit*>(u"fulfilComment"_s);
        // The text is set in one go, as a paste would do, so the limit cannot rest on counting key
        // presses: of 1200 characters the first check finds 1000 left.
        comment->setPlainText(QString(1200, u'x'));
        QCOMPARE(comment->toPlainText().size(), 1000);
    }

    // A refusal shows the service's own message as the toast, keeps the list as it is and frees
    // the page for the next action.
    void aRefusedChangeShowsTheMessageAndReloadsNothing() {
        PageRig rig(inboxPendingAndAccepted());
        OrdersInboxPage* page = rig.showPage();
        rig.service.reply("PATCH", ordersinboxtest::statusRoute, Reply::json(422, Json{{"message", "Kech qoldingiz"}}));
        const int lists = rig.service.count("GET", ordersinboxtest::incomingRoute);
        // Must come before the click. Qt Test also fails the test if the announced message is not
        // logged, so this checks that the error is written out too.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        QVERIFY(rig.clickAction(11, u"accepted"_s));
        rig.settle();
        QCOMPARE(rig.toasts(), QStringList{u"Kech qoldingiz"_s});
        QCOMPARE(rig.service.count("GET", ordersinboxtest::incomingRoute), lists);
        QCOMPARE(page->busyOrderId(), std::nullopt);
    }

    // With one ticked, a tap ticks; with none, it opens the details with the actions.
    void aTapTicksWhileSomethingIsTicked() {
        PageRig rig(inboxPendingAndAccepted());
        OrdersInboxPage* page = rig.showPage();
        rig.clickRow(12);
        rig.settle();
        OverlayDialog* details = rig.host->topDialog();
        QVERIFY(details);
        QVERIFY(overlaytest::labelTexts(details).contains(u"Buyurtma tarkibi"_s));
        QVERIFY(overlaytest::labelTexts(details).contains(u"Mehmon 12"_s));
        // 12 is pending, so its details offer the same acceptance as its row.
        QVERIFY(overlaytest::button(details, u"order_accepted"_s));
        QTest::mouseClick(overlaytest::button(details, u"userOrderClose"_s), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.host->topDialog());

        rig.clickTick(11);
        QCOMPARE(page->selectedIds(), QList<qint64>{11});
        // The same kind of tap that opened the details of 12 above now adds 14, because 11 is
        // ticked.
        rig.clickRow(14);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        QCOMPARE(page->selectedIds(), (QList<qint64>{11, 14}));
        QVERIFY(page->selectionBar()->isVisible());
        QCOMPARE(page->selectionCount()->text(), u"2 ta tanlandi"_s);
        // The keyboard: Space ticks the current row, Enter taps it.
        page->list()->setFocus();
        // The keys act on the current row, so it is set to 13 first.
        page->list()->setCurrentIndex(page->model()->index(rig.rowOf(13)));
        QTest::keyClick(page->list(), Qt::Key_Space);
        // The ids stand in the order they were ticked, not in page order: 13 comes after 14
        // although its row is higher.
        QCOMPARE(page->selectedIds(), (QList<qint64>{11, 14, 13}));
        // Enter counts as a tap. With orders ticked it unticks 13 and opens no details.
        QTest::keyClick(page->list(), Qt::Key_Return);
        QCOMPARE(page->selectedIds(), (QList<qint64>{11, 14}));
    }

    // The status buttons take the keys: Right moves from the row to its buttons in their order,
    // Enter presses the one moved to (a reject or a finish asks first, as a click does); back on
    // the row, Enter opens its details.
    void theStatusButtonsTakeTheKeys_data() {
        QTest::addColumn<qint64>("id");
        // How many times Right is pressed from the row. A pending order has reject first and
        // accept second. Four presses still end on accept, so the move stops at the last button
        // and does not wrap round.
        QTest::addColumn<int>("rights");
        QTest::addColumn<QString>("status");
        QTest::newRow("reject a pending one") << qint64(11) << 1 << u"rejected"_s;
        QTest::newRow("accept a pending one") << qint64(11) << 2 << u"accepted"_s;
        QTest::newRow("past the last button") << qint64(11) << 4 << u"accepted"_s;
        QTest::newRow("finish an accepted one") << qint64(13) << 1 << u"fulfilled"_s;
    }
    void theStatusButtonsTakeTheKeys() {
        QFETCH(qint64, id);
        QFETCH(int, rights);
        QFETCH(QString, status);
        PageRig rig(inboxPendingAndAccepted());
        OrdersInboxPage* page = rig.showPage();
        // Strong focus lets the list be reached by Tab as well as by a click; without it the
        // keyboard could not get to the buttons.
        QCOMPARE(page->list()->focusPolicy(), Qt::StrongFocus);
        page->list()->setFocus(Qt::TabFocusReason);
        page->list()->setCurrentIndex(page->model()->index(rig.rowOf(id)));
        for (int i = 0; i < rights; ++i) QTest::keyClick(page->list(), Qt::Key_Right);
        QTest::keyClick(page->list(), Qt::Key_Return);
        rig.settle();
        // Accepting asks nothing and is sent at once, while the other two wait for an answer in
        // their dialog.
        if (status == u"accepted"_s) {
            QVERIFY(!rig.host->topDialog());
        } else {
            // What a click on the button asks, not the order's details.
            QVERIFY(rig.host->topDialog());
            QVERIFY(!overlaytest::labelTexts(rig.host->topDialog()).contains(u"Buyurtma tarkibi"_s));
            const QString yes = status == u"rejected"_s ? u"confirmButton"_s : u"fulfilSubmit"_s;
            QTest::mouseClick(overlaytest::button(rig.host->topDialog(), yes), Qt::LeftButton);
            rig.settle();
        }
        // Only the start of the body is compared, without the closing brace, because a fulfilment
        // goes on with its payment type after the status.
        const std::string sent = "{\"status\":\"" + status.toStdString() + "\"";
        QCOMPARE(rig.lastStatusBody().substr(0, sent.size()), sent);

        // Back on the row itself, Enter opens its details; Space still ticks it.
        page->list()->setCurrentIndex(page->model()->index(rig.rowOf(14)));
        // Right and then Left ends on the row again, so the Enter that follows must open the
        // details and not press the button just left.
        QTest::keyClick(page->list(), Qt::Key_Right);
        QTest::keyClick(page->list(), Qt::Key_Left);
        QTest::keyClick(page->list(), Qt::Key_Return);
        rig.settle();
        QVERIFY(rig.host->topDialog());
        QVERIFY(overlaytest::labelTexts(rig.host->topDialog()).contains(u"Buyurtma tarkibi"_s));
        rig.host->topDialog()->dismiss();
        rig.settle();
        // The focus is given back to the list by hand, so the Space below does not depend on where
        // the closed dialog left it.
        page->list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->list(), Qt::Key_Space);
        QCOMPARE(page->selectedIds(), QList<qint64>{14});
    }

    // A button in the details dialog closes it first, then acts.
    void theDetailsActCloseFirst() {
        // With the details left open, topDialog() would still find them after the action. An
        // acceptance opens no dialog of its own, so none may remain.
        PageRig rig(inboxPendingAndAccepted());
        rig.showPage();
        rig.clickRow(11);
        rig.settle();
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"order_accepted"_s), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        QCOMPARE(rig.lastStatusBody(), std::string(R"({"status":"accepted"})"));
    }

    void aQueryChangeClearsTheSelection() {
        std::vector<Json> many;
        for (int i = 1; i <= 5; ++i) many.push_back(order(i));
        PageRig rig(many);
        // Set before the page is shown, so the first load is already cut into pages: 1 to 3 on the
        // first and 4, 5 on the second.
        rig.inbox->perPage = 3;
        OrdersInboxPage* page = rig.showPage();
        QVERIFY(page->pager()->isVisible());
        rig.clickTick(1);
        // The selection bar takes the place of the column titles, which come back once the
        // selection is empty.
        QVERIFY(!page->columnTitles()->isVisible());
        QTest::mouseClick(page->pager()->nextButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.shownIds(), (QList<qint64>{4, 5}));
        QVERIFY(page->selectedIds().isEmpty());
        QVERIFY(page->columnTitles()->isVisible());
        rig.clickTick(4);
        QTest::mouseClick(overlaytest::button(page, u"filter_all"_s), Qt::LeftButton);
        rig.settle();
        QVERIFY(page->selectedIds().isEmpty());
        // The click came from page 2, so a change of filter also goes back to page 1. The chip for
        // all orders sends no status in its query.
        QCOMPARE(rig.queryOf("GET", ordersinboxtest::incomingRoute), QStringList{u"page=1"_s});
    }

    // The head box speaks for the shown page only; an id no longer shown stays ticked.
    void theHeadBoxOverTheShownPage() {
        PageRig rig(inboxPendingAndAccepted());
        OrdersInboxPage* page = rig.showPage();
        QTest::mouseClick(overlaytest::button(page, u"filter_pending"_s), Qt::LeftButton);
        rig.settle();
        rig.clickTick(11);
        rig.clickTick(12);
        // Two of the three shown orders, 11, 12 and 14, are ticked, hence the half state.
        QCOMPARE(page->headCheck()->checkState(), Qt::PartiallyChecked);
        QVERIFY(rig.clickAction(11, u"accepted"_s));
        rig.settle();
        QCOMPARE(rig.shownIds(), (QList<qint64>{12, 14}));
        QCOMPARE(page->selectedIds(), (QList<qint64>{11, 12}));
        // The text counts only ticked orders that are on the page: selectedIds() still holds 11
        // and 12, but 11 has left the pending list.
        QCOMPARE(page->selectionCount()->text(), u"1 ta tanlandi"_s);
        // From the half state a click ticks the rest of the page, so 14 is added and the hidden 11
        // is left alone.
        QTest::mouseClick(page->headCheck(), Qt::LeftButton);
        QCOMPARE(page->headCheck()->checkState(), Qt::Checked);
        QCOMPARE(page->selectedIds(), (QList<qint64>{11, 12, 14}));
        // From the full state a click unticks the shown 12 and 14 only. 11 stays selected, yet the
        // box reads as unchecked because it ignores orders off the page.
        QTest::mouseClick(page->headCheck(), Qt::LeftButton);
        QCOMPARE(page->selectedIds(), QList<qint64>{11});
        QCOMPARE(page->headCheck()->checkState(), Qt::Unchecked);
    }

    // In Russian on 7 March 2025, a PDF of the ticked orders in page order; a cancelled save
    // shows nothing.
    void theSheetIsProposedUnderTodaysName() {
        PageRig rig(inboxPendingAndAccepted());
        l10n::setLanguage(u"ru");
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // Half past eleven at night in local time. In a zone behind UTC the UTC date can already
        // be the 8th, so the name has to take the local day.
        rig.tc->clock().setNowMs(QDateTime(QDate(2025, 3, 7), QTime(23, 30)).toMSecsSinceEpoch());
        rig.service.reply("GET", ordersinboxtest::sheetRoute, Reply::text(200, "%PDF-1.4 sheet", "application/pdf"));
        OrdersInboxPage* page = rig.showPage();
        // Ticked from the bottom up, so that the ids=11,14 expected below shows the request is put
        // in page order and not in tick order.
        rig.clickTick(14);
        rig.clickTick(11);
        QCOMPARE(page->selectionCount()->text(), u"Выбрано: 2"_s);
        QTest::mouseClick(page->pdfButton(), Qt::LeftButton);
        // Read before settle(), while the sheet is still on its way: the running format is known
        // and the other format's button is off.
        QCOMPARE(page->downloadingFormat(), u"pdf"_s);
        QVERIFY(!page->excelButton()->isEnabled());
        rig.settle();
        QCOMPARE(rig.queryOf("GET", ordersinboxtest::sheetRoute),
                 (QStringList{u"ids=11,14"_s, u"format=pdf"_s, u"lang=ru"_s}));
        // The picker is asked once and gives no path here, which counts as a cancel: no toast, no
        // file opened.
        QCOMPARE(rig.savePicks->size(), std::size_t(1));
        QCOMPARE(rig.savePicks->front().name, u"zakazy-2025-03-07.pdf"_s);
        QCOMPARE(rig.savePicks->front().title, u"Лист заказов"_s);
        QCOMPARE(rig.savePicks->front().extension, u"pdf"_s);
        QVERIFY(rig.toasts().isEmpty());
        QVERIFY(rig.openedUrls->empty());
        // Making a sheet does not clear the ticks, and the selection keeps its own order, 14
        // before 11.
        QCOMPARE(page->selectedIds(), (QList<qint64>{14, 11}));
        QVERIFY(page->excelButton()->isEnabled());
    }

    void aSavedSheetIsOpened() {
        PageRig rig(inboxPendingAndAccepted());
        rig.service.reply("GET", ordersinboxtest::sheetRoute, Reply::text(200, "PK sheet", "application/octet-stream"));
        QTemporaryDir dir;
        *rig.saveAnswer = dir.filePath(u"buyurtmalar.xlsx"_s);
        OrdersInboxPage* page = rig.showPage();
        rig.clickTick(12);
        QTest::mouseClick(page->excelButton(), Qt::LeftButton);
        rig.settle();
        // Twelve characters cover the word and its hyphen. The day is left out because this test
        // does not set the clock.
        QCOMPARE(rig.savePicks->front().name.left(12), u"buyurtmalar-"_s);
        QFile saved(rig.saveAnswer->value());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), "PK sheet"_ba);
        QCOMPARE(rig.toasts(), QStringList{u"Fayl saqlandi"_s});
        QCOMPARE(rig.openedUrls->size(), std::size_t(1));
        // The saved file is opened through a local file URL built from the very path the picker
        // gave.
        QCOMPARE(rig.openedUrls->front(), QUrl::fromLocalFile(rig.saveAnswer->value()));

        // A file that cannot be written, and one that nothing opens.
        *rig.saveAnswer = dir.filePath(u"no/such/folder/x.xlsx"_s);
        QTest::mouseClick(page->excelButton(), Qt::LeftButton);
        rig.settle();
        // The write fails in a folder that does not exist. One toast shows, and it must not be the
        // one for a saved file.
        QCOMPARE(rig.toasts().size(), 1);
        QVERIFY(rig.toasts().first() != u"Fayl saqlandi"_s);
        *rig.saveAnswer = dir.filePath(u"again.xlsx"_s);
        *rig.openerWorks = false;
        QTest::mouseClick(page->excelButton(), Qt::LeftButton);
        rig.settle();
        // The file is written this time but the opener refuses, so the toast speaks of opening and
        // not of saving.
        QVERIFY(rig.toasts().first().startsWith(u"Faylni ochib bo'lmadi"_s));
    }

    void aSheetFailureShowsItsMessage() {
        PageRig rig(inboxPendingAndAccepted());
        // The error comes with the content type of a file and its message nested under data. The
        // page must still read the message from the body and show it.
        rig.service.reply("GET", ordersinboxtest::sheetRoute,
                          Reply::text(404, R"({"data":{"message":"Buyurtma topilmadi"}})", "application/octet-stream"));
        OrdersInboxPage* page = rig.showPage();
        rig.clickTick(12);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        QTest::mouseClick(page->pdfButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.toasts(), QStringList{u"Buyurtma topilmadi"_s});
        // The picker comes only after the sheet has arrived, so a failed download does not ask for
        // a place to save.
        QVERIFY(rig.savePicks->empty());
    }

    // Until the shop's information says otherwise the table shows; a seller without the right
    // then sees the title row, a lock and no settings button.
    void aSellerWithoutTheRightSeesALock() {
        // This seller has a right, but not the one for handling orders, so the lock depends on
        // that right and not on having none.
        PageRig rig(inboxPendingAndAccepted(), false, Json{{"add-debt", true}});
        OrdersInboxPage* page = rig.showPage();
        QVERIFY(page->lockView()->isVisible());
        QVERIFY(!page->content()->isVisible());
        QVERIFY(!page->settingsButton()->isVisible());
        // Refresh stays in the title row beside the lock, while the settings button goes away with
        // the table.
        QVERIFY(page->refreshButton()->isVisible());
        QVERIFY(overlaytest::labelTexts(page).contains(u"Buyurtmalar"_s));

        PageRig allowed(inboxPendingAndAccepted(), false, Json{{"manage-user-orders", true}});
        OrdersInboxPage* open = allowed.showPage();
        QVERIFY(!open->lockView()->isVisible());
        QVERIFY(open->settingsButton()->isVisible());
        QCOMPARE(allowed.shownIds().size(), 4);
    }

    // The request for the shop's details is refused, and the list of shops says only that the user
    // is a seller. The rights stay unknown, so the table is shown without a lock.
    void withoutTheShopsInformationTheTableShows() {
        PageRig rig(inboxPendingAndAccepted(), false, Json::object());
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(403, Json{{"message", "Yo'q"}}));
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", "SELLER"}}}}}));
        OrdersInboxPage* page = rig.showPage();
        QVERIFY(!page->lockView()->isVisible());
        QVERIFY(page->content()->isVisible());
        // The settings button is stricter than the table: with the rights unknown it stays hidden.
        QVERIFY(!page->settingsButton()->isVisible());
    }

    void theBodyShowsWhatTheListIs() {
        PageRig rig;
        OrdersInboxPage* page = rig.showPage();
        QVERIFY(page->emptyState()->isVisible());
        QCOMPARE(page->emptyState()->title(), u"Hozircha buyurtmalar yo'q"_s);
        QVERIFY(!page->pager()->isVisible());
        // With no rows there is nothing for the head box to tick, so it is disabled.
        QVERIFY(!page->headCheck()->isEnabled());
        // The page goes but the rig and its container stay, so the next page starts from the state
        // kept there.
        delete page;
        rig.settle();

        // No list loaded yet: the error with its retry (a list already shown stays instead).
        rig.service.reply("GET", ordersinboxtest::incomingRoute, Reply::json(422, Json{{"message", "Xato so'rov"}}));
        // The query lives in the container, so it can be changed while no page exists. The next
        // page then asks for fulfilled orders and meets the refusal set above.
        rig.container().notifier(ordersInboxQueryProvider).setStatus(u"fulfilled"_s);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        page = rig.showPage();
        QVERIFY(page->errorView()->isVisible());
        QCOMPARE(page->errorView()->message(), u"Xato so'rov"_s);
        rig.inbox->orders = {order(21, "fulfilled")};
        // Puts the inbox's normal answers back in place of the 422. It has to run before the
        // retry, or the retry would be refused as well.
        rig.scriptInbox();
        QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.shownIds(), QList<qint64>{21});
        // A fulfilled order has no actions.
        QVERIFY(ordersinbox::rowActions(page->model()->at(0), QRect(0, 0, 200, 60)).isEmpty());
    }

    // Closed while its change or its sheet is on the way: no crash, and no late toast.
    void aClosedPageIgnoresLateAnswers() {
        PageRig rig(inboxPendingAndAccepted());
        rig.service.reply("GET", ordersinboxtest::sheetRoute, Reply::text(200, "PK", "application/octet-stream"));
        OrdersInboxPage* page = rig.showPage();
        QVERIFY(rig.clickAction(11, u"accepted"_s));
        rig.clickTick(12);
        QTest::mouseClick(page->excelButton(), Qt::LeftButton);
        // No settle() before this, so both the status change and the sheet are still on their way
        // when the page is destroyed.
        delete page;
        rig.settle();
        // The change already sent still reaches the service once. Only what the page would do
        // afterwards, its toasts and its save picker, is dropped.
        QCOMPARE(rig.service.count("PATCH", ordersinboxtest::statusRoute), 1);
        QVERIFY(rig.toasts().isEmpty());
        QVERIFY(rig.savePicks->empty());
    }

    void theRefreshButtonReloadsListAndCount() {
        PageRig rig(inboxPendingAndAccepted());
        OrdersInboxPage* page = rig.showPage();
        const int lists = rig.service.count("GET", ordersinboxtest::incomingRoute);
        const int counts = rig.service.count("GET", ordersinboxtest::countRoute);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        // Exactly one more of each, so a single press must not load the list or the count twice.
        QCOMPARE(rig.service.count("GET", ordersinboxtest::incomingRoute), lists + 1);
        QCOMPARE(rig.service.count("GET", ordersinboxtest::countRoute), counts + 1);
    }
};

BEXLORA_TEST(OrdersInboxPageTest)
#include "orders_inbox_page_test.moc"
