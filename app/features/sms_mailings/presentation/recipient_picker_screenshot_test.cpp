// The recipients' step as the SMS dialog lays it out: a narrow column with a banner and the send
// time, the picker with its folder chips beside it, at the smallest and a wide window in both
// languages: nothing is cut off (build/screenshots/recipient_picker_*.png).
#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"
#include "features/sms_mailings/presentation/mailing_widgets.h"
#include "features/sms_mailings/presentation/recipient_picker.h"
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

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
QList<MailingClient> shotClients() {
    QList<MailingClient> out;
    const char* names[] = {"Aziz Karimov",
                           "Bobur Toshmatov",
                           "Dilnoza",
                           "Sardor Aliyev",
                           "Gulnora Yusupova, Chorsu bozori 3-qator, kiyim-kechak do'koni egasi",
                           "Olim"};
    for (int i = 0; i < 12; ++i) {
        MailingClient c;
        c.id = i + 1;
        c.name = QString::fromUtf8(names[i % 6]) + (i >= 6 ? u" 2"_s : QString());
        if (i % 3 != 2) c.phoneNumber = u"+99890%1"_s.arg(1234500 + i);
        if (i % 2 == 0) c.inBalances = {{u"UZS"_s, -1250000.0 * (i + 1)}, {u"USD"_s, i % 4 == 0 ? -35.5 : 0}};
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

    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        smsmailingstest::Rig rig;
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{shop}/client-folders"_s,
                          smsmailingstest::Reply::json(
                              200, Json{{"data",
                                         {{{"id", 4}, {"name", "VIP"}, {"icon", "⭐"}, {"clients_count", 12}},
                                          {{"id", 5}, {"name", "Qarzdorlar"}, {"clients_count", 140}},
                                          {{"id", 6}, {"name", "Ulgurji xaridorlar"}, {"clients_count", 7}}}}}));

        // The dialog's body: the left column, then the picker.
        QWidget page;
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
        row->addWidget(picker, 1);
        page.show();
        rig.tc->settle();
        QVERIFY(chips->isVisible());
        QTest::keyClicks(picker->searchField(), u"a"_s);
        rig.tc->settle();

        QStringList problems = testkit::textFitProblems(&page);
        problems << testkit::squeezedButtons(&page);
        QVERIFY(
            !testkit::saveScreenshot(&page, u"recipient_picker_%1_%2"_s.arg(window.width()).arg(language)).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(RecipientPickerScreenshotTest)
#include "recipient_picker_screenshot_test.moc"
