#pragma once
// The dialogs of the accounts signed in on this device: the switcher, managing (removing
// waiting accounts, signing out of all), adding one by phone and password, and the sign-out
// that hands the device to another saved account. All logic is the account switcher's.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>

class ProviderContainer;
class QWidget;

// Where the dialogs send the user after a switch, an add or a hand-over: "/home".
using GoHome = std::function<void()>;

// The list of accounts; a click outside closes it.
void showAccountSwitcher(QWidget* context, ProviderContainer& container, GoHome goHome);
void showManageAccounts(QWidget* context, ProviderContainer& container, GoHome goHome);
// A click outside does not close it.
void showAddAccountDialog(QWidget* context, ProviderContainer& container, GoHome goHome);
// Asks, then removes every waiting account and signs the active one out as well.
QCoro::Task<void> logoutAllAccounts(QWidget* context, ProviderContainer& container);
// True when the active account was signed out and another saved account took over; false:
// the caller signs out in full (SessionController::logout).
QCoro::Task<bool> signOutActiveAccount(QWidget* context, ProviderContainer& container, GoHome goHome);
