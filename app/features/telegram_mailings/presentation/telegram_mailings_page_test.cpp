/*
 * Drives the mailings page and its detail dialog against a scripted service and checks what the
 * user would see and what was requested. Each test that shows a page builds its own PageRig, sets
 * replies by method and route before the page is shown, and calls settle to let pending work
 * finish before it looks. A later reply for the same route replaces the earlier one, which is how
 * the tests tell a reload from the first load.
 */
#include "features/telegram_mailings/presentation/telegram_mailings_page.h"

#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/telegram_mailings/presentation/telegram_mailing_row_delegate.h"
#include "features/telegram_mailings/presentation/telegram_mailings_list_model.h"
#include "features/telegram_mailings/presentation/telegram_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/progress_line.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace telegrampagestest;

namespace mailings {
using telegrammailingstest::cancelRoute;
using telegrammailingstest::mailingRoute;
using telegrammailingstest::mailingsRoute;
using telegrammailingstest::statisticsRoute;

namespace {
// Label and value of the tiles in display order; empty when the page has no stats row, as
// statsRow() is then null.
QList<std::pair<QString, QString>> tileTexts(const TelegramMailingsPage* page) {
    QList<std::pair<QString, QString>> out;
    if (page->statsRow())
        for (const StatTile* t : page->statsRow()->tiles()) out << std::pair(t->label(), t->value());
    return out;
}
// The middle of the row's cancel area, taken from the delegate so the test holds no pixel numbers.
// The row has to offer cancelling, since otherwise the area is empty.
QPoint cancelPoint(TelegramMailingsPage* page, int row) {
    const QModelIndex index = page->model()->index(row);
    return page->delegate()->cancelRect(row, page->list()->visualRect(index)).center();
}
}  // namespace

class TelegramMailingsPageTest : public QObject {
    Q_OBJECT
private slots:
    // Four tiles at most, of the first known entries that are JSON numbers, in the answer's order.
    void statisticTiles() {
        // "completed" is sent as text and is skipped without using a place, so "eligible_clients"
        // still becomes the fourth tile and "pending", the fifth number, is dropped.
        PageRig rig;
        rig.service.reply("GET", statisticsRoute,
                          Reply::text(200,
                                      R"({"data":{"total":5,"completed":"3","sent":2,"failed":1,
                                          "eligible_clients":7,"pending":0}})"_ba,
                                      "application/json"));
        auto* page = rig.show(new TelegramMailingsPage(rig.container()));
        QCOMPARE(tileTexts(page), (QList<std::pair<QString, QString>>{{u"Всего"_s, u"5"_s},
                                                                      {u"Отправлено"_s, u"2"_s},
                                                                      {u"Ошибка"_s, u"1"_s},
                                                                      {u"Подключённые клиенты"_s, u"7"_s}}));
        // Tone 5 is reached through the default case of tgTone, which this colour pins down.
        QCOMPARE(page->statsRow()->tiles().at(3)->color(), QColor::fromRgba(0xFF0088CCu));
        // A fraction is cut; unknown keys are passed over.
        const QList<TelegramStatTile> tiles =
            telegramStatTiles(Json::parse(R"({"unknown":3,"delivered":4.9,"processing":true})"));
        // Only "delivered" is left: "unknown" has no entry in the table and true is not a number.
        // Its 4.9 is cut to 4, where rounding would give 5.
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles.at(0).value, 4);
        QVERIFY(telegramStatTiles(Json::object()).isEmpty());
    }

    // One row per status: its label, the name of its colour, which statusWords maps to a real one,
    // and whether a row with it can be cancelled.
    void statusWords_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << u"cancelled"_s << u"Отменено"_s << u"error"_s << false;
        QTest::newRow("scheduled") << u"scheduled"_s << u"Запланировано"_s << u"muted"_s << true;
        QTest::newRow("processing") << u"processing"_s << u"Отправляется"_s << u"orange"_s << true;
        QTest::newRow("failed") << u"failed"_s << u"Завершено с ошибкой"_s << u"error"_s << false;
        QTest::newRow("completed") << u"completed"_s << u"Завершено"_s << u"green"_s << false;
        // A status the code does not know shows its own text, gets the muted colour and offers no
        // cancelling.
        QTest::newRow("unknown") << u"paused"_s << u"paused"_s << u"muted"_s << false;
    }
    void statusWords() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QString, tone);
        QFETCH(bool, cancel);
        PageRig rig;
        // The temporary from toUtf8 lives until the end of this whole statement, so the pointer
        // passed to mailingJson stays valid while it is read.
        rig.service.reply("GET", mailingsRoute,
                          Reply::json(200, Json{{"data", {mailingJson(8, status.toUtf8().constData(), 0, 0)}}}));
        auto* page = rig.show(new TelegramMailingsPage(rig.container()));
        // Checks the model's consistency as soon as it is attached and reports a breach as a test
        // failure.
        QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page->body(), TelegramMailingsPage::Body::rows);
        QCOMPARE(telegramStatusLabel(status), label);
        const QColor expected = tone == u"error"    ? AppColors::errorColor()
                                : tone == u"orange" ? mailingOrange()
                                : tone == u"green"  ? QColor::fromRgba(0xFF17B26Au)
                                                    : mutedColor();
        QCOMPARE(telegramStatusColor(status), expected);
        // An empty cancel area is how the delegate says that a row cannot be cancelled, hence the
        // negated flag.
        QCOMPARE(page->delegate()->cancelRect(0, page->list()->visualRect(page->model()->index(0))).isEmpty(), !cancel);
        // Both counts read 0 without messages.
        QCOMPARE(telegramCountsText(page->model()->at(0)), u"0 / 0"_s);
    }

    // A last page of 5 makes page 3 reachable. After the switch both the page number and the
    // request must be back at 1, and the path must name the new shop.
    void shopSwitchStartsAtPageOne() {
        PageRig rig;
        rig.service.reply(
            "GET", mailingsRoute,
            Reply::json(200, Json{{"data", {mailingJson(8, "completed")}}, {"pagination", {{"last_page", 5}}}}));
        auto* page = rig.show(new TelegramMailingsPage(rig.container()));
        QVERIFY(page->pager()->isVisible());
        page->setPage(3);
        rig.settle();
        // Shows that setPage alone leads to a request, without a click on the pager.
        QCOMPARE(rig.queryOf("GET", mailingsRoute), (QStringList{u"page=3"_s, u"per_page=20"_s}));
        rig.selectShop(4);
        rig.settle();
        QCOMPARE(page->page(), 1);
        QCOMPARE(rig.pathOf("GET", mailingsRoute), u"api/mobile/shops/4/telegram-mailings"_s);
        QCOMPARE(rig.queryOf("GET", mailingsRoute), (QStringList{u"page=1"_s, u"per_page=20"_s}));
        // One page: no pager.
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"data", {mailingJson(8, "completed")}}}));
        page->refreshButton()->click();
        rig.settle();
        QVERIFY(!page->pager()->isVisible());
    }

    // A reload keeps the rows and runs the thin strip above them until the answer comes.
    void reloadKeepsTheRows() {
        // The first answer has one row and the second two, so the row count tells which of them is
        // on screen.
        PageRig rig;
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"data", {mailingJson(8, "completed")}}}));
        auto* page = rig.show(new TelegramMailingsPage(rig.container()));
        QVERIFY(!page->reloadStrip()->isVisible());
        rig.service.reply(
            "GET", mailingsRoute,
            Reply::json(200, Json{{"data", {mailingJson(8, "completed"), mailingJson(9, "pending")}}}).after(1000));
        page->refreshButton()->click();
        // The delayed reply waits for serviceClock, so settling without moving the clock leaves
        // the reload running and its middle state can be checked.
        rig.settle();
        QCOMPARE(page->body(), TelegramMailingsPage::Body::rows);
        QCOMPARE(page->model()->rowCount(), 1);
        QVERIFY(page->reloadStrip()->isVisible());
        rig.serviceClock.advance(1000);
        rig.settle();
        QCOMPARE(page->model()->rowCount(), 2);
        QVERIFY(!page->reloadStrip()->isVisible());
    }

    void cancelAsksThenReloads() {
        PageRig rig;
        rig.service.reply("GET", mailingsRoute,
                          Reply::json(200, Json{{"data", {mailingJson(8, "pending"), mailingJson(9, "completed")}}}));
        rig.service.reply("POST", cancelRoute, Reply::json(200, Json{{"success", true}}));
        auto* page = rig.show(new TelegramMailingsPage(rig.container()));
        // Counted after the first load, so the check for loads + 1 below proves exactly one
        // reload.
        const int loads = rig.requests("GET", mailingsRoute);
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, cancelPoint(page, 0));
        rig.settle();
        QVERIFY(rig.press(u"Да, отменить"_s));
        // The id in the path is that of row 0, which shows that the click reached the intended
        // mailing.
        QCOMPARE(rig.pathOf("POST", cancelRoute), u"api/mobile/shops/3/telegram-mailings/8/cancel"_s);
        QVERIFY(rig.toasts().contains(u"Рассылка отменена"_s));
        // The list reply is unchanged, so after the reload row 0 is still pending and the cases
        // below can try to cancel it again.
        QCOMPARE(rig.requests("GET", mailingsRoute), loads + 1);

        // Declined: nothing is sent.
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, cancelPoint(page, 0));
        rig.settle();
        QVERIFY(rig.press(u"Отмена"_s));
        // The 1 is the request confirmed earlier; declining adds none.
        QCOMPARE(rig.requests("POST", cancelRoute), 1);

        // A failure tells the service's message.
        rig.service.reply("POST", cancelRoute, Reply::json(422, Json{{"message", "Allaqachon yuborilgan"}}));
        // Calls cancelRow directly, which asks the same question as a click on the cancel area.
        page->cancelRow(0);
        rig.settle();
        QVERIFY(rig.press(u"Да, отменить"_s));
        QVERIFY(rig.toasts().contains(u"Allaqachon yuborilgan"_s));
    }

    void failureEmptyAndNoShop() {
        PageRig rig;
        // The very first load fails, so there is no earlier page to keep and the error takes the
        // table's body.
        rig.service.reply("GET", mailingsRoute, Reply::json(422, Json{{"message", "Ruxsat yo'q"}}));
        auto* page = rig.show(new TelegramMailingsPage(rig.container()));
        QCOMPARE(page->body(), TelegramMailingsPage::Body::error);
        QCOMPARE(page->errorView()->message(), u"Ruxsat yo'q"_s);
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // Retry has to fetch again for the new reply to be seen; an empty list then counts as its
        // own state and not as an error.
        page->errorView()->retryButton()->click();
        rig.settle();
        QCOMPARE(page->body(), TelegramMailingsPage::Body::empty);
        QCOMPARE(page->emptyText()->text(), u"Рассылок пока нет"_s);
        QVERIFY(page->composeButton()->isVisible());

        // The user's last shop is gone: no shop is selected.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        // The selected shop follows from the list of shops, so reloading that list as empty leaves
        // none selected.
        rig.container().invalidate(userShopsProvider);
        rig.settle();
        QVERIFY(!rig.container().read(selectedShopProvider));
        QVERIFY(!page->composeButton()->isVisible());
        QVERIFY(!page->table()->isVisible());
        // Only the compose button and the table depend on a shop; the refresh button stays.
        QVERIFY(page->refreshButton()->isVisible());
    }

    // The answer's mailing (under "telegram_mailing" or the object itself); the row's while it
    // loads and when it fails.
    void detailDialog() {
        PageRig rig;
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"data", {mailingJson(8, "processing")}}}));
        // The status differs from the row's "processing", so the checks can tell which of the two
        // the dialog shows.
        Json detailed = mailingJson(8, "completed", 4, 4);
        detailed["error_message"] = "2 ta mijoz botni bloklagan";
        rig.service.reply("GET", mailingRoute, Reply::json(200, Json{{"data", {{"telegram_mailing", detailed}}}}));
        auto* page = rig.show(new TelegramMailingsPage(rig.container()));
        page->openRow(0);
        // Taken before settle: the dialog is already open when openRow returns, while the detail
        // has not been answered yet, so it still shows the row's data.
        auto* dialog = qobject_cast<TelegramMailingDetailDialog*>(overlaytest::topDialog(*rig.host)->content());
        QVERIFY(dialog);
        QCOMPARE(dialog->shown().status, u"processing"_s);
        rig.settle();
        QCOMPARE(dialog->shown().status, u"completed"_s);
        QCOMPARE(dialog->pill()->label(), u"Завершено"_s);
        QCOMPARE(dialog->titleLabel()->text(), u"Напоминание о долге"_s);
        QStringList values;
        for (const MetricChip* c : dialog->chips()) values << c->label() + u"="_s + c->value();
        // The counts come from the detail answer, 4 of 4 delivered, and the failed count reads 0.
        QCOMPARE(values, (QStringList{u"Всего=4"_s, u"Доставлено=4"_s, u"Ошибка=0"_s}));
        QVERIFY(dialog->bodyWidget()->findChild<MailingBanner*>(u"telegramDetailError"_s));
        QVERIFY(rig.press(u"Закрыть"_s));

        // Here the mailing lies directly under "data". Its counts are 0, so the body must be built
        // without a progress bar.
        rig.service.reply("GET", mailingRoute, Reply::json(200, Json{{"data", mailingJson(8, "failed", 0, 0)}}));
        page->openRow(0);
        rig.settle();
        dialog = qobject_cast<TelegramMailingDetailDialog*>(overlaytest::topDialog(*rig.host)->content());
        QCOMPARE(dialog->shown().status, u"failed"_s);
        // The qualified name picks the bar with a fraction and not the shared loading strip, which
        // has the same class name in the global namespace.
        QVERIFY(!dialog->bodyWidget()->findChild<mailings::ProgressLine*>());
        QVERIFY(rig.press(u"Закрыть"_s));

        // With the detail refused, the dialog falls back to the row's "processing" and raises no
        // message of its own.
        rig.service.reply("GET", mailingRoute, Reply::json(500, Json{{"message", "Server"}}));
        page->openRow(0);
        rig.settle();
        dialog = qobject_cast<TelegramMailingDetailDialog*>(overlaytest::topDialog(*rig.host)->content());
        QCOMPARE(dialog->shown().status, u"processing"_s);
        QVERIFY(rig.toasts().isEmpty() || !rig.toasts().contains(u"Server"_s));
    }
};

// The test class carries Q_OBJECT inside a .cpp, so the .moc include at the end has to stay: it
// brings in the meta-object code that lets the slots be found.
BEXLORA_TEST(TelegramMailingsPageTest)
}  // namespace mailings

#include "telegram_mailings_page_test.moc"
