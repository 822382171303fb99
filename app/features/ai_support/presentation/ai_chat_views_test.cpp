#include "features/ai_support/presentation/ai_answer_text.h"
#include "features/ai_support/presentation/ai_chat_bubble.h"
#include "features/ai_support/presentation/ai_typing_indicator.h"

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

struct Russian {
    Russian() { l10n::setLanguage(u"ru"); }
    ~Russian() { l10n::setLanguage(u"uz"); }
};

ChatMessagePtr answer(const char* json) {
    return std::make_shared<const ChatMessage>(ChatMessage::fromJson(Json::parse(json)));
}

}  // namespace

class AiAnswerTextTest : public QObject {
    Q_OBJECT
private slots:
    void blockKinds_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int divider = int(Kind::divider), heading = int(Kind::heading), para = int(Kind::paragraph);
        QTest::newRow("---") << u"---"_s << divider << QString();
        QTest::newRow("***") << u"***"_s << divider << QString();
        QTest::newRow("___ blanks") << u"  ___  "_s << divider << QString();
        QTest::newRow("-----") << u"-----"_s << divider << QString();
        QTest::newRow("--") << u"--"_s << para << u"--"_s;
        QTest::newRow("-*-") << u"-*-"_s << para << u"-*-"_s;
        QTest::newRow("*** bold ***") << u"*** bold ***"_s << para << QString();
        QTest::newRow("7 hashes") << u"####### x"_s << para << u"####### x"_s;
        QTest::newRow("#word") << u"#word"_s << para << u"#word"_s;
        QTest::newRow("## heading") << u"## Итого"_s << heading << u"Итого"_s;
        QTest::newRow("- a") << u"- a"_s << para << u"• a"_s;
        QTest::newRow("* a") << u"* a"_s << para << u"• a"_s;
        QTest::newRow("+ a blanks") << u"   + a - b"_s << para << u"• a - b"_s;
        QTest::newRow("-item") << u"-item"_s << para << u"-item"_s;
        QTest::newRow("*italic* text") << u"*italic* text"_s << para << u"italic text"_s;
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
        if (!text.isNull()) QCOMPARE(blocks[0].plainText(), text);
    }

    void emphasis() {
        const auto line = aiAnswerBlocks(u"a **b** c *d*"_s);
        QCOMPARE(line[0].spans, (QList<AiTextSpan>{{u"a "_s}, {u"b"_s, true}, {u" c "_s}, {u"d"_s, false, true}}));
        const auto heading = aiAnswerBlocks(u"## **Итого**"_s);
        QCOMPARE(heading[0].kind, Kind::heading);
        QCOMPARE(heading[0].spans, (QList<AiTextSpan>{{u"Итого"_s, true}}));
        const auto paras = aiAnswerBlocks(u"one\n\ntwo"_s);
        QCOMPARE(paras.size(), 3);
        QCOMPARE(paras[1].kind, Kind::gap);
    }

    void richTextIsEscaped() {
        const QString html = aiAnswerHtml(aiAnswerBlocks(u"**<b>x</b>** & <i>"_s), Qt::black, Qt::gray);
        QVERIFY(html.contains(u"<b>&lt;b&gt;x&lt;/b&gt;</b>"_s));
        QVERIFY(html.contains(u"&amp; &lt;i&gt;"_s));
    }
};

class AiChatBubbleTest : public QObject {
    Q_OBJECT
private slots:
    void charges() {
        const AiSupportStrings ru{true}, uz{false};
        AiCharge quota{u"ai_import"_s, u"quota"_s, 2, 0, u"UZS"_s, 8};
        QCOMPARE(describeAiCharge(ru, quota), u"AI-импорт: 2 из месячного лимита (осталось: 8)"_s);
        quota.quotaLeft.reset();
        QCOMPARE(describeAiCharge(uz, quota), u"AI import: oylik limitdan 2 ta"_s);
        const AiCharge wallet{u"ai_import"_s, u"wallet"_s, 1, 1500, u"UZS"_s, {}};
        QCOMPARE(describeAiCharge(uz, wallet), u"AI import × 1 — 1 500 so'm hamyondan"_s);
        QCOMPARE(describeAiCharge(ru, AiCharge{u"ai_invoice_scan"_s, u"wallet"_s, 2, 2500.5, u"USD"_s, {}}),
                 u"AI-скан × 2 — 2 500.5 USD с кошелька"_s);
        QCOMPARE(describeAiCharge(ru, AiCharge{u"ai_scan"_s, u"first_free"_s}), u"AI-скан: первый раз бесплатно"_s);
        QCOMPARE(describeAiCharge(uz, AiCharge{u"ai_scan"_s, u"promo"_s}), u"AI skan: bepul"_s);
    }

    void width() {
        QCOMPARE(aiBubbleMaxWidth(400, 1000), 320);
        QCOMPARE(aiBubbleMaxWidth(1000, 1000), 500);
        QCOMPARE(aiBubbleMaxWidth(2000, 1000), 680);
        QCOMPARE(aiBubbleMaxWidth(1000, 400), 340);
    }

    void userTextIsLiteral() {
        AiChatBubble bubble(ChatMessage::user(u"<b>x</b> **y**"_s));
        QCOMPARE(bubble.contentView()->textFormat(), Qt::PlainText);
        QCOMPARE(bubble.contentView()->text(), u"<b>x</b> **y**"_s);
    }

