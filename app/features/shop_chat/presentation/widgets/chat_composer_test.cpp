/*
 * Drives the chat composer with real key presses and clicks, first alone and then wired to a chat
 * thread. ComposerFixture replaces the owner with callbacks that only record, so ChatComposerTest
 * can check trimming, focus, reply preview, buttons, theme and language without a service.
 * AttachFixture builds a rig with a demo service, a replaced photo picker and a recorded thread
 * state, and ChatComposerThreadTest follows text and photos through it to the posted request and
 * back into the state. Work there is asynchronous, so a step that starts some is followed by
 * settle before its result is read.
 */
#include "features/shop_chat/presentation/widgets/chat_composer.h"

#include "core/state/spawn.h"
#include "devserver/demo/sheet_reader.h"
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "features/shop_chat/presentation/widgets/message_sheets.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/chat_input_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a message with just the fields these tests read. The preview is moved into a shared
// constant Json, an empty object by default, so the pointer is never null; a body of nullopt
// stands for a message without text.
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
    // The host's widget tree owns the line edit and the composer through their parents. The raw
    // pointers below only look at them and must not be deleted here.
    widgettest::HostFixture host{{900, 600}};
    QLineEdit* elsewhere = nullptr;
    ChatComposer* composer = nullptr;
    QStringList sent;
    int cancels = 0;
    int attaches = 0;
    int ledgers = 0;

    // The callbacks capture this, so a fixture has to stay where it was built: copying or moving
    // it would leave them counting in the old object.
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
        // Without the flag the callback stays empty, which is how the composer is told to have no
        // ledger button.
        if (withLedger) args.onLedger = [this] { ++ledgers; };
        composer = new ChatComposer(chatId, std::move(args), column);
        layout->addWidget(composer);
        host.setContent(column);
        // Showing and focusing are finished by events, so they are delivered before a test asks
        // where the focus is.
        QCoreApplication::processEvents();
    }

    QTextEdit* edit() const { return composer->field()->edit(); }
    // Takes the focus first, since a test may have left it in the other line edit, then types at
    // the cursor. Repeated calls therefore add to the text already there.
    void type(const QString& text) {
        edit()->setFocus();
        QTest::keyClicks(edit(), text);
    }
};

// Stands for the picker's asynchronous answer but finishes at once. The list is taken by value, so
// the coroutine keeps its own copy even if the test changes picked afterwards.
QCoro::Task<QStringList> composerTestPicked(QStringList paths) { co_return paths; }

// The chats rig with chat 1 open and its thread kept, a picker that gives what the test put in
// picked, and a photo 64 x 48 on disk.
struct AttachFixture {
    // Declared first and so destroyed last: the subscription and the recorded states below are
    // released while the rig's container still exists.
    chatpagestest::Rig rig;
    QTemporaryDir dir;
    QString photo;
    QStringList picked;
    QWidget* context = nullptr;
    Subscription keep;
    std::shared_ptr<testkit::Recording<ShopChatThreadState>> states;

    AttachFixture() {
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo")};
        photo = dir.filePath(u"shelf.png"_s);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(photo);
        picked = {photo};
        auto* self = this;
        // The picker reads picked through the captured pointer when it is called, not when it is
        // installed, so a test can change the list between two attaches. The pointer also ties the
        // fixture to its address.
        rig.container().addOverride(chatPhotoPickerProvider.overrideWithValue(
            ChatPhotoPicker{[self](QWidget*) { return composerTestPicked(self->picked); }}));
        context = new QWidget(rig.window.get());
        rig.window->layout()->addWidget(context);
        keep = rig.container().listen(shopChatThreadProvider(1), [] {});
        rig.settle();
        // Recording begins after the rig has settled, so the states of the first load do not mix
        // with those of an upload.
        states = rig.tc->record(shopChatThreadProvider(1));
    }

    // Starts the attach flow with the context as its owner and lets it run as far as it can. When
    // photos were picked it stops at the caption prompt, so attach returns with the flow still
    // waiting for the test to confirm or dismiss.
    void attach() {
        spawn(attachChatPhotos(context, rig.container(), 1), context);
        rig.settle();
    }
    // Gives null both when no dialog is open and when the top one holds no caption prompt, so the
    // tests can use it to check that nothing was asked.
    ChatPromptSheet* prompt() const {
        OverlayDialog* top = rig.host->topDialog();
        return top ? top->findChild<ChatPromptSheet*>() : nullptr;
    }
    ShopChatThreadState state() { return rig.container().read(shopChatThreadProvider(1)); }

