/*
 * Drives the SMS mailings page and its tabs against a PageRig, which answers each route with a
 * reply set by the test and keeps count of the requests. A test sets its replies, selects shop 3
 * so that loading can start, shows a widget, acts on it as a user would and calls settle() before
 * checking texts, toasts and request counts. The last part follows a mailing whose answer was lost
 * and a delete that fails or outlives its tab. The vocabulary tests call the label and colour
 * functions directly, without a rig.
 */
#include "features/sms_mailings/presentation/sms_mailings_page.h"

#include "core/network/request_client.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"
#include "features/sms_mailings/presentation/sms_error_box.h"
#include "features/sms_mailings/presentation/sms_mailing_rows.h"
#include "features/sms_mailings/presentation/sms_pages_test_support.h"
#include "features/sms_mailings/presentation/sms_template_editor_dialog.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtCore/QPointer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace mailings;
using namespace smspagestest;
using smsmailingstest::MailingBook;

namespace {
// The values in tile order, that is total, delivered, scheduled and failed, as the texts the tiles
// show.
QStringList tileValues(SmsMailingsPage& page) {
    QStringList out;
    for (StatTile* t : page.statsRow()->tiles()) out << t->value();
    return out;
}
// Sets just the two fields that smsJobStatusLabel() reads and leaves the rest at their defaults.
SmsMailingJob pageJob(std::optional<QString> status, std::optional<QString> error = std::nullopt) {
    SmsMailingJob j;
    j.status = std::move(status);
    j.errorMessage = std::move(error);
    return j;
}
// Joins the query into one string so that a test can look for a pair such as page=3 wherever it
// stands.
QString historyQuery(PageRig& rig) { return rig.queryOf("GET", smsmailingstest::historyRoute).join(u'&'); }
}  // namespace

class SmsMailingsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after every test function and data row, so a language chosen in one does
    // not leak into the next, even when it fails halfway.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void jobVocabulary_data() {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        // Written out as a literal instead of calling mailingGreen(), so a change of that colour
        // shows up here.
        const QColor green = QColor::fromRgba(0xFF17B26Au);
        // This row and the next share status and colour and differ in the error text alone, which
        // pins the order of the two "failed" checks in smsJobStatusLabel().
        QTest::newRow("inactive number") << std::optional(u"failed"_s) << std::optional(u"raqam faol emas"_s)
                                         << u"Неактивен"_s << AppColors::errorColor();
        QTest::newRow("other failure") << std::optional(u"failed"_s) << std::optional(u"SMS delivery failed"_s)
                                       << u"Ошибка"_s << AppColors::errorColor();
        QTest::newRow("delivered") << std::optional(u"delivered"_s) << std::optional<QString>() << u"Доставлено"_s
                                   << green;
        QTest::newRow("sent") << std::optional(u"sent"_s) << std::optional<QString>() << u"Отправлено"_s
                              << AppColors::primaryColor();
        QTest::newRow("cancelled") << std::optional(u"cancelled"_s) << std::optional<QString>() << u"Отменен"_s
                                   << mutedColor();
        QTest::newRow("scheduled") << std::optional(u"scheduled"_s) << std::optional<QString>() << u"Запланировано"_s
                                   << mutedColor();
        // "queued" is known for templates but not for a single SMS, so here it has to fall back to
        // waiting.
        QTest::newRow("unknown") << std::optional(u"queued"_s) << std::optional<QString>() << u"Ожидает"_s
                                 << mutedColor();
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>() << u"Ожидает"_s << mutedColor();
    }
    void jobVocabulary() {
        QFETCH(std::optional<QString>, status);
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        l10n::setLanguage(u"ru");
        // The label needs the whole job because it looks at the error message, while the colour
        // takes the status by itself.
        QCOMPARE(smsJobStatusLabel(pageJob(status, error)), label);
        QCOMPARE(smsJobStatusColor(status), color);
    }

    void templateVocabulary() {
        l10n::setLanguage(u"ru");
        // The last two cases are the fallbacks: an unknown status comes back unchanged and a
        // missing one as an empty string.
        const QList<std::pair<std::optional<QString>, QString>> cases{
            {u"ready"_s, u"Готово"_s},     {u"declined"_s, u"Отклонено"_s}, {u"moderating"_s, u"На модерации"_s},
            {u"queued"_s, u"В очереди"_s}, {u"archived"_s, u"archived"_s},  {std::nullopt, QString()}};
        for (const auto& [status, label] : cases) QCOMPARE(smsTemplateStatusLabel(status), label);
        QCOMPARE(smsTemplateStatusColor(u"ready"_s), QColor::fromRgba(0xFF17B26Au));
        QCOMPARE(smsTemplateStatusColor(u"declined"_s), AppColors::errorColor());
        QCOMPARE(smsTemplateStatusColor(u"moderating"_s), AppColors::primaryColor());
        QCOMPARE(smsTemplateStatusColor(u"archived"_s), mutedColor());
        // The same status asked again in another language shows that labels are looked up at each
        // call and not kept.
        l10n::setLanguage(u"uz");
        QCOMPARE(smsTemplateStatusLabel(u"queued"_s), u"Navbatda"_s);
    }

    void historyFallbacks() {
        // One job is filled in step by step, from the weakest source to the strongest, so each
        // check proves that the new field wins over those set before it. For the client that is
        // the dash, then clientPhone, phoneNumber and clientName.
        SmsMailingJob j;
        QCOMPARE(smsHistoryClientText(j), u"—"_s);
        QCOMPARE(smsHistoryDateText(j), u"—"_s);
        j.clientPhone = u"+998900000001"_s;
        QCOMPARE(smsHistoryClientText(j), u"+998900000001"_s);
        j.phoneNumber = u"+998900000002"_s;
        QCOMPARE(smsHistoryClientText(j), u"+998900000002"_s);
        j.clientName = u"Aziz"_s;
        QCOMPARE(smsHistoryClientText(j), u"Aziz"_s);
        // Local time, so the expected text is the same in whatever time zone the test runs.
        const QDateTime at(QDate(2026, 12, 1), QTime(10, 0), Qt::LocalTime);
        j.scheduledAt = at;
        QCOMPARE(smsHistoryDateText(j), u"01.12.2026 10:00"_s);
        // Sent 3600 seconds after the planned 10:00, so 11:00 shows that sentAt wins over
        // scheduledAt; the delivery at 7200 seconds then wins with 12:00.
        j.sentAt = at.addSecs(3600);
        QCOMPARE(smsHistoryDateText(j), u"01.12.2026 11:00"_s);
        j.deliveredAt = at.addSecs(7200);
        QCOMPARE(smsHistoryDateText(j), u"01.12.2026 12:00"_s);
    }

    // No shop: zeros, no tab view, no button, and the tabs ask nothing.
    void withoutAShop() {
        PageRig rig;
        // The list of shops is empty and no shop is selected, so there is no id a tab could be
        // built for.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        auto* page = rig.show(new SmsMailingsPage(rig.container()));
        QCOMPARE(tileValues(*page), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QVERIFY(!page->currentTab());
        QVERIFY(page->newMailingButton()->isHidden());
        QCOMPARE(rig.requests("GET", smsmailingstest::mailingsRoute), 0);
        // The tab bar carries its titles even though no tab has been built behind it.
        QCOMPARE(page->tabBar()->tabText(2), u"Шаблоны"_s);
    }

    void theHeaderAndTiles() {
        PageRig rig;
        // Set before the shop is selected, so the first read of the statistics already fails.
        rig.service.reply("GET", smsmailingstest::statisticsRoute, Reply::json(422, Json{{"message", "x"}}));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingsPage(rig.container()));
        // Failed statistics read 0, with no error shown.
        QCOMPARE(tileValues(*page), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QVERIFY(!page->newMailingButton()->isHidden());
        QVERIFY(qobject_cast<SmsMailingsTab*>(page->currentTab()));

        rig.service.reply(
            "GET", smsmailingstest::statisticsRoute,
            Reply::json(200,
                        Json{{"statistics", {{"total", 40}, {"delivered", 30}, {"scheduled", 2}, {"failed", 7}}}}));
        // Counted before the templates tab is opened. Opening it asks once and the refresh once
        // more, so the check below wants more than one extra request: from 0, at least 2.
        const int templatesBefore = rig.requests("GET", smsmailingstest::serviceTemplatesRoute);
        page->selectTab(2);
        rig.settle();
        QVERIFY(page->newMailingButton()->isHidden());
        QVERIFY(qobject_cast<SmsTemplatesTab*>(page->currentTab()));
        // The mailings tab is gone by now, and a refresh must not load pages nobody is showing;
        // the count therefore has to stay the same afterwards.
        const int mailingsBefore = rig.requests("GET", smsmailingstest::mailingsRoute);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(tileValues(*page), (QStringList{u"40"_s, u"30"_s, u"2"_s, u"7"_s}));
        QVERIFY(rig.requests("GET", smsmailingstest::serviceTemplatesRoute) > templatesBefore + 1);
        QCOMPARE(rig.requests("GET", smsmailingstest::mailingsRoute), mailingsBefore);

        // Ctrl+Tab walks the tabs, round; the history tab hides the button too.
        QTest::keyClick(page, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(page->tabBar()->currentIndex(), 0);
        QVERIFY(!page->newMailingButton()->isHidden());
        QTest::keyClick(page, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(page->tabBar()->currentIndex(), 1);
        QVERIFY(page->newMailingButton()->isHidden());
    }

    void theMailingsTab() {
        PageRig rig;
        // One mailing with all its counts and one whose counts are null, to cover both the sum and
        // the fallback. A last page of 3 is what makes the pager appear.
        rig.service.reply("GET", smsmailingstest::mailingsRoute,
                          Reply::json(200, Json{{"sms_mailings",
                                                 {mailingJson(12, "processing", 40, 30, 7),
                                                  mailingJson(13, "completed", 0, nullptr, nullptr)}},
                                                {"pagination", {{"last_page", 3}}}}));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingsPage(rig.container()));
        auto* tab = qobject_cast<SmsMailingsTab*>(page->currentTab());
        QVERIFY(tab);
        // Watches the model for the rest of the test and reports a broken model rule, such as a
        // wrong row count during a reset, as a failure here.
        QAbstractItemModelTester tester(tab->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(tab->table()->body(), SmsPagedTable::Body::rows);
        QCOMPARE(tab->model()->rowCount(), 2);
        // The first number is delivered plus failed, 30 + 7 = 37, out of 40. The second mailing
        // has no counts and a total of 0, so its progress must come out as 0.0 and not as a
        // division by zero.
        QCOMPARE(smsMailingCountsText(tab->model()->at(0)), u"37 / 40"_s);
        QCOMPARE(smsMailingCountsText(tab->model()->at(1)), u"0 / 0"_s);
        QCOMPARE(smsMailingProgress(tab->model()->at(1)), 0.0);
        QCOMPARE(tab->model()->index(0).data().toString(), u"Напоминание о долге"_s);
        QVERIFY(!tab->table()->pager()->isHidden());

        // A tap opens the mailing; Enter on the current row too.
        QListView* list = tab->table()->list();
        // An item view receives the mouse on its viewport, and visualRect() is in the viewport's
        // coordinates, so the click goes there; the key press below goes to the list itself. Row 1
        // holds mailing 13 and row 0 mailing 12.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(tab->model()->index(1)).center());
        QCOMPARE(rig.nav.lastLocation(), u"/sms-mailings/13"_s);
        list->setFocus();
        list->setCurrentIndex(tab->model()->index(0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(rig.nav.lastLocation(), u"/sms-mailings/12"_s);

        // A new page is its own key: a spinner until it comes.
        tab->setPage(2);
        // Checked before settle(), while the reply is still outstanding.
        QCOMPARE(tab->table()->body(), SmsPagedTable::Body::loading);
        rig.settle();
        QVERIFY(rig.queryOf("GET", smsmailingstest::mailingsRoute).contains(u"page=2"_s));
        // A reload keeps the rows and runs the strip.
        rig.container().invalidate(smsMailingsPageProvider);
        // Unlike the change of page above, the key is the same here, so the old value is still
        // there to show while the new one loads.
        QCOMPARE(tab->table()->body(), SmsPagedTable::Body::rows);
        QVERIFY(!tab->table()->reloadStrip()->isHidden());
        rig.settle();
        QVERIFY(tab->table()->reloadStrip()->isHidden());

        // Away and back: page 1 again.
        page->selectTab(1);
        // Choosing another tab builds it afresh, so the tab pointer from above is stale from here
        // on and the current tab is fetched again below.
        page->selectTab(0);
        QCOMPARE(qobject_cast<SmsMailingsTab*>(page->currentTab())->page(), 1);
    }

    void aSinglePageHasNoPagerAndAFailureARetry() {
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::mailingsRoute, Reply::json(422, Json{{"message", "Server xatosi"}}));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingsPage(rig.container()));
        auto* tab = qobject_cast<SmsMailingsTab*>(page->currentTab());
        QCOMPARE(tab->table()->body(), SmsPagedTable::Body::error);
        QCOMPARE(tab->table()->errorView()->message(), u"Server xatosi"_s);
        // Replaces the failing reply of the same route before the retry is clicked, so the second
        // request succeeds. The list is empty on purpose, which tells the empty text apart from
        // the error shown before.
        rig.service.reply("GET", smsmailingstest::mailingsRoute,
                          Reply::json(200, Json{{"sms_mailings", Json::array()}, {"pagination", {{"last_page", 1}}}}));
        QTest::mouseClick(tab->table()->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(tab->table()->body(), SmsPagedTable::Body::empty);
        QCOMPARE(tab->table()->emptyText()->text(), u"Данных пока нет"_s);
        QVERIFY(tab->table()->pager()->isHidden());
    }

    void theHistoryChips() {
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::historyRoute,
                          Reply::json(200, Json{{"sms_jobs", {jobJson("failed", "Aziz", "+998901112233", nullptr)}},
                                                {"pagination", {{"last_page", 4}}}}));
        rig.selectShop(3);
        // The tab stands alone here, without the page. It is declared after the rig and so
        // destroyed before it, which matters because the tab holds a reference to the rig's
        // container.
        SmsHistoryTab tab(rig.container(), 3);
        rig.settle();
        // Chip 0 stands for all and chip 4 for failed; the clicks below rely on these positions.
        QCOMPARE(tab.chips().size(), 6);
        QVERIFY(tab.chips().at(0)->isChecked());
        tab.setPage(3);
        rig.settle();
        QVERIFY(historyQuery(rig).contains(u"page=3"_s));
        // The failed chip: filter and page 1, twice.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(tab.chips().at(4), Qt::LeftButton);
            rig.settle();
            QCOMPARE(tab.status(), std::optional(u"failed"_s));
            QCOMPARE(tab.page(), 1);
            QVERIFY(tab.chips().at(4)->isChecked());
            QVERIFY(!tab.chips().at(0)->isChecked());
            QVERIFY(historyQuery(rig).contains(u"status=failed"_s));
            // Leaves page 1 again so that the second round means something: it presses the chip
            // already chosen while on page 2 and has to land on page 1 all the same.
            tab.setPage(2);
            rig.settle();
        }
        // Another shop: page 1, the filter stays.
        tab.setShopId(4);
        QCOMPARE(tab.page(), 1);
        QCOMPARE(tab.status(), std::optional(u"failed"_s));
        // The first chip takes the filter away, so the status is absent and not an empty string.
        QTest::mouseClick(tab.chips().at(0), Qt::LeftButton);
        QCOMPARE(tab.status(), std::optional<QString>());
    }

    void aHistoryRowOpens() {
        PageRig rig;
        // Three cases for the error box: a failed SMS with an empty message, a delivered one
        // without any message, and a failed one whose message marks an inactive number.
        rig.service.reply(
            "GET", smsmailingstest::historyRoute,
            Reply::json(200, Json{{"sms_jobs",
                                   {jobJson("failed", nullptr, "+998901112233", nullptr, ""),
                                    jobJson("delivered", "Aziz", nullptr, "+998907776655"),
                                    jobJson("failed", "Bobur", "+998901112244", nullptr, "raqam faol emas")}}}));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingsPage(rig.container()));
        page->selectTab(1);
        rig.settle();
        auto* tab = qobject_cast<SmsHistoryTab*>(page->currentTab());
        QVERIFY(tab);
        QAbstractItemModelTester tester(tab->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // This job has no client name, so the row shows the phone number in its place.
        QCOMPARE(tab->model()->index(0).data().toString(), u"+998901112233"_s);
        QCOMPARE(smsJobStatusLabel(tab->model()->at(2)), u"Неактивен"_s);
        QListView* list = tab->table()->list();
        // Measured before the click; the height alone tells whether the row has really made room
        // for the box.
        const int closed = list->visualRect(tab->model()->index(0)).height();
        QVERIFY(!tab->delegate()->showsErrorBox(0));
        // An empty error message still shows the box; no message, no box.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(tab->model()->index(0)).center());
        QVERIFY(tab->model()->isExpanded(0));
        QVERIFY(tab->delegate()->showsErrorBox(0));
        QVERIFY(!tab->delegate()->errorBoxFor(0)->reasonLine().isEmpty());
        // Retried for a while, because the view may lay its rows out later than the model changes.
        QTRY_VERIFY(list->visualRect(tab->model()->index(0)).height() > closed);
        // The box is painted at the foot of the row, on its faint error tone.
        const QRect opened = list->visualRect(tab->model()->index(0));
        const QColor tone = list->viewport()->grab().toImage().pixelColor(opened.left() + 24, opened.bottom() - 16);
        // Compares channels instead of an exact colour: on a neutral grey, red equals blue and the
        // check fails, while a faint red tint passes.
        QVERIFY2(tone.red() > tone.blue() + 6, qPrintable(tone.name()));
        // Opening row 1 leaves row 0 open, and the last check depends on it: had row 0 been closed
        // by this, the Space below would open it instead.
        tab->toggleRow(1);
        QVERIFY(tab->model()->isExpanded(1));
        QVERIFY(!tab->delegate()->showsErrorBox(1));
        // Space closes the current row again.
        list->setFocus();
        list->setCurrentIndex(tab->model()->index(0));
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(!tab->model()->isExpanded(0));
    }

    void aSellerOnlySends() {
        // Neither owner nor holder of the template right, so both halves of the condition in
        // mayManage() are false.
        PageRig rig(false, Json{{"manage-sms-templates", false}});
        // Template 1 can be sent, 2 is still queued, and 3 is ready but carries an extra false,
        // which shows that being ready is not enough to be sendable.
        rig.service.reply("GET", smsmailingstest::serviceTemplatesRoute,
                          Reply::json(200, Json{{"data",
                                                 {templateJson(1, false, "ready"), templateJson(2, false, "queued"),
                                                  templateJson(3, false, "ready", false)}}}));
        rig.service.reply("GET", smsmailingstest::userTemplatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(11, true, "ready")}}}));
        rig.selectShop(3);
        SmsTemplatesTab tab(rig.container(), 3);
        // Given a size and shown, because the card widths and heights checked below exist only
        // once the layout has run.
        tab.resize(1100, 700);
        tab.show();
        rig.settle();
        QVERIFY(tab.newButton()->isHidden());
        const QList<SmsTemplateTile*> cards = tab.cards();
        QCOMPARE(cards.size(), 4);
        for (SmsTemplateTile* c : cards) {
            // Buttons without an action are not created at all, so the getters return null instead
            // of a hidden button.
            QVERIFY(!c->editButton() && !c->deleteButton() && !c->copyButton());
            QCOMPARE(c->sendButton() != nullptr, c->smsTemplate().isSendable());
            QVERIFY(c->width() <= 520);
            QCOMPARE(c->height(), 196);
        }
        // Own templates come before the others although both lists are loaded from separate
        // routes, so the four cards are 11, 1, 2 and 3.
        QCOMPARE(cards.at(0)->smsTemplate().id, 11);
        QVERIFY(cards.at(0)->sendButton() && !cards.at(2)->sendButton() && !cards.at(3)->sendButton());
        // A tap on a card does nothing.
        QTest::mouseClick(cards.at(1), Qt::LeftButton, {}, QPoint(20, 60));
        rig.settle();
        QVERIFY(!overlaytest::topDialog(*rig.host));
    }

    void anOwnerManagesAndDeletes() {
        // With its defaults the rig allows managing, in contrast to the seller above.
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::serviceTemplatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(1, false, "ready")}}}));
        rig.service.reply("GET", smsmailingstest::userTemplatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(11, true, "declined")}}}));
        rig.service.reply("DELETE", u"api/mobile/sms-templates/user/{id}"_s, Reply::json(200, Json{{"success", true}}));
        rig.selectShop(3);
        auto* tab = rig.show(new SmsTemplatesTab(rig.container(), 3));
        QVERIFY(!tab->newButton()->isHidden());
        SmsTemplateTile* own = tab->cards().at(0);
        SmsTemplateTile* system = tab->cards().at(1);
        // An own template can be edited and deleted but not copied, and a declined one cannot be
        // sent either. The other card is the exact opposite.
        QVERIFY(own->editButton() && own->deleteButton() && !own->copyButton() && !own->sendButton());
        QVERIFY(!system->editButton() && !system->deleteButton() && system->copyButton() && system->sendButton());
        QCOMPARE(own->pill()->label(), u"Отклонено"_s);

        // Asked first; "no" sends nothing.
        const int loads = rig.requests("GET", smsmailingstest::userTemplatesRoute);
        own->deleteButton()->click();
        rig.settle();
        // Either wording of the cancel button is accepted.
        QVERIFY(rig.press(u"Отмена"_s) || rig.press(u"Bekor qilish"_s));
        QCOMPARE(rig.requests("DELETE", u"api/mobile/sms-templates/user/{id}"_s), 0);
        // The same card can be used again, since a refused delete reloads nothing and so leaves
        // the cards in place.
        own->deleteButton()->click();
        rig.settle();
        QVERIFY(rig.press(u"Удалить"_s));
        // The recorded path has the placeholder filled in, which proves that the id of the card
        // clicked was sent.
        QCOMPARE(rig.pathOf("DELETE", u"api/mobile/sms-templates/user/{id}"_s), u"api/mobile/sms-templates/user/11"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Шаблон удалён"_s});
        // More loads than before the question means the list was fetched again after the delete.
        QVERIFY(rig.requests("GET", smsmailingstest::userTemplatesRoute) > loads);
    }

    // The new-mailing button, a card's send, edit and copy open their dialogs.
    void theDialogsOpen() {
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::serviceTemplatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(1, false, "ready")}}}));
        rig.service.reply("GET", smsmailingstest::userTemplatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(11, true, "ready")}}}));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingsPage(rig.container()));
        page->newMailingButton()->click();
        rig.settle();
        auto* created = overlaytest::topDialog(*rig.host)->findChild<CreateSmsMailingDialog*>();
        QVERIFY(created);
        // Opened from the page's button, so no template is preset; the card's send button further
        // down has to preset its own.
        QVERIFY(!created->chosenTemplate());
        // Closed and settled before the next step, so that topDialog() finds the next dialog and
        // not this one.
        overlaytest::topDialog(*rig.host)->dismiss();
        rig.settle();

        page->selectTab(2);
        rig.settle();
        auto* tab = qobject_cast<SmsTemplatesTab*>(page->currentTab());
        tab->cards().at(1)->sendButton()->click();
        rig.settle();
        created = overlaytest::topDialog(*rig.host)->findChild<CreateSmsMailingDialog*>();
        QVERIFY(created);
        QCOMPARE(created->chosenTemplate()->id, 1);
        overlaytest::topDialog(*rig.host)->dismiss();
        rig.settle();

        // Card 0 is the own template and is edited by its button; card 1 is the other kind and is
        // copied by a tap on the card itself, which covers the mouse handling of SmsTemplateTile.
        const QList<std::pair<int, SmsTemplateEditorDialog::Mode>> editors{{0, SmsTemplateEditorDialog::Mode::Edit},
                                                                           {1, SmsTemplateEditorDialog::Mode::Copy}};
        for (const auto& [card, mode] : editors) {
            // Fetched anew in each round, as the cards may have been rebuilt in between.
            SmsTemplateTile* c = tab->cards().at(card);
            if (mode == SmsTemplateEditorDialog::Mode::Edit)
                c->editButton()->click();
            else
                QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(20, 60));
            rig.settle();
            auto* editor = overlaytest::topDialog(*rig.host)->findChild<SmsTemplateEditorDialog*>();
            QVERIFY(editor);
            QCOMPARE(editor->mode(), mode);
            overlaytest::topDialog(*rig.host)->dismiss();
            rig.settle();
        }
        tab->newButton()->click();
        rig.settle();
        QCOMPARE(overlaytest::topDialog(*rig.host)->findChild<SmsTemplateEditorDialog*>()->mode(),
                 SmsTemplateEditorDialog::Mode::New);
        overlaytest::topDialog(*rig.host)->dismiss();
        rig.settle();
    }

    // A mailing whose answer was lost and could not be checked shows on the band as soon as it
    // was kept; a check that finds it takes it off and reloads the lists, one that cannot read
    // them keeps it. Nothing is ever sent again.
    void anUnsettledMailingWaitsOnTheBand_data() {
        // Both rows run the same steps up to the check on the band; the flag decides whether the
        // lists can be read by then.
        QTest::addColumn<bool>("stillFails");
        QTest::newRow("found") << false;
        QTest::newRow("still not known") << true;
    }
    void anUnsettledMailingWaitsOnTheBand() {
        QFETCH(bool, stillFails);
        PageRig rig;
        // Plays the server for mailings: it records what arrives, and its faults can be switched
        // on and off during the test.
        MailingBook book(rig.service, rig.serviceClock, smsmailingstest::smsChannel);
        // The book's mailing route would answer the statistics too.
        rig.service.reply("GET", smsmailingstest::statisticsRoute,
                          Reply::json(200, Json{{"statistics", {{"total", 0}}}}));
        rig.selectShop(3);
        auto* page = rig.show(new SmsMailingsPage(rig.container()));
        UnsettledWritesBand* band = page->unsettledBand();
        QVERIFY(band->isHidden());

        // The mailing is recorded but its answer is dropped, and the lists that could tell what
        // became of it fail as well. The two together leave the send unsettled; with readable
        // lists it could have been found at once.
        book.arm(MailingBook::Fault::drop);
        book.book().listFails = true;
        BatchMailingPayload payload;
        payload.templateId = 7;
        payload.clientIds = {2, 4};
        const auto sent = rig.run(sendSmsMailing(rig.container(), payload, 3, u"SMS · Qarz · 2"_s));
        QCOMPARE(sent->state, WriteState::unsettled);
        rig.settle();
        QVERIFY(!band->isHidden());
        QCOMPARE(band->rowLabels().size(), 1);
        // The label passed to sendSmsMailing() comes first in the row and is followed by something
        // more, which the test leaves open.
        QVERIFY(band->rowLabels().at(0)->text().startsWith(u"SMS · Qarz · 2 · "_s));

        // From here the lists answer again in the first row and go on failing in the second.
        book.book().listFails = stillFails;
        const int listed = rig.requests("GET", smsmailingstest::mailingsRoute);
        QTest::mouseClick(band->checkButtons().at(0), Qt::LeftButton);
        rig.settle();
        // A failed read is tried twice more, as every GET.
        for (const qint64 retryMs : RequestClient::retryDelaysMs) {
            // When the lists can be read, the first attempt is enough and there are no delays to
            // pass. Otherwise the rig's clock is moved on by each delay in turn, with a settle()
            // after it so that the next attempt can run.
            if (!stillFails) break;
            rig.tc->advance(retryMs);
            rig.settle();
        }
        // Still the one POST from the start: the check reads and does not send, and the book holds
        // a single mailing either way.
        QCOMPARE(rig.requests("POST", smsmailingstest::sendRoute), 1);
        QCOMPARE(book.recorded(), 1);
        // The stored record and the row on the band must agree: both go once the mailing is found,
        // and both stay while its fate is unknown.
        QCOMPARE(readUnsettledWrites(rig.store(), smsMailingFamily, 3).size(), stillFails ? 1 : 0);
        QCOMPARE(band->isHidden(), !stillFails);
        QVERIFY(rig.toasts().contains(settledWriteMessage(stillFails ? WriteState::unsettled : WriteState::found)));
        // The check's own read, then the tab's reload.
        if (!stillFails) QVERIFY(rig.requests("GET", smsmailingstest::mailingsRoute) > listed + 1);
    }

    void aFailedDeleteTellsWhy() {
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::userTemplatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(11, true, "ready")}}}));
        // The refusal carries the server's own message, which has to reach the user word for word
        // as the only toast.
        rig.service.reply("DELETE", u"api/mobile/sms-templates/user/{id}"_s,
                          Reply::json(422, Json{{"message", "Shablon ishlatilmoqda"}}));
        rig.selectShop(3);
        auto* tab = rig.show(new SmsTemplatesTab(rig.container(), 3));
        const int loads = rig.requests("GET", smsmailingstest::userTemplatesRoute);
        tab->cards().at(0)->deleteButton()->click();
        rig.settle();
        QVERIFY(rig.press(u"Удалить"_s));
        QCOMPARE(rig.toasts(), QStringList{u"Shablon ishlatilmoqda"_s});
        // Unchanged, since nothing was deleted and the failure path does not invalidate the
        // templates.
        QCOMPARE(rig.requests("GET", smsmailingstest::userTemplatesRoute), loads);
    }

    // A tab left while its delete was asked shows nothing and reloads nothing.
    void aTabLeftDuringADeleteStaysQuiet() {
        PageRig rig;
        rig.service.reply("GET", smsmailingstest::userTemplatesRoute,
                          Reply::json(200, Json{{"data", {templateJson(11, true, "ready")}}}));
        rig.service.reply("DELETE", u"api/mobile/sms-templates/user/{id}"_s, Reply::json(200, Json::object()));
        rig.selectShop(3);
        auto* tab = rig.show(new SmsTemplatesTab(rig.container(), 3));
        tab->cards().at(0)->deleteButton()->click();
        rig.settle();
        // Held by a QPointer because the dialog may go together with the tab. If the button
        // survives it is pressed, and either way nothing may be sent.
        QPointer<QAbstractButton> yes = overlaytest::button(overlaytest::topDialog(*rig.host), u"Удалить"_s);
        QVERIFY(yes);
        // Destroyed while the question is still open, so smsPagesRunDelete() resumes with a null
        // self and has to stop before it makes the request.
        delete tab;
        if (yes) yes->click();
        rig.settle();
        QCOMPARE(rig.requests("DELETE", u"api/mobile/sms-templates/user/{id}"_s), 0);
        QVERIFY(rig.toasts().isEmpty());
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output has
// to be included below, after the class definition.
BEXLORA_TEST(SmsMailingsPageTest)
#include "sms_mailings_page_test.moc"
