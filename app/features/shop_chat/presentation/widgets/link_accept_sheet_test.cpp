/*
 * Runs the accept sheet in a test window against a scripted service, from opening to the value its
 * caller receives. Each test sets replies for the preview and accept routes, opens the sheet
 * through showLinkAcceptSheet(), and lets the rig settle to deliver the answers. Checks made
 * before settling see the loading state. Sheets still open at the end are dismissed, so that the
 * waiting coroutines finish while the rig is alive.
 */
#include "features/shop_chat/presentation/widgets/link_accept_sheet.h"

#include "core/state/spawn.h"
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/spinner.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using chatpagestest::Rig;
using testkit::Reply;

namespace {

const QString linkPreviewRoute = u"api/mobile/shops/{shop}/chats/{chat}/links/{link}/preview"_s;
const QString linkAcceptRoute = u"api/mobile/shops/{shop}/chats/{chat}/links/{link}/accept"_s;

// With agreed false the sheet demands a basis before it can accept. The token differs between
// calls where a test has to tell one preview from another.
Json linkPreview(bool agreed, const char* token = "link-1") {
    return Json{{"guest_record", {{"name", "Nur"}}},
                {"will_create_record", true},
                {"opening_balance", Json::array({Json{{"currency_code", "UZS"},
                                                      {"host_buyer_owes", "0"},
                                                      {"guest_buyer_owes", "500"},
                                                      {"gap", agreed ? "0" : "500"}}})},
                {"agreed", agreed},
                {"mine_needs_confirmation", false},
                {"opening_token", token}};
}

// The result has three states: empty while the sheet is open, false after a dismissal, true after
// an accept. It is shared because the coroutine writes it long after openLinkSheet() has returned
// its copy.
struct OpenedLink {
    LinkAcceptSheet* sheet = nullptr;
    std::shared_ptr<std::optional<bool>> closed = std::make_shared<std::optional<bool>>();
};

OpenedLink openLinkSheet(Rig& rig, std::optional<ChatMessageDirection> direction) {
    OpenedLink opened;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in the
    // coroutine's frame, while captures would die with the lambda object at the end of this
    // function.
    auto task = [](QWidget* context, ProviderContainer& container, std::optional<ChatMessageDirection> direction,
                   std::shared_ptr<std::optional<bool>> closed) -> QCoro::Task<void> {
        auto showing = showLinkAcceptSheet(context, container, LinkChatKey{5, 3}, 8, std::move(direction));
        *closed = co_await std::move(showing);
    };
    spawn(task(rig.window.get(), rig.container(), std::move(direction), opened.closed));
    // Read without settling: the spawned task has already run to its first wait, so the dialog is
    // up.
    OverlayDialog* top = rig.host->topDialog();
    opened.sheet = top ? top->findChild<LinkAcceptSheet*>() : nullptr;
    return opened;
}

// Closes what a test left open, so the awaiting callers finish before the rig goes.
void closeLinkSheets(Rig& rig) {
    while (OverlayDialog* top = rig.host->topDialog()) {
        // Settling after each dismissal lets the dialog leave the host before the loop asks for
        // the top one again.
        top->dismiss();
        rig.settle();
    }
}

}  // namespace

class LinkAcceptSheetTest : public QObject {
    Q_OBJECT
private slots:
    void theRoleAndAFailedLoad() {
        Rig rig;
        l10n::setLanguage(u"ru");
        // The language is global, so it is restored even when a check returns early.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // The body carries no message, so the text expected below has to come from the client
        // side.
        rig.service.reply("GET", linkPreviewRoute, Reply::json(404, Json::object()));
        OpenedLink opened = openLinkSheet(rig, std::nullopt);
        LinkAcceptSheet* sheet = opened.sheet;
        QVERIFY(sheet);
        // Loading from the start.
        QVERIFY(sheet->isLoading());
        QVERIFY(sheet->spinner()->isVisible());
        rig.settle();
        QCOMPARE(sheet->roleLabel()->text(), u"Вы продаёте ему: он будет вашим клиентом"_s);
        QCOMPARE(rig.service.lastRequest("GET", linkPreviewRoute)->params.value(u"link"_s), u"8"_s);
        QCOMPARE(rig.service.lastRequest("GET", linkPreviewRoute)->params.value(u"chat"_s), u"5"_s);
        // The repository gives every failure a text: it shows, and nothing else does.
        QVERIFY(!sheet->spinner()->isVisible());
        QVERIFY(sheet->errorLabel()->isVisible());
        QVERIFY(!sheet->errorLabel()->text().isEmpty());
        QVERIFY(!sheet->previewBlock()->isVisible());
        QVERIFY(!sheet->acceptButton()->isEnabled());
        rig.host->topDialog()->dismiss();
        rig.settle();
        QCOMPARE(*opened.closed, std::optional<bool>(false));

        // The role sentence is set in the constructor, so this part needs no answer from the
        // service.
        ChatMessageDirection supplier;
        supplier.partnerRole = u"supplier"_s;
        sheet = openLinkSheet(rig, supplier).sheet;
        QCOMPARE(sheet->roleLabel()->text(), u"Вы покупаете у него: он будет вашим поставщиком"_s);
        closeLinkSheets(rig);
    }

