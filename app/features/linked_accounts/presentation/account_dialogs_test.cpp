/*
 * Drives the account dialogs as a user would and checks what they leave behind. Apart from the
 * avatar test, a test builds a DialogRig, opens a dialog on its window, clicks or types, and then
 * pumps the rig until pending requests and coroutines have run. The outcome is read from the
 * topmost dialog, the toasts, the stored accounts and a count of trips home. Since opening,
 * loading and closing are asynchronous, a check placed before the pumping sees the earlier state.
 */
#include "features/linked_accounts/presentation/account_dialogs.h"

#include "core/session/session.h"
#include "core/state/spawn.h"
#include "features/linked_accounts/linked_accounts_test_support.h"
#include "features/linked_accounts/presentation/account_tile.h"
#include "shared/format/display_text.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace accountstest;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// One test's accounts, window and navigation count. The lookups ask for the topmost dialog on
// every call, so they follow a question opened over another dialog and return to the lower one
// once it closes.
struct DialogRig {
    // Gives an empty list when no dialog is open, so tests check the size before indexing.
    QList<AccountTile*> tiles() {
        OverlayDialog* d = overlaytest::topDialog(*window.host);
        return d ? d->findChildren<AccountTile*>() : QList<AccountTile*>();
    }
    // Null covers three cases: no dialog open, no child of that name, or a child that exists but
    // is hidden. A negated check therefore accepts any of them.
    QWidget* visible(const QString& name) {
        OverlayDialog* d = overlaytest::topDialog(*window.host);
        QWidget* w = d ? d->findChild<QWidget*>(name) : nullptr;
        return w && w->isVisible() ? w : nullptr;
    }
    // The callback captures this rig by address, so the rig must stay in place and outlive
    // whatever was given the callback.
    GoHome goHome() {
        return [this] { ++wentHome; };
    }

