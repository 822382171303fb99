#include "shared/widgets/app_button.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class ProbeButton : public AppButton {
public:
    using AppButton::AppButton;
    using QPushButton::initStyleOption;
};

// The button as its window shows it.
QImage shown(QWidget& w) {
    return w.parentWidget()->grab(w.geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The button drawn by its style in one go, over its window's background.
QImage drawnByStyle(ProbeButton& b) {
    QPixmap image(b.size());
    image.fill(b.parentWidget()->palette().color(QPalette::Window));
    QPainter p(&image);
    p.setPen(QPen(b.palette().brush(b.foregroundRole()), 1));
    p.setFont(b.font());
    QStyleOptionButton option;
    b.initStyleOption(&option);
    b.style()->drawControl(QStyle::CE_PushButton, &option, &p, &b);
    p.end();
    return image.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of one colour channel between two pictures of one size.
int largestStep(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max(
                {most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

}  // namespace

class AppButtonTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Its frame comes from a picture kept per look; with the label and the focus frame drawn
    // over it, the button is what its style draws, but for a step or two of rounding at its edges.
    void paintsAsItsStyleDraws() {
        for (AppButton::Variant variant : {AppButton::Variant::Filled, AppButton::Variant::Outlined,
                                           AppButton::Variant::Text, AppButton::Variant::Chip}) {
            QWidget window;
            window.resize(400, 200);
            ProbeButton b(u"Tanlanganlarni qo‘shish (64)"_s, variant, &window);
            b.resize(b.sizeHint());
            window.show();
            b.setFocus(Qt::TabFocusReason);
            QVERIFY(largestStep(shown(b), drawnByStyle(b)) <= 2);
            // Drawn again from the kept picture, the same.
            QCOMPARE(shown(b), shown(b));
        }
    }

    // A button changed to a look paints as one made in it: the frame kept for the old look is
    // let go however the look changed.
    void paintsTheLookItHasNow() {
        using Variant = AppButton::Variant;
        struct Change {
            const char* name;
            Variant from;
            std::function<void(AppButton&)> apply;
        };
        const std::vector<Change> changes{
            {"another variant", Variant::Outlined, [](AppButton& b) { b.setVariant(Variant::Filled); }},
            {"disabled", Variant::Filled, [](AppButton& b) { b.setEnabled(false); }},
            {"checked", Variant::Chip, [](AppButton& b) { b.setChecked(true); }},
            {"a property its rules select on", Variant::Outlined,
             [](AppButton& b) {
                 b.setProperty("role", u"pill"_s);
                 repolish(&b);
             }},
            {"a style sheet of its own", Variant::Outlined,
             [](AppButton& b) { b.setStyleSheet(u"QPushButton { background: #c03030; }"_s); }},
        };
        for (const Change& c : changes) {
            QWidget window;
            window.resize(400, 200);
            AppButton seen(u"Qoralamani saqlash"_s, c.from, &window);
            seen.resize(180, 44);
            window.show();
            const QImage before = shown(seen);
            c.apply(seen);
            seen.resize(180, 44);
            AppButton made(u"Qoralamani saqlash"_s, c.from, &window);
            c.apply(made);
            made.setGeometry(0, 50, 180, 44);
            made.show();
            const QImage after = shown(seen);
            QVERIFY2(after != before, c.name);
            QVERIFY2(after == shown(made), c.name);
        }
    }
};

BEXLORA_TEST(AppButtonTest)
#include "app_button_test.moc"
