// What every returns route shares: the wire's texts, the refusals, the rights and the once-per-key
// answer of a write.
#include "shared/models/json_io.h"

#include "devserver/demo/returns_parts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver::returns {
namespace {

// Cuts the path after the first "/returns", which is 8 characters long: "/x/returns/12/cancel"
// gives "/12/cancel". A path without that part comes back whole, so the stored answer still has a
// path to show.
QString returnsPathTail(const Request& r) {
    const QString path = FakeServer::normalisedPath(r.path);
    const qsizetype at = path.indexOf(u"/returns"_s);
    return at < 0 ? path : path.mid(at + 8);
}

}  // namespace

qint64 returnsNow(const DemoWorld& w) { return w.ledger.nowSecs(); }

std::string returnsU8(const QString& s) { return s.toStdString(); }

// Rounds to six decimals, then strips the padding: 2.5 prints as "2.500000" and ends as "2.5",
// while 3 goes through "3." to "3".
std::string returnsQty(double v) {
    QString t = QString::number(std::round(v * 1e6) / 1e6, 'f', 6);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    // A tiny negative such as -0.0000001 rounds to minus zero and would otherwise reach the wire
    // as "-0".
    if (t == u"-0") t = u"0"_s;
    return t.toStdString();
}

Reply returnsInvalid(const Request& r, const std::string& field, const char* ru, const char* uz) {
    const std::string message = demoText(r, ru, uz);
    return Reply::json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}

// Kinds not listed here, "refund" among them, fall through to the refund right.
const char* returnsRightOf(const QString& kind) {
    if (kind == u"customer_return") return "manage-customer-returns";
    if (kind == u"supplier_return") return "manage-supplier-returns";
    if (kind == u"write_off") return "manage-write-offs";
    return "manage-return-refunds";
}

Reply returnsDeniedReply(const Request& r) {
    return demoMessage(r, 403, "Нет разрешения на это действие", "Bu amal uchun ruxsat yo\u2018q");
}

std::optional<Reply> returnsDenied(const Request& r, const DemoShop& shop, const QString& right) {
    if (demoDenied(r, shop, returnsRightOf(right))) return returnsDeniedReply(r);
    return std::nullopt;
}

// The first answer under a key is kept whatever its status, so a refused write repeats its refusal
// until the client sends a new key. Bodies that are no object or carry no key are turned away
// before anything is stored.
Reply returnsOnce(ReturnsBook& book, const DemoShop& shop, const Request& r,
                  const std::function<Reply(const Json&)>& perform) {
    const Json body = r.json();
    if (!body.is_object()) return returnsInvalid(r, "body", "Неверный запрос", "So\u2018rov noto\u2018g\u2018ri");
    const QString key = demoField(body, "idempotency_key").trimmed();
    if (key.isEmpty())
        return returnsInvalid(r, "idempotency_key", "Нужен ключ идемпотентности", "Idempotentlik kaliti kerak");
    // The shop id is part of the key, so two shops may use the same key without seeing each
    // other's answers.
    const QString stored = QString::number(shop.id) + u':' + key;
    Reply answer;
    if (auto it = book.answered.constFind(stored); it != book.answered.constEnd()) {
        answer = it->reply;
    } else {
        answer = perform(body);
        book.answered.insert(stored, ReturnsAnswer{returnsPathTail(r), answer});
    }
    // The hold is spent on one reply and added after the answer was stored, so a replay under the
    // same key is not delayed by it.
    if (book.holdNextMs) {
        answer = answer.after(*book.holdNextMs);
        book.holdNextMs.reset();
    }
    return answer;
}

bool returnsDone(const Reply& reply) { return reply.status >= 200 && reply.status < 300; }

// An unreadable id, an unknown id and another shop's document all give null, so a caller cannot
// tell them apart. The pointer leads into the book, and changes through it are lasting.
ReturnsDoc* returnsDocOf(ReturnsBook& book, const DemoShop& shop, const Request& r, const char* param) {
    const std::optional<qint64> id = demoId(r.params.value(QString::fromLatin1(param)));
    auto it = id ? book.docs.find(*id) : book.docs.end();
    return it != book.docs.end() && it->second.shopId == shop.id ? &it->second : nullptr;
}

Reply returnsNoDoc(const Request& r) { return demoMessage(r, 404, "Документ не найден", "Hujjat topilmadi"); }

}  // namespace devserver::returns
