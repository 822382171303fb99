/*
 * Declares a delegate that paints export rows and defines where the download mark sits in them,
 * for drawing and hit testing alike.
 */
#pragma once
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

#include <functional>

class ExportsListModel;

inline constexpr char16_t exportDownloadGlyph = 0xf090;

// Paints one export; a click on a finished one's download mark asks for its file.
class ExportRowDelegate final : public QStyledItemDelegate, public PaintedActions {
public:
    // The model is not owned and must outlive the delegate.
    ExportRowDelegate(ExportsListModel* model, std::function<void(qint64)> onDownload, QObject* parent);

    // A 320 by 60 row at the origin has right 319 and centre y 29, so the mark is 36 by 36 at
    // (279, 11).
    static QRect downloadRect(const QRect& row) { return QRect(row.right() - 40, row.center().y() - 18, 36, 36); }

    // A height of 60 holds the two text lines of paint, the lower of which ends at 50.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {320, 60}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    enum Action { Download };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

private:
    ExportsListModel* model_;
    std::function<void(qint64)> onDownload_;
};
