#pragma once
// The returns home: actions, requests between businesses and the history.
class ProviderContainer;
class QWidget;
struct RouteMatch;

QWidget* buildReturnsPage(ProviderContainer& container, const RouteMatch& match);
