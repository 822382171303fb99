// The recipients' step as the SMS dialog lays it out: a narrow column with a banner and the send
// time, the picker with its folder chips beside it, at the smallest and a wide window in both
// languages: nothing is cut off (build/screenshots/recipient_picker_*.png); and the rest of the
// mailing kit stacked as the statistics and detail pages use it (mailing_kit_*.png).
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/mailings_common/presentation/recipient_picker.h"
#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"
#include "features/sms_mailings/sms_mailings_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace mailings;

// Both tests take the same path: a data row gives a window size and a language, real widgets are
// laid out on a plain page, the page is shown and its events run, then the texts that do not fit
// are collected, a picture is saved and the collected list is asserted empty. The first test needs
// a signed-in rig, because its folder chips load through the service; the second is built from
// fixed values and has no container. The language is global state, so each test puts it back to
// "uz" when it ends.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// Twelve clients made by index arithmetic, so that phones, debts and credits come in different
// combinations. Ids run from 1 to 12, and the picker's preselected 1, 4 and 7 rely on that.
QList<MailingClient> shotClients() {
    QList<MailingClient> out;
    const char* names[] = {"Aziz Karimov",
                           "Bobur Toshmatov",
                           "Dilnoza",
                           "Sardor Aliyev",
                           "Gulnora Yusupova, Chorsu bozori 3-qator, kiyim-kechak do'koni egasi",
                           "Olim"};
    // The six names are used twice, the second time with " 2" added: index 10 is the long Gulnora
    // name again with id 11, the widest text of the list.
    for (int i = 0; i < 12; ++i) {
        MailingClient c;
        c.id = i + 1;
        c.name = QString::fromUtf8(names[i % 6]) + (i >= 6 ? u" 2"_s : QString());
        // Indexes 2, 5, 8 and 11 stay without a phone; index 0 gets +998901234500.
        if (i % 3 != 2) c.phoneNumber = u"+99890%1"_s.arg(1234500 + i);
        // Even indexes owe. Index 4 gets -6250000 UZS and -35.5 USD, while index 2 gets -3750000
        // UZS and a zero USD entry, so a zero balance is in the list too.
        if (i % 2 == 0) c.inBalances = {{u"UZS"_s, -1250000.0 * (i + 1)}, {u"USD"_s, i % 4 == 0 ? -35.5 : 0}};
        // Indexes 1, 5 and 9 carry the opposite side; 3, 7 and 11 have no balances at all.
        if (i % 4 == 1) c.outBalances = {{u"USD"_s, 120}, {u"UZS"_s, 45000}};
        out << c;
    }
    return out;
}
}  // namespace

class RecipientPickerScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Qt Test runs this before the test of the same name; its rows must supply the "window" and
    // "language" columns fetched there.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        // A failed QVERIFY returns from the function at once, so the reset sits in a guard. Being
        // declared before the rig and the page, it runs after both are destroyed.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // Must outlive the page: the folder chips inside it keep a reference to this rig's
        // container.
        smsmailingstest::Rig rig;
        rig.signIn();
        // Scripted before the chips exist, so their load finds these folders. Only the first has
        // an icon, which shows captions both with and without one.
        rig.service.reply("GET", u"api/mobile/shops/{shop}/client-folders"_s,
                          smsmailingstest::Reply::json(
                              200, Json{{"data",
                                         {{{"id", 4}, {"name", "VIP"}, {"icon", "⭐"}, {"clients_count", 12}},
                                          {{"id", 5}, {"name", "Qarzdorlar"}, {"clients_count", 140}},
                                          {{"id", 6}, {"name", "Ulgurji xaridorlar"}, {"clients_count", 7}}}}}));

        // The dialog's body: the left column, then the picker.
        QWidget page;
        // At most 1100 wide: a 1000 window gives 952, a 1920 window gives 1100.
        page.resize(std::min(window.width() - 48, 1100), window.height() - 96);
        auto* row = new QHBoxLayout(&page);
        row->setContentsMargins(24, 16, 24, 16);
        row->setSpacing(20);
        auto* left = new QWidget(&page);
        left->setFixedWidth(320);
        auto* column = new QVBoxLayout(left);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(
            new MailingBanner(mailingOrange(), icons::cloudOff,
                              l10n::tr(u"Сервис SMS сейчас недоступен. Попробуйте позже.",
                                       u"SMS xizmati hozir mavjud emas. Iltimos, keyinroq urinib ko'ring."),
                              left));
        // Two fields show both states, a planned time and none; the callbacks do nothing because
        // neither field is clicked.
        column->addWidget(new ScheduleField(
            QDateTime(QDate(2026, 12, 21), QTime(9, 30)), [] {}, [] {},
            l10n::tr(u"Отправить сейчас", u"Hozir yuborish"), left));
        column->addWidget(new ScheduleField(
            std::nullopt, [] {}, [] {}, l10n::tr(u"Отправить сейчас", u"Hozir yuborish"), left));
        column->addStretch(1);
        row->addWidget(left);
        auto* chips = new FolderChips(rig.container(), 3, 4, [](std::optional<qint64>) {});
        auto* picker = new RecipientPicker(
            shotClients(), false, RecipientIds{1, 4, 7}, [](RecipientIds) {},
            {.debtorTest = [](const MailingClient& c) { return c.isDebtorWithFallback(); },
             .creditorTest = [](const MailingClient& c) { return c.isCreditorWithFallback(); },
             .folderChips = chips},
            &page);
        // The left column is fixed, so the picker takes the remaining width: on an 1100 page 1100
        // - 48 - 320 - 20 = 712.
        row->addWidget(picker, 1);
        page.show();
        rig.tc->settle();
        // The chips take no space until folders arrive. Without this check a row that never loaded
        // would pass the fit test unseen.
        QVERIFY(chips->isVisible());
        // The picture is taken with a search typed in, and the second settle lets the picker react
        // before anything is measured.
        QTest::keyClicks(picker->searchField(), u"a"_s);
        rig.tc->settle();

        QStringList problems = testkit::textFitProblems(&page);
        problems << testkit::squeezedButtons(&page);
        // Saved before the problems are asserted, so a failing layout still leaves its picture to
        // look at. The name holds only width and language; rows equal in both would overwrite each
        // other.
        QVERIFY(
            !testkit::saveScreenshot(&page, u"recipient_picker_%1_%2"_s.arg(window.width()).arg(language)).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The kit as a statistics page and a detail page stack it.
    void theKitFits_data() { testkit::addWindowRows(); }
    // The widgets get literal values, so no service or sign-in is involved, only the language and
    // the window size.
    void theKitFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        QWidget page;
        page.resize(testkit::pageSizeIn(window));
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 16, 24, 16);
        column->setSpacing(12);
        // The figures agree with each other and with the chips below: 1180 + 60 = 1240, and 1180 /
        // 1240 is about 95%. The last tile is given no icon, so that form is measured as well.
        column->addWidget(new StatsRow(
            {new StatTile(u"1 240"_s, l10n::tr(u"Всего отправлено SMS", u"Jami yuborilgan SMS"),
                          AppColors::primaryColor(), icons::sms),
             new StatTile(u"1 180"_s, l10n::tr(u"Доставлено", u"Yetkazildi"), mailingGreen(), icons::doneAll),
             new StatTile(u"60"_s, l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz"), AppColors::errorColor(), icons::warning),
             new StatTile(u"12"_s, l10n::tr(u"Ожидает", u"Kutilmoqda"), mutedColor())},
            &page));
        auto* pills = new QHBoxLayout;
        // All six pills share one row, so their joint width in the longer language is what the
        // smallest window puts to the test.
        for (const char16_t* status : {u"completed", u"failed", u"cancelled", u"processing", u"pending", u"on_hold"}) {
            const QString s = QString::fromUtf16(status);
            pills->addWidget(new StatusPill(batchStatusLabel(s), batchStatusColor(s), &page));
        }
        // The stretch takes the spare width, leaving the pills at their own size on the left.
        pills->addStretch(1);
        column->addLayout(pills);
        auto* metrics = new QHBoxLayout;
        metrics->addWidget(new MetricChip(l10n::tr(u"Доставлено", u"Yetkazildi"), u"95%"_s, mailingGreen(), &page));
        metrics->addWidget(
            new MetricChip(l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz"), u"5%"_s, AppColors::errorColor(), &page));
        column->addLayout(metrics);
        column->addWidget(new mailings::ProgressLine(0.62, AppColors::primaryColor(), &page));
        // The fourth time is the earliest, on the evening before the other three.
        column->addWidget(new TimelineCard(
            QDateTime(QDate(2026, 12, 21), QTime(9, 0)), QDateTime(QDate(2026, 12, 21), QTime(9, 1)),
            QDateTime(QDate(2026, 12, 21), QTime(9, 12)), QDateTime(QDate(2026, 12, 20), QTime(18, 40)), &page));
        column->addWidget(
            new MailingBanner(AppColors::errorColor(), icons::errorOutline,
                              l10n::tr(u"Номер телефона компании не подтверждён. Сначала подтвердите телефон.",
                                       u"Biznes telefon raqami tasdiqlanmagan. Avval telefonni tasdiqlang."),
                              &page));
        column->addWidget(new mailings::TableHeaderRow({{l10n::tr(u"Клиент", u"Mijoz"), 3, false},
                                                        {l10n::tr(u"Телефон", u"Telefon"), 2, false},
                                                        {l10n::tr(u"Статус", u"Holat"), 1, true}},
                                                       &page));
        // Stretch 1 gives the empty text the spare height, which keeps the pager at the bottom of
        // the page.
        column->addWidget(new EmptyText(l10n::tr(u"Данных пока нет", u"Hozircha ma'lumot yo'q"), icons::inbox, &page),
                          1);
        column->addWidget(new MailingPager(
            2, 5, [](int) {}, &page));
        page.show();
        // There is no rig to settle here; one pass of the event loop handles the pending layout
        // and paint events before the texts are measured.
        QTest::qWait(0);
        QStringList problems = testkit::textFitProblems(&page);
        QVERIFY(!testkit::saveScreenshot(&page, u"mailing_kit_%1_%2"_s.arg(window.width()).arg(language)).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// The class is declared with Q_OBJECT in a .cpp, so its generated .moc has to be included after
// it.
BEXLORA_TEST(RecipientPickerScreenshotTest)
#include "recipient_picker_screenshot_test.moc"
