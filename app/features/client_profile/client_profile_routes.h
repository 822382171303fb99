#pragma once
// The client page's route: "/clients/:clientId", with the name and phone the opening page knew
// as the navigation's extra data ({"name": …, "phone": …}).
#include "router/route.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

// The route of a client's page, under the clients item.
inline constexpr QStringView clientProfilePattern = u"/clients/:clientId";
// Builds the page of a matched "/clients/:clientId".
PageBuilder clientProfilePageBuilder();
// The location of a client's page.
QString clientProfileLocation(qint64 clientId);
// The extra data the page reads: a map with "name" and "phone" when known.
QVariant clientProfileExtra(std::optional<QString> name, std::optional<QString> phone);

// The debt and the repayment dialog of a client, for features that open them from elsewhere
// (the shop chat, the assistant); each completes when its dialog closes.
QCoro::Task<void> showClientAddDebtDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                          std::optional<double> initialAmount = std::nullopt,
                                          std::optional<qint64> resolvedShopId = std::nullopt);
QCoro::Task<void> showClientRepaymentDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                            std::optional<double> amount = std::nullopt,
                                            std::optional<qint64> currencyId = std::nullopt,
                                            std::optional<qint64> debtId = std::nullopt);
