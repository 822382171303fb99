// The road a new user walks over the demo service: the spreadsheet's review that the chat
// opens, the amber phone fixed, a row skipped, debts included, the import confirmed and the
// new clients opened.
#include "devserver/demo/ai_import.h"
#include "features/ai_import/presentation/ai_import_page_test_support.h"
#include "features/ai_import/presentation/ai_import_result_panel.h"
#include "features/ai_import/presentation/ai_import_review_table.h"
#include "features/ai_import/presentation/ai_import_rows_model.h"
#include "features/ai_import/presentation/ai_row_edit_dialog.h"
#include "features/ai_support/ai_support_controller.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/text_field.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_import;
using namespace aiimportpagetest;

namespace {
const QString aiDemoDraftRoute = u"api/mobile/ai-support/drafts/{id}"_s;

AiRowEditDialog* aiDemoOpenRow(PageRig& rig, AiImportReviewPage* page, int row) {
    QListView* list = page->review()->list();
    list->setFocus();
    list->setCurrentIndex(page->review()->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    rig.settle();
    auto* dialog = qobject_cast<OverlayDialog*>(rig.topDialog());
    return dialog ? qobject_cast<AiRowEditDialog*>(dialog->content()) : nullptr;
}
}  // namespace

class AiImportDemoTest : public QObject {
    Q_OBJECT
private slots:
    void reviewAndImportTheClients() {
        PageRig rig(true);
        rig.selectShop(1);
        // The spreadsheet asked about in the chat: the answer offers its review.
        Subscription chat = rig.container().listen(ai_support::aiSupportProvider, [](const auto&) {});
        rig.settle();
        ai_support::AiSupportNotifier::AskInput ask;
        ask.message = u"Импорт клиентов из файла mijozlar.xlsx"_s;
        ask.attachmentName = u"mijozlar.xlsx"_s;
        rig.run(rig.container().notifier(ai_support::aiSupportProvider).ask(ask));
        rig.settle();
        QString draftId;
        for (const auto& m : rig.container().read(ai_support::aiSupportProvider).messages)
            for (const ai_support::AiChatAction& a : m->actions)
                if (a.isReviewImport()) draftId = a.draftId;
        QCOMPARE(draftId, QString::fromLatin1(devserver::demoAiImportDraftId));
        auto* page = rig.open(draftId);
        QCOMPARE(page->bodyKind(), u"review"_s);
        QCOMPARE(page->title()->text(), u"Импорт клиентов"_s);
        QCOMPARE(page->review()->model()->rowCount(), 4);
        QVERIFY(page->review()->model()->index(0, 1).data(AiImportRowsModel::LowConfidenceRole).toBool());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_import_demo_review"_s).isEmpty());

        // The amber phone, fixed.
        AiRowEditDialog* editor = aiDemoOpenRow(rig, page, 0);
        QVERIFY(editor);
        QVERIFY(editor->uncertainHint(u"phone"_s));
        QLineEdit* phone = editor->field(u"phone"_s)->edit();
        phone->selectAll();
        QTest::keyClicks(phone, u"+998901234567"_s);
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_import_demo_editor"_s).isEmpty());
        QTest::keyClick(phone, Qt::Key_Return);
        rig.settle();
        QVERIFY(!rig.topDialog());
        // A row skipped.
        editor = aiDemoOpenRow(rig, page, 2);
        QVERIFY(editor);
        editor->skipSwitch()->toggle()->click();
        editor->saveButton()->click();
        rig.settle();
        // Debts included.
        SwitchRow* debts = page->review()->options()->debtsSwitch();
        QVERIFY(debts->subtitleLabel()->text().contains(u"1 750 000"_s));
        debts->toggle()->click();
        rig.settle();
        QVERIFY(debts->value());
        QCOMPARE(page->statusLine(), u"Сохранение…"_s);
        rig.tc->advance(AiImportReviewNotifier::saveDelayMs);
        rig.settle();
        QCOMPARE(rig.requests("PATCH", aiDemoDraftRoute), 1);
        const Json sent = rig.service.requests("PATCH", aiDemoDraftRoute).last().json();
        QVERIFY(sent["rows"] ==
                (Json{{{"index", 0}, {"fields", {{"phone", "+998901234567"}}}}, {{"index", 2}, {"skip", true}}}));
        QVERIFY(sent["include_debts"] == true);
        QCOMPARE(page->statusLine(), QString());

        // Confirmed: the service works 3 s, the page polls and shows the result.
        QVERIFY(page->actionButton()->isEnabled());
        page->actionButton()->click();
        rig.settle();
        QCOMPARE(page->bodyKind(), u"confirming"_s);
        for (int i = 0; i < 3 && page->bodyKind() != u"done"; ++i) {
            rig.serviceClock.advance(AiImportReviewNotifier::pollMs);
            rig.tc->advance(AiImportReviewNotifier::pollMs);
            rig.settle();
        }
        QCOMPARE(page->bodyKind(), u"done"_s);
        AiImportResultPanel* panel = page->resultPanel();
        QCOMPARE(panel->tone(), AiImportResultPanel::Tone::orange);
        QVERIFY(panel->lines().contains(u"Добавлено: 2"_s));
        QVERIFY(panel->lines().contains(u"Пропущено: 1"_s));
        QVERIFY(panel->lines().contains(u"С ошибкой: 1"_s));
        QCOMPARE(*rig.clientReloads, 1);
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_import_demo_results"_s).isEmpty());
        panel->openButton()->click();
        QCOMPARE(rig.nav.moves(), QStringList{u"/clients"_s});
    }
};

BEXLORA_TEST(AiImportDemoTest)
#include "ai_import_demo_test.moc"
