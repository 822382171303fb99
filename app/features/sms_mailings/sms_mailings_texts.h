#pragma once
// Texts of SMS mailings that more than one screen shows.
#include <QtCore/QString>

namespace mailings {

// A mailing sent from the dialog as the mailings page's band names it: "SMS · <template> · N
// clients".
QString smsMailingWriteTitle(const QString& templateTitle, qsizetype recipients);

}  // namespace mailings
