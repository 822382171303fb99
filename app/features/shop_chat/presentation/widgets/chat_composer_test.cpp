#include "features/shop_chat/presentation/widgets/chat_composer.h"

#include "features/shop_chat/presentation/widgets/chat_input_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

ChatMessage composerTestMessage(qint64 id, const QString& kind, std::optional<QString> body, bool mine = false,
                                Json preview = Json::object()) {
    ChatMessage m;
    m.id = id;
    m.kind = kind;
    m.body = std::move(body);
    m.mine = mine;
    m.author.name = mine ? u"Men"_s : u"Aziz Karimov"_s;
    m.preview = std::make_shared<const Json>(std::move(preview));
    return m;
}

// A composer on a shown page under a line edit that holds the focus elsewhere; what it hands
// back is written down.
struct ComposerFixture {
    widgettest::HostFixture host{{900, 600}};
    QLineEdit* elsewhere = nullptr;
    ChatComposer* composer = nullptr;
    QStringList sent;
    int cancels = 0;
    int attaches = 0;
    int ledgers = 0;

    explicit ComposerFixture(bool withLedger = false, qint64 chatId = 7) {
        auto* column = new QWidget(host.page);
        auto* layout = new QVBoxLayout(column);
        elsewhere = new QLineEdit(column);
        layout->addWidget(elsewhere);
        layout->addStretch();
        ChatComposerArgs args;
        args.onCancelReply = [this] { ++cancels; };
        args.onSend = [this](QString text) { sent << text; };
        args.onAttach = [this] { ++attaches; };
        if (withLedger) args.onLedger = [this] { ++ledgers; };
        composer = new ChatComposer(chatId, std::move(args), column);
        layout->addWidget(composer);
        host.setContent(column);
        QCoreApplication::processEvents();
    }

    QTextEdit* edit() const { return composer->field()->edit(); }
    void type(const QString& text) {
        edit()->setFocus();
        QTest::keyClicks(edit(), text);
    }
};

}  // namespace

class ChatComposerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The trimmed text goes out once; the field empties and keeps the focus.
    void sendsTheTrimmedText() {
        ComposerFixture f;
        QCOMPARE(f.composer->objectName(), u"composer-7"_s);
        // The field is the shop chat's: focused when shown, 4000 at most.
        QVERIFY(f.edit()->hasFocus());
        QCOMPARE(f.composer->field()->maxLength(), std::optional<int>(4000));
        QVERIFY(!f.composer->sendButton()->isEnabled());
        f.type(u"  hi  "_s);
        QVERIFY(f.composer->sendButton()->isEnabled());
        QTest::keyClick(f.edit(), Qt::Key_Return);
        QCOMPARE(f.sent, QStringList{u"hi"_s});
        QCOMPARE(f.composer->field()->text(), QString());
        QVERIFY(f.edit()->hasFocus());
        QVERIFY(!f.composer->sendButton()->isEnabled());

        // Inner line breaks stay; the button sends like Enter and gives the focus back.
        f.type(u" a"_s);
        QTest::keyClick(f.edit(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(f.edit(), u"b "_s);
        QTest::mouseClick(f.composer->sendButton(), Qt::LeftButton);
        QCOMPARE(f.sent, (QStringList{u"hi"_s, u"a\nb"_s}));
        QVERIFY(f.edit()->hasFocus());
    }

    void blankTextSendsNothing() {
        ComposerFixture f;
        f.type(u"   "_s);
        QTest::keyClick(f.edit(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(f.edit(), u"  "_s);
        QVERIFY(!f.composer->sendButton()->isEnabled());
        QTest::keyClick(f.edit(), Qt::Key_Return);
        f.composer->send();
        QVERIFY(f.sent.isEmpty());
        // Blank text is left as typed, not cleared.
        QCOMPARE(f.composer->field()->text(), u"   \n  "_s);
    }

    // Each chat has its own composer: text typed in one is nowhere in another.
    void typedTextBelongsToItsChat() {
        ComposerFixture first(false, 7);
        ComposerFixture second(false, 8);
        first.type(u"Ertaga"_s);
        QCOMPARE(second.composer->objectName(), chatComposerKey(8));
        QCOMPARE(second.composer->field()->text(), QString());
        QCOMPARE(first.composer->field()->text(), u"Ertaga"_s);
    }

    // A new reply target takes the focus to the field; the same one again or dropping it
    // leaves the focus alone; the cancel button asks the owner to drop it.
    void replyPreviewAndFocus() {
        ComposerFixture f;
        QVERIFY(f.composer->replyPreview()->isHidden());
        f.elsewhere->setFocus();
        f.composer->setReplyTo(composerTestMessage(41, u"text"_s, u"Ertaga olib ketaman"_s));
        QVERIFY(f.composer->replyPreview()->isVisible());
        QCOMPARE(f.composer->replyPreview()->author(), u"Aziz Karimov"_s);
        QCOMPARE(f.composer->replyPreview()->preview(), u"Ertaga olib ketaman"_s);
        QVERIFY(f.edit()->hasFocus());

        f.elsewhere->setFocus();
        f.composer->setReplyTo(composerTestMessage(41, u"text"_s, u"Ertaga olib ketaman"_s));
        QVERIFY(f.elsewhere->hasFocus());
        f.composer->setReplyTo(composerTestMessage(42, u"text"_s, u"Yaxshi"_s));
        QVERIFY(f.edit()->hasFocus());
        QCOMPARE(f.composer->replyPreview()->preview(), u"Yaxshi"_s);

        QTest::mouseClick(f.composer->cancelReplyButton(), Qt::LeftButton);
        QCOMPARE(f.cancels, 1);
        f.elsewhere->setFocus();
        f.composer->setReplyTo(std::nullopt);
        QVERIFY(f.composer->replyPreview()->isHidden());
        QVERIFY(f.elsewhere->hasFocus());
        // After none, even the earlier target counts as new.
        f.composer->setReplyTo(composerTestMessage(42, u"text"_s, u"Yaxshi"_s));
        QVERIFY(f.edit()->hasFocus());
    }

    // Anything but text shows its kind as the viewer sees it; text without a body shows nothing.
    void replyPreviewText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text without body") << u"text"_s << false << QString() << QString();
        QTest::newRow("photo") << u"photo"_s << false << QString() << u"Rasm"_s;
        QTest::newRow("voice") << u"voice"_s << true << QString() << u"Ovozli xabar"_s;
        QTest::newRow("my sale") << u"sale"_s << true << QString() << u"Sotuv"_s;
        QTest::newRow("their sale is my income") << u"sale"_s << false << QString() << u"Kirim"_s;
        QTest::newRow("their repayment is my expense") << u"repayment"_s << false << QString() << u"Chiqim"_s;
        QTest::newRow("their income with an invoice is my sale")
            << u"supplier_income"_s << false << u"88"_s << u"Sotuv"_s;
        QTest::newRow("their income without one is my debt") << u"supplier_income"_s << false << QString() << u"Qarz"_s;
    }
    void replyPreviewText() {
        QFETCH(QString, kind);
        QFETCH(bool, mine);
        QFETCH(QString, invoice);
        QFETCH(QString, expected);
        Json preview = Json::object();
        if (!invoice.isEmpty()) preview["invoice_id"] = invoice.toStdString();
        // A ledger card's body is never what the preview shows.
        const std::optional<QString> body =
            kind == u"text" ? std::optional<QString>() : std::optional<QString>(u"izoh"_s);
        QCOMPARE(chatReplyPreviewText(composerTestMessage(5, kind, body, mine, preview)), expected);
    }

    // Without onLedger there is no ledger button at all; attach is always there.
    void ledgerButtonOnlyWithItsCallback() {
        ComposerFixture without;
        QVERIFY(without.composer->ledgerButton()->isHidden());
        QTest::mouseClick(without.composer->attachButton(), Qt::LeftButton);
        QCOMPARE(without.attaches, 1);

        ComposerFixture with(true);
        QVERIFY(with.composer->ledgerButton()->isVisible());
        QTest::mouseClick(with.composer->ledgerButton(), Qt::LeftButton);
        QCOMPARE(with.ledgers, 1);
        with.composer->setOnLedger({});
        QVERIFY(with.composer->ledgerButton()->isHidden());
    }

    // The texts follow the language, and a change of it keeps what was typed.
    void textsInBothLanguages() {
        ComposerFixture f(true);
        f.type(u"Salom"_s);
        QCOMPARE(f.edit()->placeholderText(), u"Xabar yozing…"_s);
        QCOMPARE(f.composer->attachButton()->toolTip(), u"Rasm"_s);
        QCOMPARE(f.composer->ledgerButton()->toolTip(), u"Chiqim / Kirim"_s);
        QCOMPARE(f.composer->sendButton()->toolTip(), u"Yuborish"_s);
        l10n::setLanguage(u"ru");
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        QCoreApplication::processEvents();
        QCOMPARE(f.edit()->placeholderText(), u"Сообщение…"_s);
        QCOMPARE(f.composer->attachButton()->toolTip(), u"Фото"_s);
        QCOMPARE(f.composer->ledgerButton()->toolTip(), u"Расход / Приход"_s);
        QCOMPARE(f.composer->sendButton()->toolTip(), u"Отправить"_s);
        QCOMPARE(f.composer->field()->text(), u"Salom"_s);
        f.composer->setReplyTo(composerTestMessage(9, u"photo"_s, std::nullopt));
        QCOMPARE(f.composer->replyPreview()->preview(), u"Фото"_s);
    }
};

BEXLORA_TEST(ChatComposerTest)
#include "chat_composer_test.moc"
