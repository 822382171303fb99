/*
 * Checks the accept sheet and its preview block, from the formatting of figures up to the requests
 * that accept and decline send. The first two tests use the block and the free functions alone;
 * the others open the real sheet in a Rig, which holds the window, the dialog host, the service
 * and its clock. Preview replies are set up before the sheet opens, because opening can already
 * request one. rig.settle() lets started work finish before the checks, and a delayed reply waits
 * until the test moves the service clock. What the sheet closes with lands in a shared slot that
 * outlives the helper that opened it.
 */
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"

#include "core/state/spawn.h"
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "features/shop_chat/presentation/widgets/message_sheets.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/spinner.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using chatpagestest::Rig;
using testkit::Reply;

namespace {

const QString invitationPreviewRoute = u"api/mobile/chat-invitations/{id}/preview"_s;

// Amounts go in as text, so the model's parsing is exercised too. The gap is given, not computed:
// 100 against 350 comes with -250, while 100 against 100.0049 comes with a positive 0.0049.
Json invitationRow(const char* code, const char* host, const char* guest, const char* gap) {
    return Json{{"currency_code", code}, {"host_buyer_owes", host}, {"guest_buyer_owes", guest}, {"gap", gap}};
}

// The agreed flag is independent of the rows, so a test can pair a tiny gap such as 0.001 with
// agreed false. Only the token, the rows and that flag vary between previews.
Json invitationPreview(Json rows, bool agreed, const char* token = "tok-1") {
    return Json{{"guest_record", {{"name", "Aziz aka"}}},
                {"will_create_record", false},
                {"opening_balance", std::move(rows)},
                {"agreed", agreed},
                {"mine_needs_confirmation", false},
                {"terms_version", "v2"},
                {"opening_token", token}};
}

// One row that differs and agreed false: accept stays off until a basis is chosen.
Json differingPreview() { return invitationPreview(Json::array({invitationRow("UZS", "100", "350", "-250")}), false); }

// Keys in extra replace or add whole top-level values of the base invitation; nested objects are
// not merged.
Json invitationJson(Json extra = Json::object()) {
    Json o = chatpagestest::invitation(4, "Baraka Savdo");
    for (auto& [k, v] : extra.items()) o[k] = v;
    return o;
}

// The outer optional stays empty while the sheet is open. Once it is set, the inner one is the
// sheet's result, itself empty after a dismissal. The slot is shared because the coroutine writes
// to it long after openInvitationSheet has returned.
struct OpenedSheet {
    InvitationAcceptSheet* sheet = nullptr;
    std::shared_ptr<std::optional<std::optional<qint64>>> closed =
        std::make_shared<std::optional<std::optional<qint64>>>();
};

// Opens the sheet the way the invitations page does and keeps what it closes with.
OpenedSheet openInvitationSheet(Rig& rig, const Json& invitation, QList<ShopRef> eligible, bool canAccept = true) {
    OpenedSheet opened;
    auto closed = opened.closed;
    // The lambda captures nothing and takes everything as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would die with this temporary lambda at the
    // first suspension. The container comes by reference and must outlive the sheet.
    auto task = [](QWidget* context, ProviderContainer& container, ShopChatInvitation invitation,
                   QList<ShopRef> eligible, bool canAccept,
                   std::shared_ptr<std::optional<std::optional<qint64>>> closed) -> QCoro::Task<void> {
        auto showing =
            showInvitationAcceptSheet(context, container, std::move(invitation), std::move(eligible), canAccept);
        *closed = co_await std::move(showing);
    };
    spawn(task(rig.window.get(), rig.container(), ShopChatInvitation::fromJson(invitation), std::move(eligible),
               canAccept, closed));
    rig.settle();
    OverlayDialog* top = rig.host->topDialog();
    // Null when no dialog came up or when the top one holds something else.
    opened.sheet = top ? top->findChild<InvitationAcceptSheet*>() : nullptr;
    return opened;
}

QList<ShopRef> twoShops() { return {ShopRef{3, u"Bir"_s}, ShopRef{4, u"Ikki"_s}}; }

// Closes what a test left open, so the awaiting callers finish before the rig goes.
void closeInvitationSheets(Rig& rig) {
    // Dialogs can be stacked, so this works from the top down and settles after each dismissal
    // before asking for the next one.
    while (OverlayDialog* top = rig.host->topDialog()) {
        top->dismiss();
        rig.settle();
    }
}

}  // namespace

class InvitationAcceptSheetTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test feeds these rows to the slot of the same name without the _data suffix.
    void rowsAndTheirVerdicts_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("guest");
        QTest::addColumn<QString>("gap");
        QTest::addColumn<bool>("differs");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("gap -250") << u"100"_s << u"350"_s << u"-250"_s << true << u"\u2212100 UZS"_s
                                  << u"Разница: 250 UZS"_s;
        // Just under the 0.005 limit, so the row counts as agreeing.
        QTest::newRow("0.0049 agrees") << u"100"_s << u"100.0049"_s << u"0.0049"_s << false << u"\u2212100 UZS"_s
                                       << u"Учёт совпадает"_s;
        // Exactly on the limit, which already counts as a difference. The expected verdict stops
        // before the amount, because only the start of the text is compared.
        QTest::newRow("0.005 differs") << u"-40"_s << u"-40.005"_s << u"0.005"_s << true << u"+40 UZS"_s
                                       << u"Разница: "_s;
    }
    void rowsAndTheirVerdicts() {
        QFETCH(QString, host);
        QFETCH(QString, guest);
        QFETCH(QString, gap);
        QFETCH(bool, differs);
        QFETCH(QString, theirs);
        QFETCH(QString, verdict);
        l10n::setLanguage(u"ru");
        // The language is global and the sheet tests below expect Uzbek texts. A failed QCOMPARE
        // returns at once, so a guard has to put the language back.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        AcceptPreviewBlock block({});
        // The toUtf8() temporaries live until the end of this whole statement, so the char
        // pointers stay valid while the rows are built. Agreed is false for all three data rows,
        // yet the 0.0049 row must still say it agrees: the verdict of a row comes from its gap,
        // not from the flag.
        block.setPreview(AcceptPreview::fromJson(
            invitationPreview(Json::array({invitationRow("UZS", host.toUtf8().constData(), guest.toUtf8().constData(),
                                                         gap.toUtf8().constData())}),
                              false)));
        QCOMPARE(block.rows().size(), 1);
        const AcceptPreviewBlock::RowView& row = block.rows().first();
        QCOMPARE(row.differs, differs);
        QCOMPARE(row.box->property("differs").toBool(), differs);
        QCOMPARE(row.box->styleSheet().contains(chatsheet::errorColor().name(QColor::HexArgb)), differs);
        QCOMPARE(row.theirs->text(), theirs);
        // A positive buyer-owes figure is money I am owed there: red.
        QCOMPARE(row.theirs->property("owedToMe").toBool(), host.toDouble() > 0);
        // The pattern stops before the alpha value, so the check holds at any opacity of the red.
        QVERIFY(row.theirs->styleSheet().contains(u"rgba(%1, %2, %3"_s.arg(chatsheet::errorColor().red())
                                                      .arg(chatsheet::errorColor().green())
                                                      .arg(chatsheet::errorColor().blue())) == (host.toDouble() > 0));
        QVERIFY2(row.verdict->text().startsWith(verdict), qPrintable(row.verdict->text()));
    }

    void figuresAndTheBasisChoice() {
        OpeningBalanceRow nan;
        nan.gap = std::numeric_limits<double>::quiet_NaN();
        // NaN fails every ordered comparison, so a plain "gap >= 0.005" test would take it for
        // agreement.
        QVERIFY(openingRowDiffers(nan));
        l10n::setLanguage(u"ru");
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // Not agreed with no gap worth a word: the options name nothing, and a choice is still due.
        AcceptPreviewBlock block({});
        block.setPreview(AcceptPreview::fromJson(
            invitationPreview(Json::array({invitationRow("UZS", "5", "5.001", "0.001")}), false)));
        QVERIFY(block.option(u"theirs") && block.option(u"mine"));
        // The label ends right after the colon and space because a gap of 0.001 is below the limit
        // and leaves no figures to join.
        QCOMPARE(block.option(u"theirs")->textLabel()->text(), u"Верна их: "_s);
        QCOMPARE(block.option(u"mine")->textLabel()->text(), u"Верна моя: "_s);
        QVERIFY(block.equalisingNote());
        // Only the differing rows, in order, joined.
        const QList<OpeningBalanceRow> rows =
            AcceptPreview::fromJson(invitationPreview(Json::array({invitationRow("UZS", "100", "350", "-250"),
                                                                   invitationRow("USD", "3", "3", "0"),
                                                                   invitationRow("EUR", "-7", "0", "-7")}),
                                                      false))
                .openingBalance;
        QCOMPARE(openingBasisFigures(rows, true), u"\u2212100 UZS, +7 EUR"_s);
        QCOMPARE(openingBasisFigures(rows, false), u"\u2212350 UZS, 0 EUR"_s);
        // Agreed: no choice at all.
        block.setPreview(
            AcceptPreview::fromJson(invitationPreview(Json::array({invitationRow("UZS", "5", "5", "0")}), true)));
        // The same block showed both options a moment ago, so a new preview must also remove what
        // the previous one built.
        QVERIFY(!block.option(u"theirs"));
    }

    void aBlockedOnlyShopOffersItsOpenChat() {
        Rig rig;
        const Json invitation =
            invitationJson({{"blocked_shops", Json::array({Json{{"shop_id", 3}, {"chat_id", 30}}})}});
        OpenedSheet opened = openInvitationSheet(rig, invitation, {ShopRef{3, u"Bir"_s}});
        InvitationAcceptSheet* sheet = opened.sheet;
        QVERIFY(sheet);
        // With a single shop there is nothing to choose, so the label stays hidden.
        QVERIFY(!sheet->shopChoiceLabel()->isVisible());
        QVERIFY(sheet->blockedNote()->isVisible());
        QVERIFY(sheet->blockedNote()->text().contains(u"Baraka Savdo bilan allaqachon chatda"_s));
        // A blocked shop cannot accept, so no preview is requested for it.
        QCOMPARE(rig.service.count("GET", invitationPreviewRoute), 0);
        QVERIFY(!sheet->acceptButton()->isEnabled());
        QVERIFY(sheet->openChatButton()->isVisible());
        QTest::mouseClick(sheet->openChatButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(opened.closed->has_value());
        // The first star opens the shared pointer and the second the outer optional, which leaves
        // the sheet's own result. The has_value check has to come first, since reading an empty
        // optional is undefined.
        QCOMPARE(**opened.closed, std::optional<qint64>(30));

        // The same for a shop the program does not work in now: no way to the chat from here.
        const Json other = invitationJson({{"blocked_shops", Json::array({Json{{"shop_id", 4}, {"chat_id", 31}}})}});
        sheet = openInvitationSheet(rig, other, {ShopRef{4, u"Ikki"_s}}).sheet;
        QVERIFY(sheet->blockedNote()->isVisible());
        QVERIFY(!sheet->openChatButton()->isVisible());
        closeInvitationSheets(rig);
    }

    void chipsLoadTheChosenShopAndOnlyTheNewestAnswerCounts() {
        Rig rig;
        // Shop 3 answers in UZS after 800, shop 4 in USD after 100, so the currency tells whose
        // answer the sheet is showing. Both previews are agreed, so no basis is due before accept.
        rig.service.handle("GET", invitationPreviewRoute, [](const testkit::Request& r) {
            const bool first = r.queryValue(u"shop_id"_s) == u"3";
            Json rows = Json::array({invitationRow(first ? "UZS" : "USD", "10", "10", "0")});
            return Reply::json(200, Json{{"success", true}, {"data", invitationPreview(rows, true)}})
                .after(first ? 800 : 100);
        });
        // One of two shops already in a chat with the host: the other is taken and loads at once.
        const Json blocked = invitationJson(
            {{"needs_shop_choice", true}, {"blocked_shops", Json::array({Json{{"shop_id", 4}, {"chat_id", 30}}})}});
        InvitationAcceptSheet* sheet = openInvitationSheet(rig, blocked, twoShops()).sheet;
        QVERIFY(sheet->shopChoiceLabel()->isVisible());
        QCOMPARE(sheet->chips().size(), 2);
        QCOMPARE(sheet->chips()[1]->text(), u"Ikki · chat ochiq"_s);
        QVERIFY(!sheet->chips()[1]->isEnabled());
        QCOMPARE(sheet->selectedShop(), std::optional<qint64>(3));
        QVERIFY(sheet->chips()[0]->isChecked());
        QCOMPARE(rig.service.count("GET", invitationPreviewRoute), 1);
        QCOMPARE(rig.service.lastRequest("GET", invitationPreviewRoute)->queryValue(u"shop_id"_s), u"3"_s);
        // The clock has not moved, so the answer for shop 3 is still out.
        QVERIFY(sheet->spinner()->isVisible());
        // The sheet is dismissed while its load is pending. A load can outlast its sheet, so
        // runLoad takes a QPointer to it.
        rig.host->topDialog()->dismiss();
        rig.settle();

        // No shop to take by itself: nothing loads until a chip is chosen.
        sheet = openInvitationSheet(rig, invitationJson({{"needs_shop_choice", true}}), twoShops()).sheet;
        QVERIFY(!sheet->selectedShop());
        // Still the one request of the first sheet: the count runs over the whole rig, not per
        // sheet.
        QCOMPARE(rig.service.count("GET", invitationPreviewRoute), 1);
        QVERIFY(!sheet->acceptButton()->isEnabled());
        // No settling between the two clicks, so the slow load for shop 3 is overtaken by the
        // choice of shop 4.
        QTest::mouseClick(sheet->chips()[0], Qt::LeftButton);
        QTest::mouseClick(sheet->chips()[1], Qt::LeftButton);
        rig.settle();
        rig.serviceClock.advance(100);
        rig.settle();
        QVERIFY(sheet->preview());
        QCOMPARE(sheet->preview()->openingBalance.first().currencyCode, u"USD"_s);
        // The clock now stands 900 past the clicks, beyond the 800 that shop 3's answer needs.
        rig.serviceClock.advance(800);
        rig.settle();
        // The slower, older answer came last and changed nothing.
        QCOMPARE(sheet->preview()->openingBalance.first().currencyCode, u"USD"_s);
        QCOMPARE(sheet->selectedShop(), std::optional<qint64>(4));
        QVERIFY(sheet->acceptButton()->isEnabled());
        closeInvitationSheets(rig);
    }

    void anAgreedAcceptSendsNoBasis() {
        Rig rig;
        rig.service.reply(
            "GET", invitationPreviewRoute,
            Reply::json(200,
                        Json{{"success", true},
                             {"data", invitationPreview(Json::array({invitationRow("UZS", "5", "5", "0")}), true)}}));
        // The only eligible shop is selected without a click, so its preview loads on opening.
        OpenedSheet opened = openInvitationSheet(rig, invitationJson(), {ShopRef{3, u"Bir"_s}});
        QVERIFY(!opened.sheet->previewBlock()->option(u"theirs"));
        QTest::mouseClick(opened.sheet->acceptButton(), Qt::LeftButton);
        rig.settle();
        // The body is compared as exact text, so an opening_basis key would fail the test. The
        // terms version and the token are those the preview delivered.
        QCOMPARE(rig.bodyOf("POST", chatpagestest::acceptRoute),
                 R"({"shop_id":3,"terms_version":"v2","opening_token":"tok-1","platform":"desktop"})");
        // No accept reply is set in this test, so the 7 is the rig's own default answer.
        QCOMPARE(**opened.closed, std::optional<qint64>(7));
    }

    void aChangedOpeningReloadsAndAsksAgain() {
        Rig rig;
        int previews = 0;
        // The figures are the same each time; only the token tells the reloaded preview from the
        // first.
        rig.service.handle("GET", invitationPreviewRoute, [&previews](const testkit::Request&) {
            ++previews;
            return Reply::json(
                200, Json{{"success", true},
                          {"data", invitationPreview(Json::array({invitationRow("UZS", "100", "350", "-250")}), false,
                                                     previews == 1 ? "tok-1" : "tok-2")}});
        });
        // The opening_changed code makes the sheet reload the preview instead of just reporting a
        // failure.
        rig.service.reply("POST", chatpagestest::acceptRoute,
                          Reply::json(409, Json{{"error", "opening_changed"}, {"message", "Qoldiqlar o'zgardi"}}));
        OpenedSheet opened = openInvitationSheet(rig, invitationJson(), {ShopRef{3, u"Bir"_s}});
        InvitationAcceptSheet* sheet = opened.sheet;
        QVERIFY(!sheet->acceptButton()->isEnabled());  // a basis is due first
        QTest::mouseClick(sheet->previewBlock()->option(u"theirs"), Qt::LeftButton);
        QVERIFY(sheet->acceptButton()->isEnabled());
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(
            rig.bodyOf("POST", chatpagestest::acceptRoute),
            R"({"shop_id":3,"terms_version":"v2","opening_basis":"theirs","opening_token":"tok-1","platform":"desktop"})");
        // One load on opening and one after the 409.
        QCOMPARE(previews, 2);
        QVERIFY(!opened.closed->has_value());
        QCOMPARE(sheet->preview()->openingToken, std::optional<QString>(u"tok-2"_s));
        // The choice was made on the replaced preview, so it is dropped and has to be made again
        // before accept comes back on.
        QVERIFY(!sheet->chosenBasis());
        QVERIFY(!sheet->acceptButton()->isEnabled());
        QVERIFY(sheet->errorLabel()->isVisible());
        QCOMPARE(sheet->errorLabel()->text(), u"Qoldiqlar o'zgardi"_s);
        // The message went to the sheet's own error line, so it must not appear a second time as a
        // toast.
        QVERIFY(rig.toasts().isEmpty());

        // Another refusal stays in the sheet as a toast.
        rig.service.reply("POST", chatpagestest::acceptRoute, Reply::json(500, Json{{"message", "Server xatosi"}}));
        QTest::mouseClick(sheet->previewBlock()->option(u"mine"), Qt::LeftButton);
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        rig.settle();
        // A refusal without the opening_changed code does not reload, and the chosen basis
        // survives, so the user can simply press accept again.
        QCOMPARE(previews, 2);
        QCOMPARE(rig.toasts(), QStringList{u"Server xatosi"_s});
        QCOMPARE(sheet->chosenBasis(), std::optional<QString>(u"mine"_s));
        QVERIFY(!opened.closed->has_value());
        closeInvitationSheets(rig);
    }

    void declineAsksWhyAndHoldsEverythingWhileItRuns() {
        Rig rig;
        rig.service.reply("GET", invitationPreviewRoute,
                          Reply::json(200, Json{{"success", true}, {"data", differingPreview()}}));
        // The delay keeps the decline running long enough to look at the locked sheet.
        rig.service.reply("POST", chatpagestest::declineRoute, Reply::json(200, Json{{"success", true}}).after(500));
        OpenedSheet opened = openInvitationSheet(rig, invitationJson({{"needs_shop_choice", true}}),
                                                 {ShopRef{3, u"Bir"_s}, ShopRef{4, u"Ikki"_s}});
        InvitationAcceptSheet* sheet = opened.sheet;
        QTest::mouseClick(sheet->chips()[0], Qt::LeftButton);
        rig.settle();
        QTest::mouseClick(sheet->previewBlock()->option(u"theirs"), Qt::LeftButton);
        QVERIFY(sheet->acceptButton()->isEnabled());
        QTest::mouseClick(sheet->declineButton(), Qt::LeftButton);
        rig.settle();
        // The prompt now lies above the sheet, so it is the top dialog.
        auto* prompt = rig.host->topDialog()->findChild<ChatPromptSheet*>();
        QVERIFY(prompt);
        QVERIFY(overlaytest::labelTexts(prompt).contains(u"Baraka Savdo sizni chatga taklif qildi"_s));
        // A reason of spaces counts as none: the body checked below is an empty object.
        prompt->field()->setPlainText(u"   "_s);
        prompt->confirm();
        rig.settle();
        // The decline runs: nothing else may start.
        QCOMPARE(rig.service.count("POST", chatpagestest::declineRoute), 1);
        QVERIFY(sheet->isBusy());
        QVERIFY(!sheet->acceptButton()->isEnabled());
        QVERIFY(!sheet->declineButton()->isEnabled());
        QVERIFY(!sheet->chips()[1]->isEnabled());
        QVERIFY(!sheet->previewBlock()->option(u"mine")->isEnabled());
        // Called directly, past the disabled button, to prove that the method itself refuses while
        // a decline runs.
        sheet->acceptInvitation();
        rig.settle();
        QCOMPARE(rig.service.count("POST", chatpagestest::acceptRoute), 0);
        rig.serviceClock.advance(500);
        rig.settle();
        QCOMPARE(rig.bodyOf("POST", chatpagestest::declineRoute), "{}");
        QCOMPARE(**opened.closed, std::optional<qint64>(0));
    }

    void withoutTheRightThereIsNothingToPress() {
        Rig rig;
        InvitationAcceptSheet* sheet =
            openInvitationSheet(rig, invitationJson({{"guest_shop_id", 9}}), {ShopRef{3, u"Bir"_s}}, false).sheet;
        QVERIFY(sheet->cannotAcceptNote()->isVisible());
        QVERIFY(!sheet->acceptButton()->isVisible());
        QVERIFY(!sheet->declineButton()->isVisible());
        // A sole eligible shop normally loads at once; without the right to accept, even that is
        // skipped.
        QCOMPARE(rig.service.count("GET", invitationPreviewRoute), 0);
        QCOMPARE(sheet->titleLabel()->text(), u"Baraka Savdo · Aziz Karimov"_s);
        closeInvitationSheets(rig);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file,
// not in a header.
BEXLORA_TEST(InvitationAcceptSheetTest)
#include "invitation_accept_sheet_test.moc"
