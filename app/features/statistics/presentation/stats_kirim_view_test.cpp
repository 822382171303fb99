/*
 * Checks the goods-receipt view through the products tab, from scripted service replies to the
 * texts on the cards. KirimRig replaces the receipt dialogs with recorders, so a tap can be
 * followed to the dialog or the location it opens, and the request count tells whether the data
 * was loaded again. Cards are replaced at each redraw, so the tests fetch them from the view anew
 * after anything that reloads.
 */
#include "features/statistics/presentation/stats_kirim_view.h"

#include "features/statistics/presentation/statistics_page_test_support.h"
#include "features/statistics/presentation/stats_products_tab.h"
#include "features/statistics/statistics_texts.h"
#include "features/suppliers/supplier_record_edits.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using namespace stats;
using statspagetest::StatsRig;

namespace {
// The totals count no products although three items are listed, which exercises the fallback of
// the total row. The history entries carry fewer ids one after another: delivery, invoice and
// supplier; invoice alone; supplier alone; none. The second supplier has neither a name nor an id.
Json kirimsAnswer() {
    return Json{
        {"data",
         {{"totals", {{"amount", 900000}, {"kirims", 2}, {"products", 0}}},
          {"items",
           {{{"name", "Un"}, {"code", "U1"}, {"qty", 3}, {"unit", "qop"}, {"amount", 600000}, {"avg_cost", 200000}},
            {{"name", "Tuz"}, {"qty", 10}, {"amount", 200000}, {"avg_cost", 20000}},
            {{"name", "Shakar"}, {"qty", 2}, {"amount", 100000}, {"avg_cost", 50000}}}},
          {"top_suppliers",
           {{{"supplier_id", 7}, {"name", "Ali"}, {"amount", 800000}, {"kirims", 2}},
            {{"name", ""}, {"amount", 100000}, {"kirims", 1}}}},
          {"history",
           {{{"delivery_group_id", 40},
             {"invoice_id", 41},
             {"supplier", {{"id", 7}, {"name", "Ali"}}},
             {"date", "2024-03-15T05:00:00Z"},
             {"items_count", 2},
             {"amount", 500000}},
            {{"invoice_id", 42}, {"items_count", 1}, {"amount", 300000}},
            {{"supplier", {{"id", 8}, {"name", "Vali"}}}, {"items_count", 1}, {"amount", 100000}},
            {{"supplier", {{"name", ""}}}, {"items_count", 3}, {"amount", 0}}}}}}};
}

// Flattens a row to "title|detail|value", with " >" added when it can be tapped, so that a whole
// list compares as strings.
QString kirimRowText(const ProductStatRow& r) {
    return r.shownTitle() + u'|' + r.detail.value_or(QString()) + u'|' + r.value + (r.tappable ? u" >"_s : QString());
}

// Reads the model back from the section's view, so the check covers what the view was really
// given.
QStringList kirimRowsOf(StatsSection* section) {
    QStringList out;
    auto* model = static_cast<ProductStatRowsModel*>(section->rowsView()->model());
    for (int i = 0; i < model->rowCount(); ++i) out << kirimRowText(*model->rowAt(i));
    return out;
}

// The dialogs a receipt opens: the calls they got, and what they answer.
struct Dialogs {
    // One entry per call, the kind and then the id, such as "group 40".
    QStringList opened;
    // False means the dialog changed nothing, and then the view must not reload.
    bool answer = false;
};

struct KirimRig : StatsRig {
    explicit KirimRig(Json answer = kirimsAnswer()) {
        service.reply("GET", statstest::productKirimsRoute, devserver::Reply::json(200, std::move(answer)));
        // The recorders share ownership of the log, so it lives as long as they do. The member is
        // declared further down, but its initializer has already run when the constructor body
        // starts.
        auto log = dialogs;
        const auto open = [log](QString kind) {
            // The answer is read when the dialog is called, so a test can change it between two
            // taps.
            return [log, kind](QWidget*, ProviderContainer&, qint64 id) -> QCoro::Task<bool> {
                log->opened << kind + u' ' + QString::number(id);
                co_return log->answer;
            };
        };
        container().addOverride(supplierReceiptDialogsProvider.overrideWithValue(
            SupplierReceiptDialogs{open(u"invoice"_s), open(u"group"_s)}));
    }
    // The view exists only after its button in the tab has been clicked, hence the click and
    // settle() before the cast.
    KirimView* mountKirim() {
        auto* tab = mount(new StatsProductsTab(container(), window.get()));
        tab->viewButton(ProductStatsView::kirim)->click();
        settle();
        auto* view = qobject_cast<KirimView*>(tab->view());
        Q_ASSERT(view);
        return view;
    }
    std::shared_ptr<Dialogs> dialogs = std::make_shared<Dialogs>();
};
}  // namespace

class KirimViewTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with the function of the same name without "_data" and runs that once per
    // row; the error travels as an int and is cast back there.
    void theErrorKindsReadAsTheirTexts_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("unavailable")
            << int(ProductKirimsError::unavailable)
            << u"Kirim statistikasi hali serverda yoqilmagan. Keyinroq qayta urinib ko'ring."_s;
        QTest::newRow("offline") << int(ProductKirimsError::offline) << u"Internet aloqasi yo'q"_s;
        QTest::newRow("failed") << int(ProductKirimsError::failed) << u"Kirimlarni yuklab bo'lmadi"_s;
    }
    void theErrorKindsReadAsTheirTexts() {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(kirimErrorText(ProductKirimsError(error)), text);
    }

    // Three rows whose totals count no products: the total row counts the rows.
    void thePeriodCardListsWhatCameIn() {
        // The entry's 05:00 UTC is 10:00 in Tashkent, at UTC+5, which is the time expected in the
        // history row. The zone is set first so that it holds while the rows are formatted.
        statstest::Zone zone("Asia/Tashkent");
        KirimRig rig;
        KirimView* view = rig.mountKirim();
        KirimPeriodCard* card = view->periodCard();
        QVERIFY(card);
        QCOMPARE(card->headline()->valueText(), u"900 000 UZS"_s);
        QStringList figures;
        for (QLabel* label : card->headline()->rowLabels()) figures << label->text();
        // The headline shows the service's own 0 products, while the total row further down says
        // 3.
        QVERIFY2(figures.contains(u"2"_s) && figures.contains(u"0"_s), qPrintable(figures.join(u',')));
        QCOMPARE(kirimRowsOf(card), (QStringList{u"Un|3 qop • o'rtacha 200 000 UZS|600 000 UZS"_s,
                                                 u"Tuz|10 • o'rtacha 20 000 UZS|200 000 UZS"_s,
                                                 u"Shakar|2 • o'rtacha 50 000 UZS|100 000 UZS"_s}));
        QCOMPARE(kirimRowText(*card->totalRow()), u"Jami|3 ta mahsulot|900 000 UZS"_s);
        QCOMPARE(rig.queryOf("GET", statstest::productKirimsRoute).contains(u"history_limit=5"_s), true);

        // The first three entries have something to open and carry the mark; the last has no id
        // and does not. Empty and absent supplier names both read "Boshqa".
        QCOMPARE(kirimRowsOf(view->historySection()),
                 (QStringList{u"Ali|15.03.2024 10:00 • 2 ta mahsulot|500 000 UZS >"_s,
                              u"Boshqa|1 ta mahsulot|300 000 UZS >"_s, u"Vali|1 ta mahsulot|100 000 UZS >"_s,
                              u"Boshqa|3 ta mahsulot|0 UZS"_s}));
        QCOMPARE(kirimRowsOf(view->topSuppliersSection()),
                 (QStringList{u"Ali|2 ta kirim|800 000 UZS >"_s, u"Boshqa|1 ta kirim|100 000 UZS"_s}));
    }

    void aPeriodWithoutReceiptsSaysSo() {
        // The answer has no items, history or suppliers at all, and absent lists must read as
        // empty ones.
        KirimRig rig(Json{{"data", {{"totals", {{"amount", 0}}}}}});
        KirimView* view = rig.mountKirim();
        QCOMPARE(view->periodCard()->emptyLabel()->text(), u"Bu davrda kirim yo'q"_s);
        QVERIFY(!view->periodCard()->totalRow());
        QCOMPARE(view->historySection()->emptyLabel()->text(), u"Bu davrda kirim yo'q"_s);
        // No suppliers, no empty text: the section is not there.
        QVERIFY(view->topSuppliersSection()->isHidden());
    }

    // A delivery opens its group, a lone receipt its invoice, a supplier's its page; the rest
    // is inert. Only a dialog that changed something reloads.
    void aHistoryRowOpensWhatItHas() {
        KirimRig rig;
        KirimView* view = rig.mountKirim();
        // Mounting has already made requests, so later counts are compared with this one.
        const int asked = rig.requests(statstest::productKirimsRoute);
        emit view->historySection()->rowActivated(0);
        rig.settle();
        // The entry also has invoice 41 and supplier 7; the delivery takes precedence.
        QCOMPARE(rig.dialogs->opened, QStringList{u"group 40"_s});
        QCOMPARE(rig.requests(statstest::productKirimsRoute), asked);

        rig.dialogs->answer = true;
        emit view->historySection()->rowActivated(1);
        rig.settle();
        QCOMPARE(rig.dialogs->opened.last(), u"invoice 42"_s);
        // The dialog now answers true, so exactly one more request is expected.
        QCOMPARE(rig.requests(statstest::productKirimsRoute), asked + 1);

        emit view->historySection()->rowActivated(2);
        rig.settle();
        QCOMPARE(rig.nav.lastLocation(), u"/suppliers/8"_s);
        // Counted before the tap on the entry without ids, which must add neither a navigation nor
        // a dialog: the log stays at "group 40" and "invoice 42".
        const auto calls = rig.nav.calls.size();
        emit view->historySection()->rowActivated(3);
        rig.settle();
        QCOMPARE(rig.nav.calls.size(), calls);
        QCOMPARE(rig.dialogs->opened.size(), 2);

        // No settle() is needed here: a supplier row navigates directly, while a history row goes
        // through a spawned task.
        emit view->topSuppliersSection()->rowActivated(0);
        QCOMPARE(rig.nav.lastLocation(), u"/suppliers/7"_s);
        qobject_cast<AppButton*>(view->historySection()->trailing())->click();
        QCOMPARE(rig.nav.lastLocation(), u"/kirim"_s);
    }

    // Not offered by the service: the text and "Yangilash"; pressing it shows the spinner, then
    // the text again. The history and the suppliers stay away meanwhile.
    void aServiceWithoutTheStatisticsOffersARefresh() {
        KirimRig rig;
        // Replaces the 200 reply set by the rig's constructor, and does so before the view is
        // mounted and asks.
        rig.service.reply("GET", statstest::productKirimsRoute,
                          devserver::Reply::json(404, Json{{"message", "Topilmadi"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*kirims"_s));
        KirimView* view = rig.mountKirim();
        KirimPeriodCard* card = view->periodCard();
        QVERIFY(card->errorLabel());
        QCOMPARE(card->errorLabel()->text(), StatsStrings::kirimUnavailable());
        QCOMPARE(card->refreshButton()->text(), u"Yangilash"_s);
        QVERIFY(!view->historySection());
        QVERIFY(!view->topSuppliersSection());

        // The delayed reply keeps the request pending, so the loading state can be looked at
        // before the clock is advanced.
        rig.service.reply("GET", statstest::productKirimsRoute,
                          devserver::Reply::json(404, Json{{"message", "Topilmadi"}}).after(1000));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*kirims"_s));
        card->refreshButton()->click();
        rig.settle();
        // The retry has made a new card; the former pointer belongs to one that was scheduled for
        // deletion.
        card = view->periodCard();
        // No value is held after the failure, so the large spinner appears together with the small
        // one in the title.
        QVERIFY(card->spinner());
        QVERIFY(card->titleSpinnerShown());
        QVERIFY(!card->errorLabel());
        rig.serviceClock.advance(1000);
        rig.settle();
        QVERIFY(view->periodCard()->errorLabel());
        QCOMPARE(view->periodCard()->errorLabel()->text(), StatsStrings::kirimUnavailable());
    }

    // The client may try a server error or a lost connection again before it gives up.
    void otherFailuresReadAsTheirKind() {
        KirimRig rig;
        rig.service.reply("GET", statstest::productKirimsRoute, devserver::Reply::json(500, Json{{"message", "X"}}));
        KirimView* view = rig.mountKirim();
        // Looks the card up at every poll, because each redraw replaces it and there may be none
        // for a while.
        const auto failed = [view] { return view->periodCard() && view->periodCard()->errorLabel(); };
        // Settling once may not be enough when the client tries again, so this runs on until an
        // error is shown.
        QVERIFY(rig.tc->runUntil(failed));
        QCOMPARE(view->periodCard()->errorLabel()->text(), u"Kirimlarni yuklab bo'lmadi"_s);

        // A dropped connection must give the offline text, not the general one that the 500 gave.
        rig.service.reply("GET", statstest::productKirimsRoute, devserver::Reply::disconnect());
        view->periodCard()->refreshButton()->click();
        rig.settle();
        QVERIFY(rig.tc->runUntil(failed));
        QCOMPARE(view->periodCard()->errorLabel()->text(), u"Internet aloqasi yo'q"_s);
    }
};

BEXLORA_TEST(KirimViewTest)
#include "stats_kirim_view_test.moc"