    // The parts of the last photo upload, the client id's value left out.
    QStringList lastParts(QString* clientId = nullptr) const {
        // With no request posted yet the result is an empty list and the client id is left
        // untouched.
        const auto request = rig.service.lastRequest("POST", chatpagestest::messagesRoute);
        if (!request) return {};
        QStringList parts;
        for (const devserver::DemoFormPart& p :
             devserver::demoFormParts(request->header("Content-Type"), request->body)) {
            // The id differs from run to run, so it is kept out of the compared list and handed
            // over separately. Tests check that it is not empty and that a retry repeats it.
            if (p.name == u"client_id") {
                if (clientId) *clientId = QString::fromUtf8(p.data);
                continue;
            }
            // A file part is written by its file name and any other part by its value, which gives
            // entries such as photos[]=shelf.png and widths[]=64 in the order they were sent.
            parts << p.name + u'=' + (p.fileName.isEmpty() ? QString::fromUtf8(p.data) : p.fileName);
        }
        return parts;
    }
};

}  // namespace

// Covers the composer on its own: nothing here reaches a thread or a service, and what would leave
// the composer ends up in the fixture's lists and counters.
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
        // An empty field has nothing to send, so the button starts disabled. It has to follow the
        // text from here on, both when typing and when sending clears the field.
        QVERIFY(!f.composer->sendButton()->isEnabled());
        f.type(u"  hi  "_s);
        QVERIFY(f.composer->sendButton()->isEnabled());
        QTest::keyClick(f.edit(), Qt::Key_Return);
        // No events are processed between the key press and this check, so the callback has to run
        // within the key press itself.
        QCOMPARE(f.sent, QStringList{u"hi"_s});
        QCOMPARE(f.composer->field()->text(), QString());
        QVERIFY(f.edit()->hasFocus());
        QVERIFY(!f.composer->sendButton()->isEnabled());

        // Inner line breaks stay; the button sends like Enter and gives the focus back.
        f.type(u" a"_s);
        // Shift with Return breaks the line instead of sending. The field then holds a space, a, a
        // line break, b and a space; only the outer spaces are cut, which leaves a and b on two
        // lines.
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
        // Calling send directly goes past the disabled button, so the blank check has to sit in
        // send itself and not just in the button's state.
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
        // The object name is also how a composer is found from outside, so chatComposerKey has to
        // give the very name the widget carries.
        QCOMPARE(second.composer->objectName(), chatComposerKey(8));
        QCOMPARE(second.composer->field()->text(), QString());
        QCOMPARE(first.composer->field()->text(), u"Ertaga"_s);
    }

    // A new reply target takes the focus to the field; the same one again or dropping it
    // leaves the focus alone; the cancel button asks the owner to drop it.
    void replyPreviewAndFocus() {
        ComposerFixture f;
        QVERIFY(f.composer->replyPreview()->isHidden());
        // The composer has the focus once shown, so it is moved away before each step. Otherwise
        // the checks that the field takes the focus would pass without the composer doing
        // anything.
        f.elsewhere->setFocus();
        f.composer->setReplyTo(composerTestMessage(41, u"text"_s, u"Ertaga olib ketaman"_s));
        QVERIFY(f.composer->replyPreview()->isVisible());
        QCOMPARE(f.composer->replyPreview()->author(), u"Aziz Karimov"_s);
        QCOMPARE(f.composer->replyPreview()->preview(), u"Ertaga olib ketaman"_s);
        QVERIFY(f.edit()->hasFocus());

        f.elsewhere->setFocus();
        // This is a new object with the same id and text, so it must be recognised as the same
        // target by its content. The owner may hand the target over again on any state change, and
        // that must not pull the focus away from the user.
        f.composer->setReplyTo(composerTestMessage(41, u"text"_s, u"Ertaga olib ketaman"_s));
        QVERIFY(f.elsewhere->hasFocus());
        f.composer->setReplyTo(composerTestMessage(42, u"text"_s, u"Yaxshi"_s));
        QVERIFY(f.edit()->hasFocus());
        QCOMPARE(f.composer->replyPreview()->preview(), u"Yaxshi"_s);

        QTest::mouseClick(f.composer->cancelReplyButton(), Qt::LeftButton);
        // The fixture only counts the request, so the test itself plays the owner and drops the
        // target two steps later.
        QCOMPARE(f.cancels, 1);
        f.elsewhere->setFocus();
        f.composer->setReplyTo(std::nullopt);
        QVERIFY(f.composer->replyPreview()->isHidden());
        QVERIFY(f.elsewhere->hasFocus());
        // After none, even the earlier target counts as new.
        f.composer->setReplyTo(composerTestMessage(42, u"text"_s, u"Yaxshi"_s));
        // Message 42 was the last target before none. The composer must forget it when the reply
        // is dropped, or answering the same message again would leave the focus elsewhere.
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
        // The kind is stored from the author's side, so for a message that is not mine it is
        // mirrored: a partner's sale is goods coming in for the viewer.
        QTest::newRow("their sale is my income") << u"sale"_s << false << QString() << u"Kirim"_s;
        QTest::newRow("their repayment is my expense") << u"repayment"_s << false << QString() << u"Chiqim"_s;
        // The invoice id in the preview decides between the two readings of a partner's income:
        // with 88 it shows as Sotuv, and without an id as Qarz.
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
        // An empty column leaves the key out altogether, so these rows test a missing invoice and
        // not an empty one.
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
        // The callback can also be taken away later, and the button has to go with it instead of
        // staying visible with nothing to call.
        with.composer->setOnLedger({});
        QVERIFY(with.composer->ledgerButton()->isHidden());
    }

    // A change of theme refills the field while it is shown.
    void theFieldFollowsTheTheme() {
        ComposerFixture f;
        // The colour is copied before the theme changes, as there is nothing else to compare the
        // new one with.
        const std::optional<QColor> light = f.composer->field()->fillColor();
        QVERIFY(light);
        AppTheme::apply(Brightness::Dark);
        const auto restore = qScopeGuard([] { AppTheme::apply(Brightness::Light); });
        QCoreApplication::processEvents();
        // Checked by itself first: a failed QVERIFY returns, so the lines below never dereference
        // an empty optional.
        QVERIFY(f.composer->field()->fillColor());
        QVERIFY(*f.composer->field()->fillColor() != *light);
        // Being different is not enough, since the dark theme also has to give the darker fill.
        QVERIFY(f.composer->field()->fillColor()->lightness() < light->lightness());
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
        // The language is still Russian here, so a reply preview made after the change must use it
        // as well: the photo reads Фото, not Rasm.
        f.composer->setReplyTo(composerTestMessage(9, u"photo"_s, std::nullopt));
        QCOMPARE(f.composer->replyPreview()->preview(), u"Фото"_s);
    }
};

