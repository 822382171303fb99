// The instalment dialogs over the demo service, as a shop owner walks them: a new agreement for a
// client found in the picker, with a PDF; then one entry of it paid, then the rest at once.
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/instalments/instalments_controller.h"
#include "features/instalments/presentation/add_instalment_dialog.h"
#include "features/instalments/presentation/instalment_client_list_model.h"
#include "features/instalments/presentation/instalment_client_picker.h"
#include "features/instalments/presentation/instalment_payment_dialog.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;

namespace {

// Stores the dialog's answer once its task ends; until then the optional stays empty. Both
// parameters are taken by value, so the coroutine's frame owns the task and a share of the result
// for as long as it is suspended.
QCoro::Task<void> demoRoadKeep(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

// The owner of the demo's own shop, the file dialog answering with a PDF of the test's.
struct DemoRoadRig : shoptest::Rig {
    // The base is told not to start by itself, because the file pickers have to be overridden
    // first. The body then starts it, signs in and selects the shop, in that order.
    DemoRoadRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        pdfPath = dir.filePath(u"shartnoma.pdf"_s);
        QFile file(pdfPath);
        if (file.open(QIODevice::WriteOnly)) file.write("%PDF-1.4 demo");
        file.close();
        // The picker captures this local copy, so it does not depend on the rig's own members.
        const QString path = pdfPath;
        extraOverrides.push_back(instalmentFilePickersProvider.overrideWithValue(InstalmentFilePickers{
            [](QWidget*) -> QCoro::Task<QStringList> { co_return QStringList{}; },
            [path](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(path); }}));
        start();
        signIn(1);
        selectShop(1);
    }
    // The window is closed and pending events are run here, while the base with its container
    // still exists; the base is destroyed only after this body.
    ~DemoRoadRig() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }
    void settle() {
        // Work that waits for a held reply cannot finish by itself, so waiting for none at all
        // could go on for ever. With two replies pending, up to two pieces of work may remain.
        testkit::waitFor([this] { return tc->clock().realWorkInFlight() <= service.pendingReplies(); });
        tc->settle();
    }
    // Null when no dialog is open or when the top one holds another widget, so callers check the
    // result before using it.
    template <class W>
    W* top() {
        OverlayDialog* d = screen.host->topDialog();
        return d ? qobject_cast<W*>(d->content()) : nullptr;
    }
    // The question has to be on top already, so settle() comes before this call; the one at the
    // end lets the confirmed action finish.
    void confirmQuestion() {
        QAbstractButton* yes = overlaytest::button(screen.host->topDialog(), u"confirmButton"_s);
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        settle();
    }

    // Holds the PDF and removes it with the rig, so the file is there for the whole walk.
    QTemporaryDir dir;
    QString pdfPath;
    widgettest::HostFixture screen;
};

}  // namespace

