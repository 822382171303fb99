/*
 * Drives the proof dialog with simulated clicks and key presses against a scripted service, then
 * checks the posted form, what the dialog shows and what it answers. Each test builds its own rig,
 * which shows a blank page, and opens the dialog over it. The helpers settle the rig after a
 * click, so the coroutines started by that click get to run before the checks read their effects.
 * A reply can also be held back on the service's clock to look at the dialog while it is busy.
 */
#include "features/engagement/social_tasks/presentation/task_submit_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/engagement/social_tasks/presentation/social_task_pages_test_support.h"
#include "features/engagement/social_tasks/presentation/social_task_widgets.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace socialtasks;
using namespace socialtaskstest;

namespace {

// The rig for one dialog: form stays null until open() has run, so the helpers that type, pick or
// send need that call first. A test that opens the dialog by another route has to find it through
// the overlay instead.
struct DialogUi : UiRig {
    DialogUi() {
        page = show(new QWidget);
        // An accepted proof is the default answer, so a test that only looks at the request needs
        // no setup of the service; a refusal is scripted over it after construction.
        rig.service.reply("POST", submitRoute,
                          devserver::Reply::json(201, Json{{"data", submissionJson(90, "pending")}}));
    }
    TaskSubmitDialog* open(TaskSubmitArgs args = storyArgs()) {
        form = openTaskSubmitDialog(page, container(), std::move(args));
        settle();
        return form;
    }
    // The description is left unset and requireHandle keeps its default of true, so tests of the
    // other shapes change a copy of these arguments before opening.
    static TaskSubmitArgs storyArgs() {
        TaskSubmitArgs a;
        a.taskId = 7;
        a.title = u"Story"_s;
        a.targetUrl = u"https://instagram.com/p/1"_s;
        a.howToVideoUrl = u"https://youtu.be/howto"_s;
        a.rewardAmount = 15000;
        return a;
    }
    void pick(QStringList paths) {
        // The list has to be in place before the click, because the click starts the picker that
        // hands it back.
        picked = std::move(paths);
        QTest::mouseClick(form->addTile(), Qt::LeftButton);
        settle();
    }
    // File numbers start at 1 while list positions start at 0: images(2) gives shot1.png at [0]
    // and shot2.png at [1].
    QStringList images(int n, const QString& prefix = u"shot"_s) {
        QStringList out;
        for (int i = 1; i <= n; ++i) out << rig.image(prefix + QString::number(i) + u".png"_s);
        return out;
    }
    void typeHandle(const QString& text) {
        QLineEdit* edit = form->handleField()->edit();
        // Cleared first, so the text replaces what an earlier call typed instead of being added to
        // it.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void send() {
        QTest::mouseClick(form->sendButton(), Qt::LeftButton);
        settle();
    }
    Fields sentFields() const {
        const auto r = rig.service.lastRequest("POST", submitRoute);
        // With no request recorded this gives an empty list, so a comparison fails with a readable
        // difference instead of reading through an empty result.
        return r ? formFields(r->body) : Fields{};
    }
    int sends() const { return rig.service.count("POST", submitRoute); }

    QWidget* page = nullptr;
    TaskSubmitDialog* form = nullptr;
};

}  // namespace

class TaskSubmitDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after each test function and each data row, also when a check has failed,
    // so a test that switched to Russian cannot change the texts the next one expects.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The name goes out with exactly one "@", the note trimmed, the pictures in pick order;
    // the lists reload and the page below says the proof is on its way.
    void aProofIsSent() {
        l10n::setLanguage(u"ru");
        DialogUi ui;
        ui.open();
        QCOMPARE(ui.form->rewardChip()->text(), u"+15 000 UZS"_s);
        ui.typeHandle(u"  @@john "_s);
        QTest::keyClicks(ui.form->noteEdit(), u"  Joyladim  "_s);
        const QStringList shots = ui.images(2);
        ui.pick(shots);
        // Both lists are watched, so their reload shows.
        Subscription tasks = ui.container().listen(socialTasksProvider, [] {});
        // Both handles have to stay in scope until the last check: the providers are AutoDispose,
        // and it is the listeners that keep them in use through the send.
        Subscription mine = ui.container().listen(socialTaskSubmissionsProvider, [] {});
        ui.settle();
        // Counted after the first loads have settled, so the later loads + 2 stands for the reload
        // alone, one request more for each list.
        const int loads = ui.rig.service.count("GET", tasksRoute) + ui.rig.service.count("GET", submissionsRoute);

        bool answer = false;
        bool answered = false;
        QPointer<OverlayDialog> overlay = ui.form->dialog();
        // The lambda captures nothing and takes its values as parameters, because parameters are
        // copied into the coroutine's frame while captures would die with the temporary lambda.
        // The two pointers lead to locals of this test, which is why it waits for answered before
        // it ends.
        spawn(
            [](QPointer<OverlayDialog> d, bool* out, bool* done) -> QCoro::Task<void> {
                const QVariant r = co_await d->result();
                *out = r.toBool();
                *done = true;
            }(overlay, &answer, &answered),
            ui.page);
        ui.send();
        // Typed "  @@john " leaves as "@john" and "  Joyladim  " as "Joyladim"; proofs[] is
        // repeated once per picture, listed by file name.
        QCOMPARE(ui.sentFields(), (Fields{{u"note"_s, u"Joyladim"_s},
                                          {u"handle"_s, u"@john"_s},
                                          {u"proofs[]"_s, u"shot1.png"_s},
                                          {u"proofs[]"_s, u"shot2.png"_s}}));
        // A separate flag is needed because answer starts as false and could not tell a refusal
        // from a result that has not arrived yet.
        QVERIFY(ui.runUntil([&] { return answered; }));
        QVERIFY(answer);
        QVERIFY(!ui.dialog());
        QCOMPARE(ui.toasts(), QStringList{u"Задание отправлено на проверку"_s});
        QCOMPARE(ui.rig.service.count("GET", tasksRoute) + ui.rig.service.count("GET", submissionsRoute), loads + 2);
    }

    // Opened from a banner: no name field, so one picture and no note send the picture alone.
    void withoutTheNameField() {
        DialogUi ui;
        TaskSubmitArgs args = DialogUi::storyArgs();
        args.requireHandle = false;
        args.rewardAmount = 0;
        args.description = u"Postni ulashing"_s;
        ui.open(args);
        // The field and the chip are not built at all, so their accessors return null; code using
        // them has to check first. The chip is missing here because the reward is 0.
        QVERIFY(!ui.form->handleField());
        QVERIFY(!ui.form->rewardChip());
        QCOMPARE(ui.form->descriptionLabel()->text(), u"Postni ulashing"_s);
        ui.pick(ui.images(1));
        ui.send();
        // The empty note and the missing handle are left out of the form, not sent as empty
        // fields.
        QCOMPARE(ui.sentFields(), (Fields{{u"proofs[]"_s, u"shot1.png"_s}}));
    }

    // The name first, then the pictures; nothing goes out until both are there.
    void whatBlocksTheSend_data() {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<int>("images");
        QTest::addColumn<QString>("error");
        // A lone "@" normalises to nothing, so it counts as a missing name even though a picture
        // is there.
        QTest::newRow("only @") << u"@"_s << 1 << u"Введите username (например @username)"_s;
        // Both parts are missing here, and the message about the name wins, which fixes the order
        // of the two checks.
        QTest::newRow("blank") << u"   "_s << 0 << u"Введите username (например @username)"_s;
        QTest::newRow("no picture") << u"john"_s << 0 << u"Выберите хотя бы одно изображение"_s;
    }
    void whatBlocksTheSend() {
        QFETCH(QString, handle);
        QFETCH(int, images);
        QFETCH(QString, error);
        l10n::setLanguage(u"ru");
        DialogUi ui;
        ui.open();
        ui.typeHandle(handle);
        // Zero pictures means the picker is never opened, not that it came back empty.
        if (images) ui.pick(ui.images(images));
        ui.send();
        QCOMPARE(ui.sends(), 0);
        QCOMPARE(ui.form->errorText().value_or(QString()), error);
        QVERIFY(ui.form->errorLabel()->isVisible());
        QCOMPARE(ui.form->errorLabel()->text(), error);
    }

    // At most five, in pick order, none twice; the add tile goes at five and comes back.
    void picking() {
        l10n::setLanguage(u"ru");
        DialogUi ui;
        ui.open();
        const QStringList seven = ui.images(7);
        ui.pick({seven[0]});
        // Enter on the focused add tile picks too.
        ui.picked = {seven[0], seven[1]};
        ui.form->addTile()->setFocus();
        QTest::keyClick(ui.form->addTile(), Qt::Key_Return);
        ui.settle();
        QCOMPARE(ui.picks, 2);
        // The second pick returned shot1 again together with shot2; the repeat is dropped without
        // a message, leaving two.
        QCOMPARE(ui.form->images(), (QStringList{seven[0], seven[1]}));
        QVERIFY(!ui.form->errorText());
        ui.pick(seven);
        // Two pictures are held and seven are offered: shot1 and shot2 are repeats, shot3 to shot5
        // fill the three free places, and shot6 and shot7 are left out with the message.
        QCOMPARE(ui.form->images(), seven.mid(0, 5));
        QCOMPARE(ui.form->errorText().value_or(QString()), u"Можно загрузить не более 5 изображений"_s);
        QCOMPARE(ui.form->imageTiles().size(), 5);
        QVERIFY(!ui.form->addTile()->isVisible());
        // At five the picker is not even asked.
        const int asked = ui.picks;
        // Called directly, since the add tile is hidden at five and cannot be clicked.
        ui.form->pickImages();
        ui.settle();
        QCOMPARE(ui.picks, asked);

        // The tile at position 1 shows shot2, so its removal leaves shot1, shot3, shot4 and shot5
        // in their old order.
        auto* remove = ui.form->imageTiles()[1]->findChild<QAbstractButton*>(u"proofRemove"_s);
        QTest::mouseClick(remove, Qt::LeftButton);
        ui.settle();
        QCOMPARE(ui.form->images(), (QStringList{seven[0], seven[2], seven[3], seven[4]}));
        QVERIFY(ui.form->addTile()->isVisible());
        // The message stays until the next attempt.
        QCOMPARE(ui.form->errorText().value_or(QString()), u"Можно загрузить не более 5 изображений"_s);
    }

    void cancelAnswersFalse_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelAnswersFalse() {
        QFETCH(bool, escape);
        DialogUi ui;
        // Starts as true, so the final check proves that the coroutine wrote false.
        bool answer = true;
        bool answered = false;
        spawn(
            [](QWidget* page, ProviderContainer* c, bool* out, bool* done) -> QCoro::Task<void> {
                *out = co_await showTaskSubmitDialog(page, *c, DialogUi::storyArgs());
                *done = true;
            }(ui.page, &ui.container(), &answer, &answered),
            ui.page);
        ui.settle();
        // The dialog was opened by showTaskSubmitDialog, not by the rig's open(), so it is taken
        // from the overlay's content.
        auto* dialog = qobject_cast<TaskSubmitDialog*>(ui.dialog()->content());
        QVERIFY(dialog);
        // A click outside does not close it.
        overlaytest::clickOutside(ui.dialog());
        ui.settle();
        QVERIFY(ui.dialog());
        // The name field has the focus from the start.
        QCOMPARE(QApplication::focusWidget(), dialog->handleField()->edit());
        // Escape is sent to the focused line edit, not to the dialog, so the test also covers the
        // key's way from the field to the dialog.
        if (escape)
            QTest::keyClick(dialog->handleField()->edit(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return answered; }));
        QVERIFY(!answer);
        QCOMPARE(ui.sends(), 0);
    }

    // The service's refusal shows in place with everything kept, the links work meanwhile, and
    // a second send goes through.
    void aRefusalKeepsEverything() {
        DialogUi ui;
        // The first reply is a refusal held back for 1000 ms of the service's clock, which leaves
        // time to look at the busy dialog; the second accepts the repeated send.
        ui.rig.service.sequence(
            "POST", submitRoute,
            {[] {
                 devserver::Reply r = devserver::Reply::json(422, Json{{"message", "Story'da username ko'rinmayapti"}});
                 r.delayMs = 1000;
                 return r;
             }(),
             devserver::Reply::json(201, Json{{"data", submissionJson(91, "pending")}})});
        ui.open();
        ui.typeHandle(u"john"_s);
        QTest::keyClicks(ui.form->noteEdit(), u"Izoh"_s);
        const QStringList shots = ui.images(2);
        ui.pick(shots);
        QTest::mouseClick(ui.form->sendButton(), Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.form->isBusy());
        QVERIFY(!ui.form->handleField()->edit()->isEnabled());
        QVERIFY(!ui.form->noteEdit()->isEnabled() && !ui.form->cancelButton()->isEnabled());
        QVERIFY(!ui.form->addTile()->isEnabled());
        // Only the parts that would change or abandon the proof are locked; the links stay usable
        // while the request is under way.
        QVERIFY(ui.form->doActionButton()->isEnabled() && ui.form->videoButton()->isEnabled());
        QTest::mouseClick(ui.form->videoButton(), Qt::LeftButton);
        QCOMPARE(ui.opened, QStringList{u"https://youtu.be/howto"_s});
        // Moves the service's clock past the delay, which releases the held refusal without
        // waiting in real time.
        ui.rig.serviceClock.advance(1000);
        QVERIFY(ui.runUntil([&] { return !ui.form->isBusy(); }));
        QCOMPARE(ui.form->errorText().value_or(QString()), u"Story'da username ko'rinmayapti"_s);
        QVERIFY(ui.form->errorLabel()->isVisible());
        QCOMPARE(ui.form->images(), shots);
        QCOMPARE(ui.form->handleField()->text(), u"john"_s);
        QCOMPARE(ui.form->noteEdit()->toPlainText(), u"Izoh"_s);
        QVERIFY(ui.form->sendButton()->isEnabled() && ui.form->cancelButton()->isEnabled());
        // A refusal is told inside the dialog only; the toast belongs to an accepted proof.
        QVERIFY(ui.toasts().isEmpty());

        ui.send();
        QCOMPARE(ui.sends(), 2);
        QVERIFY(!ui.dialog());
        QCOMPARE(ui.toasts(), QStringList{u"Vazifa ko'rib chiqilmoqda"_s});
    }
};

BEXLORA_TEST(TaskSubmitDialogTest)
#include "task_submit_dialog_test.moc"
