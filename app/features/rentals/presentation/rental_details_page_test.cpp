/*
 * Opens the rental details page on a test service and checks what a clerk would see and which
 * requests go out. A test seeds the rig's store with agreements and payments or a prepared
 * failure, opens the page with showDetails, and reads labels, buttons and request counters. The
 * store stands behind the service's answers, so a change to it reaches the page through a reload
 * and not before. Loading is asynchronous: after an action a test has to settle the rig or wait
 * with runUntil before it reads the page. The data-driven tests describe their agreement as a JSON
 * patch over a common running one.
 */
#include "features/rentals/presentation/rental_details_page.h"

#include "features/rentals/presentation/rental_lifecycle_dialogs.h"
#include "features/rentals/presentation/rental_pages_test_support.h"
#include "features/rentals/presentation/rental_payment_dialog.h"
#include "features/rentals/presentation/rental_payment_row_delegate.h"
#include "features/rentals/presentation/rental_payments_list_model.h"
#include "features/rentals/presentation/rental_status_badge.h"
#include "features/rentals/rentals_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/image_viewer.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using rentalpagestest::agreement;
using rentalpagestest::payment;
using rentalpagestest::Reply;
using rentalpagestest::Rig;

namespace {
namespace detailstest {

// Agreement 17 with the fields of patch over the running fixed-term one; a null removes a field.
Json agreementWith(const Json& patch) {
    // Works on a fresh copy, so a patch leaves the other rows' agreements alone. A field the patch
    // doesn't name keeps its base value, and the empty patch {} gives the base agreement
    // unchanged.
    Json a = agreement(17);
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        // A null stands for "the service sent no such field": {"shop_id": null} erases the key
        // rather than storing a JSON null. To test a literal null, build the object without this
        // helper, as agreement 18 does below.
        if (it.value().is_null())
            a.erase(it.key());
        else
            a[it.key()] = it.value();
    }
    return a;
}

// Reads the label's text whether or not its row is visible, so the tests check optional rows such
// as ReturnedRow for visibility separately.
QString value(RentalDetailsPage* page, RentalDetailsPage::InfoRow row) { return page->infoValue(row)->text(); }

}  // namespace detailstest
}  // namespace

// Each test builds its own Rig, so stores, counters and opened links don't carry over from one to
// the next. The language is set through l10n and not through the rig, so a test that changes it
// must put it back.
class RentalDetailsPageTest : public QObject {
    Q_OBJECT
private slots:
    // What the page offers follows from the loaded agreement alone; the writes on one agreement
    // need its three ids, so without them the edit is disabled and no return is offered.
    void theActionsFollowTheAgreement_data() {
        // The patch travels as JSON text and is parsed in the test body. Column names and types
        // must match the QFETCH lines there, and the four flags of a row follow this order:
        // cancel, payment, takeBack, edit.
        QTest::addColumn<QString>("patch");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("payment");
        QTest::addColumn<bool>("takeBack");
        QTest::addColumn<bool>("edit");
        // The base case: no return is offered because the agreement has a fixed term.
        QTest::newRow("running, fixed term") << u"{}"_s << true << true << false << true;
        QTest::newRow("running, open-ended") << u"{\"is_open_ended\": true}"_s << true << true << true << true;
        // Here is_open_ended comes as the number 1 instead of true. The day of return removes the
        // return button, while cancelling stays possible because the status is still the running
        // one.
        QTest::newRow("open-ended, returned")
            << u"{\"is_open_ended\": 1, \"returned_on\": \"2025-03-01\"}"_s << true << true << false << true;
        // Open-ended and not returned, so the status alone takes the return away. A completed
        // agreement still accepts payments; a cancelled one, in the next row, doesn't.
        QTest::newRow("completed") << u"{\"status\": \"completed\", \"is_open_ended\": true}"_s << false << true
                                   << false << true;
        QTest::newRow("cancelled") << u"{\"status\": \"cancelled\", \"is_open_ended\": true}"_s << false << false
                                   << false << true;
        // Left open-ended in this row and the next, so that the missing id is the one reason for
        // the return button to be absent. Cancel and payment stay on offer without it.
        QTest::newRow("no shop id") << u"{\"shop_id\": null, \"is_open_ended\": true}"_s << true << true << false
                                    << false;
        QTest::newRow("no client id") << u"{\"client_id\": null, \"is_open_ended\": true}"_s << true << true << false
                                      << false;
    }
    void theActionsFollowTheAgreement() {
        QFETCH(QString, patch);
        QFETCH(bool, cancel);
        QFETCH(bool, payment);
        QFETCH(bool, takeBack);
        QFETCH(bool, edit);
        Rig rig;
        // The store is filled before the page opens, because the first load is answered from it.
        rig.store->agreements.push_back(detailstest::agreementWith(Json::parse(patch.toStdString())));
        RentalDetailsPage* page = rig.showDetails(17);
        QCOMPARE(page->body()->currentWidget(), page->content());
        // isVisible() is true only if the parents are visible too, so these checks also need the
        // page to be really on screen.
        QCOMPARE(page->cancelButton()->isVisible(), cancel);
        QCOMPARE(page->addPaymentButton()->isVisible(), payment);
        QCOMPARE(page->returnButton()->isVisible(), takeBack);
        // The edit button is expected in every row; what varies is whether it can be pressed.
        QVERIFY(page->editButton()->isVisible());
        QCOMPARE(page->editButton()->isEnabled(), edit);
        QVERIFY(page->badge()->isVisible());
    }

