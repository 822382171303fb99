/*
 * Tests how answers are split into blocks and spans, how the thread's rows are laid out and answer
 * to mouse and keys, and what the typing indicator says as time passes. Thread tests put a real
 * view into a host window through ThreadRig, read rectangles from the layouts and send events to
 * those spots, so painting and hit testing are checked against each other. Expected texts are
 * Uzbek unless a Russian guard is in scope. The indicator runs on the host's clock, which the test
 * moves by hand.
 */
#include "features/ai_support/presentation/ai_chat_bubble.h"
#include "features/ai_support/presentation/ai_support_page.h"
#include "features/ai_support/presentation/ai_typing_indicator.h"
#include "shared/widgets/ai_answer_text.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_support;
using Kind = AiTextBlock::Kind;

namespace {

// The language is global, so the destructor puts Uzbek back for the next test. It also runs when a
// failed QCOMPARE returns early from the test.
struct Russian {
    Russian() { l10n::setLanguage(u"ru"); }
    ~Russian() { l10n::setLanguage(u"uz"); }
};

// Builds the message through fromJson, so the parsing of actions and charges is tested along with
// their display.
ChatMessagePtr answer(const char* json) {
    return std::make_shared<const ChatMessage>(ChatMessage::fromJson(Json::parse(json)));
}

// A thread view filling the host's page, its rows laid out.
struct ThreadRig {
    AiThreadModel model;
    // Handed to the host, so it isn't deleted here.
    AiThreadView* view;
    // The order matters: the view is shown and the events run so that the viewport has its real
    // width, and only then are the rows laid out. Rectangles can be read as soon as the
    // constructor returns.
    ThreadRig(widgettest::HostFixture& host, QList<AiThreadEntry> entries) {
        view = host.setContent(new AiThreadView(&model));
        model.setEntries(std::move(entries));
        view->show();
        QCoreApplication::processEvents();
        view->doItemsLayout();
    }
};

}  // namespace

// Checks the Markdown subset on its own, without a view.
class AiAnswerTextTest : public QObject {
    Q_OBJECT
private slots:
    // One line of input per row, with the block kind and the visible text expected from it. A null
    // text means that only the kind is checked.
    void blockKinds_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int divider = int(Kind::divider), heading = int(Kind::heading), para = int(Kind::paragraph);
        QTest::newRow("---") << u"---"_s << divider << QString();
        QTest::newRow("***") << u"***"_s << divider << QString();
        QTest::newRow("___ blanks") << u"  ___  "_s << divider << QString();
        QTest::newRow("-----") << u"-----"_s << divider << QString();
        // A divider takes three or more of one marker: two are too few, and a mix of markers
        // doesn't count.
        QTest::newRow("--") << u"--"_s << para << u"--"_s;
        QTest::newRow("-*-") << u"-*-"_s << para << u"-*-"_s;
        QTest::newRow("*** bold ***") << u"*** bold ***"_s << para << QString();
        // Seven hashes are beyond the six heading levels, and a hash without a space after it is
        // an ordinary word.
        QTest::newRow("7 hashes") << u"####### x"_s << para << u"####### x"_s;
        QTest::newRow("#word") << u"#word"_s << para << u"#word"_s;
        QTest::newRow("## heading") << u"## Итого"_s << heading << u"Итого"_s;
        // List items are paragraphs whose marker has become a bullet. Leading blanks are dropped,
        // and a later dash stays as it is.
        QTest::newRow("- a") << u"- a"_s << para << u"• a"_s;
        QTest::newRow("* a") << u"* a"_s << para << u"• a"_s;
        QTest::newRow("+ a blanks") << u"   + a - b"_s << para << u"• a - b"_s;
        // Without a space the dash is text, and a star touching a word opens italics instead of a
        // list item.
        QTest::newRow("-item") << u"-item"_s << para << u"-item"_s;
        QTest::newRow("*italic* text") << u"*italic* text"_s << para << u"italic text"_s;
        // Stars without a partner or without text between them stay visible.
        QTest::newRow("a*b") << u"a*b"_s << para << u"a*b"_s;
        QTest::newRow("lone pair") << u"**"_s << para << u"**"_s;
    }
    void blockKinds() {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const auto blocks = aiAnswerBlocks(line);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(int(blocks[0].kind), kind);
        // isNull is used rather than isEmpty, so a row could still ask for an empty text by giving
        // a non-null one.
        if (!text.isNull()) QCOMPARE(blocks[0].plainText(), text);
    }

    void emphasis() {
        const auto line = aiAnswerBlocks(u"a **b** c *d*"_s);
        // The flags after a span's text are bold, then italic, so b is bold only and d italic
        // only.
        QCOMPARE(line[0].spans, (QList<AiTextSpan>{{u"a "_s}, {u"b"_s, true}, {u" c "_s}, {u"d"_s, false, true}}));
        const auto heading = aiAnswerBlocks(u"## **Итого**"_s);
        QCOMPARE(heading[0].kind, Kind::heading);
        // Emphasis inside a heading is kept as a bold span; the heading's kind doesn't replace it.
        QCOMPARE(heading[0].spans, (QList<AiTextSpan>{{u"Итого"_s, true}}));
        const auto paras = aiAnswerBlocks(u"one\n\ntwo"_s);
        // The blank line becomes a block of its own between the two paragraphs, hence three
        // blocks.
        QCOMPARE(paras.size(), 3);
        QCOMPARE(paras[1].kind, Kind::gap);
    }

    // The answer's own markers turn into real tags, while tags and ampersands in its text are
    // escaped and so appear as typed.
    void richTextIsEscaped() {
        const QString html = aiAnswerHtml(aiAnswerBlocks(u"**<b>x</b>** & <i>"_s), Qt::black, Qt::gray);
        QVERIFY(html.contains(u"<b>&lt;b&gt;x&lt;/b&gt;</b>"_s));
        QVERIFY(html.contains(u"&amp; &lt;i&gt;"_s));
    }
};

