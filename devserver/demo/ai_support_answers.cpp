/*
 * Finds Uzbek or Russian word stems in the question, picks one of four reply builders by a fixed
 * order of checks and fills its text with figures from the ledger. A negative ledger balance means
 * the client owes, so the code works with the negated balance and in the shop's main currency
 * only. The list, total and count replies share the facts gathered by aiFactsOf, while the reply
 * about one client reads that client's totals directly. The weekly sales text takes no question
 * and adds up sales instead.
 */
#include "devserver/demo/ai_support_answers.h"

#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <algorithm>
#include <vector>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

struct AiDebtor {
    qint64 id = 0;
    QString name;
    DemoCents owed = 0;  // above 0
};

struct AiShopFacts {
    qint64 currency = demoSumId;
    // Counts the shop's clients whether they owe or not, so it can exceed debtors.size().
    int clients = 0;
    std::vector<AiDebtor> debtors;  // the largest debt first, ties by id
    // Sum of the debtors' debts; a client in credit does not lower it.
    DemoCents owed = 0;
};

AiShopFacts aiFactsOf(const DemoWorld& w, const DemoShop& shop) {
    AiShopFacts f;
    f.currency = shop.mainCurrency;
    for (const auto& [id, c] : w.ledger.data().clients) {
        if (c.shopId != shop.id) continue;
        ++f.clients;
        // A client with entries only in another currency gets a default total here, so a dollar
        // debt does not show up in a so'm shop.
        const DemoCents owed = -w.ledger.totals(id).byCurrency.value(shop.mainCurrency).balance();
        // Settled clients and those in credit were counted above but go no further, which keeps
        // each listed debt above zero.
        if (owed <= 0) continue;
        f.debtors.push_back({id, c.name, owed});
        f.owed += owed;
    }
    // The comparison looks at the amount alone, so the sort must be stable to leave equal debts in
    // the order of the ledger walk.
    std::stable_sort(f.debtors.begin(), f.debtors.end(),
                     [](const AiDebtor& a, const AiDebtor& b) { return a.owed > b.owed; });
    return f;
}

// Substring match without regard to case, so callers pass stems: "долж" finds both "должен" and
// "должник".
bool aiHas(const QString& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (text.contains(QStringView(w), Qt::CaseInsensitive)) return true;
    return false;
}

// "4 900 000 so'm", hundredths after a comma when there are any.
std::string aiAmountText(DemoCents cents, qint64 currency, bool ru) {
    QString digits = QString::number(cents / 100);
    // Spaces go in from the right so that earlier insertions don't shift later positions:
    // "4900000" has 7 digits, gets one at 4, then at 1, and becomes "4 900 000".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u' ');
    // Padded to two digits: a remainder of 5 gives ",05", not ",5".
    if (cents % 100) digits += u',' + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
    const std::string unit = currency == demoSumId ? (ru ? "сум" : "so'm") : demoCurrencyCode(currency);
    return digits.toStdString() + ' ' + unit;
}

std::string aiNameOf(const QString& name) { return name.toStdString(); }

// Open the client, or add a debt to them.
Json aiClientActions(qint64 id, const QString& name, bool ru) {
    // Both actions carry the same client_id, so the buttons under one answer never point at
    // different clients.
    return Json::array({Json{{"type", "navigate"},
                             {"action", "add_debt"},
                             {"label", ru ? "Добавить долг" : "Qarz qo'shish"},
                             {"params", {{"client_id", id}, {"name", aiNameOf(name)}}}},
                        Json{{"type", "navigate"},
                             {"action", "open_client"},
                             {"label", ru ? "Открыть клиента" : "Mijozni ochish"},
                             {"params", {{"client_id", id}}}}});
}

AiLedgerAnswer aiNobodyOwes(bool ru) {
    return {ru ? "Сейчас вам никто не должен." : "Hozir sizga hech kim qarzdor emas.", Json::array()};
}

AiLedgerAnswer aiLargestDebtors(const AiShopFacts& f, bool ru) {
    // Also guards front() below, which needs at least one debtor.
    if (f.debtors.empty()) return aiNobodyOwes(ru);
    std::string text = ru ? "## **Крупные должники**\n" : "## **Eng katta qarzdorlar**\n";
    const std::size_t shown = std::min<std::size_t>(3, f.debtors.size());
    for (std::size_t i = 0; i < shown; ++i)
        text += std::to_string(i + 1) + ". **" + aiNameOf(f.debtors[i].name) + "** — *" +
                aiAmountText(f.debtors[i].owed, f.currency, ru) + "*\n";
    const AiDebtor& top = f.debtors.front();
    return {text, aiClientActions(top.id, top.name, ru)};
}

AiLedgerAnswer aiDebtTotals(const AiShopFacts& f, bool ru) {
    // The empty case has to leave before front() is called.
    if (f.debtors.empty()) return aiNobodyOwes(ru);
    const std::string n = std::to_string(f.debtors.size());
    const std::string sum = aiAmountText(f.owed, f.currency, ru);
    const AiDebtor& top = f.debtors.front();
    const std::string most = "**" + aiNameOf(top.name) + "**, *" + aiAmountText(top.owed, f.currency, ru) + "*";
    return {ru ? "## **Долги**\nВам должны **" + n + "** клиентов, всего *" + sum + "*.\n---\n- Больше всех: " + most
               : "## **Qarzlar**\n**" + n + "** mijoz sizga jami *" + sum + "* qarz.\n---\n- Eng katta qarz: " + most,
            aiClientActions(top.id, top.name, ru)};
}

