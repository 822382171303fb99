#pragma once
// The dialogs of the accounts signed in on this device: the switcher, managing (removing
// waiting accounts, signing out of all), adding one by phone and password, and the sign-out
// that hands the device to another saved account. All logic is the account switcher's.
#include "features/linked_accounts/linked_accounts_feature.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

// Managing the saved accounts; a click outside closes it.
void showManageAccounts(QWidget* context, ProviderContainer& container, GoHome goHome);
// A click outside does not close it.
void showAddAccountDialog(QWidget* context, ProviderContainer& container, GoHome goHome);
// Asks, then removes every waiting account and signs the active one out as well.
QCoro::Task<void> logoutAllAccounts(QWidget* context, ProviderContainer& container);
