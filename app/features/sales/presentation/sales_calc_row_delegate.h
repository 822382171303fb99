#pragma once
// Paints a sheet line: its number, name, expression, result and delete button. A free line's
// name and expression look like fields and open a real one when clicked or tabbed to; what is
// typed there goes out at once as a signal, never through the model.
#include "features/sales/data/sales_calc_models.h"
#include "features/sales/presentation/sales_calc_fields.h"
#include "shared/widgets/painted_action_keys.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;

namespace sales {

class SalesCalcRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    explicit SalesCalcRowDelegate(QAbstractItemView* view);

    static constexpr int rowHeight = 48;
    static constexpr int fieldHeight = 36;
    static constexpr int gap = 8;
    // The field drawn (and the editor placed) in a name or expression cell: the cell without
    // the gap after it, centred in the row's height.
    static QRect fieldRect(const QRect& cell);

    void setSuggestions(ProductNameField::Suggestions suggestions);
    // The open field of a line's name or expression column, none when closed.
    QWidget* openEditor(qint64 itemId, int column) const;

    // The delete cell's button, for keys on that cell.
    enum Action { Delete };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The line's new text reaches an open field only while the user is not typing in it.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

signals:
    void labelEdited(qint64 itemId, const QString& label);
    void productPicked(qint64 itemId, const sales::ShopProduct& product);
    void expressionEdited(qint64 itemId, const QString& expression);
    void deleteRequested(qint64 itemId);
    // Enter in a name field, or a product picked there.
    void expressionFocusRequested(qint64 itemId);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    struct EditorKey {
        qint64 itemId;
        int column;
        bool operator==(const EditorKey&) const = default;
    };
    friend size_t qHash(const EditorKey& key, size_t seed) { return qHashMulti(seed, key.itemId, key.column); }

    QAbstractItemView* view_;
    ProductNameField::Suggestions suggestions_;
    mutable QHash<EditorKey, QPointer<QWidget>> editors_;
};

}  // namespace sales
