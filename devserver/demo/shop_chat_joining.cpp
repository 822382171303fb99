/*
 * Answers the listing, preview, accept and decline of the demo's open chat invitations from an
 * in-memory list kept in State. A preview computes its rows from my book at that moment and hands
 * out the invitation's token; accept wants that token back, then a choice of book if the figures
 * differ, and takes the invitation off the list when it succeeds. Its result tells the caller what
 * my book must add, but the book is not changed here. saved and restore carry the open
 * invitations, while the shop id and the book function come from the constructor.
 */
#include "devserver/demo/shop_chat_joining.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// Both figures are what the buyer owes in hundredths, by the host's book and by mine. The gap is
// guest minus host, so a host's book that stands 25000.00 higher gives -25000.00. The mine and
// theirs keys repeat the two figures from the guest's side.
Json joiningRow(qint64 currency, qint64 host, qint64 guest) {
    return Json{{"currency_code", demoCurrencyCode(currency)}, {"host_buyer_owes", demoMoney(host)},
                {"guest_buyer_owes", demoMoney(guest)},        {"gap", demoMoney(guest - host)},
                {"mine_buyer_owes", demoMoney(guest)},         {"theirs_buyer_owes", demoMoney(host)}};
}

Json joiningOk(Json data) { return Json{{"success", true}, {"data", std::move(data)}}; }

Reply joiningRefusal(const Request& r, int status, const char* code, const char* ru, const char* uz) {
    return Reply::json(status, Json{{"success", false}, {"error", code}, {"message", demoText(r, ru, uz)}});
}

// Gaps arrive as decimal text, so they are compared with half a hundredth: "0.00" agrees and
// "0.01" does not. An empty list counts as agreed.
bool joiningAgreed(const Json& rows) {
    for (const Json& row : rows)
        if (std::fabs(std::stod(row["gap"].get<std::string>())) >= 0.005) return false;
    return true;
}

// A currency of an invitation: in the host's book the buyer owes this many hundredths more.
struct JoiningCurrency {
    qint64 id = 0;
    qint64 theirsAbove = 0;
};

struct JoiningInvitation {
    qint64 id = 0;
    DemoJoiningHost host;
    std::optional<qint64> blockedChat;
    QList<JoiningCurrency> currencies;
    QString token;
    bool movesOnce = false;  // the first accept finds the books changed
};

}  // namespace

// Held through a shared_ptr, so copies of DemoChatJoining work on one list: an invitation accepted
// through one copy is gone from the others.
struct DemoChatJoining::State {
    qint64 ownedShopId = 0;
    DemoJoiningBook mine;
    QList<JoiningInvitation> invitations;

    // My figure is read at call time, so two previews can differ if my book changed between them.
    // Without a book function it is 0 and the host's figure is theirsAbove alone.
    Json rowsOf(const JoiningInvitation& i) const {
        Json rows = Json::array();
        for (const JoiningCurrency& c : i.currencies) {
            const qint64 guest = mine ? mine(i.host.clientSlot, c.id) : 0;
            rows.push_back(joiningRow(c.id, guest + c.theirsAbove, guest));
        }
        return rows;
    }

    // The pointer goes into the list, so it must not be kept across an append, a removal or a
    // restore.
    JoiningInvitation* find(qint64 id) {
        for (JoiningInvitation& i : invitations)
            if (i.id == id) return &i;
        return nullptr;
    }
};

DemoChatJoining::DemoChatJoining(qint64 ownedShopId, qint64 openChatId, DemoJoiningHost openChatHost,
                                 DemoJoiningBook mine)
    : state_(std::make_shared<State>()) {
    state_->ownedShopId = ownedShopId;
    state_->mine = std::move(mine);
    QList<JoiningInvitation>& list = state_->invitations;
    JoiningInvitation differing;
    differing.id = demoDifferingInvitationId;
    differing.host = {906, u"Ipak Yo'li Savdo"_s, u"Nodira Rahimova"_s, false, 5};
    // The host's book stands 25000.00 above mine in the first currency and level in the second.
    // accept later changes entry 0, so the order matters.
    differing.currencies = {{demoSumId, 25000 * 100}, {demoDollarId, 0}};
    differing.token = u"join-2a"_s;
    differing.movesOnce = true;
    list.append(differing);

    JoiningInvitation open;
    open.id = demoOpenChatInvitationId;
    open.host = std::move(openChatHost);
    open.blockedChat = openChatId;
    open.currencies = {{demoSumId, 0}};
    open.token = u"join-3a"_s;
    list.append(open);
}

