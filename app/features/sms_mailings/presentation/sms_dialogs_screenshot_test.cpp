// Both steps of the create-mailing dialog and the template editor over a window at the smallest
// and a wide size in both languages: nothing is cut off (build/screenshots/sms_dialog_*.png).
#include "core/state/spawn.h"
#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"
#include "features/sms_mailings/presentation/sms_template_editor_dialog.h"
#include "features/sms_mailings/sms_mailings_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QDateTime>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;
using namespace mailings;

// One 1920 by 1080 screen named main, declared before any test runs.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace smsdialogshots {
namespace {

using smsmailingstest::Reply;

// The same title and text go into the Uzbek and the Russian fields, so a template looks alike in
// both languages and only the app's own labels differ between the screenshots.
Json shotTemplate(qint64 id, const char* title, const char* status, const char* text) {
    return Json{{"id", id},          {"type", "debt_balance_mailing"},
                {"title_uz", title}, {"title_ru", title},
                {"status", status},  {"content_uz", text},
                {"content_ru", text}};
}

// A shop with templates, folders, debtors in two currencies and no credits left.
struct ShotRig : smsmailingstest::Rig {
    // Holds the host and the dialogs shown over it. It has to go before the base rig, whose clock
    // the host was given.
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;

    // The replies are registered before the shop is selected, so a request that the selection sets
    // off already finds its answer.
    explicit ShotRig(QSize size) {
        // Ten SMS granted and ten used: 10 - 10 = 0 left, which is the case the credit banner is
        // checked for.
        service.reply("GET", u"api/mobile/shops/{shop}/owner-status"_s,
                      Reply::json(200, Json{{"data", {{"sms_count", 10}, {"used_sms", 10}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/sms-gateway"_s,
                      Reply::json(200, Json{{"data", {{"reminder_provider", "eskiz"}}}}));
        service.reply("GET", u"api/mobile/currencies"_s,
                      Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
        // One folder has an icon and the other has none, so both forms are in the data.
        service.reply("GET", u"api/mobile/shops/{shop}/client-folders"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 4}, {"name", "VIP"}, {"icon", "⭐"}, {"clients_count", 12}},
                                              {{"id", 5}, {"name", "Qarzdorlar"}, {"clients_count", 140}}}}}));
        Json clients = Json::array();
        const char* names[] = {"Aziz Karimov",  "Bobur Toshmatov",  "Dilnoza",
                               "Sardor Aliyev", "Gulnora Yusupova", "Olim"};
        // Ten clients share six names: i = 6 gives id 7 the same name as id 1. Odd ids (even i)
        // owe 1 250 000 UZS and even ids owe 35.5 USD; a debt is a negative balance.
        for (int i = 0; i < 10; ++i)
            clients.push_back(Json{{"id", i + 1},
                                   {"name", names[i % 6]},
                                   {"phone_number", "+99890" + std::to_string(1234500 + i)},
                                   {"in_balances", i % 2 ? Json{{"USD", -35.5}} : Json{{"UZS", -1250000}}}});
        service.reply("GET", u"api/mobile/shops/{shop}/clients/all-for-selection"_s,
                      Reply::json(200, Json{{"data", clients}}));
        // Three different cases: a ready template with markup and two variables, a queued one, and
        // a ready one whose text is empty.
        service.reply(
            "GET", smsmailingstest::serviceTemplatesRoute,
            Reply::json(200, Json{{"data",
                                   {shotTemplate(1, "Qarz eslatmasi", "ready",
                                                 "Hurmatli mijoz, sizning <b>{{debt_amount}}</b> qarzingiz bor. "
                                                 "Iltimos, to'lovni amalga oshiring. Tel: {{business_phone}}"),
                                    shotTemplate(2, "Bayram tabrigi", "queued", "Bayramingiz bilan!"),
                                    shotTemplate(3, "Yangi mahsulotlar", "ready", "")}}}));
        // With no templates of the user's own, the three cards the test counts come from the
        // service list alone.
        service.reply("GET", smsmailingstest::userTemplatesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // Only business_phone is marked as required. The text typed in the editor test leaves it
        // out on purpose.
        service.reply("GET", smsmailingstest::variablesRoute,
                      Reply::json(200, Json{{"data",
                                             {{{"variable", "{{business_phone}}"},
                                               {"is_required", true},
                                               {"description_uz", "Biznes telefoni"},
                                               {"description_ru", "Телефон бизнеса"}},
                                              {{"variable", "{{debt_amount}}"},
                                               {"description_uz", "Qarz miqdori"},
                                               {"description_ru", "Сумма долга"}},
                                              {{"variable", "{{client_name}}"},
                                               {"description_uz", "Mijoz ismi"},
                                               {"description_ru", "Имя клиента"}}}}}));
        selectOwnedShop();
        window = std::make_unique<QWidget>();
        window->setFixedSize(size);
        // The host runs on the rig's clock rather than on real time, so settle() decides when its
        // timed work happens.
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
    }
    // The window is dropped first, then the work this leaves behind is run to its end. Both happen
    // while the base rig still exists, since a base class is destroyed only after this body.
    ~ShotRig() {
        window.reset();
        settle();
    }
    // Advancing by zero lets work that is due right now on the test clock run; the second round
    // finishes what that work started.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // Null when no dialog is open. The dynamic_cast in the tests then gives null too, and the
    // check after it fails cleanly instead of crashing.
    QWidget* top() const { return host->topDialog() ? host->topDialog()->content() : nullptr; }
    // Looks at the window as it is at the moment of the call, so each step of a dialog needs its
    // own call after settle().
    QStringList problems() {
        QStringList out = testkit::textFitProblems(window.get());
        out << testkit::squeezedButtons(window.get());
        return out;
    }
};

// Gives spawn a plain Task<void>, whatever the dialog's own task returns; the result is dropped.
QCoro::Task<void> openCreate(QWidget* context, ProviderContainer& container) {
    auto showing = showCreateSmsMailingDialog(context, container);
    co_await std::move(showing);
}
QCoro::Task<void> openEditor(QWidget* context, ProviderContainer& container) {
    auto showing = showSmsTemplateEditorDialog(context, container);
    co_await std::move(showing);
}

}  // namespace

