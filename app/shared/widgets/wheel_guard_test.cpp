#include "shared/widgets/wheel_guard.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One notch down, delivered as the window system delivers it: to the widget under the point,
// then up its parents until one takes it.
void wheelDownOver(QWidget* target) {
    const QPoint local = target->rect().center();
    QWidget* receiver = target->childAt(local);
    if (!receiver) receiver = target;
    const QPoint at = receiver->mapFrom(target, local);
    QWheelEvent wheel(at, receiver->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify, not sendEvent: sendEvent would mark the event as the program's own, which
    // goes to the receiver alone.
    QCoreApplication::instance()->notify(receiver, &wheel);
}

// A page with three value controls at the top and enough below them to scroll, or the same
// controls on a plain window.
struct WheelPage {
    explicit WheelPage(bool scrolled) {
        window = std::make_unique<QWidget>();
        window->resize(320, 240);
        auto* outer = new QVBoxLayout(window.get());
        outer->setContentsMargins(0, 0, 0, 0);
        QWidget* body = nullptr;
        if (scrolled) {
            scroll = new QScrollArea(window.get());
            scroll->setWidgetResizable(true);
            body = new QWidget;
            outer->addWidget(scroll);
        } else {
            body = new QWidget(window.get());
            outer->addWidget(body);
        }
        auto* column = new QVBoxLayout(body);
        slider = new QSlider(Qt::Horizontal, body);
        slider->setRange(0, 20);
        slider->setValue(10);
        spin = new QSpinBox(body);
        spin->setRange(0, 20);
        spin->setValue(10);
        combo = new QComboBox(body);
        for (int i = 0; i < 20; ++i) combo->addItem(QString::number(i));
        combo->setCurrentIndex(10);
        column->addWidget(slider);
        column->addWidget(spin);
        column->addWidget(combo);
        if (scrolled) {
            column->addSpacing(1500);
            scroll->setWidget(body);
        }
        window->show();
        window->activateWindow();
        QVERIFY2(QTest::qWaitForWindowActive(window.get()), "the window did not become active");
    }

    QWidget* control(const QString& name) const {
        if (name == u"slider") return slider;
        if (name == u"spin box") return spin;
        return combo;
    }
    int value(const QString& name) const {
        if (name == u"slider") return slider->value();
        if (name == u"spin box") return spin->value();
        return combo->currentIndex();
    }
    int scrolledBy() const { return scroll ? scroll->verticalScrollBar()->value() : 0; }

    std::unique_ptr<QWidget> window;
    QScrollArea* scroll = nullptr;
    QSlider* slider = nullptr;
    QSpinBox* spin = nullptr;
    QComboBox* combo = nullptr;
};

}  // namespace

class WheelGuardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        installWheelGuard();
        installWheelGuard();  // a second call adds no second filter
    }

    void theWheelScrollsThePageUnlessTheControlHasTheFocus_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("changes");
        for (const QString& c : {u"slider"_s, u"spin box"_s, u"combo box"_s}) {
            const QByteArray tag = c.toUtf8();
            QTest::newRow(tag + ", scrolled page") << c << true << false << false;
            QTest::newRow(tag + ", scrolled page, focused") << c << true << true << true;
            // Off a scrolled page there is nothing else the wheel could mean.
            QTest::newRow(tag + ", plain window") << c << false << false << true;
        }
    }
    void theWheelScrollsThePageUnlessTheControlHasTheFocus() {
        QFETCH(QString, control);
        QFETCH(bool, scrolled);
        QFETCH(bool, focused);
        QFETCH(bool, changes);
        WheelPage page(scrolled);
        QWidget* target = page.control(control);
        // Activation focused the first control; the page starts with none.
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        if (focused) {
            target->setFocus();
            QVERIFY(target->hasFocus());
        }
        wheelDownOver(target);
        testkit::settle(0);
        QCOMPARE(page.value(control) != 10, changes);
        QCOMPARE(target->hasFocus(), focused);  // the wheel hands out no focus
        if (scrolled) QCOMPARE(page.scrolledBy() > 0, !changes);
    }
};

BEXLORA_TEST(WheelGuardTest)
#include "wheel_guard_test.moc"