bool DemoChatJoining::holds(qint64 invitationId) const { return state_->find(invitationId) != nullptr; }

Json DemoChatJoining::invitationsJson() const {
    Json list = Json::array();
    for (const JoiningInvitation& i : state_->invitations) {
        Json blocked = Json::array();
        if (i.blockedChat) blocked.push_back(Json{{"shop_id", state_->ownedShopId}, {"chat_id", *i.blockedChat}});
        list.push_back(
            Json{{"id", i.id},
                 {"host_shop", {{"id", i.host.shopId}, {"name", i.host.name.toStdString()}}},
                 {"invited_by", {{"name", i.host.person.toStdString()}, {"telegram_connected", i.host.telegram}}},
                 {"guest_shop_id", nullptr},
                 {"needs_shop_choice", false},
                 {"blocked_shops", blocked}});
    }
    return list;
}

Reply DemoChatJoining::preview(const Request& r, qint64 invitationId) const {
    const JoiningInvitation* i = state_->find(invitationId);
    if (!i) return joiningRefusal(r, 404, "not_found", "Приглашение не найдено", "Taklif topilmadi");
    return Reply::json(200, joiningOk(Json{{"guest_record", nullptr},
                                           {"will_create_record", true},
                                           {"opening_balance", state_->rowsOf(*i)},
                                           {"agreed", joiningAgreed(state_->rowsOf(*i))},
                                           {"mine_needs_confirmation", true},
                                           {"terms_version", "v1"},
                                           {"opening_token", i->token.toStdString()}}));
}

// The checks run in a fixed order: unknown id, existing chat, token, moved books, missing choice.
// A refusal leaves the invitation open, so the user can preview it and try again.
std::variant<Reply, DemoJoined> DemoChatJoining::accept(const Request& r, qint64 invitationId) {
    JoiningInvitation* i = state_->find(invitationId);
    if (!i) return joiningRefusal(r, 404, "not_found", "Приглашение не найдено", "Taklif topilmadi");
    if (i->blockedChat)
        return joiningRefusal(r, 409, "chat_exists", "Этот магазин уже в чате с приглашающим",
                              "Bu do'kon taklif qiluvchi bilan allaqachon chatda");
    const Json body = r.json();
    // Checked before movesOnce, so a wrong token does not use up the one planned change.
    if (demoField(body, "opening_token") != i->token)
        return joiningRefusal(r, 409, "opening_changed", "Начальные остатки изменились, проверьте ещё раз",
                              "Boshlang'ich qoldiqlar o'zgardi, qaytadan tekshiring");
    if (i->movesOnce) {
        // The host recorded one more sale while the user was deciding.
        i->movesOnce = false;
        // The difference grows from 25000.00 to 50000.00 and the token changes with it, so
        // repeating the same request now fails on the token check above.
        i->currencies[0].theirsAbove = 50000 * 100;
        i->token = u"join-2b"_s;
        return joiningRefusal(r, 409, "opening_changed", "Начальные остатки изменились, проверьте ещё раз",
                              "Boshlang'ich qoldiqlar o'zgardi, qaytadan tekshiring");
    }
    const QString basis = demoField(body, "opening_basis");
    const Json rows = state_->rowsOf(*i);
    // A basis is demanded only while some gap is left; with equal figures both books give the same
    // answer and the request may omit it.
    if (!joiningAgreed(rows) && basis != u"mine" && basis != u"theirs")
        return joiningRefusal(r, 422, "opening_basis_required", "Выберите, чья книга верна",
                              "Qaysi daftar to'g'riligini tanlang");
    // joined shares this array, so the cards pushed below reach the caller through it.
    auto currencies = std::make_shared<Json>(Json::array());
    DemoJoined joined{i->host, currencies, {}};
    // Taking the host's figures means my book must rise by theirsAbove, for example 5000000
    // hundredths for 50000.00. On basis "mine" the list stays empty, as my book keeps its figures.
    for (const JoiningCurrency& c : i->currencies)
        if (basis == u"theirs" && c.theirsAbove != 0) joined.alignments.append({c.id, c.theirsAbove});
    for (const Json& row : rows) {
        Json card = row;
        const double gap = std::stod(row["gap"].get<std::string>());
        const bool differs = std::fabs(gap) >= 0.005;
        // The adjustment is what the corrected book must add. With guest 100.00 and host 150.00
        // the gap is -50.00: on "mine" the host's book gets -50.00, on "theirs" mine gets 50.00.
        card["agreed_buyer_owes"] = basis == u"mine" || !differs ? row["guest_buyer_owes"] : row["host_buyer_owes"];
        if (differs) card["adjustment"] = QString::number(basis == u"mine" ? gap : -gap, 'f', 2).toStdString();
        currencies->push_back(card);
    }
    // i points at the entry removed here and must not be used afterwards; joined holds its own
    // copy of the host.
    state_->invitations.removeIf([id = invitationId](const JoiningInvitation& x) { return x.id == id; });
    return joined;
}

