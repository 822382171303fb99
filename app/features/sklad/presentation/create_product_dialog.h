#pragma once
// Creates one warehouse product from a short form (name, sale price and cost with their
// currencies, code typed or scanned, unit) and gives it back: none when closed without
// creating, a product of id 0 when the service made it but could not name it.
#include "features/sklad/data/sklad_models.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

struct CreateProductStart {
    std::optional<QString> code;
    std::optional<QString> name;
    std::optional<double> price;
};

QCoro::Task<std::optional<SkladProduct>> showCreateProductDialog(ProviderContainer& container, QWidget* context,
                                                                 CreateProductStart start = {});