    // The header and the information card show the agreement as the service sent it.
    void theInformationCardShowsTheAgreement() {
        Rig rig;
        // The null removes the file, so the picture's button has to show without the file's. The
        // settled total is what brings up SettledRow.
        rig.store->agreements.push_back(detailstest::agreementWith(Json{
            {"is_open_ended", true}, {"image", "storage/r/17.jpg"}, {"file", nullptr}, {"settled_total", 4500000}}));
        // Built from nothing rather than from the base agreement, so rate, dates, period count and
        // document id are missing altogether, while customer_name is present as a JSON null.
        rig.store->agreements.push_back(
            Json{{"id", 18}, {"status", "completed"}, {"customer_name", nullptr}, {"file", "/storage/r/18.pdf"}});
        RentalDetailsPage* page = rig.showDetails(17);
        QCOMPARE(page->titleLabel()->text(), u"Ijara tafsilotlari №17"_s);
        QCOMPARE(page->badge()->text(), u"Faol"_s);
        QCOMPARE(page->propertyLabel()->text(), u"Ombor 2"_s);
        QCOMPARE(page->customerLabel()->text(), u"Aziz Karimov"_s);
        QVERIFY(!page->cancelledBox()->isVisible());
        using Row = RentalDetailsPage;
        QCOMPARE(detailstest::value(page, Row::DocumentIdRow), u"IJ-17"_s);
        QCOMPARE(detailstest::value(page, Row::RateRow), u"1 500 000 UZS"_s);
        QCOMPARE(detailstest::value(page, Row::PeriodRow), u"Oylik"_s);
        // An open-ended agreement that is still out shows a word here instead of a number; the
        // count takes its place after the return further down.
        QCOMPARE(detailstest::value(page, Row::PeriodsRow), u"Muddatsiz"_s);
        QCOMPARE(detailstest::value(page, Row::StartRow), u"2025-01-10"_s);
        QCOMPARE(detailstest::value(page, Row::ReminderRow), u"Muddat boshida"_s);
        QCOMPARE(detailstest::value(page, Row::TotalPaidRow), u"3 000 000 UZS"_s);
        // WindowText is the palette role a QLabel draws its text with, so this checks the green of
        // the paid total.
        QCOMPARE(page->infoValue(Row::TotalPaidRow)->palette().color(QPalette::WindowText), QColor(0xFF17B26A));
        QVERIFY(!page->infoRow(Row::ReturnedRow)->isVisible());
        QVERIFY(page->infoRow(Row::SettledRow)->isVisible());
        QCOMPARE(detailstest::value(page, Row::SettledRow), u"4 500 000 UZS"_s);
        QCOMPARE(page->infoLabel(Row::DocumentIdRow)->text(), u"hujjat Id"_s);
        QCOMPARE(page->editButton()->toolTip(), u"Hujjat IDni tahrirlash"_s);
        QVERIFY(page->imageButton()->isVisible());
        QVERIFY(!page->fileButton()->isVisible());
        QCOMPARE(page->imageButton()->text(), u"Rasm"_s);

        // Returned: the count the service now sends, and the day it came back.
        rig.store->agreements[0]["returned_on"] = "2025-03-01";
        // The agreement stays open-ended, yet with a day of return set the row changes from
        // "Muddatsiz" to this count.
        rig.store->agreements[0]["total_periods"] = 3;
        // refresh() starts the loads and returns; without settling, the checks would read the old
        // values.
        page->refresh();
        rig.settle();
        QCOMPARE(detailstest::value(page, Row::PeriodsRow), u"3"_s);
        QVERIFY(page->infoRow(Row::ReturnedRow)->isVisible());
        QCOMPARE(detailstest::value(page, Row::ReturnedRow), u"2025-03-01"_s);

        // An agreement of almost nothing: dashes and zeros, no settled row; a file without a
        // picture; Russian where the language is Russian.
        l10n::setLanguage(u"ru"_s);
        // The guard restores Uzbek even when a failed QCOMPARE leaves the function early;
        // otherwise the tests after this one would compare Uzbek texts with Russian ones.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"_s); });
        // The open page has to change its texts in place: it is neither rebuilt nor refreshed
        // here, and the loaded count of 3 must survive the change.
        rig.settle();
        QCOMPARE(page->titleLabel()->text(), u"Детали аренды №17"_s);
        QCOMPARE(page->cancelButton()->text(), u"Отменить аренду"_s);
        QCOMPARE(detailstest::value(page, Row::PeriodsRow), u"3"_s);
        delete page;
        page = rig.showDetails(18);
        QCOMPARE(page->titleLabel()->text(), u"Детали аренды №18"_s);
        QCOMPARE(page->badge()->text(), u"Завершён"_s);
        QCOMPARE(page->propertyLabel()->text(), u"—"_s);
        // A missing customer hides its label, whereas a missing property keeps its place with a
        // dash.
        QVERIFY(!page->customerLabel()->isVisible());
        QCOMPARE(detailstest::value(page, Row::DocumentIdRow), u"—"_s);
        // With no rate there is a bare zero and no currency, unlike "1 500 000 UZS" above.
        QCOMPARE(detailstest::value(page, Row::RateRow), u"0"_s);
        QCOMPARE(detailstest::value(page, Row::PeriodsRow), u"0"_s);
        QCOMPARE(detailstest::value(page, Row::StartRow), u"—"_s);
        QVERIFY(!page->infoRow(Row::SettledRow)->isVisible());
        QVERIFY(!page->imageButton()->isVisible());
        QVERIFY(page->fileButton()->isVisible());
        QCOMPARE(page->fileButton()->text(), u"Открыть файл"_s);
        QTest::mouseClick(page->fileButton(), Qt::LeftButton);
        QCOMPARE(rig.opened->size(), std::size_t(1));
        // The stored path "/storage/r/18.pdf" is relative to the service, so the page opens it
        // under the base URL, without doubling the leading slash.
        QCOMPARE(rig.opened->back().toString(), rig.service.baseUrl() + u"storage/r/18.pdf"_s);
    }