    void actionsAndRetry() {
        const ChatMessagePtr m = answer(
            "{\"id\":1,\"role\":\"assistant\",\"content\":\"x\",\"actions\":[ "
            "{\"type\":\"review_import\",\"draft_id\":\"d1\",\"label\":\"Ko'rish\"}, "
            "{\"type\":\"navigate\",\"action\":\"create_client\",\"label\":\"A\"}, "
            "{\"type\":\"navigate\",\"action\":\"create_product\",\"label\":\"B\"}, "
            "{\"type\":\"navigate\",\"action\":\"import_clients\",\"label\":\"C\"}]}");
        QList<QString> pressed;
        AiChatBubble bubble(m, {}, false, [&pressed](const AiChatAction& a) { pressed << a.label; });
        QCOMPARE(bubble.actionChips().size(), 3);
        bubble.actionChips()[1]->click();
        QCOMPARE(pressed, QList<QString>{u"A"_s});
        AiChatBubble silent(m);
        QVERIFY(silent.actionChips().isEmpty());

        int retried = 0;
        AiChatBubble failed(ChatMessage::failedReply(u"q"_s, {}, {}, {}, u"/nonexistent/gone.png"_s, u"Xato"_s),
                            [&retried] { ++retried; });
        QVERIFY(failed.retryButton());
        failed.retryButton()->click();
        QCOMPARE(retried, 1);
        QVERIFY(!failed.findChild<QLabel*>(u"ai_bubble_image"_s));
    }

    void rightClickCopies() {
        widgettest::HostFixture host;
        QGuiApplication::clipboard()->setText(u"before"_s);
        auto* failed =
            new AiChatBubble(ChatMessage::failedReply(u"q"_s, {}, {}, {}, {}, u"Xato"_s), {}, false, {}, host.page);
        auto* ok = new AiChatBubble(ChatMessage::assistant(u"copy me"_s), {}, false, {}, host.page);
        failed->show();
        ok->show();
        QTest::mouseClick(failed, Qt::RightButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QVERIFY(overlaytest::toastTexts(*host.host).isEmpty());
        QTest::mouseClick(ok->contentView(), Qt::RightButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"copy me"_s);
        QCOMPARE(overlaytest::toastTexts(*host.host), QStringList{u"Nusxalandi"_s});
    }

    void screenshots() {
        widgettest::HostFixture host({720, 1100});
        auto* column = new QVBoxLayout(host.page);
        const ChatMessagePtr md = answer(
            "{\"id\":1,\"role\":\"assistant\",\"content\":\"## **Итого**\\nДолг клиента: **1 500 000** сум\\n---\\n- "
            "первый пункт\\n* второй *важный*\\n\\nКонец.\", "
            "\"charges\":[{\"feature\":\"ai_import\",\"source\":\"quota\",\"units\":2,\"quota_left\":8},{\"feature\":"
            "\"ai_scan\",\"source\":\"wallet\",\"units\":1,\"amount\":1500}], "
            "\"actions\":[{\"type\":\"review_import\",\"draft_id\":5,\"label\":\"Проверить "
            "импорт\"},{\"type\":\"navigate\",\"action\":\"create_client\",\"label\":\"Добавить клиента\"}]}");
        const ChatMessagePtr op = answer("{\"id\":2,\"role\":\"operator\",\"content\":\"Здравствуйте, я оператор.\"}");
        auto onAction = [](const AiChatAction&) {};
        column->addWidget(new AiChatBubble(ChatMessage::user(u"Сколько мне должны? <b>"_s, u"накладная.pdf"_s), {},
                                           false, {}, host.page),
                          0, Qt::AlignRight);
        column->addWidget(new AiChatBubble(md, {}, true, onAction, host.page), 0, Qt::AlignLeft);
        column->addWidget(new AiChatBubble(op, {}, false, {}, host.page), 0, Qt::AlignLeft);
        column->addWidget(
            new AiChatBubble(
                ChatMessage::failedReply(u"q"_s, {}, {}, {}, {}, u"Javob olinmadi. Qaytadan urinib ko'ring."_s), [] {},
                false, {}, host.page),
            0, Qt::AlignLeft);
        auto* typing = new AiTypingIndicator(host.clock, host.clock.now().addSecs(-12), host.page);
        column->addWidget(typing, 0, Qt::AlignLeft);
        column->addStretch(1);
        for (auto* b : host.page->findChildren<AiChatBubble*>()) {
            b->fitTo(720, 700);
            b->show();
        }
        typing->show();
        QCoreApplication::processEvents();
        host.page->layout()->activate();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), u"ai_chat_bubbles"_s).isEmpty());
    }
};

class AiTypingIndicatorTest : public QObject {
    Q_OBJECT
private slots:
    void secondLineFollowsTheClock() {
        Russian ru;
        widgettest::HostFixture host;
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

        auto* sending = new AiTypingIndicator(host.clock, std::nullopt, host.page);
        QVERIFY(!sending->ticking());
        QVERIFY(sending->secondLine()->isHidden());
        QCOMPARE(aiTypingSecondLine(9'999), QString());
    }
};

BEXLORA_TEST(AiAnswerTextTest)
BEXLORA_TEST(AiChatBubbleTest)
BEXLORA_TEST(AiTypingIndicatorTest)
#include "ai_chat_views_test.moc"
