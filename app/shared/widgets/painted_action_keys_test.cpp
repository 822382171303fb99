/*
 * Drives a three-row list with real key and mouse events and checks which actions fire and where
 * the ring is painted. The delegate records each fired row and action instead of acting, and
 * paints nothing but the ring, so one pixel tells whether an action wears it. Each test builds its
 * own fixture, which reaches the list by Tab and so starts with the ring shown on the first row.
 */
#include "shared/widgets/painted_action_keys.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtCore/QStringListModel>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Rows 0 and 1 show actions 10 and 20, row 2 none; each sits 40 px right of the last.
class TwoButtonDelegate : public QStyledItemDelegate, public PaintedActions {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QList<std::pair<int, int>> fired;

    // For a row starting at x 0, action 0 covers x 10 to 39 and action 1 covers x 50 to 79, which
    // leaves room between them for a ring.
    static QRect actionRect(const QRect& row, int at) {
        return QRect(row.left() + 10 + 40 * at, row.top() + 5, 30, 20);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, 30}; }
    // Calls paintActionFocus() for each action, as a delegate has to, with square corners so that
    // the ring's left side is straight.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QList<int> actions = paintedActions(index);
        for (int at = 0; at < actions.size(); ++at)
            paintActionFocus(p, option, index, actions[at], actionRect(option.rect, at), 0);
    }
    QList<int> paintedActions(const QModelIndex& index) const override {
        static const QList<QList<int>> rows{{10, 20}, {10, 20}, {}};
        // A row past the list gives an empty list too, the same as a row without actions.
        return rows.value(index.row());
    }
    void firePaintedAction(const QModelIndex& index, int action) override { fired.append({index.row(), action}); }
};

// The window owns the line edit and the list, and the list owns the delegate and the keys, so
// deleting the window frees them all.
struct KeysFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* before = new QLineEdit(window.get());
    QListView* list = new QListView(window.get());
    QStringListModel model{QStringList{u"a"_s, u"b"_s, u"c"_s}};
    TwoButtonDelegate* delegate = new TwoButtonDelegate(list);
    PaintedActionKeys* keys = nullptr;

    KeysFixture() {
        list->setModel(&model);
        list->setItemDelegate(delegate);
        list->setFocusPolicy(Qt::NoFocus);  // the keys must give the view focus themselves
        keys = addPaintedActionKeys(list, delegate);
        before->setGeometry(0, 0, 200, 30);
        list->setGeometry(0, 40, 200, 120);
        window->resize(220, 170);
        window->show();
        window->activateWindow();
        QWidget* w = window.get();
        // Widgets get keyboard focus only in an active window, so the Tab below has to wait for
        // it.
        QVERIFY(QTest::qWaitFor([w] { return w->isActiveWindow(); }));
        before->setFocus();
        // Focus that comes by Tab counts as driven by keys; focus set with the mouse reason would
        // leave the ring off.
        QTest::keyClick(before, Qt::Key_Tab);
    }

    QColor ringPixel(int row, int at) {
        const QImage image = list->viewport()->grab().toImage();
        const QRect rect = TwoButtonDelegate::actionRect(list->visualRect(model.index(row)), at);
        // One pixel left of the button is inside the ring's 2 px band. For row 0 and action 0 the
        // rect starts at x 10 and y 5 with height 20, so the pixel read is x 9, y 14.
        return image.pixelColor(rect.left() - 1, rect.center().y());
    }
};

}  // namespace

class PaintedActionKeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Walks one list through a single run of keys, so each step starts from the row and action the
    // step before left.
    void keysWalkTheRowsAndTheirActions() {
        KeysFixture f;
        QVERIFY(f.list->hasFocus());
        QCOMPARE(f.list->currentIndex().row(), 0);

        // A key, and the row and action it fired (none: {-1, -1}).
        const struct {
            Qt::Key key;
            std::pair<int, int> fired;
        } steps[] = {
            {Qt::Key_Return, {0, 10}}, {Qt::Key_Right, {-1, -1}},
            {Qt::Key_Space, {0, 20}},  {Qt::Key_Right, {-1, -1}},  // past the last: stays on it
            {Qt::Key_Enter, {0, 20}},  {Qt::Key_Left, {-1, -1}},
            {Qt::Key_Return, {0, 10}}, {Qt::Key_Right, {-1, -1}},
            {Qt::Key_Down, {-1, -1}},  // a row moved to starts on its first
            {Qt::Key_Return, {1, 10}}, {Qt::Key_Right, {-1, -1}},
            {Qt::Key_Up, {-1, -1}},  // and so does one moved back to
            {Qt::Key_Return, {0, 10}}, {Qt::Key_Down, {-1, -1}},
            {Qt::Key_Down, {-1, -1}},  {Qt::Key_Space, {-1, -1}},  // a row without actions
        };
        for (const auto& step : steps) {
            // Cleared for each key, so a key that should only move is caught if it fires.
            f.delegate->fired.clear();
            QTest::keyClick(f.list, step.key);
            const QList<std::pair<int, int>> expected =
                step.fired.first < 0 ? QList<std::pair<int, int>>() : QList<std::pair<int, int>>{step.fired};
            // Whole lists are compared, so firing twice for one press fails as well.
            QCOMPARE(f.delegate->fired, expected);
        }
        QCOMPARE(f.list->currentIndex().row(), 2);
        QCOMPARE(f.keys->currentAction(), -1);
    }

    // A window's Enter shortcut waits while the row has an action to fire.
    void anActionWinsOverAShortcut() {
        KeysFixture f;
        int shortcuts = 0;
        // The shortcut belongs to the window, so it competes with the list for the Enter key while
        // the list has focus.
        auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), f.window.get());
        QObject::connect(enter, &QShortcut::activated, [&shortcuts] { ++shortcuts; });
        QTest::keyClick(f.list, Qt::Key_Return);
        QCOMPARE(f.delegate->fired, (QList<std::pair<int, int>>{{0, 10}}));
        QCOMPARE(shortcuts, 0);
        // Two steps down lead to row 2, which has no actions, so the list leaves Enter to the
        // shortcut.
        QTest::keyClick(f.list, Qt::Key_Down);
        QTest::keyClick(f.list, Qt::Key_Down);
        QTest::keyClick(f.list, Qt::Key_Return);
        QCOMPARE(shortcuts, 1);
    }

    void theRingMarksTheActionKeysWouldFireAndGoesWithTheMouse() {
        KeysFixture f;
        const QColor ring = AppColors::primaryColor();
        // Nothing has been pressed in the list yet: arriving by Tab is enough to show the ring.
        QCOMPARE(f.ringPixel(0, 0), ring);
        QVERIFY(f.ringPixel(0, 1) != ring);
        QTest::keyClick(f.list, Qt::Key_Right);
        QVERIFY(f.ringPixel(0, 0) != ring);
        QCOMPARE(f.ringPixel(0, 1), ring);
        QTest::keyClick(f.list, Qt::Key_Down);
        QVERIFY(f.ringPixel(0, 1) != ring);
        QCOMPARE(f.ringPixel(1, 0), ring);

        // The row's middle lies to the right of both actions. The click makes row 0 current again,
        // so the missing ring comes from the mouse and not from another row being current.
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.list->visualRect(f.model.index(0)).center());
        QVERIFY(!f.keys->showsRing());
        QVERIFY(f.ringPixel(0, 0) != ring);
        QVERIFY(f.delegate->fired.isEmpty());
    }
};

BEXLORA_TEST(PaintedActionKeysTest)
#include "painted_action_keys_test.moc"
