#pragma once
// Paints one row of the to-do card: a task (the tick box, the title struck through and grey once
// done, the pencil and the bin in the error colour, a divider under it) or the done group's
// heading. A click on the pencil edits, on the bin deletes, anywhere else on a task ticks it.
#include <QtWidgets/QStyledItemDelegate>

namespace todo {

class TodoListModel;

class TodoRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;
    static constexpr int headingHeight = 40;
    static constexpr int padding = 12;
    static constexpr int buttonWidth = 40;
    static QRect tickRect(const QRect& row);
    static QRect editRect(const QRect& row);
    static QRect deleteRect(const QRect& row);

    explicit TodoRowDelegate(TodoListModel* model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void toggleRequested(int row);
    void editRequested(int row);
    void deleteRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    TodoListModel* model_;
};

}  // namespace todo
