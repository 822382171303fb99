// The roads a new user walks over the demo service: a spreadsheet sent in the chat, its review
// opened from the answer, the amber phone fixed, a row skipped, debts included, the import
// confirmed and the new clients opened; a photo sent in the chat, read for its price.
#include "devserver/demo/ai_import.h"
#include "features/ai_import/presentation/ai_import_page_test_support.h"
#include "features/ai_import/presentation/ai_import_result_panel.h"
#include "features/ai_import/presentation/ai_import_review_table.h"
#include "features/ai_import/presentation/ai_import_rows_model.h"
#include "features/ai_import/presentation/ai_row_edit_dialog.h"
#include "features/ai_support/ai_support_controller.h"
#include "features/ai_support/data/ai_support_repository.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/text_field.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_import;
using namespace aiimportpagetest;

namespace {
// The route pattern and not a concrete path: requests are looked up by it whatever the draft id.
const QString aiDemoDraftRoute = u"api/mobile/ai-support/drafts/{id}"_s;

// Opens a row from the keyboard, as a user would: the list needs the focus and a current row
// before Return means anything. The result is null when no dialog opened or its content is of
// another kind, so callers check it before use.
AiRowEditDialog* aiDemoOpenRow(PageRig& rig, AiImportReviewPage* page, int row) {
    QListView* list = page->review()->list();
    list->setFocus();
    list->setCurrentIndex(page->review()->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    rig.settle();
    auto* dialog = qobject_cast<OverlayDialog*>(rig.topDialog());
    return dialog ? qobject_cast<AiRowEditDialog*>(dialog->content()) : nullptr;
}

// The service answers in the stored language, as the page speaks.
void aiDemoSpeakRussian(PageRig& rig) { rig.run(rig.store().setLang(u"ru"_s)); }

// The review the chat's answer offers.
QString aiDemoOfferedDraft(PageRig& rig) {
    // The last offer in list order wins, and the id stays empty when no message carries one, which
    // the callers' comparison with the demo id then reports.
    QString draftId;
    for (const auto& m : rig.container().read(ai_support::aiSupportProvider).messages)
        for (const ai_support::AiChatAction& a : m->actions)
            if (a.isReviewImport()) draftId = a.draftId;
    return draftId;
}

// A file sent in the chat as its page sends one: uploaded first, then asked about.
void aiDemoSend(PageRig& rig, const QString& path, bool image) {
    ai_support::AiSupportRepository& repo = rig.container().read(ai_support::aiSupportRepositoryProvider);
    ai_support::AiSupportNotifier::AskInput ask;
    if (image) {
        auto uploaded = rig.run(repo.uploadImage([](double) {}, path, 1));
        // QVERIFY returns from this helper only. After a failed upload nothing is asked, yet the
        // calling test runs on to its own checks.
        QVERIFY(uploaded && uploaded->isSuccess());
        ask.imageId = uploaded->data();
        ask.imagePath = path;
        ask.message = u"Что на фото?"_s;
    } else {
        auto uploaded = rig.run(repo.uploadFile([](double) {}, path, 1));
        QVERIFY(uploaded && uploaded->isSuccess());
        // The id exists only in the upload's answer, so the upload has to finish before the
        // question can be put together.
        ask.fileId = uploaded->data().fileId;
        ask.attachmentName = uploaded->data().name;
        ask.message = u"Загрузи клиентов"_s;
    }
    rig.run(rig.container().notifier(ai_support::aiSupportProvider).ask(ask));
    rig.settle();
}

// The demo's polls: both clocks move on together.
void aiDemoPoll(PageRig& rig, AiImportReviewPage* page, const QString& until) {
    // Stops as soon as the wanted body shows and gives up after four polls, so a page that never
    // gets there ends the loop and fails the caller's comparison instead of hanging.
    for (int i = 0; i < 4 && page->bodyKind() != until; ++i) {
        // The service's clock goes first. Advancing the page's clock fires its poll, which would
        // otherwise be answered by the service's earlier time.
        rig.serviceClock.advance(AiImportReviewNotifier::pollMs);
        rig.tc->advance(AiImportReviewNotifier::pollMs);
        rig.settle();
    }
}
}  // namespace

// The two tests share no state: each builds its own rig, chat subscription and temporary folder,
// so they can run in either order.
class AiImportDemoTest : public QObject {
    Q_OBJECT
private slots:
    void reviewAndImportTheClients() {
        PageRig rig(true);
        aiDemoSpeakRussian(rig);
        rig.selectShop(1);
        // A spreadsheet sent in the chat: the answer offers its review.
        Subscription chat = rig.container().listen(ai_support::aiSupportProvider, [](const auto&) {});
        rig.settle();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mijozlar.csv"_s);
        {
            // The inner scope closes the file: its destructor writes out the buffered text before
            // the upload reads the path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The rows are made for the checks below: row 0 has a phone that is too short, row 2
            // has no debt, and the last one has no name. The debts add up to 1 500 000 + 250 000 =
            // 1 750 000.
            f.write(
                "Ism,Telefon,Qarz\n"
                "Aziz Karimov,+99890 12345,1 500 000\n"
                "Dilnoza Yusupova,+998935551122,250000\n"
                "Bekzod Aliyev,+998977001020,0\n"
                ",12,\n");
        }
        aiDemoSend(rig, path, false);
        const QString draftId = aiDemoOfferedDraft(rig);
        QCOMPARE(draftId, QString::fromLatin1(devserver::demoAiImportDraftId));
        auto* page = rig.open(draftId);
        QCOMPARE(page->bodyKind(), u"review"_s);
        QCOMPARE(page->title()->text(), u"Импорт клиентов"_s);
        QCOMPARE(page->review()->model()->rowCount(), 4);
        // Row 0, column 1 is the phone, the cell marked as unsure; the editor below must show its
        // hint on the same field.
        QVERIFY(page->review()->model()->index(0, 1).data(AiImportRowsModel::LowConfidenceRole).toBool());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_import_demo_review"_s).isEmpty());

        // The amber phone, fixed.
        AiRowEditDialog* editor = aiDemoOpenRow(rig, page, 0);
        QVERIFY(editor);
        QVERIFY(editor->uncertainHint(u"phone"_s));
        QLineEdit* phone = editor->field(u"phone"_s)->edit();
        // Selecting the old number first makes the typed keys replace it; otherwise they would be
        // added to it.
        phone->selectAll();
        QTest::keyClicks(phone, u"+998901234567"_s);
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_import_demo_editor"_s).isEmpty());
        // Return in the field saves and closes the editor, so no dialog may be left on top.
        QTest::keyClick(phone, Qt::Key_Return);
        rig.settle();
        QVERIFY(!rig.topDialog());
        // A row skipped.
        editor = aiDemoOpenRow(rig, page, 2);
        QVERIFY(editor);
        // The switch alone sends nothing: the skip becomes an edit when the dialog is saved.
        editor->skipSwitch()->toggle()->click();
        editor->saveButton()->click();
        rig.settle();
        // Debts included.
        SwitchRow* debts = page->review()->options()->debtsSwitch();
        // The sum is that of the whole file. Row 2, skipped just before, has a debt of 0 and so
        // takes nothing from it.
        QVERIFY(debts->subtitleLabel()->text().contains(u"1 750 000"_s));
        debts->toggle()->click();
        rig.settle();
        QVERIFY(debts->value());
        // The edits are still waiting here. The save goes out only once saveDelayMs has passed on
        // the page's clock, which the next line does in one step.
        QCOMPARE(page->statusLine(), u"Сохранение…"_s);
        rig.tc->advance(AiImportReviewNotifier::saveDelayMs);
        rig.settle();
        // The phone, the skip and the debts switch must travel in a single PATCH, not one for each
        // change.
        QCOMPARE(rig.requests("PATCH", aiDemoDraftRoute), 1);
        const Json sent = rig.service.requests("PATCH", aiDemoDraftRoute).last().json();
        // An edit carries only what changed: row 0 sends its phone without the name or debt, and
        // row 2 sends the skip without any fields.
        QVERIFY(sent["rows"] ==
                (Json{{{"index", 0}, {"fields", {{"phone", "+998901234567"}}}}, {{"index", 2}, {"skip", true}}}));
        QVERIFY(sent["include_debts"] == true);
        QCOMPARE(page->statusLine(), QString());

        // Confirmed: the service works 3 s, the page polls and shows the result.
        QVERIFY(page->actionButton()->isEnabled());
        page->actionButton()->click();
        rig.settle();
        QCOMPARE(page->bodyKind(), u"confirming"_s);
        aiDemoPoll(rig, page, u"done"_s);
        QCOMPARE(page->bodyKind(), u"done"_s);
        AiImportResultPanel* panel = page->resultPanel();
        // The four rows split into 2 added, 1 skipped and 1 failed, and a result with a failed row
        // among the added ones is shown in orange. With row 2 skipped and row 0 repaired, the
        // nameless row is the one left to fail.
        QCOMPARE(panel->tone(), AiImportResultPanel::Tone::orange);
        QVERIFY(panel->lines().contains(u"Добавлено: 2"_s));
        QVERIFY(panel->lines().contains(u"Пропущено: 1"_s));
        QVERIFY(panel->lines().contains(u"С ошибкой: 1"_s));
        // The client list has to reload exactly once for the import, however many polls it took to
        // finish.
        QCOMPARE(*rig.clientReloads, 1);
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_import_demo_results"_s).isEmpty());
        panel->openButton()->click();
        QCOMPARE(rig.nav.moves(), QStringList{u"/clients"_s});
    }

