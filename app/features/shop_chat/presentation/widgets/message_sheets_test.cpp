/*
 * Checks the message sheets on two levels. Menu entries, copy text, info rows and change lines are
 * compared as plain values, mostly from data tables whose messages and changes are parsed from
 * JSON. The sheets themselves, along with the confirm sheet, are then opened in a real window
 * through openChatSheet, clicked like a user would, and judged by the value left in the
 * OverlayDialog. Expected labels are Russian, so the language set before each case is shared state
 * that the comparisons rely on.
 */
#include "features/shop_chat/presentation/widgets/message_sheets.h"

#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "features/shop_chat/presentation/widgets/confirm_action_sheet.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Table values under names of this file's own, so no other test's declarations clash.
struct SheetsMessageCase {
    ChatMessage message;
};
// Keeps the raw JSON, so parsing happens inside the test body. Both the copy text table and the
// change table use it.
struct SheetsJsonCase {
    Json value;
};

}  // namespace

// Q_DECLARE_METATYPE specialises a Qt template and must stand in the global namespace, so the
// anonymous one is closed before it and reopened after. It lets the structs serve as column types
// for addColumn and QFETCH.
Q_DECLARE_METATYPE(SheetsMessageCase)
Q_DECLARE_METATYPE(SheetsJsonCase)

namespace {

// Every message is parsed with the same fixed moment as its second argument, so the cases don't
// pass in the time of the run.
ChatMessage sheetsMessage(const Json& o) { return ChatMessage::fromJson(o, QDateTime(QDate(2025, 3, 7), QTime(9, 0))); }

// Side, author id and is_me switch together, so a message can't be half mine. The cases below pass
// id 0 for a message that isn't stored yet.
Json sheetsText(qint64 id, bool mine, const char* body) {
    return Json{{"id", id},
                {"kind", "text"},
                {"side", mine ? "mine" : "theirs"},
                {"author", {{"id", mine ? 1 : 50}, {"name", "A"}, {"is_me", mine}}},
                {"body", body}};
}

// Keeps the order, so comparing the result catches a moved, missing or extra entry. Icons, actions
// and the danger flag are not compared through it.
QStringList sheetsLabels(const QList<MessageMenuEntry>& entries) {
    QStringList out;
    for (const MessageMenuEntry& e : entries) out << e.label;
    return out;
}

// A window with an in-window layer for a sheet.
struct SheetWindow {
    // The host has to exist before a sheet is opened, since openChatSheet returns null without
    // one. The window is shown because isVisible and visibleRegion report nothing useful for
    // children of a hidden window.
    SheetWindow(QSize size = {1024, 640}) {
        window.resize(size);
        host = new OverlayHost(&window);
        window.show();
    }
    QWidget window;
    OverlayHost* host = nullptr;
};

}  // namespace

class ShopChatMessageSheetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this before every data row, but after the _data slot, so rows must hold literal
    // texts and nothing that is looked up in the current language.
    void init() { l10n::setLanguage(u"ru"); }
    // Runs after a failed case too, so Russian doesn't leak into tests that follow in the same
    // process.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void menuEntriesByCondition_data() {
        QTest::addColumn<SheetsMessageCase>("message");
        QTest::addColumn<bool>("canWrite");
        QTest::addColumn<QStringList>("labels");
        const QStringList partnerText{u"Ответить"_s, u"Копировать"_s, u"О сообщении"_s, u"Пожаловаться"_s};
        QTest::newRow("partner's text") << SheetsMessageCase{sheetsMessage(sheetsText(5, false, "Salom"))} << true
                                        << partnerText;
        // Differs from the row above only in canWrite, and only the reply entry goes: copying,
        // info and reporting don't need a writable chat.
        QTest::newRow("read-only chat") << SheetsMessageCase{sheetsMessage(sheetsText(5, false, "Salom"))} << false
                                        << QStringList{u"Копировать"_s, u"О сообщении"_s, u"Пожаловаться"_s};
        // On my own text delete takes the place of report; the two never meet in one menu.
        QTest::newRow("my text") << SheetsMessageCase{sheetsMessage(sheetsText(5, true, "Salom"))} << true
                                 << QStringList{u"Ответить"_s, u"Копировать"_s, u"О сообщении"_s, u"Удалить"_s};
        // The kind is changed to a ledger one after parsing to show that the failed state is
        // decided first: a sale would otherwise offer copy, yet only resend and discard appear.
        ChatMessage failed = sheetsMessage(sheetsText(0, true, "Salom"));
        failed.sendState = ChatSendState::failed;
        failed.kind = u"sale"_s;
        QTest::newRow("failed") << SheetsMessageCase{failed} << true << QStringList{u"Отправить снова"_s, u"Убрать"_s};
        // Nothing qualifies here: reply, info and delete need a stored message, and copy needs a
        // body or a ledger card. An empty list is a valid answer.
        ChatMessage sending = sheetsMessage(sheetsText(0, true, ""));
        sending.sendState = ChatSendState::sending;
        QTest::newRow("still sending, no body") << SheetsMessageCase{sending} << true << QStringList{};
        // One revision is enough to add the history entry to a plain text, between info and
        // report.
        Json revised = sheetsText(5, false, "Salom");
        revised["revision_count"] = 1;
        QTest::newRow("revised text") << SheetsMessageCase{sheetsMessage(revised)} << false
                                      << QStringList{u"Копировать"_s, u"О сообщении"_s, u"История изменений"_s,
                                                     u"Пожаловаться"_s};
        // Deletion empties the body, which removes copy, and ends the active status, which removes
        // report. Reply and info stay, as the message is still stored.
        Json deleted = sheetsText(5, false, "");
        deleted["status"] = "deleted";
        QTest::newRow("partner's deleted")
            << SheetsMessageCase{sheetsMessage(deleted)} << true << QStringList{u"Ответить"_s, u"О сообщении"_s};
        // A ledger card has copy without a body and history without a revision. It is mine but has
        // no delete, which is kept for text, photos and voice notes.
        Json card{{"id", 9}, {"kind", "debt"}, {"side", "mine"}, {"amount", "50"}, {"author", {{"is_me", true}}}};
        QTest::newRow("my ledger card") << SheetsMessageCase{sheetsMessage(card)} << true
                                        << QStringList{u"Ответить"_s, u"Копировать"_s, u"О сообщении"_s,
                                                       u"История изменений"_s};
        // Stored and in a writable chat, but a service message can't be replied to and this one
        // has no body, so info alone remains.
        Json service{{"id", 4}, {"kind", "chat_started"}, {"is_service", true}, {"side", "theirs"}};
        QTest::newRow("service") << SheetsMessageCase{sheetsMessage(service)} << true << QStringList{u"О сообщении"_s};
    }
    void menuEntriesByCondition() {
        QFETCH(SheetsMessageCase, message);
        QFETCH(bool, canWrite);
        QFETCH(QStringList, labels);
        QCOMPARE(sheetsLabels(messageMenuEntries(message.message, canWrite)), labels);
    }

    void menuClosesWithTheChosenEntry() {
        SheetWindow w;
        OverlayDialog* d = openChatSheet(
            &w.window, new MessageMenuSheet(sheetsMessage(sheetsText(5, false, "x")), true), chatSheetMenuWidth);
        auto* menu = d->findChild<MessageMenuSheet*>();
        // A partner's text in a writable chat gives reply, copy, info and report. Rows follow the
        // entries' order, so index 3 below is report.
        QCOMPARE(menu->rows().size(), 4);
        QCOMPARE(d->frame()->width(), 360);
        QTest::mouseClick(menu->rows().at(3), Qt::LeftButton);
        QCOMPARE(d->resultValue().value<MessageMenuAction>(), MessageMenuAction::report);
    }

    void copyText_data() {
        QTest::addColumn<SheetsJsonCase>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << SheetsJsonCase{sheetsText(5, false, "Salom")} << u"Salom"_s;
        QTest::newRow("text without body") << SheetsJsonCase{Json{{"id", 5}, {"kind", "text"}}} << QString();
        // The sign is dropped and thousands are grouped, so -1500.5 reads 1 500.5. Without items
        // or a body the text is one line with no trailing break.
        QTest::newRow("card alone") << SheetsJsonCase{Json{{"id", 5},
                                                           {"kind", "debt"},
                                                           {"side", "mine"},
                                                           {"amount", "-1500.5"},
                                                           {"currency", {{"code", "UZS"}}}}}
                                    << u"Долг: 1 500.5 UZS"_s;
        // A partner's sale is my goods received; items as the service sent them.
        QTest::newRow("partner's sale with items")
            << SheetsJsonCase{Json{
                   {"id", 5},
                   {"kind", "sale"},
                   {"side", "theirs"},
                   {"amount", "2500"},
                   {"currency", {{"code", "UZS"}}},
                   {"body", "Tez"},
                   {"preview",
                    {{"items",
                      Json::array({{{"name", "Un"}, {"quantity", 2.5}, {"price", "1000"}, {"total", 2500}}})}}}}}
            << u"Приход: 2 500 UZS\n• Un — 2.5 × 1000 = 2500\nTez"_s;
        // An income with an invoice, seen from the other side, is named a sale. No currency is
        // given, so the expected text ends with the space that follows the amount.
        QTest::newRow("partner's income with invoice") << SheetsJsonCase{Json{{"id", 5},
                                                                              {"kind", "supplier_income"},
                                                                              {"side", "theirs"},
                                                                              {"amount", "10"},
                                                                              {"preview", {{"invoice_id", 5}}}}}
                                                       << u"Продажа: 10 "_s;
    }
    void copyText() {
        QFETCH(SheetsJsonCase, message);
        QFETCH(QString, text);
        QCOMPARE(MessageMenuSheet::copyText(sheetsMessage(message.value)), text);
    }

    void infoRows() {
        const QDateTime t(QDate(2025, 3, 7), QTime(10, 5));
        // A read time without a delivery time still yields the delivered row, as reading implies
        // delivery. Times that aren't known show a dash instead of dropping the row.
        ChatMessageInfo onlyRead;
        onlyRead.readAt = t;
        QCOMPARE(messageInfoRows(onlyRead),
                 (QList<MessageInfoRow>{{u'\xe163', u"Отправлено"_s, u"—"_s},
                                        {u'\xe5ca', u"Доставлено"_s, u"—"_s},
                                        {u'\xe877', u"Прочитано"_s, u"07.03.2025 10:05"_s}}));
        // Times are offset from 10:05 so that each row is recognisable: 60 s gives 10:06, 120 s
        // gives 10:07, and three days back gives 04.03.2025, shown without a time of day.
        ChatMessageInfo full;
        full.sentAt = t;
        full.sentBy = u"Ali"_s;
        full.deliveredAt = t.addSecs(60);
        full.readAt = t.addSecs(120);
        full.readByName = u"Aziz"_s;
        full.readByShopName = u"Baraka"_s;
        full.occurredAt = t.addDays(-3);
        const QList<MessageInfoRow> rows = messageInfoRows(full);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].value, u"Ali · 07.03.2025 10:05"_s);
        QCOMPARE(rows[1].value, u"07.03.2025 10:06"_s);
        QCOMPARE(rows[2].value, u"Aziz (Baraka) 07.03.2025 10:07"_s);
        QCOMPARE(rows[3].value, u"04.03.2025"_s);
        // The sent row is the one that needs no data, so an empty info gives exactly one row.
        QVERIFY(messageInfoRows(ChatMessageInfo{}).size() == 1);
    }

    void changeLines_data() {
        QTest::addColumn<SheetsJsonCase>("change");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("detail");  // "-": none
        // Both amounts are present, so the reason is ignored. Signs are dropped here as well: -150
        // reads 150.
        QTest::newRow("edited amounts win over the reason")
            << SheetsJsonCase{Json{{"action", "edited"},
                                   {"actor_name", "Ali"},
                                   {"actor_role", "owner"},
                                   {"before", {{"amount", "100"}}},
                                   {"after", {{"amount", "-150"}, {"reason", "xato"}}}}}
            << u"Изменено"_s << u"Ali (Владелец бизнеса)"_s << u"100 → 150"_s;
        QTest::newRow("reason") << SheetsJsonCase{Json{{"action", "cancelled"},
                                                       {"actor_name", "Vali"},
                                                       {"actor_role", "seller"},
                                                       {"after", {{"reason", "qaytdi"}}}}}
                                << u"Отменено"_s << u"Vali (Продавец)"_s << u"«qaytdi»"_s;
        // An unknown action is shown as its key, and an unknown role adds no parentheses after the
        // name.
        QTest::newRow("unknown key, no detail")
            << SheetsJsonCase{Json{{"action", "merged"}, {"actor_name", "Ali"}, {"actor_role", "bot"}}} << u"merged"_s
            << u"Ali"_s << u"-"_s;
        // An amount without its counterpart can't form "before → after", and an empty reason
        // counts as none, so no bare «» appears.
        QTest::newRow("edited without both amounts")
            << SheetsJsonCase{Json{{"action", "edited"}, {"after", {{"amount", "5"}, {"reason", ""}}}}} << u"Изменено"_s
            << QString() << u"-"_s;
    }
    void changeLines() {
        QFETCH(SheetsJsonCase, change);
        QFETCH(QString, label);
        QFETCH(QString, actor);
        QFETCH(QString, detail);
        const ChatChange c = ChatChange::fromJson(change.value);
        QCOMPARE(chatChangeLabel(c.action), label);
        QCOMPARE(chatChangeActor(c), actor);
        // The dash stands for a missing detail, which keeps it apart from a detail that is present
        // but empty.
        QCOMPARE(chatChangeDetail(c).value_or(u"-"_s), detail);
    }

    // Both sheets are built without a window or host, since only their content is checked.
    void noChangesSaysSo() {
        MessageChangesSheet empty({});
        QVERIFY(empty.emptyLabel());
        QCOMPARE(empty.emptyLabel()->text(), u"Изменений нет"_s);
        MessageChangesSheet some({ChatChange::fromJson(Json{{"action", "created"}})});
        QVERIFY(!some.emptyLabel());
    }

    // The prompt closes with the trimmed text, an empty one too; back closes with nothing.
    void promptResults() {
        SheetWindow w;
        ChatPromptOptions options{
            .title = u"T"_s, .body = u"B"_s, .confirmLabel = u"Ha"_s, .hint = u"Sabab"_s, .maxLength = 5};
        OverlayDialog* d = openChatSheet(&w.window, new ChatPromptSheet(options));
        auto* prompt = d->findChild<ChatPromptSheet*>();
        // Exactly five characters with the blanks, so the limit cuts nothing and the result shows
        // trimming alone.
        prompt->field()->setPlainText(u" ab  "_s);
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QCOMPARE(d->resultValue(), QVariant(u"ab"_s));

        d = openChatSheet(&w.window, new ChatPromptSheet(options));
        prompt = d->findChild<ChatPromptSheet*>();
        // The limit also holds for text set in one go, not just for typing: eight letters are cut
        // to the first five, and the counter shows the kept length.
        prompt->field()->setPlainText(u"abcdefgh"_s);
        QCOMPARE(prompt->field()->toPlainText(), u"abcde"_s);
        QCOMPARE(prompt->counter()->text(), u"5/5"_s);
        prompt->field()->setPlainText(u"   "_s);
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        // Validity is the real check: an invalid QVariant also converts to an empty string, so the
        // text alone couldn't tell a yes without words from going back.
        QVERIFY(d->resultValue().isValid());
        QCOMPARE(d->resultValue().toString(), QString());

        // Without a hint there is no field, so field() is null, and the secondary button falls
        // back to the "back" label because none was given.
        options.hint.reset();
        d = openChatSheet(&w.window, new ChatPromptSheet(options));
        prompt = d->findChild<ChatPromptSheet*>();
        QVERIFY(!prompt->field());
        QCOMPARE(prompt->secondaryButton()->text(), u"Назад"_s);
        QTest::mouseClick(prompt->secondaryButton(), Qt::LeftButton);
        QVERIFY(!d->resultValue().isValid());
    }

    void confirmSheetReason_data() {
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");  // "-": absent
        QTest::newRow("trimmed") << true << u"  kech  "_s << u"kech"_s;
        // Unlike the chat prompt, which returns an empty string for blanks, this sheet reports a
        // blank reason as absent.
        QTest::newRow("blanks are absent") << true << u" \n "_s << u"-"_s;
        QTest::newRow("left empty") << true << QString() << u"-"_s;
        QTest::newRow("no field") << false << QString() << u"-"_s;
    }
    void confirmSheetReason() {
        QFETCH(bool, asks);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        SheetWindow w;
        ConfirmBlock block;
        block.requiresReason = asks;
        block.confirmLabel = u"Ha"_s;
        OverlayDialog* d = openChatSheet(&w.window, new ConfirmActionSheet(block));
        auto* sheet = d->findChild<ConfirmActionSheet*>();
        QCOMPARE(sheet->reasonField() != nullptr, asks);
        // The field exists only when the block asks for a reason, so the pointer must not be used
        // in the last row.
        if (asks) sheet->reasonField()->setPlainText(typed);
        // Holds for the blank rows as well: requiresReason brings up the field but doesn't hold
        // back confirming.
        QVERIFY(sheet->confirmButton()->isEnabled());
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QCOMPARE(d->resultValue().value<ConfirmResult>().reason.value_or(u"-"_s), reason);
    }

    void confirmSheetLayout() {
        SheetWindow w;
        ConfirmBlock plain;
        // An empty cancel text still counts as a line, which is why one bullet is expected below
        // although onConfirm has no entries.
        plain.onCancel = QString();
        OverlayDialog* d = openChatSheet(&w.window, new ConfirmActionSheet(plain));
        auto* sheet = d->findChild<ConfirmActionSheet*>();
        QVERIFY(!sheet->summaryBox());
        QVERIFY(sheet->confirmHeading()->isVisible());
        QCOMPARE(sheet->findChildren<QLabel*>(u"bulletText"_s).size(), 1);  // the empty cancel line
        QTest::mouseClick(sheet->backButton(), Qt::LeftButton);
        QVERIFY(!d->resultValue().isValid());

        ConfirmBlock danger;
        danger.danger = true;
        // Only the first two cells of a summary row become labels, and an empty row adds none, so
        // two labels are left from this input.
        danger.summary = {{u"Summa"_s, u"100"_s, u"ortiqcha"_s}, {}};
        danger.onConfirm = {u"Bir"_s, u"Ikki"_s};
        d = openChatSheet(&w.window, new ConfirmActionSheet(danger));
        sheet = d->findChild<ConfirmActionSheet*>();
        const QStringList summary = overlaytest::labelTexts(sheet->summaryBox());
        QCOMPARE(summary, (QStringList{u"Summa"_s, u"100"_s}));
        // The expected text stops after the blue value, leaving the opacity of the heading's
        // colour open.
        QVERIFY(sheet->confirmHeading()->styleSheet().contains(u"rgba(%1, %2, %3"_s.arg(chatsheet::errorColor().red())
                                                                   .arg(chatsheet::errorColor().green())
                                                                   .arg(chatsheet::errorColor().blue())));
        QCOMPARE(sheet->confirmButton()->variant(), AppButton::Variant::Danger);
        // Two bullets come from onConfirm and the third is the cancel line, which appears even
        // though this block never sets onCancel.
        QCOMPARE(sheet->findChildren<QLabel*>(u"bulletText"_s).size(), 3);
    }

    // The card follows its content up to 85 % of the window, and stays 24 px off the sides.
    void sheetKeepsToTheWindow() {
        SheetWindow w({1024, 640});
        auto* tall = new QWidget;
        // Far taller than the window, so the height cap decides: 85 % of 640 is 544.
        tall->setMinimumHeight(2000);
        OverlayDialog* d = openChatSheet(&w.window, tall);
        // Lets pending layout work finish, as the frame's geometry is not settled until then.
        QCoreApplication::processEvents();
        QCOMPARE(d->frame()->height(), int(640 * 0.85));
        QCOMPARE(d->frame()->width(), 480);
        auto* small = new QWidget;
        small->setFixedHeight(100);
        // Asks for 2000 px in a 1024 px window, so the side margins decide the width: 1024 - 2 ×
        // 24 = 976.
        d = openChatSheet(&w.window, small, 2000);
        QCoreApplication::processEvents();
        // Content that fits is shown whole, never behind a scroll bar.
        QCOMPARE(small->height(), 100);
        // The widget's own height stays 100 even when a scroll area clips it, so the visible part
        // is measured too.
        QCOMPARE(small->visibleRegion().boundingRect().height(), 100);
        QCOMPARE(d->frame()->geometry().left(), 24);
        QCOMPARE(d->frame()->width(), 1024 - 48);
        d->dismiss();

        // Without a layer nothing opens and the await answers nothing.
        QWidget lone;
        QVERIFY(!openChatSheet(&lone, new QWidget));
    }
};

// The class has Q_OBJECT inside a .cpp, so its moc output must be included after the definition,
// or the build lacks its meta-object.
BEXLORA_TEST(ShopChatMessageSheetsTest)
#include "message_sheets_test.moc"
