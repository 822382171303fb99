#pragma once
// The feature's own text table, looked up by key in the interface's language.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <utility>

namespace notifications {

using TextParams = QList<std::pair<QString, QVariant>>;

// The Russian text in a Russian interface, else the Uzbek one; each "{name}" replaced by its
// parameter (a null value by an empty text). A key the table lacks comes back as it is.
QString ns(const QString& key, const TextParams& params = {});

}  // namespace notifications
