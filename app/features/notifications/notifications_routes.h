#pragma once
// Where the notifications page is: its first tab, and the news tab.
#include <QtCore/QList>
#include <QtCore/QString>

struct RouteDef;

struct NotificationsRoutes {
    static constexpr QStringView list = u"/notifications";
    static constexpr QStringView news = u"/notifications/news";
};

// "/notifications", the shell's navigation item, on the notifications tab.
QList<RouteDef> notificationsRoutes();
// "/notifications/news": the same page on the news tab.
QList<RouteDef> notificationsExtraRoutes();
