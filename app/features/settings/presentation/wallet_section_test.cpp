/*
 * Drives the wallet section, its feature grouping and the wallet strip of the profile page through
 * a scripted service, and compares what the user would see. SectionRig registers the history and
 * summary answers first and opens the section after that, because the section asks for both as it
 * comes up. A test then clicks or calls the section, lets the event loop run until the replies
 * have landed, and checks texts, colours, queries and request counts. Tests about timing also move
 * the service's clock by hand, so a slow answer arrives exactly when the test wants it.
 */
#include "features/settings/presentation/wallet_section.h"

#include "core/permissions/capabilities.h"

#include "features/settings/presentation/profile_section.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/subscriptions/presentation/payment_method_dialog.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// Replies are registered, counted and looked up by these two paths, so they must stay equal to the
// paths the section asks for.
const QString historyRoute = u"api/mobile/users/wallet-balance-history"_s;
const QString summaryRoute = u"api/mobile/users/wallet-balance-summary"_s;

// The amount is a Json so that a test can send a number or a text such as "5000"; rows() relies on
// both being read. A missing description or feature is sent as an explicit null, not left out of
// the object.
Json entry(const char* type, Json amount, const char* description = nullptr, const char* feature = nullptr) {
    Json e{{"type", type}, {"amount", std::move(amount)}, {"created_at", "2026-03-01T10:00:00Z"}};
    e["description"] = description ? Json(description) : Json(nullptr);
    e["feature_type"] = feature ? Json(feature) : Json(nullptr);
    return e;
}

// The balance travels in the same answer as the rows, so a test about the balance scripts a
// history page and passes it last. The page and last page feed the pager.
Json historyPage(Json entries, int page = 1, int last = 1, double balance = 25000) {
    return Json{{"total_wallet_balance", balance},
                {"history", {{"data", std::move(entries)}, {"current_page", page}, {"last_page", last}}}};
}

// One row per page: its amount tells the pages apart.
Json pageOf(int page) { return historyPage(Json::array({entry("income", page * 1000)}), page, 5); }

// The constructor only scripts answers; open() builds the section. A test that needs another first
// answer replaces the reply between the two, as firstPageFailure() does, and one that needs only a
// later request to fail replaces it after open().
struct SectionRig {
    UiRig ui;
    // Null until open() has run; amounts() and clickPage() dereference it unchecked, so open()
    // comes first.
    WalletSection* section = nullptr;

