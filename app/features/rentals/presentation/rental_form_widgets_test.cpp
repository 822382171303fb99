#include "features/rentals/presentation/rental_form_widgets.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

class RentalFormWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // What each picker offers and where it opens, around a fixed now.
    void thePickersOfferTheirDays_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("start");  // the agreement's start, for a return
        QTest::addColumn<QDate>("chosen");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("initial");
        const QDate today(2026, 6, 15);
        QTest::newRow("start today") << "start"
                                     << "" << today << today << QDate(2031, 6, 14) << today;
        QTest::newRow("start past") << "start"
                                    << "" << today.addDays(-3) << today << QDate(2031, 6, 14) << today;
        QTest::newRow("start ahead") << "start"
                                     << "" << today.addDays(9) << today << QDate(2031, 6, 14) << today.addDays(9);
        QTest::newRow("payment") << "payment"
                                 << "" << today.addDays(-20) << QDate(2025, 6, 15) << today << today.addDays(-20);
        QTest::newRow("return from start") << "return"
                                           << "2026-01-10" << today << QDate(2026, 1, 10) << today << today;
        QTest::newRow("return, start with time")
            << "return"
            << "2026-02-01T00:00:00.000" << today << QDate(2026, 2, 1) << today << today;
        QTest::newRow("return, no start") << "return"
                                          << "" << today.addDays(-1) << today.addDays(-1) << today << today.addDays(-1);
        QTest::newRow("return, unreadable start") << "return"
                                                  << "01/10/2026" << today << today << today << today;
        QTest::newRow("return, start ahead") << "return"
                                             << "2026-06-16" << today << QDate() << QDate() << QDate();
    }
    void thePickersOfferTheirDays() {
        QFETCH(QString, kind);
        QFETCH(QString, start);
        QFETCH(QDate, chosen);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, initial);
        const QDateTime now(QDate(2026, 6, 15), QTime(23, 30));
        std::optional<RentalDayRange> range;
        if (kind == u"start")
            range = rentalStartDayRange(chosen, now);
        else if (kind == u"payment")
            range = rentalPaymentDayRange(chosen, now);
        else
            range = rentalReturnDayRange(start.isEmpty() ? std::nullopt : std::optional<QString>(start), chosen,
                                         now.date());
        if (!first.isValid()) {
            QVERIFY(!range);
            return;
        }
        QVERIFY(range);
        QCOMPARE(range->first, first);
        QCOMPARE(range->last, last);
        QCOMPARE(range->initial, initial);
    }

    // Only what an amount (or a count) may hold gets in.
    void theFieldsLetThroughOnlyTheirCharacters() {
        QLineEdit amount;
        amount.setValidator(rentalAmountValidator(&amount));
        QTest::keyClicks(&amount, u"1 5a0,0.-5e"_s);
        QCOMPARE(amount.text(), u"150,0.5"_s);
        QLineEdit count;
        count.setValidator(rentalDigitsValidator(&count));
        QTest::keyClicks(&count, u"1,2.3 4"_s);
        QCOMPARE(count.text(), u"1234"_s);
    }

    // Add buttons without files; chips named after the file (either separator) with a remove
    // control once chosen; every control runs its own action.
    void thePickerShowsItsFiles() {
        widgettest::HostFixture fx;
        QStringList ran;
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
        // A long name is cut at 220.
        picker->setPaths(u"/x/"_s + QString(120, u'n') + u".jpg"_s, std::nullopt);
        QCoreApplication::processEvents();
        QVERIFY(picker->imageName()->width() <= 220);
        QVERIFY(picker->imageName()->isElided());
        l10n::setLanguage(u"ru");
        QCOMPARE(picker->addFileButton()->text(), u"Добавить файл"_s);
    }

    // Exactly one segment is on; a click hands over its value, the one already on stays on.
    void theSelectorKeepsOneMethod() {
        widgettest::HostFixture fx;
        QStringList changes;
        PaymentMethodSelector* selector = nullptr;
        selector = fx.setContent(new PaymentMethodSelector(u"cash"_s, [&](const QString& m) {
            changes << m;
            selector->setMethod(m);
        }));
        const auto checked = [&] {
            QStringList out;
            for (AppButton* b : selector->segments())
                if (b->isChecked()) out << b->text();
            return out;
        };
        QCOMPARE(checked(), QStringList{u"Naqd"_s});
        QTest::mouseClick(selector->segments().at(2), Qt::LeftButton);
        QCOMPARE(checked(), QStringList{u"O'tkazma"_s});
        QTest::mouseClick(selector->segments().at(2), Qt::LeftButton);
        QCOMPARE(checked(), QStringList{u"O'tkazma"_s});
        QTest::mouseClick(selector->segments().at(1), Qt::LeftButton);
        QCOMPARE(changes, (QStringList{u"bank_transfer"_s, u"card"_s}));
        QCOMPARE(checked(), QStringList{u"Karta"_s});
    }
};

BEXLORA_TEST(RentalFormWidgetsTest)
#include "rental_form_widgets_test.moc"