// Covers the charge texts, the bubble's width and the delegate as used by a live view.
class AiThreadDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void charges() {
        const AiCharge quota{u"ai_import"_s, u"quota"_s, 2, 0, u"UZS"_s, 8};
        const AiCharge wallet{u"ai_import"_s, u"wallet"_s, 1, 1500, u"UZS"_s, {}};
        // The same charge as the first but without a remaining count, which must give the shorter
        // wording.
        const AiCharge quotaNoLeft{u"ai_import"_s, u"quota"_s, 2, 0, u"UZS"_s, {}};
        QCOMPARE(describeAiCharge(quotaNoLeft), u"AI import: oylik limitdan 2 ta"_s);
        QCOMPARE(describeAiCharge(wallet), u"AI import × 1 — 1 500 so'm hamyondan"_s);
        // An unknown source counts as free.
        QCOMPARE(describeAiCharge(AiCharge{u"ai_scan"_s, u"promo"_s}), u"AI skan: bepul"_s);
        // The texts below this line are expected in Russian; those above are Uzbek.
        const Russian ru;
        QCOMPARE(describeAiCharge(quota), u"AI-импорт: 2 из месячного лимита (осталось: 8)"_s);
        // ai_invoice_scan is worded as a scan too, and USD stays a code where UZS would become a
        // word.
        QCOMPARE(describeAiCharge(AiCharge{u"ai_invoice_scan"_s, u"wallet"_s, 2, 2500.5, u"USD"_s, {}}),
                 u"AI-скан × 2 — 2 500.5 USD с кошелька"_s);
        QCOMPARE(describeAiCharge(AiCharge{u"ai_scan"_s, u"first_free"_s}), u"AI-скан: первый раз бесплатно"_s);
    }

    void width() {
        // Half of 400 is 200, raised to 320. Below, 1000 gives 500 unclamped, 2000 gives 1000
        // lowered to 680, and with only 400 available the 85 % share, 340, beats 500.
        QCOMPARE(aiBubbleMaxWidth(400, 1000), 320);
        QCOMPARE(aiBubbleMaxWidth(1000, 1000), 500);
        QCOMPARE(aiBubbleMaxWidth(2000, 1000), 680);
        QCOMPARE(aiBubbleMaxWidth(1000, 400), 340);
    }

    // User text stays literal; an answer's Markdown markers are taken out of its text.
    void userTextIsLiteral() {
        widgettest::HostFixture host({720, 600});
        ThreadRig rig(host,
                      {{ChatMessage::user(u"<b>x</b> **y**"_s), false}, {ChatMessage::assistant(u"a **y**"_s), false}});
        QCOMPARE(rig.view->rowLayout(0).text->toPlainText(), u"<b>x</b> **y**"_s);
        QCOMPARE(rig.view->rowLayout(1).text->toPlainText(), u"a y"_s);
        // The user's bubble stands on the right, the answer's on the left.
        QVERIFY(rig.view->rowLayout(0).bubble.right() > rig.view->rowLayout(1).bubble.right());
        // 12 is the delegate's side margin.
        QCOMPARE(rig.view->rowLayout(1).bubble.left(), 12);
    }

    void actionsAndRetry() {
        widgettest::HostFixture host({720, 600});
        // Four actions are sent, but only three chips are expected below. The delegate makes one
        // chip per action, so it is the parsed message that holds three, and "C" is the one left
        // out.
        const ChatMessagePtr m = answer(
            "{\"id\":1,\"role\":\"assistant\",\"content\":\"x\",\"actions\":[ "
            "{\"type\":\"review_import\",\"draft_id\":\"d1\",\"label\":\"Ko'rish\"}, "
            "{\"type\":\"navigate\",\"action\":\"create_client\",\"label\":\"A\"}, "
            "{\"type\":\"navigate\",\"action\":\"create_product\",\"label\":\"B\"}, "
            "{\"type\":\"navigate\",\"action\":\"import_clients\",\"label\":\"C\"}]}");
        // The picture's path leads nowhere, so the row must come out without an image or room for
        // one.
        const ChatMessagePtr failed =
            ChatMessage::failedReply(u"q"_s, {}, {}, {}, u"/nonexistent/gone.png"_s, u"Xato"_s);
        ThreadRig rig(host, {{m, false}, {failed, false}});
        QList<QString> pressed;
        QList<ChatMessagePtr> retried;
        QObject::connect(rig.view->bubbles(), &AiThreadDelegate::actionTriggered,
                         [&pressed](const AiChatAction& a) { pressed << a.label; });
        QObject::connect(rig.view->bubbles(), &AiThreadDelegate::retryRequested,
                         [&retried](const ChatMessagePtr& r) { retried << r; });
        // Off while the account may not use them.
        QVERIFY(rig.view->rowLayout(0).chips.isEmpty());
        // This drops the kept layouts; the events are then run so that the view lays the rows out
        // anew with the chips in place.
        rig.view->setActionsShown(true);
        QCoreApplication::processEvents();
        QCOMPARE(rig.view->rowLayout(0).chips.size(), 3);
        // Chip 0 is the import review, so chip 1 is "A".
        QTest::mouseClick(rig.view->viewport(), Qt::LeftButton, {}, rig.view->chipRect(0, 1).center());
        QCOMPARE(pressed, QList<QString>{u"A"_s});
        // A click beside the buttons does nothing.
        QTest::mouseClick(rig.view->viewport(), Qt::LeftButton, {}, rig.view->contentRect(0).center());
        QCOMPARE(pressed.size(), 1);
        // The taller row pushed the failed one down; its retry is still where it is painted.
        QVERIFY(rig.view->retryRect(0).isNull());
        QVERIFY(!rig.view->retryRect(1).isNull());
        QTest::mouseClick(rig.view->viewport(), Qt::LeftButton, {}, rig.view->retryRect(1).center());
        // The pointers are compared, so the signal must carry the very message of the row and not
        // an equal copy.
        QCOMPARE(retried, QList<ChatMessagePtr>{failed});
        QVERIFY(rig.view->rowLayout(1).picture.isNull());
        QVERIFY(rig.view->rowLayout(1).image.isNull());

        // By keys: Right walks an answer's chips and Enter presses one; a failed row offers its retry.
        QVERIFY(widgettest::tabTo(rig.view));
        // Chip 2 is "B", which shows that keys and clicks number the chips alike.
        widgettest::keyOnRow(rig.view, 0, Qt::Key_Return, 2);
        QCOMPARE(pressed, (QList<QString>{u"A"_s, u"B"_s}));
        widgettest::keyOnRow(rig.view, 1, Qt::Key_Space);
        QCOMPARE(retried, (QList<ChatMessagePtr>{failed, failed}));
    }

    void rightClickCopies() {
        widgettest::HostFixture host;
        // A known text on the clipboard lets the first check show that a failed reply is not
        // copied.
        QGuiApplication::clipboard()->setText(u"before"_s);
        ThreadRig rig(host, {{ChatMessage::failedReply(u"q"_s, {}, {}, {}, {}, u"Xato"_s), false},
                             {ChatMessage::assistant(u"copy me"_s), false}});
        QTest::mouseClick(rig.view->viewport(), Qt::RightButton, {}, rig.view->contentRect(0).center());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QVERIFY(overlaytest::toastTexts(*host.host).isEmpty());
        QTest::mouseClick(rig.view->viewport(), Qt::RightButton, {}, rig.view->contentRect(1).center());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"copy me"_s);
        QCOMPARE(overlaytest::toastTexts(*host.host), QStringList{u"Nusxalandi"_s});
    }

    // Kept layouts follow the width: a narrower view wraps the answer into a taller row.
    void layoutsFollowTheWidth() {
        // At 1400 the bubble may reach 680; at 420 the limit is max(210, 320) = 320, so the forty
        // words need more lines.
        widgettest::HostFixture host({1400, 600});
        const QString words = QStringList(40, u"so'z"_s).join(u' ');
        ThreadRig rig(host, {{ChatMessage::assistant(words), false}});
        const QSize wide = rig.view->visualRect(rig.model.index(0)).size();
        host.window->resize(420, 600);
        QCoreApplication::processEvents();
        // Retried until it holds, as the view may lay itself out again only some events after the
        // resize.
        QTRY_VERIFY(rig.view->visualRect(rig.model.index(0)).height() > wide.height());
        // 24 stands for the two side margins of 12.
        QVERIFY(rig.view->rowLayout(0).bubble.width() <= aiBubbleMaxWidth(420, 420 - 24));
    }

    // Puts the kinds of row into one picture to be looked at; the only check is that a picture was
    // saved.
    void screenshots() {
        widgettest::HostFixture host({720, 1100});
        // The doubled backslashes reach the parser as JSON line breaks, so the content has a
        // heading, a divider, two list items and a blank line.
        const ChatMessagePtr md = answer(
            "{\"id\":1,\"role\":\"assistant\",\"content\":\"## **Итого**\\nДолг клиента: **1 500 000** сум\\n---\\n- "
            "первый пункт\\n* второй *важный*\\n\\nКонец.\", "
            "\"charges\":[{\"feature\":\"ai_import\",\"source\":\"quota\",\"units\":2,\"quota_left\":8},{\"feature\":"
            "\"ai_scan\",\"source\":\"wallet\",\"units\":1,\"amount\":1500}], "
            "\"actions\":[{\"type\":\"review_import\",\"draft_id\":5,\"label\":\"Проверить "
            "импорт\"},{\"type\":\"navigate\",\"action\":\"create_client\",\"label\":\"Добавить клиента\"}]}");
        const ChatMessagePtr op = answer("{\"id\":2,\"role\":\"operator\",\"content\":\"Здравствуйте, я оператор.\"}");
        // The entry without a message is the divider; its text is set on the delegate afterwards.
        ThreadRig rig(
            host,
            {{ChatMessage::user(u"Сколько мне должны? <b>"_s, u"накладная.pdf"_s), false},
             {nullptr, false},
             {md, true},
             {op, true},
             {ChatMessage::failedReply(u"q"_s, {}, {}, {}, {}, u"Javob olinmadi. Qaytadan urinib ko'ring."_s), false}});
        rig.view->bubbles()->setDividerText(u"Yangi xabarlar (2)"_s);
        rig.view->setActionsShown(true);
        // Started 12 seconds ago, past the 10 at which the second line appears, so the picture
        // shows both lines.
        auto* typing = new AiTypingIndicator(host.clock, host.clock.now().addSecs(-12), host.page);
        host.page->layout()->addWidget(typing);
        typing->show();
        QCoreApplication::processEvents();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), u"ai_chat_bubbles"_s).isEmpty());
    }
};

