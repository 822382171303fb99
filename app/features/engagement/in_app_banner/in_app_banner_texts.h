#pragma once
// The banner card's own texts, in Uzbek and Russian, chosen by the language at each call.
#include <QtCore/QString>

namespace inappbanner {

// The action button of a banner that names no label of its own.
QString goText();
QString closeText();
QString linkFailedText();

}  // namespace inappbanner
