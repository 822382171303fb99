// The returns' routes: the documents, their refunds and cancellations, and the requests between
// two businesses.
#include "shared/models/json_io.h"

#include "devserver/demo/returns_parts.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver::returns {

// Registers the handlers for return documents under base and hands the list handler back to the
// caller. A write runs inside returnsOnce, looks up the document where it needs one, checks rights
// and state, and only then changes anything through a helper such as returnsPost, returnsAddRefund
// or returnsUnpost. The handlers capture deps by value, so they share one book that lives as long
// as any of them. The reconcile route reads the same book to tell a client how an earlier write
// ended.
DemoKit::ShopHandler returnsDocumentRoutes(DemoKit& kit, const std::shared_ptr<ReturnsDeps>& deps,
                                           const QString& base) {
    // Routes with an id first: a later literal route ("/sources", "/linked") wins over them.
    kit.inShop("GET", base + u"/{docId}"_s, [deps](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        ReturnsDoc* d = returnsDocOf(*deps->book, shop, r);
        // The lookup has to come before the rights check, because the right needed depends on the
        // document's kind.
        if (!d) return returnsNoDoc(r);
        // Either right is enough to read: the user is turned away only when both the right for
        // this kind and the refund right are missing.
        if (demoDenied(r, shop, returnsRightOf(d->kind)) && demoDenied(r, shop, "manage-return-refunds"))
            return returnsDeniedReply(r);
        return Reply::json(200, Json{{"data", returnsDocJson(*d)}});
    });

    const DemoKit::ShopHandler list = [deps](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const QString kind = r.queryValue(u"kind"_s);
        // Without a usable product_id the optional stays empty and the product filter below is
        // skipped.
        const std::optional<qint64> product = demoId(r.queryValue(u"product_id"_s));
        const DemoPage page = demoPage(r, 20, 100);
        QList<const ReturnsDoc*> rows;
        // The map is ordered by key, so walking it backwards puts the highest keys at the top of
        // the list.
        for (auto it = deps->book->docs.rbegin(); it != deps->book->docs.rend(); ++it) {
            const ReturnsDoc& d = it->second;
            if (d.shopId != shop.id || (!kind.isEmpty() && d.kind != kind)) continue;
            // One matching line is enough to keep the whole document. The filters run before
            // paging, so the total in meta counts only the rows that passed them.
            if (product && std::none_of(d.lines.begin(), d.lines.end(),
                                        [&](const ReturnsLine& l) { return l.productId == *product; }))
                continue;
            // These pointers lead into the book itself, so they are good only while this handler
            // runs and the book's documents stay untouched.
            rows << &d;
        }
        return Reply::json(
            200, Json{{"data", page.items(rows.size(), [&](qsizetype at) { return returnsHistoryRow(*rows[at]); })},
                      {"meta", page.meta(rows.size())}});
    };
    kit.inShop("GET", base, list);

    kit.inShop("GET", base + u"/sources"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const QString kind = r.queryValue(u"kind"_s);
        // The kind is checked before the rights because it names the right to look for. A
        // write-off is refused here: it has no sale or receipt behind it and picks its goods from
        // /writeoff-products.
        if (kind != u"customer_return" && kind != u"supplier_return")
            return returnsInvalid(r, "kind", "Неизвестный вид возврата", "Qaytarish turi noma'lum");
        if (auto denied = returnsDenied(r, shop, kind)) return *denied;
        ReturnsContext c = deps->in(w);
        const std::optional<qint64> product = demoId(r.queryValue(u"product_id"_s));
        QList<ReturnsSource> all = kind == u"customer_return" ? returnsSales(c, shop.id) : returnsReceipts(c, shop.id);
        // Newest sources come first, and the larger id breaks a tie, so paging keeps a steady
        // order. Of two sales made at the same moment with ids 7 and 9, sale 9 is listed first.
        std::stable_sort(all.begin(), all.end(), [](const ReturnsSource& a, const ReturnsSource& b) {
            return a.at != b.at ? a.at > b.at : a.id > b.id;
        });
        // A source line without a matched warehouse product cannot satisfy this filter, so a sale
        // made up only of such lines drops out when a product is asked for.
        if (product)
            all.removeIf([&](const ReturnsSource& s) {
                return std::none_of(s.lines.begin(), s.lines.end(),
                                    [&](const ReturnsSourceLine& l) { return l.productId == *product; });
            });
        const DemoPage page = demoPage(r, 20, 100);
        return Reply::json(200, Json{{"data", page.items(all.size(),
                                                         [&](qsizetype at) {
                                                             // What is left of each line is worked out from the
                                                             // book during this request, so a return posted a
                                                             // moment ago already lowers the figures shown.
                                                             return returnsSourceJson(*deps->book, w, shop.id, all[at],
                                                                                      r);
                                                         })},
                                     {"meta", page.meta(all.size())}});
    });

    kit.inShop("GET", base + u"/writeoff-products"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = returnsDenied(r, shop, u"write_off"_s)) return *denied;
        ReturnsContext c = deps->in(w);
        const QString search = r.queryValue(u"search"_s).trimmed();
        QList<ReturnsProductInfo> stocked;
        // The quantity is optional and is tested before it is read. The row builder below
        // dereferences it without a test and relies on this filter having dropped products with no
        // known quantity.
        for (const ReturnsProductInfo& p : returnsProducts(c, shop.id))
            if (p.quantity && *p.quantity > 0 && (search.isEmpty() || p.name.contains(search, Qt::CaseInsensitive)))
                stocked << p;
        const DemoPage page = demoPage(r, 20, 100);
        const auto row = [&](qsizetype at) {
            const ReturnsProductInfo& p = stocked[at];
            // The cost is turned into whole hundredths before formatting, so 12.5 becomes 1250. A
            // product with no known cost gets null rather than zero.
            return Json{{"product_id", p.id},
                        {"name", returnsU8(p.name)},
                        {"base_unit_name", returnsU8(p.unitName)},
                        {"quantity", returnsQty(*p.quantity)},
                        {"cost_price", p.cost ? Json(demoMoney(std::llround(*p.cost * 100))) : Json()},
                        {"currency_id", p.currencyId},
                        {"currency_code", demoCurrencyCode(p.currencyId)}};
        };
        return Reply::json(200, Json{{"data", page.items(stocked.size(), row)}, {"meta", page.meta(stocked.size())}});
    });

    kit.inShop("POST", base + u"/preview"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        ReturnsContext c = deps->in(w);
        // Preview and creation run the same returnsWork with the same flag, so both apply the same
        // checks and sums. Preview stops before returnsPost, which leaves the book as it was.
        const ReturnsWorked worked = returnsWork(c, shop, r, r.json(), false);
        if (worked.error) return *worked.error;
        return Reply::json(200, Json{{"data", returnsPreviewJson(worked.doc)}});
    });

    kit.inShop("POST", base, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
        return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
            ReturnsContext c = deps->in(w);
            // The document is worked out again from this request's body instead of trusting an
            // earlier preview, since stock and earlier returns may have changed in between.
            const ReturnsWorked worked = returnsWork(c, shop, r, body, false);
            if (worked.error) return *worked.error;
            // The reply is built from what returnsPost gives back, not from the worked draft.
            const ReturnsDoc& d = returnsPost(c, worked.doc, w.users.value(user).name);
            return Reply::json(201, Json{{"message", demoText(r, "Возврат записан", "Qaytarish saqlandi")},
                                         {"data", returnsDocJson(d)}});
        });
    });

    kit.inShop("POST", base + u"/{docId}/refunds"_s,
               [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
                       if (auto denied = returnsDenied(r, shop, u"refund"_s)) return *denied;
                       ReturnsDoc* d = returnsDocOf(*deps->book, shop, r);
                       if (!d) return returnsNoDoc(r);
                       // Money goes back only on a posted document. A write-off has no
                       // counterparty to pay, and a document that came from a proposal between two
                       // businesses is closed to this route.
                       if (d->status != u"posted" || d->kind == u"write_off" || d->linkedProposalId)
                           return demoMessage(r, 422, "По этому документу деньги не возвращаются",
                                              "Bu hujjat bo\u2018yicha pul qaytarilmaydi");
                       // The amount is checked against the document before anything is written, so
                       // a refused request adds no refund.
                       const ReturnsRefundAsk ask = returnsRefundOf(r, body, *d);
                       if (ask.error) return *ask.error;
                       ReturnsContext c = deps->in(w);
                       returnsAddRefund(c, *d, ask.refund, w.users.value(user).name);
                       return Reply::json(201, Json{{"message", demoText(r, "Деньги возвращены", "Pul qaytarildi")},
                                                    {"data", returnsDocJson(*d)}});
                   });
               });

    kit.inShop("POST", base + u"/{docId}/refunds/{refundId}/cancel"_s,
               [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
                       if (auto denied = returnsDenied(r, shop, u"refund"_s)) return *denied;
                       ReturnsDoc* d = returnsDocOf(*deps->book, shop, r);
                       if (!d) return returnsNoDoc(r);
                       const std::optional<qint64> refundId = demoId(r.params.value(u"refundId"_s));
                       // The pointer leads into the document's own refund list, because the
                       // cancellation has to change the stored refund and not a copy. An id that
                       // cannot be read matches nothing and ends in the 404 below.
                       ReturnsRefund* f = nullptr;
                       for (ReturnsRefund& x : d->refunds)
                           if (refundId && x.id == *refundId) f = &x;
                       if (!f) return demoMessage(r, 404, "Возврат денег не найден", "Pul qaytarish topilmadi");
                       // Three cases share this answer: the refund is already cancelled, the
                       // document is no longer posted, or it belongs to a linked proposal.
                       if (f->cancelled || d->status != u"posted" || d->linkedProposalId)
                           return demoMessage(r, 422, "Этот возврат денег уже отменён",
                                              "Bu pul qaytarish allaqachon bekor qilingan");
                       // Trimming makes a reason of blanks count as empty.
                       const QString reason = demoField(body, "reason").trimmed();
                       if (reason.isEmpty()) return returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
                       ReturnsContext c = deps->in(w);
                       returnsCancelRefund(c, *d, *f, reason);
                       return Reply::json(200, Json{{"data", returnsDocJson(*d)}});
                   });
               });

    kit.inShop("POST", base + u"/{docId}/cancel"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
            ReturnsDoc* d = returnsDocOf(*deps->book, shop, r);
            if (!d) return returnsNoDoc(r);
            // The right depends on the document's kind, so here the lookup precedes the check,
            // while the refund routes ask for one fixed right and can check it before looking.
            if (auto denied = returnsDenied(r, shop, d->kind)) return *denied;
            if (d->status != u"posted" || d->linkedProposalId)
                return demoMessage(r, 422, "Этот документ нельзя отменить", "Bu hujjatni bekor qilib bo\u2018lmaydi");
            // Live refunds must be cancelled before the document. The refund cancellation route
            // accepts posted documents only, so a refund left on a cancelled document could no
            // longer be undone there.
            if (d->hasLiveRefund())
                return demoMessage(r, 422, "Сначала отмените возвраты денег", "Avval pul qaytarishlarini bekor qiling");
            const QString reason = demoField(body, "reason").trimmed();
            if (reason.isEmpty()) return returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
            ReturnsContext c = deps->in(w);
            returnsUnpost(c, *d, reason);
            return Reply::json(200, Json{{"message", demoText(r, "Возврат отменён", "Qaytarish bekor qilindi")},
                                         {"data", returnsDocJson(*d)}});
        });
    });

    kit.inShop("POST", base + u"/operations/reconcile"_s, [deps](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const Json body = r.json();
        const QString key = demoField(body, "idempotency_key").trimmed();
        if (key.isEmpty())
            return returnsInvalid(r, "idempotency_key", "Нужен ключ идемпотентности", "Idempotentlik kaliti kerak");
        const QString operation = demoField(body, "operation");
        if (operation != u"create" && operation != u"refund" && operation != u"refund_cancel")
            return returnsInvalid(r, "operation", "Неизвестная операция", "Amal noma'lum");
        // Answers are kept under the shop's id and the client's key, so key "abc" from shop 5
        // becomes "5:abc" and two shops can use the same key without meeting.
        const QString stored = QString::number(shop.id) + u':' + key;
        Json data{{"operation", returnsU8(operation)}, {"idempotency_key", returnsU8(key)}};
        auto it = deps->book->answered.find(stored);
        if (it != deps->book->answered.end() && returnsDone(it->reply)) {
            data["status"] = "completed";
            // Parsing is told not to throw, and a body that is not JSON gives a discarded value
            // that fails is_object. That test must stay in front of value(), which throws on
            // anything but an object.
            const Json first = Json::parse(it->reply.body.begin(), it->reply.body.end(), nullptr, false);
            if (first.is_object() && first.value("data", Json()).is_object()) data["document"] = first["data"];
        } else {
            data["status"] = "abandoned";
            // The key is spent: a copy of that write arriving late does nothing.
            if (it == deps->book->answered.end())
                deps->book->answered.insert(stored, ReturnsAnswer{u"/operations/reconcile"_s,
                                                                  demoMessage(r, 409, "Операция не выполнена и закрыта",
                                                                              "Amal bajarilmagan va yopilgan")});
        }
        return Reply::json(200, Json{{"data", data}});
    });

    // This is the same handler that serves GET on base, so a caller that mounts it elsewhere gets
    // identical filters and paging.
    return list;
}

