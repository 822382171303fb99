#pragma once
// Where the SMS mailing pages are, and the routes that build them.
#include <QtCore/QList>
#include <QtCore/QString>

struct RouteDef;

namespace mailings {

struct SmsMailingsPaths {
    static constexpr auto list = u"/sms-mailings";
    static constexpr auto detailPattern = u"/sms-mailings/:id";

    // "/sms-mailings/42".
    static QString detail(qint64 mailingId);
};

// The mailings page and one mailing; an id that is no decimal integer finds no page.
QList<RouteDef> smsMailingsRoutes();

}  // namespace mailings