    void readAPhotoOfProducts() {
        PageRig rig(true);
        aiDemoSpeakRussian(rig);
        rig.selectShop(1);
        // Kept in scope to the end of the test, so the chat provider has a listener while the
        // question is asked and its messages are read.
        Subscription chat = rig.container().listen(ai_support::aiSupportProvider, [](const auto&) {});
        rig.settle();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"nakladnaya.png"_s);
        // The picture is plain white, so the rows expected later come from the demo service and
        // not from anything shown in it.
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::white);
        QVERIFY(photo.save(path));
        aiDemoSend(rig, path, true);
        const QString draftId = aiDemoOfferedDraft(rig);
        QCOMPARE(draftId, QString::fromLatin1(devserver::demoAiImportPhotoDraftId));

        auto* page = rig.open(draftId);
        QCOMPARE(page->bodyKind(), u"review"_s);
        // Before reading, the draft is in review but has no rows, and so the action button offers
        // to read the photo instead of confirming.
        QCOMPARE(page->review()->model()->rowCount(), 0);
        QCOMPARE(page->actionButton()->text(), u"Распознать"_s);
        // This click only opens the dialog with the price. Reading starts with the button of the
        // same name inside that dialog, pressed further down.
        page->actionButton()->click();
        rig.settle();
        QWidget* dialog = rig.topDialog();
        QVERIFY(dialog);
        QStringList texts;
        // The texts of all labels are gathered, so the check does not depend on which one holds
        // the price, and they are printed if it fails.
        for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
        // The price asked for, whatever blank the money format puts between its thousands.
        QVERIFY2(texts.join(u'|').contains(QRegularExpression(u"1\\D?500"_s)), qPrintable(texts.join(u'|')));
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_import_demo_extract_dialog"_s).isEmpty());
        QVERIFY(rig.press(u"Распознать"_s));
        QCOMPARE(page->bodyKind(), u"extracting"_s);

        // Read in 4 s: the rows come, the unsure price in amber.
        aiDemoPoll(rig, page, u"review"_s);
        QCOMPARE(page->bodyKind(), u"review"_s);
        QCOMPARE(page->review()->model()->rowCount(), 4);
        // Row 1, column 1 is the unsure price, flagged through the same role as the phone in the
        // spreadsheet test.
        QVERIFY(page->review()->model()->index(1, 1).data(AiImportRowsModel::LowConfidenceRole).toBool());
        // With rows to import, the same button now confirms the draft.
        QCOMPARE(page->actionButton()->text(), u"Подтвердить"_s);
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_import_demo_extracted"_s).isEmpty());
    }
};

BEXLORA_TEST(AiImportDemoTest)
#include "ai_import_demo_test.moc"
