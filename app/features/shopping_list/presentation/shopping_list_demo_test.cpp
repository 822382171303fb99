// The road a new user walks on the demo service: "Bozorlik" opened from its route, a new list
// with items in the shop's units and in a unit made on the way, every item ticked, the offer of
// a new list accepted, the list shared by link and to "Ulgurji Savdo" by its phone, that shop
// answering with prices, the quote accepted back in "Demo Do'kon", and the link opened by its
// address. The page, the offer and both share dialogs are saved as pictures
// (build/screenshots/shopping_demo_*.png).
#include "core/state/container.h"
#include "devserver/demo/world.h"
#include "features/shopping_list/presentation/share_rows_model.h"
#include "features/shopping_list/presentation/shopping_item_row_delegate.h"
#include "features/shopping_list/presentation/shopping_items_model.h"
#include "features/shopping_list/presentation/shopping_list_pages_test_support.h"
#include "features/shopping_list/presentation/shopping_lists_model.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "features/shopping_list/shopping_list_routes.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using namespace shoppinglisttest;

namespace {

// The route of a location and its match, as the router would find them.
std::optional<std::pair<RouteDef, RouteMatch>> routeOf(const QString& location) {
    // Only the path is split and compared; the query goes into the match unread. Empty parts are
    // skipped, so a slash at the end makes no difference.
    const QUrl url(location);
    const QStringList path = url.path().split(u'/', Qt::SkipEmptyParts);
    // The first route that fits wins, so the order of shoppingListRoutes() counts where two
    // patterns fit one path.
    for (const RouteDef& def : sl::shoppingListRoutes()) {
        const QStringList pattern = def.pattern.split(u'/', Qt::SkipEmptyParts);
        // Equal lengths are needed before the loop below may use one index for both lists.
        if (pattern.size() != path.size()) continue;
        RouteMatch m{def.pattern, url.path(), location, {}, QUrlQuery(url), {}};
        bool ok = true;
        // A part with a leading colon takes whatever stands in its place, the others must be
        // equal: "/a/:x" against "/a/b" gives x = "b", against "/c/b" it fails at the first part.
        for (qsizetype i = 0; ok && i < pattern.size(); ++i) {
            if (pattern[i].startsWith(u':'))
                m.params.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(path[i].toUtf8()));
            else
                ok = pattern[i] == path[i];
        }
        if (ok) return std::pair{def, m};
    }
    return std::nullopt;
}

// Drives the real pages against the demo service: open() puts a page into the rig's window, the
// finders look into whichever page is shown now, and the helpers act on it by clicks and keys. A
// QVERIFY that fails in a helper leaves only that helper; the failure is recorded, but the calling
// test goes on to its next line.
struct DemoUi : UiRig {
    explicit DemoUi(QSize size = {1280, 800})
        : UiRig(OnDemo{devserver::demoUserId, devserver::demoOwnedShopId}, size) {}