    explicit SectionRig(Json history = historyPage(Json::array()), Json summary = Json{{"total_spent", 0}}) {
        ui.rig.service.reply("GET", historyRoute, devserver::Reply::json(200, history));
        ui.rig.service.reply("GET", summaryRoute, devserver::Reply::json(200, summary));
    }
    WalletSection* open() {
        section = ui.host.setContent(new WalletSection(ui.container()));
        // Lets the first history and summary replies reach the widgets, so that tests can compare
        // texts straight away.
        ui.settle();
        return section;
    }
    // The amount texts in row order. With pageOf() this identifies the page shown: page 3 has the
    // single row "+3 000 UZS".
    QStringList amounts() const {
        QStringList out;
        for (WalletRow* r : section->rows()) out << r->amountLabel()->text();
        return out;
    }
    void clickPage(bool next) {
        QToolButton* b = next ? section->pager()->nextButton() : section->pager()->previousButton();
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

}  // namespace

class WalletSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is shared by the whole process and balanceAndBot() switches it to Russian.
    // QtTest runs cleanup() after each test, even a failed one, so the Uzbek texts expected
    // elsewhere still hold.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void balanceAndBot() {
        // A fractional balance keeps its fraction while the thousands are grouped: 1500.5 becomes
        // "1 500.5 UZS".
        SectionRig rig(historyPage(Json::array(), 1, 1, 1500.5));
        WalletSection* s = rig.open();
        QCOMPARE(s->balanceLabel()->text(), u"1 500.5 UZS"_s);
        QCOMPARE(s->botButton()->text(), u"@test_owner_bot orqali"_s);
        QCOMPARE(s->scaffold()->titleLabel()->text(), u"Hamyon"_s);
        // Nothing settles between the switch and the comparisons, so the open section has to
        // change its texts at once, without being built again.
        l10n::setLanguage(u"ru");
        QCOMPARE(s->botButton()->text(), u"Через @test_owner_bot"_s);
        QCOMPARE(s->scaffold()->titleLabel()->text(), u"Кошелек"_s);
    }

    void summaryGroups() {
        // Feature types match exactly, so "mystery" and the upper-case "SMS_PURCHASE" both fall
        // under "Tranzaksiya" and add up: 5000 + 7000 = 12 000, the second read from a text. The
        // total spent is the service's own 99 000, not the 42 000 the lines add up to.
        SectionRig rig(historyPage(Json::array()), Json{{"total_spent", 99000},
                                                        {"by_feature",
                                                         {{{"feature_type", "sms_purchase"}, {"total", 30000}},
                                                          {{"feature_type", "mystery"}, {"total", 5000}},
                                                          {{"feature_type", "SMS_PURCHASE"}, {"total", "7000"}}}}});
        WalletSection* s = rig.open();
        QCOMPARE(s->summaryLines(), (QStringList{u"SMS uchun|30 000 UZS"_s, u"Tranzaksiya|12 000 UZS"_s}));
        QCOMPARE(s->totalSpentText(), u"99 000 UZS"_s);
        // Another period asks the service for it.
        QTest::mouseClick(s->periodChips()->chip(SummaryPeriod::thisYear), Qt::LeftButton);
        // The new period is a fresh request, so its query can be checked only after the loop has
        // run.
        rig.ui.settle();
        QCOMPARE(rig.ui.rig.queryOf("GET", summaryRoute), QStringList{u"period=this_year"_s});
        QVERIFY(s->periodChips()->chip(SummaryPeriod::thisYear)->isChecked());
        QVERIFY(!s->periodChips()->chip(SummaryPeriod::currentMonth)->isChecked());
    }

    void groupsAreCapped() {
        WalletSummary s;
        const char* types[] = {"sms_purchase",        "client_report_generation",   "supplier_report_generation",
                               "rental_creation",     "installment_creation",       "voice_message_transaction",
                               "shopping_list_share", "daily_summary_report_export"};
        double total = 100;
        // The total grows before it is stored, so the eight types get 200, 300 and so on up to
        // 900. Six groups remain, from 900 down to 400; the 200 and 300 of the first two types
        // drop out, which leaves the supplier report last.
        for (const char* t : types) s.byFeature.push_back({QString::fromLatin1(t), total += 100});
        const QList<FeatureGroup> groups = walletFeatureGroups(s);
        QCOMPARE(groups.size(), 6);
        QCOMPARE(groups.front().label, u"Kunlik xulosa hisoboti"_s);
        QCOMPARE(groups.front().sum, 900.0);
        QCOMPARE(groups.back().label, u"Ta'minotchi hisoboti"_s);
        QCOMPARE(walletFeatureLabel(u"voice_message_transaction"_s), u"Ovozli xabar"_s);
        QCOMPARE(walletFeatureLabel(std::nullopt), u"Tranzaksiya"_s);
    }

    void rows() {
        // A spent amount arrives positive and is shown negative, while an income of -200 keeps its
        // minus and takes the error colour too: the colour follows the sign shown, not the type.
        // The description "SMS - 100 ta" loses its leading "SMS - ", one without such a part is
        // shown whole, and a null one becomes a dash.
        SectionRig rig(historyPage(Json::array({entry("spent", "5000", "SMS - 100 ta", "sms_purchase"),
                                                entry("income", "-200", "Qaytarish"), entry("income", 1500)})));
        WalletSection* s = rig.open();
        QCOMPARE(rig.amounts(), (QStringList{u"-5 000 UZS"_s, u"-200 UZS"_s, u"+1 500 UZS"_s}));
        const QList<WalletRow*> rows = s->rows();
        QCOMPARE(rows[0]->amountColor(), AppColors::errorColor());
        QCOMPARE(rows[1]->amountColor(), AppColors::errorColor());
        QCOMPARE(rows[2]->amountColor(), QColor(0xFF17B26A));
        QCOMPARE(rows[0]->detailLabel()->text(), u"100 ta"_s);
        QCOMPARE(rows[1]->detailLabel()->text(), u"Qaytarish"_s);
        QCOMPARE(rows[2]->detailLabel()->text(), u"—"_s);
    }

    void firstPageFailure() {
        SectionRig rig;
        // Replaces the rig's good answer before open(), so the very first page fails. There are no
        // rows to keep then, and the section shows its error view with a retry.
        rig.ui.rig.service.reply("GET", historyRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        WalletSection* s = rig.open();
        QVERIFY(rig.ui.runUntil([&] { return s->errorView() != nullptr; }));
        // The good answer has to be in place before the click, since the retry sends its request
        // from there. Once the row arrives, errorView() must be null again.
        rig.ui.rig.service.reply("GET", historyRoute, devserver::Reply::json(200, pageOf(1)));
        QTest::mouseClick(s->errorView()->retryButton(), Qt::LeftButton);
        QVERIFY(rig.ui.runUntil([&] { return s->rows().size() == 1; }));
        QVERIFY(!s->errorView());
    }

    // A failed page keeps the rows shown and the number asked for.
    void failedPageKeepsRows() {
        SectionRig rig(pageOf(1));
        WalletSection* s = rig.open();
        rig.ui.rig.service.reply("GET", historyRoute, devserver::Reply::json(502, Json{{"message", "Ishlamayapti"}}));
        s->loadPage(3);
        rig.ui.settle();
        QVERIFY(rig.ui.runUntil([&] { return !s->isLoadingPage(); }));
        QCOMPARE(rig.amounts(), QStringList{u"+1 000 UZS"_s});
        QCOMPARE(s->page(), 3);
        // The two numbers come from different places: 3 is the page asked for, 5 the last page
        // reported by the page 1 answer, as the failed reply brings none.
        QCOMPARE(s->pager()->pageLabel()->text(), u"3 / 5"_s);
        // With the old rows still on screen the failure is told in a toast, not in the error view.
        QVERIFY(!rig.ui.toasts().isEmpty());
    }

    // Only the latest page request lands; a late answer to an earlier one changes nothing.
    void lateAnswerIsDropped() {
        SectionRig rig(pageOf(1));
        WalletSection* s = rig.open();
        // Holds back page 2 by 800 on the service's clock and answers other pages at once. A
        // request without a page number reads as 0 and is raised to 1, so it gets page 1.
        rig.ui.rig.service.handle("GET", historyRoute, [](const devserver::Request& r) {
            const int page = std::max(1, r.query.queryItemValue(u"page"_s).toInt());
            return devserver::Reply::json(200, pageOf(page)).after(page == 2 ? 800 : 0);
        });
        s->loadPage(2);
        s->loadPage(3);
        // Counts the request made by open() and the two above. The clock must not move before page
        // 2 has arrived, or its delay would start later than the steps below assume.
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.count("GET", historyRoute) >= 3; }));
        // 100 is less than the 800 page 2 waits, so page 3 lands while the earlier answer is still
        // held.
        rig.ui.rig.serviceClock.advance(100);
        QVERIFY(rig.ui.runUntil([&] { return !s->isLoadingPage(); }));
        QCOMPARE(rig.amounts(), QStringList{u"+3 000 UZS"_s});
        rig.ui.rig.serviceClock.advance(1000);
        // Makes sure the page 2 answer has really gone out; without this wait the checks below
        // could pass merely because it had not arrived yet.
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.pendingReplies() == 0; }));
        rig.ui.settle();
        QCOMPARE(rig.amounts(), QStringList{u"+3 000 UZS"_s});
        QCOMPARE(s->page(), 3);
        QVERIFY(!s->isLoadingPage());
        // Nor does one sent before a refresh.
        const int asked = rig.ui.rig.service.count("GET", historyRoute);
        s->loadPage(2);
        s->refresh();
        // refresh() gives up the page request at once and does not wait for its reply, so the
        // loading flag is already down here.
        QVERIFY(!s->isLoadingPage());
        // Two more requests are expected: the abandoned page 2 and the first page the refresh asks
        // for. Both must be out before the clock moves past the 800.
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.count("GET", historyRoute) >= asked + 2; }));
        rig.ui.rig.serviceClock.advance(1000);
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.pendingReplies() == 0; }));
        rig.ui.settle();
        QCOMPARE(s->page(), 1);
        QVERIFY(!s->isLoadingPage());
        QCOMPARE(rig.amounts(), QStringList{u"+1 000 UZS"_s});
    }

    // A top-up is the whole sum typed, or none: a text that is no whole sum stays as typed,
    // says why under the field and keeps the dialog open; never stripped to another number.
    void topUpAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QString>("refusal");  // under the field, the dialog still open
        const QString noNumber = u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
        // For the empty text and the zero the refusal is blank, so topUpAmounts() checks only that
        // no payment dialog follows, not what is said or whether the dialog stays.
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("zero") << u"0"_s << false << QString();
        QTest::newRow("one sum") << u"1"_s << true << QString();
        // The space is accepted as grouping, so "50 000" goes on like a plain number.
        QTest::newRow("grouped") << u"50 000"_s << true << QString();
        QTest::newRow("a letter") << u"1x"_s << false << noNumber;
        QTest::newRow("a sign") << u"-5"_s << false << noNumber;
        QTest::newRow("exponent") << u"1e3"_s << false << noNumber;
        // A comma makes a valid number that is not whole, so it gets its own message instead of
        // the one for stray characters.
        QTest::newRow("a fraction") << u"12,5"_s << false << u"Butun son kiriting"_s;
        // One digit over the limit of 15 before the comma.
        QTest::newRow("16 digits") << u"1234567890123456"_s << false
                                   << u"Son juda katta: verguldan oldin ko'pi bilan 15 ta raqam"_s;
    }
    void topUpAmounts() {
        QFETCH(QString, typed);
        QFETCH(bool, goesOn);
        QFETCH(QString, refusal);
        SectionRig rig;
        WalletSection* s = rig.open();
        QTest::mouseClick(s->topUpButton(), Qt::LeftButton);
        rig.ui.settle();
        QVERIFY(rig.ui.dialog());
        auto* field = rig.ui.dialog()->content()->findChild<TextField*>(u"walletTopUpAmount"_s);
        // The dialog has to put the focus in the amount field by itself; the test does not click
        // into it.
        QVERIFY(field && field->edit()->hasFocus());
        QTest::keyClicks(field->edit(), typed);
        // Checked before Enter: typing alone must neither drop characters nor regroup them, for
        // refused texts as well.
        QCOMPARE(field->text(), typed);
        QTest::keyClick(field->edit(), Qt::Key_Return);
        rig.ui.settle();
        // A refused text leaves the same dialog open, so the field found earlier is still alive
        // and can be read. In the other cases the content may have changed, and the field is not
        // touched again.
        if (!refusal.isEmpty()) {
            QVERIFY(rig.ui.dialog());
            QCOMPARE(rig.ui.dialog()->content()->objectName(), u"walletTopUpDialog"_s);
            QCOMPARE(field->error(), refusal);
            return;
        }
        // There may be no dialog left, and one that is open may still be the amount dialog; the
        // cast gives null for both kinds of "did not go on".
        auto* pay =
            rig.ui.dialog() ? qobject_cast<subscriptions::PaymentMethodDialog*>(rig.ui.dialog()->content()) : nullptr;
        QCOMPARE(pay != nullptr, goesOn);
        if (pay) QVERIFY(!pay->referralTile());
    }

    // The whole top-up: amount, Click, the order, the page opened, and the section reloaded.
    void topUpThroughProvider() {
        SectionRig rig;
        rig.ui.rig.service.reply("POST", u"api/mobile/wallet-orders/store"_s,
                                 devserver::Reply::json(200, Json{{"link", "https://pay.example/w/1"}}));
        WalletSection* s = rig.open();
        s->loadPage(1);
        rig.ui.settle();
        // Taken after the explicit load has settled, so a higher count later can come only from
        // the top-up.
        const int historyBefore = rig.ui.rig.service.count("GET", historyRoute);
        QTest::mouseClick(s->topUpButton(), Qt::LeftButton);
        rig.ui.settle();
        auto* field = rig.ui.dialog()->content()->findChild<TextField*>(u"walletTopUpAmount"_s);
        QTest::keyClicks(field->edit(), u"50000"_s);
        QTest::keyClick(field->edit(), Qt::Key_Return);
        rig.ui.settle();
        auto* pay = qobject_cast<subscriptions::PaymentMethodDialog*>(rig.ui.dialog()->content());
        QVERIFY(pay);
        // Click is already chosen when the dialog opens, which is why the buy button can be
        // pressed without picking a method.
        QCOMPARE(pay->choice(), std::optional<QString>(u"click"_s));
        QTest::keyClick(pay->buyButton(), Qt::Key_Space);
        QVERIFY(rig.ui.runUntil([&] { return !rig.ui.opened.isEmpty(); }));
        rig.ui.settle();
        QCOMPARE(rig.ui.opened, QStringList{u"https://pay.example/w/1"_s});
        // Compared as raw text, so the order of the keys and the amount written as a whole number,
        // 50000 without a fraction, are part of the check.
        QCOMPARE(rig.ui.rig.bodyOf("POST", u"api/mobile/wallet-orders/store"_s),
                 std::string(R"({"user_id":1,"amount":50000,"paysys":"click"})"));
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.count("GET", historyRoute) > historyBefore; }));
        QCOMPARE(s->page(), 1);
    }
};

