/*
 * Drives the share dialogs and their row model against a scripted service, checking what the user
 * sees and what is posted. ShareUi prepares the replies and a blank shopping list scope; a test
 * adds its own replies, opens a dialog, presses buttons by object name, then compares toasts,
 * requests, the clipboard and opened addresses. Two clocks matter: one is moved for the pause
 * after typing, the other releases delayed replies. The dialogs are held in QPointers, so a null
 * pointer is how a test sees that one has closed. The row model is tested directly, without
 * widgets.
 */
#include "features/shopping_list/presentation/share_dialogs.h"
#include "features/shopping_list/presentation/share_rows_model.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shopping_list/presentation/shopping_list_pages_test_support.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using namespace shoppinglisttest;

namespace {
const QString sharesRoute = u"api/mobile/shops/3/shopping-lists/5/shares"_s;
const QString suppliersRoute = u"api/mobile/shops/3/shopping-lists/bexlora-suppliers"_s;
const QString lookupRoute = u"api/mobile/shops/3/shopping-lists/bexlora-supplier-lookup"_s;

// Every item gets 2 kg, which the row tests see as the subtitle "2 kg"; tests that need another
// quantity or unit change the returned copy.
sl::ShoppingListItem item(qint64 id, const char* name) {
    sl::ShoppingListItem i;
    i.id = id;
    i.name = QString::fromUtf8(name);
    i.quantity = 2;
    i.unit = u"kg"_s;
    return i;
}

// Replies a test needs beyond these are added after construction and before the press that
// triggers the request.
struct ShareUi : UiRig {
    ShareUi() {
        // These replies are scripted before show(), so they are in place for whatever the scope
        // asks while it is being built.
        rig.service.reply("GET", listsRoute, devserver::Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", u"api/mobile/shops/3/units"_s,
                          devserver::Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", listsRoute + u"/pending-shares/count"_s,
                          devserver::Reply::json(200, Json{{"count", 0}}));
        // One supplier has a phone written with spaces, the other has none; pickedSupplier relies
        // on this order and on both cases.
        rig.service.reply(
            "GET", suppliersRoute,
            devserver::Reply::json(
                200, Json{{"data",
                           {{{"id", 21}, {"shop_id", 8}, {"name", "Ulgurji"}, {"phone_number", "+998 90 111 22 33"}},
                            {{"id", 22}, {"shop_id", 9}, {"name", "Nomer yo'q"}}}}}));
        // The page content is an empty widget: the tests need only the scope and a parent for the
        // dialogs.
        scope = show(new sl::ShoppingListScope(
            container(), [](QWidget* parent, sl::ShoppingListBlocs&) { return new QWidget(parent); }));
    }
    // Shares items 1 and 2 of list 5 in shop 3; these ids must agree with the 5 and 3 in
    // sharesRoute, or the scripted replies would not match the request.
    void open() {
        spawn(sl::showShareShoppingListDialog(scope->content(), {item(1, "Olma"), item(2, "Non")}, 5, 3), scope);
        settle();
        share = dialog();
    }
    // Looks the button up in the dialog that is current at that moment, so the same call works
    // after a second dialog has opened over the first.
    void press(const char* name) {
        overlaytest::button(dialog(), QString::fromLatin1(name))->click();
        settle();
    }
    void replyShare(const Json& data) {
        rig.service.reply("POST", sharesRoute, devserver::Reply::json(201, Json{{"data", data}}));
    }
    // Dereferences the last request, so at least one share must have been posted before this is
    // called.
    Json lastShareBody() const { return rig.service.lastRequest("POST", sharesRoute)->json(); }
    // Opens the service share from the share dialog.
    void openBexlora() {
        open();
        press("bexloraButton");
        bexlora = dialog();
    }
    // This and the two finders below go through bexlora, so they are valid only after
    // openBexlora() and while that dialog lives.
    QLineEdit* phone() const { return bexlora->findChild<QLineEdit*>(u"phoneField"_s); }
    QListView* shops() const { return bexlora->findChild<QListView*>(u"shopList"_s); }
    QAbstractButton* sendButton() const { return bexlora->findChild<QAbstractButton*>(u"sendButton"_s); }
    // Moves the clock that the pause after typing is measured on; delayed service replies wait on
    // rig.serviceClock instead.
    void advance(qint64 ms) {
        rig.tc->advance(ms);
        settle();
    }

