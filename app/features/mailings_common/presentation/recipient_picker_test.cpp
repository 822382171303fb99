/*
 * Drives the recipient picker and its list model with simulated typing, key presses and clicks,
 * then compares the shown rows, the reported selections and the visible parts. One test works on
 * the model alone; the others build a rig whose callback records a new selection and hands it back
 * to the picker, so a click travels out to the owner and returns as ticks. The sample clients are
 * chosen so that ids 1 and 4 are debtors, 2 is a creditor and 3 is neither. The interface language
 * is global state and is put back after a test changes it.
 */
#include "features/mailings_common/presentation/recipient_picker.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QAction>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mailings;

namespace {
// Builds a client with just the fields these tests look at. The defaults mean no balances per
// currency and a zero single balance, so a call with an id, a name and no phone gives a client
// that is neither debtor nor creditor.
MailingClient rpClient(qint64 id, QString name, std::optional<QString> phone, MailingBalances in = {},
                       MailingBalances out = {}, double balance = 0) {
    MailingClient c;
    c.id = id;
    c.name = std::move(name);
    c.phoneNumber = std::move(phone);
    c.inBalances = std::move(in);
    c.outBalances = std::move(out);
    c.balance = balance;
    return c;
}

// A debtor per currency, a creditor, one with nothing but a name, and a debtor by the single
// balance only.
QList<MailingClient> rpClients() {
    // Ids follow the row order, so row 0 is client 1 and row 3 is client 4. Aziz owes through a
    // negative incoming UZS balance, Bobur is owed through a positive outgoing USD balance, and
    // Sardor counts as a debtor only through the single balance of 3000.
    return {rpClient(1, u"Aziz Karimov"_s, u"+998901234567"_s, {{u"UZS"_s, -5000}}),
            rpClient(2, u"Bobur"_s, u"+998935550011"_s, {}, {{u"USD"_s, 20}}), rpClient(3, u"Dilnoza"_s, std::nullopt),
            rpClient(4, u"Sardor Aliyev"_s, u"+998977771234"_s, {}, {}, 3000)};
}

// Reduces clients to their ids in the order given, so a comparison checks both which rows are
// shown and how they are ordered.
QList<qint64> rpIds(const QList<MailingClient>& clients) {
    QList<qint64> ids;
    for (const MailingClient& c : clients) ids << c.id;
    return ids;
}

// The picker inside its owner, which stores every change and passes it back, as the dialog does.
struct PickerRig {
    // Selections in the order they were reported; the tests read the last one after an action.
    // Declared before the picker, so it is destroyed after it and outlives the callback that
    // appends to it.
    QList<RecipientIds> changes;
    std::unique_ptr<RecipientPicker> picker;

    // The callback captures this rig and uses its picker pointer, which is set only once the
    // picker's constructor has returned. The rig must therefore stay where it was built, and the
    // callback can't run during construction.
    explicit PickerRig(QList<MailingClient> clients = rpClients(), bool loading = false) {
        // The fallback tests also look at the single balance, which is what makes client 4 a
        // debtor here.
        RecipientPicker::Options options{
            .debtorTest = [](const MailingClient& c) { return c.isDebtorWithFallback(); },
            .creditorTest = [](const MailingClient& c) { return c.isCreditorWithFallback(); }};
        picker = std::make_unique<RecipientPicker>(
            std::move(clients), loading, RecipientIds{},
            [this](RecipientIds ids) {
                changes << ids;
                picker->setSelectedIds(ids);
            },
            std::move(options));
        // A widget reports itself visible only when its parents are shown, and the row rectangles
        // used for clicks and heights need a laid out list, so the picker gets a size and is shown
        // at once.
        picker->resize(520, 480);
        picker->show();
    }
    QList<qint64> shownIds() const { return rpIds(picker->model()->shownClients()); }
    // Types key by key, so the text reaches the picker through the field's own editing. The field
    // is cleared first, otherwise a second search would be appended to the first.
    void search(const QString& text) {
        picker->searchField()->clear();
        QTest::keyClicks(picker->searchField(), text);
    }
};
}  // namespace

