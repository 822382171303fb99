/*
 * Drives the review page through a PageRig that answers its HTTP requests with canned drafts and
 * errors, then checks the widgets, navigation moves, toasts and requests that follow. A test sets
 * the GET answer before it opens the page, acts on a button, a field or the notifier, and settles
 * the rig or moves its clock. Time matters in three places: the delay before an edit is saved, the
 * poll during an import, and the age of an expired draft. A later reply for the same method and
 * route takes over from the earlier one, which is how a draft changes between two steps.
 */
#include "features/ai_import/presentation/ai_import_page_test_support.h"
#include "features/ai_import/presentation/ai_import_result_panel.h"
#include "features/ai_import/presentation/ai_import_review_table.h"
#include "features/ai_import/presentation/ai_import_row_delegate.h"
#include "features/ai_import/presentation/ai_import_rows_model.h"
#include "features/ai_import/presentation/ai_row_edit_dialog.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_import;
using namespace aiimportpagetest;
using aiimporttest::draftJson;
using aiimporttest::draftRoute;
using aiimporttest::wrapped;

namespace {
// Hides one debug line per call. Qt also fails the test when the expected message never arrives,
// so each call asserts that the failure was logged and must stand before the step that causes it,
// once for each failure.
void aiPageIgnoreFailureLine() { QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^AI import failure: "_s)); }
}  // namespace

// Qt Test runs the private slots one by one, and bodies runs once for each row of bodies_data.
// Every test builds its own PageRig, so replies, clock and recorded moves do not carry over.
class AiImportReviewPageTest : public QObject {
    Q_OBJECT
private slots:
    // One row per state of the page. The two ready rows fix the tolerance after expiry: 5 minutes
    // past still gives the review with its bar, 11 minutes past gives the expired text. A done
    // draft keeps its result even 60 minutes past, so the finished status has to win over the
    // expiry check.
    void bodies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("draft");  // status of the draft, when status is 200
        QTest::addColumn<int>("expiredMinutes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("bar");
        const QString expired = u"Срок этого импорта истёк. Отправьте файл в чат ещё раз."_s;
        QTest::newRow("gone 404") << 404 << QString() << 0 << u"expired"_s << expired << false;
        QTest::newRow("gone 410") << 410 << QString() << 0 << u"expired"_s << expired << false;
        QTest::newRow("server error") << 500 << QString() << 0 << u"loadError"_s << u"Не удалось загрузить данные"_s
                                      << false;
        QTest::newRow("ready, 5 min past") << 200 << u"ready"_s << 5 << u"review"_s << QString() << true;
        QTest::newRow("ready, 11 min past") << 200 << u"ready"_s << 11 << u"expired"_s << expired << false;
        QTest::newRow("done, long past") << 200 << u"done"_s << 60 << u"done"_s << QString() << false;
        QTest::newRow("failed") << 200 << u"failed"_s << 0 << u"failed"_s << u"Импорт не выполнен"_s << false;
        QTest::newRow("extracting") << 200 << u"extracting"_s << 0 << u"extracting"_s << u"Файл распознаётся…"_s
                                    << false;
        QTest::newRow("confirming") << 200 << u"confirming"_s << 0 << u"confirming"_s
                                    << u"Идёт импорт… Это может занять несколько минут."_s << false;
        QTest::newRow("reading") << 200 << u"needs_extraction"_s << 0 << u"review"_s << QString() << true;
    }
    // The status chooses the setup: 200 wraps a draft, anything else sends an error body and
    // expects a failure line in the log. The draft's own status is used only with 200.
    void bodies() {
        QFETCH(int, status);
        QFETCH(QString, draft);
        QFETCH(int, expiredMinutes);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, bar);
        PageRig rig;
        if (status == 200) {
            Json d = draftJson(draft.toUtf8().constData());
            // Zero leaves the fixture's expiry alone. Otherwise the time is counted back from the
            // rig's clock, not the system's: 11 minutes gives addSecs(-660), written as a UTC ISO
            // string.
            if (expiredMinutes)
                d["expires_at"] =
                    rig.tc->clock().now().addSecs(-60 * expiredMinutes).toUTC().toString(Qt::ISODate).toStdString();
            rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(d)));
        } else {
            rig.service.reply("GET", draftRoute, Reply::json(status, Json{{"message", "Not here"}}));
            // The server error is given an empty object, so the page has to show its own general
            // text instead of one taken from the response.
            if (status == 500) rig.service.reply("GET", draftRoute, Reply::json(500, Json::object()));
            aiPageIgnoreFailureLine();
        }
        auto* page = rig.open();
        if (status == 500) rig.later(60'000);  // past the client's retries
        QCOMPARE(page->bodyKind(), kind);
        QCOMPARE(page->bodyMessage(), message);
        // isVisible is true only when the parents are shown too, so this check relies on the rig
        // having shown the page.
        QCOMPARE(page->bottomBar()->isVisible(), bar);
        // The title depends on the draft's target. With no draft loaded there is no target, and
        // the short general title stays.
        QCOMPARE(page->title()->text(), status == 200 ? u"Импорт клиентов"_s : u"Импорт"_s);
    }

    // Covers the two ways out of a failed load: the retry button, which must fetch again and reach
    // the review, and the back button.
    void backAndRetry() {
        PageRig rig;
        rig.service.reply("GET", draftRoute, Reply::json(500, Json::object()));
        aiPageIgnoreFailureLine();
        auto* page = rig.open();
        rig.later(60'000);
        QCOMPARE(page->bodyKind(), u"loadError"_s);
        // The good answer must be in place before the click, because the retry sends its GET while
        // the rig settles.
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(draftJson())));
        QList<AppButton*> buttons;
        // Hidden buttons and other captions are skipped, and the size check then proves that
        // exactly one retry button is on screen.
        for (AppButton* b : page->findChildren<AppButton*>())
            if (b->isVisible() && b->text() == u"Попробуйте снова") buttons << b;
        QCOMPARE(buttons.size(), 1);
        buttons[0]->click();
        rig.settle();
        QCOMPARE(page->bodyKind(), u"review"_s);
        // Back goes to the chat: a pop when there is a page under, else the assistant's route.
        rig.nav.poppable = false;
        page->findChild<QToolButton*>(u"backButton"_s)->click();
        rig.nav.poppable = true;
        page->findChild<QToolButton*>(u"backButton"_s)->click();
        QCOMPARE(rig.nav.moves(), (QStringList{u"/ai-support"_s, u"<pop>"_s}));
    }

    // Three finished drafts show how the counts pick the panel's tone, lines and buttons: a
    // partial success, a complete failure, and a target whose open button leads back instead of to
    // a list.
    void results() {
        {
            PageRig rig;
            rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(doneDraft("clients", 3, 0, 2, 2))));
            auto* page = rig.open();
            AiImportResultPanel* panel = page->resultPanel();
            QVERIFY(panel);
            // Three rows added and two failed is a mixed outcome, hence orange. A count of zero
            // gets no line, which is why the updated line must be absent.
            QCOMPARE(panel->tone(), AiImportResultPanel::Tone::orange);
            QVERIFY(panel->lines().contains(u"Добавлено: 3"_s));
            QVERIFY(panel->lines().contains(u"С ошибкой: 2"_s));
            QVERIFY(!panel->lines().contains(u"Обновлено: 0"_s));
            QCOMPARE(panel->openButton()->text(), u"Открыть"_s);
            panel->openButton()->click();
            QCOMPARE(rig.nav.moves(), QStringList{u"/clients"_s});
            // Opening a draft already done reloads nothing.
            QCOMPARE(*rig.clientReloads, 0);
        }
        {
            PageRig rig;
            rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(doneDraft("clients", 0, 0, 7, 7))));
            auto* page = rig.open();
            AiImportResultPanel* panel = page->resultPanel();
            QCOMPARE(panel->tone(), AiImportResultPanel::Tone::red);
            // The panel lists at most five row errors and sums up the rest: with 7 errors, 5 lines
            // are shown and the last line counts 7 - 5 = 2.
            QCOMPARE(panel->lines().last(), u"Ещё ошибок в строках: 2"_s);
            QCOMPARE(panel->lines().filter(u"• Строка "_s).size(), 5);
            // Nothing was imported, so there is nothing to open and the button is null. Code that
            // uses openButton() has to allow for that.
            QVERIFY(!panel->openButton());
            rig.nav.poppable = true;
            panel->closeButton()->click();
            QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
        }
        {
            PageRig rig;
            rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(doneDraft("suppliers", 2, 0, 0, 0))));
            auto* page = rig.open();
            rig.nav.poppable = true;
            // For suppliers the open button pops the page, unlike clients, where it goes to the
            // "/clients" route.
            page->resultPanel()->openButton()->click();
            QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
        }
    }

    // Follows a confirmation through polling to the finished import and counts the reloads of the
    // list it changed. Clients and products each get a fresh rig, so the counters start from zero.
    void confirmToDoneReloadsTheTargetOnce() {
        for (const char* target : {"clients", "products"}) {
            PageRig rig;
            Json ready = draftJson();
            ready["target"] = target;
            Json confirming = ready;
            confirming["status"] = "confirming";
            Json done = doneDraft(target, 2, 0, 0, 0);
            rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(ready)));
            rig.service.reply("POST", aiimporttest::confirmRoute, Reply::json(200, wrapped(confirming)));
            auto* page = rig.open();
            QVERIFY(page->actionButton()->isEnabled());
            QCOMPARE(page->actionButton()->text(), u"Подтвердить"_s);
            page->actionButton()->click();  // no dialog before a confirmation
            rig.settle();
            QVERIFY(!rig.topDialog());
            QCOMPARE(page->bodyKind(), u"confirming"_s);
            QVERIFY(!page->bottomBar()->isVisible());
            // The import finishes only on the server, so the page learns of it from its next poll.
            // The answer is changed after the confirming state has been checked, and the clock
            // then moves by one poll interval.
            rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(done)));
            rig.later(AiImportReviewNotifier::pollMs);
            QCOMPARE(page->bodyKind(), u"done"_s);
            // Three more intervals would expose a reload repeated on later polls. The counters
            // must still read 1 for the confirmed target and 0 for the other.
            rig.later(3 * AiImportReviewNotifier::pollMs);
            const bool clients = QByteArray(target) == "clients";
            QCOMPARE(*rig.clientReloads, clients ? 1 : 0);
            QCOMPARE(*rig.productLoads, clients ? 0 : 1);
        }
    }

    // Covers the gap between the click and the server's answer. The draft is still ready and the
    // body still shows the review, so the switch, the rows and the button have to be locked by the
    // running request and not by the draft's status.
    void nothingEditsWhileAConfirmationRuns() {
        PageRig rig;
        Json confirming = draftJson("confirming");
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(draftJson())));
        // The delay runs on the service's clock, so the request stays open until that clock is
        // advanced by 1000 below. Without it, settling would go straight to the confirming state.
        rig.service.reply("POST", aiimporttest::confirmRoute, Reply::json(200, wrapped(confirming)).after(1000));
        auto* page = rig.open();
        SwitchRow* debts = page->review()->options()->debtsSwitch();
        QVERIFY(debts->toggle()->isEnabled());
        QVERIFY(page->review()->delegate()->editable());
        page->actionButton()->click();
        rig.settle();
        QCOMPARE(page->bodyKind(), u"review"_s);
        QVERIFY(!debts->toggle()->isEnabled());
        QVERIFY(!page->review()->delegate()->editable());
        QVERIFY(!page->actionButton()->isEnabled());
        QTest::keyClick(page->review()->list(), Qt::Key_Return);
        QVERIFY(!rig.topDialog());
        rig.serviceClock.advance(1000);
        rig.settle();
        QCOMPARE(page->bodyKind(), u"confirming"_s);
    }

    // A stored kirim mode without a supplier blocks the confirmation. The test then types a
    // supplier and changes the mode, checking the local state first and the saved request after
    // the delay.
    void kirimNeedsASupplier() {
        PageRig rig;
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(productsDraft("kirim"))));
        rig.service.reply("PATCH", draftRoute, Reply::json(200, wrapped(productsDraft("kirim"))));
        auto* page = rig.open();
        QCOMPARE(page->title()->text(), u"Импорт товаров"_s);
        QCOMPARE(page->blockingText(), u"Для прихода укажите поставщика"_s);
        QVERIFY(!page->actionButton()->isEnabled());
        AiImportOptionsSection* options = page->review()->options();
        QVERIFY(options);
        QCOMPARE(options->stockChips().size(), 3);
        // The chips keep a fixed order: index 2 is kirim and index 0 is catalog, as the request at
        // the end confirms.
        QVERIFY(options->stockChips()[2]->isChecked());
        QVERIFY(!options->stockChips()[2]->icon().isNull());  // the suggested mode
        QVERIFY(options->stockChips()[0]->icon().isNull());
        TextField* supplier = options->supplierField();
        QVERIFY(supplier->isVisible());
        QCOMPARE(supplier->error(), u"Для прихода укажите поставщика"_s);
        supplier->edit()->setFocus();
        QTest::keyClicks(supplier->edit(), u"Baraka"_s);
        rig.settle();
        // The button opens and both error texts vanish before any PATCH has gone out, so the check
        // uses the local edit and does not wait for the server.
        QVERIFY(page->actionButton()->isEnabled());
        QCOMPARE(page->blockingText(), QString());
        QCOMPARE(page->statusLine(), u"Сохранение…"_s);
        QCOMPARE(supplier->error(), QString());
        rig.later(AiImportReviewNotifier::saveDelayMs);
        // Six key presses lead to one request, because the edits made within the save delay are
        // sent together.
        QCOMPARE(rig.requests("PATCH", draftRoute), 1);
        QVERIFY(rig.service.requests("PATCH", draftRoute).last().json()["supplier_name"] == "Baraka");
        // Another mode hides the field and sends the mode.
        options->stockChips()[0]->click();
        rig.settle();
        QVERIFY(!supplier->isVisible());
        rig.later(AiImportReviewNotifier::saveDelayMs);
        QVERIFY(rig.service.requests("PATCH", draftRoute).last().json()["stock_mode"] == "catalog");
    }

    // A draft with neither options nor a suggestion must still offer all three modes, with the
    // first one checked.
    void noStockModesOffersTheThree() {
        PageRig rig;
        Json d = productsDraft("kirim");
        d["options"] = Json::object();
        d.erase("suggestion");
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(d)));
        auto* page = rig.open();
        QStringList labels;
        for (AppButton* chip : page->review()->options()->stockChips()) labels << chip->text();
        QCOMPARE(labels, (QStringList{u"Только каталог"_s, u"Начальный остаток"_s, u"Приход (от поставщика)"_s}));
        QVERIFY(page->review()->options()->stockChips()[0]->isChecked());
        QVERIFY(page->actionButton()->isEnabled());  // no stored mode: not blocked
    }

    // Uses two rigs: one checks the debt total and the price of a normal clients draft, the other
    // a draft whose rows all have errors.
    void clientsOptionsAndNoRows() {
        PageRig rig;
        Json d = draftJson();
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(d)));
        auto* page = rig.open();
        SwitchRow* debts = page->review()->options()->debtsSwitch();
        QVERIFY(debts);
        QCOMPARE(debts->subtitleLabel()->text().left(13), u"Всего долгов:"_s);
        QVERIFY(debts->subtitleLabel()->text().contains(u"1 512"_s));  // 1500 + 12.0
        QCOMPARE(page->priceLine()->text().left(11), u"Стоимость: "_s);
        // Nothing to create or update blocks the confirmation.
        PageRig empty;
        Json none = draftJson();
        // Only the row statuses differ from the usual draft, which can be confirmed, so the block
        // has to follow from the rows themselves.
        for (Json& r : none["rows"]) r["status"] = "error";
        empty.service.reply("GET", draftRoute, Reply::json(200, wrapped(none)));
        auto* other = empty.open();
        QCOMPARE(other->blockingText(), u"Нет строк для импорта"_s);
        QVERIFY(!other->actionButton()->isEnabled());
    }

    // Takes an edit from the keyboard to the request: Enter on the current row opens the editor,
    // saving updates the model, and the PATCH follows after the delay.
    void editingARowSavesIt() {
        PageRig rig;
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(draftJson())));
        rig.service.reply("PATCH", draftRoute, Reply::json(200, wrapped(draftJson("ready", 2))));
        auto* page = rig.open();
        QListView* list = page->review()->list();
        list->setFocus();
        // Enter acts on the list's current row, so it has to be set first. Model row 1 appears in
        // the editor as row 3 but is sent as index 1; the number on screen must not be used as the
        // index.
        list->setCurrentIndex(page->review()->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        auto* editor = qobject_cast<AiRowEditDialog*>(qobject_cast<OverlayDialog*>(rig.topDialog())->content());
        QVERIFY(editor);
        QCOMPARE(editor->title(), u"Строка 3"_s);
        QCOMPARE(editor->field(u"debt_amount"_s)->text(), u"12"_s);
        editor->field(u"phone"_s)->edit()->setText(u"+998 90 111 22 33"_s);
        editor->saveButton()->click();
        rig.settle();
        // Shown at once, saved 700 ms later.
        QCOMPARE(page->review()->model()->index(1, 1).data().toString(), u"+998 90 111 22 33"_s);
        QCOMPARE(rig.requests("PATCH", draftRoute), 0);
        rig.later(AiImportReviewNotifier::saveDelayMs);
        QCOMPARE(rig.requests("PATCH", draftRoute), 1);
        // The request carries only the row and the field that changed. Untouched values such as
        // the debt are left out.
        QVERIFY(rig.service.requests("PATCH", draftRoute).last().json()["rows"] ==
                (Json{{{"index", 1}, {"fields", {{"phone", "+998 90 111 22 33"}}}}}));
    }

    // The paid reading may start only after a yes in the dialog, so the number of POST requests is
    // checked both before and after the answer.
    void extractionAsksFirst() {
        PageRig rig;
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(draftJson("needs_extraction"))));
        rig.service.reply("POST", aiimporttest::extractRoute, Reply::json(200, wrapped(draftJson("extracting"))));
        auto* page = rig.open();
        QCOMPARE(page->actionButton()->text(), u"Распознать"_s);
        page->actionButton()->click();
        rig.settle();
        QWidget* dialog = rig.topDialog();
        QVERIFY(dialog);
        QStringList texts;
        for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
        QVERIFY(texts.contains(u"Распознать файл"_s));
        // The question ends with the same words whatever its first part says, so only the ending
        // is matched. The joined label texts are printed if the check fails.
        QVERIFY2(texts.filter(QRegularExpression(u"\\. Продолжить\\?$"_s)).size() == 1, qPrintable(texts.join(u'|')));
        QCOMPARE(rig.requests("POST", aiimporttest::extractRoute), 0);
        QVERIFY(rig.press(u"Распознать"_s));
        QCOMPARE(rig.requests("POST", aiimporttest::extractRoute), 1);
        QCOMPARE(page->bodyKind(), u"extracting"_s);
    }

    // One page goes through four failures in turn: a conflict on save, a lost connection, too
    // little money and a changed price. The order matters, since each later confirmation needs the
    // button enabled again after the failure before it.
    void eventsAsToastsAndTheFundsDialog() {
        PageRig rig;
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(draftJson())));
        auto* page = rig.open();
        // A conflict on save.
        rig.service.reply("PATCH", draftRoute, Reply::json(409, Json{{"error", "version_conflict"}}));
        aiPageIgnoreFailureLine();
        // The edit goes straight to the notifier, without the row editor, as only the failed save
        // matters here.
        rig.container().notifier(aiImportReviewProvider(u"d1"_s)).editRow(0, nullptr, true);
        rig.later(AiImportReviewNotifier::saveDelayMs);
        QCOMPARE(rig.toasts(), QStringList{u"Данные обновились, проверьте ещё раз"_s});
        // A network failure on confirm.
        rig.service.reply("POST", aiimporttest::confirmRoute, Reply::disconnect());
        aiPageIgnoreFailureLine();
        page->actionButton()->click();
        rig.settle();
        // The list must hold this toast alone, so the conflict toast from the previous step may
        // not still be in it.
        QCOMPARE(rig.toasts(), QStringList{u"Импорт не выполнен"_s});
        QVERIFY(page->actionButton()->isEnabled());
        // Not enough money: the dialog, closed by its button.
        rig.service.reply("POST", aiimporttest::confirmRoute, Reply::json(402, Json{{"code", "insufficient_balance"}}));
        aiPageIgnoreFailureLine();
        page->actionButton()->click();
        rig.settle();
        QWidget* dialog = rig.topDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QWidget*>(u"aiImportFundsDialog"_s));
        QStringList texts;
        for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
        QVERIFY(texts.contains(u"Недостаточно средств в кошельке"_s));
        QVERIFY(rig.press(u"closeButton"_s));
        // The dialog may take a moment to go after its button is pressed, so the check is repeated
        // until it has closed.
        QTRY_VERIFY(!rig.topDialog());
        // A changed price: the new quote from the reloaded draft.
        Json dearer = draftJson();
        dearer["quote"]["amount"] = 2500;
        dearer["quote"]["currency"] = "UZS";
        // Both this answer and the previous one are 402; only the code decides between the funds
        // dialog and the price toast. This body has no amount, so the 2500 in the toast can come
        // only from the draft fetched afterwards.
        rig.service.reply("POST", aiimporttest::confirmRoute,
                          Reply::json(402, Json{{"error", {{"code", "price_confirmation_required"}}}}));
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(dearer)));
        aiPageIgnoreFailureLine();
        page->actionButton()->click();
        rig.settle();
        QCOMPARE(rig.toasts().size(), 1);
        QVERIFY2(rig.toasts()[0].startsWith(u"Цена изменилась: "_s) && rig.toasts()[0].contains(u"2 500"_s),
                 qPrintable(rig.toasts()[0]));
    }

    // An edit still waiting for its save delay must not be lost when the page goes away.
    void leavingSendsTheEdit() {
        PageRig rig;
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(draftJson())));
        rig.service.reply("PATCH", draftRoute, Reply::json(200, wrapped(draftJson("ready", 2))));
        auto* page = rig.open();
        rig.container().notifier(aiImportReviewProvider(u"d1"_s)).editRow(2, nullptr, true);
        // The clock stops short of the save delay, so the timer has not sent the edit. The single
        // PATCH counted below has to come from deleting the page.
        rig.later(100);
        delete page;
        rig.settle();
        QCOMPARE(rig.requests("PATCH", draftRoute), 1);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output is included at the end,
// after the full declaration.
BEXLORA_TEST(AiImportReviewPageTest)
#include "ai_import_review_page_test.moc"