    sl::ShoppingListScope* scope = nullptr;
    // Both pointers turn null when their dialog is destroyed, which the tests wait for as proof of
    // closing.
    QPointer<OverlayDialog> share;
    QPointer<OverlayDialog> bexlora;
};
}  // namespace

class ShareDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        // The expected texts below are Russian, so the language is set for the whole class and put
        // back to uz in cleanupTestCase.
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    void nothingChosenSendsNothing() {
        ShareUi ui;
        ui.open();
        QVERIFY(ui.share);
        QCOMPARE(ui.share->findChild<QLabel*>(u"selectedCount"_s)->text(), u"2 / 2"_s);
        testkit::saveScreenshot(ui.host.window.get(), u"shopping_share_dialog"_s);
        ui.press("deselectAll");
        QCOMPARE(ui.share->findChild<QLabel*>(u"selectedCount"_s)->text(), u"0 / 2"_s);
        // With no item chosen each of the three ways to share must give the same hint, leave the
        // share dialog on top and, as counted after the loop, post nothing.
        for (const char* b : {"copyButton", "browserButton", "bexloraButton"}) {
            ui.press(b);
            QCOMPARE(ui.toasts(), QStringList{u"Выбрать все"_s});
            QCOMPARE(ui.dialog(), ui.share.data());
        }
        QCOMPARE(ui.rig.service.count("POST", sharesRoute), 0);
    }

    // The service's own message goes out unchanged; without one the template carries the link.
    void copyPutsTheMessage_data() {
        QTest::addColumn<QString>("smsText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own text") << u"Narx $link kerak"_s << u"Narx $link kerak"_s;
        // The null string marks the case where the reply has no sms_text at all; the expected text
        // then ends with the url from the same reply.
        QTest::newRow("template")
            << QString()
            << u"Пожалуйста, уточните для меня цены на этот список.\n\nОткройте, чтобы просмотреть "
               u"список:\nhttps://h/s/u1"_s;
    }
    // The "$link" in the first row must reach the clipboard as it stands: a text from the service
    // is not treated as a template.
    void copyPutsTheMessage() {
        QFETCH(QString, smsText);
        QFETCH(QString, expected);
        ShareUi ui;
        Json data{{"id", 1}, {"uuid", "u1"}, {"url", "https://h/s/u1"}};
        // Tests for null, not for empty, so that the key is left out of the reply only for the
        // template row.
        if (!smsText.isNull()) data["sms_text"] = smsText.toStdString();
        ui.replyShare(data);
        ui.open();
        ui.press("copyButton");
        // The dialog closes by itself after a successful copy; the clipboard and toast are
        // compared only once that has happened.
        QVERIFY(ui.runUntil([&] { return !ui.share; }));
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(ui.toasts(), QStringList{u"Ссылка скопирована"_s});
        // A link share names the user's own shop, 3, as the target, and both items because all are
        // chosen when the dialog opens.
        QVERIFY2(ui.lastShareBody() == (Json{{"type", "link"}, {"item_ids", {1, 2}}, {"target_shop_id", 3}}),
                 ui.lastShareBody().dump().c_str());
        QVERIFY(ui.opened->isEmpty());
    }

    void secondPressWhileRunningSendsNothing() {
        ShareUi ui;
        // The reply is held back for 1000 ms of service time, which keeps the first share running
        // while the next buttons are pressed.
        ui.rig.service.reply(
            "POST", sharesRoute,
            devserver::Reply::json(201, Json{{"data", {{"id", 1}, {"url", "https://h/s/1"}}}}).after(1000));
        ui.open();
        ui.press("copyButton");
        // Waits until the service has the first request, so the presses that follow surely fall
        // within the running share.
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("POST", sharesRoute) == 1; }));
        ui.press("copyButton");
        ui.press("browserButton");
        // Releases the held reply; the dialog can close only now.
        ui.rig.serviceClock.advance(1000);
        QVERIFY(ui.runUntil([&] { return !ui.share; }));
        QCOMPARE(ui.rig.service.count("POST", sharesRoute), 1);
        QVERIFY(ui.opened->isEmpty());  // the copy was running, not the browser
    }

    // Only a web address goes to the opener; another, or none, is told and the dialog stays.
    void browserOpensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://h/s/u1"_s << true;
        // Plain http is accepted as well, here with a loopback address, a port and a path.
        QTest::newRow("http") << u"http://127.0.0.1:8/s/u1"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void browserOpensOnlyWebAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        ShareUi ui;
        // The empty row still sends a url key, with an empty string as its value.
        ui.replyShare(Json{{"id", 1}, {"url", url.toStdString()}});
        ui.open();
        ui.press("browserButton");
        // Waits for the request and not for the dialog to close, because in the rows that open
        // nothing it stays.
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("POST", sharesRoute) == 1; }));
        ui.settle();
        if (opens) {
            QVERIFY(ui.runUntil([&] { return !ui.share; }));
            // The opener must get exactly one address, equal to the one the service returned.
            QCOMPARE(*ui.opened, QList<QUrl>{QUrl(url)});
        } else {
            QVERIFY(ui.share);
            QVERIFY(ui.opened->isEmpty());
            // The refused address is appended to the message, so for the empty row the toast ends
            // right after the colon and space.
            QCOMPARE(ui.toasts(), QStringList{u"Не удалось открыть ссылку: "_s + url});
            // idle again: another press makes another share
            ui.press("copyButton");
            QVERIFY(ui.runUntil([&] { return ui.rig.service.count("POST", sharesRoute) == 2; }));
        }
    }

    // A refusal by the service shows the service's own message word for word and keeps the dialog,
    // so the user can try again.
    void failedShareStaysWithItsMessage() {
        ShareUi ui;
        ui.rig.service.reply("POST", sharesRoute, devserver::Reply::json(422, Json{{"message", "Ro'yxat bo'sh"}}));
        ui.open();
        ui.press("copyButton");
        QVERIFY(ui.runUntil([&] { return !ui.toasts().isEmpty(); }));
        QVERIFY(ui.share);
        QCOMPARE(ui.toasts(), QStringList{u"Ro'yxat bo'sh"_s});
    }
};

class BexloraShareDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        // Same arrangement as in ShareDialogTest: Russian for the expected toasts, uz again
        // afterwards.
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // Eight digits look nothing up; the ninth does after the pause; one shop found is chosen, and
    // a deleted digit keeps it. The send names the found shop's supplier.
    void phoneLookupAndSend() {
        ShareUi ui;
        // The found shop has id 40 and belongs to supplier 21; the two differ so that the posted
        // body shows which id went into which field.
        ui.rig.service.reply(
            "GET", lookupRoute,
            devserver::Reply::json(
                200,
                Json{{"data", {{{"id", 40}, {"name", "Ulgurji Savdo"}, {"address", "Chorsu"}, {"supplier_id", 21}}}}}));
        ui.replyShare(Json{{"id", 2}, {"url", "https://h/s/2"}});
        ui.openBexlora();
        // The second dialog opens over the first, and the first stays alive beneath it until the
        // send succeeds.
        QVERIFY(ui.bexlora && ui.bexlora != ui.share);
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("GET", suppliersRoute) == 1; }));
        QTest::keyClicks(ui.phone(), u"90123456"_s);
        // 600 ms is longer than the 500 ms pause, so the missing lookup is due to the eighth digit
        // being the last, not to too little time.
        ui.advance(600);
        QCOMPARE(ui.rig.service.count("GET", lookupRoute), 0);
        QTest::keyClicks(ui.phone(), u"7"_s);
        // Checks the pause to the millisecond: nothing is asked at 499 ms, and the one more that
        // makes 500 sets the lookup off.
        ui.advance(499);
        QCOMPARE(ui.rig.service.count("GET", lookupRoute), 0);
        ui.advance(1);
        // No row is clicked here: a single result is chosen by itself, and the enabled button is
        // the sign of it.
        QVERIFY(ui.runUntil([&] { return ui.sendButton()->isEnabled(); }));
        // The typed 901234567 is sent with the fixed prefix, as +998901234567.
        QCOMPARE(ui.rig.service.lastRequest("GET", lookupRoute)->queryValue(u"phone"_s), u"+998901234567"_s);
        QCOMPARE(ui.shops()->model()->rowCount(), 1);
        testkit::saveScreenshot(ui.host.window.get(), u"shopping_share_to_shop"_s);

        // Back to eight digits, and past the pause again: no second lookup goes out, and the shop
        // found before stays listed and chosen.
        QTest::keyClick(ui.phone(), Qt::Key_Backspace);
        ui.advance(600);
        QCOMPARE(ui.rig.service.count("GET", lookupRoute), 1);
        QCOMPARE(ui.shops()->model()->rowCount(), 1);
        QVERIFY(ui.sendButton()->isEnabled());

        ui.sendButton()->click();
        QVERIFY(ui.runUntil([&] { return !ui.share && !ui.bexlora; }));
        // Unlike a link share, the target is the found shop, 40, and the supplier id comes from
        // the lookup reply.
        QVERIFY2(ui.lastShareBody() ==
                     (Json{{"type", "bexlora"}, {"item_ids", {1, 2}}, {"target_shop_id", 40}, {"supplier_id", 21}}),
                 ui.lastShareBody().dump().c_str());
        QCOMPARE(ui.toasts(), QStringList{u"Успешно отправлено"_s});
    }

    // "+998 " and the number read as one: the digits start a space after the prefix's glyphs.
    void prefixStandsOneSpaceFromTheNumber() {
        // Measures the painted field itself, since the gap between prefix and number shows only in
        // the pixels.
        ShareUi ui;
        ui.openBexlora();
        QLineEdit* phone = ui.phone();
        QTest::keyClicks(phone, u"9"_s);
        ui.settle();
        const QImage image = phone->grab().toImage();
        // A column has ink when a pixel in the middle half of the height is darker than lightness
        // 140. For a height of 40 that is rows 10 to 29, so the top and bottom edges of the field
        // are left out and cannot join the glyphs into one run.
        QList<bool> ink(image.width(), false);
        for (int x = 0; x < image.width(); ++x)
            for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
                if (QColor(image.pixel(x, y)).lightness() < 140) ink[x] = true;
        // The runs of columns with ink: "+", "9", "9", "8", then the typed "9".
        QList<std::pair<int, int>> runs;
        // Neighbouring inked columns join into one run of first and last column: ink at 3, 4, 5
        // and 8 gives {3, 5} and {8, 8}.
        for (int x = 0; x < ink.size(); ++x) {
            if (!ink[x]) continue;
            if (runs.isEmpty() || runs.back().second != x - 1)
                runs.push_back({x, x});
            else
                runs.back().second = x;
        }
        // The fifth run is read below, so fewer runs must stop the test here.
        QVERIFY2(runs.size() >= 5, qPrintable(QString::number(runs.size())));
        // Counts the blank columns between two runs: if the "8" ends at column 30 and the typed
        // digit starts at 36, the gap is 5.
        const int gap = runs[4].first - runs[3].second - 1;
        const int glyphGap = runs[3].first - runs[2].second - 1;  // between "9" and "8"
        const int space = QFontMetrics(phone->font()).horizontalAdvance(u' ');
        // Two glyphs already stand glyphGap apart without a space, so the limit is that plus one
        // space and one pixel for rounding. With a glyph gap of 2 and a space of 4 the prefix may
        // stand up to 7 columns away.
        QVERIFY2(gap <= glyphGap + space + 1,
                 qPrintable(u"gap %1, glyphs %2, space %3"_s.arg(gap).arg(glyphGap).arg(space)));
    }

    // Emptying the field drops the shops found.
    void emptiedFieldDropsTheResult() {
        ShareUi ui;
        // Two shops are returned, so none is chosen by itself and the send button must stay
        // disabled.
        ui.rig.service.reply(
            "GET", lookupRoute,
            devserver::Reply::json(200, Json{{"data", {{{"id", 40}, {"name", "A"}}, {{"id", 41}, {"name", "B"}}}}}));
        ui.openBexlora();
        QTest::keyClicks(ui.phone(), u"901234567"_s);
        ui.advance(500);
        // Asks whether the list is shown relative to its dialog, so the answer does not depend on
        // the window itself being visible.
        QVERIFY(ui.runUntil([&] { return ui.shops()->isVisibleTo(ui.bexlora); }));
        QCOMPARE(ui.shops()->model()->rowCount(), 2);
        QVERIFY(!ui.sendButton()->isEnabled());  // two: the user chooses
        // Unlike deleting one digit, which keeps the result, emptying the field removes the list.
        ui.phone()->clear();
        ui.advance(500);
        QVERIFY(!ui.shops()->isVisibleTo(ui.bexlora));
        QVERIFY(!ui.sendButton()->isEnabled());
    }

    void lookupNotFound_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        // All error replies carry the same message, but for 404 the app's own text is expected; an
        // empty result with status 200 gives that text too, and another error shows the service's
        // message.
        QTest::newRow("404") << 404 << u"Магазин для этого номера не найден"_s;
        QTest::newRow("none") << 200 << u"Магазин для этого номера не найден"_s;
        QTest::newRow("other") << 422 << u"Noto'g'ri raqam"_s;
    }
    void lookupNotFound() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        ShareUi ui;
        ui.rig.service.reply("GET", lookupRoute,
                             status == 200 ? devserver::Reply::json(200, Json{{"data", Json::array()}})
                                           : devserver::Reply::json(status, Json{{"message", "Noto'g'ri raqam"}}));
        ui.openBexlora();
        QTest::keyClicks(ui.phone(), u"901234567"_s);
        ui.advance(500);
        // The toast is the sign that the lookup has ended; only then does the disabled button say
        // something about the result.
        QVERIFY(ui.runUntil([&] { return !ui.toasts().isEmpty(); }));
        QCOMPARE(ui.toasts(), QStringList{toast});
        QVERIFY(!ui.sendButton()->isEnabled());
    }

    // A picked supplier looks up its own number; one without a number looks nothing up.
    void pickedSupplier_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("lookups");
        // The row numbers follow the order of the suppliers in the ShareUi reply: 0 has a phone, 1
        // has none.
        QTest::newRow("with phone") << 0 << 1;
        QTest::newRow("without phone") << 1 << 0;
    }
    void pickedSupplier() {
        QFETCH(int, row);
        QFETCH(int, lookups);
        ShareUi ui;
        // Supplier 99 differs on purpose from the picked supplier's 21, so the posted id tells
        // which of the two was used.
        ui.rig.service.reply(
            "GET", lookupRoute,
            devserver::Reply::json(200, Json{{"data", {{{"id", 40}, {"name", "A"}, {"supplier_id", 99}}}}}));
        ui.replyShare(Json{{"id", 2}, {"url", "https://h/s/2"}});
        ui.openBexlora();
        // The suppliers must have arrived before the picker is opened, as its list is expected to
        // hold both rows.
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("GET", suppliersRoute) == 1; }));
        ui.settle();
        ui.bexlora->findChild<QAbstractButton*>(u"supplierPicker"_s)->click();
        ui.settle();
        auto* list = ui.dialog()->findChild<QListView*>(u"supplierList"_s);
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 2);
        // Sends the view's signal directly, which spares the test from finding the row's position
        // for a mouse click.
        emit list->clicked(list->model()->index(row, 0));
        ui.settle();
        // Picking a row closes the picker, which makes the phone dialog the current one again.
        QCOMPARE(ui.dialog(), ui.bexlora.data());
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("GET", lookupRoute) == lookups; }));
        ui.settle();
        if (lookups == 0) {
            QVERIFY(!ui.sendButton()->isEnabled());
            return;
        }
        // The stored "+998 90 111 22 33" goes out without its spaces. No advance() comes before
        // it, unlike for a typed number.
        QCOMPARE(ui.rig.service.lastRequest("GET", lookupRoute)->queryValue(u"phone"_s), u"+998901112233"_s);
        QVERIFY(ui.sendButton()->isEnabled());
        ui.sendButton()->click();
        QVERIFY(ui.runUntil([&] { return !ui.bexlora; }));
        QVERIFY(ui.lastShareBody()["supplier_id"] == Json(21));  // the picked one, not the shop's 99
    }
};

