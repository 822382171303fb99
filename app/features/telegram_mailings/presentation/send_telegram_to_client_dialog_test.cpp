/*
 * Exercises the send dialog against scripted service replies: placeholder filling, picking a
 * template, a failed and a repeated send, and the route through the client page's hook. SendRig
 * registers a list of one template and opens the dialog. The tests then act on the widgets and
 * call settle() before checking, because the dialog's requests run in coroutines. Replies are
 * registered before the action that needs them.
 */
#include "features/telegram_mailings/presentation/send_telegram_to_client_dialog.h"

#include "core/state/spawn.h"
#include "features/client_profile/client_profile_feature.h"
#include "features/telegram_mailings/presentation/telegram_pages_test_support.h"
#include "features/telegram_mailings/telegram_mailings_feature.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace telegrampagestest;

namespace mailings {
using telegrammailingstest::messagesRoute;
using telegrammailingstest::previewRoute;
using telegrammailingstest::templatesRoute;

namespace {
// Name, balance, phone and business name stay absent, so the tests see the dashes and empty
// strings that telegramPlaceholders() puts in their place.
SendTelegramToClientArgs nameless() {
    SendTelegramToClientArgs a;
    a.clientId = 9;
    a.shopId = 3;
    a.debtAmount = u"1500"_s;
    a.currency = u"UZS"_s;
    return a;
}
// Mixes both brace forms and ends with due_date, a key telegramPlaceholders() does not have, so
// one text covers filling and leaving alone.
const char* const content = "{{client_name}}, qarz {debt_amount} {{currency}}, {{days}} kun, {{due_date}}";

struct SendRig : PageRig {
    SendTelegramToClientDialog* open(SendTelegramToClientArgs args = nameless()) {
        // The template list has to be answerable before the dialog opens, as its constructor
        // subscribes to it. After settle() the chip exists and the tests can click it.
        service.reply("GET", templatesRoute,
                      Reply::json(200, Json{{"data", {templateJson(5, "debt_created", "Qarz", "Долг", content)}}}));
        auto* dialog = openSendTelegramToClientDialog(window.get(), container(), std::move(args));
        settle();
        return dialog;
    }
};
}  // namespace

class SendTelegramToClientDialogTest : public QObject {
    Q_OBJECT
private slots:
    void substitution_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        QTest::newRow("the example") << QString::fromUtf8(content) << u"—, qarz 1500 UZS, 3 kun, {{due_date}}"_s;
        // Guards the order of the two forms: with the short one first, {{days}} would come out as
        // {3}. The absent phone is an empty string, so the square brackets close up.
        QTest::newRow("both braces") << u"{days}/{{days}} {amount}/{{amount}} [{phone}{{phone}}]"_s << u"3/3 —/— []"_s;
        QTest::newRow("every occurrence") << u"{{name}} {{name}} {customer_name}"_s << u"— — —"_s;
        // "{{currency}" has two opening braces and one closing, so the inner {currency} matches
        // and one brace is left over: "{UZS".
        QTest::newRow("unknown and half") << u"{{due_date}} {{currency} {x}"_s << u"{{due_date}} {UZS {x}"_s;
    }
    void substitution() {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        QCOMPARE(substituteTelegramPlaceholders(text, telegramPlaceholders(nameless())), filled);
    }

    void placeholderOrder() {
        SendTelegramToClientArgs a = nameless();
        a.clientName = u"Ali"_s;
        a.businessName = u"Do'kon"_s;
        QStringList keys;
        // Joining key and value into one string lets a single comparison check the order, the keys
        // and the fallbacks together.
        for (const auto& [k, v] : telegramPlaceholders(a)) keys << k + u'=' + v;
        QCOMPARE(keys,
                 (QStringList{u"client_name=Ali"_s, u"name=Ali"_s, u"customer_name=Ali"_s, u"business_name=Do'kon"_s,
                              u"phone="_s, u"debt_amount=1500"_s, u"client_balance=—"_s, u"balance=—"_s,
                              u"currency=UZS"_s, u"days=3"_s, u"amount=—"_s, u"repayment_amount=—"_s,
                              u"installment_amount=—"_s, u"total_amount=—"_s, u"property_name=—"_s}));
    }

