#pragma once
// The columns of the goods-receipt lists, laid out as the card's header lays out its labels: the
// header's side padding on the left, and on the right also the room of its refresh button.
#include "shared/widgets/table_header_row.h"

#include <QtCore/QList>
#include <QtCore/QRect>

namespace kirim::rowcolumns {

inline constexpr int leftInset = 16;
// The header's padding, its 32 px refresh button and the 8 px after it.
inline constexpr int rightInset = 16 + 32 + 8;

inline QList<QRect> columnRects(const QRect& row, const QList<int>& flex) {
    return tableRowCells(row, flex, leftInset, rightInset);
}

}  // namespace kirim::rowcolumns

// Icon-font glyphs of the goods-receipt page the theme's list does not name.
namespace kirim::pageglyphs {
inline constexpr char16_t documentScanner = 0xe5fa;
inline constexpr char16_t qrCode = 0xef6b;
inline constexpr char16_t drafts = 0xe151;
inline constexpr char16_t smartphone = 0xe32c;
}  // namespace kirim::pageglyphs