// A slot with a partner ending in _data runs once per row of that partner, and a new rig is built
// for each run, so no selection or search carries over.
class RecipientPickerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test function, so the switch to Russian in the captions test can't change
    // the Uzbek texts that others expect.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theModelHoldsTheSearchAndTheTicks() {
        RecipientListModel model;
        // Attached before the clients are set, so it follows every later change of the model and
        // fails the test when a signal or an index breaks the item model contract.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setClients(rpClients());
        QCOMPARE(model.rowCount(), 4);
        // Created after the first list was set, so it counts only what the change of ticks emits.
        QSignalSpy ticks(&model, &QAbstractItemModel::dataChanged);
        model.setSelectedIds({4, 2});
        // The shown rows repaint their boxes.
        QCOMPARE(ticks.count(), 1);
        // The third signal argument is the list of changed roles. Naming the check state alone
        // tells the view that names and row heights stay as they were.
        QCOMPARE(ticks.at(0).at(2).value<QList<int>>(), QList<int>{Qt::CheckStateRole});
        QCOMPARE(model.data(model.index(1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        QCOMPARE(model.data(model.index(0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        // The spaces are trimmed and case is ignored, which leaves Sardor as the only row. He
        // moves from row 3 to row 0 and is still ticked, because ticks belong to client ids and
        // not to row numbers.
        model.setSearch(u"  SARDOR "_s);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), RecipientListModel::ClientIdRole).toLongLong(), 4);
        QCOMPARE(model.data(model.index(0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        model.setSearch(u"yo'q"_s);
        QCOMPARE(model.rowCount(), 0);
        // The ticks are cleared while no row is shown, the case in which there is no first or last
        // row to report as changed.
        model.setSelectedIds({});
        model.setSearch(QString());
        QCOMPARE(model.rowCount(), 4);
        // A new list keeps the search.
        model.setSearch(u"b"_s);
        // With "b" still active, Bahrom matches and Olim does not, so two clients give one row.
        model.setClients({rpClient(7, u"Bahrom"_s, std::nullopt), rpClient(8, u"Olim"_s, std::nullopt)});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), u"Bahrom"_s);
    }

    void theSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("shown");
        // The blank text is trimmed to nothing for matching and so filters nobody out.
        QTest::newRow("only spaces") << u"   "_s << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("a name, any case, trimmed") << u" aZIz "_s << QList<qint64>{1};
        QTest::newRow("part of a last name") << u"liyev"_s << QList<qint64>{4};
        // These digits occur only inside Bobur's number, +998935550011, and in no name.
        QTest::newRow("in the phone only") << u"5550011"_s << QList<qint64>{2};
        // Dilnoza has no phone: found by her name only.
        QTest::newRow("every phone") << u"+998"_s << QList<qint64>{1, 2, 4};
        QTest::newRow("nobody") << u"Zafar"_s << QList<qint64>{};
    }
    void theSearch() {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, shown);
        PickerRig rig;
        rig.search(typed);
        // The picker keeps the text exactly as typed; trimming applies only to the matching. So "
        // aZIz " comes back with its spaces.
        QCOMPARE(rig.picker->searchText(), typed);
        QCOMPARE(rpIds(rig.picker->filtered()), shown);
        QCOMPARE(rig.shownIds(), shown);
        // The two sides must agree: the empty text is the shown body when nobody matches, and is
        // not when at least one client does.
        QCOMPARE(rig.picker->shownBody() == rig.picker->emptyText(), shown.isEmpty());
        if (shown.isEmpty()) QCOMPARE(rig.picker->emptyText()->text(), u"Hozircha ma'lumot yo'q"_s);
        // Depends on the raw text, so the action also shows for three spaces, although they filter
        // nothing.
        QCOMPARE(rig.picker->searchClearAction()->isVisible(), !typed.isEmpty());
        rig.picker->searchClearAction()->trigger();
        QCOMPARE(rig.picker->searchText(), QString());
        QCOMPARE(rig.shownIds(), (QList<qint64>{1, 2, 3, 4}));
        QVERIFY(!rig.picker->searchClearAction()->isVisible());
    }

    // Each replaces the whole selection with every client passed in that qualifies, hidden by
    // the search or not.
    void quickSelectionsIgnoreTheSearch() {
        PickerRig rig;
        // Leaves only Bobur in the list, so a chip that worked on the shown rows would report {2}
        // or nothing instead of the ids below.
        rig.search(u"bob"_s);
        QCOMPARE(rig.shownIds(), (QList<qint64>{2}));
        QTest::mouseClick(rig.picker->allChip(), Qt::LeftButton);
        QCOMPARE(rig.changes.last(), (RecipientIds{1, 2, 3, 4}));
        // Replaces the four ids with 1 and 4: Aziz by his UZS balance, Sardor by the single
        // balance. Neither is shown at this moment.
        QTest::mouseClick(rig.picker->debtorsChip(), Qt::LeftButton);
        QCOMPARE(rig.changes.last(), (RecipientIds{1, 4}));
        QTest::mouseClick(rig.picker->creditorsChip(), Qt::LeftButton);
        QCOMPARE(rig.changes.last(), (RecipientIds{2}));
        QCOMPARE(rig.picker->searchText(), u"bob"_s);
    }

    void debtorsWithoutDebtorsClearTheSelection() {
        PickerRig rig({rpClient(2, u"Bobur"_s, u"+998935550011"_s, {}, {{u"USD"_s, 20}}),
                       rpClient(3, u"Dilnoza"_s, std::nullopt)});
        // Makes the selection non-empty first, so the empty result of the debtors chip is a
        // visible change: it is still reported, and the clear button goes away.
        QTest::mouseClick(rig.picker->allChip(), Qt::LeftButton);
        QVERIFY(rig.picker->clearButton()->isVisible());
        QTest::mouseClick(rig.picker->debtorsChip(), Qt::LeftButton);
        QCOMPARE(rig.changes.last(), RecipientIds{});
        QVERIFY(!rig.picker->clearButton()->isVisible());
    }

    void spaceAndClicksToggleARow() {
        PickerRig rig;
        RecipientListView* list = rig.picker->listView();
        QVERIFY(!rig.picker->clearButton()->isVisible());
        // The space key acts on the current row of the focused list, so both are set before the
        // key is sent. Row 3 is client 4.
        list->setFocus();
        list->setCurrentIndex(rig.picker->model()->index(3));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(rig.changes.last(), (RecipientIds{4}));
        // The clear button shows as soon as one client is chosen.
        QVERIFY(rig.picker->clearButton()->isVisible());
        // Item views take mouse events on their viewport, and the row rectangle is in viewport
        // coordinates, so the click has to be sent there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(rig.picker->model()->index(0)).center());
        QCOMPARE(rig.changes.last(), (RecipientIds{4, 1}));
        QCOMPARE(rig.picker->model()->data(rig.picker->model()->index(0), Qt::CheckStateRole).value<Qt::CheckState>(),
                 Qt::Checked);
        // The click made its row the current one.
        QCOMPARE(list->currentIndex().row(), 0);
        // Client 1 was ticked by the click, so the same row is now unticked and only 4 remains.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(rig.changes.last(), (RecipientIds{4}));
        QTest::mouseClick(rig.picker->clearButton(), Qt::LeftButton);
        QCOMPARE(rig.changes.last(), RecipientIds{});
        QVERIFY(!rig.picker->clearButton()->isVisible());
    }

    void whileLoadingOnlyTheSpinnerShows() {
        PickerRig rig({}, true);
        // The spinner sits inside a page of its own, so the body to compare with is its parent.
        QCOMPARE(rig.picker->shownBody(), rig.picker->spinner()->parentWidget());
        QVERIFY(rig.picker->spinner()->isVisible());
        QVERIFY(!rig.picker->emptyText()->isVisible());
        QVERIFY(!rig.picker->listView()->isVisible());
        // Clients that arrive while loading is still on don't reveal the list; only the end of
        // loading does.
        rig.picker->setClients(rpClients());
        QVERIFY(rig.picker->spinner()->isVisible());
        rig.picker->setLoading(false);
        QVERIFY(rig.picker->listView()->isVisible());
        QVERIFY(!rig.picker->spinner()->isVisible());
    }

    // A second line only for a phone or a balance line to show.
    void aBareClientHasASingleLineRow() {
        // Aziz gets a second line from a negative incoming balance, Bobur from his phone.
        // Dilnoza's incoming 10 and outgoing -2 give no balance line, and Olim's empty phone
        // counts as none.
        PickerRig rig({rpClient(1, u"Aziz"_s, std::nullopt, {{u"UZS"_s, -5}}), rpClient(2, u"Bobur"_s, u"+99890"_s),
                       rpClient(3, u"Dilnoza"_s, std::nullopt, {{u"UZS"_s, 10}}, {{u"UZS"_s, -2}}),
                       rpClient(4, u"Olim"_s, u""_s)});
        QListView* list = rig.picker->listView();
        const QList<int> heights{list->visualRect(rig.picker->model()->index(0)).height(),
                                 list->visualRect(rig.picker->model()->index(1)).height(),
                                 list->visualRect(rig.picker->model()->index(2)).height(),
                                 list->visualRect(rig.picker->model()->index(3)).height()};
        QCOMPARE(heights, (QList<int>{RecipientRowDelegate::twoLineHeight, RecipientRowDelegate::twoLineHeight,
                                      RecipientRowDelegate::oneLineHeight, RecipientRowDelegate::oneLineHeight}));
    }

    void captionsFollowTheLanguage() {
        PickerRig rig;
        QCOMPARE(rig.picker->creditorsChip()->text(), u"Haqdorlar"_s);
        QCOMPARE(rig.picker->clearButton()->text(), u"Tozalash"_s);
        l10n::setLanguage(u"ru");
        // The first caption is polled because the change may need the event loop to run; once it
        // has arrived, the others are compared directly.
        QTRY_COMPARE(rig.picker->allChip()->text(), u"Все"_s);
        QCOMPARE(rig.picker->debtorsChip()->text(), u"Должники"_s);
        QCOMPARE(rig.picker->creditorsChip()->text(), u"Кредиторы"_s);
        QCOMPARE(rig.picker->clearButton()->text(), u"Очистить"_s);
        QCOMPARE(rig.picker->searchField()->placeholderText(), u"Найти клиента..."_s);

        // A label passed in the options takes the place of the translated caption, here
        // "Кредиторы". The debtor and creditor tests can stay empty because no chip is clicked.
        RecipientPicker own({}, false, {}, [](RecipientIds) {},
                            {.debtorTest = {}, .creditorTest = {}, .creditorsLabel = u"Переплата"_s});
        QCOMPARE(own.creditorsChip()->text(), u"Переплата"_s);
    }
};

BEXLORA_TEST(RecipientPickerTest)
#include "recipient_picker_test.moc"
