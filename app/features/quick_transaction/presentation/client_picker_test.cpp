/*
 * Drives a ClientPickerView against a scripted service and checks the rows it shows, the requests
 * it sends and the clients it hands over. PickerRig answers the page load and the searches on one
 * path, records picks in a list, and keeps a model tester attached while rows change. Time runs on
 * two clocks: tc moves the pause after typing, serviceClock releases answers held back by delays.
 * Set the replies, page and the shop choice before open(), because opening already loads the first
 * rows; searchRows and delays may change between searches.
 */
#include "features/quick_transaction/presentation/client_picker.h"

#include "core/state/container.h"
#include "features/quick_transaction/quick_transaction_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QAction>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;
using quicktest::Reply;

// Lets Prefill travel through QTest's data table, which stores its values as QVariant. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(InlineCreateClientForm::Prefill)

namespace {

// Builds one client as the service sends it. The id ends the phone number, so id 1 gives
// +998900000001, and keys in extra overwrite the basic ones.
Json pickerRow(qint64 id, const char* name, Json balance, Json extra = Json::object()) {
    Json row{{"id", id}, {"name", name}, {"phone_number", "+99890000000" + std::to_string(id)}, {"balance", balance}};
    for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
    return row;
}

// The rows a search answers with: "<text> 1" .. "<text> n".
Json pickerSearchRows(const QString& text, int n) {
    Json rows = Json::array();
    // Ids start at 101 and balances run -1, -2 and so on, which keeps these rows apart from the
    // single-digit ids the tests give to recent clients.
    for (int i = 1; i <= n; ++i)
        rows.push_back(pickerRow(100 + i, (text + u' ' + QString::number(i)).toStdString().c_str(), -i));
    return rows;
}

struct PickerRig : quicktest::Rig {
    widgettest::HostFixture f;
    ClientPickerView* picker = nullptr;
    // Declared after f, so it is destroyed first and stops watching the model before the host goes
    // away.
    std::unique_ptr<QAbstractItemModelTester> tester;
    QList<RecentClient> picked;
    // Read when a search is answered, not when the rig is built, so a test can change the size of
    // the next answer.
    int searchRows = 3;

    explicit PickerRig(bool withShop = true) : quicktest::Rig(std::nullopt, withShop) {
        // A search answers with rows named after what was searched, so a test sees whose answer it shows.
        service.handle("GET", quicktest::shopClientsPath, [this](const testkit::Request& r) {
            // Page load and search share one path, and only the search text tells them apart.
            // pageLoads() relies on the same distinction.
            const QString search = r.queryValue(u"search"_s);
            if (search.isEmpty()) return Reply::json(200, quicktest::list(page));
            return Reply::json(200, quicktest::list(pickerSearchRows(search, searchRows))).after(delays.value(search));
        });
        // Without a selected shop the picker searches under shop 0. This handler answers it with
        // no rows.
        service.handle("GET", u"api/mobile/shops/0/shop-clients"_s,
                       [](const testkit::Request&) { return Reply::json(200, quicktest::list()); });
    }

    Json page = Json::array();
    QHash<QString, qint64> delays;  // by searched text, on the service's clock

