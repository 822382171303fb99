#include "features/returns/returns_sklad_hooks.h"

#include "core/state/container.h"
#include "features/sklad/sklad_hooks.h"
#include "router/navigator.h"

#include <QtCore/QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
QString returnsFor(const SkladProduct& p) {
    QUrlQuery query;
    query.addQueryItem(u"productId"_s, QString::number(p.id));
    // Name and unit only when known; encoded in full, so a "%" in a name reads back as itself.
    const auto add = [&](const QString& key, const QString& value) {
        if (!value.trimmed().isEmpty()) query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    };
    add(u"productName"_s, p.name.value_or(QString()));
    add(u"unit"_s, p.unitLabel());
    return u"/returns?"_s + query.toString(QUrl::FullyEncoded);
}
}  // namespace

void registerReturnsSkladHooks(SkladHooks& hooks) {
    hooks.returnProductHook = [](ProviderContainer& container, QWidget*, SkladProduct p) -> QCoro::Task<> {
        container.read(navigatorProvider).push(returnsFor(p));
        co_return;
    };
    // The write-off form does not report a save yet.
    hooks.writeOffProductHook = [](ProviderContainer& container, QWidget*,
                                   SkladProduct) -> QCoro::Task<std::optional<bool>> {
        container.read(navigatorProvider).push(u"/returns/new/write_off"_s);
        co_return std::nullopt;
    };
}