    // The service's preview wins, also an empty one; without it the template is filled here.
    void pickingATemplate() {
        SendRig rig;
        // A failed preview sends fill() down its local path; the check on toasts further down
        // shows that this failure is not reported to the user.
        rig.service.reply("GET", previewRoute, Reply::json(404, Json{{"message", "Topilmadi"}}));
        SendTelegramToClientDialog* dialog = rig.open();
        QVERIFY(!dialog->nameLabel()->isVisible());
        QCOMPARE(dialog->templateChips().size(), 1);
        QVERIFY(!dialog->sendButton()->isEnabled());
        QVERIFY(!dialog->previewBox()->isVisible());
        dialog->templateChips().at(0)->click();
        rig.settle();
        QCOMPARE(dialog->messageField()->toPlainText(), u"—, qarz 1500 UZS, 3 kun, {{due_date}}"_s);
        QCOMPARE(dialog->messageField()->textCursor().position(), dialog->messageField()->toPlainText().size());
        QVERIFY(dialog->previewBox()->isVisible());
        QVERIFY(dialog->sendButton()->isEnabled());
        QVERIFY(rig.toasts().isEmpty());
        QCOMPARE(rig.pathOf("GET", previewRoute), u"api/mobile/shops/3/clients/9/telegram-templates/5/preview"_s);

        // A successful answer without a preview text is still a success, so the field is emptied
        // instead of being filled locally. The template stays picked although there is nothing to
        // send.
        rig.service.reply("GET", previewRoute, Reply::json(200, Json{{"data", Json::object()}}));
        dialog->templateChips().at(0)->click();
        rig.settle();
        QCOMPARE(dialog->messageField()->toPlainText(), QString());
        QVERIFY(!dialog->sendButton()->isEnabled());
        QCOMPARE(dialog->selectedTemplateId(), std::optional<qint64>(5));

        rig.service.reply("GET", previewRoute, Reply::json(200, Json{{"data", {{"preview", "Hurmatli <b>Ali</b>"}}}}));
        dialog->templateChips().at(0)->click();
        rig.settle();
        QCOMPARE(dialog->messageField()->toPlainText(), u"Hurmatli <b>Ali</b>"_s);
        QVERIFY(dialog->previewText()->text().contains(u"Hurmatli <b>Ali</b>"_s));
        // The message's own markup other than bold stays text.
        dialog->messageField()->setPlainText(u"<i>x</i> & <b>y</b>\nz"_s);
        // The line break shows up as a real tag while the i tags are escaped, which holds only if
        // escaping runs before the newline replacement.
        QVERIFY(dialog->previewText()->text().contains(u"&lt;i&gt;x&lt;/i&gt; &amp; <b>y</b><br>z"_s));
        // Spaces alone: no preview, no send.
        dialog->messageField()->setPlainText(u"   "_s);
        QVERIFY(!dialog->previewBox()->isVisible());
        QVERIFY(!dialog->sendButton()->isEnabled());
    }

