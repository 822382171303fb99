#pragma once
// Texts shared by the assistant's button, panel and page.
#include <QtCore/QString>

namespace ai_support_texts {

QString title();
QString close();

}  // namespace ai_support_texts
