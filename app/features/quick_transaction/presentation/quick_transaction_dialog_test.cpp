/*
 * Drives the quick transaction dialog inside a test window against scripted service replies, and
 * checks the amount parser and the chip rules as plain functions through data tables. A dialog
 * test builds a rig, adds or replaces replies, calls open(), moves from the client picker to the
 * form with pickAli() or the same key press, acts on widgets found by object name, and ends with
 * finished(), which collects the dialog's answer. Replies must be scripted before the step that
 * sends the request. Outcomes are read from the widgets, the toasts and the JSON bodies the
 * service received, so a renamed object or body key shows up here.
 */
#include "features/quick_transaction/presentation/quick_transaction_dialog.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "features/quick_transaction/data/recent_client.h"
#include "features/quick_transaction/presentation/client_picker.h"
#include "features/quick_transaction/quick_transaction_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <deque>

using namespace Qt::StringLiterals;
using quicktest::Reply;

// QTest columns store their values through Qt's meta-type system, so the types used in addColumn
// and QFETCH are declared to it. The macro belongs at global scope, which is why it stands before
// the unnamed namespace.
Q_DECLARE_METATYPE(QuickTxType)
Q_DECLARE_METATYPE(RecentClient)
Q_DECLARE_METATYPE(QuickTxChip)

namespace {

using QuickChips = QList<QuickTxChip>;
using ChipKind = QuickTxChip::Kind;

// The trailing 3 is the shop's id, the same number the repayment body carries as shop_id. The debt
// body has no shop id, so for a debt the path alone names the shop.
const QString quickDebtPath = u"api/mobile/debts/store/3"_s;
const QString quickRepaymentPath = u"api/mobile/repayments/store/3"_s;
const QString quickImagePath = u"api/mobile/images/upload"_s;
const QString quickVoicePath = u"api/mobile/voice/store"_s;

// Builds a client for the chip tables without any JSON. Here a negative balance means the client
// owes: -2000 is a debt of 2000. The recent list's JSON in the rig uses the opposite sign, so the
// two must not be mixed.
RecentClient quickClient(double balance, std::optional<double> lastDebt = {}, QList<double> recent = {}) {
    RecentClient c;
    c.id = 41;
    c.name = u"Ali"_s;
    c.balance = balance;
    c.lastDebtAmount = lastDebt;
    c.recentDebtAmounts = recent;
    return c;
}

// Holds one dialog from opening to its answer, on top of the scripted service and container of the
// base rig. The file pickers are replaced by the two queues below, so no system dialog opens. A
// test that needs a second dialog builds a second rig, because the task and the result serve one
// run.
struct QuickDialogRig : quicktest::Rig {
    widgettest::HostFixture f;
    QTemporaryDir files;
    std::deque<QStringList> images;  // what the photo dialog answers, in turn
    std::deque<std::optional<QString>> audios;
    // Set by open() and moved from by finished(); the dialog's coroutine is kept here while the
    // test works on the widgets.
    std::optional<QCoro::Task<bool>> running;
    // Empty until finished() has seen the dialog gone; then true after a save and false after a
    // plain close.
    std::optional<bool> result;

    // A test passes permissions to limit the rights; without them the base rig decides.
    explicit QuickDialogRig(std::optional<Json> permissions = std::nullopt) : quicktest::Rig(permissions) {
        // The lambdas keep a pointer to this rig, so it must stay where it was built. They read
        // the queues at the moment the dialog asks, which lets a test fill images and audios after
        // construction.
        extraOverrides = {quickTxFilePickersProvider.overrideWithValue(QuickTxFilePickers{
            [this](QWidget*) { return answerImage(); }, [this](QWidget*) { return answerAudio(); }})};
        start();
        // The recent list counts a debt as positive: Ali owes 2000.
        service.reply(
            "GET", quicktest::recentPath,
            Reply::json(200, quicktest::list(Json::array({Json{{"id", 41},
                                                               {"name", "Ali"},
                                                               {"balance", 2000},
                                                               {"last_debt_amount", 2000},
                                                               {"recent_debt_amounts", {1500, 1499}}}}))));
        // Default answers for tests that don't care about the reply. A later reply() for the same
        // method and path takes over, as the 422 in aFailedSaveKeepsWhatWasTyped does.
        service.reply("POST", quickDebtPath, Reply::json(200, Json{{"message", "ok"}}));
        service.reply("POST", quickRepaymentPath, Reply::json(200, Json{{"message", "ok"}}));
        service.reply("POST", quickVoicePath, Reply::json(200, Json{{"data", {{"id", 5}, {"text", ""}}}}));
        selectShop();
    }
    // tc belongs to the base, whose members outlive those declared here. Resetting it in the
    // destructor body ends it while the host window, the temporary files and the picker queues
    // still exist; otherwise it would go after them.
    ~QuickDialogRig() { tc.reset(); }

