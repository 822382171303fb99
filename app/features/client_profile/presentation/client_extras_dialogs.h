#pragma once
// Which of a client's own businesses a record is written to.
#include "features/client_profile/data/client_profile_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// None without a card, for a client that is not a user of the service or has no businesses;
// the preferred business when it is among them; the only one; else the user's choice.
QCoro::Task<std::optional<qint64>> resolveClientShopId(QWidget* context, std::optional<ClientInfo> info);
// A chooser of one business (rows without an id are left out); none when dismissed.
QCoro::Task<std::optional<qint64>> pickClientBusiness(QWidget* context, QList<BexloraUserShop> shops,
                                                      std::optional<qint64> selectedId = std::nullopt);
