// Feeds JSON of any shape to every shopping-list reader. Beyond "no crash" it checks their
// promises: a record either reads or fails with ParseError, the dates that fall back to the
// moment of reading are always valid, a list's colour is six hex digits and a record equals
// itself.
#include "core/network/parse_error.h"
#include "features/shopping_list/data/shopping_list_models.h"
#include "shared/models/json_parse.h"

#include "shared/models/json_io.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void expectList(bool ok) {
    if (!ok) std::abort();
}

template <class Read>
void tryRead(Read read) {
    try {
        read();
    } catch (const ParseError&) {}
}

void readAll(const Json& j, const QDateTime& readAt) {
    using namespace shoppinglist;
    tryRead([&] {
        const ShoppingList l = ShoppingList::fromJson(j, readAt);
        expectList(l.createdAt.isValid() && l == l && !l.uuid.isEmpty());
        expectList(l.color.size() == 6 && std::all_of(l.color.begin(), l.color.end(), [](QChar c) {
                       const char16_t u = c.unicode();
                       return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
                   }));
        for (const ShoppingListItem& i : l.items)
            expectList(i.withPurchased(!i.isPurchased).isPurchased != i.isPurchased);
    });
    tryRead([&] { expectList(Unit::fromJson(j) == Unit::fromJson(j)); });
    tryRead([&] { (void)Share::fromJson(j); });
    tryRead([&] {
        const Quote q = Quote::fromJson(j);
        expectList(q.isPending() == (q.status == QStringLiteral("pending")));
    });
    tryRead([&] { (void)Supplier::fromJson(j); });
    tryRead([&] { (void)LookupShop::fromJson(j); });
    tryRead([&] {
        const SupplierPendingShare s = SupplierPendingShare::fromJson(j, readAt);
        expectList(s.createdAt.isValid() && s == s);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Json> parsed = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    const QDateTime readAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    readAll(*parsed, readAt);
    if (parsed->is_array())
        for (const Json& e : *parsed) readAll(e, readAt);
    return 0;
}