// Each test runs once per row of window size and language, with a fresh rig. Layout problems are
// only collected along the way and checked last, so the screenshots are saved even when something
// is cut off.
class SmsDialogsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theCreateDialogFits_data() { testkit::addWindowRows(); }
    void theCreateDialogFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        // Puts Uzbek back on every way out, including the early return of a failed check. It is
        // declared before the rig, so the rig is destroyed first, still in the language under
        // test.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        ShotRig rig(window);
        // Spawned rather than awaited: the task stays suspended while the dialog is open, and the
        // test goes on to work with that dialog.
        spawn(openCreate(rig.window.get(), rig.container()), rig.window.get());
        rig.settle();
        auto* dialog = dynamic_cast<CreateSmsMailingDialog*>(rig.top());
        QVERIFY(dialog);
        QCOMPARE(dialog->templateStep()->cards().size(), 3);
        QStringList problems = rig.problems();
        // Width and language are part of the file name, so rows that differ in either do not
        // overwrite each other's picture.
        QVERIFY(!testkit::saveScreenshot(rig.window.get(),
                                         u"sms_dialog_templates_%1_%2"_s.arg(window.width()).arg(language))
                     .isEmpty());

        // Choosing a card leads on to the second step, where the recipients are picked.
        QTest::mouseClick(dialog->templateStep()->cards().at(0), Qt::LeftButton);
        // Of these six, ids 1, 3 and 5 owe UZS and ids 2, 4 and 6 owe USD, so both currencies are
        // present among the chosen clients.
        dialog->setSelectedIds({1, 2, 3, 4, 5, 6});
        dialog->togglePreview();
        // The longest the send-time field gets: a planned time in two-digit day and month.
        dialog->scheduleField()->setScheduledAt(QDateTime(QDate(2026, 12, 20), QTime(14, 30)));
        rig.settle();
        // No credit is left for six recipients, so the banner has to be there and take its room in
        // the layout.
        QVERIFY(dialog->creditBanner()->isVisible());
        QCOMPARE(dialog->currencyChips().size(), 2);
        problems << rig.problems();
        QVERIFY(!testkit::saveScreenshot(rig.window.get(),
                                         u"sms_dialog_recipients_%1_%2"_s.arg(window.width()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void theEditorFits_data() { testkit::addWindowRows(); }
    void theEditorFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        ShotRig rig(window);
        spawn(openEditor(rig.window.get(), rig.container()), rig.window.get());
        rig.settle();
        auto* editor = dynamic_cast<SmsTemplateEditorDialog*>(rig.top());
        QVERIFY(editor);
        editor->setTemplateType(u"debt_balance_mailing"_s);
        // What the change of type sets off is finished before the text is put in.
        rig.settle();
        // Uses client_name and debt_amount but not the required business_phone, so submit() has to
        // leave the editor open with its warning visible. The length also makes the text wrap.
        editor->contentEdit(0)->setPlainText(
            u"Hurmatli {{client_name}}, qarzingiz {{debt_amount}} so'm. "_s
            u"Iltimos, to'lovni amalga oshiring. Savollar bo'lsa, qo'ng'iroq qiling. "_s
            u"Do'konimiz har kuni 9:00 dan 20:00 gacha ochiq."_s);
        editor->submit();
        rig.settle();
        QVERIFY(editor->warningLabel()->isVisible());
        // One chip for each of the three variables in the rig's reply, whether the text uses it or
        // not.
        QCOMPARE(editor->variableChips().size(), 3);
        const QStringList problems = rig.problems();
        QVERIFY(
            !testkit::saveScreenshot(rig.window.get(), u"sms_dialog_editor_%1_%2"_s.arg(window.width()).arg(language))
                 .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SmsDialogsScreenshotTest)

}  // namespace smsdialogshots

#include "sms_dialogs_screenshot_test.moc"
