/*
 * Tests the code pictures and the label dialog from the click to the bytes that reach a printer.
 * LabelFixture signs in, selects a shop and opens a window; a test then saves printer settings,
 * opens the dialog, types copies and prints. Network jobs end in a local sink, system jobs in a
 * fake PDF printer, and both keep what they got for comparison. The pictures are read back with
 * zbarimg, which has to be installed.
 */
#include "features/sklad/presentation/label_print_dialog.h"

#include "core/printer/pdf_test_support.h"
#include "core/printer/printer_service.h"
#include "core/printer/printer_settings.h"
#include "core/printer/printer_test_support.h"
#include "core/printer/product_label_escpos_builder.h"
#include "core/state/spawn.h"
#include "features/sklad/presentation/detail/product_detail_page.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/fake_service.h"
#include "testkit/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// 478000000001 with its check digit.
const QString labelEan = u"4780000000014"_s;

// The system print dialog's stand-in: keeps what it was handed and answers as told.
class LabelPdfPrinter : public PdfPrinter {
public:
    // Records the job before answering, so a job the test declares cancelled can still be
    // inspected.
    QCoro::Task<bool> print(PdfDocument document, QString jobName) override {
        documents << document.bytes;
        jobs << jobName;
        co_return answer;
    }
    QList<QByteArray> documents;
    QStringList jobs;
    bool answer = true;
};

