#pragma once
// Texts of voice mailings that more than one screen shows.
#include <QtCore/QString>

namespace mailings {

// A mailing sent from the dialog as the mailings page's band names it: "<template> · N clients"
// after the channel's name.
QString voiceMailingWriteTitle(const QString& templateTitle, qsizetype recipients);

}  // namespace mailings