    // Selects the shop before the view exists, so the view starts with it. The tester is attached
    // before drain(), which puts the row changes made by the first answers under its watch.
    void open() {
        selectShop();
        picker = f.setContent(new ClientPickerView(container(), [this](const RecentClient& c) { picked << c; }));
        tester = std::make_unique<QAbstractItemModelTester>(picker->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        drain();
    }
    void type(const QString& text) { QTest::keyClicks(picker->searchEdit(), text); }
    void key(Qt::Key k) { QTest::keyClick(picker->searchEdit(), k); }
    // Requests on the shared path less those with no search text: one page load and one search
    // count as 2 - 1 = 1.
    int searches() { return count("GET", quicktest::shopClientsPath) - pageLoads(); }
    int pageLoads() {
        int n = 0;
        for (const testkit::Request& r : service.requests("GET", quicktest::shopClientsPath))
            if (r.queryValue(u"search"_s).isEmpty()) ++n;
        return n;
    }
    QStringList names() const {
        QStringList out;
        for (const RecentClient& c : picker->shownRows()) out << c.name;
        return out;
    }
    // Asks each row through its role instead of reading highlighted(), which may point past the
    // rows and then marks none of them.
    QList<bool> highlightedRows() const {
        QList<bool> out;
        for (int r = 0; r < picker->model()->rowCount(); ++r)
            out << picker->model()->index(r).data(ClientPickerModel::HighlightedRole).toBool();
        return out;
    }
};

}  // namespace

class ClientPickerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The service counts a plain balance as what the client owes, and the picker turns it round:
    // 120000 becomes -120000. Entries in "balances" keep their sign, so "-50000" is shown as -50
    // 000.
    void recentRowsTurnAroundAndTakeThePageBalances() {
        PickerRig rig;
        rig.service.reply(
            "GET", quicktest::recentPath,
            Reply::json(200, quicktest::list(Json::array({pickerRow(1, "Ali", 120000, {{"last_debt_amount", 5000}}),
                                                          pickerRow(2, "Vali", -3000, {{"currency_code", "USD"}}),
                                                          pickerRow(3, "Sami", 0)}))));
        // The page differs from the recent list on purpose: another order, an extra client 9 and
        // no client 2. The recent list must keep its own order and members and take only the
        // balances, matched by client.
        rig.page =
            Json::array({pickerRow(3, "Sami", 0,
                                   {{"balances", Json::array({Json{{"currency_code", "UZS"}, {"balance", 0}},
                                                              Json{{"currency_code", "USD"}, {"balance", "0.001"}}})}}),
                         pickerRow(9, "Other", -1),
                         pickerRow(1, "Ali", -1,
                                   {{"balances", Json::array({Json{{"currency_code", "UZS"}, {"balance", "-50000"}},
                                                              Json{{"currency_code", "USD"}, {"balance", 0}}})}})});
        rig.open();
        QCOMPARE(rig.names(), (QStringList{u"Ali"_s, u"Vali"_s, u"Sami"_s}));
        QCOMPARE(rig.last("GET", quicktest::recentPath)->query.queryItems(),
                 (QList<QPair<QString, QString>>{{u"limit"_s, u"10"_s}}));
        const QList<RecentClient>& rows = rig.picker->shownRows();
        // The page row for Ali carries -1, so -120000 shows that the plain balance still comes
        // from the recent row.
        QCOMPARE(rows[0].balance, -120000.0);
        QCOMPARE(rows[0].lastDebtAmount, 5000.0);
        QCOMPARE(rows[0].balances.size(), 2);
        QCOMPARE(rows[1].balance, 3000.0);
        QVERIFY(rows[1].balances.isEmpty());

        const auto amounts = [&rows](int i) {
            QStringList out;
            for (const ClientTileAmount& a : clientTileAmounts(rows[i])) out << a.text + u'/' + QString::number(a.sign);
            return out;
        };
        // The USD entry is zero and drops out beside a balance worth showing.
        QCOMPARE(amounts(0), QStringList{u"-50 000 UZS/-1"_s});
        // With no per-currency list the tile falls back to the plain balance in the row's own
        // currency.
        QCOMPARE(amounts(1), QStringList{u"+3 000 USD/1"_s});
        QCOMPARE(amounts(2), QStringList{u"0 UZS/0"_s});  // all zero: the first one, muted

        const QRect second = rig.picker->listView()->visualRect(rig.picker->model()->index(0));
        // Item views take mouse events on their viewport, and visualRect() answers in viewport
        // coordinates. The rectangle is that of row 0, hence the comparison with rows[0].
        QTest::mouseClick(rig.picker->listView()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(rig.picked.size(), 1);
        QCOMPARE(rig.picked[0], rows[0]);
    }

    // Recent clients need a shop, so no such request goes out. The empty text also depends on the
    // step: no clients yet before a search, nothing found after one.
    void withoutAShopNoRecentsButSearchStillRuns() {
        PickerRig rig(false);
        rig.open();
        QCOMPARE(rig.count("GET", quicktest::recentPath), 0);
        QVERIFY(rig.picker->emptyLabel()->isVisible());
        QCOMPARE(rig.picker->emptyLabel()->text(), u"Hozircha mijoz yo'q"_s);
        rig.type(u"Ali"_s);
        rig.tc->advance(ClientPickerView::debounceMs);
        QCOMPARE(rig.count("GET", u"api/mobile/shops/0/shop-clients"_s), 1);
        QCOMPARE(rig.picker->emptyLabel()->text(), u"Hech narsa topilmadi"_s);
    }

    void typingSearchesOncePerPause() {
        PickerRig rig;
        rig.open();
        rig.type(u"Ali"_s);
        // Heading and add button follow the text at once, before any request has gone out.
        QCOMPARE(rig.picker->headingLabel()->text(), u"Qidiruv natijalari"_s);
        QCOMPARE(rig.picker->addButton()->text(), u"Yangi mijoz qo'shish: \"Ali\""_s);
        // Stops 10 ms short of the pause. The added letter and one more full pause must then give
        // a single request, for Alim and none for Ali.
        rig.tc->advance(ClientPickerView::debounceMs - 10);
        QCOMPARE(rig.searches(), 0);
        rig.type(u"m"_s);
        rig.tc->advance(ClientPickerView::debounceMs);
        QCOMPARE(rig.searches(), 1);
        QCOMPARE(
            rig.last("GET", quicktest::shopClientsPath)->query.queryItems(QUrl::FullyDecoded),
            (QList<QPair<QString, QString>>{{u"page"_s, u"1"_s}, {u"per_page"_s, u"20"_s}, {u"search"_s, u"Alim"_s}, {u"include_balances"_s, u"true"_s}}));
        QCOMPARE(rig.names(), (QStringList{u"Alim 1"_s, u"Alim 2"_s, u"Alim 3"_s}));
        QVERIFY(!rig.picker->isLoading());
    }

    void onlyTheNewestAnswerIsShown() {
        PickerRig rig;
        rig.delays.insert(u"Ali"_s, 1000);
        rig.open();
        rig.type(u"Ali"_s);
        rig.tc->advance(ClientPickerView::debounceMs);
        // The request has to reach the service before its clock moves, otherwise the 1000 ms would
        // pass before the answer was being held.
        QTRY_COMPARE(rig.service.pendingReplies(), 1);  // sent, its answer held
        // The new letter alone makes the pending answer stale, although the search for Alim has
        // not been sent yet. The picker goes on loading through that pause.
        rig.type(u"m"_s);
        rig.serviceClock.advance(1000);
        rig.drain();
        QVERIFY(rig.names().isEmpty());  // the answer for Ali is dropped
        QVERIFY(rig.picker->isLoading());
        rig.tc->advance(ClientPickerView::debounceMs);
        rig.drain();
        QCOMPARE(rig.names(), (QStringList{u"Alim 1"_s, u"Alim 2"_s, u"Alim 3"_s}));
    }

    void blanksAndTheClearButtonShowTheRecentRows() {
        PickerRig rig;
        rig.service.reply("GET", quicktest::recentPath,
                          Reply::json(200, quicktest::list(Json::array({pickerRow(1, "Ali", 0)}))));
        rig.open();
        // Blanks alone are not a search: no request goes out, the heading stays on recent clients
        // and there is nothing to clear.
        rig.type(u"   "_s);
        rig.tc->advance(ClientPickerView::debounceMs);
        QCOMPARE(rig.searches(), 0);
        QCOMPARE(rig.names(), QStringList{u"Ali"_s});
        QCOMPARE(rig.picker->headingLabel()->text(), u"Yaqinda foydalanilgan"_s);
        QVERIFY(!rig.picker->clearAction()->isVisible());

        rig.type(u"Vali"_s);
        QVERIFY(rig.picker->clearAction()->isVisible());
        rig.picker->clearAction()->trigger();
        rig.tc->advance(ClientPickerView::debounceMs);
        QCOMPARE(rig.searches(), 0);  // the pending search went with the text
        QCOMPARE(rig.picker->searchEdit()->text(), QString());
        QVERIFY(rig.picker->searchEdit()->hasFocus());
        QCOMPARE(rig.names(), QStringList{u"Ali"_s});
    }

    void theKeyboardMovesAndPicks() {
        PickerRig rig;
        rig.searchRows = 2;
        rig.open();
        rig.type(u"Ali"_s);
        rig.tc->advance(ClientPickerView::debounceMs);
        rig.drain();
        // The highlight stops at both ends. Up on row 0 stays at 0, and two Downs over two rows go
        // 0, 1, 1.
        rig.key(Qt::Key_Up);
        QCOMPARE(rig.picker->model()->highlighted(), 0);
        rig.key(Qt::Key_Down);
        rig.key(Qt::Key_Down);
        QCOMPARE(rig.picker->model()->highlighted(), 1);
        QCOMPARE(rig.highlightedRows(), (QList<bool>{false, true}));
        rig.key(Qt::Key_Return);
        QCOMPARE(rig.picked.size(), 1);
        QCOMPARE(rig.picked[0].name, u"Ali 2"_s);

        // While the next answer is on its way the old rows stay and the highlight moves through them.
        rig.searchRows = 3;
        rig.type(u"m"_s);
        rig.tc->advance(ClientPickerView::debounceMs);
        rig.drain();
        rig.key(Qt::Key_Down);
        rig.key(Qt::Key_Down);
        QCOMPARE(rig.picker->model()->highlighted(), 2);
        rig.searchRows = 1;
        // Holds the answer for Alimo, so the three rows of the previous answer stay on screen
        // while the keys below move through them.
        rig.delays.insert(u"Alimo"_s, 500);
        rig.type(u"o"_s);
        rig.tc->advance(ClientPickerView::debounceMs);
        QTRY_COMPARE(rig.service.pendingReplies(), 1);
        QCOMPARE(rig.names().size(), 3);
        rig.key(Qt::Key_Down);
        rig.key(Qt::Key_Down);
        rig.serviceClock.advance(500);
        rig.drain();
        QCOMPARE(rig.names(), QStringList{u"Alimo 1"_s});
        // The single new row is not highlighted because the highlight was left further down the
        // old list. Return must still pick the row that is there.
        QCOMPARE(rig.highlightedRows(), QList<bool>{false});
        rig.key(Qt::Key_Return);
        QCOMPARE(rig.picked.last().name, u"Alimo 1"_s);
    }

    // QtTest feeds these rows to prefill(), pairing the two slots by the _data suffix.
    void prefill_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<InlineCreateClientForm::Prefill>("prefill");
        // The digits are 998901234567; without the country code 998 the nine digits 901234567
        // remain.
        QTest::newRow("full number") << u"+998 (90) 123-45-67"_s << InlineCreateClientForm::Prefill{{}, u"901234567"_s};
        QTest::newRow("name and digits") << u"Ali 90"_s << InlineCreateClientForm::Prefill{u"Ali 90"_s, {}};
        QTest::newRow("seven digits") << u"1234567"_s << InlineCreateClientForm::Prefill{{}, u"1234567"_s};
        // Four digits are too few for a phone number, so the text is kept as a name, dash
        // included.
        QTest::newRow("too few digits") << u"12-34"_s << InlineCreateClientForm::Prefill{u"12-34"_s, {}};
        // Only the leading 998 is the country code. The second one belongs to the number, which
        // leaves 998123456.
        QTest::newRow("998 only once") << u"998998123456"_s << InlineCreateClientForm::Prefill{{}, u"998123456"_s};
    }
    void prefill() {
        QFETCH(QString, query);
        QFETCH(InlineCreateClientForm::Prefill, prefill);
        QCOMPARE(InlineCreateClientForm::prefillFor(query), prefill);
    }