// Covers the composer and the photo flow against a real thread controller. The checks look at the
// posted request and at the thread state, which together show that an action went all the way
// round.
class ChatComposerThreadTest : public QObject {
    Q_OBJECT
private slots:
    // Wired to the thread as the page wires it: the reply target shows and goes with the send,
    // the text goes to the service with it, cancel drops it and attach asks for photos.
    void sendsInTheThreadWithTheReplyTarget() {
        AttachFixture f;
        f.rig.world->messages[1] = {chatpagestest::message(41, false, "Ertaga olib ketaman")};
        // The fixture has already loaded the thread while it was empty, so the message added to
        // the world appears only after a refresh.
        spawn(f.rig.container().notifier(shopChatThreadProvider(1)).refresh(), f.context);
        f.rig.settle();
        int sentCount = 0;
        auto* composer = new ChatComposer(
            1, chatComposerThreadArgs(f.context, f.rig.container(), 1, [&sentCount] { ++sentCount; }), f.context);
        f.context->setLayout(new QVBoxLayout);
        f.context->layout()->addWidget(composer);
        // Plays the page's part: the composer does not watch the thread itself, so each state
        // change passes the reply target on. It is declared after the fixture and so ends before
        // the composer is destroyed.
        Subscription follow = f.rig.container().listen(shopChatThreadProvider(1),
                                                       [&f, composer] { composer->setReplyTo(f.state().replyTo); });
        f.rig.settle();
        QCOMPARE(f.state().messages.size(), 1);

        f.rig.container().notifier(shopChatThreadProvider(1)).setReply(f.state().messages.first());
        f.rig.settle();
        QVERIFY(composer->replyPreview()->isVisible());
        QCOMPARE(composer->replyPreview()->preview(), u"Ertaga olib ketaman"_s);
        QTest::mouseClick(composer->cancelReplyButton(), Qt::LeftButton);
        f.rig.settle();
        // Both ends are checked, as the click has to clear the target in the thread and the
        // listener has to bring that back to the preview.
        QVERIFY(!f.state().replyTo);
        QVERIFY(composer->replyPreview()->isHidden());

        f.rig.container().notifier(shopChatThreadProvider(1)).setReply(f.state().messages.first());
        f.rig.settle();
        QTest::keyClicks(composer->field()->edit(), u"  hi  "_s);
        QTest::keyClick(composer->field()->edit(), Qt::Key_Return);
        // Checked before settling: the callback belongs to the act of sending and does not wait
        // for the service's answer.
        QCOMPARE(sentCount, 1);
        f.rig.settle();
        const Json body = Json::parse(f.rig.bodyOf("POST", chatpagestest::messagesRoute));
        QCOMPARE(QString::fromStdString(body.value("body", std::string())), u"hi"_s);
        // A missing key would read as 0 and fail, so this shows that the target's id went out as a
        // number. The target is cleared by the same send, so its id has to be taken before that.
        QCOMPARE(body.value("reply_to_id", qint64(0)), qint64(41));
        QVERIFY(!body.value("client_id", std::string()).empty());
        QVERIFY(composer->replyPreview()->isHidden());
        // The newest message comes first in the list, so the sent text stands ahead of the message
        // it answers.
        QCOMPARE(f.state().messages.first().body, std::optional<QString>(u"hi"_s));
        QVERIFY(f.state().messages.first().id > 0);

        // An empty pick is what a cancelled picker gives, so no prompt may open. The same button
        // with one photo then opens it, which shows that the first click was not simply lost.
        f.picked.clear();
        QTest::mouseClick(composer->attachButton(), Qt::LeftButton);
        f.rig.settle();
        QVERIFY(!f.prompt());
        f.picked = {f.photo};
        QTest::mouseClick(composer->attachButton(), Qt::LeftButton);
        f.rig.settle();
        QVERIFY(f.prompt());
    }

