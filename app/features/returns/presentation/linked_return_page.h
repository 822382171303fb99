#pragma once
// One request of a return between two businesses.
class ProviderContainer;
class QWidget;
struct RouteMatch;

QWidget* buildLinkedReturnPage(ProviderContainer& container, const RouteMatch& match);
