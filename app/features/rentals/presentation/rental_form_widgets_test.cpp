/*
 * Drives the attachment picker and the payment method selector inside a host window, through their
 * buttons and setters, and checks what they show and which callbacks run. The callbacks write into
 * local lists, so the order of calls is compared as well as their number. Expected texts are in
 * Uzbek, except where a test switches the language itself.
 */
#include "features/rentals/presentation/rental_form_widgets.h"

#include <QtWidgets/QLabel>
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

class RentalFormWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test, even one that stopped at a failed check, so the Russian set in the
    // picker test does not leak into the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Add buttons without files; chips named after the file (either separator) with a remove
    // control once chosen; every control runs its own action.
    void thePickerShowsItsFiles() {
        widgettest::HostFixture fx;
        QStringList ran;
        // These actions only record their names, so the clicks below leave the picker as it was
        // until setPaths is called.
        auto* picker = fx.setContent(new AttachmentPicker(
            std::nullopt, std::nullopt, [&] { ran << u"pickImage"_s; }, [&] { ran << u"pickFile"_s; },
            [&] { ran << u"removeImage"_s; }, [&] { ran << u"removeFile"_s; }));
        QVERIFY(picker->addImageButton()->isVisible());
        QVERIFY(picker->addFileButton()->isVisible());
        QVERIFY(!picker->imageChip()->isVisible());
        QCOMPARE(picker->addImageButton()->text(), u"Rasm qo'shish"_s);
        QCOMPARE(picker->addFileButton()->text(), u"Fayl qo'shish"_s);
        picker->addImageButton()->click();
        picker->addFileButton()->click();
        picker->setPaths(u"C:\\Users\\ali\\rasm.png"_s, u"/home/ali/docs/shartnoma.pdf"_s);
        QVERIFY(!picker->addImageButton()->isVisible());
        QVERIFY(picker->imageChip()->isVisible());
        QVERIFY(picker->fileChip()->isVisible());
        QCOMPARE(picker->imageName()->text(), u"rasm.png"_s);
        QCOMPARE(picker->fileName()->text(), u"shartnoma.pdf"_s);
        picker->removeImageButton()->click();
        picker->removeFileButton()->click();
        QCOMPARE(ran, (QStringList{u"pickImage"_s, u"pickFile"_s, u"removeImage"_s, u"removeFile"_s}));
        // A long name is cut at 220, whole in the tooltip.
        const QString longName = QString(120, u'n') + u".jpg"_s;
        // The name is 124 characters, far wider than the limit, and the "/x/" in front must not
        // show up in the tooltip.
        picker->setPaths(u"/x/"_s + longName, std::nullopt);
        QVERIFY(picker->imageName()->sizeHint().width() <= 220);
        QVERIFY(picker->imageName()->text().endsWith(QChar(0x2026)));
        QCOMPARE(picker->imageName()->toolTip(), longName);
        l10n::setLanguage(u"ru");
        QCOMPARE(picker->addFileButton()->text(), u"Добавить файл"_s);
    }

    // Exactly one segment is on; a click hands over its value, the one already on stays on.
    void theSelectorKeepsOneMethod() {
        widgettest::HostFixture fx;
        QStringList changes;
        // Declared first because the callback captures it by reference. The constructor does not
        // run the callback, so the pointer is set by the time a click does.
        PaymentMethodSelector* selector = nullptr;
        selector = fx.setContent(new PaymentMethodSelector(u"cash"_s, [&](const QString& m) {
            changes << m;
            selector->setMethod(m);
        }));
        // Collects the text of every segment that is on, so comparing with a one-element list also
        // proves the others are off.
        const auto checked = [&] {
            QStringList out;
            for (AppButton* b : selector->segments())
                if (b->isChecked()) out << b->text();
            return out;
        };
        QCOMPARE(checked(), QStringList{u"Naqd"_s});
        QTest::mouseClick(selector->segments().at(2), Qt::LeftButton);
        QCOMPARE(checked(), QStringList{u"O'tkazma"_s});
        // The button turns itself off on this second click and the selector turns it back on. No
        // change is reported, which is why changes below holds "bank_transfer" once.
        QTest::mouseClick(selector->segments().at(2), Qt::LeftButton);
        QCOMPARE(checked(), QStringList{u"O'tkazma"_s});
        QTest::mouseClick(selector->segments().at(1), Qt::LeftButton);
        QCOMPARE(changes, (QStringList{u"bank_transfer"_s, u"card"_s}));
        QCOMPARE(checked(), QStringList{u"Karta"_s});
    }
};

BEXLORA_TEST(RentalFormWidgetsTest)
#include "rental_form_widgets_test.moc"
