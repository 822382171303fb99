/*
 * Drives the client page against prepared server answers and checks what the user would see and
 * which requests went out. A test that shows the page builds its own rig, prepares the answers it
 * needs, selects the shop, shows the page and settles; then it clicks, settles again and reads
 * request counts, sent bodies, toasts and open dialogs. The order matters: an answer has to be in
 * place before the step that asks for it, and a result can be read only after settling. One table
 * test covers phone formatting without a page, and the last test saves pictures in both themes.
 */
#include "features/client_profile/presentation/client_profile_page.h"
#include "shared/format/display_text.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QToolButton>
#include "features/client_profile/client_profile_texts.h"
#include "shared/widgets/profile_widgets.h"

#include "features/client_profile/presentation/history_tab.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "features/client_profile/presentation/transaction_details_dialog.h"
#include "features/debtors/debtors_controller.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/toast.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>

using namespace Qt::StringLiterals;

namespace {
namespace pagetest {

// The paths whose GET requests are counted to tell whether a part was reloaded. In them 5 is the
// shop and 7 the client, so they have to agree with the shop the rig selects and with
// profilepagetest::clientId.
const QString history = u"api/mobile/clients/history/7"_s;
const QString summary = u"api/mobile/clients/7/summary"_s;
const QString card = u"api/mobile/clients/5/7"_s;
const QString debtors = u"api/mobile/shops/5/shop-clients"_s;

// Prepares the ledger that the screenshots show: six rows, passed newest first, from 09:31 on 12
// December back to 1 December. Between them they cover a sale with items, a repayment tied to it,
// a cancelled debt, an unpaid one, an accepted repayment and a plain debt.
void demoLedger(profilepagetest::PageRig& rig) {
    rig.client(Json{{"shop", {{"name", "Baraka do'koni"}}},
                    {"address", "Chilonzor 9"},
                    {"sending_sms", true},
                    {"latest_purchase_date", "2026-12-12 09:30:00"},
                    {"share_url", "https://bexlora.uz/s/7"},
                    {"debt_limits", Json::array({{{"currency_id", 1}, {"amount", 1000000}}})}});
    Json sale = profilepagetest::historyRow("debt", 11, "300000", "2026-12-12 09:30:00");
    // The figures of the sale agree with each other: 2 × 200000 + 50000 = 450000 in total, and
    // 450000 − 100000 paid leaves 350000. Change an item and the three amounts have to follow.
    sale["sale"] = {
        {"id", 70},
        {"name", "Savdo #70"},
        {"total_amount", 450000},
        {"paid_amount", 100000},
        {"remaining_amount", 350000},
        {"items", Json::array({{{"label", "Un 50 kg"}, {"quantity", 2}, {"amount", 400000}, {"unit_price", 200000}},
                               {{"label", "Shakar"}, {"quantity", 1}, {"amount", 50000}, {"unit_price", 50000}}})}};
    Json paid = profilepagetest::historyRow("repayment", 21, "100000", "2026-12-12 09:31:00");
    // Points at debt row 11 above, the row that carries the sale, so this id and that row's id
    // must stay the same.
    paid["sale_debt_id"] = 11;
    Json cancelled = profilepagetest::historyRow("debt", 12, "75000", "2026-12-09 18:05:00");
    cancelled["is_cancelled"] = true;
    // Id 13 is used again by the screenshots, which prepare an answer for this debt and open its
    // details.
    Json open = profilepagetest::historyRow("debt", 13, "250000", "2026-12-08 11:20:00");
    open["is_paid"] = false;
    open["sms_status"] = "delivered";
    Json back = profilepagetest::historyRow("repayment", 22, "150000", "2026-12-05 16:45:00");
    back["client_confirmation_status"] = "accepted";
    rig.history(Json::array(
        {paid, sale, cancelled, open, back, profilepagetest::historyRow("debt", 14, "500000", "2026-12-01 10:00:00")}));
    // The standing of −900000 is 100000 short of the limit of 1000000 set above; the screenshot of
    // the limit warning relies on that gap. The last figure is the sum of the two repayments,
    // 100000 + 150000 = 250000.
    rig.summary("-900000", "1075000", "250000");
}

}  // namespace pagetest
}  // namespace