// Registers the requests between two businesses. Both shops of a proposal read it through the same
// routes, and each write goes through the book's stored answers. GET "/linked" also fits the
// "/{docId}" pattern, so on a shared base these routes must be registered after
// returnsDocumentRoutes for the literal path to win.
void returnsLinkedRoutes(DemoKit& kit, const std::shared_ptr<ReturnsDeps>& deps, const QString& base) {
    kit.inShop("GET", base + u"/linked"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        // Any one of the three rights opens the list; the user is refused only when all of them
        // are missing.
        if (returnsDenied(r, shop, u"customer_return"_s) && returnsDenied(r, shop, u"supplier_return"_s) &&
            returnsDenied(r, shop, u"refund"_s))
            return returnsDeniedReply(r);
        QList<const ReturnsProposal*> rows;
        // A proposal is listed for the shop that started it and for the shop it is addressed to,
        // highest key first.
        for (auto it = deps->book->proposals.rbegin(); it != deps->book->proposals.rend(); ++it)
            if (it->second.initiatingShopId == shop.id || it->second.destinationShopId == shop.id) rows << &it->second;
        const DemoPage page = demoPage(r, 20, 100);
        return Reply::json(
            200, Json{{"data", page.items(rows.size(), [&](qsizetype at) { return returnsProposalRow(w, *rows[at]); })},
                      {"meta", page.meta(rows.size())}});
    });

    kit.inShop("GET", base + u"/linked/{proposalId}"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const ReturnsProposal* p = returnsProposalOf(*deps->book, shop, r);
        if (!p) return returnsNoProposal(r);
        // The right is asked for with this shop's id, since the two sides of a proposal may need
        // different ones.
        if (returnsDenied(r, shop, returnsProposalRight(*p, shop.id))) return returnsDeniedReply(r);
        ReturnsContext c = deps->in(w);
        return Reply::json(200, Json{{"data", returnsProposalJson(c, *p, shop.id, r)}});
    });

    kit.inShop("POST", base + u"/linked/preview"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        ReturnsContext c = deps->in(w);
        const Json body = r.json();
        if (demoField(body, "operation") != u"return")
            return returnsInvalid(r, "operation", "Неизвестная операция", "Amal noma'lum");
        // Only the working-out step runs here. A proposal is made by the POST to "/linked",
        // through returnsPropose.
        const ReturnsWorked worked = returnsLinkedWork(c, shop, r, body, nullptr);
        if (worked.error) return *worked.error;
        return Reply::json(200, Json{{"data", returnsPreviewJson(worked.doc)}});
    });

    kit.inShop("POST", base + u"/linked"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
            ReturnsContext c = deps->in(w);
            return returnsPropose(c, shop, r, body);
        });
    });

    // The four decisions differ only in the last part of the path and the name passed to
    // returnsDecide. Each handler captures its own copy of action, because the loop variable is
    // gone by the time a request arrives.
    for (const QString& action : {u"accept"_s, u"reject"_s, u"withdraw"_s, u"mapping"_s})
        kit.inShop("POST", base + u"/linked/{proposalId}/"_s + action,
                   [deps, action](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                       return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
                           ReturnsContext c = deps->in(w);
                           return returnsDecide(c, shop, r, body, action, w.users.value(user).name);
                       });
                   });

    // A proposal sent again under its key: a key the service never saw is carried out now.
    kit.inShop("POST", base + u"/linked/reconcile"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const Json body = r.json();
        const QString key = demoField(body, "idempotency_key").trimmed();
        if (key.isEmpty())
            return returnsInvalid(r, "idempotency_key", "Нужен ключ идемпотентности", "Idempotentlik kaliti kerak");
        // The key must be built exactly as in the document reconcile route, since both look into
        // the same table of answers.
        const QString stored = QString::number(shop.id) + u':' + key;
        auto it = deps->book->answered.constFind(stored);
        Reply answer;
        if (it != deps->book->answered.constEnd()) {
            answer = it->reply;
        } else {
            // Unlike the document reconcile route, which closes an unseen key, this one makes the
            // proposal from the body sent along, so the body must carry the full proposal and not
            // just the key.
            ReturnsContext c = deps->in(w);
            answer = returnsPropose(c, shop, r, body);
            // The answer is stored whether it succeeded or failed. A second reconcile with the
            // same key then replays it instead of making another proposal.
            deps->book->answered.insert(stored, ReturnsAnswer{u"/linked"_s, answer});
        }
        // The outcome travels in the status field while the reply itself is a 200, so a refused
        // proposal shows up as abandoned. The proposal's data is added only after success.
        Json data{{"status", returnsDone(answer) ? "completed" : "abandoned"}, {"idempotency_key", returnsU8(key)}};
        const Json first = Json::parse(answer.body.begin(), answer.body.end(), nullptr, false);
        if (returnsDone(answer) && first.is_object() && first.value("data", Json()).is_object())
            data["request"] = first["data"];
        return Reply::json(200, Json{{"data", data}});
    });
}

}  // namespace devserver::returns
