#pragma once
// Writes whose answer was lost and whose check failed too, kept in the local store under
// writes.unsettled, so that each stays on its page (whatever becomes of the form or the program)
// until a check settles it or the user drops it. An entry is kept before the form lets go of what
// was sent and goes once settled. No token or other secret is kept.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include "core/state/provider.h"

#include <qcoro/qcorotask.h>

class LocalStorage;
class ProviderContainer;

inline const QString unsettledWritesKey = QStringLiteral("writes.unsettled");

struct UnsettledWrite {
    QString id;      // made when kept without one
    QString family;  // which write it was: the page that shows it reads its own
    qint64 shopId = 0;
    QString title;    // what the page shows of it, as the form wrote it
    QByteArray sent;  // what the check needs to find it: the family's own JSON
    QDateTime at;     // when it was sent

    bool operator==(const UnsettledWrite&) const = default;
};

// Replaces the entry of the same id. The store changes in memory at once; the task ends once the
// entry is on disk (false when it could not be written). The entry as kept (with its id).
QCoro::Task<UnsettledWrite> keepUnsettledWrite(LocalStorage& store, UnsettledWrite write);
// Writes in the background; nothing is written when no such entry is kept.
void forgetUnsettledWrite(LocalStorage& store, const QString& id);
// The family's entries of the shop, oldest first; entries that do not read are skipped.
QList<UnsettledWrite> readUnsettledWrites(const LocalStorage& store, const QString& family, qint64 shopId);

// The selected shop's entries of a family (keyed by family). Keeping and forgetting through the
// container refresh it, so every page that shows the family hears of an entry kept or settled
// anywhere.
extern const ProviderFamily<QList<UnsettledWrite>, QString> keptWritesProvider;
QCoro::Task<UnsettledWrite> keepUnsettledWrite(ProviderContainer& container, UnsettledWrite write);
void forgetUnsettledWrite(ProviderContainer& container, const UnsettledWrite& write);
