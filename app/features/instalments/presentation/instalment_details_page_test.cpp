/*
 * Drives the agreement page through scripted service replies and reads back what it shows. A test
 * puts a JSON body under an agreement's id, or leaves it out to get a failure, then shows the page
 * for that id and compares labels, chips, segments, toasts and opened addresses. The body has to
 * be in place before the page is shown, because showing it starts the load; a later change is seen
 * only after a retry or a refresh. Delayed replies arrive when the service clock is advanced,
 * which lets a test look at the page in the middle of a load.
 */
#include "features/instalments/presentation/instalment_details_page.h"

#include "features/instalments/presentation/instalment_payment_dialog.h"
#include "features/instalments/presentation/instalment_schedule_delegate.h"
#include "features/instalments/presentation/instalment_schedule_model.h"
#include "features/instalments/presentation/instalment_status_chip.h"
#include "features/instalments/presentation/instalments_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/spinner.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using instalmentspagetest::agreement;
using instalmentspagetest::PageRig;
using testkit::Reply;

namespace {
// Builds one schedule entry as the service sends it. A paid entry has its whole amount paid and a
// fixed payment date; an unpaid one has 0 and a null date. There is no "remaining_amount", so the
// page has to work out what is left. A partly paid entry is made by overwriting fields of an
// unpaid one.
Json detailsEntry(qint64 id, bool paid, const char* due, double amount = 100000) {
    return Json{{"id", id},
                {"number", id},
                {"amount", amount},
                {"paid_amount", paid ? amount : 0},
                {"is_paid", paid},
                {"due_date", due},
                {"payment_date", paid ? Json("2023-01-05") : Json(nullptr)}};
}
// The expected segments: greenAndGrey(3, 12) gives three positive colours and then nine outline
// ones. The grey is read from the current theme at the call, so the comparison holds for whichever
// theme is active.
QList<QColor> greenAndGrey(int green, int all) {
    QList<QColor> out;
    for (int i = 0; i < all; ++i) out << (i < green ? AppColors::positive() : AppTheme::colors().outline);
    return out;
}
}  // namespace

