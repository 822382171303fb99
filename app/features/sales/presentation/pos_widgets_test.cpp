/*
 * Puts a sales::WrapLabel and a plain wrapped QLabel through the same text, font and margin
 * changes and requires equal heightForWidth answers after every step. The macro at the end
 * registers the class with the test registry.
 */
#include "features/sales/presentation/pos_widgets.h"

#include "shared/widgets/labels.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;

class PosWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The remembered height follows every change a plain wrapped label follows: asked again
    // after each step, both give the same height.
    void aWrapLabelAnswersAsAPlainOne() {
        sales::WrapLabel remembered(u"caption"_s);
        QLabel* plain = plainLabel(u"caption"_s, nullptr, true);
        // plainLabel gets no parent here, so the unique_ptr has to delete the label.
        const std::unique_ptr<QLabel> owned(plain);
        const QString shortText = u"Savat bo'sh"_s;
        const QString longText = u"USB skaner bilan shtrix-kodni skanerlang yoki mahsulotni qidiring"_s;
        const std::function<void(QLabel&)> steps[] = {
            [&](QLabel& l) { l.setText(shortText); },
            [&](QLabel& l) { l.setText(longText); },
            [&](QLabel& l) { l.setText(shortText); },
            [&](QLabel& l) {
                l.setText(longText);
                QFont f = l.font();
                f.setPixelSize(40);
                l.setFont(f);
            },
            [&](QLabel& l) { l.setContentsMargins(0, 12, 0, 12); },
        };
        int last = -1;
        bool changed = false;
        for (const auto& step : steps) {
            step(remembered);
            step(*plain);
            // Coming back to 90 after 240 catches a height remembered for one width and given out
            // for another.
            for (int width : {90, 240, 90}) {
                const int height = plain->heightForWidth(width);
                QCOMPARE(remembered.heightForWidth(width), height);
                changed = changed || (last >= 0 && height != last);
                last = height;
            }
        }
        // If no height had ever differed from the one before, equal answers would prove nothing.
        QVERIFY(changed);
    }
};

BEXLORA_TEST(PosWidgetsTest)
#include "pos_widgets_test.moc"
