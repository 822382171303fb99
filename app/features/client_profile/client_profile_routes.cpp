/*
 * Turns a matched client route into its page and builds the location and extra data that lead
 * there. clientProfileExtra and the page builder share the "name" and "phone" keys, so a key
 * changed on one side has to change on the other. The two dialog functions pack their optional
 * arguments and wait for the dialog to finish.
 */
#include "features/client_profile/client_profile_routes.h"

#include "features/client_profile/presentation/client_profile_page.h"
#include "features/client_profile/presentation/transaction_dialogs.h"
#include "router/placeholder_page.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace {
// Gives nothing for extra data that is not a map, a missing key or a value that cannot become
// text. A number can, so 998 is read as "998".
std::optional<QString> extraText(const QVariant& extra, const QString& key) {
    if (extra.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = extra.toMap();
    const auto found = map.constFind(key);
    if (found == map.constEnd() || !found->canConvert<QString>()) return std::nullopt;
    return found->toString();
}
}  // namespace

PageBuilder clientProfilePageBuilder() {
    return [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
        const std::optional<qint64> id = match.intParam(u"clientId"_s);
        // An id that is missing or not a number leads to a placeholder instead of a page for a
        // wrong client.
        if (!id) return makePlaceholderPage(u"ClientProfilePage"_s, match);
        return new ClientProfilePage(container, *id, extraText(match.extra, u"name"_s),
                                     extraText(match.extra, u"phone"_s));
    };
}

QString clientProfileLocation(qint64 clientId) { return u"/clients/"_s + QString::number(clientId); }

QVariant clientProfileExtra(std::optional<QString> name, std::optional<QString> phone) {
    QVariantMap map;
    // An unknown value leaves its key out, so the page reads it as absent rather than as empty
    // text.
    if (name) map.insert(u"name"_s, *name);
    if (phone) map.insert(u"phone"_s, *phone);
    return map;
}

QCoro::Task<void> showClientAddDebtDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                          std::optional<double> initialAmount, std::optional<qint64> resolvedShopId) {
    co_await showAddDebtDialog(context, container, clientId, AddDebtOptions{initialAmount, resolvedShopId});
}

QCoro::Task<void> showClientRepaymentDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                            std::optional<double> amount, std::optional<qint64> currencyId,
                                            std::optional<qint64> debtId) {
    co_await showRepaymentDialog(context, container, clientId, RepaymentOptions{amount, currencyId, debtId});
}