    // The picked photo goes up as one form with its caption and size, shown at once with its
    // upload's progress; a failed upload goes again with the same files under the same id.
    void attachSendsThePhotosWithTheirCaption() {
        AttachFixture f;
        // Replies are used in order: the first upload fails with 500 and the retry gets the saved
        // message with id 950.
        f.rig.service.sequence("POST", chatpagestest::messagesRoute,
                               {devserver::Reply::json(500, Json{{"message", "Server xatosi"}}),
                                devserver::Reply::json(200, Json{{"success", true},
                                                                 {"data",
                                                                  {{"id", 950},
                                                                   {"kind", "photo"},
                                                                   {"side", "mine"},
                                                                   {"body", "Yangi tovar"},
                                                                   {"created_at", "2025-03-07T10:00:00"}}}})});
        f.attach();
        ChatPromptSheet* prompt = f.prompt();
        QVERIFY(prompt);
        QVERIFY(prompt->field());
        QStringList labels;
        // The labels are collected into a list so that a failure prints what the prompt really
        // showed.
        for (const QLabel* label : prompt->findChildren<QLabel*>()) labels << label->text();
        QVERIFY2(labels.contains(u"Tanlangan rasmlar: 1"_s), qPrintable(labels.join(u" | ")));
        QCOMPARE(prompt->counter()->text(), u"0/1024"_s);
        QTest::keyClicks(prompt->field(), u"  Yangi tovar  "_s);
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        f.rig.settle();

        QString clientId;
        // The spaces around the typed caption are gone. Each photo sends its file, width and
        // height, and the 64 and 48 are the size of the image the fixture saved.
        QCOMPARE(f.lastParts(&clientId),
                 (QStringList{u"caption=Yangi tovar"_s, u"photos[]=shelf.png"_s, u"widths[]=64"_s, u"heights[]=48"_s}));
        QVERIFY(!clientId.isEmpty());
        // Shown on top while it went up, with the local file and the upload's progress.
        bool shownUploading = false;
        // By the time settle returns the upload has already failed, so the state in between can be
        // found only among the recorded ones. All the conditions must hold in one and the same
        // state.
        for (const ShopChatThreadState& s : f.states->values) {
            if (s.messages.isEmpty()) continue;
            const ChatMessage& top = s.messages.first();
            if (top.kind == u"photo" && top.sendState == ChatSendState::sending && top.retryClientId == clientId &&
                !top.attachments.isEmpty() && top.attachments.first().localPath == f.photo &&
                s.uploadProgress.contains(clientId))
                shownUploading = true;
        }
        QVERIFY(shownUploading);
        // Taken as a copy, because the retry changes the list it comes from while still needing
        // the failed message.
        const ChatMessage failed = f.state().messages.first();
        QCOMPARE(failed.sendState, ChatSendState::failed);
        // Progress is kept under the client id and has to go when the upload ends, even by
        // failing, or the message would look failed and uploading at once.
        QVERIFY(!f.state().uploadProgress.contains(clientId));

        spawn(f.rig.container().notifier(shopChatThreadProvider(1)).retry(failed), f.context);
        f.rig.settle();
        QString againId;
        QCOMPARE(f.lastParts(&againId),
                 (QStringList{u"caption=Yangi tovar"_s, u"photos[]=shelf.png"_s, u"widths[]=64"_s, u"heights[]=48"_s}));
        QCOMPARE(againId, clientId);
        // The service's id takes over the entry that was failed, still first in the list and now
        // marked as sent.
        QCOMPARE(f.state().messages.first().id, 950);
        QCOMPARE(f.state().messages.first().sendState, ChatSendState::sent);
    }