class InstalmentDialogsDemoRoadTest : public QObject {
    Q_OBJECT
private slots:
    // One long test, because each step needs what the step before it left in the demo service.
    void newAgreementThenPaid() {
        DemoRoadRig rig;
        auto created = std::make_shared<std::optional<bool>>();
        // The task ends only when the dialog is done, so it is spawned and not awaited; the test
        // has to go on and work the dialog meanwhile.
        spawn(demoRoadKeep(showNewInstalmentDialog(rig.screen.window.get(), rig.container()), created));
        rig.settle();
        auto* add = rig.top<AddInstalmentDialog>();
        QVERIFY(add);

        QTest::mouseClick(add->clientButton(), Qt::LeftButton);
        rig.settle();
        auto* picker = rig.top<InstalmentClientPicker>();
        QVERIFY(picker);
        QVERIFY2(picker->model()->rowCount() > 0, qPrintable(picker->error().value_or(u"no clients"_s)));
        // A copy, because the client's id is still needed after the picker has served its purpose.
        const ClientOption client = picker->model()->rows().at(0);
        const QRect row = picker->listView()->visualRect(picker->model()->index(0));
        QTest::mouseClick(picker->listView()->viewport(), Qt::LeftButton, {}, row.center());
        rig.settle();
        QCOMPARE(add->clientId(), std::optional<qint64>(client.id));

        QTest::keyClicks(add->descriptionField()->edit(), u"Muzlatkich Artel"_s);
        QTest::keyClicks(add->totalField()->edit(), u"1200000"_s);
        QTest::keyClicks(add->monthsField()->edit(), u"6"_s);
        QTest::keyClicks(add->initialField()->edit(), u"200000"_s);
        add->chooseDay(10);
        QTest::mouseClick(add->pdfButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(add->pdfPath(), std::optional<QString>(rig.pdfPath));
        // Enter in a field submits the form, so no button is pressed here.
        QTest::keyClick(add->initialField()->edit(), Qt::Key_Return);
        rig.settle();
        QCOMPARE(overlaytest::toastTexts(*rig.screen.host), QStringList{u"Bo'lib to'lash muvaffaqiyatli yaratildi"_s});
        // A task that has not finished reads as false, so this also checks that the dialog has
        // returned.
        QCOMPARE(created->value_or(false), true);

        // The client's newest agreement is the one just made.
        const AsyncValue<Paged<Instalment>> listed =
            rig.tc->waitForSettled(clientInstalmentsProvider(ClientInstalmentsKey{client.id, std::nullopt, 1}));
        QVERIFY(listed.hasValue() && !listed.value().data.isEmpty());
        const Instalment made = listed.value().data.first();
        QCOMPARE(made.description, std::optional<QString>(u"Muzlatkich Artel"_s));
        AsyncValue<InstalmentDetails> details = rig.tc->waitForSettled(instalmentDetailsProvider(made.id));
        QVERIFY(details.hasValue());
        // Six months were typed in, so the schedule has six entries.
        QCOMPARE(details.value().payments.size(), 6);
        // Never read, only held: as long as something listens, the details provider stays alive
        // between the payments.
        Subscription watching = rig.container().listen(instalmentDetailsProvider(made.id), [] {});

        QWidget* page = rig.screen.page;
        spawn(payInstalment(page, rig.container(), made.id, details.value()), page);
        rig.settle();
        auto* pay = rig.top<InstalmentPayDialog>();
        QVERIFY(pay);
        // The suggested amount is already filled in, so Enter alone pays one entry.
        QCOMPARE(pay->amountEdit()->text(), QString::number(pay->config().suggestedAmount));
        QTest::keyClick(pay->amountEdit(), Qt::Key_Return);
        rig.settle();
        rig.confirmQuestion();
        QCOMPARE(overlaytest::toastTexts(*rig.screen.host), QStringList{u"To'lov muvaffaqiyatli qabul qilindi"_s});
        // The earlier value is a snapshot from before the payment. It is read again for this check
        // and because the next dialog is opened from it.
        details = rig.tc->waitForSettled(instalmentDetailsProvider(made.id));
        QCOMPARE(details.value().paidCount(), 1);

        spawn(payInstalment(page, rig.container(), made.id, details.value()), page);
        rig.settle();
        pay = rig.top<InstalmentPayDialog>();
        // The first dialog is finished, so the pointer is fetched anew, and the button is checked
        // as well since it may be null.
        QVERIFY(pay && pay->payAllButton());
        QTest::mouseClick(pay->payAllButton(), Qt::LeftButton);
        rig.settle();
        rig.confirmQuestion();
        QCOMPARE(overlaytest::toastTexts(*rig.screen.host), QStringList{u"Bo'lib to'lash to'liq to'landi"_s});
        details = rig.tc->waitForSettled(instalmentDetailsProvider(made.id));
        // One entry was paid before and the remaining five at once, which makes six and completes
        // the agreement.
        QCOMPARE(details.value().paidCount(), 6);
        QCOMPARE(details.value().instalment.isCompleted, std::optional<bool>(true));
    }
};

BEXLORA_TEST(InstalmentDialogsDemoRoadTest)
#include "instalment_dialogs_demo_road_test.moc"
