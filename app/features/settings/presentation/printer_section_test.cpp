/*
 * Opens the printer page against a scripted service answer and reads the supported-models card
 * back the way a user would: capability pills, numbered rows, the hint for an empty list and the
 * refresh button. The helpers turn widgets into plain values, so they serve both as wait
 * conditions and as the things compared. The answer has to be registered before the page opens,
 * because the first fetch needs no click. The last test leaves the page out and resizes a section
 * of its own across the 980 px border.
 */
#include "features/settings/presentation/printer_section.h"

#include "core/state/container.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

const QString route = u"api/mobile/printer-compatibility"_s;

// Five entries that give four rows: the bare string at the end has to be skipped. The second entry
// has no status and the third an unknown one, "beta"; both must come out as not checked.
Json models() {
    return Json::array({
        {{"brand", "Xprinter"},
         {"model", "XP-58"},
         {"status", "supported"},
         {"connection_types", {"usb", "bluetooth"}}},
        {{"brand", "Rongta"}, {"model", "RP80"}},
        {{"model", "MTP-II"}, {"status", "beta"}, {"note", "Faqat USB orqali"}},
        {{"brand", "Citizen"},
         {"model", "CT-S310"},
         {"status", "unsupported"},
         {"paper_sizes", {"58mm", "80mm"}},
         {"verified_on", "Windows 11"},
         {"note", "Drayver kerak"}},
        "not a model",
    });
}

// One row as copied values, so a comparison still holds after the card has rebuilt its widgets.
struct Shown {
    QString title;
    QString subtitle;  // empty when hidden
    QString pill;
    QColor color;
};

// Counts up from supportedPrinter_0 and stops at the first index not found, so the rows must be
// numbered without a gap. Before the list has arrived the result is empty, which is what the tests
// wait on.
QList<Shown> rowsOf(QWidget* card) {
    QList<Shown> out;
    for (int i = 0;; ++i) {
        auto* row = card->findChild<QWidget*>(u"supportedPrinter_"_s + QString::number(i));
        if (!row) break;
        // A hidden subtitle reads as empty whatever text its label still holds. Visibility is
        // asked relative to the row, so a hidden parent further up doesn't change the answer.
        auto* sub = row->findChild<QLabel*>(u"supportedPrinterSubtitle"_s);
        auto* pill = row->findChild<StatusPill*>();
        out << Shown{row->findChild<QLabel*>(u"supportedPrinterTitle"_s)->text(),
                     sub->isVisibleTo(row) ? sub->text() : QString(), pill->label(), pill->color()};
    }
    return out;
}

// Joins label and colour name as "label|#rrggbb", so one list comparison covers wording, colour
// and order. The pill container has to exist even with nothing to show; hidden, it counts as no
// pills.
QStringList pillsOf(QWidget* card) {
    QStringList out;
    auto* pills = card->findChild<QWidget*>(u"supportedPrintersPills"_s);
    if (!pills->isVisibleTo(card)) return out;
    for (StatusPill* p : pills->findChildren<StatusPill*>()) out << p->label() + u'|' + p->color().name();
    return out;
}

// No hint widget and a hidden one both give an empty string.
QString hintOf(QWidget* card) {
    auto* hint = card->findChild<EmptyHint*>();
    return hint && hint->isVisibleTo(card) ? hint->text() : QString();
}

}  // namespace

class PrinterSectionTest : public QObject {
    Q_OBJECT