    void aClientMadeInPlaceIsPickedAtOnce() {
        PickerRig rig;
        // The first save fails and the second succeeds, so one form goes through the error and the
        // retry.
        rig.service.sequence(
            "POST", u"api/mobile/clients"_s,
            {Reply::json(500, Json{{"message", "Xato"}}), Reply::json(201, Json{{"data", {{"id", 77}}}})});
        rig.open();
        rig.type(u"1234567"_s);
        QTest::mouseClick(rig.picker->addButton(), Qt::LeftButton);
        InlineCreateClientForm* form = rig.picker->createForm();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->phoneEdit()->text(), u"1234567"_s);
        QVERIFY(form->nameEdit()->hasFocus());
        QTest::keyClicks(form->nameEdit(), u"   "_s);
        // The field already holds seven digits. 8 and 9 fill it up to nine, the letter is refused
        // and so are the digits after the ninth.
        QTest::keyClicks(form->phoneEdit(), u"8a9123"_s);  // digits only, nine at most
        QCOMPARE(form->phoneEdit()->text(), u"123456789"_s);
        QVERIFY(!form->saveButton()->isEnabled());  // a blank name
        form->nameEdit()->setText(u" Ali "_s);
        QVERIFY(form->saveButton()->isEnabled());

        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        rig.drain();
        QCOMPARE(form->error(), u"Xato"_s);
        QVERIFY(form->saveButton()->isEnabled());
        QVERIFY(rig.picked.isEmpty());