    // Gives the next queued answer, or an empty list once the queue is used up, which stands for a
    // dialog closed without a choice. The front is copied before the pop, since popping destroys
    // it.
    QCoro::Task<QStringList> answerImage() {
        QStringList paths = images.empty() ? QStringList() : images.front();
        if (!images.empty()) images.pop_front();
        co_return paths;
    }
    // Works like answerImage(), with nullopt as the answer when nothing is queued.
    QCoro::Task<std::optional<QString>> answerAudio() {
        std::optional<QString> path = audios.empty() ? std::nullopt : audios.front();
        if (!audios.empty()) audios.pop_front();
        co_return path;
    }
    // Writes a real 8x8 picture, so that a thumbnail can be loaded from it. The format is given
    // explicitly and does not depend on the name: voiceNotes asks for "v.m4a" and gets PNG bytes,
    // which is enough for an upload whose reply is scripted. The files go away with the rig's
    // temporary directory.
    QString file(const QString& name) {
        const QString path = files.filePath(name);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "PNG");
        return path;
    }

    void open() {
        // The call shows the dialog and comes back with an unfinished task; draining lets the work
        // it queued run before the test looks for widgets.
        running.emplace(showQuickTransactionDialog(f.page, container()));
        drain();
        // A failed QVERIFY in a helper returns from the helper alone, and the calling test goes
        // on. The same holds for pickAli().
        QVERIFY(dialog());
    }
    // Looked up anew on each call and never cached, because the dialog goes away during a test.
    // finished() reads a null result as "closed".
    OverlayDialog* dialog() const { return overlaytest::topDialog(*f.host); }
    // Null when no dialog is open or when no child has both this name and this type, so asking for
    // the wrong widget class looks the same as a missing widget.
    template <class W = QWidget>
    W* find(const QString& name) const {
        return dialog() ? dialog()->findChild<W*>(name) : nullptr;
    }
    AppButton* button(const QString& name) const { return find<AppButton>(name); }
    QLineEdit* amount() const { return find<QLineEdit>(u"quickAmount"_s); }
    // A hidden label counts as no error even if it still holds an old text, so an empty string
    // means that the user sees no message.
    QString error() const {
        auto* l = find<QLabel>(u"quickError"_s);
        return l && l->isVisible() ? l->text() : QString();
    }
    // The visible picker, or null in the form step, when the picker is hidden. Needs an open
    // dialog.
    ClientPickerView* picker() const {
        for (ClientPickerView* p : dialog()->findChildren<ClientPickerView*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    // Picks Ali from the recent rows with Enter.
    void pickAli() {
        // The recent rows arrive asynchronously, hence the retrying check. It wants exactly one
        // row, so a test that scripts a longer list has to send Enter itself.
        QTRY_VERIFY(picker() && picker()->shownRows().size() == 1);
        QTest::keyClick(picker()->searchEdit(), Qt::Key_Return);
        tc->advance(0);
        QVERIFY(amount() && amount()->isVisible());
    }
    // Sends the keys to the focused widget, as a real keyboard would, and to the dialog itself
    // when nothing has focus. Pass false when a reply is being held back: draining lets virtual
    // time pass, and the waiting request would time out.
    void ctrlEnter(bool thenDrain = true) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : dialog(), Qt::Key_Return, Qt::ControlModifier);
        if (thenDrain) drain();
    }
    // Skips hidden chips, so the list matches what the user sees for the current kind.
    QStringList chipTexts() const {
        QStringList out;
        for (AppButton* b : dialog()->findChildren<AppButton*>(u"quickChip"_s))
            if (b->isVisible()) out << b->text();
        return out;
    }
    // Drains first, so that a save in progress can end and close the dialog. Once no dialog is
    // left, the task is run to its end and its value kept. The check on result keeps a second call
    // from running the moved-from task again. While the dialog is still open this returns false
    // and leaves the task alone.
    bool finished() {
        drain();
        if (running && !result && dialog() == nullptr) result = run(std::move(*running));
        return result.has_value();
    }
};

}  // namespace

