// The mailings page's three tabs and one mailing's page over the demo data, at the smallest and
// a wide window in both languages: nothing is cut off (build/screenshots/sms_pages_*.png).
#include "devserver/demo/mailings.h"
#include "features/sms_mailings/presentation/sms_mailing_detail_page.h"
#include "features/sms_mailings/presentation/sms_mailings_page.h"
#include "features/sms_mailings/presentation/sms_pages_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;
using namespace mailings;
using namespace smspagestest;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class SmsPagesScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Each row gives a window size and a language, and the test body runs anew for it, so the rig
    // and its three mailings are rebuilt per row.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        DemoPageRig rig;
        // Set before a page is constructed, so the pages build their texts in the row's language.
        l10n::setLanguage(language);
        ProviderContainer& c = rig.container();
        // Three mailings: done (with failures), running, and planned.
        const QList<MailingClient> clients = rig.tc->waitForSettled(mailingClientsProvider({std::nullopt, 1})).value();
        const qint64 templateId = rig.tc->waitForSettled(smsTemplatesProvider(1)).value().first().id;
        qint64 first = 0;
        for (int i = 0; i < 3; ++i) {
            BatchMailingPayload p;
            p.templateId = templateId;
            // The twelve clients shift by one per mailing: indexes 0 to 11, 1 to 12, then 2 to 13.
            // The first page of clients must therefore hold at least 14.
            for (int k = 0; k < 12; ++k) p.clientIds << clients[k + i].id;
            if (i == 2) p.scheduledAt = rig.serviceClock.now().addSecs(3600);
            const auto sent = rig.run(sendSmsMailing(c, p, 1));
            QCOMPARE(sent->state, WriteState::done);
            if (i == 0) {
                first = *sent->value;
                // Runs the clock past the send delay, the delivery time and one step for each of
                // the 12 clients before the next mailing is sent, so only the first one has
                // finished.
                rig.later(devserver::demoSmsSendDelayMs + devserver::demoSmsDeliveryMs + 12 * devserver::demoSmsStepMs);
            }
        }
        // Three steps past the send delay catch the second mailing partway through its 12 clients.
        // The third stays planned as long as this advance is shorter than its 3600 seconds.
        rig.later(devserver::demoSmsSendDelayMs + 3 * devserver::demoSmsStepMs);
        refreshSmsMailings(c);

        const QSize size = testkit::pageSizeIn(window);
        rig.window->setFixedSize(size);
        auto* page = rig.show(new SmsMailingsPage(c));
        QStringList problems;
        const QStringList names{u"mailings"_s, u"history"_s, u"templates"_s};
        for (int tab = 0; tab < 3; ++tab) {
            page->selectTab(tab);
            rig.settle();
            if (tab == 1)
                if (auto* h = qobject_cast<SmsHistoryTab*>(page->currentTab())) {
                    // The failed ones, the first opened to its reason.
                    h->chooseStatus(u"failed"_s);
                    rig.settle();
                    h->toggleRow(0);
                    rig.settle();
                }
            // Findings are collected instead of asserted here, so one cut text does not keep the
            // later tabs from being checked and saved.
            problems << testkit::textFitProblems(rig.window.get()) << testkit::squeezedButtons(rig.window.get());
            if (tab == 2) {
                // The cards share the width left beside the scroll bar.
                auto* scroll = page->findChild<QScrollArea*>(u"smsTemplatesScroll"_s);
                // Without a visible scroll bar the width check below would not exercise the
                // narrowed view.
                QVERIFY(scroll && scroll->verticalScrollBar()->isVisible());
                // right() is the last pixel column inside the card, so in a viewport 600 wide a
                // card may end at 599 and 600 is already reported.
                for (QWidget* card : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (card->isVisible() && card->geometry().right() >= scroll->viewport()->width())
                        problems << u"template card beyond the view: "_s + QString::number(card->geometry().right());
            }
            QVERIFY(!testkit::saveScreenshot(rig.window.get(),
                                             u"sms_pages_%1_%2_%3"_s.arg(names[tab]).arg(window.width()).arg(language))
                         .isEmpty());
        }
        // Removed first, so the checks below measure the detail page without the tabs' widgets.
        delete page;
        auto* detail = rig.show(new SmsMailingDetailPage(c, first));
        problems << testkit::textFitProblems(rig.window.get()) << testkit::squeezedButtons(rig.window.get());
        QVERIFY(
            !testkit::saveScreenshot(rig.window.get(), u"sms_pages_detail_%1_%2"_s.arg(window.width()).arg(language))
                 .isEmpty());
        delete detail;
        // A client's name is one line, cut with an ellipsis (the whole name in its tooltip).
        problems.removeIf([](const QString& p) { return p.startsWith(u"QLabel#smsJobClient:"_s); });
        // Joined one per line, so a failed row names every remaining problem at once.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SmsPagesScreenshotTest)
#include "sms_pages_screenshot_test.moc"