    static QWidget* openIn(UiRig& ui) {
        ui.open(SettingsSection::printer);
        auto* section = ui.page->findChild<PrinterSection*>();
        return section ? section->supportedPrinters() : nullptr;
    }

private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language outlives a test, and withoutACapabilityNoPills expects Uzbek without setting
    // it.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theModelsAsTheServiceListsThem() {
        l10n::setLanguage(u"ru");
        UiRig ui;
        ui.rig.service.reply(
            "GET", route,
            devserver::Reply::json(
                200, Json{{"data",
                           {{"capabilities", {{"windows", {{"thermal_bluetooth", true}, {"system_print", false}}}}},
                            {"models", models()}}}}));
        QWidget* card = openIn(ui);
        QVERIFY(card);
        ui.runUntil([&] { return !rowsOf(card).isEmpty(); });
        const QString green = AppColors::positive().name();
        const QString red = AppColors::errorColor().name();
        QCOMPARE(pillsOf(card), (QStringList{u"Bluetooth чек-принтер: Работает|"_s + green,
                                             u"Системная печать: Не работает|"_s + red}));
        const QList<Shown> rows = rowsOf(card);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].title, u"Xprinter XP-58"_s);
        QCOMPARE(rows[0].subtitle, u"usb, bluetooth"_s);
        QCOMPARE(rows[0].pill, u"Работает"_s);
        QCOMPARE(rows[0].color, AppColors::positive());
        // This model has neither connection types nor a note, so its subtitle must be hidden.
        QCOMPARE(rows[1].subtitle, QString());
        QCOMPARE(rows[1].pill, u"Не проверено"_s);
        QCOMPARE(rows[1].color, AppColors::attention());
        QCOMPARE(rows[2].title, u"MTP-II"_s);
        QCOMPARE(rows[2].subtitle, u"Faqat USB orqali"_s);
        QCOMPARE(rows[2].pill, u"Не проверено"_s);
        // Paper sizes and the verified system share the first line, split by " · "; the note
        // follows on its own line. With a note alone, as in rows[2], there is no leading
        // separator.
        QCOMPARE(rows[3].subtitle, u"58mm, 80mm · Проверено на: Windows 11\nDrayver kerak"_s);
        QCOMPARE(rows[3].pill, u"Не работает"_s);
        QCOMPARE(rows[3].color, AppColors::errorColor());
        QCOMPARE(card->findChild<QLabel*>(u"supportedPrintersFooter"_s)->text(),
                 u"Принтер не из списка тоже может работать — ESC/POS Bluetooth принтеры обычно подходят."_s);
    }

    void withoutACapabilityNoPills() {
        UiRig ui;
        ui.rig.service.reply("GET", route, devserver::Reply::json(200, Json{{"data", {{"models", models()}}}}));
        QWidget* card = openIn(ui);
        ui.runUntil([&] { return !rowsOf(card).isEmpty(); });
        QCOMPARE(pillsOf(card), QStringList());
        QCOMPARE(rowsOf(card).size(), 4);
        QCOMPARE(rowsOf(card)[1].pill, u"Tekshirilmagan"_s);
    }

    // A failed fetch is the empty list; the refresh asks again and shows what comes.
    void aFailedFetchAndTheRefresh() {
        l10n::setLanguage(u"ru");
        UiRig ui;
        ui.rig.service.reply("GET", route, devserver::Reply::json(500, Json{{"message", "down"}}));
        QWidget* card = openIn(ui);
        ui.runUntil([&] { return !hintOf(card).isEmpty(); });
        QCOMPARE(hintOf(card), u"Не удалось загрузить список. Проверьте интернет и повторите."_s);
        QCOMPARE(pillsOf(card), QStringList());
        // A baseline, so the check below counts the one request of the click, however many the
        // opening made.
        const int asked = ui.rig.service.count("GET", route);

        ui.rig.service.reply("GET", route, devserver::Reply::json(200, Json{{"data", {{"models", models()}}}}));
        QTest::mouseClick(card->findChild<QToolButton*>(u"supportedPrintersRefresh"_s), Qt::LeftButton);
        ui.runUntil([&] { return !rowsOf(card).isEmpty(); });
        QCOMPARE(ui.rig.service.count("GET", route), asked + 1);
        QCOMPARE(hintOf(card), QString());
        QCOMPARE(rowsOf(card).size(), 4);

        // An answer without models is the same hint.
        ui.rig.service.reply("GET", route, devserver::Reply::json(200, Json{{"data", {{"models", Json::array()}}}}));
        // The hint was just seen empty, so its return can only come from this second refresh.
        QTest::mouseClick(card->findChild<QToolButton*>(u"supportedPrintersRefresh"_s), Qt::LeftButton);
        ui.runUntil([&] { return !hintOf(card).isEmpty(); });
        QCOMPARE(hintOf(card), u"Не удалось загрузить список. Проверьте интернет и повторите."_s);
    }

    void sideBySideFrom980() {
        UiRig ui;
        ui.rig.service.reply("GET", route, devserver::Reply::json(200, Json{{"data", {{"models", models()}}}}));
        // Built without a parent, so the resize sets exactly the width that decides the layout. It
        // is declared after the rig and so destroyed before the container it uses.
        PrinterSection section(ui.container());
        // Crosses the border both ways on one section: going back to 979 shows that the narrow
        // layout returns after the wide one.
        for (int width : {979, 980, 979}) {
            section.resize(width, 700);
            section.show();
            ui.settle();
            const bool wide = width >= 980;
            QCOMPARE(section.isSideBySide(), wide);
            QWidget* settingsCard = section.settingsCard();
            QWidget* list = section.supportedPrinters();
            QVERIFY(settingsCard->isVisibleTo(&section) && list->isVisibleTo(&section));
            const QPoint cardAt = settingsCard->mapTo(&section, QPoint());
            const QPoint listAt = list->mapTo(&section, QPoint());
            // Wide, the list starts at or past the card's right edge. Of 980 - 16 = 964 px it gets
            // 964 * 4 / 9 = 428, and 2 px either way are allowed for rounding.
            if (wide) {
                QVERIFY(listAt.x() > cardAt.x() + settingsCard->width() - 1);
                QCOMPARE(listAt.y(), 0);
                // 5 : 4 with 16 between.
                QVERIFY(qAbs(list->width() - (980 - 16) * 4 / 9) <= 2);
            } else {
                QCOMPARE(listAt.x(), cardAt.x());
                QVERIFY(listAt.y() >= cardAt.y() + settingsCard->height() + 16);
                QCOMPARE(list->height(), 480);
            }
        }
    }
};

BEXLORA_TEST(PrinterSectionTest)
#include "printer_section_test.moc"
