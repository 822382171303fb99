// The composer under a conversation, answering a message with two lines typed, at the smallest
// and a wide window, in both languages and both themes: nothing is cut off
// (build/screenshots/chat_composer_*.png).
#include "features/shop_chat/presentation/widgets/chat_composer.h"

#include "shared/widgets/chat_input_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// Declares the screen the test program runs with: one display named main, placed at the origin,
// 1920 by 1080.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class ChatComposerScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The two names become the view column, and noTextIsCutOff runs once for each row with its own
    // window size, language and theme.
    void noTextIsCutOff_data() { testkit::addWindowRows({u"light"_s, u"dark"_s}); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        l10n::setLanguage(language);
        const bool dark = view == u"dark";
        AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
        // A failing QCOMPARE or QVERIFY returns from the method at once, so the language and theme
        // are put back by a guard, not by closing lines. Otherwise the next row or test would
        // start in this row's settings.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        widgettest::HostFixture host(testkit::pageSizeIn(window));
        auto* conversation = new QWidget(host.page);
        auto* layout = new QVBoxLayout(conversation);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare height, leaving the composer at the bottom with its own
        // height. The comparisons of height with sizeHint rely on this.
        layout->addStretch();
        ChatComposerArgs args;
        args.onSend = [](QString) {};
        // An empty ledger callback is still a callback, so the ledger button shows and the field
        // gets the narrower space beside it.
        args.onLedger = [] {};
        ChatMessage quoted;
        quoted.id = 41;
        quoted.body =
            u"Ertaga ertalab olib ketaman, 20 qop un va 5 quti yog' tayyorlab qo'ying, iltimos, "
            u"kechikmasdan — mashina soat sakkizda keladi"_s;
        quoted.author.name = u"Aziz Karimov — Nur Ulgurji Savdo Markazi Chilonzor filiali"_s;
        quoted.preview = std::make_shared<const Json>(Json::object());
        args.replyTo = quoted;
        auto* composer = new ChatComposer(1, std::move(args), conversation);
        layout->addWidget(composer);
        host.setContent(conversation);
        composer->field()->setText(u"Yaxshi, tayyor bo'ladi.\nNarxi o'zgarmadi"_s);
        // The grown field's new height goes up one layout at a time.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        QCOMPARE(composer->field()->visibleLines(), 2);
        // A height other than the hint would mean the layout had squeezed or stretched the
        // composer after the field grew.
        QCOMPARE(composer->height(), composer->sizeHint().height());
        // Problems are gathered and checked only at the end, so text that does not fit in the
        // first state still leaves both pictures on disk.
        QStringList problems = testkit::textFitProblems(host.window.get());
        const QString name = u"chat_composer_%1_%2_%3"_s.arg(window.width()).arg(language, view);
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty());
        // Empty, not answering anything: the hint shows.
        composer->field()->clear();
        composer->setReplyTo(std::nullopt);
        // The field shrinks back the same way it grew, so the layout again needs several passes
        // before its height is compared.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        QCOMPARE(composer->height(), composer->sizeHint().height());
        problems << testkit::textFitProblems(host.window.get());
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name + u"_empty"_s).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ChatComposerScreenshotTest)
#include "chat_composer_screenshot_test.moc"
