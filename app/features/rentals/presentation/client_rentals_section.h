#pragma once
// A client's rental agreements on the client page's settlement tab.
#include <QtCore/QString>

class ProviderContainer;
class QWidget;

QWidget* buildClientRentalsSection(ProviderContainer& container, qint64 clientId, const QString& clientName,
                                   QWidget* parent);
