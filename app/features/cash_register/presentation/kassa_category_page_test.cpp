/*
 * Drives the category page through its widgets against a scripted service. CategoryRig scripts the
 * entry list and the statistics, open() puts the page into the rig's window and waits for its
 * first load, and the tests then click and compare texts, toasts, navigation and request counts.
 * Extra replies, such as for PATCH or DELETE, are scripted before the click that sends the
 * request. The cases cover a page with and without a handed statistics row, an edit, a delete that
 * succeeds and one the service refuses.
 */
#include "features/cash_register/presentation/kassa_category_page.h"

#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/kassa_page_test_support.h"
#include "features/cash_register/presentation/widgets/kassa_entries_list_model.h"
#include "features/cash_register/presentation/widgets/kassa_kpi_card.h"
#include "features/cash_register/presentation/widgets/kassa_page_header.h"
#include "features/cash_register/presentation/widgets/kassa_transactions_table.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;
using kassapagetest::entry;
using kassapagetest::PageRig;
using kassapagetest::Reply;

namespace {

// Serves PATCH as well as DELETE: the edit test scripts its reply on this same route, and only the
// method tells them apart.
const QString categoryDeleteRoute = u"api/mobile/shops/{shop}/expense-categories/{id}"_s;
const QString categoryStatsRoute = u"api/mobile/shops/{shop}/expenses/chart"_s;

// The id matches the one open() passes, and the amount equals the two scripted entries, 400000 +
// 200000.
KassaCategoryShare categoryShare() {
    return KassaCategoryShare{
        .categoryId = 5, .name = u"Ijara"_s, .amount = 600000, .percent = 67, .color = u"#EB5757"_s};
}

struct CategoryRig : PageRig {
    CategoryRig() {
        // Gives the page something to go back to, which the delete test then sees as "<pop>".
        nav.poppable = true;
        scriptList(false, {entry(11, "expence", 400000, "Ijara"), entry(12, "expence", 200000, "Ijara")});
        // The chart answer lists no categories, so the 67% a test finds on a card can only come
        // from the handed share.
        service.reply("GET", categoryStatsRoute, Reply::json(200, Json{{"categories", Json::array()}}));
    }
    // The window owns the page as its parent, so categoryPage is a plain pointer. Settling before
    // the return lets tests read loaded entries at once.
    KassaCategoryPage* open(std::optional<KassaCategoryShare> share) {
        categoryPage = new KassaCategoryPage(container(), false, 5, std::move(share), window.get());
        window->layout()->addWidget(categoryPage);
        categoryPage->show();
        settle();
        return categoryPage;
    }
    // Needs open() first. The confirmation dialog appears only after the first click is processed,
    // hence the settle between the two clicks.
    void confirmDelete() {
        QTest::mouseClick(categoryPage->deleteButton(), Qt::LeftButton);
        settle();
        QTest::mouseClick(overlaytest::button(host->topDialog(), u"confirmButton"_s), Qt::LeftButton);
        settle();
    }
    KassaCategoryPage* categoryPage = nullptr;
};

// Keep the returned guard in a named variable: dropped at once, it would switch back to Uzbek
// before the test starts. Tests create it after the rig, so it runs while the rig still exists.
auto categoryInRussian() {
    l10n::setLanguage(u"ru");
    return qScopeGuard([] { l10n::setLanguage(u"uz"); });
}

}  // namespace

class KassaCategoryPageTest : public QObject {
    Q_OBJECT
private slots:
    void aStoredLocationShowsTheEntriesAlone() {
        CategoryRig rig;
        const auto russian = categoryInRussian();
        KassaCategoryPage* page = rig.open(std::nullopt);
        QCOMPARE(page->header()->title()->text(), u"Категория"_s);
        QCOMPARE(page->header()->subtitle()->text(), u"Расходы"_s);
        QVERIFY(!page->cardsRow()->isVisible());
        QCOMPARE(page->table()->model()->rowCount(), 2);
        QVERIFY(!page->table()->isDeletable());
        // With no share handed over, the id alone must still narrow the list.
        QVERIFY(rig.queryOf("GET", kassapagetest::expensesRoute).contains(u"category_id=5"_s));
    }

