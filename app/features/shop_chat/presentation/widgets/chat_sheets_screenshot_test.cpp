// Every chat sheet at the smallest and a wide window, in both languages and both themes: nothing
// is cut off or squeezed (build/screenshots/shop_chat_sheet_*.png).
#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "features/shop_chat/presentation/widgets/confirm_action_sheet.h"
#include "features/shop_chat/presentation/widgets/message_sheets.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

#include <functional>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Both variants ask for a reason, so the reason field appears in each picture. The danger flag
// changes the title, the confirm label and the block's own flag; the long customer name and the
// full sentences give wrapping something to do.
ConfirmBlock sheetShotBlock(bool danger) {
    ConfirmBlock b;
    b.title = danger ? u"Yozuvni bekor qilasizmi?"_s : u"Sotuvni daftaringizga yozasizmi?"_s;
    b.summary = {{u"Mijoz"_s, u"Nur Ulgurji Savdo Markazi Chilonzor filiali"_s},
                 {u"Summa"_s, u"1 250 000 UZS"_s},
                 {u"Sana"_s, u"07.03.2025"_s}};
    b.onConfirm = {u"Sotuv sizning daftaringizga ham yoziladi va ikkala tomonda bir xil ko'rinadi"_s,
                   u"Mijozning qarzi 1 250 000 UZS ga oshadi"_s};
    b.onCancel = u"Hech narsa o'zgarmaydi, keyinroq qaror qilishingiz mumkin"_s;
    b.confirmLabel = danger ? u"Bekor qilish"_s : u"Tasdiqlash"_s;
    b.danger = danger;
    b.requiresReason = true;
    return b;
}

// The message is built through fromJson, so the menu receives what the parser yields and not
// fields set by hand.
ChatMessage sheetShotMessage() {
    return ChatMessage::fromJson(Json{{"id", 5},
                                      {"kind", "text"},
                                      {"side", "theirs"},
                                      {"body", "Salom"},
                                      {"revision_count", 2},
                                      {"author", {{"id", 50}, {"name", "Aziz"}}}},
                                 QDateTime(QDate(2025, 3, 7), QTime(9, 0)));
}

// The entries differ in what they carry: a creation with a role, an edit with an amount going from
// 100000 to 150000, a cancellation with a long reason but no role, and a match with neither role
// nor time. The list is therefore laid out with absent parts as well as full ones.
QList<ChatChange> sheetShotChanges() {
    QList<ChatChange> out;
    out << ChatChange::fromJson(Json{{"action", "created"},
                                     {"actor_name", "Aziz Karimov"},
                                     {"actor_role", "owner"},
                                     {"created_at", "2025-03-07T09:30:00"}});
    out << ChatChange::fromJson(Json{{"action", "edited"},
                                     {"actor_name", "Dilnoza Rahimova"},
                                     {"actor_role", "seller"},
                                     {"before", {{"amount", "100000"}}},
                                     {"after", {{"amount", "150000"}}},
                                     {"created_at", "2025-03-07T10:30:00"}});
    out << ChatChange::fromJson(Json{{"action", "cancelled"},
                                     {"actor_name", "Aziz Karimov"},
                                     {"after", {{"reason", "Mijoz mahsulotni qaytardi, pul to'liq qaytarildi"}}},
                                     {"created_at", "2025-03-08T08:00:00"}});
    out << ChatChange::fromJson(Json{{"action", "books_matched"}, {"actor_name", "Tizim"}});
    return out;
}

// All times derive from one base of 09:30 on 7 March: delivery is at 09:30:30, reading at 09:40,
// and the event itself on 5 March. Names are filled in for sender, reader and the reader's shop,
// which gives the sheet long rows to fit.
ChatMessageInfo sheetShotInfo() {
    ChatMessageInfo i;
    const QDateTime t(QDate(2025, 3, 7), QTime(9, 30));
    i.sentAt = t;
    i.sentBy = u"Aziz Karimov"_s;
    i.deliveredAt = t.addSecs(30);
    i.readAt = t.addSecs(600);
    i.readByName = u"Dilnoza"_s;
    i.readByShopName = u"Baraka Savdo"_s;
    i.occurredAt = t.addDays(-2);
    return i;
}

}  // namespace