class ClientProfilePageTest : public QObject {
    Q_OBJECT
private slots:
    // Open the page, record a debt with a photo, and see the page and the debtor list reload.
    void theRoadOfOneRequest() {
        // No client answer is set in this test, so the name and phone checked below are the ones
        // the rig itself serves.
        profilepagetest::PageRig rig;
        QTemporaryDir dir;
        const QString photo = dir.path() + u"/chek.png"_s;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // The picture has to exist on disk, because the picked path is read again when it is
        // uploaded. The directory object removes it at the end of the test.
        QVERIFY(image.save(photo));
        rig.pickFiles({photo});
        rig.answer("POST", u"api/mobile/images/upload"_s, Json{{"data", {{"image_id", 501}}}});
        rig.answer("POST", u"api/mobile/sms/pre-calculate"_s,
                   Json{{"data",
                         {{"sms_disabled", false},
                          {"preview_text", "Qarz 25 000"},
                          {"money_charged", true},
                          {"cash_amount", "150"}}}});
        rig.answer("POST", u"api/mobile/debts/store/5"_s, Json{{"message", "ok"}});
        rig.selectShop();
        // Stands in for an open debtor list. The subscription has to live until the end of the
        // test: the last check counts the list's second request, and the page itself does not show
        // that list.
        Subscription debtorList = rig.container().listen(debtorsProvider, [] {});
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId, u"Mirzo"_s));
        rig.settle();
        // The page was opened with the short name "Mirzo"; once the client is loaded, the loaded
        // name takes its place.
        QCOMPARE(page->shownName(), u"Mirzo Karimov"_s);
        QVERIFY(page->shownPhone().startsWith(u"+998 90 123 45 67"_s));
        // The counts are taken as a starting point and later compared with + 1, so the test does
        // not depend on how often the page asks for the card or the summary while it opens. The
        // history is the exception and must be asked for exactly once.
        const int cards = rig.count("GET", pagetest::card);
        const int summaries = rig.count("GET", pagetest::summary);
        const int histories = rig.count("GET", pagetest::history);
        const int lists = rig.count("GET", pagetest::debtors);
        QVERIFY(cards >= 1 && summaries >= 1 && histories == 1 && lists >= 1);

        QTest::mouseClick(page->debtButton(), Qt::LeftButton);
        rig.settle();
        auto* dialog = qobject_cast<TransactionDialog*>(rig.host->topDialog()->content());
        QVERIFY(dialog);
        QTest::keyClicks(dialog->amountField(), u"25000"_s);
        QTest::mouseClick(dialog->photoButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.count("POST", u"api/mobile/images/upload"_s), 1);
        // 501 is the image_id of the upload answer. The draft keeps it, and the same number must
        // turn up in image_ids of the debt's body.
        QCOMPARE(dialog->imageDrafts().first().id, std::optional<qint64>(501));
        // The cost of the SMS is asked for after a pause in typing. Moving the rig's clock by 500
        // gets past that pause, and the five typed digits then lead to a single request.
        rig.advance(500);
        rig.settle();
        QCOMPARE(rig.count("POST", u"api/mobile/sms/pre-calculate"_s), 1);
        // The sentence about the charge follows from money_charged and from cash_amount "150" in
        // the prepared answer.
        QVERIFY(dialog->smsPreviewText().contains(u"asosiy hisobingizdan 150 UZS yechiladi"_s));

        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.count("POST", u"api/mobile/debts/store/5"_s), 1);
        const Json body = rig.lastBody("POST", u"api/mobile/debts/store/5"_s);
        // The typed text "25000" goes out as a number, hence the comparison with a double.
        QCOMPARE(body["base_amount"].get<double>(), 25000.0);
        QCOMPARE(body["image_ids"], Json::array({501}));
        QVERIFY(rig.host->dialogs().isEmpty());
        QCOMPARE(rig.host->toast()->text(), u"So'rov muvofaqqiyatli bajarildi."_s);
        // Card, history and debtor list are each reloaded exactly once after the debt is saved.
        // The summary is only required to be asked for again, as more than one request for it is
        // acceptable here.
        QCOMPARE(rig.count("GET", pagetest::card), cards + 1);
        QCOMPARE(rig.count("GET", pagetest::history), histories + 1);
        QVERIFY(rig.count("GET", pagetest::summary) > summaries);
        QCOMPARE(rig.count("GET", pagetest::debtors), lists + 1);
    }

    // A name far wider than the window is cut and ends in an ellipsis: the header's buttons and
    // the ledger's actions stay inside a window of the smallest size.
    void aLongNameStaysInsideTheWindow() {
        profilepagetest::PageRig rig;
        // A million letters also shows that the text is shortened before it is laid out, not
        // merely clipped by the label.
        const QString longName = u"Mirzo "_s + QString(1'000'000, u'x');
        rig.client(Json{{"name", longName.toStdString()}});
        rig.selectShop();
        // The window gets its size before the page is shown, so the page is laid out at 1024 × 640
        // from the start.
        rig.window->resize(1024, 640);
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId, u"Mirzo"_s));
        rig.settle();
        // The letters after "Mirzo" prove that the loaded name is being measured; the name given
        // to the constructor has none.
        QVERIFY(page->shownName().startsWith(u"Mirzo xxx"_s));
        // The + 1 is the ellipsis that follows a text cut at the limit.
        QVERIFY(page->shownName().size() <= format::displayTextLimit + 1);
        QVERIFY(page->width() <= 1024);
        for (QAbstractButton* button :
             {static_cast<QAbstractButton*>(page->saleButton()), static_cast<QAbstractButton*>(page->debtButton())}) {
            // A button's own position is relative to its parent, so its corner is first mapped to
            // the page. The page must then contain the whole rectangle, which also catches a
            // button that is only partly outside.
            const QRect shown(button->mapTo(page, QPoint(0, 0)), button->size());
            QVERIFY2(page->rect().contains(shown), qPrintable(button->text()));
        }
        auto* name = page->findChild<QLabel*>(u"profileName"_s);
        QVERIFY(name && !name->toolTip().isEmpty());
    }

    void aPendingAddDebtOpensOnce() {
        profilepagetest::PageRig rig;
        rig.selectShop();
        rig.summary("0", "0", "0");
        rig.answer("POST", u"api/mobile/debts/store/5"_s, Json{{"message", "ok"}});
        // The request is made before the page exists, as after a scan. The page picks it up after
        // its first frame, and settling lets that happen.
        rig.container().notifier(pendingDebtDialogProvider).request(profilepagetest::clientId, 9);
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
        rig.settle();
        // topDialog() may be null when nothing opened; the check turns that into a failed QVERIFY
        // below instead of a crash.
        auto* dialog =
            qobject_cast<TransactionDialog*>(rig.host->topDialog() ? rig.host->topDialog()->content() : nullptr);
        QVERIFY(dialog);
        QVERIFY(dialog->isDebt());
        QTest::keyClicks(dialog->amountField(), u"5000"_s);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        rig.settle();
        // The 9 given with the request travels through the dialog into the body, so the debt is
        // recorded for the scanned client_shop_id.
        QCOMPARE(rig.lastBody("POST", u"api/mobile/debts/store/5"_s)["client_shop_id"].get<qint64>(), 9);
        QVERIFY(rig.host->dialogs().isEmpty());
        // The second page uses the same container, where the request was kept. No dialog may open
        // now, which shows that the first page removed the request when it took it.
        delete page;
        rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
        rig.settle();
        QVERIFY(rig.host->dialogs().isEmpty());
    }

    // The file went away after it was picked: its error shows, the loader closes, the page works.
    void anUnreadableClientPhotoLeavesThePageUsable() {
        profilepagetest::PageRig rig;
        QTemporaryDir dir;
        // The path lies in an empty temporary directory and the file is never created, so reading
        // it fails after the pick succeeded.
        rig.pickFiles({dir.path() + u"/avatar.jpg"_s});
        rig.selectShop();
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
        rig.settle();
        const int cards = rig.count("GET", pagetest::card);
        page->changePhoto();
        rig.settle();
        QVERIFY(rig.host->toast());
        QVERIFY(rig.host->toast()->text().contains(u"avatar.jpg"_s));
        QVERIFY(rig.host->dialogs().isEmpty());
        // The failure comes before anything is sent: no upload, and no reload of the card either,
        // since nothing changed.
        QCOMPARE(rig.count("POST", u"api/mobile/clients/5/7/upload-image"_s), 0);
        QCOMPARE(rig.count("GET", pagetest::card), cards);
        QVERIFY(page->debtButton()->isEnabled());
        // A loader left open would be found on top here, so opening the debt dialog is the proof
        // that the page is free again.
        QTest::mouseClick(page->debtButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(qobject_cast<TransactionDialog*>(rig.host->topDialog()->content()));
    }

    void aRefusedNotificationChangePutsTheSwitchBack() {
        profilepagetest::PageRig rig;
        rig.client(Json{{"sending_sms", true}});
        rig.service.reply("PATCH", u"api/mobile/clients/toggle-sms"_s,
                          testkit::Reply::json(422, Json{{"message", "SMS o'chirib bo'lmaydi"}}));
        rig.selectShop();
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
        rig.settle();
        QAbstractButton* sms = page->balanceCard()->toggles()->smsSwitch();
        QVERIFY(sms->isChecked());
        QTest::mouseClick(sms, Qt::LeftButton);
        // Checked before settling, while the answer is still on its way: the switch has already
        // moved and the other one is locked until the first change is finished.
        QVERIFY(!sms->isChecked());
        QVERIFY(!page->balanceCard()->toggles()->telegramSwitch()->isEnabled());
        rig.settle();
        QCOMPARE(rig.count("PATCH", u"api/mobile/clients/toggle-sms"_s), 1);
        // The body carries the wanted value, false, and not the value the client had.
        QCOMPARE(rig.lastBody("PATCH", u"api/mobile/clients/toggle-sms"_s)["sending_sms"].get<bool>(), false);
        // After the 422 the switch falls back to the loaded value, can be used again, and the
        // toast shows the server's own message.
        QVERIFY(sms->isChecked());
        QVERIFY(sms->isEnabled());
        QCOMPARE(rig.host->toast()->text(), u"SMS o'chirib bo'lmaydi"_s);
    }

    void aBlockedClientSeesOnlyTheBlockedNote() {
        profilepagetest::PageRig rig;
        // Both flags are set on purpose: the blocked note wins and the limit note stays hidden. Of
        // the three actions only a new debt is barred; repayments and sales stay open.
        rig.client(Json{{"is_client_blocked", true}, {"is_debt_limit_over", true}});
        rig.selectShop();
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
        rig.settle();
        QVERIFY(page->blockedNote()->isVisibleTo(page));
        QVERIFY(!page->limitNote()->isVisibleTo(page));
        QVERIFY(!page->debtButton()->isEnabled());
        QVERIFY(page->repaymentButton()->isEnabled());
        QVERIFY(page->saleButton()->isEnabled());
    }

    // Qt runs phonesForDisplay once for each row here. The number is grouped when twelve digits
    // are left after dropping the signs, as "+998 (90) 123-45-67" shows; the rows with nine and
    // thirteen digits come back as they were stored, and an empty one becomes a dash.
    void phonesForDisplay_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("twelve digits") << "998901234567"
                                       << "+998 90 123 45 67";
        QTest::newRow("written with signs") << "+998 (90) 123-45-67"
                                            << "+998 90 123 45 67";
        QTest::newRow("nine digits") << "901234567"
                                     << "901234567";
        QTest::newRow("thirteen digits") << "9989012345670"
                                         << "9989012345670";
        QTest::newRow("empty") << ""
                               << "—";
    }
    void phonesForDisplay() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(formatClientPhone(stored), shown);
        QCOMPARE(formatClientPhone(std::nullopt), u"—"_s);
    }

    void screenshots() {
        // Each theme gets a fresh rig, so no dialog, toggle or loaded data of the light round
        // shows up in the dark one.
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            const QString suffix = brightness == Brightness::Light ? u"light"_s : u"dark"_s;
            profilepagetest::PageRig rig;
            AppTheme::apply(brightness);
            pagetest::demoLedger(rig);
            rig.answer("GET", u"api/mobile/debts/13"_s,
                       Json{{"data",
                             {{"amount", "250000"},
                              {"date", "2026-12-08 11:20:00"},
                              {"deadline", "2026-12-30 00:00:00"},
                              {"description", "Un 2 qop, yog' 5 litr"},
                              {"client_id", {{"name", "Mirzo Karimov"}, {"phone", "+998 90 123 45 67"}}},
                              {"currency", {{"code", "UZS"}}},
                              {"created_by", {{"name", "Aziz"}}},
                              {"sms_status", "delivered"},
                              {"client_confirmation_status", "pending"}}}});
            rig.answer("POST", u"api/mobile/sms/pre-calculate"_s,
                       Json{{"data",
                             {{"sms_disabled", false},
                              {"preview_text", "Hurmatli Mirzo, qarzingiz 1 000 001 UZS"},
                              {"sms_limit", 1},
                              {"char_count", 41}}}});
            rig.selectShop();
            auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
            rig.settle();
            page->history()->listView()->activateAt(0, {10, 10});
            rig.settle();
            testkit::saveScreenshot(rig.window.get(), u"client_profile_list_"_s + suffix);
            QTest::mouseClick(page->history()->tableToggle(), Qt::LeftButton);
            rig.settle();
            testkit::saveScreenshot(rig.window.get(), u"client_profile_table_"_s + suffix);
            // Back to the list, so that the dialogs below are pictured over it and not over the
            // table.
            QTest::mouseClick(page->history()->listToggle(), Qt::LeftButton);

            TransactionDialog* debt = openAddDebtDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
            rig.settle();
            // One unit over the limit: 900000 owed + 100001 = 1000001 against 1000000. With 100000
            // the debt would only reach the limit.
            QTest::keyClicks(debt->amountField(), u"100001"_s);
            rig.advance(500);
            rig.settle();
            QVERIFY(debt->limitWarning()->isVisibleTo(debt));
            testkit::saveScreenshot(rig.window.get(), u"client_profile_debt_limit_"_s + suffix);
            // Closed before the details open, otherwise both dialogs would be in the last picture.
            rig.host->topDialog()->dismiss();
            rig.settle();

            // Holds just enough to open the details; deadline, description and author come from
            // the answer prepared for debt 13.
            HistoryItem item;
            item.type = u"debt"_s;
            item.debtId = 13;
            item.amount = u"250000"_s;
            item.currencyCode = u"UZS"_s;
            openTransactionDetails(rig.window.get(), rig.container(), profilepagetest::clientId, item);
            rig.settle();
            testkit::saveScreenshot(rig.window.get(), u"client_profile_details_"_s + suffix);
        }
        // The theme belongs to the application and outlives the rig, so it is set back for the
        // tests that run after this one.
        AppTheme::apply(Brightness::Light);
    }
};

// Registers the class with the test runner. The class is declared in a .cpp file with Q_OBJECT, so
// the moc output has to be included below it.
BEXLORA_TEST(ClientProfilePageTest)
#include "client_profile_page_test.moc"