Reply DemoChatJoining::decline(const Request& r, qint64 invitationId) {
    if (!state_->find(invitationId))
        return joiningRefusal(r, 404, "not_found", "Приглашение не найдено", "Taklif topilmadi");
    state_->invitations.removeIf([id = invitationId](const JoiningInvitation& x) { return x.id == id; });
    return Reply::json(200, Json{{"success", true}, {"data", true}});
}

Json DemoChatJoining::saved() const {
    Json list = Json::array();
    for (const JoiningInvitation& i : state_->invitations) {
        Json currencies = Json::array();
        for (const JoiningCurrency& c : i.currencies)
            currencies.push_back(Json{{"id", c.id}, {"theirs_above", c.theirsAbove}});
        list.push_back(Json{{"id", i.id},
                            {"host",
                             {{"shop_id", i.host.shopId},
                              {"name", i.host.name.toStdString()},
                              {"person", i.host.person.toStdString()},
                              {"telegram", i.host.telegram},
                              {"client_slot", i.host.clientSlot}}},
                            {"blocked_chat", i.blockedChat ? Json(*i.blockedChat) : Json()},
                            {"currencies", currencies},
                            {"token", i.token.toStdString()},
                            {"moves_once", i.movesOnce}});
    }
    return list;
}

// The list is built aside and moved in at the end: a missing key or a wrong type throws on the way
// and leaves the present invitations as they were.
void DemoChatJoining::restore(const Json& saved) {
    const auto text = [](const Json& j, const char* key) {
        return QString::fromStdString(j.at(key).get<std::string>());
    };
    if (!saved.is_array()) throw std::runtime_error("the invitations are no list");
    QList<JoiningInvitation> list;
    for (const Json& j : saved) {
        JoiningInvitation i;
        i.id = j.at("id").get<qint64>();
        const Json& host = j.at("host");
        i.host = {host.at("shop_id").get<qint64>(), text(host, "name"), text(host, "person"),
                  host.at("telegram").get<bool>(), host.at("client_slot").get<int>()};
        if (!j.at("blocked_chat").is_null()) i.blockedChat = j.at("blocked_chat").get<qint64>();
        for (const Json& c : j.at("currencies"))
            i.currencies.append({c.at("id").get<qint64>(), c.at("theirs_above").get<qint64>()});
        i.token = text(j, "token");
        i.movesOnce = j.at("moves_once").get<bool>();
        list.append(i);
    }
    state_->invitations = std::move(list);
}

}  // namespace devserver
