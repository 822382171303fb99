#pragma once
// The form of a customer return, a supplier return or a write-off.
class ProviderContainer;
class QWidget;
struct RouteMatch;

QWidget* buildReturnFormPage(ProviderContainer& container, const RouteMatch& match);