class ShareRowsModelTest : public QObject {
    Q_OBJECT
private slots:
    void rows() {
        // Covers the two gaps an item can have: a quantity of zero drops the whole subtitle, and a
        // missing unit leaves the number with the space after it, "1.5 ".
        sl::ShoppingListItem none = item(3, "Tuz");
        none.quantity = 0;
        sl::ShoppingListItem unitless = item(4, "Non");
        unitless.unit.reset();
        unitless.quantity = 1.5;
        // The chosen ids are given as 4, 1 to show that the rows keep the order of the items and
        // that choice is a matter of membership only.
        const QList<sl::ShareRow> items = sl::shareRowsOf({item(1, "Olma"), none, unitless}, {4, 1});
        QCOMPARE(items, (QList<sl::ShareRow>{{1, u"Olma"_s, u"2 kg"_s, true},
                                             {3, u"Tuz"_s, QString(), false},
                                             {4, u"Non"_s, u"1.5 "_s, true}}));
        // A lower-case name must still give a capital initial, "U", and a supplier without a name
        // gives "?".
        sl::Supplier named{21, 8, u"ulgurji"_s, u"+998 90 111 22 33"_s};
        sl::Supplier unnamed{22, 9, QString(), std::nullopt};
        sl::ShareRowsModel model;
        // The tester watches the model's signals from here on and turns a breach of the item model
        // rules into a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(sl::shareRowsOf({named, unnamed}));
        QCOMPARE(model.index(0).data(sl::ShareRowsModel::InitialRole).toString(), u"U"_s);
        QCOMPARE(model.index(0).data(sl::ShareRowsModel::SubtitleRole).toString(), u"+998 90 111 22 33"_s);
        QCOMPARE(model.index(1).data(sl::ShareRowsModel::InitialRole).toString(), u"?"_s);
    }