AiLedgerAnswer aiClientCount(const AiShopFacts& f, bool ru) {
    const std::string all = std::to_string(f.clients);
    const std::string owing = std::to_string(f.debtors.size());
    return {ru ? "В магазине **" + all + "** клиентов, из них должны **" + owing + "**."
               : "Do'koningizda **" + all + "** mijoz bor, ulardan **" + owing + "** tasi qarzdor.",
            Json::array()};
}

// The shop's client whose first name is a word of the question.
const DemoClient* aiClientNamedIn(const DemoWorld& w, qint64 shopId, const QString& question) {
    // Apostrophes count as letters, so a name spelled with one stays a single word. The Unicode
    // option makes \w cover Cyrillic; without it a Russian question would be split away to
    // nothing.
    static const QRegularExpression notLetters(u"[^\\w'ʻ‘’]+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = question.toLower().split(notLetters, Qt::SkipEmptyParts);
    for (const auto& [id, c] : w.ledger.data().clients) {
        if (c.shopId != shopId) continue;
        const QString first = c.name.section(u' ', 0, 0).toLower();
        // Whole words are compared, and first names under three letters are skipped so that a
        // short common word does not pick a client. With equal first names the first in ledger
        // order wins. The pointer refers to the ledger's own record.
        if (first.size() >= 3 && words.contains(first)) return &c;
    }
    return nullptr;
}

AiLedgerAnswer aiClientDebt(const DemoWorld& w, const DemoShop& shop, const DemoClient& c, bool ru) {
    const DemoCents owed = -w.ledger.totals(c.id).byCurrency.value(shop.mainCurrency).balance();
    const std::string name = "**" + aiNameOf(c.name) + "**";
    std::string text;
    if (owed > 0)
        text = ru ? name + " должен вам *" + aiAmountText(owed, shop.mainCurrency, ru) + "*."
                  : name + " sizga *" + aiAmountText(owed, shop.mainCurrency, ru) + "* qarz.";
    else
        text = ru ? name + " вам ничего не должен." : name + " sizga qarzdor emas.";
    return {text, aiClientActions(c.id, c.name, ru)};
}

}  // namespace

// The order of checks decides mixed questions: the largest debts come before a named client, a
// named client before the count, and the overall total is what remains for a question about debts.
std::optional<AiLedgerAnswer> aiLedgerAnswer(const DemoWorld& w, qint64 shopId, const QString& q, bool ru) {
    const DemoShop* shop = w.shop(shopId);
    if (!shop) return std::nullopt;
    const bool aboutDebts = aiHas(q, {u"qarz", u"долг", u"долж"});
    const bool aboutClients = aiHas(q, {u"mijoz", u"клиент"});
    // The Uzbek phrase for "most" is listed with three different apostrophes, since each is a
    // different character to a substring search.
    const bool largest = aiHas(q, {u"eng katta", u"eng ko'p", u"eng ko‘p", u"eng koʻp", u"katta qarzdor", u"крупн",
                                   u"больше всех", u"самый большой", u"самые большие"});
    if (aboutDebts && largest) return aiLargestDebtors(aiFactsOf(w, *shop), ru);
    if (aboutDebts)
        if (const DemoClient* c = aiClientNamedIn(w, shopId, q)) return aiClientDebt(w, *shop, *c, ru);
    // Stands before the totals so that "how many clients owe" gets the count, although it mentions
    // debts too.
    if (aboutClients && aiHas(q, {u"nechta", u"soni", u"сколько", u"число", u"количеств"}))
        return aiClientCount(aiFactsOf(w, *shop), ru);
    if (aboutDebts) return aiDebtTotals(aiFactsOf(w, *shop), ru);
    return std::nullopt;
}

std::string aiWeeklySales(const DemoWorld& w, qint64 shopId, qint64 nowSecs, bool ru) {
    const DemoShop* shop = w.shop(shopId);
    // An unknown shop still gets a report, in so'm.
    const qint64 currency = shop ? shop->mainCurrency : demoSumId;
    DemoCents sum = 0;
    int count = 0;
    for (const auto& [id, s] : w.ledger.data().sales) {
        // The window is open at its start and closed at its end: a sale made exactly seven days
        // ago is out, one at nowSecs is in. Other currencies are left out, not converted.
        if (s.shopId != shopId || s.currencyId != currency || s.at > nowSecs || s.at <= nowSecs - 7 * 24 * 3600)
            continue;
        sum += s.total();
        ++count;
    }
    const std::string amount = aiAmountText(sum, currency, ru);
    const std::string n = std::to_string(count);
    return ru ? "## Отчёт готов\nПродажи за неделю: **" + amount + "**, продаж: " + n + "."
              : "## Hisobot tayyor\nHaftalik savdo: **" + amount + "**, " + n + " ta savdo.";
}

}  // namespace devserver
