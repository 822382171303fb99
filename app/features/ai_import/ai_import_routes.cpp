#include "features/ai_import/ai_import_routes.h"

#include <QtCore/QUrl>

using namespace Qt::StringLiterals;

namespace ai_import {

QString AiImportRoutes::review(const QString& draftId) {
    // As a URI component: the unreserved marks stay as they are.
    return u"/ai-support/imports/"_s + QString::fromLatin1(QUrl::toPercentEncoding(draftId, "!*'()"));
}

}  // namespace ai_import