// Each test builds its own PageRig, so no replies, toasts or opened addresses carry over. A slot
// ending in _data feeds the slot of the same name, which runs once per row.
class InstalmentDetailsPageTest : public QObject {
    Q_OBJECT
private slots:
    // Without a schedule the paid count comes from the paid share of the total, rounded down.
    void noScheduleDerivesThePaidCount_data() {
        // QFETCH finds a column by its name and type, so both must stay the same here and in the
        // test.
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("green");
        // 1 200 over 12 months is 100 a month, so 300 covers exactly three.
        QTest::newRow("300 of 1 200") << 300 << 3;
        // 399 / 100 is 3.99: a month that is only partly covered does not count.
        QTest::newRow("399 of 1 200") << 399 << 3;
        // 11.99 months round down to 11, so the last segment stays grey until the total is paid in
        // full.
        QTest::newRow("1 199 of 1 200") << 1199 << 11;
    }
    void noScheduleDerivesThePaidCount() {
        QFETCH(int, paid);
        QFETCH(int, green);
        PageRig rig;
        // There is no "payments" key, so the paid count can only come from the amounts, and the
        // next date only from the agreement's own "due_date".
        rig.data->details[5] = Json{{"data",
                                     {{"id", 5},
                                      {"client_name", "Aziz Karimov"},
                                      {"client_phone", "+998 90 123 45 67"},
                                      {"total_amount", 1200},
                                      {"paid_amount", paid},
                                      {"remaining_amount", 1200 - paid},
                                      {"installment_count", 12},
                                      {"currency", "UZS"},
                                      {"due_date", "2030-05-10"}}}};
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 5));
        QCOMPARE(page->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(page->numberLabel()->text(), u"№5"_s);
        QCOMPARE(page->paidCountLabel()->text(), QString::number(green) + u" / 12"_s);
        QCOMPARE(page->progressBar()->segmentColors(), greenAndGrey(green, 12));
        // The checks below hold the amounts of the first row, 300 paid and 900 left, so the other
        // rows stop here.
        if (paid != 300) return;
        // The top button stays hidden without a schedule, although 900 UZS are still owed and the
        // last card names a date.
        QVERIFY(!page->payButton()->isVisible());
        QVERIFY(page->noScheduleLabel()->isVisible());
        QCOMPARE(page->noScheduleLabel()->text(), u"Mavjud emas"_s);
        QVERIFY(!page->scheduleList()->isVisible());
        QCOMPARE(page->clientLabel()->text(), u"Aziz Karimov"_s);
        QCOMPARE(page->phoneLabel()->text(), u"+998 90 123 45 67"_s);
        QVERIFY(!page->imageChip()->isVisible() && !page->pdfChip()->isVisible());
        QCOMPARE(page->summary(), (QList<QPair<QString, QString>>{{u"Umumiy miqdor"_s, u"1 200 UZS"_s},
                                                                  {u"To'langan"_s, u"300 UZS"_s},
                                                                  {u"Qolgan miqdor"_s, u"900 UZS"_s},
                                                                  {u"Keyingi to'lov"_s, u"10.05.2030"_s}}));
    }

    // A completed agreement says so in its chip and its next-payment card and has no pay button
    // at the top; an unpaid entry keeps its own.
    void aCompletedAgreement() {
        PageRig rig;
        Json body = agreement(6);
        // The flag comes as the text "1" and has to be read as true. It decides the status by
        // itself, although the second entry below is still unpaid.
        body["is_completed"] = "1";
        body["payments"] = {detailsEntry(1, true, "2023-01-10"), detailsEntry(2, false, "2030-02-10")};
        rig.data->details[6] = Json{{"data", body}};
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 6));
        QCOMPARE(page->statusChip()->text(), u"Tugallangan"_s);
        QCOMPARE(page->statusChip()->color(), AppColors::positive());
        // The card shows the completed text in place of 10.02.2030, the date of the entry that is
        // still open.
        QCOMPARE(page->summary().last(), (QPair<QString, QString>{u"Keyingi to'lov"_s, u"Tugallangan"_s}));
        QVERIFY(!page->payButton()->isVisible());
        // The 1 counts the paid entries, while the 12 is the agreement's own number of months, not
        // the two rows of the schedule.
        QCOMPARE(page->paidCountLabel()->text(), u"1 / 12"_s);
        QListView* list = page->scheduleList();
        QCOMPARE(page->scheduleModel()->rowCount(), 2);
        QCOMPARE(list->height(), 2 * instalmentschedule::rowHeight);
        const QRect unpaid = list->visualRect(page->scheduleModel()->index(1));
        // The row's button has no widget of its own to look up; its place is worked out from the
        // row's rectangle and the button's label.
        QVERIFY(instalmentschedule::payButtonRect(unpaid, u"To'lash"_s).isValid());
    }

    // The first unpaid entry is the next payment: the top button shows, the card names its date
    // and what is left of it; an entry without "remaining_amount" leaves amount less paid.
    void theNextPayment() {
        PageRig rig;
        Json body = agreement(7);
        Json partly = detailsEntry(2, false, "2030-02-10");
        // 100 000 less 40 000 gives the 60 000 UZS expected in the card's subtitle.
        partly["paid_amount"] = 40000;
        partly["is_partially_paid"] = true;
        partly["payment_percentage"] = 40;
        body["payments"] = {detailsEntry(1, true, "2023-01-10"), partly, detailsEntry(3, false, "2030-03-10")};
        rig.data->details[7] = Json{{"data", body}};
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 7));
        QVERIFY(page->payButton()->isVisible());
        QCOMPARE(page->summary().last().second, u"10.02.2030"_s);
        // The value has the "primary" tone for a payment due in 2030; the test with the listed row
        // expects "danger" for one due in 2023.
        QCOMPARE(page->summaryValue(4)->property("tone").toString(), u"primary"_s);
        // The page has no accessor for this label, so it is found by its object name. After a
        // rename findChild returns null, which is why it is checked before use.
        QLabel* subtitle = page->findChild<QLabel*>(u"summarySubtitle"_s);
        QVERIFY(subtitle);
        QCOMPARE(subtitle->text(), u"60 000 UZS"_s);
        QCOMPARE(page->scheduleModel()
                     ->data(page->scheduleModel()->index(1), InstalmentScheduleModel::StatusTextRole)
                     .toString(),
                 u"40%"_s);
        // The look of an entry depends on the day as well as on its payments, so the model's own
        // today is passed in to match what the list shows.
        QCOMPARE(instalmentschedule::entryLook(page->scheduleModel()->at(1), page->scheduleModel()->today()).color,
                 AppColors::attention());
        // The partly paid entry is not counted, so only the first one makes up the 1.
        QCOMPARE(page->paidCountLabel()->text(), u"1 / 12"_s);
    }

    // The top button pays the next entry; a row's own button, or Enter on it, that entry.
    void payButtons() {
        PageRig rig;
        Json body = agreement(7);
        // The two unpaid entries have different amounts, so the amount in the dialog tells which
        // of them was opened.
        body["payments"] = {detailsEntry(1, true, "2023-01-10"), detailsEntry(2, false, "2030-02-10", 250000),
                            detailsEntry(3, false, "2030-03-10", 70000)};
        rig.data->details[7] = Json{{"data", body}};
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 7));
        // Gives -1, which matches no entry's amount, when the top dialog is of another kind. A
        // dialog has to be open, because topDialog() is used without a check.
        const auto shownAmount = [&rig] {
            auto* dialog = qobject_cast<InstalmentPayDialog*>(rig.host->topDialog()->content());
            return dialog ? dialog->config().suggestedAmount : -1;
        };
        QTest::mouseClick(page->payButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(shownAmount(), 250000);
        // The dialog has to be gone before the next click, or the next amount could be read from
        // this one.
        rig.host->topDialog()->dismiss();
        rig.settle();

        QListView* list = page->scheduleList();
        const QRect third = list->visualRect(page->scheduleModel()->index(2));
        // An item view takes mouse events on its viewport, and visualRect() is in the viewport's
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          instalmentschedule::payButtonRect(third, u"To'lash"_s).center());
        rig.settle();
        QCOMPARE(shownAmount(), 70000);
        rig.host->topDialog()->dismiss();
        rig.settle();

        // Enter on a paid entry does nothing.
        list->setFocus();
        list->setCurrentIndex(page->scheduleModel()->index(0));
        QTest::keyClick(list, Qt::Key_Return);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        // The same key on an unpaid row does open a dialog, which shows that the silence above
        // came from the paid row and not from a key that never arrived.
        list->setCurrentIndex(page->scheduleModel()->index(1));
        QTest::keyClick(list, Qt::Key_Return);
        rig.settle();
        QCOMPARE(shownAmount(), 250000);
    }

    // Details that lack what the list showed take it from the listed agreement.
    void sparseDetailsFromTheListedRow() {
        PageRig rig;
        Json listed = agreement(8, "Vali Aliyev");
        // The details below carry no date, so this one has to reach the next-payment card, where
        // it is shown as 10.01.2023 in the "danger" tone.
        listed["next_payment_date"] = "2023-01-10";
        rig.data->agreements = {listed};
        // The list has to be loaded before the page is shown, since the page fills its gaps from
        // the row kept from it. Without this step there would be only an id and an empty schedule
        // to show.
        QVERIFY(
            rig.tc->waitForSettled(clientInstalmentsProvider(ClientInstalmentsKey{50, std::nullopt, 1})).hasValue());
        rig.data->details[8] = Json{{"data", {{"id", 8}, {"payments", Json::array()}}}};
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 8));
        QCOMPARE(page->clientLabel()->text(), u"Vali Aliyev"_s);
        QCOMPARE(page->descriptionLabel()->text(), u"Muzlatgich Artel"_s);
        QCOMPARE(page->summary().mid(0, 3), (QList<QPair<QString, QString>>{{u"Umumiy miqdor"_s, u"1 200 000 UZS"_s},
                                                                            {u"To'langan"_s, u"300 000 UZS"_s},
                                                                            {u"Qolgan miqdor"_s, u"900 000 UZS"_s}}));
        // With an empty schedule the count comes from the listed amounts: 1 200 000 over 12 months
        // is 100 000 a month, and 300 000 covers three.
        QCOMPARE(page->paidCountLabel()->text(), u"3 / 12"_s);
        // Without "is_completed" the status is the listed row's.
        QCOMPARE(page->statusChip()->text(), u"Muddati o'tgan"_s);
        QCOMPARE(page->summary().last().second, u"10.01.2023"_s);
        QCOMPARE(page->summaryValue(4)->property("tone").toString(), u"danger"_s);
    }

    // A relative address joins the service's address with one "/", also when that has none
    // at its end; an address the system cannot open says so.
    void documentAddresses_data() {
        QTest::addColumn<QString>("address");
        // A value starting with "/" is expected under the service's address, any other value
        // exactly as written, and an empty one means that nothing may be opened.
        QTest::addColumn<QString>("opens");
        QTest::newRow("relative") << u"storage/d.pdf"_s << u"/storage/d.pdf"_s;
        QTest::newRow("leading slash") << u"/storage/d.pdf"_s << u"/storage/d.pdf"_s;
        QTest::newRow("absolute") << u"https://files.example/a.jpg"_s << u"https://files.example/a.jpg"_s;
        QTest::newRow("another scheme") << u"file:///etc/passwd"_s << QString();
    }
    void documentAddresses() {
        QFETCH(QString, address);
        QFETCH(QString, opens);
        PageRig rig(true);
        QString base = rig.service.baseUrl();
        // The service's address ends with "/", and the expected values bring their own, so the
        // last character is cut from this copy to avoid a double one.
        base.chop(1);
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 5));
        // No agreement is stored for this id: openDocument() works from the address it is given,
        // not from the loaded details.
        page->openDocument(address);
        rig.settle();
        // The two outcomes exclude each other: either a toast and nothing opened, or one opened
        // address and no toast.
        if (opens.isEmpty()) {
            QVERIFY(rig.openedUrls->empty());
            QCOMPARE(rig.toasts(), QStringList{u"Faylni ochib bo'lmadi"_s});
        } else {
            QCOMPARE(int(rig.openedUrls->size()), 1);
            QCOMPARE(rig.openedUrls->front().toString(), opens.startsWith(u'/') ? base + opens : opens);
            QVERIFY(rig.toasts().isEmpty());
        }
    }

    void theDocumentChips() {
        PageRig rig;
        Json body = agreement(9);
        // One address comes without a leading slash and the other with one, and both have to end
        // up with a single "/" after the service's address.
        body["image"] = "storage/i.jpg";
        body["pdf"] = "/storage/d.pdf";
        rig.data->details[9] = Json{{"data", body}};
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 9));
        QVERIFY(page->imageChip()->isVisible());
        QCOMPARE(page->imageChip()->text(), u"Bo‘lib to‘lash hujjatlari"_s);
        QTest::mouseClick(page->pdfChip(), Qt::LeftButton);
        QTest::mouseClick(page->imageChip(), Qt::LeftButton);
        // The addresses are there right after the clicks, with no settling in between, and in
        // click order: the PDF first, then the image.
        QCOMPARE(int(rig.openedUrls->size()), 2);
        QCOMPARE(rig.openedUrls->at(0).toString(), rig.service.baseUrl() + u"storage/d.pdf"_s);
        QCOMPARE(rig.openedUrls->at(1).toString(), rig.service.baseUrl() + u"storage/i.jpg"_s);
    }

    // A failed load shows its message; the retry asks again.
    void aFailedLoad() {
        // Nothing is stored for agreement 10, so the first load fails and its message is shown.
        // The body is added only before the retry.
        PageRig rig;
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 10));
        QCOMPARE(page->body()->page(), AsyncStack::Page::Error);
        QCOMPARE(page->body()->errorView()->message(), u"Topilmadi"_s);
        QVERIFY(!page->payButton()->isVisible());
        rig.data->details[10] = Json{{"data", agreement(10)}};
        QTest::mouseClick(page->body()->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->body()->page(), AsyncStack::Page::Content);
        // The refresh keeps the shown agreement under the small circle while it reloads.
        rig.service.reply("GET", instalmentspagetest::detailsRoute,
                          Reply::json(200, Json{{"data", agreement(10)}}).after(800));
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        // The container is settled without moving the service clock, so the reply is still due
        // when the mark is checked.
        rig.tc->settle();
        QVERIFY(page->reloadMark()->isVisible());
        QCOMPARE(page->body()->page(), AsyncStack::Page::Content);
        // This has to reach the delay given to the reply above, or the mark would still be
        // showing.
        rig.serviceClock.advance(800);
        rig.settle();
        QVERIFY(!page->reloadMark()->isVisible());
    }

    void back_data() {
        QTest::addColumn<bool>("poppable");
        QTest::addColumn<QStringList>("moves");
        QTest::newRow("something below") << true << QStringList{u"<pop>"_s};
        // When there is nothing to pop, the page goes to the list's route, so the button still
        // leads somewhere.
        QTest::newRow("nothing below") << false << QStringList{u"/instalments"_s};
    }
    void back() {
        QFETCH(bool, poppable);
        QFETCH(QStringList, moves);
        PageRig rig;
        rig.nav.poppable = poppable;
        rig.data->details[5] = Json{{"data", agreement(5)}};
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 5));
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QCOMPARE(rig.nav.moves(), moves);
    }

    void closedWhileItLoads() {
        PageRig rig;
        rig.data->details[5] = Json{{"data", agreement(5)}};
        // The delay keeps the page in its loading state, so that it can be deleted before the
        // answer arrives.
        rig.service.reply("GET", instalmentspagetest::detailsRoute,
                          Reply::json(200, Json{{"data", agreement(5)}}).after(500));
        auto* page = rig.show(new InstalmentDetailsPage(rig.container(), 5));
        QCOMPARE(page->body()->page(), AsyncStack::Page::Loading);
        delete page;
        // The reply falls due after the page is gone, and it must neither raise a toast nor touch
        // the deleted widgets.
        rig.serviceClock.advance(500);
        rig.settle();
        QVERIFY(rig.toasts().isEmpty());
        // The page was the one listening to these details; once it is deleted nothing may keep the
        // provider alive.
        QVERIFY(!rig.container().exists(instalmentDetailsProvider(5)));
    }
};

// The include of the .moc file below is needed because a class with Q_OBJECT is defined in this
// .cpp; its meta-object code is compiled from there.
BEXLORA_TEST(InstalmentDetailsPageTest)
#include "instalment_details_page_test.moc"
