#pragma once
#include "router/route.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

// "/clients": the clients page.
RouteDef clientsRoute();
// The location of the clients page, for the features that open it.
QString clientsLocation();

// The add-client and the client-import dialog, for features that open them from elsewhere (the
// assistant); each completes when its dialog closes.
QCoro::Task<void> showClientsAddClientDialog(QWidget* context, ProviderContainer& container);
QCoro::Task<void> showClientsImportDialog(QWidget* context, ProviderContainer& container);
