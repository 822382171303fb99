#pragma once
// One posted return document with its refunds and cancellation.
class ProviderContainer;
class QWidget;
struct RouteMatch;

QWidget* buildReturnDetailPage(ProviderContainer& container, const RouteMatch& match);