    // Members are destroyed in reverse order, so the window goes first, while the container its
    // dialogs were opened with still exists.
    AccountsRig rig;
    widgettest::HostFixture window;
    // Counts across the whole test and is never reset, so a second switch is awaited as 2.
    int wentHome = 0;
};

}  // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. As this Q_OBJECT class lives in a .cpp file, the .moc include at the end
// is required.
class AccountDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every test and data row, even a failed one. Without it the language set by the
    // window-size test would leak into tests that compare Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void withOneAccountTheSwitcherOffersOnlyAdding() {
        DialogRig d;
        showAccountSwitcher(d.window.page, d.rig.container(), d.goHome());
        // The add entry is there while the summary loads.
        QVERIFY(d.visible(u"addAccountEntry"_s));
        d.rig.tc->settle();
        QCOMPARE(d.tiles().size(), 1);
        QVERIFY(d.tiles()[0]->isActive());
        QVERIFY(d.tiles()[0]->checkMark());
        QVERIFY(d.tiles()[0]->badge());  // alone, the active account counts as primary
        QVERIFY(d.visible(u"addAccountEntry"_s));
        // Managing is offered only once a second account is saved; a later test sees the entry
        // with two.
        QVERIFY(!d.visible(u"manageAccountsEntry"_s));

        // Tapping the active account only closes the dialog.
        QTest::mouseClick(d.tiles()[0], Qt::LeftButton);
        d.rig.tc->settle();
        QVERIFY(!overlaytest::topDialog(*d.window.host));
        QCOMPARE(d.wentHome, 0);
    }

    void anUnsupportedServiceHidesAdding() {
        DialogRig d;
        d.rig.service.reply("GET", u"api/mobile/linked-accounts"_s, Reply::json(404, Json::object()));
        showAccountSwitcher(d.window.page, d.rig.container(), d.goHome());
        // The add entry shows while the summary loads, so its absence means something only after
        // the loading indicator has gone.
        QVERIFY(d.rig.tc->runUntil([&] { return !d.visible(u"summaryLoading"_s); }));
        QVERIFY(!d.visible(u"addAccountEntry"_s));
    }

    void theAddDialogChecksItsFieldsFirst_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        // Each row breaks one rule and keeps the other field good: eight digits with a password,
        // then nine digits without one.
        QTest::newRow("eight digits") << u"90765432"_s << u"demo1234"_s;
        QTest::newRow("no password") << u"907654321"_s << u""_s;
    }
    void theAddDialogChecksItsFieldsFirst() {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        DialogRig d;
        // Drops requests made while the rig was set up, so the zero below speaks only of the
        // dialog.
        d.rig.service.clearRequests();
        showAddAccountDialog(d.window.page, d.rig.container(), d.goHome());
        OverlayDialog* dialog = overlaytest::topDialog(*d.window.host);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"phoneField"_s), phone);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"passwordField"_s), password);
        overlaytest::button(dialog, u"submitButton"_s)->click();
        d.rig.tc->settle();
        QVERIFY(overlaytest::labelTexts(dialog).contains(u"Telefon raqam va parolni kiriting"_s));
        QCOMPARE(d.rig.service.requests().size(), 0);
        if (password.isEmpty()) QVERIFY(!testkit::saveScreenshot(d.window.window.get(), u"account_add"_s).isEmpty());
        // A click outside does not close it.
        overlaytest::clickOutside(dialog);
        d.rig.tc->settle();
        QCOMPARE(overlaytest::topDialog(*d.window.host), dialog);
    }

    void addingOpensTheNewAccountAndRefusesTheOpenOne() {
        DialogRig d;
        showAddAccountDialog(d.window.page, d.rig.container(), d.goHome());
        OverlayDialog* dialog = overlaytest::topDialog(*d.window.host);
        auto* phone = dialog->findChild<QLineEdit*>(u"phoneField"_s);
        auto* password = dialog->findChild<QLineEdit*>(u"passwordField"_s);
        QTest::keyClicks(phone, firstDigits);
        QTest::keyClicks(password, accountstest::password);
        // Return in the password field submits just as the button does.
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(d.rig.tc->runUntil(
            [&] { return overlaytest::labelTexts(dialog).contains(u"Bu hisob allaqachon ochiq"_s); }));
        QVERIFY(phone->isEnabled());

        // Only the phone is replaced; the password typed earlier stays and serves the second
        // attempt. Without clearing, the new digits would be added to the old ones.
        phone->clear();
        QTest::keyClicks(phone, secondDigits);
        overlaytest::button(dialog, u"submitButton"_s)->click();
        QVERIFY(d.rig.tc->runUntil([&] { return d.wentHome == 1; }));
        d.rig.tc->settle();
        QVERIFY(!overlaytest::topDialog(*d.window.host));
        // Comparing the whole list also proves that the refusal raised no toast of its own.
        QCOMPARE(overlaytest::toastTexts(*d.window.host), QStringList{u"Ikkinchi Do'kon hisobi qo'shildi"_s});
        QCOMPARE(d.rig.store().getID(), secondId);

        // The switcher now lists both, the active one first, and offers managing them.
        showAccountSwitcher(d.window.page, d.rig.container(), d.goHome());
        d.rig.tc->settle();
        QCOMPARE(d.tiles().size(), 2);
        QCOMPARE(d.tiles()[0]->account().userId, secondId);
        QVERIFY(d.tiles()[0]->checkMark());
        QVERIFY(!d.tiles()[1]->checkMark());
        // The badge stays with the first account even though the second is now the active one.
        QCOMPARE(d.tiles()[1]->badge()->text(), u"Asosiy"_s);
        QVERIFY(d.visible(u"manageAccountsEntry"_s));
        QVERIFY(!testkit::saveScreenshot(d.window.window.get(), u"account_switcher"_s).isEmpty());

        QTest::mouseClick(d.tiles()[1], Qt::LeftButton);
        QVERIFY(d.rig.tc->runUntil([&] { return d.wentHome == 2; }));
        QCOMPARE(d.rig.store().getID(), firstId);
    }

    void managingRemovesAWaitingAccount() {
        DialogRig d;
        // The added account becomes the active one, which leaves the first waiting and so
        // removable.
        d.rig.addSecond();
        showManageAccounts(d.window.page, d.rig.container(), d.goHome());
        OverlayDialog* dialog = overlaytest::topDialog(*d.window.host);
        d.rig.tc->settle();
        QList<QToolButton*> removes;
        for (QToolButton* b : dialog->findChildren<QToolButton*>(u"removeButton"_s)) removes << b;
        QCOMPARE(removes.size(), 1);  // never for the active account
        QVERIFY(overlaytest::button(dialog, u"logoutAllButton"_s));
        QVERIFY(!testkit::saveScreenshot(d.window.window.get(), u"account_manage"_s).isEmpty());
        removes[0]->click();
        d.rig.tc->settle();
        OverlayDialog* ask = overlaytest::topDialog(*d.window.host);
        QVERIFY(overlaytest::labelTexts(ask).contains(u"Demo Do'kon hisobini olib tashlaysizmi?"_s));
        overlaytest::button(ask, u"confirmButton"_s)->click();
        // Once the question closes, the lookup reads the managing dialog again, where two tiles
        // drop to one.
        QVERIFY(d.rig.tc->runUntil([&] { return d.tiles().size() == 1; }));
        QVERIFY(!d.rig.vault().find(firstId));
        // With only the active account left, signing out of all is no longer offered.
        QVERIFY(!overlaytest::button(dialog, u"logoutAllButton"_s));
    }

    // A megabyte account name is shown cut on its tile and in the question before removing it.
    void longAccountNamesAreShownCut_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("huge") << u"Demo "_s + QString(1'000'000, u'x');
        // The pair's high half is the last unit the cut keeps.
        QTest::newRow("pair at the cut") << QString(format::displayTextLimit - 2, u'a') + u"\U0001F600 tail"_s;
    }
    void longAccountNamesAreShownCut() {
        // In the pair row, a limit of 10 would give eight letters, the emoji's high half at index
        // 8 and its low half at index 9. A cut between them would leave half a character.
        QFETCH(QString, name);
        DialogRig d;
        d.rig.addSecond();
        SavedAccount waiting = *d.rig.vault().find(firstId);
        waiting.name = name;
        // The renamed copy replaces the saved entry before the dialog opens, so the tiles are
        // built from the long name.
        d.rig.run(d.rig.vault().upsert(waiting));
        showManageAccounts(d.window.page, d.rig.container(), d.goHome());
        OverlayDialog* dialog = overlaytest::topDialog(*d.window.host);
        d.rig.tc->settle();
        // The expected text comes from the shared formatter, so the tile and the question must
        // both show that same form.
        const QString shown = format::displayText(name);
        QStringList titles;
        for (AccountTile* tile : d.tiles()) titles << tile->titleLabel()->text();
        QVERIFY(titles.contains(shown));
        dialog->findChild<QToolButton*>(u"removeButton"_s)->click();
        d.rig.tc->settle();
        QVERIFY(overlaytest::labelTexts(overlaytest::topDialog(*d.window.host))
                    .contains(shown + u" hisobini olib tashlaysizmi?"_s));
    }

    void signingOutHandsTheDeviceOver() {
        DialogRig d;
        // Empty means still running, which a plain bool could not tell from false. The callback
        // shares ownership, so a late finish after an early test exit still writes to live memory.
        auto result = std::make_shared<std::optional<bool>>();
        spawn(signOutActiveAccount(d.window.page, d.rig.container(), d.goHome()), nullptr,
              [result](bool r) { *result = r; });
        QVERIFY(d.rig.tc->runUntil([&] { return result->has_value(); }));
        QCOMPARE(**result, false);  // nobody to hand over to, and no loader shown
        QVERIFY(d.rig.container().read(sessionProvider).isLoggedIn);

        d.rig.addSecond();
        // Without this reset the wait below would end at once on the earlier false.
        result->reset();
        spawn(signOutActiveAccount(d.window.page, d.rig.container(), d.goHome()), nullptr,
              [result](bool r) { *result = r; });
        QVERIFY(d.rig.tc->runUntil([&] { return result->has_value(); }));
        QCOMPARE(**result, true);
        QCOMPARE(d.rig.store().getID(), firstId);
        // Exactly one trip home also shows that the first call, which had nobody to hand over to,
        // made none.
        QCOMPARE(d.wentHome, 1);
        QCOMPARE(overlaytest::toastTexts(*d.window.host), QStringList{u"Ikkinchi Do'kon hisobidan chiqildi"_s});
    }

    // The switcher, managing and adding, with a long account name, at the smallest and a wide
    // window in both languages: nothing is cut off.
    void theDialogsShowWhole_data() { testkit::addWindowRows(); }
    void theDialogsShowWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        DialogRig d;
        d.window.window->resize(window);
        d.rig.addSecond();
        SavedAccount waiting = *d.rig.vault().find(firstId);
        waiting.name = u"Abdurashidxo'jayev Nurmuhammad Saidakbar o'g'li, Chilonzor ulgurji do'koni"_s;
        d.rig.run(d.rig.vault().upsert(waiting));
        // Keeps the screenshots of different rows apart: width 800 with language uz would give the
        // ending _800_uz.
        const QString tag = u"_%1_%2"_s.arg(window.width()).arg(language);
        // Checks the open dialog, saves its picture and dismisses it, so the next one opens alone.
        // The check macros return from the lambda only, so it must return nothing.
        const auto expectWhole = [&](const QString& name) {
            d.rig.tc->settle();
            testkit::settle(50);
            OverlayDialog* dialog = overlaytest::topDialog(*d.window.host);
            QVERIFY2(dialog, qPrintable(name));
            QStringList problems = testkit::textFitProblems(dialog);
            // Account names are elided on purpose ("…", the whole name in the tooltip).
            problems.removeIf(
                [](const QString& p) { return p.startsWith(u"QLabel#accountName: ") && p.contains(u" px wide"); });
            for (AccountTile* tile : dialog->findChildren<AccountTile*>()) {
                QLabel* title = tile->titleLabel();
                // The label's text is the full name, so a 300 px name in a 200 px label counts as
                // elided and must be repeated in the tooltip.
                if (title->fontMetrics().horizontalAdvance(title->text()) > title->contentsRect().width())
                    QCOMPARE(title->toolTip(), title->text());
            }
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(d.window.window.get(), name + tag).isEmpty());
            dialog->dismiss();
            d.rig.tc->settle();
        };
        showAccountSwitcher(d.window.page, d.rig.container(), d.goHome());
        expectWhole(u"account_fit_switcher"_s);
        showManageAccounts(d.window.page, d.rig.container(), d.goHome());
        expectWhole(u"account_fit_manage"_s);
        showAddAccountDialog(d.window.page, d.rig.container(), d.goHome());
        // Submitting the empty form brings up its error message, so that text is measured as well.
        overlaytest::button(overlaytest::topDialog(*d.window.host), u"submitButton"_s)->click();
        expectWhole(u"account_fit_add"_s);
    }

    // A name of only spaces gives a question mark, while two words give their capitalised first
    // letters. An ftp address is not loaded as an image; an https one is.
    void avatars() {
        SavedAccount a;
        a.userId = 1;
        a.name = u"   "_s;
        a.avatarUrl = u"ftp://x/a.png"_s;
        AccountAvatar blank(a);
        QCOMPARE(blank.initials(), u"?"_s);
        QVERIFY(!blank.wantsImage());
        a.name = u"aziz karimov"_s;
        a.avatarUrl = u"https://cdn.example.uz/a.png"_s;
        AccountAvatar named(a);
        QCOMPARE(named.initials(), u"AK"_s);
        QVERIFY(named.wantsImage());
    }
};

BEXLORA_TEST(AccountDialogsTest)
#include "account_dialogs_test.moc"
