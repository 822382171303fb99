#pragma once
// Adding one client to the selected shop. The phone is asked about first: a number the shop
// already has gives that client back instead of a duplicate.
#include "features/clients/data/client_models.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QMetaType>

#include <optional>

class ProviderContainer;
class QWidget;

struct AddClientResult {
    ClientCheckData client;
    bool existed = false;  // the phone was the shop's already; nothing was created
};
Q_DECLARE_METATYPE(AddClientResult)

// Nothing when dismissed or cancelled, or when the service created a client it did not describe.
QCoro::Task<std::optional<AddClientResult>> showAddClientDialog(QWidget* context, ProviderContainer& container);