    void mineShowsItsNoteAndTheAcceptCarriesTheChoice() {
        Rig rig;
        rig.service.reply("GET", linkPreviewRoute,
                          Reply::json(200, Json{{"success", true}, {"data", linkPreview(false)}}));
        rig.service.reply("POST", linkAcceptRoute,
                          Reply::json(200, Json{{"success", true}, {"data", chatpagestest::chat(5, "Nur")}}));
        OpenedLink opened = openLinkSheet(rig, std::nullopt);
        rig.settle();
        LinkAcceptSheet* sheet = opened.sheet;
        AcceptPreviewBlock* block = sheet->previewBlock();
        QVERIFY(!block->equalisingNote());
        // The books differ and nothing is chosen yet, so accept stays closed until the click on
        // "mine".
        QVERIFY(!sheet->acceptButton()->isEnabled());
        QTest::mouseClick(block->option(u"mine"), Qt::LeftButton);
        // Whatever the preview says of my confirmation.
        QVERIFY(block->mineNote()->isVisible());
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        rig.settle();
        // The body must carry both the choice and the token of the preview it was made on.
        QCOMPARE(rig.bodyOf("POST", linkAcceptRoute), R"({"opening_basis":"mine","opening_token":"link-1"})");
        QCOMPARE(*opened.closed, std::optional<bool>(true));
    }

    void aBasisDemandReloadsAndTheButtonDoesNotWaitForIt() {
        Rig rig;
        int previews = 0;
        // The first preview differs and answers at once. Later ones agree and arrive after 300 ms,
        // which leaves time to inspect the sheet in the middle of a reload.
        rig.service.handle("GET", linkPreviewRoute, [&previews](const testkit::Request&) {
            ++previews;
            return Reply::json(200, Json{{"success", true}, {"data", linkPreview(previews > 1, "link-2")}})
                .after(previews > 1 ? 300 : 0);
        });
        rig.service.reply("POST", linkAcceptRoute,
                          Reply::json(422, Json{{"error", "opening_basis_required"}, {"message", "Tanlang"}}));
        OpenedLink opened = openLinkSheet(rig, std::nullopt);
        rig.settle();
        LinkAcceptSheet* sheet = opened.sheet;
        QTest::mouseClick(sheet->previewBlock()->option(u"theirs"), Qt::LeftButton);
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        // This one settle delivers the 422 and starts the second preview, which then waits for the
        // service clock.
        rig.settle();
        // Reloading over the old preview: the spinner shows and accept does not wait for it.
        QVERIFY(sheet->isLoading());
        QVERIFY(sheet->spinner()->isVisible());
        QVERIFY(sheet->previewBlock()->isVisible());
        QVERIFY(sheet->acceptButton()->isEnabled());
        rig.serviceClock.advance(300);
        rig.settle();
        QCOMPARE(previews, 2);
        QVERIFY(sheet->preview()->agreed);
        // The choice made on the old comparison does not survive the new one.
        QVERIFY(!sheet->chosenBasis());
        // The reload succeeded and so has no error of its own; the refusal's message is shown in
        // its place.
        QCOMPARE(sheet->errorLabel()->text(), u"Tanlang"_s);
        QVERIFY(sheet->errorLabel()->isVisible());
        // A refused accept keeps the sheet open, so its caller has no result yet.
        QVERIFY(!opened.closed->has_value());
        closeLinkSheets(rig);
    }
};

BEXLORA_TEST(LinkAcceptSheetTest)
#include "link_accept_sheet_test.moc"
