/*
 * Drives the frame of the signed-out pages, the legal document line and viewer, and the terms
 * dialog through clicks and keys, with a fake service answering. Each test builds its own PageRig,
 * puts a widget into the host window or opens a dialog over it, and lets pending events settle
 * before it looks. Results are read from the widgets' getters, from the topmost dialog of the
 * overlay, or from the requests the service recorded. The text language is shared by the whole
 * process, and most expected texts are Uzbek, so it is set back after each test.
 */
#include "features/auth/presentation/auth_layout.h"

#include "core/settings/app_settings.h"
#include "core/state/spawn.h"
#include "devserver/demo/auth.h"
#include "features/auth/presentation/auth_art.h"
#include "features/auth/presentation/auth_page_test_support.h"
#include "features/auth/presentation/legal_docs.h"
#include "testkit/test_registry.h"

#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// Searches the topmost dialog alone, so null means either that no dialog is open or that the top
// one holds no viewer.
LegalDocViewer* openViewer(const OverlayHost& host) {
    OverlayDialog* d = overlaytest::topDialog(host);
    return d ? d->findChild<LegalDocViewer*>() : nullptr;
}

// Clicks the sentence of a legal line at a point of its text that is not the link.
void clickSentenceText(LegalDocCheckbox* line) {
    // The point lies at the very start of the first line, so this works only for a sentence that
    // begins with plain text and has its link further on.
    QTest::mouseClick(line->sentence(), Qt::LeftButton, {}, QPoint(4, 6));
    testkit::settle();
}

// QLabel does not tell where a link is drawn, so the position has to be found by probing. This
// keeps the helper independent of font, language and line breaks.
void clickLink(LegalDocCheckbox* line) {
    // Hover across the sentence until the label reports the link, then click there.
    QLabel* label = line->sentence();
    bool hovering = false;
    // QLabel emits linkHovered with an empty string when the pointer leaves a link, which is why
    // the flag follows the text and is not simply set to true.
    auto watch =
        QObject::connect(label, &QLabel::linkHovered, label, [&](const QString& link) { hovering = !link.isEmpty(); });
    std::optional<QPoint> at;
    // Probes a grid of 4 pixel steps from (2, 2). The test for at in both loop conditions ends the
    // inner and the outer loop at the first hit.
    for (int y = 2; y < label->height() && !at; y += 4)
        for (int x = 2; x < label->width() && !at; x += 4) {
            QTest::mouseMove(label, QPoint(x, y));
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), label->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers the move before it returns, so hovering already describes this
            // point when the next line reads it.
            QCoreApplication::sendEvent(label, &move);
            if (hovering) at = QPoint(x, y);
        }
    // The lambda holds a reference to the local hovering, while the label lives on after this
    // function. The connection must end here, or a later hover would write to a dead variable.
    QObject::disconnect(watch);
    // On failure this records the error and returns from the helper only; the calling test goes
    // on. It also keeps the empty optional from being dereferenced below.
    QVERIFY2(at, "no link in the sentence");
    QTest::mouseClick(label, Qt::LeftButton, {}, *at);
    testkit::settle();
}

}  // namespace

class AuthLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // QtTest runs this after each test function and each data row, also when a check has failed,
    // so a Russian row cannot spoil the next one.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theBrandPanelShowsOnlyAbove900Pixels_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two rows sit on either side of AuthSplitLayout::wideAbove. The limit itself still
        // counts as narrow, so swapping > for >= in the layout would fail the first row.
        QTest::newRow("900 is narrow") << 900 << false;
        QTest::newRow("901 is wide") << 901 << true;
    }
    void theBrandPanelShowsOnlyAbove900Pixels() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        authpagetest::PageRig r(QSize(width, 700));
        bool backed = false;
        // An empty widget is enough as the form, since only the frame around it is checked. The
        // layout takes ownership of it.
        auto* layout = r.host.setContent(new AuthSplitLayout(r.rig.container(), new QWidget(), [&] { backed = true; }));
        testkit::settle();
        QCOMPARE(layout->isWide(), wide);
        QCOMPARE(layout->brandPanel()->isVisible(), wide);
        QCOMPARE(layout->narrowLogo()->isVisible(), !wide);
        if (wide) {
            // The animal's name stays empty until the silhouette is first painted, so this also
            // shows that the panel has really been drawn.
            QVERIFY(authart::animalNames().contains(layout->silhouette()->animal()));
            // The width may be odd, so one pixel of rounding is allowed: for 901 the half is 450,
            // and a panel of 449 to 451 passes.
            QVERIFY(std::abs(layout->brandPanel()->width() - layout->width() / 2) <= 1);
        }
        QCOMPARE(layout->backButton()->toolTip(), u"Orqaga"_s);
        QTest::mouseClick(layout->backButton(), Qt::LeftButton);
        QVERIFY(backed);
    }

    void theLanguageMenuOffersTheOtherLanguageAndSetsIt() {
        authpagetest::PageRig r;
        auto* layout = r.host.setContent(new AuthSplitLayout(r.rig.container(), new QWidget()));
        testkit::settle();
        AuthLanguageMenu* menu = layout->languageMenu();
        // Without a back action the getter returns null; there is no hidden button to look for.
        QVERIFY(!layout->backButton());
        QCOMPARE(menu->code(), u"uz"_s);
        QCOMPARE(menu->toolTip(), u"Ilova tili"_s);
        // Only the language not in use is offered, under its own name, so with two languages the
        // menu has a single entry.
        QCOMPARE(menu->menu()->actions().size(), 1);
        QCOMPARE(menu->menu()->actions().first()->text(), u"Русский язык"_s);

        // Triggering the action directly runs the choice without opening the popup.
        menu->menu()->actions().first()->trigger();
        QVERIFY(r.waitFor([&] { return r.rig.container().read(appSettingsProvider).locale == u"ru"; }));
        QCOMPARE(menu->code(), u"ru"_s);
        // The entry is fetched again and must now offer the way back to Uzbek, which shows that
        // the menu was refreshed after the setting changed.
        QCOMPARE(menu->menu()->actions().first()->text(), u"O'zbek tili"_s);
    }

    void theDocumentLinkSitsInTheSentenceAsEachLanguageWantsIt_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("uz: text after the link")
            << u"uz"_s
            << u"Mobil ilovada ro'yxatdan o'tish orqali siz maxfiylik siyosati shartlariga rozilik bildirasiz"_s;
        QTest::newRow("ru: the link ends it")
            << u"ru"_s
            << u"Регистрируясь в мобильном приложении, вы соглашаетесь с условиями политики конфиденциальности"_s;
    }
    void theDocumentLinkSitsInTheSentenceAsEachLanguageWantsIt() {
        QFETCH(QString, language);
        QFETCH(QString, sentence);
        // Set before the line is built, so the row checks the sentence as first composed and not a
        // later change of language.
        l10n::setLanguage(language);
        authpagetest::PageRig r;
        auto* line = r.host.setContent(new LegalDocCheckbox(r.rig.container(), LegalDocType::policy, false, {}));
        // The label holds rich text. Going through a document fragment drops the tags, and the
        // whole sentence is compared as the user reads it.
        QCOMPARE(QTextDocumentFragment::fromHtml(line->sentence()->text()).toPlainText(), sentence);
        // The plain text would match even if the link were lost, so the anchor needs a check of
        // its own.
        QVERIFY(line->sentence()->text().contains(u"<a href="_s));
    }

    void theLinkOpensTheDocumentAndTheRestOfTheLineTicks() {
        authpagetest::PageRig r;
        QList<bool> heard;
        auto* line = r.host.setContent(
            new LegalDocCheckbox(r.rig.container(), LegalDocType::offer, false, [&](bool v) { heard << v; }));
        testkit::settle();

        clickLink(line);
        QVERIFY(openViewer(*r.host.host));
        // Opening the document must neither tick the box nor call the listener; otherwise reading
        // the terms would count as accepting them.
        QVERIFY(!line->value());
        QVERIFY(heard.isEmpty());
        QTest::mouseClick(openViewer(*r.host.host)->closeButton(), Qt::LeftButton);
        testkit::settle();
        QVERIFY(!overlaytest::topDialog(*r.host.host));

        clickSentenceText(line);
        QCOMPARE(heard, QList<bool>{true});
        QTest::mouseClick(line->checkBox(), Qt::LeftButton);
        // The list grows by one value per click: the sentence gives true, then the box itself
        // gives false. A click handled twice would show up as an extra entry.
        QCOMPARE(heard, (QList<bool>{true, false}));
        QVERIFY(!overlaytest::topDialog(*r.host.host));
    }

    void aDocumentThatIsNoWebAddressShowsTheProgramsCopyWithoutARequest() {
        authpagetest::PageRig r;
        // Drops whatever the rig has asked so far, so that the count of 0 below speaks for the
        // viewer alone.
        r.rig.service.clearRequests();
        // The dialog's task lasts while the dialog is open, so it is started with spawn and not
        // awaited; the test reaches the dialog through the overlay.
        spawn(showLegalDocDialog(r.host.page, r.rig.container(), LegalDocType::policy, u"policy.pdf"_s));
        testkit::settle();
        LegalDocViewer* viewer = openViewer(*r.host.host);
        QVERIFY(viewer);
        QCOMPARE(viewer->source(), u"bundled"_s);
        QCOMPARE(viewer->isDocumentReady(), true);
        QVERIFY(viewer->pageCount() >= 1);
        QCOMPARE(r.rig.service.requests().size(), 0);
        QCOMPARE(viewer->closeButton()->toolTip(), u"Yopish"_s);
        // The rig's default window is 1280 by 800. The width would be 1024 without the limit,
        // while the height stays below any cap at 680.
        const QSize size = overlaytest::topDialog(*r.host.host)->frame()->size();
        QCOMPARE(size.width(), 900);   // 80 % of 1280, held at 900
        QCOMPARE(size.height(), 680);  // 85 % of 800
    }

    void theServicesFileIsShownAndAFailedLoadFallsBack() {
        authpagetest::PageRig r;
        // The remote file reuses the bytes of a bundled document, so the viewer gets a PDF it can
        // load. What tells the two cases apart is source(), not the content.
        r.rig.service.reply("GET", u"files/offer.pdf"_s,
                            Reply::text(200, bundledLegalDoc(LegalDocType::policy), "application/pdf"));
        r.rig.service.reply("GET", u"files/missing.pdf"_s, Reply::empty(404));

        spawn(showLegalDocDialog(r.host.page, r.rig.container(), LegalDocType::offer,
                                 r.rig.service.baseUrl() + u"files/offer.pdf"_s));
        testkit::settle();
        LegalDocViewer* viewer = openViewer(*r.host.host);
        QVERIFY(r.waitFor([&] { return viewer->source() == u"remote"; }));
        QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
        testkit::settle();

        spawn(showLegalDocDialog(r.host.page, r.rig.container(), LegalDocType::offer,
                                 r.rig.service.baseUrl() + u"files/missing.pdf"_s));
        testkit::settle();
        // Every dialog brings its own viewer, so the pointer from the closed one must not be used
        // again.
        viewer = openViewer(*r.host.host);
        QVERIFY(r.waitFor([&] { return r.rig.service.count("GET", u"files/missing.pdf"_s) == 1; }));
        // The count proves only that the request arrived. Settling lets the 404 travel back to the
        // viewer before its source is read.
        testkit::settle();
        QCOMPARE(viewer->source(), u"bundled"_s);
        QCOMPARE(viewer->isDocumentReady(), true);
        QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
        testkit::settle();

        // A file that never comes is given up; so is plain http to another machine.
        r.rig.service.reply("GET", u"files/slow.pdf"_s,
                            Reply::text(200, bundledLegalDoc(LegalDocType::policy), "application/pdf").after(60'000));
        spawn(showLegalDocDialog(r.host.page, r.rig.container(), LegalDocType::offer,
                                 r.rig.service.baseUrl() + u"files/slow.pdf"_s));
        // The request must be under way before any clock moves, so that the time limit runs out on
        // a load that has really begun.
        QVERIFY(r.waitFor([&] { return r.rig.service.count("GET", u"files/slow.pdf"_s) == 1; }));
        viewer = openViewer(*r.host.host);
        // Two clocks are at work. The host's clock first runs out the viewer's time limit; the
        // service's clock then releases the answer held for 60 000 ms, which comes too late and
        // must not replace the bundled copy.
        testkit::advance(r.host.clock, LegalDocViewer::fetchTimeoutMs);
        r.rig.serviceClock.advance(60'000);
        testkit::settle();
        QCOMPARE(viewer->source(), u"bundled"_s);
        QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
        testkit::settle();
        r.rig.service.clearRequests();
        spawn(showLegalDocDialog(r.host.page, r.rig.container(), LegalDocType::offer,
                                 u"http://example.invalid/offer.pdf"_s));
        testkit::settle();
        QCOMPARE(openViewer(*r.host.host)->source(), u"bundled"_s);
    }

    // The view renders on a thread of its own from what the document reads: closing the viewer
    // right after it asked for its pages must wait for that, not free the bytes under it.
    void closingTheViewerWhileItsDocumentLoadsIsSafe() {
        authpagetest::PageRig r;
        // The outcome depends on thread timing, so many rounds are run. Even rounds take the
        // policy and odd ones the offer; rounds 1, 4, 7 and so on also handle pending events
        // first, which moves the moment of deletion.
        for (int round = 0; round < 150; ++round) {
            auto* viewer = new LegalDocViewer(r.rig.container(), round % 2 ? LegalDocType::offer : LegalDocType::policy,
                                              std::nullopt, r.host.clock, r.host.page);
            viewer->setGeometry(0, 0, 600, 700);
            viewer->show();
            (void)viewer->grab();  // paints: the view asks its thread for the visible pages
            if (round % 3 == 1) QCoreApplication::processEvents();
            // A plain delete runs the destructor at once, while rendering may still be going on;
            // deleteLater would let that moment pass.
            delete viewer;
        }
        QVERIFY(!r.host.page->findChild<LegalDocViewer*>());
    }

    // Once the terms are accepted, the user info that said otherwise is asked again.
    void acceptingTheTermsReloadsTheUserInfo() {
        authpagetest::PageRig r;
        QVERIFY(r.rig.run(r.rig.container()
                              .read(authControllerProvider)
                              .signIn(QString::fromLatin1(devserver::DemoAuth::demoPhone),
                                      QString::fromLatin1(devserver::DemoAuth::demoPassword))));
        // Held until the test ends, so the user info still has a listener when the terms are
        // accepted.
        Subscription keep = r.rig.container().listen(userInfoProvider, [] {});
        QVERIFY(r.waitFor([&] { return r.rig.container().read(userInfoProvider).hasValue(); }));
        // Signing in and the first load have already asked, so the reload is measured against this
        // count and not against a fixed number.
        const int asked = r.rig.service.count("GET", u"api/mobile/users/info"_s);

        std::optional<bool> answer;
        // The lambda captures nothing because a coroutine's captures die with the lambda object,
        // while its parameters are kept in the coroutine frame. The optional tells "not answered
        // yet" from an answer of false.
        auto waitAnswer = [](QWidget* ctx, ProviderContainer& c, std::optional<bool>* out) -> QCoro::Task<void> {
            *out = co_await showTermsConsentDialog(ctx, c);
        };
        spawn(waitAnswer(r.host.page, r.rig.container(), &answer));
        testkit::settle();
        auto* consent = overlaytest::topDialog(*r.host.host)->findChild<TermsConsentContent*>();
        QTest::mouseClick(consent->policy()->checkBox(), Qt::LeftButton);
        QTest::mouseClick(consent->offer()->checkBox(), Qt::LeftButton);
        QTest::mouseClick(consent->saveButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return answer.has_value(); }));
        QCOMPARE(*answer, true);
        QVERIFY(r.waitFor([&] { return r.rig.service.count("GET", u"api/mobile/users/info"_s) == asked + 1; }));
    }

    void theConsentDialogNeedsBothTicksAndCannotBeDismissed() {
        authpagetest::PageRig r;
        QVERIFY(r.rig.run(r.rig.container()
                              .read(authControllerProvider)
                              .signIn(QString::fromLatin1(devserver::DemoAuth::demoPhone),
                                      QString::fromLatin1(devserver::DemoAuth::demoPassword))));
        std::optional<bool> answer;
        auto waitAnswer = [](QWidget* ctx, ProviderContainer& c, std::optional<bool>* out) -> QCoro::Task<void> {
            *out = co_await showTermsConsentDialog(ctx, c);
        };
        spawn(waitAnswer(r.host.page, r.rig.container(), &answer));
        testkit::settle();
        OverlayDialog* d = overlaytest::topDialog(*r.host.host);
        QVERIFY(d);
        auto* consent = d->findChild<TermsConsentContent*>();
        QVERIFY(overlaytest::labelTexts(d).contains(u"Foydalanishga rozilik"_s));
        QVERIFY(!consent->saveButton()->isEnabled());
        QTest::mouseClick(consent->policy()->checkBox(), Qt::LeftButton);
        // One tick is not enough; the button must wait for the second.
        QVERIFY(!consent->saveButton()->isEnabled());

        // Neither Esc nor a click outside closes it.
        QTest::keyClick(d, Qt::Key_Escape);
        overlaytest::clickOutside(d);
        testkit::settle();
        // Comparing the pointer shows that the very same dialog stayed open, not that another took
        // its place.
        QCOMPARE(overlaytest::topDialog(*r.host.host), d);

        // A failed save keeps it open and ticked.
        r.rig.service.sequence("PUT", u"api/mobile/users/update-terms/{id}"_s,
                               {Reply::json(500, Json{{"message", "Server xatosi"}}),
                                Reply::json(200, Json{{"data", {{"success", true}}}})});
        QTest::mouseClick(consent->offer()->checkBox(), Qt::LeftButton);
        QVERIFY(consent->saveButton()->isEnabled());
        QTest::mouseClick(consent->saveButton(), Qt::LeftButton);
        // The toast is the visible sign that the 500 has been handled. Only after it do the checks
        // for an open dialog, kept ticks and no answer mean anything.
        QVERIFY(r.waitFor([&] { return !r.toasts().isEmpty(); }));
        QCOMPARE(overlaytest::topDialog(*r.host.host), d);
        QVERIFY(consent->policy()->value() && consent->offer()->value());
        QVERIFY(!answer);

        // The second try takes the next scripted reply, the 200, without ticking anything again.
        QTest::mouseClick(consent->saveButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return answer.has_value(); }));
        QCOMPARE(*answer, true);
        const auto put = r.rig.service.lastRequest("PUT", u"api/mobile/users/update-terms/{id}"_s);
        QVERIFY(put);
        // The {id} of the route must be filled with the id of the signed-in user, which is 1 here.
        QVERIFY2(put->path.endsWith(u"/update-terms/1"), qPrintable(put->path));
        // The body is compared as text, so the order of the keys counts too.
        QCOMPARE(authpagetest::dump(put->json()), u"{\"accepted_policy\":true,\"accepted_terms\":true}"_s);
    }
};

BEXLORA_TEST(AuthLayoutTest)
#include "auth_layout_test.moc"
