#pragma once
// The point-of-sale page: walk-in (no client) or bound to a client.
#include <QtCore/QString>

#include <optional>

class ProviderContainer;
class QWidget;

namespace sales {

struct SalesPageArgs {
    std::optional<qint64> clientId;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
};

QWidget* makeSalesPage(ProviderContainer& container, SalesPageArgs args);

}  // namespace sales
