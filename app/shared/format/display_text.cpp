#include "shared/format/display_text.h"

#include <algorithm>

namespace format {

QString displayText(QStringView text, qsizetype limit) {
    if (text.size() <= limit) return text.toString();
    qsizetype cut = std::max<qsizetype>(limit - 1, 0);
    if (cut > 0 && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) --cut;
    if (cut > 0 && text[cut - 1] == u'\r' && text[cut] == u'\n') --cut;
    return text.first(cut).toString() + QChar(u'\u2026');
}

}  // namespace format
