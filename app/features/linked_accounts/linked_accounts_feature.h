#pragma once
// The accounts saved on this device: the sign-in guard that forgets others' accounts, and the dialogs the sidebar opens.
#include "router/feature.h"

#include <qcoro/qcorotask.h>

#include <functional>

class ProviderContainer;
class QWidget;

Feature linkedAccountsFeature();

// Where the dialogs send the user after a switch, an add or a hand-over: "/home".
using GoHome = std::function<void()>;

// The list of accounts; a click outside closes it.
void showAccountSwitcher(QWidget* context, ProviderContainer& container, GoHome goHome);
// True when the active account was signed out and another saved account took over; false:
// the caller signs out in full (SessionController::logout).
QCoro::Task<bool> signOutActiveAccount(QWidget* context, ProviderContainer& container, GoHome goHome);
