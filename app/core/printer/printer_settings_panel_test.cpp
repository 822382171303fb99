// The printer settings panel as the user works it: what enables the test button, what a save
// stores, how a remembered printer presets the paper, and the dialog around it.
#include "core/printer/printer_settings_panel.h"

#include "core/printer/printer_service.h"
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "shared/models/json_io.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// Works a real settings panel with clicks and keys against a fake shop service and substituted
// device lists, then compares what the panel shows with what reached the store. PanelRig starts a
// signed-in program, stores the starting settings and prepares the printer replies; open() then
// shows the panel and waits for its lookups. The panel asks the very PanelDevices instance the rig
// holds, so a test may fill the lists after building the rig but has to do it before open().
// HeldDevices keeps one lookup pending, for the case where panel and program are destroyed first.
class PanelDevices : public PrinterDevices {
public:
    QCoro::Task<QStringList> printers(Clock&) override { co_return QStringList(printerNames); }
    QCoro::Task<std::optional<QString>> defaultPrinter(Clock&) override { co_return std::optional<QString>(fallback); }
    QCoro::Task<QStringList> ports(Clock&) override { co_return QStringList(portNames); }
    // The same names as the identifiers in the rig's printers reply; that match is how a picked
    // queue finds its remembered paper size.
    QStringList printerNames{u"Kassa XP-80"_s, u"Ombor 58"_s, u"Office A4"_s};
    std::optional<QString> fallback;
    QStringList portNames;
};

// One of the three lookups waits until the test releases it. Each takes hold of the clock it is
// given as it starts, as the real ones do for their workers, so a lookup started after the
// program ended reads freed memory (seen under AddressSanitizer).
class HeldDevices : public PanelDevices {
public:
    // Travels through the test data as an int and is cast back, so a row picks which lookup is
    // held.
    enum Lookup { printerList, portList, defaultQueue };
    explicit HeldDevices(Lookup held) : held_(held) {}
    QCoro::Task<QStringList> printers(Clock& clock) override {
        co_await hold(clock, printerList);
        co_return QStringList(printerNames);
    }
    QCoro::Task<QStringList> ports(Clock& clock) override {
        co_await hold(clock, portList);
        co_return QStringList(portNames);
    }
    QCoro::Task<std::optional<QString>> defaultPrinter(Clock& clock) override {
        co_await hold(clock, defaultQueue);
        co_return std::optional<QString>(fallback);
    }
    void release() { gate_.open(true); }
    // True only while exactly one lookup is at the gate, which shows that the panel really reached
    // the held one.
    bool holding() const { return gate_.waiting() == 1; }

private:
    // The QPointer is made before the comparison, so every lookup touches the clock on entry, held
    // or not. It stays in the coroutine across the wait; a clock destroyed meanwhile only clears
    // it, and nothing uses the clock after the gate opens.
    QCoro::Task<void> hold(Clock& clock, Lookup lookup) {
        const QPointer<Clock> guard(&clock);
        if (lookup == held_) co_await gate_.wait();
    }
    Lookup held_;
    testkit::Gate<bool> gate_;
};

struct PanelRig {
    // A shopId of 0 means that no shop is selected; tests that need remembered printers or the
    // report to the shop pass 7.
    explicit PanelRig(const PrinterSettings& stored = {}, qint64 shopId = 0) {
        // Has to be listed before start(), so that the program started there uses these lists.
        rig.extraOverrides = {printerDevicesProvider.overrideWithInstance(devices)};
        rig.start();
        rig.signIn();
        if (shopId) rig.run(rig.store().setSelectedShopId(shopId));
        // Stored before a panel exists, so it is what the panel opens with and what tests later
        // compare against to see whether anything was saved.
        rig.run(rig.store().setPrinterSettings(stored.toJson()));
        // Two sizes the panel has a button for and one it has not: "80mm" and "58mm" preset the
        // width, "A4" changes nothing.
        rig.service.reply("GET", u"api/mobile/shops/{shop}/printers"_s,
                          Reply::json(200, Json::parse(R"({"data":[{"identifier":"Kassa XP-80","paper_size":"80mm"},)"
                                                       R"({"identifier":"Ombor 58","paper_size":"58mm"},)"
                                                       R"({"identifier":"Office A4","paper_size":"A4"}]})")));
        rig.service.reply("POST", u"api/mobile/shops/{shop}/printers"_s, Reply::json(201, Json::object()));
    }
    PrinterSettingsPanel* open() {
        panel = new PrinterSettingsPanel(rig.container(), {}, host.page);
        auto* layout = new QVBoxLayout(host.page);
        layout->addWidget(panel);
        // The page has to be shown, because isVisible() is false for a widget whose ancestors are
        // hidden.
        host.page->show();
        settled();
        return panel;
    }
    void settled() {
        testkit::runUntil(rig.tc->clock(), [this] { return !panel->isRefreshing(); });
        testkit::settle(20);
    }
    PrinterSettings stored() { return PrinterSettings::load(rig.store()); }
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so it is
    // emitted by hand after the index has changed.
    void pick(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        QVERIFY(i >= 0);
        box->setCurrentIndex(i);
        emit box->activated(i);
    }