        // Return in the phone field saves just as the button does. The request carries the trimmed
        // name and the number with +998 put back.
        QTest::keyClick(form->phoneEdit(), Qt::Key_Return);
        rig.drain();
        QCOMPARE(quicktest::jsonText(rig.last("POST", u"api/mobile/clients"_s)->json()),
                 quicktest::jsonText((Json{{"shop_id", 3}, {"name", "Ali"}, {"phone_number", "+998123456789"}})));
        QCOMPARE(rig.picked.size(), 1);
        // The reply holds nothing but the id, so name and phone must come from the form and the
        // other fields keep their defaults.
        RecentClient expected;
        expected.id = 77;
        expected.name = u"Ali"_s;
        expected.phoneNumber = u"+998123456789"_s;
        QCOMPARE(rig.picked[0], expected);
        QVERIFY(form->isSaving());  // the host moves on
    }

    void theFormGoesBackToTheList() {
        PickerRig rig;
        rig.open();
        // The add button opens the form with an empty search field too.
        QTest::mouseClick(rig.picker->addButton(), Qt::LeftButton);
        QVERIFY(rig.picker->isCreating());
        QTest::mouseClick(rig.picker->createForm()->backButton(), Qt::LeftButton);
        QVERIFY(!rig.picker->isCreating());
        QVERIFY(rig.picker->searchEdit()->isVisible());
    }
};

BEXLORA_TEST(ClientPickerTest)
#include "client_picker_test.moc"
