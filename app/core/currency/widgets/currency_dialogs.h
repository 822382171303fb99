#pragma once
// The two currency switch-list dialogs: which currencies the shop works in, and which of them
// one client or supplier sees. Both save each switch at once and refresh what depends on them
// once closed.
#include "core/currency/currency_models.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

// True when at least one change was saved (the shop's currencies are then reloaded).
QCoro::Task<bool> showShopCurrenciesDialog(QWidget* context, ProviderContainer& container, qint64 shopId,
                                           bool isOwner = true);

// The last answer when something changed, else none. partyType: "client" or "supplier".
QCoro::Task<std::optional<PartyCurrencies>> showPartyCurrenciesDialog(QWidget* context, ProviderContainer& container,
                                                                      QList<qint64> currentIds,
                                                                      bool offerShopCurrencies, qint64 partyId,
                                                                      QString partyType, qint64 shopId);
