#pragma once
// The settings texts by key, in Uzbek and Russian, chosen by the language at each call. A text
// may hold "{name}"-style placeholders; an unknown key is given back as it is.
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

namespace settings {

// Placeholder name -> value, replaced in order; an absent value leaves an empty text.
using TextParams = QList<QPair<QString, std::optional<QString>>>;

QString ss(const QString& key, const TextParams& params = {});

}  // namespace settings
