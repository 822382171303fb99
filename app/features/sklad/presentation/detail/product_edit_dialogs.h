#pragma once
// The two edit dialogs of the product card: its details (name, client title, code, description)
// and its prices (sale, wholesale, cost of the sale unit, credit). Each closes with the product
// as the service returned it, or none when cancelled.
#include "features/sklad/data/sklad_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

// titleText replaces the title; bodyText shows under it and puts the focus on the description.
QCoro::Task<std::optional<SkladProduct>> showEditProductInfoDialog(ProviderContainer& container, QWidget* context,
                                                                   SkladProduct product,
                                                                   std::optional<QString> titleText = std::nullopt,
                                                                   std::optional<QString> bodyText = std::nullopt);

QCoro::Task<std::optional<SkladProduct>> showEditProductPriceDialog(ProviderContainer& container, QWidget* context,
                                                                    bool isOwner, SkladProduct product,
                                                                    bool creditEnabled, bool wholesaleEnabled);

// A stored number as a field shows it: 15000 -> "15000", 12.5 -> "12.5".
QString cardNumberField(std::optional<double> value);