    void theHandedShareFillsTheCards() {
        CategoryRig rig;
        KassaCategoryPage* page = rig.open(categoryShare());
        QCOMPARE(page->header()->title()->text(), u"Ijara"_s);
        QCOMPARE(page->currencyText(), u"UZS"_s);
        QCOMPARE(page->card(KassaCategoryPage::amountCard)->value()->text(), u"600 000 UZS"_s);
        QCOMPARE(page->card(KassaCategoryPage::shareCard)->value()->text(), u"67%"_s);
        // The share here is given no count; two is the number of scripted entries.
        QCOMPARE(page->card(KassaCategoryPage::transactionsCard)->value()->text(), u"2"_s);
        // A currency the service does not list has no code.
        rig.filter().setCurrency(9);
        rig.settle();
        QCOMPARE(page->currencyText(), QString());
    }

    void anEditChangesThePagesOwnCopy() {
        CategoryRig rig;
        // The reply holds only id, name and colour, so an amount or percent lost by the merge
        // would show up below.
        rig.service.reply(
            "PATCH", categoryDeleteRoute,
            Reply::json(200, Json{{"category", {{"id", 5}, {"name", "Do'kon ijarasi"}, {"color", "#2F80ED"}}}}));
        KassaCategoryPage* page = rig.open(categoryShare());
        const int entriesBefore = rig.count(kassapagetest::expensesRoute);
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        rig.settle();
        auto* name = rig.host->topDialog()->findChild<QLineEdit*>(u"kassaCategoryName"_s);
        QCOMPARE(name->text(), u"Ijara"_s);
        name->setText(u"Do'kon ijarasi"_s);
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), cash_register_texts::saveAction()),
                          Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.service.lastRequest("PATCH", categoryDeleteRoute));
        QCOMPARE(page->share()->name, u"Do'kon ijarasi"_s);
        // The test never touches the colour in the dialog, so #2F80ED in place of #EB5757 proves
        // the service's answer was taken over.
        QCOMPARE(page->share()->color, u"#2F80ED"_s);
        QCOMPARE(page->share()->amount, 600000.0);
        QCOMPARE(page->share()->percent, 67);
        QCOMPARE(page->header()->title()->text(), u"Do'kon ijarasi"_s);
        // An edit must not load the entries again.
        QCOMPARE(rig.count(kassapagetest::expensesRoute), entriesBefore);
    }

    void aDeleteReloadsTheStatisticsAndGoesBack() {
        CategoryRig rig;
        const auto russian = categoryInRussian();
        rig.service.reply("DELETE", categoryDeleteRoute, Reply::json(200, Json{{"message", "ok"}}));
        // The statistics page below listens to its loader.
        Subscription statistics = rig.container().listen(kassaStatsProvider(false), [] {});
        // Lets the first statistics load finish, so that the count taken next includes it and the
        // delete accounts for exactly one more.
        rig.settle();
        const int before = rig.count(categoryStatsRoute);
        rig.open(categoryShare());
        rig.confirmDelete();
        QCOMPARE(rig.toasts(), QStringList{u"Категория удалена"_s});
        QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
        QCOMPARE(rig.count(categoryStatsRoute), before + 1);
    }

    void aRefusedDeleteStays_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        // An empty message leaves the body as {}, and the page must fall back to its own text; the
        // other row expects the service's words unchanged.
        QTest::newRow("without message") << QString() << u"Не удалось удалить категорию"_s;
        QTest::newRow("with message") << u"В категории есть записи"_s << u"В категории есть записи"_s;
    }
    void aRefusedDeleteStays() {
        QFETCH(QString, message);
        QFETCH(QString, toast);
        CategoryRig rig;
        const auto russian = categoryInRussian();
        Json body = Json::object();
        if (!message.isEmpty()) body["message"] = message.toStdString();
        rig.service.reply("DELETE", categoryDeleteRoute, Reply::json(422, body));
        rig.open(categoryShare());
        rig.confirmDelete();
        QCOMPARE(rig.toasts(), QStringList{toast});
        // A refusal must cause no navigation at all, so the user stays on the category.
        QVERIFY(rig.nav.calls.empty());
    }
};

BEXLORA_TEST(KassaCategoryPageTest)
#include "kassa_category_page_test.moc"