    // A new choice repaints the same rows; other shops replace them.
    void marksKeepTheRows() {
        sl::LookupShop a{40, u"A"_s, std::nullopt, u"Chorsu"_s, 21};
        sl::LookupShop b{41, u"B"_s, std::nullopt, std::nullopt, std::nullopt};
        sl::ShareRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(sl::shareRowsOf({a, b}, std::nullopt));
        // The spies start after the first fill, which itself was a reset, so both counts begin at
        // zero.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // The ids 40 and 41 are unchanged and only the mark of 41 is new: one dataChanged for the
        // whole list and no reset.
        model.setRows(sl::shareRowsOf({a, b}, 41));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!model.index(0).data(sl::ShareRowsModel::MarkedRole).toBool());
        QVERIFY(model.index(1).data(sl::ShareRowsModel::MarkedRole).toBool());
        // Equal rows are no change at all, so the count stays at 1.
        model.setRows(sl::shareRowsOf({a, b}, 41));
        QCOMPARE(changes.count(), 1);
        // With shop 40 gone the ids no longer match, and the model resets.
        model.setRows(sl::shareRowsOf({b}, 41));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 1);
    }
};

// The classes with Q_OBJECT are defined in this source file, so the moc output has to be included
// at its end, after them.
BEXLORA_TEST(ShareDialogTest)
BEXLORA_TEST(ShareRowsModelTest)
BEXLORA_TEST(BexloraShareDialogTest)
#include "share_dialogs_test.moc"
