/*
 * Puts the pill, the settings card, the mandatory gate and the confirmation dialog on a real
 * window and checks what they show and start. Tests on Rig::scripted() hand the views ready-made
 * states through rig.set, so a phase can be shown without any request behind it. Tests on a plain
 * Rig offer a version, run a check and let the resulting state reach the views. In most tests the
 * view exists before the state arrives, so it is the re-rendering that is tested. The language is
 * shared by the whole process, and the expected texts depend on it.
 */
#include "core/update/update_widgets.h"

#include "core/state/spawn.h"
#include "core/update/update_test_support.h"
#include "shared/format/date_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;
using updatetest::Rig;

namespace {
// 50,003 bytes: the three of "MZ " and the filler. Tests that need a real download serve these,
// and those that only read a manifest have no use for them.
const QByteArray widgetSetupBytes = QByteArray("MZ ") + QByteArray(50'000, 's');

// With minVersion left out the manifest sets no minimum, and the gate then leaves the shell open.
// A test that wants the gate closed passes one, such as "1.5" against the running 1.4.23.
UpdateManifest offeredManifest(const char* version = "1.4.24", std::optional<QString> minVersion = {}) {
    UpdateManifest m;
    m.version = QString::fromLatin1(version);
    m.url = u"https:"_s + u"//cdn.example.com/setup.exe"_s;
    // 64 characters, the length of a SHA-256 in hex.
    m.sha256 = QString(64, u'a');
    m.minVersion = std::move(minVersion);
    // Both languages have notes, so a test without notes has to blank the language it runs in, as
    // blankNotesShowNoHeading does.
    m.notesUz = u"Tezroq ishga tushish"_s;
    m.notesRu = u"Быстрее запуск"_s;
    return m;
}

// Builds a state for rig.set. The fields not assigned here, error and lastChecked among them, keep
// their defaults; a test that needs an error sets it on the result.
UpdateState stateOf(UpdatePhase phase, double progress = 0, UpdateManifest m = offeredManifest()) {
    UpdateState s;
    s.phase = phase;
    s.manifest = std::move(m);
    s.progress = progress;
    // Only these two phases have a finished download behind them, so only they carry a path to an
    // installer.
    if (phase == UpdatePhase::ready || phase == UpdatePhase::installing)
        s.installerPath = u"/x/Bexlora-Setup-1.4.24.exe"_s;
    return s;
}

// Searches the whole tree below dialog by object name and gives null when there is no such label.
// blankNotesShowNoHeading relies on the null; elsewhere the result is dereferenced at once.
QLabel* labelNamed(QWidget* dialog, const char* name) { return dialog->findChild<QLabel*>(QString::fromLatin1(name)); }
}  // namespace

// Each test declares its Rig before its HostFixture. Locals are destroyed in reverse order, so the
// window and the views in it go first, while the container they hold by reference still exists.
// Swapping the two declarations would leave the views with a dangling reference.
class UpdateWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test calls this after every test and every data row, also when a QCOMPARE returned early.
    // Without it a row in Russian would leave its language to the next test, and those that set
    // none expect Uzbek.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void thePillShowsTheDownloadOrTheInstallButton_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shows");  // "" hidden, "p:<text>" progress, "b:<text>" button
        QTest::newRow("checking") << int(UpdatePhase::checking) << 0.0 << u"uz"_s << u""_s;
        // A failed check takes no room in the top bar; the settings card is where it is explained.
        QTest::newRow("error") << int(UpdatePhase::error) << 0.0 << u"uz"_s << u""_s;
        // Progress above zero counts as known, so the ring is expected here although the text
        // still rounds to 0%.
        QTest::newRow("at 0.4 %") << int(UpdatePhase::downloading) << 0.004 << u"uz"_s << u"p:v1.4.24  0%"_s;
        QTest::newRow("at 99.6 %") << int(UpdatePhase::downloading) << 0.996 << u"uz"_s << u"p:v1.4.24  100%"_s;
        QTest::newRow("ready") << int(UpdatePhase::ready) << 1.0 << u"uz"_s
                               << u"b:Yangilash (v1.4.24) — qayta ishga tushirish"_s;
        QTest::newRow("ready, ru") << int(UpdatePhase::ready) << 1.0 << u"ru"_s
                                   << u"b:Обновить (v1.4.24) — перезапустить"_s;
        // Installing keeps the text of the ready button; the difference lies in the disabled state
        // and the spinner, which the test derives from the phase.
        QTest::newRow("installing") << int(UpdatePhase::installing) << 1.0 << u"uz"_s
                                    << u"b:Yangilash (v1.4.24) — qayta ishga tushirish"_s;
    }
    // Reads the prefix of shows to decide which half of the pill has to be visible, and checks
    // that the other half is hidden.
    void thePillShowsTheDownloadOrTheInstallButton() {
        QFETCH(int, phase);
        QFETCH(double, progress);
        QFETCH(QString, language);
        QFETCH(QString, shows);
        // Set before the pill is built, so that its first texts are already in the row's language.
        l10n::setLanguage(language);
        Rig rig(Rig::scripted());
        widgettest::HostFixture f(QSize(900, 120));
        auto* pill = f.setContent(new UpdatePill(*rig.tc));
        rig.set(stateOf(UpdatePhase(phase), progress));
        // isVisible() is true only when all the parents are shown too, so for the rows with an
        // empty shows this one check covers the pill's children as well.
        QCOMPARE(pill->isVisible(), !shows.isEmpty());
        if (shows.startsWith(u"p:")) {
            // mid(2) drops the prefix: "p:v1.4.24  0%" leaves "v1.4.24  0%", with both spaces.
            QCOMPARE(pill->progressLabel()->text(), shows.mid(2));
            QCOMPARE(pill->ring()->value(), progress);
            QVERIFY(pill->ring()->isVisible());
            // The expected tooltip is fixed in Uzbek because all the "p:" rows run in it; a
            // Russian one would need a column of its own.
            QCOMPARE(pill->progressRow()->toolTip(), u"Yangi versiya yuklanmoqda"_s);
            QVERIFY(!pill->installButton()->isVisible());
        } else if (shows.startsWith(u"b:")) {
            QCOMPARE(pill->installButton()->text(), shows.mid(2));
            QCOMPARE(pill->installButton()->height(), 36);
            const bool installing = UpdatePhase(phase) == UpdatePhase::installing;
            // A disabled button takes no second click while the installation is under way.
            QCOMPARE(pill->installButton()->isEnabled(), !installing);
            QCOMPARE(pill->buttonSpinner()->isVisible(), installing);
            QVERIFY(!pill->progressRow()->isVisible());
        }
    }

    // Progress of exactly 0 means that nothing is known yet: the spinner stands in the ring's
    // place until the first value above 0 arrives.
    void thePillSpinsUntilProgressIsKnown() {
        Rig rig(Rig::scripted());
        widgettest::HostFixture f(QSize(900, 120));
        auto* pill = f.setContent(new UpdatePill(*rig.tc));
        rig.set(stateOf(UpdatePhase::downloading, 0.0));
        QVERIFY(pill->ringSpinner()->isVisible());
        QVERIFY(!pill->ring()->isVisible());
        rig.set(stateOf(UpdatePhase::downloading, 0.42));
        // Lets the layout catch up with the new text before the label is measured.
        testkit::settle();
        // A label narrower than its size hint would cut off the percentage.
        QVERIFY(pill->progressLabel()->width() >= pill->progressLabel()->sizeHint().width());
        testkit::saveScreenshot(f.window.get(), u"update_pill_downloading"_s);
        QVERIFY(!pill->ringSpinner()->isVisible());
        rig.set(stateOf(UpdatePhase::ready, 1.0));
        testkit::saveScreenshot(f.window.get(), u"update_pill_ready"_s);
    }

    // Each row names the phase, the language and the three things the card derives from them: the
    // status, the button's text and whether it can be clicked. An empty status means that the
    // label is hidden, not that it is shown blank.
    void theCardShowsTheStatusAndOneAction_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("idle") << int(UpdatePhase::idle) << u"uz"_s << u""_s << u"Yangilanishni tekshirish"_s << true;
        QTest::newRow("checking") << int(UpdatePhase::checking) << u"uz"_s << u"Tekshirilmoqda…"_s
                                  << u"Yangilanishni tekshirish"_s << false;
        QTest::newRow("up to date, ru") << int(UpdatePhase::upToDate) << u"ru"_s << u"У вас последняя версия"_s
                                        << u"Проверить обновления"_s << true;
        QTest::newRow("downloading") << int(UpdatePhase::downloading) << u"uz"_s << u"v1.4.24 yuklanmoqda — 25%"_s
                                     << u"Yangilanishni tekshirish"_s << false;
        // The version stands first in Uzbek and after the verb in Russian, so each language needs
        // a whole sentence of its own and not a shared frame with words put in.
        QTest::newRow("downloading, ru") << int(UpdatePhase::downloading) << u"ru"_s << u"Загрузка v1.4.24 — 25%"_s
                                         << u"Проверить обновления"_s << false;
        QTest::newRow("ready") << int(UpdatePhase::ready) << u"uz"_s << u"v1.4.24 o'rnatishga tayyor"_s
                               << u"Yangilash"_s << true;
        QTest::newRow("ready, ru") << int(UpdatePhase::ready) << u"ru"_s << u"v1.4.24 готова к установке"_s
                                   << u"Обновить"_s << true;
        QTest::newRow("installing") << int(UpdatePhase::installing) << u"uz"_s << u"O'rnatilmoqda…"_s
                                    << u"Yangilanishni tekshirish"_s << true;
    }
    void theCardShowsTheStatusAndOneAction() {
        QFETCH(int, phase);
        QFETCH(QString, language);
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        l10n::setLanguage(language);
        Rig rig(Rig::scripted());
        widgettest::HostFixture f(QSize(700, 200));
        auto* card = f.setContent(new UpdateSettingsCard(*rig.tc));
        // All the rows get 0.25, but only the downloading ones expect to see it, as 25%.
        rig.set(stateOf(UpdatePhase(phase), 0.25));
        // The title names the running version, 1.4.23, and not the offered 1.4.24.
        QCOMPARE(card->titleLabel()->text(), u"Bexlora Desktop 1.4.23"_s);
        QCOMPARE(card->statusLabel()->isVisible(), !status.isEmpty());
        if (!status.isEmpty()) QCOMPARE(card->statusLabel()->text(), status);
        QCOMPARE(card->actionButton()->text(), button);
        QCOMPARE(card->actionButton()->isEnabled(), enabled);
        // Only a ready update makes the button the prominent one; in every other row it stays
        // outlined.
        const bool filled = UpdatePhase(phase) == UpdatePhase::ready;
        QCOMPARE(card->actionButton()->variant(), filled ? AppButton::Variant::Filled : AppButton::Variant::Outlined);
        // stateOf sets no lastChecked, and without a time the line is hidden.
        QVERIFY(!card->lastCheckedLabel()->isVisible());
    }

    // The check is started by a click, as a user would. A manual check that fails ends in the
    // error phase, while an automatic one goes back to idle, as
    // theGateChecksAgainAndInstallsWithoutAsking shows.
    void aFailedManualCheckShowsWhyInTheErrorColour() {
        Rig rig;
        // Closed before the card appears, so that no request can get an answer.
        rig.service.close();
        widgettest::HostFixture f(QSize(700, 200));
        auto* card = f.setContent(new UpdateSettingsCard(*rig.tc));
        QTest::mouseClick(card->actionButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return rig.state().phase == UpdatePhase::error; }, 60'000));
        QCOMPARE(card->statusLabel()->text(), u"Tekshirib bo'lmadi: Internetga ulanib bo'lmadi"_s);
        QCOMPARE(card->statusLabel()->palette().color(QPalette::WindowText), AppColors::errorColor());
        // A failed check counts as a check too: lastChecked has to be set here, or the dereference
        // below would have no value to read.
        QCOMPARE(card->lastCheckedLabel()->text(),
                 u"Oxirgi tekshiruv: "_s + format::formatDateTime(*rig.state().lastChecked));
        testkit::saveScreenshot(f.window.get(), u"update_settings_card_error"_s);
    }

    // Goes through the same dialog twice, first refusing and then confirming, so the second half
    // also shows that refusing leaves the update ready to install.
    void confirmingInstallsAndLaterDoesNot() {
        Rig rig;
        // The notes come in both languages, and the dialog has to pick the Uzbek ones.
        rig.offer(u"1.4.24"_s, widgetSetupBytes, Json{{"notes", {{"uz", "Yangi hisobotlar"}, {"ru", "Новые отчёты"}}}});
        widgettest::HostFixture f(QSize(1000, 700));
        auto* card = f.setContent(new UpdateSettingsCard(*rig.tc));
        // Runs a manual check through to the ready phase, download included, which is why the
        // button now offers the installation.
        rig.check(true);
        QCOMPARE(card->actionButton()->text(), u"Yangilash"_s);

        QTest::mouseClick(card->actionButton(), Qt::LeftButton);
        // The dialog opens from a coroutine, so it has to be waited for after the click.
        QVERIFY(testkit::waitFor([&] { return f.host->topDialog() != nullptr; }));
        QWidget* dialog = f.host->topDialog();
        QCOMPARE(labelNamed(dialog, "title")->text(), u"Bexlora 1.4.24 tayyor"_s);
        QCOMPARE(labelNamed(dialog, "notesHeading")->text(), u"Yangiliklar:"_s);
        QCOMPARE(labelNamed(dialog, "notes")->text(), u"Yangi hisobotlar"_s);
        QCOMPARE(f.host->topDialog()->content()->width(), 440);
        testkit::saveScreenshot(f.window.get(), u"update_confirm_dialog"_s);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"later"_s), Qt::LeftButton);
        QVERIFY(testkit::waitFor([&] { return f.host->topDialog() == nullptr; }));
        // Gives an installation started by mistake the time to show itself; without this the empty
        // list below would prove little.
        rig.tc->settle();
        QCOMPARE(rig.started, QStringList());

        QTest::mouseClick(card->actionButton(), Qt::LeftButton);
        QVERIFY(testkit::waitFor([&] { return f.host->topDialog() != nullptr; }));
        QTest::mouseClick(f.host->topDialog()->findChild<QPushButton*>(u"installNow"_s), Qt::LeftButton);
        // Waits for the request to exit before counting the installers, so that the whole
        // installation has run its course.
        QVERIFY(rig.tc->runUntil([&] { return !rig.exitCodes.isEmpty(); }, 10'000));
        QCOMPARE(rig.started.size(), 1);
    }

    // Notes of spaces only count as no notes: the dialog has to leave out the heading instead of
    // showing it above an empty text.
    void blankNotesShowNoHeading() {
        Rig rig(Rig::scripted());
        widgettest::HostFixture f(QSize(1000, 700));
        UpdateManifest m = offeredManifest();
        m.notesUz = u"   "_s;
        rig.set(stateOf(UpdatePhase::ready, 1, m));
        // spawn starts the dialog's coroutine without waiting for it; awaiting it here would block
        // until the dialog closed.
        spawn(confirmInstallUpdate(f.page, &rig.tc->container()));
        QVERIFY(testkit::waitFor([&] { return f.host->topDialog() != nullptr; }));
        QVERIFY(!labelNamed(f.host->topDialog(), "notesHeading"));
        // Dismissing is neither of the two buttons and has to count as a refusal, so the phase
        // stays ready.
        f.host->topDialog()->dismiss();
        rig.tc->settle();
        QCOMPARE(rig.state().phase, UpdatePhase::ready);
    }

    // Shows the same download twice, first without a minimum and then with one, and counts the
    // clicks that get through to the shell's button.
    void theGateCoversTheShellOnlyBelowTheMinimum() {
        Rig rig(Rig::scripted());
        widgettest::HostFixture f(QSize(1000, 700));
        int clicks = 0;
        auto* shellButton = new QPushButton(u"shell"_s);
        connect(shellButton, &QPushButton::clicked, [&] { ++clicks; });
        auto* gate = f.setContent(new MandatoryUpdateGate(*rig.tc, shellButton));
        rig.set(stateOf(UpdatePhase::downloading, 0.3));
        QVERIFY(!gate->layer()->isVisible());
        QTest::mouseClick(shellButton, Qt::LeftButton);
        QCOMPARE(clicks, 1);

        // The running 1.4.23 is below 1.5, and the offered 1.5.0 satisfies it, so the gate closes
        // and shows the download instead of a problem.
        rig.set(stateOf(UpdatePhase::downloading, 0.3, offeredManifest("1.5.0", u"1.5"_s)));
        QVERIFY(gate->layer()->isVisible());
        // The layer has to fill the gate to its edges, or a strip of the shell would show beside
        // it.
        QCOMPARE(gate->layer()->geometry(), gate->rect());
        QCOMPARE(gate->titleLabel()->text(), u"Majburiy yangilanish"_s);
        QCOMPARE(gate->textLabel()->text(),
                 u"Bu versiya (1.4.23) endi qo'llab-quvvatlanmaydi. Bexlora 1.5.0 ga yangilang."_s);
        QVERIFY(gate->progressBar()->isVisible());
        // The bar counts in thousandths: 0.3 becomes 300.
        QCOMPARE(gate->progressBar()->value(), 300);
        QVERIFY(!gate->installButton()->isVisible());
        QVERIFY(!gate->retryButton()->isVisible());
        // The test sends the click to the button itself, past the layer on top, so it is the
        // shell's disabled state that has to swallow it.
        QTest::mouseClick(shellButton, Qt::LeftButton);
        QCOMPARE(clicks, 1);  // nothing reaches the shell
        testkit::saveScreenshot(f.window.get(), u"update_gate_downloading"_s);

        // No new state follows, so the open gate has to redo its texts on the change of language
        // alone.
        l10n::setLanguage(u"ru");
        QCOMPARE(gate->textLabel()->text(), u"Эта версия (1.4.23) больше не поддерживается. Обновитесь до 1.5.0."_s);
    }

    void theGateStates_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("error");
        // The first words name what the gate shows in place of an error; any other value is the
        // full error text expected.
        QTest::addColumn<QString>("shows");  // bar, moving, full, install or problem
        QTest::newRow("checking") << int(UpdatePhase::checking) << u"1.5.0"_s << u""_s << u"moving"_s;
        QTest::newRow("ready") << int(UpdatePhase::ready) << u"1.5.0"_s << u""_s << u"install"_s;
        QTest::newRow("installing") << int(UpdatePhase::installing) << u"1.5.0"_s << u""_s << u"full"_s;
        // An automatic check that failed leaves the phase idle and only the error set. The gate
        // has to report it all the same, or the user would face a closed shell without a reason.
        QTest::newRow("download keeps failing")
            << int(UpdatePhase::idle) << u"1.5.0"_s << u"Internetga ulanib bo'lmadi"_s
            << u"Yangilanishni yuklab bo'lmadi: Internetga ulanib bo'lmadi"_s;
        QTest::newRow("manual failure") << int(UpdatePhase::error) << u"1.5.0"_s << u"SHA-256 mos kelmadi"_s
                                        << u"Yangilanishni yuklab bo'lmadi: SHA-256 mos kelmadi"_s;
        // The offered 1.4.23 is below the minimum of 1.5, so installing it would not open the
        // gate; it has to say so although the phase is upToDate and no error is set.
        QTest::newRow("minimum not offered")
            << int(UpdatePhase::upToDate) << u"1.4.23"_s << u""_s
            << u"Talab qilingan versiya hali yuklab olish uchun mavjud emas. Keyinroq urinib ko'ring."_s;
    }
    void theGateStates() {
        QFETCH(int, phase);
        QFETCH(QString, offered);
        QFETCH(QString, error);
        QFETCH(QString, shows);
        Rig rig(Rig::scripted());
        widgettest::HostFixture f(QSize(1000, 700));
        auto* gate = f.setContent(new MandatoryUpdateGate(*rig.tc, new QWidget));
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid while offeredManifest copies the text.
        UpdateState s = stateOf(UpdatePhase(phase), 0, offeredManifest(offered.toLatin1().constData(), u"1.5"_s));
        // The error is assigned only when the row has one, so the other rows keep the field's
        // default.
        if (!error.isEmpty()) s.error = error;
        rig.set(s);
        QVERIFY(gate->layer()->isVisible());
        // Whatever is not one of the three words is a problem text, and with it come the error
        // label and the button to try again.
        const bool problem = shows != u"moving" && shows != u"full" && shows != u"install";
        QCOMPARE(gate->installButton()->isVisible(), shows == u"install");
        QCOMPARE(gate->retryButton()->isVisible(), problem);
        QCOMPARE(gate->errorLabel()->isVisible(), problem);
        QCOMPARE(gate->progressBar()->isVisible(), shows == u"moving" || shows == u"full");
        if (problem) QCOMPARE(gate->errorLabel()->text(), shows);
        // A maximum of 0 makes QProgressBar show a busy animation instead of a fraction.
        if (shows == u"moving") QCOMPARE(gate->progressBar()->maximum(), 0);
        if (shows == u"full") QCOMPARE(gate->progressBar()->value(), gate->progressBar()->maximum());
        if (shows == u"minimum not offered"_s || QByteArray(QTest::currentDataTag()) == "minimum not offered")
            testkit::saveScreenshot(f.window.get(), u"update_gate_unavailable"_s);
    }

    // Where no installer runs, the pill, the card and the gate say which version is out and how
    // to install it; none of them offers to restart.
    void whereNoInstallerRunsTheViewsSayHowToInstall_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("howTo");
        QTest::newRow("uz") << u"uz"_s << u"v1.5.0 mavjud — qo'lda o'rnating"_s
                            << u"1.5.0 versiyasi mavjud. Bu tizimda dastur o'zini o'zi yangilamaydi: yangi versiyani "
                               u"joriysini qanday o'rnatgan bo'lsangiz, shunday o'rnating (paket yoki arxivdan)."_s;
        QTest::newRow("ru") << u"ru"_s << u"Доступна v1.5.0 — установите вручную"_s
                            << u"Доступна версия 1.5.0. Здесь программа не обновляется сама: установите новую версию "
                               u"так же, как устанавливали эту (пакетом или из архива)."_s;
    }
    // Checks one howTo text in three places, the pill's tooltip, the card's status and the gate's
    // error, so the views cannot drift apart.
    void whereNoInstallerRunsTheViewsSayHowToInstall() {
        QFETCH(QString, language);
        QFETCH(QString, pill);
        QFETCH(QString, howTo);
        l10n::setLanguage(language);
        Rig rig;
        // Set before the first view is built, because that view creates the service.
        rig.host.startsInstallers = false;
        widgettest::HostFixture f(QSize(1000, 700));
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        auto* updatePill = new UpdatePill(*rig.tc, column);
        auto* card = new UpdateSettingsCard(*rig.tc, column);
        layout->addWidget(updatePill);
        layout->addWidget(card);
        layout->addStretch(1);
        f.setContent(column);
        rig.offer(u"1.5.0"_s, setupBytes);
        rig.check(false);
        // Only the manifest is read: a setup that cannot be started here is not fetched.
        QCOMPARE(rig.downloads(), 0);
        QVERIFY(updatePill->isVisible());
        QVERIFY(!updatePill->installButton()->isVisible());
        QVERIFY(!updatePill->progressRow()->isVisible());
        QCOMPARE(updatePill->availableLabel()->text(), pill);
        QCOMPARE(updatePill->availableLabel()->toolTip(), howTo);
        QCOMPARE(card->statusLabel()->text(), howTo);
        QCOMPARE(card->actionButton()->variant(), AppButton::Variant::Outlined);
        // The card keeps its ordinary outlined button, and it stays usable for another check.
        QVERIFY(card->actionButton()->isEnabled());
        testkit::saveScreenshot(f.window.get(), u"update_by_hand_"_s + language);

        // Below the minimum the gate says the same and offers only to check again.
        rig.offer(u"1.5.0"_s, setupBytes, Json{{"min_version", "1.5"}});
        auto* gate = new MandatoryUpdateGate(*rig.tc, new QWidget);
        layout->addWidget(gate, 1);
        // The column is already on screen, and a widget added to a visible parent is not shown at
        // once by itself; without this the visibility checks below could fail.
        gate->show();
        // The new offer, now with a minimum, reaches the views only through another check.
        rig.check(true);
        QCOMPARE(rig.downloads(), 0);
        QVERIFY(gate->layer()->isVisible());
        QCOMPARE(gate->errorLabel()->text(), howTo);
        QVERIFY(gate->retryButton()->isVisible());
        QVERIFY(!gate->installButton()->isVisible());
        QVERIFY(!gate->progressBar()->isVisible());
    }

    // Follows the gate from a failed download through a retry to the installation, with real
    // requests instead of scripted states.
    void theGateChecksAgainAndInstallsWithoutAsking() {
        Rig rig;
        rig.offer(u"1.5.0"_s, widgetSetupBytes, Json{{"min_version", "1.5"}});
        // Only the setup file fails; the manifest still arrives, and with it the minimum that
        // closes the gate.
        rig.service.reply("GET", u"files/setup.exe"_s, testkit::Reply::empty(503));
        widgettest::HostFixture f(QSize(1000, 700));
        auto* gate = f.setContent(new MandatoryUpdateGate(*rig.tc, new QWidget));
        rig.check(false);  // the automatic check: the download fails
        QCOMPARE(rig.state().phase, UpdatePhase::idle);
        QVERIFY(gate->retryButton()->isVisible());
        QCOMPARE(gate->errorLabel()->text(), u"Yangilanishni yuklab bo'lmadi: Server: HTTP 503"_s);
        l10n::setLanguage(u"ru");
        // Only the sentence around the cause is translated; "Server: HTTP 503" is the same in both
        // languages.
        QCOMPARE(gate->errorLabel()->text(), u"Не удалось загрузить обновление: Server: HTTP 503"_s);
        QCOMPARE(gate->retryButton()->text(), u"Проверить снова"_s);
        l10n::setLanguage(u"uz");
        testkit::saveScreenshot(f.window.get(), u"update_gate_failed"_s);

        // Replaces the 503, so the retry below meets a working download.
        rig.service.reply("GET", u"files/setup.exe"_s,
                          testkit::Reply::text(200, widgetSetupBytes, "application/octet-stream"));
        // One click has to repeat the whole way, the check and the download, up to the ready
        // phase.
        QTest::mouseClick(gate->retryButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return rig.state().phase == UpdatePhase::ready; }, 60'000));
        QVERIFY(gate->installButton()->isVisible());
        QCOMPARE(gate->installButton()->text(), u"Yangilash va qayta ochish"_s);
        testkit::saveScreenshot(f.window.get(), u"update_gate_ready"_s);
        QTest::mouseClick(gate->installButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return !rig.exitCodes.isEmpty(); }, 10'000));
        // The settings card asks first, but here the shell cannot be used anyway, so the click
        // installs directly.
        QVERIFY(!f.host->topDialog());  // no confirmation in front of it
        QCOMPARE(rig.started.size(), 1);
    }
};

// The class declares Q_OBJECT in a .cpp file, so the .moc include after this line has to stay: it
// brings in the meta-object through which Qt Test finds the slots.
BEXLORA_TEST(UpdateWidgetsTest)
#include "update_widgets_test.moc"
