#pragma once
// Keyboard reach to the buttons a delegate paints inside a list's rows. The view takes focus (Tab
// reaches it); Up and Down, the view's own keys, move the current row; Left and Right move between
// the current row's actions; Enter or Space fires the action moved to, the row's first by default.
// The delegate lists a row's actions and fires one the way its click does, and calls
// paintActionFocus() for each action it paints, so the one keys would fire wears a ring.
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QRectF>

class QAbstractItemView;
class QItemSelectionModel;
class QPainter;
class QStyleOptionViewItem;
class QWidget;

// What a delegate with painted actions offers the keys. Action ids are the delegate's own.
class PaintedActions {
public:
    virtual ~PaintedActions() = default;
    // The actions the row shows now, in their order from left to right (empty: none).
    virtual QList<int> paintedActions(const QModelIndex& index) const = 0;
    // Does what a click on the action does.
    virtual void firePaintedAction(const QModelIndex& index, int action) = 0;
};

class PaintedActionKeys : public QObject {
    Q_OBJECT
public:
    // Lives as a child of view; actions (the view's delegate) must live as long as the view.
    PaintedActionKeys(QAbstractItemView* view, PaintedActions* actions);

    static PaintedActionKeys* of(const QWidget* view);

    // The action keys would fire on the current row now; -1 when the row has none.
    int currentAction() const;
    // True while the ring shows: the view has focus and was last driven by keys.
    bool showsRing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveAction(int step);
    void updateCurrentRow();
    // Follows the view's current selection model (a new model brings a new one).
    void watchCurrent();

    QAbstractItemView* view_;
    QWidget* viewport_;
    PaintedActions* actions_;
    QPointer<QItemSelectionModel> watched_;
    QPersistentModelIndex row_;
    int action_ = -1;
    bool byKeys_ = false;
};

// Gives view keyboard reach to the actions of delegate, which paints them.
PaintedActionKeys* addPaintedActionKeys(QAbstractItemView* view, PaintedActions* delegate);

// A ring around rect when action of index is the one keys would fire. For the delegate's paint.
void paintActionFocus(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int action,
                      const QRectF& rect, qreal radius = 8);