    // A cancelled agreement: the red line with the day when it is known, the reason in italics
    // when one was given.
    void aCancelledAgreementSaysWhenAndWhy_data() {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("reason");
        // The time of day is dropped and the date turned round: 2025-03-05T10:00:00 becomes
        // 05.03.2025.
        QTest::newRow("day and reason")
            << u"{\"cancelled_at\": \"2025-03-05T10:00:00\", \"cancelled_reason\": \"Ko'chib ketdi\"}"_s
            << u"Bekor qilingan: 05.03.2025"_s << u"Ko'chib ketdi"_s;
        QTest::newRow("neither") << u"{\"cancelled_at\": null, \"cancelled_reason\": null}"_s << u"Bekor qilingan"_s
                                 << QString();
        QTest::newRow("blank reason") << u"{\"cancelled_reason\": \"\"}"_s << u"Bekor qilingan"_s << QString();
    }
    void aCancelledAgreementSaysWhenAndWhy() {
        QFETCH(QString, patch);
        QFETCH(QString, line);
        QFETCH(QString, reason);
        Rig rig;
        Json changes = Json::parse(patch.toStdString());
        // Set after parsing, so every row is a cancelled agreement whatever its patch says.
        changes["status"] = "cancelled";
        rig.store->agreements.push_back(detailstest::agreementWith(changes));
        rig.store->payments[17] = {payment("1500000")};
        RentalDetailsPage* page = rig.showDetails(17);
        QVERIFY(page->cancelledBox()->isVisible());
        QCOMPARE(page->cancelledText()->text(), line);
        // The expected reason also decides visibility: a row that expects no text expects the
        // label to be hidden.
        QCOMPARE(page->reasonLabel()->isVisible(), !reason.isEmpty());
        if (!reason.isEmpty()) {
            QCOMPARE(page->reasonLabel()->text(), reason);
            QVERIFY(page->reasonLabel()->font().italic());
        }
        QCOMPARE(page->badge()->text(), u"Bekor qilingan"_s);
        QCOMPARE(page->paymentsModel()->rowCount(), 1);  // its payments stay listed
    }

