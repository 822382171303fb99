// Both accept sheets while loading, with books that differ and with books that agree, at the
// smallest and a wide window in both languages (build/screenshots/chat_accept_*.png).
#include "core/state/spawn.h"
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"
#include "features/shop_chat/presentation/widgets/link_accept_sheet.h"
#include "shared/l10n/l10n.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using chatpagestest::Rig;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Builds the preview reply both sheets read. The gap is the guest's figure minus the host's:
// 395000 - 420000 = -25000. The USD row matches in either case, so the differing state shows a
// matching row beside a differing one.
Json acceptShotPreview(bool agreed) {
    auto row = [](const char* code, const char* host, const char* guest, const char* gap) {
        return Json{{"currency_code", code}, {"host_buyer_owes", host}, {"guest_buyer_owes", guest}, {"gap", gap}};
    };
    Json rows = agreed ? Json::array({row("UZS", "250000", "250000", "0"), row("USD", "150", "150", "0")})
                       : Json::array({row("UZS", "420000", "395000", "-25000"), row("USD", "150", "150", "0")});
    return Json{{"guest_record", {{"name", "Ipak Yo'li Savdo"}}},
                {"will_create_record", false},
                {"opening_balance", rows},
                {"agreed", agreed},
                {"mine_needs_confirmation", true},
                {"opening_token", "t"}};
}

// Wraps the call in a Task<void> that spawn can run, and ignores the sheet's result. Of the three
// shops, 4 is listed as blocked, which leaves 3 and 5 open, so the sheet cannot settle on a shop
// by itself.
QCoro::Task<void> acceptShotInvitation(QWidget* context, ProviderContainer& container) {
    Json json = chatpagestest::invitation(2, "Ipak Yo'li Savdo Markazi");
    json["needs_shop_choice"] = true;
    json["blocked_shops"] = Json::array({Json{{"shop_id", 4}, {"chat_id", 30}}});
    ShopChatInvitation invitation = ShopChatInvitation::fromJson(json);
    QList<ShopRef> shops{ShopRef{3, u"Bir"_s}, ShopRef{4, u"Chilonzor filiali"_s}, ShopRef{5, u"Yunusobod"_s}};
    auto showing = showInvitationAcceptSheet(context, container, std::move(invitation), std::move(shops), true);
    co_await std::move(showing);
}

QCoro::Task<void> acceptShotLink(QWidget* context, ProviderContainer& container) {
    auto showing = showLinkAcceptSheet(context, container, LinkChatKey{5, 3}, 8, std::nullopt);
    co_await std::move(showing);
}

}  // namespace

class ChatAcceptSheetsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void bothSheetsInEveryState_data() { testkit::addWindowRows(); }
    void bothSheetsInEveryState() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        Rig rig(window);
        l10n::setLanguage(language);
        // Runs also when a QVERIFY leaves the slot early. Declared after the rig, it puts the
        // language back while the rig's window still exists.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        const QString size = u"%1_%2"_s.arg(window.width()).arg(language);
        // Collected over all six pictures and checked after the loops, so one failure lists every
        // text that does not fit.
        QStringList problems;
        for (const bool link : {false, true}) {
            const QString kind = link ? u"link"_s : u"invitation"_s;
            for (const QString& state : {u"loading"_s, u"differing"_s, u"agreed"_s}) {
                // The loading state gets the same body as the differing one; only the delay of
                // 60'000 keeps its preview pending while the picture is taken.
                const Reply answer =
                    Reply::json(200, Json{{"success", true}, {"data", acceptShotPreview(state == u"agreed")}})
                        .after(state == u"loading" ? 60'000 : 0);
                // Both routes are set again before the sheet opens, so its request meets this
                // pass's answer whichever sheet it is.
                rig.service.reply("GET", u"api/mobile/chat-invitations/{id}/preview"_s, answer);
                rig.service.reply("GET", u"api/mobile/shops/{shop}/chats/{chat}/links/{link}/preview"_s, answer);
                if (link)
                    spawn(acceptShotLink(rig.window.get(), rig.container()));
                else
                    spawn(acceptShotInvitation(rig.window.get(), rig.container()));
                rig.settle();
                OverlayDialog* top = rig.host->topDialog();
                QVERIFY(top);
                // Two open shops: the user picks one.
                if (auto* sheet = top->findChild<InvitationAcceptSheet*>()) {
                    // Must be an open shop, hence 3 and not 4. The link sheet has no such child
                    // and skips this step.
                    sheet->chooseShop(3);
                    rig.settle();
                }
                if (state == u"differing") {
                    // A real click takes the button's own input path, so the picture shows the
                    // choice as a user would make it.
                    auto* mine = top->findChild<BasisOptionButton*>(u"basis-mine"_s);
                    QVERIFY(mine);
                    QTest::mouseClick(mine, Qt::LeftButton);
                }
                problems << testkit::textFitProblems(top) << testkit::squeezedButtons(top);
                // The name holds the width but not the height: a link sheet in an 800 wide window
                // gives chat_accept_link_agreed_800_uz. Two windows of equal width would overwrite
                // each other's pictures.
                QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"chat_accept_%1_%2_%3"_s.arg(kind, state, size))
                             .isEmpty());
                // The next pass asks for the top dialog again, so this one has to be gone by then.
                top->dismiss();
                rig.settle();
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ChatAcceptSheetsScreenshotTest)
#include "accept_sheets_screenshot_test.moc"
