#pragma once
// The shop's units management dialog and the add/edit unit dialog, on the in-window layer.
#include "core/units/shop_unit.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;
class OverlayDialog;

// Completes when the dialog closes.
QCoro::Task<void> showShopUnitsDialog(QWidget* context, ProviderContainer& container, qint64 shopId);

// The saved unit, or with allowExisting an existing unit of the typed name; nothing when
// cancelled. A unit handed back reloads the shop's units.
QCoro::Task<std::optional<ShopUnit>> showUnitFormDialog(QWidget* context, ProviderContainer& container,
                                                        QList<ShopUnit> units, qint64 shopId,
                                                        std::optional<ShopUnit> unit = std::nullopt,
                                                        bool allowExisting = false);