// Checks the waiting texts at their time limits without any real waiting.
class AiTypingIndicatorTest : public QObject {
    Q_OBJECT
private slots:
    void secondLineFollowsTheClock() {
        Russian ru;
        widgettest::HostFixture host;
        // Starting 9 seconds back puts the test just short of the limit: one more second makes 10
        // and shows the queue text, and a further 170 make 180 and bring the delay text.
        auto* indicator = new AiTypingIndicator(host.clock, host.clock.now().addSecs(-9), host.page);
        indicator->show();
        QCOMPARE(indicator->firstLine()->text(), u"Готовлю ответ..."_s);
        QVERIFY(indicator->secondLine()->isHidden());
        host.clock.advance(1000);
        QVERIFY(indicator->secondLine()->isVisible());
        QCOMPARE(indicator->secondLine()->text(),
                 u"Ваш вопрос в очереди — ответ появится здесь, как только будет готов."_s);
        host.clock.advance(170'000);
        QCOMPARE(indicator->secondLine()->text(),
                 u"Ответ немного задерживается. Если нужно, специалист ответит здесь."_s);

        // Without a start time there is nothing to count, so the indicator neither ticks nor shows
        // a second line.
        auto* sending = new AiTypingIndicator(host.clock, std::nullopt, host.page);
        QVERIFY(!sending->ticking());
        QVERIFY(sending->secondLine()->isHidden());
        // The last millisecond before the limit still gives no text.
        QCOMPARE(aiTypingSecondLine(9'999), QString());
    }
};

// The classes with Q_OBJECT are defined in this .cpp, so their moc output has to be included after
// them, at the end.
BEXLORA_TEST(AiAnswerTextTest)
BEXLORA_TEST(AiThreadDelegateTest)
BEXLORA_TEST(AiTypingIndicatorTest)
#include "ai_chat_views_test.moc"
