#pragma once
// The debtors home's texts that take parameters or that several of its views share.
#include <QtCore/QString>

namespace debtors_texts {

QString exportClients();
QString scanQr();
QString lastActivity();
QString namePhoneHint();
QString addToFolder();
QString addToCategory();
QString sortFilter();
QString deadline();

QString clientsCount(const QString& n);
QString selectedClientsCount(const QString& n);
QString clientsAddedToFolder(const QString& name, const QString& n);

}  // namespace debtors_texts
