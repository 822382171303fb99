#pragma once
// How many SMS a template text costs per recipient: seven-bit GSM text (160 in one SMS, 153 per
// part) or UCS-2 (70 and 67); each {{placeholder}} counts with a typical length of its value.
#include <QtCore/QStringView>

namespace mailings {

struct SmsSegmentEstimate {
    int length = 0;    // in encoding units, placeholders included
    int segments = 0;  // 0 only for an empty count
    int perSegment = 160;
    bool operator==(const SmsSegmentEstimate&) const = default;
};

SmsSegmentEstimate estimateSmsSegments(QStringView text);
// recipients × the text's SMS, an empty text counting as one SMS.
qint64 neededSmsCount(QStringView text, qint64 recipients);

}  // namespace mailings
