#pragma once
// Small helpers the reward screens share: ids, reward amounts, outside links and file names.
#include <QtCore/QString>

class ProviderContainer;

namespace engagement {

// The program's one UUID maker (shared/models), under the name the engagement code uses.
QString uuidV4();
// Rounded to a whole number (halves away from zero), digits grouped by three with spaces.
QString formatAmount(double amount);
// Hands a link from the service to the system's opener. Only web links and Telegram's own "tg"
// links go out: the links are outside data, and a "file:" or "smb:" address would run or mount
// whatever it names. False when the link was not handed over or the opener refused it.
bool openExternalUrl(ProviderContainer& container, const QString& link);
// The last segment of a path split at "/" and "\" (empty when it ends in one).
QString fileNameOf(const QString& path);

}  // namespace engagement