    // Declared before rig and therefore destroyed after it: the program refers to this object
    // through the override.
    PanelDevices devices;
    shoptest::Rig rig;
    widgettest::HostFixture host;
    PrinterSettingsPanel* panel = nullptr;
};

PrinterSettings networkSettings() { return PrinterSettings{}.copyWith({.kind = PrinterKind::network}); }

}  // namespace

class PrinterSettingsPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every data row, so the Russian screenshot cannot change the Uzbek texts that
    // other tests compare.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The page and the program end while one of the lookups is still out; the answer that lands
    // afterwards touches neither, nor starts the next lookup.
    void aListingThatLandsAfterThePageEnded_data() {
        QTest::addColumn<int>("held");
        QTest::newRow("printers") << int(HeldDevices::printerList);
        QTest::newRow("serial ports") << int(HeldDevices::portList);
        QTest::newRow("default printer") << int(HeldDevices::defaultQueue);
    }
    void aListingThatLandsAfterThePageEnded() {
        QFETCH(int, held);
        HeldDevices devices{HeldDevices::Lookup(held)};
        // Held by pointer so the program can be destroyed in mid-test, and not started at once so
        // that the override is in place first.
        auto rig = std::make_unique<shoptest::Rig>(shoptest::RigOptions{.start = false});
        rig->extraOverrides = {printerDevicesProvider.overrideWithInstance(devices)};
        rig->start();
        rig->signIn();
        auto* panel = new PrinterSettingsPanel(rig->container());
        QVERIFY(panel->isRefreshing());
        QVERIFY(devices.holding());
        // The order is the point: the panel goes, then the program with its clock, and only then
        // does the lookup answer. A refresh that carried on would start its next lookup with a
        // destroyed clock.
        delete panel;
        rig.reset();
        devices.release();
        // Gives late continuations time to run; the test has no value to compare and fails by
        // crashing or by a sanitizer report.
        testkit::settle(20);
    }

    void theTestButtonFollowsTheHost() {
        PanelRig r(networkSettings());
        PrinterSettingsPanel* p = r.open();
        QVERIFY(!p->testButton()->isEnabled());
        QTest::keyClicks(p->hostField(), u" 10.0.0.9"_s);
        QVERIFY(p->testButton()->isEnabled());
        p->hostField()->clear();
        QVERIFY(!p->testButton()->isEnabled());
        QTest::keyClicks(p->hostField(), u"  "_s);
        QVERIFY(!p->testButton()->isEnabled());
        // Nothing reached the store.
        QCOMPARE(r.stored(), networkSettings());
    }

    void savedPort_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        QTest::newRow("cleared") << QString() << 9100;
        QTest::newRow("9101") << u"9101"_s << 9101;
        QTest::newRow("0") << u"0"_s << 9100;
        // 65535 is the highest port number, so 70000 falls back to 9100 just as 0 and an empty
        // field do.
        QTest::newRow("above 65535") << u"70000"_s << 9100;
    }
    void savedPort() {
        QFETCH(QString, typed);
        PanelRig r(networkSettings(), 7);
        PrinterSettingsPanel* p = r.open();
        QTest::keyClicks(p->hostField(), u" 192.168.1.50 "_s);
        p->portField()->clear();
        QTest::keyClicks(p->portField(), typed);
        // The field keeps even 70000 as typed; the fallback to 9100 happens when the settings are
        // read from the controls.
        QCOMPARE(p->portField()->text(), typed);
        QTest::mouseClick(p->saveButton(), Qt::LeftButton);
        // Saving is asynchronous. The wait ends in every row, even where the port stays 9100,
        // because the host always changes.
        QVERIFY(testkit::runUntil(r.rig.tc->clock(), [&] { return r.stored() != networkSettings(); }));
        QCOMPARE(r.stored().host, u"192.168.1.50"_s);
        QTEST(r.stored().port, "saved");
        QCOMPARE(r.rig.container().read(printerSettingsProvider), r.stored());
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{u"Saqlandi"_s});
        // The saved printer is reported to the shop.
        QVERIFY(
            testkit::waitFor([&] { return r.rig.service.count("POST", u"api/mobile/shops/{shop}/printers"_s) == 1; }));
    }

    void aRememberedPrinterPresetsThePaper_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // The starting width differs from the expected one in the first two rows, so a preset that
        // did nothing would show.
        QTest::newRow("80mm") << u"Kassa XP-80"_s << 58 << 80;
        QTest::newRow("58mm") << u"Ombor 58"_s << 80 << 58;
        QTest::newRow("A4 leaves it") << u"Office A4"_s << 80 << 80;
    }
    void aRememberedPrinterPresetsThePaper() {
        QFETCH(QString, printer);
        QFETCH(int, before);
        PanelRig r(PrinterSettings{}.copyWith({.kind = PrinterKind::windows, .paperWidthMm = before}), 7);
        PrinterSettingsPanel* p = r.open();
        r.pick(p->printerBox(), printer);
        QTEST(p->current().paperWidthMm, "after");
        // Button id 1 is 80 mm and the other one 58 mm; the buttons have to follow the preset as
        // well as the value.
        QTEST(p->widthGroup()->checkedId() == 1 ? 80 : 58, "after");
        QCOMPARE(p->current().printerName, printer);
    }

    void aRememberedComPortPresetsThePaper() {
        PanelRig r(PrinterSettings{}.copyWith({.kind = PrinterKind::serial}), 7);
        // Remembered printers are matched by name alone, so a port bearing a remembered printer's
        // name takes its 80 mm.
        r.devices.portNames = {u"COM1"_s, u"Kassa XP-80"_s};
        PrinterSettingsPanel* p = r.open();
        QVERIFY(!p->noPortsLine()->isVisible());
        r.pick(p->portBox(), u"Kassa XP-80"_s);
        QCOMPARE(p->current().paperWidthMm, 80);
    }

    void theDefaultPrinterIsOffered_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("listed default") << QString() << u"Ombor 58"_s << u"Ombor 58"_s;
        // A default queue missing from the list is not offered, so the name stays empty.
        QTest::newRow("unlisted default") << QString() << u"Elsewhere"_s << QString();
        // A stored name that is gone shows no choice, and saving keeps it.
        QTest::newRow("stored, gone") << u"Old one"_s << u"Ombor 58"_s << u"Old one"_s;
    }
    void theDefaultPrinterIsOffered() {
        QFETCH(QString, stored);
        QFETCH(QString, fallback);
        PanelRig r(PrinterSettings{}.copyWith({.kind = PrinterKind::windows, .printerName = stored}));
        r.devices.fallback = fallback;
        PrinterSettingsPanel* p = r.open();
        QTEST(p->current().printerName, "chosen");
        // The box shows the name only if it is listed; "Old one" stays in the settings while the
        // box shows nothing.
        QCOMPARE(p->printerBox()->currentText(),
                 p->printerBox()->findText(p->current().printerName) >= 0 ? p->current().printerName : QString());
        // Offering the default changes only the panel; the store keeps its empty name until Save.
        QCOMPARE(r.stored().printerName, stored);
    }

    void pictureSwitchGovernsTheLayout() {
        PanelRig r(networkSettings());
        PrinterSettingsPanel* p = r.open();
        QVERIFY(p->thermalSection()->isVisible());
        QVERIFY(p->layoutGroup()->button(1)->isEnabled());
        const QString tableHint = p->layoutHint()->text();
        // Picture printing is on by default, so this click turns it off and the table layout,
        // button 1, is no longer available.
        p->rasterSwitch()->click();
        QVERIFY(!p->layoutGroup()->button(1)->isEnabled());
        QCOMPARE(p->layoutHint()->text(), u"Jadval faqat chekni rasm sifatida chop etishda ishlaydi."_s);
        p->rasterSwitch()->click();
        QVERIFY(p->layoutGroup()->button(1)->isEnabled());
        QCOMPARE(p->layoutHint()->text(), tableHint);

        p->kindGroup()->button(3)->click();
        QVERIFY(!p->thermalSection()->isVisible());
        // The host is still empty, but the system kind needs none, so the test receipt can be
        // printed.
        QVERIFY(p->testButton()->isEnabled());
        QCOMPARE(p->current().kind, PrinterKind::system);
    }

    void anUnlistedBaudRateStays() {
        PanelRig r(PrinterSettings{}.copyWith({.kind = PrinterKind::serial, .comPort = u"COM1"_s, .baudRate = 4800}));
        PrinterSettingsPanel* p = r.open();
        // 4800 is not among the offered rates. The box shows no choice, yet the stored rate must
        // survive until the user picks another.
        QCOMPARE(p->baudBox()->currentIndex(), -1);
        QCOMPARE(p->current().baudRate, 4800);
        QVERIFY(p->noPortsLine()->isVisible());
        r.pick(p->baudBox(), u"115200"_s);
        QCOMPARE(p->current().baudRate, 115200);
    }

    void theDialogClosesOnSaveAndDiscardsOnClose() {
        PanelRig r(networkSettings());
        OverlayDialog* dialog = showPrinterSettingsDialog(r.rig.container(), r.host.page);
        QVERIFY(dialog);
        auto* panel = dialog->findChild<PrinterSettingsPanel*>();
        QVERIFY(panel);
        testkit::runUntil(r.rig.tc->clock(), [&] { return !panel->isRefreshing(); });
        QTest::keyClicks(panel->hostField(), u"10.0.0.5"_s);
        QVERIFY(!testkit::saveScreenshot(dialog, u"printer_settings_dialog"_s).isEmpty());
        overlaytest::button(dialog, u"printerDialogClose"_s)->click();
        QVERIFY(testkit::waitFor([&] { return overlaytest::dialogs(*r.host.host).isEmpty(); }));
        QCOMPARE(r.stored(), networkSettings());

        // A new dialog starts from the store. Had the discarded host been kept, the typing would
        // have been added to it and the comparison below would fail.
        dialog = showPrinterSettingsDialog(r.rig.container(), r.host.page);
        panel = dialog->findChild<PrinterSettingsPanel*>();
        QTest::keyClicks(panel->hostField(), u"10.0.0.6"_s);
        panel->saveButton()->click();
        QVERIFY(testkit::runUntil(r.rig.tc->clock(), [&] { return overlaytest::dialogs(*r.host.host).isEmpty(); }));
        QCOMPARE(r.stored().host, u"10.0.0.6"_s);
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{u"Saqlandi"_s});
    }

    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("kind");
        // The numbers are PrinterKind values: 0 windows, 1 network, 2 serial; they also end the
        // picture's name, as in printer_panel_uz_1.
        QTest::newRow("uz network") << u"uz"_s << 1;
        QTest::newRow("ru windows") << u"ru"_s << 0;
        QTest::newRow("uz serial") << u"uz"_s << 2;
    }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(int, kind);
        l10n::setLanguage(language);
        PanelRig r(PrinterSettings{}.copyWith(
            {.kind = PrinterKind(kind), .printerName = u"Kassa XP-80"_s, .host = u"192.168.1.100"_s}));
        PrinterSettingsPanel* p = r.open();
        r.host.window->resize(640, 760);
        testkit::settle(30);
        QVERIFY(!testkit::saveScreenshot(p, u"printer_panel_%1_%2"_s.arg(language).arg(kind)).isEmpty());
    }
};

BEXLORA_TEST(PrinterSettingsPanelTest)
#include "printer_settings_panel_test.moc"