// Opens each sheet in turn over a real overlay host, measures its text and buttons, and saves a
// picture. The class is defined in a source file, so the moc include at the end must stay for
// Q_OBJECT to work.
class ShopChatSheetsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The rows supply the window size and language that the test fetches under the names "window"
    // and "language".
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        // Language and theme are global to the process. The guard puts them back even when a check
        // returns early, so later tests do not inherit dark colours or another language.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        // Problems are gathered over both themes and all sheets and checked once at the end, so a
        // single run lists every misfit of the row.
        QStringList problems;
        for (const bool dark : {false, true}) {
            AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
            // Each theme gets its own window, built after the theme is applied, so no widget
            // carries styling over from the previous pass.
            QWidget w;
            w.setFixedSize(window);
            // The host must exist before the first sheet, because openChatSheet() looks it up from
            // the window and returns null without one. The window owns it.
            new OverlayHost(&w);
            w.show();
            // For a window 800 wide in "uz" on dark this gives 800_uz_dark, so the menu's picture
            // is named shop_chat_sheet_menu_800_uz_dark.
            const QString suffix = u"%1_%2%3"_s.arg(window.width()).arg(language).arg(dark ? u"_dark"_s : QString());
            // A failed QVERIFY in here returns from the lambda only: the test counts as failed,
            // yet the remaining sheets are still opened.
            const auto shoot = [&](const QString& name, QWidget* sheet, int width) {
                OverlayDialog* d = openChatSheet(&w, sheet, width);
                QVERIFY(d);
                // Pending layout and paint events have to run first, or the checks would measure
                // widgets that do not have their final size.
                QCoreApplication::processEvents();
                problems << testkit::textFitProblems(d) << testkit::squeezedButtons(d);
                QVERIFY(!testkit::saveScreenshot(&w, u"shop_chat_sheet_"_s + name + u'_' + suffix).isEmpty());
                // The sheet is closed and its events are run before the next one opens, so the
                // pictures do not show sheets stacked on each other.
                d->dismiss();
                QCoreApplication::processEvents();
            };
            auto* confirm = new ConfirmActionSheet(sheetShotBlock(false));
            // This sheet is shot with a reason typed in and the danger variant with the field
            // empty, which covers both states of the field.
            confirm->reasonField()->setPlainText(u"Kech keldi"_s);
            shoot(u"confirm"_s, confirm, chatSheetDefaultWidth);
            shoot(u"confirm_danger"_s, new ConfirmActionSheet(sheetShotBlock(true)), chatSheetDefaultWidth);
            shoot(u"menu"_s, new MessageMenuSheet(sheetShotMessage(), true), chatSheetMenuWidth);
            shoot(u"info"_s, new MessageInfoSheet(sheetShotInfo()), chatSheetDefaultWidth);
            shoot(u"changes"_s, new MessageChangesSheet(sheetShotChanges()), chatSheetDefaultWidth);
            // The texts are looked up after setLanguage(), so they come in the language of the
            // row.
            ChatPromptOptions report{.title = l10n::tr(u"Пожаловаться на сообщение", u"Xabar ustidan shikoyat"),
                                     .body = l10n::tr(u"Жалобу рассмотрит служба поддержки.",
                                                      u"Shikoyatni qo'llab-quvvatlash xizmati ko'rib chiqadi."),
                                     .confirmLabel = l10n::tr(u"Пожаловаться", u"Shikoyat qilish"),
                                     .danger = true,
                                     .hint = l10n::tr(u"Причина", u"Sabab"),
                                     .maxLength = chatReportMaxLength};
            shoot(u"prompt"_s, new ChatPromptSheet(report), chatSheetDefaultWidth);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ShopChatSheetsScreenshotTest)
#include "chat_sheets_screenshot_test.moc"
