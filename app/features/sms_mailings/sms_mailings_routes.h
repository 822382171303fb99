#pragma once
// Where the SMS mailing pages are.
#include <QtCore/QString>

namespace mailings {

struct SmsMailingsPaths {
    static constexpr auto list = u"/sms-mailings";
    static constexpr auto detailPattern = u"/sms-mailings/:id";

    // "/sms-mailings/42".
    static QString detail(qint64 mailingId);
};

}  // namespace mailings
