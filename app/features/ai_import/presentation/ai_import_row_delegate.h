#pragma once
// Paints one proposed row across the whole line: the status badge with the file's row number,
// one cell per column (amber where the AI was unsure), the edit icon while rows can be edited,
// and the row's errors and notes under it. A skipped row is drawn faded.
#include "features/ai_import/data/ai_import_models.h"

#include <QtWidgets/QStyledItemDelegate>

namespace ai_import {

QString aiRowStatusLabel(AiRowStatus status);
QColor aiRowStatusColor(AiRowStatus status);

class AiImportRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int statusWidth = 100;
    static constexpr int editWidth = 56;
    static constexpr int lineHeight = 56;
    static constexpr int noteHeight = 20;
    static constexpr int sidePadding = 12;
    static constexpr double skippedOpacity = 0.55;
    inline static const QColor amberText{0xB5, 0x47, 0x08};
    inline static const QColor amberFill{0xF5, 0x9E, 0x0B};

    explicit AiImportRowDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void setEditable(bool editable) { editable_ = editable; }
    bool editable() const { return editable_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the cells of a row lie: the badge, each column, the edit icon.
    static QList<QRect> cells(const QRect& line, int columns);

private:
    bool editable_ = false;
};

}  // namespace ai_import