    // The page of the location in place of the one shown, as going there would.
    QWidget* open(const QString& location) {
        // A location without a route gives null and leaves the shown page in place.
        const auto route = routeOf(location);
        if (!route) return nullptr;
        // The old page goes before the new one is built, so widget pointers taken from it are dead
        // after open(). On the first call the pointer is null, and deleting null does nothing.
        delete current.data();
        current = show(route->first.build(container(), route->second));
        settle();
        return current;
    }
    // Looked up anew at each call, as open() replaces the page; null before the first one.
    QListView* lists() const { return current ? current->findChild<QListView*>(u"listsList"_s) : nullptr; }
    QListView* items() const { return current ? current->findChild<QListView*>(u"itemsList"_s) : nullptr; }
    QString panelTitle() const {
        // Taken from the tooltip and not from the label's text. A hidden label counts as no title,
        // so waiting for a name also waits for the panel to be visible.
        auto* t = current ? current->findChild<QLabel*>(u"listTitle"_s) : nullptr;
        return t && t->isVisible() ? t->toolTip() : QString();
    }
    QStringList listNames() const {
        QStringList out;
        if (!lists()) return out;
        for (int r = 0; r < lists()->model()->rowCount(); ++r) out << lists()->model()->index(r, 0).data().toString();
        return out;
    }
    void chooseList(const QString& name) {
        // The first list of that name is taken; a missing one gives -1 and fails here.
        const int row = int(listNames().indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        // A true mouse click on the row, so that the delegate and the view's own choosing are used
        // as by a user.
        const QRect rect = lists()->visualRect(lists()->model()->index(row, 0));
        QTest::mouseClick(lists()->viewport(), Qt::LeftButton, {}, rect.center());
        // The click only starts the choice; what follows may rely on the panel once it shows the
        // name.
        QVERIFY(runUntil([&] { return panelTitle() == name; }));
    }
    void click(const char* name) {
        // Searched in the whole window, so buttons of an open dialog are found too. click() on a
        // disabled button silently does nothing, hence the check for it.
        QAbstractButton* b = overlaytest::button(host.window.get(), QString::fromLatin1(name));
        QVERIFY2(b && b->isEnabled(), name);
        b->click();
        settle();
    }
    void addItem(const QString& name, const QString& qty, const QString& unit) {
        click("addItemButton");
        OverlayDialog* d = dialog();
        QVERIFY(d);
        d->findChild<QLineEdit*>(u"itemName"_s)->setText(name);
        auto* quantity = d->findChild<QLineEdit*>(u"itemQuantity"_s);
        // Typed keys join the text already in the field, so it is emptied first: the dialog starts
        // with a quantity, as the item saved below without typing one shows.
        quantity->clear();
        QTest::keyClicks(quantity, qty);
        auto* units = d->findChild<QComboBox*>(u"itemUnit"_s);
        const int at = units->findText(unit);
        QVERIFY2(at >= 0, qPrintable(unit));
        units->setCurrentIndex(at);
        // Setting the index from code does not send activated, which Qt keeps for a choice by the
        // user, so it is sent by hand.
        emit units->activated(at);
        overlaytest::button(d, u"saveButton"_s)->click();
        // The dialog closing is the sign that the item was taken.
        QVERIFY(runUntil([&] { return !dialog(); }));
    }
    void shot(const QString& name) { QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty()); }

    // Turns null by itself when the page is deleted, so the finders never follow a dead pointer.
    QPointer<QWidget> current;
};

}  // namespace

class ShoppingListDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test function, failed ones too, so the Russian rows of pageSizes cannot
    // change the Uzbek texts theRoad compares with.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // One long test on purpose of its data: the list made first is ticked, shared, priced and
    // opened by link in turn, so each part needs the state left by the part before.
    void theRoad() {
        DemoUi ui;
        QVERIFY(ui.open(QStringView(sl::ShoppingListRoutes::root).toString()));
        // The demo shop starts with 3 lists; the counts of 5 further down are these, the one made
        // here and the one from the accepted offer.
        QVERIFY(ui.runUntil([&] { return ui.listNames().size() == 3; }));
        QVERIFY(ui.listNames().contains(u"Haftalik bozorlik"_s));

        // A list of its own, with items in the shop's units and one in a unit made on the way.
        ui.click("createListButton");
        QVERIFY(ui.dialog());
        ui.dialog()->findChild<QLineEdit*>(u"listName"_s)->setText(u"Dehqon bozori"_s);
        overlaytest::button(ui.dialog(), u"saveButton"_s)->click();
        // The new list is chosen without a click once it is saved.
        QVERIFY(ui.runUntil([&] { return ui.panelTitle() == u"Dehqon bozori"_s; }));
        ui.addItem(u"Kartoshka"_s, u"5"_s, u"kg"_s);
        ui.addItem(u"Tuxum"_s, u"30"_s, u"dona"_s);

        ui.click("addItemButton");
        OverlayDialog* itemDialog = ui.dialog();
        QVERIFY(itemDialog);
        itemDialog->findChild<QLineEdit*>(u"itemName"_s)->setText(u"Ko'kat"_s);
        auto* units = itemDialog->findChild<QComboBox*>(u"itemUnit"_s);
        // The last entry asks for a new unit, so it is only activated and not made the current
        // one.
        emit units->activated(units->count() - 1);  // a new unit
        ui.settle();
        OverlayDialog* unitDialog = ui.dialog();
        // The unit dialog opens above the item dialog, which stays alive below it; that is why
        // units and itemDialog can still be used afterwards.
        QVERIFY(unitDialog && unitDialog != itemDialog);
        unitDialog->findChild<QLineEdit*>(u"unitName"_s)->setText(u"Bog'lam"_s);
        unitDialog->findChild<QLineEdit*>(u"unitShortName"_s)->setText(u"bog'"_s);
        overlaytest::button(unitDialog, u"saveButton"_s)->click();
        // Back on the same item dialog, with the unit just made already chosen in its box.
        QVERIFY(ui.runUntil([&] { return ui.dialog() == itemDialog; }));
        QCOMPARE(units->currentText(), u"bog'"_s);
        overlaytest::button(itemDialog, u"saveButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return !ui.dialog() && ui.items()->model()->rowCount() == 3; }));
        auto quantities = [&] {
            QStringList out;
            for (int r = 0; r < ui.items()->model()->rowCount(); ++r) {
                const QModelIndex i = ui.items()->model()->index(r, 0);
                out << i.data().toString() + u" "_s + i.data(sl::ShoppingItemsModel::QuantityRole).toString();
            }
            return out;
        };
        // Newest first, so in the reverse order of adding. No quantity was typed for the first
        // one, which therefore has the dialog's 1.
        QCOMPARE(quantities(), (QStringList{u"Ko'kat 1 bog'"_s, u"Tuxum 30 dona"_s, u"Kartoshka 5 kg"_s}));
        ui.shot(u"shopping_demo_page"_s);

        // Every item ticked: the last tick offers a new list, named by today's date.
        for (int n = 0; n < 3; ++n) {
            // Row 0 is the next unbought item each time, because a ticked one sinks below the
            // rest. The row's centre lies outside the edit and delete buttons, so the click ticks.
            const QRect row = ui.items()->visualRect(ui.items()->model()->index(0, 0));
            QTest::mouseClick(ui.items()->viewport(), Qt::LeftButton, {}, row.center());
            ui.settle();
            // After the first tick (n = 0) row 2 must be bought, after the second row 1. Row 0
            // must not be saving, since such a row would ignore the next click. The last tick is
            // left out, as it brings up the offer waited for below.
            if (n < 2)
                QVERIFY(ui.runUntil([&] {
                    return !ui.items()->model()->index(0, 0).data(sl::ShoppingItemsModel::SavingRole).toBool() &&
                           ui.items()->model()->index(2 - n, 0).data(sl::ShoppingItemsModel::PurchasedRole).toBool();
                }));
        }
        QVERIFY(
            ui.runUntil([&] { return ui.dialog() && ui.dialog()->findChild<QWidget*>(u"completedOfferDialog"_s); }));
        ui.shot(u"shopping_demo_offer"_s);
        // Read from the container's clock, as the name must follow the time the app is given, and
        // in local time, where the date can differ from UTC.
        const QString today = ui.container().read(clockProvider).now().toLocalTime().date().toString(u"dd.MM.yyyy"_s);
        overlaytest::button(ui.dialog(), u"yesButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return ui.panelTitle() == today; }));
        QVERIFY(ui.toasts().contains(u"Yangi bozorlik yaratildi! ✅"_s));
        QVERIFY(ui.runUntil([&] { return ui.listNames().size() == 5; }));

        // Shared by link: the price request with the service's own address goes to the clipboard.
        // Chosen again, the bought-out list offers a new one again: declined this time.
        ui.chooseList(u"Dehqon bozori"_s);
        QVERIFY(
            ui.runUntil([&] { return ui.dialog() && ui.dialog()->findChild<QWidget*>(u"completedOfferDialog"_s); }));
        overlaytest::button(ui.dialog(), u"noButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        ui.click("shareButton");
        QVERIFY(ui.dialog() && ui.dialog()->findChild<QWidget*>(u"shareDialog"_s));
        ui.shot(u"shopping_demo_share"_s);
        overlaytest::button(ui.dialog(), u"copyButton"_s)->click();
        // The toasts are given as the message, so a failed copy shows what the page said about it.
        QVERIFY2(ui.runUntil([&] { return !ui.dialog(); }), qPrintable(ui.toasts().join(u" | "_s)));
        QVERIFY(ui.toasts().contains(u"Havola nusxalandi"_s));
        const QString message = QGuiApplication::clipboard()->text();
        QCOMPARE(message.left(19), u"Bozorlik ro'yxati: "_s);  // the service's own text, as sent
        // Takes any port and ends the link at the next white space, so text after it in the
        // message is left out. No match gives an empty string, caught on the next line.
        const QString link = QRegularExpression(u"http://127\\.0\\.0\\.1:\\d+/s/\\S+"_s).match(message).captured();
        QVERIFY2(!link.isEmpty(), qPrintable(message));

        // To "Ulgurji Savdo" by its phone: the one shop found is chosen, and the list goes.
        ui.click("shareButton");
        overlaytest::button(ui.dialog(), u"bexloraButton"_s)->click();
        ui.settle();
        OverlayDialog* bexlora = ui.dialog();
        QVERIFY(bexlora && bexlora->findChild<QWidget*>(u"bexloraShareDialog"_s));
        QTest::keyClicks(bexlora->findChild<QLineEdit*>(u"phoneField"_s), u"907654321"_s);
        ui.rig.tc->advance(500);
        auto* send = overlaytest::button(bexlora, u"sendButton"_s);
        // The button becomes enabled only when there is a shop to send to, so this also waits for
        // the search.
        QVERIFY(ui.runUntil([&] { return send->isEnabled(); }));
        auto* shops = bexlora->findChild<QListView*>(u"shopList"_s);
        QCOMPARE(shops->model()->rowCount(), 1);
        QCOMPARE(shops->model()->index(0, 0).data().toString(), u"Ulgurji Savdo"_s);
        // Marked without a click on its row.
        QVERIFY(shops->model()->index(0, 0).data(sl::ShareRowsModel::MarkedRole).toBool());
        ui.shot(u"shopping_demo_share_to_shop"_s);
        send->click();
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        QVERIFY(ui.toasts().contains(u"Muvaffaqiyatli yuborildi"_s));

        // "Ulgurji Savdo" finds it among its requests and answers with prices.
        ui.rig.selectShop(devserver::demoServedShopId);
        sl::ShoppingListRepository& repo = ui.rig.repo();
        // Asked from the repository directly, as only the request's id is needed to open the quote
        // page.
        const auto pending = ui.rig.run(repo.getSupplierPendingShares(devserver::demoServedShopId));
        QVERIFY(pending && pending->isSuccess());
        std::optional<sl::SupplierPendingShare> request;
        for (const sl::SupplierPendingShare& s : pending->value())
            if (s.name == u"Dehqon bozori"_s) request = s;
        QVERIFY(request);
        // Emptied first, so that a move found later can only come from what is done next.
        ui.nav.calls.clear();
        QWidget* quotePage = ui.open(sl::ShoppingListRoutes::supplierQuote(request->id));
        QVERIFY(quotePage);
        // One price field for each item of the list; they are there only after the request has
        // loaded.
        QVERIFY(ui.runUntil(
            [&] { return quotePage->findChildren<QLineEdit*>(QRegularExpression(u"^price_"_s)).size() == 3; }));
        int price = 3000;
        // The price is raised before it is typed, so the fields get 4000, 5000 and 6000. Focus
        // moves along with the typing, as it would for a user.
        for (QLineEdit* field : quotePage->findChildren<QLineEdit*>(QRegularExpression(u"^price_"_s))) {
            field->setFocus();
            QTest::keyClicks(field, QString::number(price += 1000));
        }
        ui.settle();
        overlaytest::button(quotePage, u"sendButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return !ui.nav.calls.empty(); }));
        // Sending closes the page with a single step back and no other move.
        QCOMPARE(ui.nav.moves(), QStringList{u"<pop>"_s});
        QVERIFY(ui.toasts().contains(u"Taklifingiz muvaffaqiyatli yuborildi!"_s));

        // Back in "Demo Do'kon": the list's quote, accepted.
        ui.rig.selectShop(devserver::demoOwnedShopId);
        // Opened anew for the first shop; quotePage and its widgets are gone after this.
        QWidget* page = ui.open(QStringView(sl::ShoppingListRoutes::root).toString());
        QVERIFY(page);
        QVERIFY(ui.runUntil([&] { return ui.listNames().size() == 5; }));
        ui.chooseList(u"Dehqon bozori"_s);
        // All items of this list are bought, so choosing it brings the offer again, which has to
        // be declined before the panel can be used.
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        overlaytest::button(ui.dialog(), u"noButton"_s)->click();
        auto* badge = page->findChild<QLabel*>(u"quotesBadge"_s);
        // One shop has answered, so the badge counts 1.
        QVERIFY(ui.runUntil([&] { return badge->isVisible() && badge->text() == u"1"_s; }));
        // The id is looked up by name in the model, as the page made the list and the test never
        // got its id.
        std::optional<qint64> listId;
        for (int r = 0; r < ui.lists()->model()->rowCount(); ++r)
            if (ui.lists()->model()->index(r, 0).data().toString() == u"Dehqon bozori"_s)
                listId = ui.lists()->model()->index(r, 0).data(sl::ShoppingListsModel::IdRole).toLongLong();
        QVERIFY(listId);
        const auto quotes = ui.rig.run(repo.getQuotes(devserver::demoOwnedShopId, *listId));
        QVERIFY(quotes && quotes->isSuccess() && quotes->value().size() == 1);
        const sl::Quote quote = quotes->value().front();
        QCOMPARE(quote.items.size(), 3);
        ui.nav.calls.clear();
        // Replaces the lists page, so page and badge must not be used after this line.
        QWidget* detail = ui.open(sl::ShoppingListRoutes::quoteDetail(*listId, quote.id));
        QVERIFY(detail);
        // The button is looked up again in each round, because it may not exist or be visible
        // before the quote has loaded.
        QVERIFY(ui.runUntil([&] {
            auto* b = overlaytest::button(detail, u"acceptButton"_s);
            return b && b->isVisible();
        }));
        overlaytest::button(detail, u"acceptButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return !ui.nav.calls.empty(); }));
        QVERIFY(ui.toasts().contains(u"Narx taklifi qabul qilindi!"_s));

        // The link opened by its address shows the shared list.
        page = ui.open(QStringView(sl::ShoppingListRoutes::root).toString());
        QVERIFY(ui.runUntil([&] { return ui.listNames().size() == 5; }));
        ui.nav.calls.clear();
        ui.click("openByLinkButton");
        QVERIFY(ui.dialog());
        auto* field = ui.dialog()->findChild<QLineEdit*>(u"linkField"_s);
        // The field has focus as soon as the dialog opens, so a link can be typed at once and
        // confirmed with Return.
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, link);
        QTest::keyClick(field, Qt::Key_Return);
        ui.settle();
        QVERIFY(!ui.nav.calls.empty());
        // The move is only recorded by the rig; the page it leads to is opened by the test itself
        // below.
        const QString shared = ui.nav.calls.back().location;
        // The service's web link must have become a location inside the app.
        QVERIFY2(shared.startsWith(u"/shopping-list/shared/"_s), qPrintable(shared));
        QWidget* sharedPage = ui.open(shared);
        QVERIFY(sharedPage);
        QVERIFY(ui.runUntil([&] {
            auto* title = sharedPage->findChild<QLabel*>(u"listTitle"_s);
            return title && title->isVisible() && title->text() == u"Dehqon bozori"_s;
        }));
        ui.shot(u"shopping_demo_shared_link"_s);
    }

    // The page in both languages at the smallest and a wide window.
    void pageSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        // Gives four rows, 1024_uz, 1024_ru, 1600_uz and 1600_ru; the same width and language name
        // the pictures, so none overwrites another.
        for (const QSize& s : {QSize(1024, 640), QSize(1600, 900)})
            for (const QString& lang : {u"uz"_s, u"ru"_s})
                QTest::newRow(qPrintable(u"%1_%2"_s.arg(s.width()).arg(lang))) << s << lang;
    }
    void pageSizes() {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        // Set before the page is built, so its texts are made in this language from the start.
        l10n::setLanguage(language);
        DemoUi ui(size);
        QVERIFY(ui.open(QStringView(sl::ShoppingListRoutes::root).toString()));
        // A title without any click: the page chooses a list by itself when it opens.
        QVERIFY(ui.runUntil([&] { return ui.listNames().size() == 3 && !ui.panelTitle().isEmpty(); }));
        ui.chooseList(u"Haftalik bozorlik"_s);
        // Waits for the 4 items of this list, so that the picture does not show a half-loaded
        // pane.
        QVERIFY(ui.runUntil([&] { return ui.items()->model()->rowCount() == 4; }));
        ui.shot(u"shopping_demo_page_%1_%2"_s.arg(size.width()).arg(language));
        QCOMPARE(ui.host.window->size(), size);  // nothing made the window grow past it
        ui.click("shareButton");
        ui.shot(u"shopping_demo_share_%1_%2"_s.arg(size.width()).arg(language));
        overlaytest::button(ui.dialog(), u"bexloraButton"_s)->click();
        ui.settle();
        QTest::keyClicks(ui.dialog()->findChild<QLineEdit*>(u"phoneField"_s), u"907654321"_s);
        ui.rig.tc->advance(500);
        // The dialog is looked up inside the wait; the picture is taken once the search has found
        // a shop to send to.
        QVERIFY(ui.runUntil([&] { return overlaytest::button(ui.dialog(), u"sendButton"_s)->isEnabled(); }));
        ui.shot(u"shopping_demo_share_to_shop_%1_%2"_s.arg(size.width()).arg(language));
    }
};

// The class with Q_OBJECT is declared in this source, so its moc output has to be included here as
// well.
BEXLORA_TEST(ShoppingListDemoTest)
#include "shopping_list_demo_test.moc"
