#include "features/kirim/presentation/kirim_form_page.h"

#include "core/desktop/barcode_scanner_listener.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/presentation/kirim_form_cards.h"
#include "features/kirim/presentation/kirim_form_test_support.h"
#include "features/kirim/presentation/kirim_line_row.h"
#include "features/kirim/presentation/product_search_dialog.h"
#include "features/kirim/presentation/supplier_dialogs.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirim::KirimFormPage;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

const QString pageShop = u"api/mobile/shops/1"_s;
const QString pageCode = u"4780001234567"_s;

// The form page over the demo shop; a scan of pageCode finds "Cola 1L".
struct PageFixture {
    explicit PageFixture(KirimFormArgs args = {}, QSize size = {1400, 860}) : window(rig, size) {
        rig.service.handle("GET", pageShop + u"/inventory/products/lookup"_s, [](const testkit::Request& r) {
            if (r.queryValue(u"code"_s) != pageCode)
                return testkit::Reply::json(404, Json{{"message", "Mahsulot topilmadi"}});
            return testkit::Reply::json(200, Json{{"data",
                                                   {{"id", 901},
                                                    {"name", "Cola 1L"},
                                                    {"code", pageCode.toStdString()},
                                                    {"price", 9000},
                                                    {"currency_id", 1},
                                                    {"currency", {{"code", "UZS"}}}}}});
        });
        page = window.setContent(new KirimFormPage(rig.container(), std::move(args)));
        settle();
    }

    void settle() {
        rig.settle();
        rig.tc->settle();
    }
    kirim::KirimFormController& form() { return *page->form(); }
    KirimLineRow* row(int index) { return page->rowFor(form().lines().at(index)->lineKey); }
    int requests(QByteArrayView method, const QString& path) const {
        return int(rig.service.requests(method, path).size());
    }
    OverlayDialog* dialog() const { return window.host->topDialog(); }

    kirimformtest::Rig rig;
    kirimformtest::Window window;
    KirimFormPage* page = nullptr;
};

KirimFormArgs pageOneLine() {
    return KirimFormArgs{.lines = {kirimformtest::productLine(11, u"Un"_s, u"3"_s, u"12000"_s, 1)}};
}

}  // namespace

class KirimFormPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The scanner, 13 keys 10 ms apart and Enter: one code twice is one line of 2; after the
    // quantity is edited to 2.5 a scan into that very field gives 3.5, the field having let go of
    // the scan's digits first.
    void aScanAddsOrCountsEvenIntoTheFocusedField() {
        PageFixture f;
        QVERIFY(f.page->emptyState()->isVisible());
        f.page->setFocus();
        kirimformtest::scan(f.rig.tc->clock(), pageCode);
        f.settle();
        QCOMPARE(f.form().lines().size(), 1);
        QCOMPARE(f.form().lines().first()->quantity, u"1"_s);
        f.rig.tc->clock().advance(500);
        kirimformtest::scan(f.rig.tc->clock(), pageCode);
        f.settle();
        QCOMPARE(f.form().lines().size(), 1);
        QCOMPARE(f.row(0)->quantityField()->text(), u"2"_s);
        QCOMPARE(f.page->linesTitle()->text(), u"Mahsulotlar (1)"_s);

        QLineEdit* qty = f.row(0)->quantityField();
        qty->setFocus();
        qty->selectAll();
        kirimformtest::typeSlowly(f.rig.tc->clock(), qty, u"2.5"_s);
        QCOMPARE(f.form().lines().first()->quantity, u"2.5"_s);
        f.rig.tc->clock().advance(500);
        kirimformtest::scan(f.rig.tc->clock(), pageCode);
        f.settle();
        QCOMPARE(f.form().lines().size(), 1);
        QCOMPARE(f.form().lines().first()->quantity, u"3.5"_s);
        QCOMPARE(qty->text(), u"3.5"_s);
        QCOMPARE(f.page->summaryCard()->totalTexts(), QStringList{u"0 UZS"_s});
    }

    // A code the shop does not know says so and adds nothing.
    void anUnknownCodeIsToldAndAddsNothing() {
        PageFixture f(pageOneLine());
        f.page->setFocus();
        kirimformtest::scan(f.rig.tc->clock(), u"4780009999999"_s);
        f.settle();
        QCOMPARE(f.window.toasts(), QStringList{u"Mahsulot topilmadi: 4780009999999"_s});
        QCOMPARE(f.form().lines().size(), 1);
    }

    // Eight digits of a phone ask nothing; the ninth asks once, 450 ms after it. Nobody has the
    // number: a new supplier is announced with the invitation, and both go once a digit is
    // deleted and its lookup has run.
    void thePhoneIsLookedUpOnceComplete() {
        PageFixture f;
        const QString lookup = pageShop + u"/supplier-invite-requests/lookup"_s;
        QLineEdit* phone = f.page->supplierCard()->phoneField()->edit();
        phone->setFocus();
        ManualClock& clock = f.rig.tc->clock();
        kirimformtest::typeSlowly(clock, phone, u"93000000"_s);
        QCOMPARE(phone->text(), u"93 000 00 0"_s);
        clock.advance(1000);
        f.settle();
        QCOMPARE(f.requests("GET", lookup), 0);
        kirimformtest::typeSlowly(clock, phone, u"1"_s);
        clock.advance(449);
        f.settle();
        QCOMPARE(f.requests("GET", lookup), 0);
        clock.advance(1);
        f.settle();
        QCOMPARE(f.requests("GET", lookup), 1);
        QCOMPARE(f.rig.service.requests("GET", lookup).first().queryValue(u"phone"_s), u"930000001"_s);
        QVERIFY(f.page->supplierCard()->newSupplierHint()->isVisible());
        QCOMPARE(f.page->supplierCard()->newSupplierHint()->text(), u"Yangi ta'minotchi yaratiladi"_s);
        QVERIFY(f.page->supplierCard()->inviteButton()->isVisible());
        // The invitation starts from what the card holds.
        QTest::keyClicks(f.page->supplierCard()->nameField()->edit(), u"Yangi"_s);
        f.page->supplierCard()->inviteButton()->click();
        f.settle();
        auto* invite = qobject_cast<KirimInviteSupplierDialog*>(f.dialog()->content());
        QVERIFY(invite);
        QCOMPARE(invite->nameField()->text(), u"Yangi"_s);
        QCOMPARE(invite->phoneField()->text(), u"93 000 00 01"_s);
        invite->cancelButton()->click();
        f.settle();

        phone->setFocus();
        QTest::keyClick(phone, Qt::Key_Backspace);
        clock.advance(450);
        f.settle();
        QCOMPARE(f.requests("GET", lookup), 1);
        QVERIFY(!f.page->supplierCard()->newSupplierHint()->isVisible());
        QVERIFY(!f.page->supplierCard()->inviteButton()->isVisible());
    }

    // With lines, leaving asks first: "Bekor qilish" keeps everything, "Chiqish" goes back (or
    // to the receipt list when nothing is below). Without lines the page goes at once. The
    // shell's back arrow asks the same way.
    void leavingWithLinesAsksFirst() {
        PageFixture f(pageOneLine());
        f.rig.nav.poppable = true;
        f.page->backButton()->click();
        f.settle();
        OverlayDialog* asked = f.dialog();
        QVERIFY(asked);
        QVERIFY(overlaytest::labelTexts(asked).contains(u"Kirimdan chiqasizmi?"_s));
        QVERIFY(overlaytest::labelTexts(asked).contains(
            u"Saqlanmagan o'zgarishlar yo'qoladi. Qoralama sifatida saqlab qo'yishingiz mumkin."_s));
        overlaytest::button(asked, u"Bekor qilish"_s)->click();
        f.settle();
        QVERIFY(!f.dialog());
        QVERIFY(f.rig.nav.calls.empty());
        QCOMPARE(f.form().lines().size(), 1);
        QCOMPARE(f.row(0)->quantityField()->text(), u"3"_s);

        f.page->handleBackRequest();
        f.settle();
        QVERIFY(f.dialog());
        overlaytest::button(f.dialog(), u"Chiqish"_s)->click();
        f.settle();
        QCOMPARE(f.rig.nav.moves(), QStringList{u"<pop>"_s});

        PageFixture empty;
        empty.page->backButton()->click();
        empty.settle();
        QVERIFY(!empty.dialog());
        QCOMPARE(empty.rig.nav.moves(), QStringList{u"/kirim"_s});
    }

    // A removed line takes only its own row: the rows under it keep their widgets and what was
    // typed, and count again from 1; an empty line starts at 1 in the receipt's currency.
    void linesComeAndGoByKey() {
        KirimFormArgs args = pageOneLine();
        args.lines << kirimformtest::productLine(12, u"Shakar"_s, u"2"_s, u"9000"_s, 1)
                   << kirimformtest::productLine(13, u"Tuz"_s, u"5"_s, u"2000"_s, 1);
        PageFixture f(args);
        KirimLineRow* last = f.row(2);
        QLineEdit* qty = last->quantityField();
        qty->setFocus();
        qty->selectAll();
        kirimformtest::typeSlowly(f.rig.tc->clock(), qty, u"7"_s);
        f.row(0)->removeButton()->click();
        f.settle();
        QCOMPARE(f.form().lines().size(), 2);
        QCOMPARE(f.page->linesTitle()->text(), u"Mahsulotlar (2)"_s);
        QCOMPARE(f.row(1), last);
        QCOMPARE(last->quantityField()->text(), u"7"_s);
        QCOMPARE(last->numberLabel()->text(), u"2."_s);
        QCOMPARE(f.page->summaryCard()->totalTexts(), QStringList{u"32 000 UZS"_s});

        f.page->emptyLineButton()->click();
        f.settle();
        QCOMPARE(f.form().lines().size(), 3);
        const KirimLine& fresh = *f.form().lines().last();
        QCOMPARE(fresh.quantity, u"1"_s);
        QCOMPARE(fresh.currencyId, std::optional<qint64>(1));
        QVERIFY(!fresh.product);
        QCOMPARE(f.row(2)->quantityField()->text(), u"1"_s);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.row(2)->nameField()));
    }

    // A line is linked to a warehouse product through the search, which starts from the line's
    // code, else its name; the line keeps its name and takes the product's price.
    void aLineIsLinkedThroughTheSearch() {
        KirimLine typed;
        typed.name = u"Pepsi"_s;
        typed.quantity = u"2"_s;
        PageFixture f(KirimFormArgs{.lines = {typed}});
        f.row(0)->bindChip()->click();
        f.settle();
        auto* search = qobject_cast<KirimProductSearchDialog*>(f.dialog()->content());
        QVERIFY(search);
        QCOMPARE(search->queryEdit()->text(), u"Pepsi"_s);
        QVERIFY(f.rig.tc->runUntil([search] { return search->results() && !search->results()->isEmpty(); }));
        const KirimProduct chosen = search->results()->first();
        search->choose(0);
        f.settle();
        const KirimLine& line = *f.form().lines().first();
        QCOMPARE(line.product->id, chosen.id);
        QCOMPARE(line.name, u"Pepsi"_s);
        QCOMPARE(line.salePrice.isEmpty(), !(chosen.price.value_or(0) > 0));
        QVERIFY(f.row(0)->productLabel()->isVisible());
    }

    // An answer that comes after the page has gone changes nothing and tells nothing.
    void aLateAnswerIsDropped() {
        auto f = std::make_unique<PageFixture>();
        f->page->setFocus();
        // The code is unknown: its answer would be a toast, but it lands after the page went.
        kirimformtest::scan(f->rig.tc->clock(), u"4780009999999"_s);
        std::shared_ptr<kirim::KirimFormController> form = f->page->form()->shared_from_this();
        delete f->page;
        f->rig.tc->advance(1000);
        f->settle();
        QVERIFY(form->isClosed());
        QVERIFY(form->lines().isEmpty());
        QCOMPARE(f->window.toasts(), QStringList());
    }

    // The owner who changes the cost of goods already sold is asked first; "Bekor qilish" posts
    // nothing and says nothing.
    void aSoldCostEditAsksTheOwner() {
        kirimformtest::Rig probe;
        const QList<KirimProduct> products = probe.run(probe.repository().products(QString(), 1, 5))->data();
        QVERIFY(!products.isEmpty());
        KirimLine sold = KirimLine::fromProduct(products.first(), 4);
        sold.cost = u"1000"_s;
        sold.salePrice = u"2000"_s;
        sold.costLocked = true;
        sold.soldQuantity = u"2"_s;
        KirimLine line(static_cast<const KirimLineFields&>(sold));
        PageFixture f(KirimFormArgs{
            .lines = {line}, .revisionGroupId = 3, .supplier = MatchedSupplier{.id = 1, .name = u"Baraka Savdo"_s}});
        QLineEdit* cost = f.row(0)->costField();
        cost->setFocus();
        cost->selectAll();
        kirimformtest::typeSlowly(f.rig.tc->clock(), cost, u"1200"_s);
        QVERIFY(f.form().lines().first()->soldCostChanged());
        f.page->summaryCard()->submitButton()->click();
        f.settle();
        OverlayDialog* asked = f.dialog();
        QVERIFY(asked);
        const QStringList texts = overlaytest::labelTexts(asked);
        QVERIFY2(texts.contains(u"Tan narxi o\u2018zgaradi"_s), qPrintable(texts.join(u" | ")));
        QVERIFY(overlaytest::button(asked, u"Ha, o\u2018zgartirish"_s));
        overlaytest::button(asked, u"Bekor qilish"_s)->click();
        f.settle();
        QCOMPARE(f.requests("POST", pageShop + u"/supplier-delivery-groups/3/revise"_s), 0);
        QVERIFY(!f.form().error());
        QVERIFY(!f.page->summaryCard()->errorLabel()->isVisible());
        QVERIFY(f.page->summaryCard()->submitButton()->isEnabled());
    }

    // What is typed into a line's quantity, cost (so'm, whole) or sale price goes out as typed,
    // or is refused with its reason under the field and in the summary: never stripped, never
    // glued together, never sent as a number nobody typed.
    void lineNumbersGoOutAsTypedOrAreRefused_data() {
        QTest::addColumn<QString>("field");  // the line's field typed over
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");     // the item's key and value; empty when refused
        QTest::addColumn<QString>("refusal");  // the reason under the field
        const QString noNumber = u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
        const QString whole = u"Butun son kiriting"_s;
        QTest::newRow("quantity with a decimal comma")
            << u"quantity"_s << u"2,5"_s << u"quantity=\"2.5\""_s << QString();
        QTest::newRow("quantity in exponent form") << u"quantity"_s << u"1e308"_s << QString() << noNumber;
        QTest::newRow("negative quantity") << u"quantity"_s << u"-5"_s << QString() << noNumber;
        QTest::newRow("cost grouped") << u"cost"_s << u"12 500"_s << u"unit_price=\"12500\""_s << QString();
        QTest::newRow("so'm cost with a fraction") << u"cost"_s << u"12,50"_s << QString() << whole;
        QTest::newRow("grouped so'm cost with a fraction") << u"cost"_s << u"1 234,5"_s << QString() << whole;
        QTest::newRow("cost in exponent form") << u"cost"_s << u"1e308"_s << QString() << noNumber;
        QTest::newRow("sale price grouped") << u"sale"_s << u"15 000"_s << u"sale_price=\"15000\""_s << QString();
        QTest::newRow("negative sale price") << u"sale"_s << u"-5"_s << QString() << noNumber;
        QTest::newRow("sale price in exponent form") << u"sale"_s << u"1e308"_s << QString() << noNumber;
        QTest::newRow("sale price of nothing") << u"sale"_s << u"0"_s << QString() << QString();
        QTest::newRow("so'm sale price with a fraction") << u"sale"_s << u"12,50"_s << QString() << whole;
    }
    void lineNumbersGoOutAsTypedOrAreRefused() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, refusal);
        // A product of the demo shop priced in so'm, so that the line may go without a sale price.
        kirimformtest::Rig probe;
        std::optional<KirimProduct> product;
        const auto page = probe.run(probe.repository().products(QString(), 1, 30));
        QVERIFY(page);
        for (const KirimProduct& p : page->data())
            if (!product && p.currencyId == 1 && p.lastKirimCurrencyId.value_or(1) == 1 && p.price.value_or(0) > 0)
                product = p;
        QVERIFY(product);
        KirimLine line = KirimLine::fromProduct(*product, 3);
        line.cost = u"12000"_s;
        line.currencyId = 1;
        line.currencyCode = u"UZS"_s;
        PageFixture f(KirimFormArgs{.lines = {KirimLine(static_cast<const KirimLineFields&>(line))},
                                    .supplier = MatchedSupplier{.id = 1, .name = u"Baraka Savdo"_s}});
        KirimLineRow* row = f.row(0);
        QLineEdit* edit = field == u"quantity" ? row->quantityField()
                          : field == u"cost"   ? row->costField()
                                               : row->saleField();
        QLabel* error = field == u"quantity" ? row->quantityError()
                        : field == u"cost"   ? row->costError()
                                             : row->saleError();
        edit->setFocus();
        edit->selectAll();
        kirimformtest::typeSlowly(f.rig.tc->clock(), edit, typed);
        // The price fields read "," as "." while typing; nothing else of the text changes.
        QString shown = QString(typed).remove(u' ');
        if (field != u"quantity") shown.replace(u',', u'.');
        QCOMPARE(edit->text().remove(u' '), shown);
        QCOMPARE(error->isVisible() ? error->text() : QString(), refusal);
        const QString groups = pageShop + u"/supplier-delivery-groups"_s;
        f.page->summaryCard()->submitButton()->click();
        f.settle();
        if (sent.isEmpty()) {
            QCOMPARE(f.requests("POST", groups), 0);
            const QString said = f.page->summaryCard()->errorLabel()->text();
            QVERIFY2(said.startsWith(u"1-qator"_s) && said.endsWith(refusal), qPrintable(said));
            return;
        }
        QCOMPARE(f.requests("POST", groups), 1);
        const Json item = f.rig.service.lastRequest("POST", groups)->json()["items"][0];
        const qsizetype eq = sent.indexOf(u'=');
        const std::string key = sent.left(eq).toStdString();
        QVERIFY2(item.contains(key), item.dump().c_str());
        QCOMPARE(QString::fromStdString(item[key].dump()), sent.mid(eq + 1));
    }

    // A change of language redraws the page in it and keeps what was typed; opening stock
    // leaves the payment out.
    void theLanguageChangesAndTheTypingStays() {
        PageFixture f(pageOneLine());
        QTest::keyClicks(f.page->supplierCard()->nameField()->edit(), u"Baraka"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(f.page->titleLabel()->text(), u"Приёмка товаров"_s);
        QCOMPARE(f.page->linesTitle()->text(), u"Товары (1)"_s);
        QCOMPARE(f.page->supplierCard()->title(), u"Поставщик"_s);
        QCOMPARE(f.page->addProductButton()->text(), u"Добавить товар"_s);
        QCOMPARE(f.page->supplierCard()->nameField()->edit()->text(), u"Baraka"_s);
        QCOMPARE(f.row(0)->quantityField()->text(), u"3"_s);
        QVERIFY(f.page->paymentCard()->isVisible());
        f.page->supplierCard()->openingStockSwitch()->toggle()->click();
        QVERIFY(!f.page->paymentCard()->isVisible());
        QVERIFY(f.page->supplierCard()->openingStockNote()->isVisible());
        QVERIFY(f.page->summaryCard()->isVisible());
        // And the dark theme, for a look.
        AppTheme::apply(Brightness::Dark);
        QCoreApplication::processEvents();
        testkit::saveScreenshot(f.window.window.get(), u"kirim_form_dark_ru"_s);
        AppTheme::apply(Brightness::Light);
    }

    // The title follows the receipt's origin; a draft shows its number; another shop's
    // waybill can be neither added to nor shortened, and says so.
    void theHeaderAndTheLinesCardFollowTheReceipt_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("revision");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("title");
        QTest::newRow("by hand") << u"manual"_s << false << false << u"Mahsulot kirim qilish"_s;
        QTest::newRow("an AI scan") << u"ai_scan"_s << false << false << u"Nakladnoyni tekshirish"_s;
        QTest::newRow("a waybill of another shop") << u"qr_import"_s << false << true << u"Bexlora nakladnoy"_s;
        QTest::newRow("a revision") << u"manual"_s << true << false << u"Kirimni tahrirlash #7"_s;
    }
    void theHeaderAndTheLinesCardFollowTheReceipt() {
        QFETCH(QString, source);
        QFETCH(bool, revision);
        QFETCH(bool, service);
        QFETCH(QString, title);
        KirimFormArgs args = pageOneLine();
        args.source = source;
        args.draftId = 4;
        if (revision) args.revisionGroupId = 7;
        if (service) {
            ScanResult scan;
            scan.supplierName = u"Baraka Savdo"_s;
            scan.isServiceReceipt = true;
            scan.supplierLocked = true;
            args.scan = scan;
        }
        PageFixture f(args);
        QCOMPARE(f.page->titleLabel()->text(), title);
        QVERIFY(f.page->draftChip()->isVisible());
        QCOMPARE(f.page->draftChip()->label(), u"Qoralama #4"_s);
        QCOMPARE(f.page->scannerIcon()->toolTip(), u"USB skaner bilan mahsulot qo\u2018shish mumkin"_s);
        QCOMPARE(f.page->addProductButton()->isVisible(), !service);
        QCOMPARE(f.page->emptyLineButton()->isVisible(), !service);
        QCOMPARE(f.page->serviceNote()->isVisible(), service);
        QCOMPARE(f.row(0)->removeButton()->isVisible(), !service);
        QCOMPARE(f.row(0)->costField()->isEnabled(), !service);
        // The sale price stays open to whoever may set it.
        QVERIFY(f.row(0)->saleField()->isEnabled());
        QVERIFY(!f.page->rateCard()->isVisible());
    }

    // The seller's two flags of the shop reach every row: the demo's seller shop lets a seller
    // set sale prices but not costs; its owner may do both.
    void theSellerFlagsReachTheRows_data() {
        QTest::addColumn<qint64>("shop");
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("sale");
        QTest::newRow("the owner") << qint64(1) << true << true;
        QTest::newRow("a seller") << qint64(2) << false << true;
    }
    void theSellerFlagsReachTheRows() {
        QFETCH(qint64, shop);
        QFETCH(bool, cost);
        QFETCH(bool, sale);
        kirimformtest::Rig rig;
        rig.selectShop(shop);
        rig.tc->waitForSettled(currentShopInfoProvider);
        rig.tc->waitForSettled(capabilitiesProvider);
        kirimformtest::Window window(rig);
        auto* page = window.setContent(new KirimFormPage(rig.container(), pageOneLine()));
        rig.settle();
        rig.tc->settle();
        KirimLineRow* row = page->rowFor(page->form()->lines().first()->lineKey);
        QCOMPARE(row->costField()->isEnabled(), cost);
        QCOMPARE(row->saleField()->isEnabled(), sale);
    }

    // The route builds the form from its extra, or an empty receipt by hand without one.
    void theRouteHandsTheArguments() {
        kirimformtest::Rig rig;
        const QList<RouteDef> routes = kirimRoutes();
        QStringList patterns;
        for (const RouteDef& r : routes) patterns << r.pattern;
        QCOMPARE(patterns, (QStringList{u"/kirim"_s, u"/kirim/drafts/:draftId"_s, u"/kirim/new"_s}));
        const RouteDef& form = routes.last();
        RouteMatch match;
        match.extra = QVariant::fromValue(KirimFormArgs{.lines = pageOneLine().lines, .source = u"ai_scan"_s});
        std::unique_ptr<QWidget> built(form.build(rig.container(), match));
        auto* page = qobject_cast<KirimFormPage*>(built.get());
        QVERIFY(page);
        QCOMPARE(page->form()->lines().size(), 1);
        QCOMPARE(page->form()->args().source, u"ai_scan"_s);
        match.extra = QVariant(u"other"_s);
        built.reset(form.build(rig.container(), match));
        page = qobject_cast<KirimFormPage*>(built.get());
        QVERIFY(page->form()->lines().isEmpty());
        QCOMPARE(page->form()->args().source, u"manual"_s);
        QVERIFY(!page->form()->openingStock());
    }

    // At the smallest window and a wide one, in both languages: nothing is cut, the side column
    // scrolls to each of its buttons, and a cost typed into a row reaches the total at once and
    // stays when Tab moves on.
    void everythingFitsAndIsReachable_data() { testkit::addWindowRows(); }
    void everythingFitsAndIsReachable() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        KirimFormArgs args = pageOneLine();
        args.lines << kirimformtest::productLine(12, u"Kofe Arabica 250 g"_s, u"4"_s, u"2.5"_s, 2);
        KirimLine empty;
        empty.quantity = u"1"_s;
        args.lines << empty;
        PageFixture f(args, testkit::pageSizeIn(window));
        QVERIFY(f.page->rateCard()->isVisible());
        QVERIFY(f.page->paymentCard()->isVisible());

        QLineEdit* cost = f.row(2)->costField();
        cost->setFocus();
        kirimformtest::typeSlowly(f.rig.tc->clock(), cost, u"5000"_s);
        QTest::keyClick(cost, Qt::Key_Tab);
        f.settle();
        QVERIFY(!cost->hasFocus());
        QCOMPARE(f.form().lines().at(2)->cost, u"5 000"_s);
        QCOMPARE(f.page->summaryCard()->totalTexts().first(), u"41 000 UZS"_s);

        testkit::saveScreenshot(f.window.window.get(),
                                u"kirim_form_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language));
        QStringList problems;
        for (const QString& p :
             testkit::textFitProblems(f.page) + testkit::squeezedButtons(f.page) + testkit::widerThanTheirView(f.page))
            // A row's product name and code end in "…" on purpose, and its link chip is cut after two
            // lines: each shows the whole in its tooltip.
            if (!p.startsWith(u"QLabel#lineProduct: "_s) && !p.startsWith(u"QLabel#lineCode: "_s) &&
                !p.startsWith(u"QAbstractButton#lineBind "_s) && !p.startsWith(u"lineBind "_s))
                problems << p;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QScrollArea* side = f.page->sideScroll();
        for (QWidget* button : {static_cast<QWidget*>(f.page->summaryCard()->submitButton()),
                                static_cast<QWidget*>(f.page->summaryCard()->draftButton()),
                                static_cast<QWidget*>(f.page->supplierCard()->pickButton()),
                                static_cast<QWidget*>(f.page->rateCard()->saveButton())}) {
            side->ensureWidgetVisible(button);
            QCoreApplication::processEvents();
            const QRect inView(button->mapTo(side->viewport(), QPoint(0, 0)), button->size());
            QVERIFY2(side->viewport()->rect().contains(inView), qPrintable(button->objectName()));
        }
        side->ensureWidgetVisible(f.page->summaryCard());
        QCoreApplication::processEvents();
        testkit::saveScreenshot(
            f.window.window.get(),
            u"kirim_form_%1x%2_%3_summary"_s.arg(window.width()).arg(window.height()).arg(language));
        for (QWidget* button :
             {static_cast<QWidget*>(f.page->addProductButton()), static_cast<QWidget*>(f.page->emptyLineButton()),
              static_cast<QWidget*>(f.page->backButton())})
            QVERIFY(f.page->rect().contains(QRect(button->mapTo(f.page, QPoint(0, 0)), button->size())));
    }
};

BEXLORA_TEST(KirimFormPageTest)
#include "kirim_form_page_test.moc"
