#pragma once
// Where the review of an AI import draft is.
#include <QtCore/QString>

namespace ai_import {

struct AiImportRoutes {
    static constexpr auto reviewPattern = u"/ai-support/imports/:draftId";

    // "/ai-support/imports/" and the draft id as one encoded path component.
    static QString review(const QString& draftId);
};

}  // namespace ai_import