    // Only a first load that fails shows the error panel (the header keeps its title and
    // refresh, without badge or cancel); a reload that fails keeps the agreement quietly.
    void aFailedFirstLoadShowsTheErrorAFailedReloadKeepsTheAgreement() {
        Rig rig;
        rig.store->agreements.push_back(agreement(17));
        // Must be in place before the page opens, so that the very first load meets it.
        rig.store->detailsFailure = Reply::json(500, Json{{"message", "Server xatosi"}});
        RentalDetailsPage* page = rig.showDetails(17);
        QVERIFY(rig.tc->runUntil([page] { return page->body()->currentWidget() == page->errorView(); }));
        QCOMPARE(page->errorView()->message(), u"Server xatosi"_s);
        QCOMPARE(page->titleLabel()->text(), u"Ijara tafsilotlari №17"_s);
        QVERIFY(page->refreshButton()->isVisible());
        QVERIFY(!page->badge()->isVisible());
        QVERIFY(!page->cancelButton()->isVisible());

        // Clears the failure first, so the retry is answered from the store.
        rig.store->detailsFailure.reset();
        QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->body()->currentWidget(), page->content());
        QCOMPARE(detailstest::value(page, RentalDetailsPage::DocumentIdRow), u"IJ-17"_s);

        // The document id changes together with the failure. Had the reload got through, the page
        // would read IJ-NEW; still reading IJ-17 shows that it kept the earlier agreement.
        rig.store->detailsFailure = Reply::json(422, Json{{"message", "Yo'q"}});
        rig.store->agreements[0]["document_id"] = "IJ-NEW";
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        // Waits until the provider for client 5 and rental 17 has finished with an error. Without
        // this the checks below would also pass while the reload was still running, and prove
        // nothing.
        QVERIFY(rig.tc->runUntil([&rig] {
            return !rig.container().read(rentalDetailsProvider({5, 17})).isLoading() &&
                   rig.container().read(rentalDetailsProvider({5, 17})).hasError();
        }));
        rig.settle();
        QCOMPARE(page->body()->currentWidget(), page->content());
        QCOMPARE(detailstest::value(page, RentalDetailsPage::DocumentIdRow), u"IJ-17"_s);
        QVERIFY(page->cancelButton()->isVisible());
        QVERIFY(rig.toasts().isEmpty());
    }

    // The payments load on their own: empty, failed (inside the card, with a retry of the
    // payments alone) and in the service's order with their attachment buttons.
    void thePaymentsCardLoadsOnItsOwn() {
        Rig rig;
        rig.store->agreements.push_back(agreement(17));
        RentalDetailsPage* page = rig.showDetails(17);
        QCOMPARE(page->paymentsBody()->currentWidget(), static_cast<QWidget*>(page->paymentsEmpty()));
        QCOMPARE(page->paymentsEmpty()->text(), u"To'lovlar mavjud emas"_s);
        // isHidden() asks about the widget's own state, whatever its parents do.
        QVERIFY(page->paymentTitles()->isHidden());  // no column titles over no rows

        rig.store->paymentsFailure = Reply::json(422, Json{{"message", "To'lovlar yuklanmadi"}});
        // The first page had loaded its payments without trouble. It is closed and the rig settled
        // before a second one opens, and the error expected below can appear only if that one asks
        // for the payments again.
        delete page;
        rig.settle();
        page = rig.showDetails(17);
        QVERIFY(rig.tc->runUntil([page] { return page->paymentsBody()->currentWidget() == page->paymentsError(); }));
        QCOMPARE(page->paymentsError()->message(), u"To'lovlar yuklanmadi"_s);
        // The failure stays inside the card: the agreement is on screen and its edit button works.
        QCOMPARE(page->body()->currentWidget(), page->content());
        QVERIFY(page->returnButton()->isHidden() && page->editButton()->isEnabled());

        // The two attachments differ in kind: the picture is a path on the service, the file a
        // complete URL on another host, which must be opened unchanged.
        Json withBoth = payment("250000", "card");
        withBoth["image"] = "storage/p/1.png";
        withBoth["file"] = "https://cdn.test/p/1.pdf";
        withBoth["notes"] = "Birinchi oy uchun, naqd emas, karta orqali to'landi va kvitansiya ilova qilindi";
        rig.store->payments[17] = {payment("1500000"), withBoth};
        rig.store->paymentsFailure.reset();
        // Counted before the retry, so an unchanged number afterwards shows that the card's retry
        // left the agreement alone.
        const int details = rig.detailsRequests();
        QTest::mouseClick(page->paymentsError()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.detailsRequests(), details);
        QCOMPARE(page->paymentsBody()->currentWidget(), static_cast<QWidget*>(page->paymentsList()));
        QVERIFY(!page->paymentTitles()->isHidden());
        // From here on the tester watches the model and reports a broken model rule as a test
        // failure, as long as it is in scope.
        QAbstractItemModelTester tester(page->paymentsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page->paymentsModel()->rowCount(), 2);
        QCOMPARE(page->paymentsModel()->at(0).amount, u"1500000"_s);
        // grab() renders the page into a pixmap, which makes the delegate paint both rows, the
        // long note included. How they look isn't compared.
        QVERIFY(!page->grab().isNull());  // the rows paint

        // The first has nothing attached; the second both, and each button opens its own.
        QListView* list = page->paymentsList();
        // The attachment buttons aren't widgets of their own, so there is nothing to find by name.
        // Their rectangles are worked out from the row's visual rectangle and its fifth column
        // (index 4) with the functions in rentalpayments; a new column before that one would shift
        // the index.
        const auto buttonsOf = [&](int row) {
            const QRect r = list->visualRect(page->paymentsModel()->index(row));
            return rentalpayments::paymentButtons(page->paymentsModel()->at(row), rentalpayments::columnRects(r).at(4));
        };
        QVERIFY(buttonsOf(0).isEmpty());
        const QList<rentalpayments::PaymentButton> buttons = buttonsOf(1);
        QCOMPARE(buttons.size(), 2);
        QVERIFY(buttons[0].image && !buttons[1].image);
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttons[1].rect.center());
        QCOMPARE(rig.opened->size(), std::size_t(1));
        QCOMPARE(rig.opened->back().toString(), u"https://cdn.test/p/1.pdf"_s);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttons[0].rect.center());
        ImageViewer* viewer = rig.window->findChild<ImageViewer*>();
        QVERIFY(viewer);
        // Any end of loading will do, success or failure; what counts is the single request for
        // the picture in the next check.
        QVERIFY(rig.tc->runUntil([viewer] { return viewer->state() != ImageViewer::State::Loading; }));
        QCOMPARE(rig.service.count("GET", u"storage/p/1.png"_s), 1);
        // Closed before the key checks, so the viewer doesn't stay over the list.
        QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
        rig.settle();

        // By keys: the picture's button first, Right to the file's.
        QVERIFY(widgettest::tabTo(list));
        // The last argument is the number of steps to the right: one step from the picture's
        // button reaches the file's. Left out, as in the calls below, the key acts on the first
        // button.
        widgettest::keyOnRow(list, 1, Qt::Key_Return, 1);
        QCOMPARE(rig.opened->size(), std::size_t(2));
        QCOMPARE(rig.opened->back().toString(), u"https://cdn.test/p/1.pdf"_s);
        // Row 0 has no attachments, so Return opens nothing and the count stays at 2.
        widgettest::keyOnRow(list, 0, Qt::Key_Return);
        QCOMPARE(rig.opened->size(), std::size_t(2));
        widgettest::keyOnRow(list, 1, Qt::Key_Space);
        // The viewer is looked up anew on each pass, since it may not exist yet on the first ones.
        QVERIFY(rig.tc->runUntil([&] {
            auto* shown = rig.window->findChild<ImageViewer*>();
            return shown && shown->isVisible();
        }));
    }

    // Each action opens its dialog on the loaded agreement; a dialog's success reloads the
    // page, a dismissal changes nothing.
    void theDialogsOpenOnTheAgreementAndASuccessReloads() {
        Rig rig;
        // Open-ended, because the return button used below isn't offered on a fixed term.
        rig.store->agreements.push_back(detailstest::agreementWith(Json{{"is_open_ended", true}}));
        auto state = rig.store;
        // The handler changes the same store the details are answered from, so the reload after
        // the cancellation brings back the cancelled status.
        rig.service.handle("POST", u"api/mobile/{shop}/rentals/{client}/{id}/cancel"_s,
                           [state](const testkit::Request&) {
                               state->agreements[0]["status"] = "cancelled";
                               return Reply::json(200, Json{{"message", "ok"}});
                           });
        RentalDetailsPage* page = rig.showDetails(17);
        // Asks for the top dialog at each call, because every click opens another one. With none
        // open it gives null, the cast then gives null too, and QVERIFY fails instead of the test
        // crashing.
        const auto topContent = [&rig] {
            OverlayDialog* d = rig.host->topDialog();
            return d ? d->content() : nullptr;
        };

        int details = rig.detailsRequests();
        QTest::mouseClick(page->addPaymentButton(), Qt::LeftButton);
        auto* paying = qobject_cast<RentalPaymentDialog*>(topContent());
        QVERIFY(paying);
        // A dismissal reports no change, so the request count must stay where it was.
        paying->dialog()->dismiss();
        rig.settle();
        QCOMPARE(rig.detailsRequests(), details);
        QTest::mouseClick(page->addPaymentButton(), Qt::LeftButton);
        paying = qobject_cast<RentalPaymentDialog*>(topContent());
        QVERIFY(paying);
        // Ends the dialog with a success without filling in or sending its form: the reload has to
        // follow from the result alone.
        paying->dialog()->done(true);
        rig.settle();
        QVERIFY(rig.detailsRequests() > details);

        QTest::mouseClick(page->returnButton(), Qt::LeftButton);
        auto* lifecycle = qobject_cast<RentalLifecycleDialog*>(topContent());
        // Taking back and editing the document id share one dialog class, so the mode is checked
        // as well as the type.
        QVERIFY(lifecycle && lifecycle->isReturnMode());
        lifecycle->dialog()->dismiss();
        rig.settle();
        // Counted again after the dismissal, so the increase below belongs to the edit.
        details = rig.detailsRequests();
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        lifecycle = qobject_cast<RentalLifecycleDialog*>(topContent());
        QVERIFY(lifecycle && !lifecycle->isReturnMode());
        lifecycle->dialog()->done(true);
        rig.settle();
        QVERIFY(rig.detailsRequests() > details);

        // The cancellation asks, sends, and the page shows the agreement cancelled.
        QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
        // Opening the dialog isn't enough to cancel; the request goes out once this button is
        // pressed.
        QAbstractButton* proceed = overlaytest::button(topContent(), u"cancelProceed"_s);
        QVERIFY(proceed);
        QTest::mouseClick(proceed, Qt::LeftButton);
        // The box depends on the status the service sends, so waiting for it covers the POST and
        // the reload that follows.
        QVERIFY(rig.tc->runUntil([page] { return page->cancelledBox()->isVisible(); }));
        QCOMPARE(rig.service.count("POST", u"api/mobile/{shop}/rentals/{client}/{id}/cancel"_s), 1);
        QVERIFY(!page->cancelButton()->isVisible());
        QVERIFY(!page->addPaymentButton()->isVisible());
        // The document id can still be edited after the cancellation.
        QVERIFY(page->editButton()->isEnabled());
    }

    // Refresh reloads the client's list, the agreement and its payments together.
    void refreshReloadsAllThree() {
        Rig rig;
        rig.store->agreements.push_back(agreement(17));
        // Keeps the client's list in use for the whole test, so that its reload shows up in the
        // request count along with the other two.
        Subscription list = rig.container().listen(clientRentalsProvider(5), [] {});
        RentalDetailsPage* page = rig.showDetails(17);
        // The counts are taken after the first load, and each must then grow by exactly one: a
        // missing reload and a doubled one both fail.
        const int lists = rig.listRequests();
        const int details = rig.detailsRequests();
        const int payments = rig.paymentsRequests();
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.listRequests(), lists + 1);
        QCOMPARE(rig.detailsRequests(), details + 1);
        QCOMPARE(rig.paymentsRequests(), payments + 1);
    }

    // Closed while the agreement is on the wire: no crash and no late toast.
    void closingWhileItLoadsIsSafe() {
        Rig rig;
        // detailsFailure replaces the details answer whatever its status, so it can also carry a
        // good reply that comes late.
        Reply slow = Reply::json(200, Json{{"data", agreement(17)}});
        slow.delayMs = 1500;
        rig.store->detailsFailure = slow;
        // Built directly instead of through showDetails, so the test decides when to delete it. It
        // has the window as parent, but deleting it by hand is fine in Qt, since a child removes
        // itself from its parent.
        auto* page = new RentalDetailsPage(rig.container(), 5, 17, rig.window.get());
        rig.tc->settle();
        delete page;
        // Moves the clock 2000 ms, past the reply's 1500, so the answer falls due when the page is
        // already gone.
        rig.tc->advance(2000);
        rig.settle();
        QVERIFY(rig.toasts().isEmpty());
    }
};

// Registers the class with the test runner. The .moc include after it is needed because a class
// with Q_OBJECT is defined in this .cpp and not in a header.
BEXLORA_TEST(RentalDetailsPageTest)
#include "rental_details_page_test.moc"
