#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"

#include "features/sms_mailings/sms_mailings_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <QtWidgets/QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;
using namespace mailings;
using smsmailingstest::Reply;
using smsmailingstest::Rig;

namespace {
const QString chipsFoldersRoute = u"api/mobile/shops/{shop}/client-folders"_s;

QStringList chipsCaptions(const FolderChips& chips) {
    QStringList out;
    for (AppButton* chip : chips.chips()) out << chip->text();
    return out;
}
QList<bool> chipsTicks(const FolderChips& chips) {
    QList<bool> out;
    for (AppButton* chip : chips.chips()) out << chip->isChecked();
    return out;
}
}  // namespace

class FolderChipsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void captions_data() {
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<QString>("caption");
        QTest::newRow("icon, name, count")
            << std::optional(u"⭐"_s) << std::optional(u"VIP"_s) << std::optional<qint64>(12) << u"⭐ VIP 12"_s;
        QTest::newRow("empty icon, no count")
            << std::optional(QString()) << std::optional(u"Qarzdorlar"_s) << std::optional<qint64>() << u"Qarzdorlar"_s;
        QTest::newRow("a count of nought")
            << std::optional<QString>() << std::optional(u"Yangi"_s) << std::optional<qint64>(0) << u"Yangi 0"_s;
    }
    void captions() {
        QFETCH(std::optional<QString>, icon);
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<qint64>, count);
        QFETCH(QString, caption);
        QCOMPARE(folderChipCaption(MailingFolder{.id = 1, .name = name, .icon = icon, .clientsCount = count}), caption);
    }

    // The dialog's choice decides what is ticked; a tap on the chosen chip reports it again.
    void theChipsReportTheirFolder() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", chipsFoldersRoute,
                          Reply::json(200, Json{{"data",
                                                 {{{"id", 4}, {"name", "VIP"}, {"icon", "⭐"}, {"clients_count", 12}},
                                                  {{"id", 5}, {"name", "Qarzdorlar"}}}}}));
        QList<std::optional<qint64>> picked;
        QWidget host;
        host.resize(600, 60);
        auto* column = new QVBoxLayout(&host);
        auto& chips = *new FolderChips(
            rig.container(), 3, std::nullopt, [&picked](std::optional<qint64> id) { picked << id; }, &host);
        column->addWidget(&chips);
        host.show();
        // Nothing while they load.
        QVERIFY(chips.isHidden());
        rig.tc->settle();
        QCOMPARE(rig.pathOf("GET", chipsFoldersRoute), u"api/mobile/shops/3/client-folders"_s);
        QVERIFY(!chips.isHidden());
        QCOMPARE(chipsCaptions(chips), (QStringList{u"Barchasi"_s, u"⭐ VIP 12"_s, u"Qarzdorlar"_s}));
        QCOMPARE(chipsTicks(chips), (QList<bool>{true, false, false}));

        QTest::mouseClick(chips.chips().at(1), Qt::LeftButton);
        QCOMPARE(picked, (QList<std::optional<qint64>>{4}));
        QCOMPARE(chipsTicks(chips), (QList<bool>{true, false, false}));
        chips.setSelectedFolderId(4);
        QCOMPARE(chipsTicks(chips), (QList<bool>{false, true, false}));
        QTest::mouseClick(chips.chips().at(1), Qt::LeftButton);
        QCOMPARE(picked.last(), std::optional<qint64>(4));
        QCOMPARE(chipsTicks(chips), (QList<bool>{false, true, false}));
        QTest::mouseClick(chips.chips().at(0), Qt::LeftButton);
        QCOMPARE(picked.last(), std::optional<qint64>());

        l10n::setLanguage(u"ru");
        QTRY_COMPARE(chips.chips().at(0)->text(), u"Все"_s);
    }

    void noFoldersTakeNoSpace_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("emptyList");
        QTest::newRow("none") << 200 << true;
        QTest::newRow("unreadable") << 404 << false;
    }
    void noFoldersTakeNoSpace() {
        QFETCH(int, status);
        QFETCH(bool, emptyList);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", chipsFoldersRoute,
                          emptyList ? Reply::json(status, Json{{"data", Json::array()}})
                                    : Reply::json(status, Json{{"message", "Xato"}}));
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* chips = new FolderChips(
            rig.container(), 3, std::nullopt, [](std::optional<qint64>) {}, &host);
        column->addWidget(chips);
        host.show();
        rig.tc->settle();
        QVERIFY(rig.service.lastRequest("GET", chipsFoldersRoute));
        QVERIFY(chips->isHidden());
        QVERIFY(chips->chips().isEmpty());
    }

    // Closed while its folders load: the answer lands nowhere.
    void closedWhileLoading() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", chipsFoldersRoute, Reply::json(200, Json{{"data", {{{"id", 4}, {"name", "VIP"}}}}}));
        int picked = 0;
        auto chips = std::make_unique<FolderChips>(rig.container(), 3, std::nullopt,
                                                   [&picked](std::optional<qint64>) { ++picked; });
        chips->show();
        chips.reset();
        rig.tc->settle();
        QVERIFY(!rig.container().exists(mailingFoldersProvider(3)));
        QCOMPARE(picked, 0);
    }
};

BEXLORA_TEST(FolderChipsTest)
#include "create_sms_mailing_dialog_test.moc"
