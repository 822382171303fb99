#pragma once
// The warehouse texts that take parameters, worded alike on every screen. Plain pairs stay in
// the views, Uzbek first, through l10n::uzRu.
#include "shared/l10n/l10n.h"

#include <QtCore/QString>

namespace sklad_texts {

QString productSelectCount(qint64 n);
QString statProductsCount(qint64 n);
QString productFolderDeleteConfirm(const QString& name);
QString skladPageOf(qint64 page, qint64 last);

}  // namespace sklad_texts
