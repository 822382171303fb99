/*
 * Opens the settings on their support section against a service with set replies, and checks what
 * the user gets: the version line, the update notice, the seven entries and where each one leads.
 * The fixture takes the reply to the version request and registers it before the page opens, then
 * lets the page settle, so a test can read the labels straight away. Links and page changes are
 * recorded by the rig instead of being carried out, and the tests compare those records. A test
 * that needs Russian sets it before it builds the fixture.
 */
#include "features/settings/presentation/support_section.h"

#include "core/config/support_contacts.h"
#include "core/state/container.h"
#include "core/update/update_widgets.h"
#include "features/settings/data/phone_format.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

const QString supportVersionRoute = u"api/mobile/version"_s;

struct SupportFixture {
    // The reply has to be in place before open(), because showing the section is what sends the
    // version request. The settle() at the end lets the answer arrive and reach the labels.
    explicit SupportFixture(devserver::Reply version) {
        ui.rig.service.reply("POST", supportVersionRoute, std::move(version));
        ui.open(SettingsSection::support);
        section = ui.page->findChild<SupportSection*>();
        QVERIFY(section);
        ui.settle();
    }
    // Entries count from 1. With no button of that name the result is null, which is how
    // theEntriesInOrder() shows that there is no eighth entry.
    QAbstractButton* entry(int n) const {
        return section->findChild<QAbstractButton*>(u"supportEntry_"_s + QString::number(n));
    }
    QString title(int n) const { return entry(n)->findChild<QLabel*>(u"entryTitle"_s)->text(); }
    // isVisibleTo() tells whether the label would show once its entry does, whatever the state of
    // the window around it. A hidden subtitle reads as an empty string, so the tests need one
    // comparison for both cases.
    QString subtitle(int n) const {
        QLabel* l = entry(n)->findChild<QLabel*>(u"entrySubtitle"_s);
        return l->isVisibleTo(entry(n)) ? l->text() : QString();
    }
    QString version() const { return section->versionLabel()->text(); }

    // The page inside ui holds the section, so the pointer below is good for as long as ui lives.
    UiRig ui;
    SupportSection* section = nullptr;
};

// The version and the message are passed as Json so that a row can send a number, a string or
// null: 2.3 and "2.4" both have to come out as plain text after "API".
devserver::Reply supportVersionReply(Json backVersion, bool updateNeeded, Json message) {
    return devserver::Reply::json(
        200, Json{{"back_version", backVersion}, {"update_needed", updateNeeded}, {"message", message}});
}

}  // namespace

class SupportSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each data row too, so a row that fails halfway in Russian does not change the
    // language of the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // An empty notice column means that no notice may be shown at all.
    void theVersionLineAndTheNotice_data() {
        QTest::addColumn<devserver::Reply>("reply");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("notice");
        const QString bare = u"Версия приложения: 1.4.55"_s;
        // A message alone is not enough: this row sends one with update_needed false and expects
        // no notice.
        QTest::newRow("no update needed")
            << supportVersionReply(2.3, false, "Yangilang") << bare + u" · API 2.3"_s << QString();
        QTest::newRow("needed, empty message")
            << supportVersionReply("2.4", true, "") << bare + u" · API 2.4"_s << QString();
        QTest::newRow("needed, no message")
            << supportVersionReply("2.4", true, nullptr) << bare + u" · API 2.4"_s << QString();
        QTest::newRow("needed with a message") << supportVersionReply("2.4", true, "Yangi versiya chiqdi")
                                               << bare + u" · API 2.4"_s << u"Yangi versiya chiqdi"_s;
        QTest::newRow("no API version") << supportVersionReply(nullptr, false, nullptr) << bare << QString();
        // The error body carries a message as well, and that text must not turn up as a notice.
        QTest::newRow("a failed check") << devserver::Reply::json(500, Json{{"message", "Xato"}}) << bare << QString();
    }
    void theVersionLineAndTheNotice() {
        QFETCH(devserver::Reply, reply);
        QFETCH(QString, line);
        QFETCH(QString, notice);
        l10n::setLanguage(u"ru");
        SupportFixture f(reply);
        // Compared as exact text, so an added field or a space in the request body fails the row.
        QCOMPARE(f.ui.rig.bodyOf("POST", supportVersionRoute), R"({"version":"1.4.55"})");
        QCOMPARE(f.version(), line);
        QCOMPARE(f.section->updateNotice() != nullptr, !notice.isEmpty());
        if (!notice.isEmpty()) QCOMPARE(f.section->updateNotice()->textLabel()->text(), notice);
        // Holds for the 500 row too: a failed version check stays silent and just leaves the API
        // part off the line.
        QVERIFY(f.ui.toasts().isEmpty());
        QVERIFY(f.section->findChild<UpdateSettingsCard*>());
    }

    void theEntriesInOrder() {
        l10n::setLanguage(u"ru");
        SupportFixture f(supportVersionReply(2.3, false, nullptr));
        const auto c = supportcontacts::contacts();
        const QStringList titles{
            u"FAQ"_s,       u"Видеоинструкции"_s, u"Телеграм бот"_s, u"Телеграм группа"_s, u"Telegram-канал"_s,
            u"Instagram"_s, formatPhone(c.phone)};
        const QStringList subtitles{QString(),       QString(),         c.botHandle, QString(),
                                    c.channelHandle, c.instagramHandle, QString()};
        for (int n = 1; n <= 7; ++n) {
            QCOMPARE(f.title(n), titles[n - 1]);
            QCOMPARE(f.subtitle(n), subtitles[n - 1]);
        }
        QVERIFY(c.phone.startsWith(u'+'));
        QVERIFY(f.title(7).startsWith(u"+998 "_s));
        QVERIFY(!f.entry(8));
        // The language changes while the page is open, so the checks below show that the titles
        // and the version line are rewritten in place and that the API version already received is
        // kept.
        l10n::setLanguage(u"uz");
        QCOMPARE(f.title(2), u"Video qo'llanmalar"_s);
        QCOMPARE(f.version(), u"Ilova versiyasi: 1.4.55 · API 2.3"_s);
    }

    // The two in-program entries leave the settings; the others go to the system's opener.
    void openingTheEntries() {
        SupportFixture f(supportVersionReply(2.3, false, nullptr));
        // The first entry is opened from the keyboard and the second with the mouse, so both ways
        // in are covered.
        f.entry(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.entry(1), Qt::Key_Return);
        QCOMPARE(f.ui.nav.calls.size(), size_t(1));
        QCOMPARE(f.ui.nav.calls.back().kind, u"replace"_s);
        QCOMPARE(f.ui.nav.calls.back().location, u"/faq"_s);
        QTest::mouseClick(f.entry(2), Qt::LeftButton);
        QCOMPARE(f.ui.nav.calls.back().location, u"/guidance"_s);
        QVERIFY(f.ui.opened.isEmpty());

        const auto c = supportcontacts::contacts();
        for (int n = 3; n <= 7; ++n) QTest::mouseClick(f.entry(n), Qt::LeftButton);
        // One comparison covers the targets, their order and the count: five clicks, five links,
        // none opened twice.
        QCOMPARE(f.ui.opened, (QStringList{c.botLink, c.groupLink, c.channelLink, c.instagramLink, c.phoneLink}));
        QVERIFY(c.phoneLink.startsWith(u"tel:+"_s));
        f.ui.settle();
        // No toast so far, so the one expected at the end can come from the refused link alone.
        QVERIFY(f.ui.toasts().isEmpty());

        // A link nothing can open is shown itself.
        f.ui.accepts = [](const QUrl& url) { return url.scheme() != u"tel"; };
        QTest::mouseClick(f.entry(7), Qt::LeftButton);
        f.ui.settle();
        QCOMPARE(f.ui.toasts(), QStringList{c.phoneLink});
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it.
BEXLORA_TEST(SupportSectionTest)
#include "support_section_test.moc"