    // An empty caption sends the photos without one.
    void anEmptyCaptionSendsNone() {
        AttachFixture f;
        f.rig.service.reply(
            "POST", chatpagestest::messagesRoute,
            devserver::Reply::json(200, Json{{"success", true}, {"data", {{"id", 951}, {"kind", "photo"}}}}));
        // The same file twice is not merged: each pick sends its own file, width and height,
        // giving six parts.
        f.picked = {f.photo, f.photo};
        f.attach();
        QVERIFY(f.prompt());
        QTest::mouseClick(f.prompt()->confirmButton(), Qt::LeftButton);
        f.rig.settle();
        // There is no caption entry at all, which is different from sending one with an empty
        // value.
        QCOMPARE(f.lastParts(), (QStringList{u"photos[]=shelf.png"_s, u"widths[]=64"_s, u"heights[]=48"_s,
                                             u"photos[]=shelf.png"_s, u"widths[]=64"_s, u"heights[]=48"_s}));
    }

    // A cancelled pick asks nothing; a dismissed caption, or a page gone meanwhile, sends nothing.
    void cancellingSendsNothing() {
        AttachFixture f;
        f.picked.clear();
        f.attach();
        QVERIFY(!f.prompt());

        f.picked = {f.photo};
        f.attach();
        QVERIFY(f.prompt());
        // Dismissing ends the waiting flow without a caption. That must not be taken for an empty
        // caption, which would send the photos.
        f.rig.host->topDialog()->dismiss();
        f.rig.settle();

        f.attach();
        QVERIFY(f.prompt());
        ChatPromptSheet* prompt = f.prompt();
        // The context owns the waiting flow, while the prompt lives in the rig's dialog host and
        // outlives it. The confirm click thus reaches a prompt whose flow has no page left. The
        // fixture's context pointer must not be used after this.
        delete f.context;
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        f.rig.settle();
        // The count covers the whole test, so this one check stands for the cancelled pick, the
        // dismissed caption and the deleted page alike.
        QCOMPARE(f.rig.service.count("POST", chatpagestest::messagesRoute), 0);
        QVERIFY(f.rig.toasts().isEmpty());
    }
};

BEXLORA_TEST(ChatComposerTest)
BEXLORA_TEST(ChatComposerThreadTest)
#include "chat_composer_test.moc"
