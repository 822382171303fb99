#pragma once
// Where the instalment pages are, and the client page's instalment section, for this feature
// and its callers.
#include <QtCore/QString>

#include <optional>

class ProviderContainer;
class QWidget;

struct InstalmentsRoutes {
    static constexpr auto page = u"/instalments";
    // Under the page: "/instalments/:id".
    static constexpr auto detailsChild = u":id";
    static constexpr auto detailsPattern = u"/instalments/:id";

    static QString details(qint64 id);
};

// The instalment block of a client's page: the client's totals per currency, its agreements
// and the add button. currencyId: the client page's currency for the client, read once.
QWidget* makeClientInstalmentsSection(ProviderContainer& container, qint64 clientId, std::optional<QString> clientName,
                                      std::optional<qint64> currencyId, QWidget* parent);