// What zbarimg reads from an SVG as the card draws it, with a quiet zone: "EAN-13:…", "QR-Code:…".
QString labelDecodedSvg(const QString& svg, QSize size) {
    // Drawn at four times the size to give the decoder several pixels per module: 260 × 72 becomes
    // 1040 × 288. The picture has no parent, so the unique_ptr owns it.
    std::unique_ptr<QWidget> picture(productCodePicture(svg, size * 4, nullptr));
    const QImage drawn = picture->grab().toImage();
    // 80 white pixels on each side form the quiet zone that barcode readers need around a symbol.
    QImage image(drawn.size() + QSize(160, 160), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.drawImage(80, 80, drawn);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(u"code.png"_s);
    // Returns a readable text instead of an empty one, so the comparison in the test shows what
    // went wrong.
    if (!image.save(file)) return u"picture not saved"_s;
    QProcess zbar;
    zbar.start(u"zbarimg"_s, {u"-q"_s, file});
    // A timeout is not checked here: the output then stays empty or partial and the caller's
    // comparison fails.
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

struct LabelFixture {
    // Hands pdf to the rig's provider override, which is why pdf is declared before rig: members
    // are built in declaration order, and pdf also outlives the rig.
    LabelFixture() : rig(true, {}, {pdfPrinterProvider.overrideWithInstance(pdf)}) {
        rig.signIn();
        rig.selectShop(1);
        window = std::make_unique<skladtest::Window>(rig, QSize{1000, 760});
    }
    void usePrinter(const PrinterSettings& settings) {
        // A failing QVERIFY leaves this helper but not the test that called it, which runs on and
        // is still reported as failed.
        QVERIFY(rig.run(rig.container().notifier(printerSettingsProvider).save(settings)).value());
    }
    PrinterSettings network(int port, int labelWidth = 58) const {
        PrinterSettings s =
            PrinterSettings{}.copyWith({.kind = PrinterKind::network, .host = u"127.0.0.1"_s, .port = port});
        s.labelPaperWidthMm = labelWidth;
        return s;
    }
    // Call usePrinter() first when the row or the job depends on the printer. Each call makes a
    // fresh closed flag, which turns true when the dialog's task has ended, and dialog is null if
    // none appeared.
    void open(std::optional<QString> price = u"12 500 UZS"_s) {
        closed = std::make_shared<bool>(false);
        spawn(keep(showProductLabelPrintDialog(rig.container(), window->page, labelEan, u"Non"_s, price), closed),
              window->page);
        settle();
        dialog = window->host->topDialog();
    }
    // Takes the flag as a shared pointer by value, so the coroutine can still set it after the
    // fixture has moved on to another one.
    static QCoro::Task<> keep(QCoro::Task<> task, std::shared_ptr<bool> done) {
        co_await std::move(task);
        *done = true;
    }
    void settle() {
        rig.settle();
        rig.tc->settle();
        rig.settle();
    }
    // Goes through key events, so the field's validator applies as it does for a user. An empty
    // text leaves the field cleared.
    void typeCopies(const QString& text) {
        QLineEdit* edit = dialog->findChild<TextField*>(u"labelCopies"_s)->edit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void print() {
        QTest::mouseClick(dialog->findChild<AppButton*>(u"labelPrint"_s), Qt::LeftButton);
        settle();
    }
    QString printerLine() const { return dialog->findChild<QLabel*>(u"labelPrinter"_s)->text(); }
    // The preview paints its text, so its accessible name is the way to read the lines: name, code
    // and, when shown, the price.
    QString preview() const { return dialog->findChild<QWidget*>(u"labelPreview"_s)->accessibleName(); }

    LabelPdfPrinter pdf;
    skladtest::Rig rig;
    printertest::PrinterSink sink;
    std::unique_ptr<skladtest::Window> window;
    OverlayDialog* dialog = nullptr;
    std::shared_ptr<bool> closed;
};

}  // namespace

// Each test that opens the dialog builds its own LabelFixture, so printer settings, toasts and
// recorded jobs do not carry over.
class LabelPrintDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // EAN-13 only for 13 digits with the right check digit; Code 128 otherwise; nothing for a
    // code Code 128 cannot carry. Read back by an independent decoder.
    void codePictures_data() {
        QTest::addColumn<QString>("code");
        // An empty value means that no barcode is expected; the symbology prefix is part of the
        // text zbarimg prints, so a wrong choice of symbology fails too.
        QTest::addColumn<QString>("decoded");
        QTest::newRow("ean-13") << labelEan << u"EAN-13:"_s + labelEan;
        QTest::newRow("wrong check digit") << u"4780000000015"_s << u"CODE-128:4780000000015"_s;
        QTest::newRow("12 digits") << u"478000000001"_s << u"CODE-128:478000000001"_s;
        QTest::newRow("letters") << u"AB-12"_s << u"CODE-128:AB-12"_s;
        QTest::newRow("cyrillic") << u"Хлеб"_s << QString();
    }
    void codePictures() {
        QFETCH(QString, code);
        QFETCH(QString, decoded);
        // Fails rather than skips, so a machine without the decoder cannot pass unnoticed.
        if (QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty())
            QFAIL("zbarimg is missing: install zbar-tools (scripts/setup does)");
        const std::optional<QString> svg = productBarcodeSvg(code);
        QCOMPARE(svg.has_value(), !decoded.isEmpty());
        // The Cyrillic row ends here, so the QR code is checked just for codes that also have a
        // barcode.
        if (!svg) return;
        QVERIFY(svg->contains(u"width=\"260\" height=\"72\""_s));
        QVERIFY(svg->contains(u">"_s + code + u"</text>"_s));
        QCOMPARE(labelDecodedSvg(*svg, {260, 72}), decoded);
        const std::optional<QString> qr = productQrSvg(code);
        QVERIFY(qr);
        QCOMPARE(labelDecodedSvg(*qr, {84, 84}), u"QR-Code:"_s + code);
    }

    // The copies go to the network printer as one job of that many labels, 1..100; unticking
    // the price leaves it off, and a product without a price has no choice to make.
    void copiesReachTheNetworkPrinter_data() {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasPrice");
        QTest::addColumn<bool>("untick");
        QTest::newRow("three") << u"3"_s << 3 << true << false;
        QTest::newRow("zero") << u"0"_s << 1 << true << false;
        QTest::newRow("empty") << QString() << 1 << true << false;
        QTest::newRow("above the bound") << u"250"_s << 100 << true << false;
        QTest::newRow("price unticked") << u"2"_s << 2 << true << true;
        QTest::newRow("no price") << u"2"_s << 2 << false << false;
    }
    void copiesReachTheNetworkPrinter() {
        QFETCH(QString, copies);
        QFETCH(int, count);
        QFETCH(bool, hasPrice);
        QFETCH(bool, untick);
        LabelFixture f;
        f.usePrinter(f.network(f.sink.port()));
        f.open(hasPrice ? std::optional<QString>(u"12 500 UZS"_s) : std::nullopt);
        QVERIFY(f.dialog);
        auto* withPrice = f.dialog->findChild<QCheckBox*>(u"labelWithPrice"_s);
        // The box exists exactly when the product has a price; the rows that untick it all have
        // one, so the click below never meets a null pointer.
        QCOMPARE(withPrice != nullptr, hasPrice);
        QCOMPARE(f.preview().contains(u"12 500 UZS"_s), hasPrice);
        if (untick) {
            withPrice->click();
            QVERIFY(!f.preview().contains(u"12 500 UZS"_s));
        }
        f.typeCopies(copies);
        f.print();
        // Waits for both ends: the sink has seen the connection close, so all bytes are in, and
        // the dialog's task is done.
        QVERIFY(f.rig.tc->runUntil([&] { return f.sink.closed >= 1 && *f.closed; }, 20'000));
        const std::optional<QString> line =
            hasPrice && !untick ? std::optional<QString>(u"12 500 UZS"_s) : std::nullopt;
        // One label from the same builder, at the 58 mm that network() sets, is the unit of
        // comparison. Three copies must arrive as exactly three of these in a row.
        const QByteArray one = ProductLabelEscposBuilder::build(u"Non"_s, labelEan, 58, line).bytes;
        QCOMPARE(f.sink.jobs, 1);
        // Compared before the content, so a wrong number of copies shows up as two plain sizes.
        QCOMPARE(f.sink.received.size(), one.size() * count);
        QCOMPARE(f.sink.received, one.repeated(count));
        QVERIFY(f.window->toasts().contains(u"Yorliq chop etildi"_s));
        QVERIFY(f.pdf.jobs.isEmpty());
    }

    // A printer that refuses the connection: its text, and the dialog stays with its inputs.
    void aFailedPrintKeepsTheDialog() {
        LabelFixture f;
        const int port = testkit::FakeService::refusingPort();
        f.usePrinter(f.network(port));
        f.open();
        f.typeCopies(u"4"_s);
        f.print();
        QVERIFY(f.rig.tc->runUntil([&] { return !f.window->toasts().isEmpty(); }, 20'000));
        f.settle();
        // Comparing the whole list also proves that the failure is reported once and not repeated.
        QCOMPARE(f.window->toasts(), QStringList{printerErrorText(u"connect_failed")});
        QVERIFY(!*f.closed);
        // The typed count is kept for a second try, and the enabled button below shows that the
        // busy state has ended.
        QCOMPARE(f.dialog->findChild<TextField*>(u"labelCopies"_s)->text(), u"4"_s);
        QVERIFY(f.dialog->findChild<AppButton*>(u"labelPrint"_s)->isEnabled());
    }

    // The system printer: one 58 × 40 mm PDF page per copy, the job named after the code; a
    // cancelled print dialog leaves the label dialog open without a message.
    void theSystemPrinterGetsOnePdfPagePerCopy() {
        LabelFixture f;
        // Default settings stand for the system printer at 58 mm, as the printer row checked below
        // shows.
        f.usePrinter(PrinterSettings{});
        f.open();
        QCOMPARE(f.printerLine(), u"Tizim printeri (PDF) · 58 mm"_s);
        testkit::saveScreenshot(f.window->window.get(), u"label_dialog"_s);
        // Has to be set before printing, since the fake reads it when the job arrives.
        f.pdf.answer = false;
        f.typeCopies(u"3"_s);
        f.print();
        QCOMPARE(f.pdf.jobs, QStringList{u"label-"_s + labelEan});
        QVERIFY(!*f.closed);
        QVERIFY(f.window->toasts().isEmpty());
        const QByteArray pdf = f.pdf.documents.first();
        QCOMPARE(pdftest::pdfInfo(pdf, u"Pages"_s), u"3"_s);
        // Qt writes the page box in whole points: 164.41 × 113.39.
        QCOMPARE(pdftest::pdfInfo(pdf, u"Page size"_s), u"164 x 113 pts"_s);
        // The last of the three pages is the one inspected, which shows that pages after the first
        // are filled in too.
        pdftest::pdfPage(pdf, 3, 300).save(testkit::screenshotDir() + u"/label_page.png"_s);
        const QString page = pdftest::pdfText(pdf, 3);
        QVERIFY2(page.contains(u"Non"_s) && page.contains(u"12 500 UZS"_s), qPrintable(page));

        f.pdf.answer = true;
        // The dialog is still the one left open by the cancelled job, so the count remains 3 and
        // just the price changes for the second print.
        f.dialog->findChild<QCheckBox*>(u"labelWithPrice"_s)->click();
        f.print();
        QVERIFY(f.rig.tc->runUntil([&] { return *f.closed; }, 5000));
        QVERIFY(!pdftest::pdfText(f.pdf.documents.last(), 1).contains(u"12 500"_s));
        QCOMPARE(pdftest::pdfInfo(f.pdf.documents.last(), u"Pages"_s), u"3"_s);
    }

    // The printer row names the device and the label width and follows a change of the settings.
    void thePrinterRowFollowsTheSettings() {
        LabelFixture f;
        PrinterSettings lan = PrinterSettings{}.copyWith({.kind = PrinterKind::network, .host = u"10.0.0.5"_s});
        lan.labelPaperWidthMm = 58;
        f.usePrinter(lan);
        f.open();
        QCOMPARE(f.printerLine(), u"10.0.0.5 · 58 mm"_s);
        // A Windows printer without a name counts as not configured. The dialog is already open
        // here, so the row can change only through its listener on the settings.
        f.usePrinter(PrinterSettings{}.copyWith({.kind = PrinterKind::windows}));
        f.settle();
        QCOMPARE(f.printerLine(), u"Printer sozlanmagan"_s);
        // The Part gives Russian first: a swapped pair reads Uzbek here.
        l10n::setLanguage(u"ru");
        // Saving settings makes the row render again, now in Russian.
        f.usePrinter(PrinterSettings{});
        f.settle();
        const QString russian = f.printerLine();
        // The language goes back before the comparison, because a failing QCOMPARE returns at once
        // and would leave Russian set for the tests that follow.
        l10n::setLanguage(u"uz");
        QCOMPARE(russian, u"Системный принтер (PDF) · 58 mm"_s);
    }

    // The card's header and barcode card open the dialog with the code, the name and the price.
    void theCardOpensTheLabelDialog() {
        LabelFixture f;
        auto* page = f.window->setContent(new ProductDetailPage(f.rig.container(), 1, std::nullopt, false));
        // The card loads its product asynchronously; its code, name and price are needed for the
        // expected preview.
        QVERIFY(f.rig.tc->runUntil([page] { return page->product().has_value(); }, 10'000));
        f.settle();
        const SkladProduct product = *page->product();
        QVERIFY(!product.code.value_or(QString()).isEmpty());
        for (const QString& button : {u"labelButton"_s, u"barcodePrint"_s}) {
            auto* b = page->findChild<QAbstractButton*>(button);
            QVERIFY2(b && b->isVisibleTo(page), qPrintable(button));
            QTest::mouseClick(b, Qt::LeftButton);
            f.settle();
            OverlayDialog* dialog = f.window->host->topDialog();
            QVERIFY(dialog && dialog->content()->objectName() == u"labelPrintDialog"_s);
            // The price box starts ticked, so the third line is the price formatted as the card
            // shows it.
            QCOMPARE(
                dialog->findChild<QWidget*>(u"labelPreview"_s)->accessibleName(),
                QStringList({product.displayName(), *product.code, skladMoney(product.price, product.currencyCode)})
                    .join(u'\n'));
            // Closed before the next round, so that topDialog() finds the dialog of the second
            // button and not this one.
            dialog->dismiss();
            f.settle();
        }
        testkit::saveScreenshot(f.window->window.get(), u"card"_s);
    }
};

BEXLORA_TEST(LabelPrintDialogTest)
#include "label_print_dialog_test.moc"