// Each dialog test builds its own rig, so requests and toasts don't leak between tests. The
// interface language does outlive a rig: a test that switches it must set it back to "uz", because
// the other tests compare Uzbek texts.
class QuickTransactionDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void amounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::newRow("grouped") << u"1 500"_s << std::optional<double>(1500);
        QTest::newRow("decimal comma") << u"1500,5"_s << std::optional<double>(1500.5);
        // Spaces group digits, but a comma is always the decimal mark: "1,500.50" turns into
        // "1.500.50", and two points make no number.
        QTest::newRow("comma and point") << u"1,500.50"_s << std::optional<double>();
        QTest::newRow("zero") << u"0"_s << std::optional<double>();
        QTest::newRow("negative") << u"-5"_s << std::optional<double>();
        QTest::newRow("empty") << u""_s << std::optional<double>();
        // Blanks at the ends and between the digits both go: " 2 000.25 " is read as 2000.25.
        QTest::newRow("blanks around") << u" 2 000.25 "_s << std::optional<double>(2000.25);
        // 1e308 still fits in a double, so this row shows that exponent notation itself is
        // refused, not that the value is out of range.
        QTest::newRow("exponent") << u"1e308"_s << std::optional<double>();
        // A line break is not a digit separator; dropping it like a space would turn a pasted
        // "12\n34" into 1234.
        QTest::newRow("line break inside") << u"12\n34"_s << std::optional<double>();
        // Forty ones are about 1.1e39, far below a double's limit, so the parser has to refuse
        // this for its length or size and not for overflow.
        QTest::newRow("40 digits") << QString(40, u'1') << std::optional<double>();
    }
    void amounts() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, amount);
        // Optionals are compared with ==, without the tolerance QCOMPARE has for plain doubles.
        // The expected 1500.5 and 2000.25 are exact in binary, so this holds.
        QCOMPARE(parseQuickAmount(text), amount);
    }

    // The rows fix the rules for repayment: the full debt and the last debt lose their fraction,
    // half is rounded to the nearest thousand, and a repeated amount is dropped. For a debt, the
    // last debt comes first and then the average of the recent ones.
    void chips_data() {
        QTest::addColumn<RecentClient>("client");
        QTest::addColumn<QuickTxType>("type");
        QTest::addColumn<QuickChips>("chips");
        const auto r = QuickTxType::repayment;
        const auto d = QuickTxType::debt;
        QTest::newRow("owes 2000") << quickClient(-2000) << r
                                   << QuickChips{{ChipKind::full, 2000}, {ChipKind::half, 1000}};
        // Half of 1000 is 500, which rounds up to 1000. That amount is already offered as full, so
        // one chip remains.
        QTest::newRow("half equals full") << quickClient(-1000) << r << QuickChips{{ChipKind::full, 1000}};
        // Half of 400 is 200, which rounds to 0 thousands, and a half of 0 is not offered.
        QTest::newRow("half rounds to 0") << quickClient(-400) << r << QuickChips{{ChipKind::full, 400}};
        // Cutting the fraction of 0.5 gives 0. The full chip is still listed, because something is
        // owed, while the half is left out.
        QTest::newRow("owes half a unit") << quickClient(-0.5) << r << QuickChips{{ChipKind::full, 0}};
        // 7000.9 is cut to 7000, its half of about 3500 rounds to 4000, and 2500.5 is cut to 2500:
        // three different amounts, so all three stay.
        QTest::newRow("with the last debt")
            << quickClient(-7000.9, 2500.5) << r
            << QuickChips{{ChipKind::full, 7000}, {ChipKind::half, 4000}, {ChipKind::lastDebt, 2500}};
        // The last debt of 5000 is not offered when nothing is owed: the balance decides whether a
        // repayment has chips at all.
        QTest::newRow("nothing owed") << quickClient(0, 5000) << r << QuickChips{};
        QTest::newRow("paid ahead") << quickClient(300, 5000) << r << QuickChips{};
        // (200000 + 166000) / 2 = 183000, already whole thousands; the last debt of 250000.7 is
        // cut to 250000.
        QTest::newRow("debt: last and average")
            << quickClient(0, 250000.7, {200000, 166000}) << d
            << QuickChips{{ChipKind::lastDebt, 250000}, {ChipKind::average, 183000}};
        // The average is again 183000, the same as the last debt, so the first of the two is kept.
        QTest::newRow("debt: average equal to last")
            << quickClient(0, 183000, {200000, 166000}) << d << QuickChips{{ChipKind::lastDebt, 183000}};
        // The average of the single entry is -3500; a chip needs an amount above 0, and with no
        // last debt the list stays empty.
        QTest::newRow("debt: negative average") << quickClient(0, std::nullopt, {-3500}) << d << QuickChips{};
    }
    void chips() {
        QFETCH(RecentClient, client);
        QFETCH(QuickTxType, type);
        QFETCH(QuickChips, chips);
        // The lists are compared by kind, amount and order, so a duplicate kept under the wrong
        // kind fails too.
        QCOMPARE(quickTxChips(client, type), chips);
    }

    // Russian first in every pair: a swap shows Uzbek here.
    void russianTexts() {
        l10n::setLanguage(u"ru");
        const QStringList chips{quickTxChipText({ChipKind::full, 2000}), quickTxChipText({ChipKind::half, 1000}),
                                quickTxChipText({ChipKind::lastDebt, 5}), quickTxChipText({ChipKind::average, 7})};
        {
            QuickDialogRig rig;
            rig.open();
            const QStringList shown = overlaytest::labelTexts(rig.dialog());
            rig.pickAli();
            QTest::keyClicks(rig.amount(), u"0"_s);
            rig.ctrlEnter();
            const QString error = rig.error();
            const QString save = rig.button(u"quickSave"_s)->text();
            // Every text is gathered before this point and the language is put back before the
            // checks: a failing check leaves the test at once and would leave Russian on for the
            // tests that follow.
            l10n::setLanguage(u"uz");
            QVERIFY(shown.contains(u"Быстрая транзакция"_s));
            QVERIFY(shown.contains(u"Недавние"_s));
            QCOMPARE(error, u"Неверная сумма"_s);
            QCOMPARE(save, u"Сохранить  (Ctrl+Enter)"_s);
        }
        QCOMPARE(chips,
                 (QStringList{u"Полностью: 2 000"_s, u"Половина: 1 000"_s, u"Последний долг: 5"_s, u"Средний: 7"_s}));
    }

    // The client's card shows each currency the client has a balance in: a client who owes only
    // dollars does not read "0 UZS".
    void theCardShowsEveryCurrencyOwed() {
        QuickDialogRig rig;
        // The recent list still reports a debt of 2000 for the same id, so the card must take its
        // balances from this reply. They come as numbers and as strings, and both forms have to be
        // read. The UZS balance of 0 is left out of the text.
        rig.service.reply(
            "GET", quicktest::shopClientsPath,
            Reply::json(200, quicktest::list(Json::array(
                                 {Json{{"id", 41},
                                       {"name", "Ali"},
                                       {"balance", 0},
                                       {"balances", Json::array({{{"currency_code", "UZS"}, {"balance", 0}},
                                                                 {{"currency_code", "USD"}, {"balance", "-100.03"}},
                                                                 {{"currency_code", "RUB"}, {"balance", 500}}})}}}))));
        rig.open();
        rig.pickAli();
        auto* balance = rig.find<QLabel>(u"quickClientBalance"_s);
        // Each amount holds together when the line wraps; the break falls between them.
        QCOMPARE(balance->text(), u"-100.03\u00a0USD  ·  +500\u00a0RUB"_s);
        // One currency in debt is enough for the warning tone, even with a positive balance beside
        // it.
        QCOMPARE(balance->property("tone").toString(), u"danger"_s);
    }

    // Both steps at the smallest window and a wide one, in both languages: a long name owing in
    // three currencies, with a photo attached. Screenshots: build/screenshots/quick_fit_*.png.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QuickDialogRig rig;
        l10n::setLanguage(language);
        // Puts the language back however the test ends, including a QVERIFY that returns early.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        const std::string name = "Abdurahmonov Muhammadali Shavkatovich (Chilonzor bozori, 3-qator, 14-do'kon)";
        rig.service.reply(
            "GET", quicktest::recentPath,
            // Owing much more than the last debt: three chips, their Russian texts wider than
            // the dialog in one row.
            Reply::json(200, quicktest::list(Json::array({Json{{"id", 41},
                                                               {"name", name},
                                                               {"balance", 125000000},
                                                               {"last_debt_amount", 2000},
                                                               {"recent_debt_amounts", {1500, 1499}}}}))));
        rig.service.reply(
            "GET", quicktest::shopClientsPath,
            Reply::json(200, quicktest::list(Json::array({Json{
                                 {"id", 41},
                                 {"name", name},
                                 {"balance", "-125000000.5"},
                                 {"balances", Json::array({{{"currency_code", "UZS"}, {"balance", "-125000000.5"}},
                                                           {{"currency_code", "USD"}, {"balance", "-1250.75"}},
                                                           {{"currency_code", "RUB"}, {"balance", 50000}}})}}}))));
        rig.service.reply("POST", quickImagePath, Reply::json(200, Json{{"data", {{"image_id", 9}}}}));
        rig.images.push_back({rig.file(u"chek_2026_12_10_un_shakar_yog_guruch.png"_s)});
        // Resized before opening, so the dialog is laid out for this window from the start;
        // aLongRecentListGivesWayToAShortWindow covers resizing an open one.
        rig.f.window->resize(window);
        rig.open();
        // Collects all problems of one step before failing, so that a run reports them together. A
        // failed check returns from this lambda alone, so the form is still examined after a bad
        // picker step.
        const auto check = [&](const QString& step) {
            QStringList problems;
            for (const QString& p : testkit::textFitProblems(rig.dialog()->frame()))
                // The name is an ElidedLabel: narrower than its text on purpose, it ends in "…".
                if (!p.startsWith(u"QLabel#quickClientName: "_s) || !p.contains(u" px wide, its text needs "_s))
                    problems << step + u": "_s + p;
            for (const QString& p : testkit::squeezedButtons(rig.dialog()->frame())) problems << step + u": "_s + p;
            // What the check cannot see: a form wider than its view, cut at the right.
            if (auto* form = rig.find<QScrollArea>(u"quickForm"_s);
                form && form->isVisible() && form->widget()->width() > form->viewport()->width())
                problems << step + u": the form is "_s + QString::number(form->widget()->width()) +
                                u" px wide in a view of "_s + QString::number(form->viewport()->width());
            // The picture is saved before the problems are judged, so a failing step has one to
            // look at. Its name holds the window's width but not its height.
            QVERIFY(!testkit::saveScreenshot(rig.f.window.get(),
                                             u"quick_fit_%1_%2_%3"_s.arg(step).arg(window.width()).arg(language))
                         .isEmpty());
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        };
        QTRY_VERIFY(rig.picker() && rig.picker()->shownRows().size() == 1);
        check(u"picker"_s);
        QTest::keyClick(rig.picker()->searchEdit(), Qt::Key_Return);
        rig.tc->advance(0);
        QVERIFY(rig.amount() && rig.amount()->isVisible());
        // click() works without a pointer position, so it reaches the button even where a short
        // window has scrolled it out of view.
        rig.button(u"quickPhoto"_s)->click();
        rig.drain();
        rig.tc->settle();
        check(u"form"_s);
        // The save button is in view whole without scrolling, whatever the form's height.
        AppButton* save = rig.button(u"quickSave"_s);
        // visibleRegion() is clipped by the widget's ancestors, so it equals the whole rectangle
        // only when no part of the button is cut off by a scroll view or the window.
        QCOMPARE(save->visibleRegion().boundingRect(), save->rect());
    }

    // A long recent list is as high as its rows up to 360 px; a window made smallest while
    // the dialog is open shrinks it, scrolling, and it never lies over the divider below.
    void aLongRecentListGivesWayToAShortWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("whole");
        // "whole" tells whether the list gets its full 360 px in this window.
        QTest::newRow("1280x800") << QSize(1280, 800) << true;
        QTest::newRow("1024x640") << QSize(1024, 640) << false;
    }
    void aLongRecentListGivesWayToAShortWindow() {
        QFETCH(QSize, window);
        QFETCH(bool, whole);
        QuickDialogRig rig;
        Json rows = Json::array();
        for (int i = 0; i < 12; ++i)
            rows.push_back(Json{{"id", 50 + i}, {"name", "Mijoz " + std::to_string(i)}, {"balance", 1000 * i}});
        rig.service.reply("GET", quicktest::recentPath, Reply::json(200, quicktest::list(rows)));
        rig.open();
        // All twelve rows must be in before the resize, or the height would be measured on a
        // shorter list.
        QTRY_VERIFY(rig.picker() && rig.picker()->shownRows().size() == 12);
        rig.f.window->resize(window);
        rig.tc->settle();
        QListView* list = rig.picker()->listView();
        // Checked both ways: in the large window the list must reach the limit, in the small one
        // it must not stay at it.
        QCOMPARE(list->height() == 360, whole);
        // However short the window, at least two rows stay in view. Twelve rows need more than 360
        // px, so the scroll bar has a range in both windows.
        QVERIFY(list->height() >= 2 * list->sizeHintForRow(0));
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        const QStringList problems = testkit::textFitProblems(rig.dialog()->frame());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void aRepaymentAndADebtGoOut() {
        QuickDialogRig rig;
        rig.open();
        // The client's name belongs to the form step, so it is hidden while a client is still
        // being chosen.
        QCOMPARE(rig.find<QLabel>(u"quickClientName"_s)->isVisible(), false);
        rig.pickAli();
        QVERIFY(rig.amount()->hasFocus());
        // On the card a minus marks a debt, the opposite of the recent list, where the same debt
        // is a positive 2000.
        QCOMPARE(rig.find<QLabel>(u"quickClientBalance"_s)->text(), u"-2\u00a0000\u00a0UZS"_s);
        // The last debt is also 2000, the same as the full amount, so its chip is dropped and two
        // remain.
        QCOMPARE(rig.chipTexts(), (QStringList{u"To'liq: 2 000"_s, u"Yarmi: 1 000"_s}));
        QVERIFY(rig.button(u"quickRepayment"_s)->isChecked());
        QVERIFY(!rig.button(u"quickSave"_s)->isEnabled());

        // Typing regroups the digits and turns the comma into a point: "1500,5" reads "1 500.5"
        // and goes out as 1500.5.
        QTest::keyClicks(rig.amount(), u"1500,5"_s);
        QCOMPARE(rig.amount()->text(), u"1 500.5"_s);
        // Plain Enter in the amount field saves as well, without Ctrl.
        QTest::keyClick(rig.amount(), Qt::Key_Return);
        QVERIFY(rig.finished());
        QCOMPARE(*rig.result, true);
        const Json repayment = rig.last("POST", quickRepaymentPath)->json();
        // The whole body is compared, which also proves that an empty comment and missing
        // attachments add no keys.
        QCOMPARE(
            quicktest::jsonText(repayment),
            quicktest::jsonText((Json{{"shop_id", 3}, {"amount", 1500.5}, {"client_id", 41}, {"currency_id", 1}})));
        QCOMPARE(overlaytest::toastTexts(*rig.f.host), QStringList{u"Tranzaksiya saqlandi"_s});

        // A fresh rig, so that the count of repayment requests at the end covers the debt alone.
        QuickDialogRig debt;
        debt.open();
        debt.pickAli();
        QTest::mouseClick(debt.button(u"quickDebt"_s), Qt::LeftButton);
        // The average of 1500 and 1499 is 1499.5, which rounds to 1000. Rounding it to 1500 first
        // would give 2000, so the thousands must be rounded from the exact average.
        QCOMPARE(debt.chipTexts(), (QStringList{u"Oxirgi qarz: 2 000"_s, u"O'rtacha: 1 000"_s}));
        QTest::mouseClick(debt.dialog()->findChildren<AppButton*>(u"quickChip"_s).at(1), Qt::LeftButton);
        // A chip writes its amount without grouping, unlike typed digits.
        QCOMPARE(debt.amount()->text(), u"1000"_s);
        debt.amount()->clear();
        QTest::keyClicks(debt.amount(), u"1 500"_s);
        // The blanks around the comment are trimmed before sending: the body holds "Non".
        debt.find<QPlainTextEdit>(u"quickComment"_s)->setPlainText(u"  Non  "_s);
        QTest::mouseClick(debt.button(u"quickSave"_s), Qt::LeftButton);
        QVERIFY(debt.finished());
        QCOMPARE(quicktest::jsonText(debt.last("POST", quickDebtPath)->json()),
                 quicktest::jsonText(
                     (Json{{"base_amount", 1500.0}, {"client_id", 41}, {"currency_id", 1}, {"description", "Non"}})));
        QCOMPARE(debt.count("POST", quickRepaymentPath), 0);
    }

    void aMalformedAmountSendsNothing() {
        QuickDialogRig rig;
        rig.open();
        rig.pickAli();
        // Typed, a second point stays as typed (never 1.50); a text set otherwise is read by the rule.
        QTest::keyClicks(rig.amount(), u"1,500.50"_s);
        // The field takes two decimals: "1,50" becomes "1.50", the next 0 is not accepted, and the
        // second point and "50" are then added as typed. The result has two points, so it can't
        // pass as a smaller valid amount.
        QCOMPARE(rig.amount()->text(), u"1.50.50"_s);
        QVERIFY(!rig.button(u"quickSave"_s)->isEnabled());
        rig.amount()->setText(u"1,500.50"_s);
        QVERIFY(!rig.button(u"quickSave"_s)->isEnabled());
        // Ctrl+Enter answers even while the save button is disabled: it explains what is wrong and
        // sends nothing.
        rig.ctrlEnter();
        QCOMPARE(rig.error(), u"Summa noto'g'ri"_s);
        QTest::keyClicks(rig.amount(), u"0"_s);
        QCOMPARE(rig.error(), QString());  // an edit clears it
        QCOMPARE(rig.count("POST", quickRepaymentPath), 0);
    }

    // With a single right the dialog selects the kind that is allowed; with none, both kinds are
    // disabled and the debt is not selected.
    void rightsChooseTheKind_data() {
        QTest::addColumn<QByteArray>("permissions");
        QTest::addColumn<bool>("repaymentEnabled");
        QTest::addColumn<bool>("debtEnabled");
        QTest::addColumn<bool>("debtSelected");
        QTest::newRow("debts only") << QByteArray("{\"add-debt\":true}") << false << true << true;
        QTest::newRow("repayments only") << QByteArray("{\"add-repayment\":true}") << true << false << false;
        QTest::newRow("neither") << QByteArray("{}") << false << false << false;
    }
    void rightsChooseTheKind() {
        QFETCH(QByteArray, permissions);
        QFETCH(bool, repaymentEnabled);
        QFETCH(bool, debtEnabled);
        QFETCH(bool, debtSelected);
        QuickDialogRig rig(Json::parse(permissions.toStdString()));
        // The rights must be loaded before the dialog opens, since the enabled kinds and the first
        // choice depend on them.
        rig.tc->waitForSettled(capabilitiesProvider);
        rig.open();
        rig.pickAli();
        rig.drain();
        QCOMPARE(rig.button(u"quickRepayment"_s)->isEnabled(), repaymentEnabled);
        QCOMPARE(rig.button(u"quickDebt"_s)->isEnabled(), debtEnabled);
        QCOMPARE(rig.button(u"quickDebt"_s)->isChecked(), debtSelected);
        QTest::keyClicks(rig.amount(), u"100"_s);
        rig.ctrlEnter();
        // Without either right the shortcut must still give a reason, and neither path may get a
        // request.
        if (!repaymentEnabled && !debtEnabled) {
            QCOMPARE(rig.error(), u"Bu amal uchun ruxsat yo'q"_s);
            QCOMPARE(rig.count("POST", quickRepaymentPath) + rig.count("POST", quickDebtPath), 0);
        } else {
            QVERIFY(rig.finished());
            QCOMPARE(rig.count("POST", debtSelected ? quickDebtPath : quickRepaymentPath), 1);
        }
    }

    void aFailedSaveKeepsWhatWasTyped() {
        QuickDialogRig rig;
        // Replaces the rig's default success. The service's own message is expected in the form,
        // and the amount and an enabled save button let the user try again.
        rig.service.reply("POST", quickRepaymentPath, Reply::json(422, Json{{"message", "Limit oshdi"}}));
        rig.open();
        rig.pickAli();
        QTest::keyClicks(rig.amount(), u"700"_s);
        rig.ctrlEnter();
        QCOMPARE(rig.error(), u"Limit oshdi"_s);
        QCOMPARE(rig.amount()->text(), u"700"_s);
        QVERIFY(rig.button(u"quickSave"_s)->isEnabled());
        QVERIFY(rig.dialog());
    }

    // Saving waits for the photo; a photo replaced or removed never sends an earlier one's id.
    void photosAndSaving_data() {
        QTest::addColumn<QString>("then");  // after the first photo is in: "", "replace", "remove"
        QTest::addColumn<bool>("sendsPhoto");
        QTest::newRow("kept") << u""_s << true;
        QTest::newRow("replaced by one that fails") << u"replace"_s << false;
        QTest::newRow("removed") << u"remove"_s << false;
    }
    void photosAndSaving() {
        QFETCH(QString, then);
        QFETCH(bool, sendsPhoto);
        QuickDialogRig rig;
        // The first upload is held for 1000 ms on the service's clock, so the test can look at the
        // form while it is under way; the second fails.
        rig.service.sequence("POST", quickImagePath,
                             {Reply::json(200, Json{{"data", {{"image_id", 77}}}}).after(1000),
                              Reply::json(500, Json{{"message", "Yuklanmadi"}})});
        rig.open();
        rig.pickAli();
        QTest::keyClicks(rig.amount(), u"500"_s);
        rig.images = {{rig.file(u"a.png"_s)}, {rig.file(u"b.png"_s)}};
        QTest::mouseClick(rig.button(u"quickPhoto"_s), Qt::LeftButton);
        QTRY_COMPARE(rig.service.pendingReplies(), 1);
        QCOMPARE(rig.find<QLabel>(u"quickImageName"_s)->text(), u"a.png"_s);
        // Until the upload ends, saving, picking another photo and removing this one are all
        // locked, so no second upload can overlap the first.
        QVERIFY(!rig.button(u"quickSave"_s)->isEnabled());
        QVERIFY(!rig.button(u"quickPhoto"_s)->isEnabled());
        QVERIFY(!rig.button(u"quickRemoveImage"_s)->isEnabled());
        // No virtual time may pass while the answer is held: the upload would time out.
        rig.ctrlEnter(false);
        QCOMPARE(rig.error(), u"Fayllar yuklanishini kuting yoki yuklanmaganini olib tashlang"_s);
        // Moves the service's clock alone, which releases the held reply without letting the
        // client's timeout run.
        rig.serviceClock.advance(1000);
        rig.drain();
        // The Ctrl+Enter pressed during the upload is not remembered: the end of the upload
        // enables saving but sends nothing by itself.
        QCOMPARE(rig.count("POST", quickRepaymentPath), 0);
        QVERIFY(rig.button(u"quickSave"_s)->isEnabled());
        QCOMPARE(overlaytest::toastTexts(*rig.f.host), QStringList());

        // A failed replacement does not bring the first photo back. Its chip disappears and the
        // save goes out without image_id, so 77 can't be sent for a picture the user meant to
        // replace.
        if (then == u"replace") {
            QTest::mouseClick(rig.button(u"quickPhoto"_s), Qt::LeftButton);
            rig.drain();
            QCOMPARE(overlaytest::toastTexts(*rig.f.host), QStringList{u"Yuklanmadi"_s});
            QCOMPARE(rig.count("POST", quickImagePath), 2);
        } else if (then == u"remove") {
            QTest::mouseClick(rig.button(u"quickRemoveImage"_s), Qt::LeftButton);
        }
        QCOMPARE(rig.find<QWidget>(u"quickImageChip"_s)->isVisible(), sendsPhoto);
        rig.ctrlEnter();
        QVERIFY(rig.finished());
        const Json sent = rig.last("POST", quickRepaymentPath)->json();
        QCOMPARE(sent.contains("image_id"), sendsPhoto);
        if (sendsPhoto) QCOMPARE(quicktest::jsonText(sent["image_id"]), u"77"_s);
    }

    // Voice notes follow another rule than photos: when a second upload fails, the first note's id
    // 5 stays and is sent, while a failed photo replacement drops the earlier photo.
    void voiceNotes() {
        QuickDialogRig rig;
        rig.service.sequence("POST", quickVoicePath,
                             {Reply::json(200, Json{{"data", {{"id", 5}, {"text", ""}}}}),
                              Reply::json(500, Json{{"message", "Ovoz yuklanmadi"}}),
                              Reply::json(200, Json{{"data", {{"id", 6}, {"text", "Ikki qop un"}}}})});
        rig.open();
        rig.pickAli();
        auto* comment = rig.find<QPlainTextEdit>(u"quickComment"_s);
        comment->setPlainText(u"typed"_s);
        const QString voice = rig.file(u"v.m4a"_s);
        rig.audios = {voice, voice, voice};
        QTest::mouseClick(rig.button(u"quickVoice"_s), Qt::LeftButton);
        rig.drain();
        QCOMPARE(comment->toPlainText(), u"typed"_s);  // an empty transcription changes nothing
        QTest::mouseClick(rig.button(u"quickVoice"_s), Qt::LeftButton);
        rig.drain();
        QCOMPARE(overlaytest::toastTexts(*rig.f.host), QStringList{u"Ovoz yuklanmadi"_s});
        QTest::keyClicks(rig.amount(), u"10"_s);
        rig.ctrlEnter();
        QVERIFY(rig.finished());
        QCOMPARE(quicktest::jsonText(rig.last("POST", quickRepaymentPath)->json()["voice_id"]),
                 quicktest::jsonText(Json(5)));  // kept after the failure
    }

    // Going back to the picker clears the amount, the comment and the photo, even when the same
    // client is picked again, so nothing entered for one client can go out for another. The chosen
    // kind stays.
    void changingTheClientKeepsKindAndCurrency() {
        QuickDialogRig rig;
        rig.open();
        rig.pickAli();
        QTest::mouseClick(rig.button(u"quickDebt"_s), Qt::LeftButton);
        QTest::keyClicks(rig.amount(), u"300"_s);
        rig.find<QPlainTextEdit>(u"quickComment"_s)->setPlainText(u"x"_s);
        rig.images = {{rig.file(u"a.png"_s)}};
        rig.service.reply("POST", quickImagePath, Reply::json(200, Json{{"data", {{"image_id", 9}}}}));
        QTest::mouseClick(rig.button(u"quickPhoto"_s), Qt::LeftButton);
        rig.drain();
        QVERIFY(rig.button(u"quickBack"_s)->isVisible());
        QTest::mouseClick(rig.button(u"quickBack"_s), Qt::LeftButton);
        QVERIFY(!rig.button(u"quickBack"_s)->isVisible());
        rig.pickAli();
        QCOMPARE(rig.amount()->text(), QString());
        QCOMPARE(rig.find<QPlainTextEdit>(u"quickComment"_s)->toPlainText(), QString());
        QVERIFY(!rig.find<QWidget>(u"quickImageChip"_s)->isVisible());
        QVERIFY(rig.button(u"quickDebt"_s)->isChecked());
        QTest::keyClicks(rig.amount(), u"300"_s);
        rig.ctrlEnter();
        QVERIFY(rig.finished());
        // No description and no image_id among the keys: the old comment and photo are gone from
        // what is sent, not just from view.
        QCOMPARE(rig.bodyKeys("POST", quickDebtPath),
                 (QStringList{u"base_amount"_s, u"client_id"_s, u"currency_id"_s}));
    }

    // The thumbnail is read once per photo: typing the amount does not read the file again.
    void thePhotoIsReadOncePerPick() {
        QuickDialogRig rig;
        rig.open();
        rig.pickAli();
        QTest::mouseClick(rig.button(u"quickDebt"_s), Qt::LeftButton);
        const QString path = rig.file(u"a.png"_s);
        rig.images = {{path}};
        rig.service.reply("POST", quickImagePath, Reply::json(200, Json{{"data", {{"image_id", 9}}}}));
        QTest::mouseClick(rig.button(u"quickPhoto"_s), Qt::LeftButton);
        rig.drain();
        auto* thumb = rig.find<QLabel>(u"quickImageThumb"_s);
        QVERIFY(!thumb->pixmap().isNull());
        QVERIFY(QFile::remove(path));  // a second read would now find nothing
        QTest::keyClicks(rig.amount(), u"300"_s);
        // Lets any update set off by the typing finish first; otherwise the check could pass
        // before a second read had its chance to lose the picture.
        rig.drain();
        QVERIFY(!thumb->pixmap().isNull());
    }

    // The close button and Escape must both end the task with false, so the caller can tell
    // leaving from a saved transaction. Each way needs its own rig, as the first dialog is gone
    // once closed.
    void closingGivesFalse() {
        QuickDialogRig rig;
        rig.open();
        QTest::mouseClick(rig.button(u"quickClose"_s), Qt::LeftButton);
        QVERIFY(rig.finished());
        QCOMPARE(*rig.result, false);
        QuickDialogRig esc;
        esc.open();
        QTest::keyClick(esc.dialog(), Qt::Key_Escape);
        QVERIFY(esc.finished());
        QCOMPARE(*esc.result, false);
    }

    void screenshots() {
        QuickDialogRig rig;
        // In the recent list's sign the three rows are a client who owes, one who has paid ahead
        // and one at zero, so a single picture shows all three. With three rows pickAli() can't be
        // used, and its key press is repeated below.
        rig.service.reply(
            "GET", quicktest::recentPath,
            Reply::json(200, quicktest::list(Json::array({Json{{"id", 41},
                                                               {"name", "Aziz Karimov"},
                                                               {"phone_number", "+998901234567"},
                                                               {"balance", 2000},
                                                               {"last_debt_amount", 2000}},
                                                          Json{{"id", 42},
                                                               {"name", "Dilnoza Yusupova"},
                                                               {"phone_number", "+998935551122"},
                                                               {"balance", -150000}},
                                                          Json{{"id", 43}, {"name", "Sardor"}, {"balance", 0}}}))));
        rig.open();
        QTRY_VERIFY(rig.picker() && rig.picker()->shownRows().size() == 3);
        testkit::saveScreenshot(rig.f.window.get(), u"quick_transaction_choosing"_s);
        QTest::keyClick(rig.picker()->searchEdit(), Qt::Key_Return);
        rig.tc->advance(0);
        QTest::keyClicks(rig.amount(), u"1500"_s);
        rig.drain();
        testkit::saveScreenshot(rig.f.window.get(), u"quick_transaction_editing"_s);
    }
};

// Registers the class with the test runner. The moc include after it is needed because a Q_OBJECT
// class defined in a .cpp file must have its generated code compiled after the definition.
BEXLORA_TEST(QuickTransactionDialogTest)
#include "quick_transaction_dialog_test.moc"
