/*
 * Drives the lifecycle dialog and the cancel question as a user would, against a scripted service,
 * and checks the request sent, the texts shown and the answer the caller gets. The helpers spawn
 * the awaiting call as a coroutine that stores its answer in a shared run object; a test acts on
 * the open dialog, then waits until that object is filled. Time moves only by hand where a reply
 * is delayed: such a reply holds a request in flight, so the state during the wait can be checked.
 */
#include "features/rentals/presentation/rental_lifecycle_dialogs.h"

#include "core/state/spawn.h"
#include "features/rentals/presentation/rental_forms_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

// Inside the rig's namespace: a unity batch holds other test files with rigs of their own.
namespace rentalformtest {

namespace {

// The outer optional is empty while the dialog is still awaited; the inner one is the dialog's own
// answer. So no result means still open, an empty inner value means closed unsaved, and true means
// saved.
struct LifecycleRun {
    std::optional<std::optional<bool>> result;
};
// run is held by shared_ptr in the coroutine's frame, so the last write has a live target even if
// the test function has already returned.
QCoro::Task<void> lifecycleAwait(QWidget* context, ProviderContainer& container, bool returnMode, RentalDetails rental,
                                 std::shared_ptr<LifecycleRun> run) {
    auto showing = showRentalLifecycleDialog(context, container, returnMode, std::move(rental));
    run->result = co_await std::move(showing);
}
// Settles before returning, so the dialog is open and reachable through rig.dialogContent() when
// the test goes on.
std::shared_ptr<LifecycleRun> openLifecycle(Rig& rig, bool returnMode, RentalDetails rental = runningRental()) {
    auto run = std::make_shared<LifecycleRun>();
    spawn(lifecycleAwait(rig.window.get(), rig.container(), returnMode, std::move(rental), run), rig.window.get());
    rig.settle();
    return run;
}

// One optional is enough here, since the cancel flow answers a plain bool: empty means it has not
// finished.
struct CancelRun {
    std::optional<bool> result;
};
QCoro::Task<void> cancelAwait(QWidget* context, ProviderContainer& container, RentalDetails rental,
                              std::shared_ptr<CancelRun> run) {
    auto asking = confirmCancelRental(context, container, std::move(rental));
    run->result = co_await std::move(asking);
}
// The cancel flow run from a screen of its own, which a test may close.
std::shared_ptr<CancelRun> openCancel(Rig& rig, QWidget* screen, RentalDetails rental = runningRental()) {
    auto run = std::make_shared<CancelRun>();
    // The flow is spawned on the window and not on the screen it asks from, so a test can delete
    // the screen and still see the flow's answer.
    spawn(cancelAwait(screen, rig.container(), std::move(rental), run), rig.window.get());
    rig.settle();
    return run;
}

// Comparing the dumped text makes a failed QCOMPARE print both bodies.
QString lifecycleDump(const Json& j) { return QString::fromStdString(j.dump()); }

}  // namespace

// Each test builds a Rig of its own, so scripted replies, request counts and the clock start
// fresh. The language is the one setting that outlives a rig.
class RentalLifecycleDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row, also after a failed one. Left in Russian, the
    // language would break the tests that compare Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Return mode sends today unless another day is picked from the agreement's start to today.
    void aReturnSendsItsDay() {
        Rig rig;
        // Moves the clock before the dialog opens, because the constructor takes its default day
        // from it. The step is 259,200,000 ms, three whole days.
        rig.tc->advance(3LL * 24 * 3600 * 1000);
        auto run = openLifecycle(rig, true);
        auto* dialog = rig.dialogContent<RentalLifecycleDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), u"Qaytarib olish"_s);
        QCOMPARE(dialog->noteLabel()->text(),
                 u"Qaytarilgan kun ham qo‘shiladi. Har bir boshlangan davr to‘liq hisoblanadi."_s);
        const QDate today = rig.today();
        QCOMPARE(dialog->returnDate(), today);
        // A click on the field, and not a call to pickDate(), so the field's callback is covered
        // too.
        QTest::mouseClick(dialog->dateField(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.calendar());
        // The agreement's start from runningRental() is the first day offered, today the last.
        QCOMPARE(rig.calendar()->minimumDate(), QDate(2023, 6, 1));
        QCOMPARE(rig.calendar()->maximumDate(), today);
        rig.calendar()->setSelectedDate(today.addDays(-2));
        // The picker is now the top dialog, so rig.dialog() means the picker, while the pointer
        // taken earlier still names the return dialog under it.
        QTest::mouseClick(overlaytest::button(rig.dialog(), u"datePickerOk"_s), Qt::LeftButton);
        rig.settle();
        // The picked day is shown as dd.MM.yyyy but goes out as yyyy-MM-dd.
        QCOMPARE(dialog->dateField()->shownText(), today.addDays(-2).toString(u"dd.MM.yyyy"));
        dialog->saveButton()->click();
        rig.until([&] { return run->result.has_value(); });
        const auto sent = rig.last("POST", returnRoute);
        QVERIFY(sent);
        QCOMPARE(sent->path, u"api/mobile/12/rentals/5/17/return"_s);
        QCOMPARE(lifecycleDump(sent->json()),
                 lifecycleDump(Json{{"returned_on", today.addDays(-2).toString(u"yyyy-MM-dd").toStdString()}}));
        QCOMPARE(*run->result, std::optional<bool>(true));
        // A saved return is reported by the answer alone; the dialog shows no toast of its own.
        QVERIFY(rig.toasts().isEmpty());
    }

    // The picker's first day: the start; without a readable start the chosen day; a start ahead
    // of today keeps the picker shut (and the save sends today).
    void theReturnPickerStartsAtTheStart_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("first");  // "today", a day, or "shut": the picker stays shut
        QTest::newRow("missing") << QString() << "today";
        // Text that is no date counts like a missing start.
        QTest::newRow("no date") << "soon"
                                 << "today";
        // The time part is dropped and the day kept, even one years back.
        QTest::newRow("date and time") << "2020-01-02T10:00:00"
                                       << "2020-01-02";
        // Ten days after today. The row holds an offset because the rig, whose clock defines
        // today, does not exist yet when the rows are built.
        QTest::newRow("ahead") << "+10"
                               << "shut";
    }
    void theReturnPickerStartsAtTheStart() {
        QFETCH(QString, start);
        QFETCH(QString, first);
        Rig rig;
        const QDate today = rig.today();
        RentalDetails rental = runningRental();
        if (start.isEmpty())
            rental.startDate.reset();
        else if (start == u"+10")
            rental.startDate = today.addDays(10).toString(u"yyyy-MM-dd");
        else
            rental.startDate = start;
        auto run = openLifecycle(rig, true, rental);
        auto* dialog = rig.dialogContent<RentalLifecycleDialog>();
        dialog->pickDate();
        rig.settle();
        if (first == u"shut") {
            // The top dialog is still the return dialog itself, so no picker was laid over it.
            QCOMPARE(rig.dialog(), dialog->dialog());
            dialog->saveButton()->click();
            rig.until([&] { return run->result.has_value(); });
            QCOMPARE(lifecycleDump(rig.last("POST", returnRoute)->json()),
                     lifecycleDump(Json{{"returned_on", today.toString(u"yyyy-MM-dd").toStdString()}}));
            return;
        }
        QVERIFY(rig.calendar());
        // Without a usable start the first day is the chosen one, which is today in a dialog just
        // opened; the picker then offers that single day.
        QCOMPARE(rig.calendar()->minimumDate(), first == u"today" ? today : QDate::fromString(first, Qt::ISODate));
        QCOMPARE(rig.calendar()->maximumDate(), today);
    }

    // Document-id mode opens on the current id with the focus; Enter saves it trimmed; more than
    // 255 characters cannot be typed; a blank id saves nothing.
    void aDocumentIdIsSentTrimmed() {
        Rig rig;
        auto run = openLifecycle(rig, false);
        auto* dialog = rig.dialogContent<RentalLifecycleDialog>();
        QCOMPARE(dialog->titleLabel()->text(), u"Hujjat IDni tahrirlash"_s);
        QLineEdit* edit = dialog->documentField()->edit();
        QCOMPARE(edit->text(), u"IJ-0017"_s);
        // The focus comes from initialFocus in the open options; without it the first key would
        // not reach the field.
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->maxLength(), 255);
        // Three spaces, tried by Enter and by the button, since both lead to save(). The count of
        // 0 shows that no request left, and isSaving() that the dialog did not lock itself.
        edit->clear();
        QTest::keyClicks(edit, u"   "_s);
        QTest::keyClick(edit, Qt::Key_Return);
        dialog->saveButton()->click();
        rig.settle();
        QCOMPARE(rig.count("PATCH", documentRoute), 0);
        QVERIFY(!dialog->isSaving());
        edit->clear();
        // 12 characters plus 300 sevens make 312 typed, of which the field keeps the first 255.
        QTest::keyClicks(edit, u"  IJ-2024/5 "_s + QString(300, u'7'));
        QCOMPARE(edit->text().size(), 255);
        // Back to a short id with outer spaces, two before and one after; the body must carry it
        // without them.
        edit->setText(u"  IJ-2024/5 "_s);
        QTest::keyClick(edit, Qt::Key_Return);
        rig.until([&] { return run->result.has_value(); });
        const auto sent = rig.last("PATCH", documentRoute);
        QVERIFY(sent);
        QCOMPARE(sent->path, u"api/mobile/12/rentals/5/17"_s);
        QCOMPARE(lifecycleDump(sent->json()), lifecycleDump(Json{{"document_id", "IJ-2024/5"}}));
        QCOMPARE(*run->result, std::optional<bool>(true));
    }

    // A failed save stays in the dialog: the service's message, or the fallback in the
    // dialog's language when it has none; the next save clears it.
    void aFailureStaysInTheDialog_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("returnMode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("message") << "uz" << false << QByteArray(R"({"message":"Band qilingan"})") << "Band qilingan";
        QTest::newRow("no message uz") << "uz" << false << QByteArray("{}") << "Saqlanmadi. Qayta urinib ko‘ring.";
        // The one row in return mode, so the POST route and the Russian fallback are covered
        // together.
        QTest::newRow("no message ru") << "ru" << true << QByteArray("{}") << "Не сохранено. Повторите попытку.";
    }
    void aFailureStaysInTheDialog() {
        QFETCH(QString, language);
        QFETCH(bool, returnMode);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        Rig rig;
        l10n::setLanguage(language);
        // The reply is raw text labelled as JSON, so the row's bytes reach the client as written.
        const Reply refused = Reply::text(422, body, "application/json");
        rig.service.reply(returnMode ? "POST" : "PATCH", returnMode ? returnRoute : documentRoute, refused);
        auto run = openLifecycle(rig, returnMode);
        auto* dialog = rig.dialogContent<RentalLifecycleDialog>();
        // Neither field is touched first: the return sends today and the other mode its unchanged
        // id, and both go out.
        dialog->saveButton()->click();
        // Checked right after the click with no settling between, because save() must lock the
        // dialog before the request starts.
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->saveButton()->isEnabled());
        rig.until([&] { return !dialog->isSaving(); });
        QCOMPARE(dialog->errorText(), shown);
        QVERIFY(dialog->errorLabel()->isVisibleTo(dialog));
        QCOMPARE(dialog->errorLabel()->text(), shown);
        // No answer yet: the refused save has left the dialog open and its caller waiting.
        QVERIFY(!run->result);
        QVERIFY(rig.toasts().isEmpty());
        // The second reply is held back 5000 ms, so the checks below run while the request is in
        // flight. That shows the old error is cleared by the new save and not by its answer.
        rig.service.reply(returnMode ? "POST" : "PATCH", returnMode ? returnRoute : documentRoute,
                          Reply::json(200, Json{{"data", Json::object()}}).after(5000));
        dialog->saveButton()->click();
        rig.settle();
        QVERIFY(dialog->errorText().isEmpty());
        QVERIFY(!dialog->errorLabel()->isVisibleTo(dialog));
    }

    // The cancel question: "Davom etish" sends the reason as typed, or {} when it is blank; the
    // success toasts and answers true.
    void aCancelSendsItsReason_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("body");
        // Whitespace alone, a line break included, counts as no reason, and the key is left out of
        // the body.
        QTest::newRow("blank") << "  \n " << QByteArray("{}");
        QTest::newRow("empty") << "" << QByteArray("{}");
        // Unlike the document id, a reason with some text in it keeps its outer spaces.
        QTest::newRow("spaces kept") << " late " << QByteArray(R"({"reason":" late "})");
    }
    void aCancelSendsItsReason() {
        QFETCH(QString, reason);
        QFETCH(QByteArray, body);
        Rig rig;
        auto run = openCancel(rig, rig.window.get());
        QWidget* question = rig.dialog()->content();
        QCOMPARE(question->objectName(), u"rentalCancelConfirm"_s);
        QVERIFY(overlaytest::labelTexts(question).contains(u"Ijarani bekor qilish"_s));
        auto* edit = question->findChild<QPlainTextEdit*>(u"cancelReason"_s);
        edit->setPlainText(reason);
        // Two lines stand in the field whole: nothing scrolls away (focused, its border is thickest).
        edit->setFocus();
        // A maximum of 0 means the scroll bar has nowhere to go.
        QCOMPARE(edit->verticalScrollBar()->maximum(), 0);
        QTest::mouseClick(overlaytest::button(question, u"Davom etish"_s), Qt::LeftButton);
        rig.until([&] { return run->result.has_value(); });
        const auto sent = rig.last("POST", cancelRoute);
        QVERIFY(sent);
        QCOMPARE(sent->path, u"api/mobile/12/rentals/5/17/cancel"_s);
        QCOMPARE(QByteArray::fromStdString(sent->json().dump()), body);
        QCOMPARE(*run->result, true);
        QCOMPARE(rig.toasts(), QStringList{u"Bekor qilingan"_s});
    }

    // Said no, dismissed, or an agreement without one of its ids: false, and nothing is sent.
    void aCancelNotConfirmedSendsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Bekor qilish") << "no";
        // This close does not pass through the question's answer(), so the flow gets no true and
        // treats it as a no.
        QTest::newRow("outside") << "outside";
        QTest::newRow("no shop id") << "noShop";
    }
    void aCancelNotConfirmedSendsNothing() {
        QFETCH(QString, how);
        Rig rig;
        RentalDetails rental = runningRental();
        // Only the shop id is taken away. The question still opens and is answered with yes below,
        // so the false must come from the check of the ids.
        if (how == u"noShop") rental.shopId.reset();
        auto run = openCancel(rig, rig.window.get(), rental);
        QWidget* question = rig.dialog()->content();
        if (how == u"no")
            QTest::mouseClick(overlaytest::button(question, u"Bekor qilish"_s), Qt::LeftButton);
        else if (how == u"outside")
            overlaytest::clickOutside(rig.dialog());
        else
            QTest::mouseClick(overlaytest::button(question, u"Davom etish"_s), Qt::LeftButton);
        rig.until([&] { return run->result.has_value(); });
        QCOMPARE(*run->result, false);
        // The count is what proves the point: a false alone could also follow a request that
        // failed.
        QCOMPARE(rig.count("POST", cancelRoute), 0);
        QVERIFY(rig.toasts().isEmpty());
    }

    // A refused cancel toasts its message, or "Xatolik yuz berdi" without one, and answers false;
    // a screen closed while it runs hears nothing.
    void aFailedCancelSaysSo_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("message") << QByteArray(R"({"message":"Yakunlangan"})") << "Yakunlangan";
        QTest::newRow("no message") << QByteArray("{}") << "Xatolik yuz berdi";
        // The empty toast marks the row in which the screen is deleted during the request.
        QTest::newRow("screen closed") << QByteArray("{}") << "";
    }
    void aFailedCancelSaysSo() {
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        Rig rig;
        // The 2000 ms delay keeps the cancel in flight, long enough to look at the loader and to
        // delete the screen before the answer.
        rig.service.reply("POST", cancelRoute, Reply::text(422, body, "application/json").after(2000));
        // A child of the window, so deleting it leaves the window and its overlay host alive to be
        // checked afterwards.
        auto* screen = new QWidget(rig.window.get());
        rig.window->layout()->addWidget(screen);
        auto run = openCancel(rig, screen);
        QTest::mouseClick(overlaytest::button(rig.dialog()->content(), u"Davom etish"_s), Qt::LeftButton);
        rig.settle();
        // The loader holds the window until the answer.
        QVERIFY(rig.dialog());
        QVERIFY(rig.dialog()->options().dismissible == false);
        // The flow is suspended on the request here. When it resumes it finds its QPointer to the
        // screen null and ends without a toast.
        if (toast.isEmpty()) delete screen;
        // Moves the service's own clock, which releases the delayed reply.
        rig.serviceClock.advance(2000);
        rig.until([&] { return run->result.has_value(); });
        QCOMPARE(*run->result, false);
        QCOMPARE(rig.toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        // The loader must be gone in all three rows, also where the screen it was shown for no
        // longer exists.
        QCOMPARE(rig.dialog(), nullptr);
    }

    // The language is set before each dialog opens, so this checks the texts a dialog is built
    // with, not a change while it is open.
    void theDialogsSpeakRussian() {
        Rig rig;
        l10n::setLanguage(u"ru");
        openLifecycle(rig, false);
        auto* dialog = rig.dialogContent<RentalLifecycleDialog>();
        QCOMPARE(dialog->titleLabel()->text(), u"Изменить номер документа"_s);
        QCOMPARE(dialog->saveButton()->text(), u"Сохранить"_s);
        QCOMPARE(dialog->cancelButton()->text(), u"Отмена"_s);
        // Closed first, so that rig.dialog() below can only mean the cancel question.
        dialog->closeDialog();
        rig.settle();
        auto run = openCancel(rig, rig.window.get());
        QWidget* question = rig.dialog()->content();
        QVERIFY(overlaytest::button(question, u"Продолжить"_s));
        QVERIFY(overlaytest::button(question, u"Отмена"_s));
        QVERIFY(overlaytest::labelTexts(question).contains(u"Причина (необязательно)"_s));
    }
};

BEXLORA_TEST(RentalLifecycleDialogsTest)

}  // namespace rentalformtest

#include "rental_lifecycle_dialogs_test.moc"