    void sending() {
        SendRig rig;
        // The first post fails and the second succeeds, so one dialog goes through both ends of
        // deliver().
        rig.service.sequence("POST", messagesRoute,
                             {Reply::json(422, Json{{"message", "Xato"}, {"errors", {{"client", {"a", "b"}}}}}),
                              Reply::json(200, Json{{"success", true}})});
        SendTelegramToClientArgs args = nameless();
        args.clientName = u"Ali"_s;
        SendTelegramToClientDialog* dialog = rig.open(args);
        QCOMPARE(dialog->nameLabel()->text(), u"Ali"_s);
        QPointer<OverlayDialog> frame = dialog->dialog();
        dialog->messageField()->setPlainText(u"  Salom  "_s);
        dialog->send();
        rig.settle();
        QVERIFY(rig.toasts().contains(u"a, b"_s));
        // A failed send must leave the field as typed, outer spaces included, and unlock the
        // button for the second try.
        QCOMPARE(dialog->messageField()->toPlainText(), u"  Salom  "_s);
        QVERIFY(dialog->sendButton()->isEnabled());
        dialog->send();
        rig.settle();
        // The text is trimmed, and template_id is left out because no template was picked.
        QCOMPARE(rig.bodyOf("POST", messagesRoute), R"({"text":"Salom"})");
        QVERIFY(rig.toasts().contains(u"Сообщение поставлено в очередь"_s));
        // The dialog may already be deleted after closing, so a null pointer counts as closed just
        // like a finished frame.
        QVERIFY(!frame || frame->isFinished());
    }

    // The client page's hook opens the dialog; what it does not know counts as absent, and the
    // answer says whether a message was queued.
    void theClientPageOpensIt() {
        PageRig rig({telegramDialogsOverride()});
        rig.service.reply("POST", messagesRoute, Reply::json(200, Json{{"success", true}}));
        const TelegramDialogs dialogs = rig.container().read(telegramDialogsProvider);
        QVERIFY(dialogs.send && dialogs.invite);
        // The inner optional stays empty until the dialog answers, which keeps "no answer yet"
        // apart from false. It is shared so that the coroutine writes to storage it owns a part
        // of.
        auto result = std::make_shared<std::optional<bool>>();
        // The lambda captures nothing and takes what it needs as parameters, which are kept in the
        // coroutine's frame; captures would live in the lambda object instead.
        const auto keep = [](QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
            *out = co_await std::move(task);
        };
        TelegramSendRequest request;
        request.clientId = 9;
        request.shopId = 3;
        request.currency = u"UZS"_s;
        spawn(keep(dialogs.send(rig.window.get(), request), result), rig.window.get());
        rig.settle();
        auto* dialog = qobject_cast<SendTelegramToClientDialog*>(overlaytest::topDialog(*rig.host)->content());
        QVERIFY(dialog);
        QVERIFY(!dialog->nameLabel()->isVisible());
        QVERIFY(rig.press(u"Отменить"_s));
        rig.settle();
        QCOMPARE(*result, std::optional<bool>(false));

        spawn(keep(dialogs.send(rig.window.get(), request), result), rig.window.get());
        rig.settle();
        dialog = qobject_cast<SendTelegramToClientDialog*>(overlaytest::topDialog(*rig.host)->content());
        dialog->messageField()->setPlainText(u"Salom"_s);
        dialog->send();
        rig.settle();
        // The first round left false here, so true can only come from the second dialog.
        QCOMPARE(*result, std::optional<bool>(true));
    }

    // A template picked and the text edited after: both go.
    void templateStaysWithAnEditedText() {
        SendRig rig;
        rig.service.reply("GET", previewRoute, Reply::json(200, Json{{"data", {{"preview", "Salom"}}}}));
        rig.service.reply("POST", messagesRoute, Reply::json(200, Json{{"success", true}}));
        SendTelegramToClientDialog* dialog = rig.open();
        dialog->templateChips().at(0)->click();
        // The preview must have arrived before the edit, otherwise its late answer would overwrite
        // the edited text.
        rig.settle();
        dialog->messageField()->setPlainText(u"Salom, Ali"_s);
        dialog->send();
        rig.settle();
        QCOMPARE(rig.bodyOf("POST", messagesRoute), R"({"text":"Salom, Ali","template_id":5})");
    }
};

BEXLORA_TEST(SendTelegramToClientDialogTest)
}  // namespace mailings

#include "send_telegram_to_client_dialog_test.moc"
