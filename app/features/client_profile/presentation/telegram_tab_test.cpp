/*
 * Checks the Telegram tab from its text helpers up to a click on its button. The table-driven
 * tests call the pure functions directly; the others put real widgets into a PageRig, which
 * answers requests with prepared JSON and counts them. In those tests answers and overrides are
 * registered first, then the widget is shown, and settle() is called after a click or an
 * invalidate so that the coroutines can finish before anything is compared. The expected labels
 * are the Uzbek ones.
 */
#include "features/client_profile/presentation/telegram_tab.h"

#include "features/client_profile/presentation/profile_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace {
namespace tgtest {

// Items are made from JSON fields, so a test states just the fields it cares about and the others
// are absent.
TelegramHistoryItem item(Json fields) { return TelegramHistoryItem(fields); }

// Flattens spans into one comparable string: a bold piece gets "[b]" in front and pieces are
// joined by "|". Spaces are kept, so "<i>a</i> <b>b</b>" becomes "<i>a</i> |[b]b".
QString joined(const QList<TelegramSpan>& spans) {
    QStringList out;
    for (const TelegramSpan& s : spans) out << (s.bold ? u"[b]"_s : QString()) + s.text;
    return out.join(u'|');
}

}  // namespace tgtest
}  // namespace

class TelegramTabTest : public QObject {
    Q_OBJECT
private slots:
    void boldSpansAreTheOnlyMarkupRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spans");
        QTest::addColumn<QString>("plain");
        // Each row gives one text and two expected results, because the details view keeps foreign
        // tags while the list drops them.
        QTest::newRow("italic and bold") << u"<i>a</i> <b>b</b>"_s << u"<i>a</i> |[b]b"_s << u"a b"_s;
        QTest::newRow("shortest match") << u"<b>x</b>-<b>y</b>"_s << u"[b]x|-|[b]y"_s << u"x-y"_s;
        QTest::newRow("across lines") << u"<b>1\n2</b>."_s << u"[b]1\n2|."_s << u"1\n2."_s;
        // Without a closing tag nothing is bold and the tag stays visible in the spans, yet the
        // plain text still loses it.
        QTest::newRow("unclosed") << u"<b>open"_s << u"<b>open"_s << u"open"_s;
        // The upper-case tag is not read as bold, so it stays in the spans like a foreign one.
        QTest::newRow("upper-case tag") << u"<B>no</B>"_s << u"<B>no</B>"_s << u"no"_s;
    }
    void boldSpansAreTheOnlyMarkupRead() {
        QFETCH(QString, text);
        QFETCH(QString, spans);
        QFETCH(QString, plain);
        QCOMPARE(tgtest::joined(telegramSpans(text)), spans);
        QCOMPARE(telegramPlainText(text), plain);
    }

    void statusesCompareExactly_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("sent") << u"sent"_s << u"Jo'natildi"_s;
        QTest::newRow("delivered") << u"delivered"_s << u"Jo'natildi"_s;
        // Upper case and empty both end in the default branch and read as scheduled.
        QTest::newRow("SENT") << u"SENT"_s << u"Rejalashtirilgan"_s;
        QTest::newRow("failed") << u"failed"_s << u"Muvaffaqiyatsiz"_s;
        QTest::newRow("cancelled") << u"cancelled"_s << u"Bekor qilingan"_s;
        QTest::newRow("in_progress") << u"in_progress"_s << u"Jarayonda"_s;
        QTest::newRow("empty") << QString() << u"Rejalashtirilgan"_s;
    }
    void statusesCompareExactly() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QCOMPARE(telegramStatusInfo(status).label, label);
    }

    void titlesFallBackToTheType_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        // The leading space of the title must survive; the blank title in the next row must not
        // count as a title.
        QTest::newRow("title") << u" Eslatma"_s << u"debt"_s << u" Eslatma"_s;
        QTest::newRow("blank title") << u"   "_s << u"debt"_s << u"Qarz"_s;
        QTest::newRow("custom") << QString() << u"custom"_s << u"Erkin xabar"_s;
        // The double underscore yields an empty word, which shows as two spaces and must not break
        // the capitalising.
        QTest::newRow("words") << QString() << u"debt_due__today"_s << u"Debt Due  Today"_s;
    }
    void titlesFallBackToTheType() {
        QFETCH(QString, title);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        Json j{{"template_type", type.toStdString()}};
        // A null title leaves the field out altogether, while the blank one is sent as it is, so a
        // missing and an empty-looking title are both covered.
        if (!title.isNull()) j["template_title"] = title.toStdString();
        QCOMPARE(telegramTitle(tgtest::item(j)), shown);
    }

    void theHistoryListsMessagesWithoutTheirTags() {
        profilepagetest::PageRig rig;
        // Three entries test the tolerance of the list: a complete message, one with its text
        // under "message" and no date, and a plain string that is no message at all.
        rig.answer("GET", u"api/mobile/clients/7/telegram-history"_s,
                   Json{{"data", Json::array({{{"template_type", "debt"},
                                               {"status", "SENT"},
                                               {"content", "<i>a</i> <b>b</b>"},
                                               {"created_at", "2026-12-10 10:00:00"}},
                                              {{"status", "sent"}, {"message", "eski"}},
                                              "not an object"})}});
        rig.selectShop();
        auto* view = rig.show(new TelegramHistoryView(rig.container(), profilepagetest::clientId));
        // The list asks for one page of fifty, which the request itself has to show.
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/clients/7/telegram-history"_s)->queryValue(u"per_page"_s),
                 u"50"_s);
        // Qt's own checker watches the model for broken rules while the test uses it.
        QAbstractItemModelTester tester(view->card()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<ColumnRow> rows = view->card()->model()->rows();
        // The string entry is dropped without spoiling the other two.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].cells, (QStringList{u"10.12.2026 10:00"_s, u"Qarz"_s, u"a b"_s}));
        QCOMPARE(rows[0].chip.label, u"Rejalashtirilgan"_s);
        // With neither a sending nor a creation time the cell shows the dash, and the older text
        // field still fills the third cell.
        QCOMPARE(rows[1].cells[0], u"—"_s);
        QCOMPARE(rows[1].cells[2], u"eski"_s);
    }

    void theDetailsDrawBoldAndShowEveryOtherTagAsWritten() {
        profilepagetest::PageRig rig;
        const TelegramHistoryItem message = tgtest::item(Json{{"template_type", "custom"},
                                                              {"status", "failed"},
                                                              {"content", "<i>a</i> <b>b</b>"},
                                                              {"failed_reason", "Bot bloklangan"}});
        TelegramDetailsDialog* dialog = openTelegramDetails(rig.window.get(), message);
        rig.settle();
        // The bold tag disappears and the italic one is shown as typed, which proves that the text
        // was not handed over as rich text.
        QCOMPARE(dialog->message()->shownText(), u"<i>a</i> b"_s);
        QCOMPARE(dialog->message()->boldPieces(), QStringList{u"b"_s});
        // No creation date was given, so its row has to be there with a dash.
        QVERIFY(dialog->texts().contains(u"Yaratildi: —"_s));
        QVERIFY(dialog->texts().contains(u"Muvaffaqiyatsiz: Bot bloklangan"_s));
        // No label of the dialog reads markup.
        for (QLabel* l : dialog->findChildren<QLabel*>()) QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void theButtonWritesToALinkedClientAndInvitesTheOthers() {
        profilepagetest::PageRig rig;
        // A chat id alone does not make the client linked: with sending switched off the button
        // still has to invite.
        rig.client(Json{{"telegram_chat_id", "555"}, {"sending_telegram_message", false}});
        rig.answer("GET", u"api/mobile/clients/7/telegram-history"_s, Json{{"data", Json::array()}});
        QList<TelegramSendRequest> sent;
        int invited = 0;
        TelegramDialogs dialogs;
        dialogs.send = [&sent](QWidget*, TelegramSendRequest r) -> QCoro::Task<bool> {
            sent << r;
            co_return true;
        };
        dialogs.invite = [&invited](QWidget*, qint64, qint64) -> QCoro::Task<void> {
            ++invited;
            co_return;
        };
        rig.container().addOverride(telegramDialogsProvider.overrideWithValue(dialogs));
        rig.selectShop();
        auto* actions = rig.show(new TelegramActions(rig.container(), profilepagetest::clientId));
        QCOMPARE(actions->mainButton()->text(), rig.container().read(clientBotHandleProvider));
        // The count is taken before the click, so the later comparison measures just the reload
        // caused by the invite.
        const int infoLoads = rig.count("GET", profiletest::clientPath());
        actions->mainButton()->click();
        rig.settle();
        QCOMPARE(invited, 1);
        QVERIFY(sent.isEmpty());
        QCOMPARE(rig.count("GET", profiletest::clientPath()), infoLoads + 1);  // joined meanwhile?

        // The same client now accepts messages and carries a shop name, which must win over the
        // selected shop's name in the request.
        rig.client(
            Json{{"telegram_chat_id", "555"}, {"sending_telegram_message", true}, {"shop", {{"name", "Baraka"}}}});
        // The new answer has no effect until the cached client is dropped. The widget was told
        // nothing directly: its changed text shows that it listens.
        invalidateClientInfo(rig.container(), profilepagetest::clientId);
        rig.settle();
        QCOMPARE(actions->mainButton()->text(), u"Telegram xabar yuborish"_s);
        actions->mainButton()->click();
        rig.settle();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].businessName, u"Baraka"_s);
        QCOMPARE(sent[0].shopId, profilepagetest::shopId);
        // Still one, so the second click took the send branch alone.
        QCOMPARE(invited, 1);
    }
};

// The moc include has to come after the class, because the class with Q_OBJECT is defined in this
// source and not in a header.
BEXLORA_TEST(TelegramTabTest)
#include "telegram_tab_test.moc"