// Checks the strip in its two forms. An owner gets a wallet tile and a referral tile that open
// their sections, plus a top-up button; a seller gets one tile with the owner's balance that leads
// nowhere.
class WalletStripTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void owner() {
        UiRig ui;
        // The two tiles read different answers: 7 000 comes from the wallet history's balance and
        // 4 000 from the balance summary.
        ui.rig.service.reply("GET", historyRoute, devserver::Reply::json(200, historyPage(Json::array(), 1, 1, 7000)));
        ui.rig.service.reply("GET", u"api/mobile/users/balance-summary"_s,
                             devserver::Reply::json(200, Json{{"total_balance", 4000}}));
        QList<SettingsSection> opened;
        auto* strip =
            ui.host.setContent(new WalletStrip(ui.container(), false, [&](SettingsSection s) { opened << s; }));
        ui.settle();
        QCOMPARE(strip->tiles().size(), 2);
        QCOMPARE(strip->tiles()[0]->valueLabel()->text(), u"7 000 UZS"_s);
        QCOMPARE(strip->tiles()[1]->valueLabel()->text(), u"4 000 UZS"_s);
        QVERIFY(strip->topUpButton() && strip->topUpButton()->isVisible());
        QTest::mouseClick(strip->topUpButton(), Qt::LeftButton);
        QTest::mouseClick(strip->tiles()[1], Qt::LeftButton);
        QTest::mouseClick(strip->tiles()[0], Qt::LeftButton);
        // In the order of the clicks: the top-up button leads to the wallet section, just as the
        // wallet tile does.
        QCOMPARE(opened,
                 (QList<SettingsSection>{SettingsSection::wallet, SettingsSection::referral, SettingsSection::wallet}));
    }

    void seller() {
        UiRig ui("SELLER", u"seller"_s);
        ui.rig.service.reply("GET", u"api/mobile/shops/{shop}/owner-status"_s,
                             devserver::Reply::json(200, Json{{"data", {{"owner", {{"wallet_balance", 83000}}}}}}));
        // The owner's balance is part of the capabilities. Any status read before the reply above
        // was set must be thrown away, or the tile would not show 83 000.
        ui.container().invalidate(capabilitiesProvider);
        QList<SettingsSection> opened;
        auto* strip =
            ui.host.setContent(new WalletStrip(ui.container(), true, [&](SettingsSection s) { opened << s; }));
        QVERIFY(ui.runUntil([&] { return strip->tiles()[0]->valueLabel()->text() == u"83 000 UZS"_s; }));
        QCOMPARE(strip->tiles().size(), 1);
        QVERIFY(!strip->topUpButton());
        QTest::mouseClick(strip->tiles()[0], Qt::LeftButton);
        QVERIFY(opened.isEmpty());
        // Checked last, after the strip has loaded and been clicked: a seller's strip must not ask
        // for a wallet history at all.
        QCOMPARE(ui.rig.service.count("GET", historyRoute), 0);
    }
};

// Both classes carry Q_OBJECT inside a .cpp file, so the moc output has to be included below them,
// where their definitions are complete.
BEXLORA_TEST(WalletSectionTest)
BEXLORA_TEST(WalletStripTest)
#include "wallet_section_test.moc"
