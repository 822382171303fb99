/*
 * Compares the finished texts in Russian and Uzbek, letter for letter. The work is done while the
 * rows are built: each text is made right after its language is set, and the test function then
 * only compares two strings. A wording changed in ShopChatStrings has to be changed here as well.
 */
#include "features/shop_chat/shop_chat_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;

class ShopChatTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Building the rows switches the global language back and forth, so each test ends by setting
    // Uzbek again.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Where the value goes differs between the two languages, so each pair is checked whole.
    void texts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Takes a function and not a finished text, because make() has to run once under each
        // language. It adds two rows, such as "books ru" and "books uz", so a failure names the
        // language.
        const auto both = [](const char* name, const std::function<QString()>& make, const QString& ru,
                             const QString& uz) {
            l10n::setLanguage(u"ru");
            QTest::newRow((name + " ru"_ba).constData()) << u"ru"_s << make() << ru;
            l10n::setLanguage(u"uz");
            QTest::newRow((name + " uz"_ba).constData()) << u"uz"_s << make() << uz;
        };
        // Two different numbers, so that swapped books would show.
        both(
            "books", [] { return ShopChatStrings::shop_chat_books_line(u"5"_s, u"7"_s); }, u"У вас: 5 · У них: 7"_s,
            u"Sizda: 5 · Ularda: 7"_s);
        both(
            "items total", [] { return ShopChatStrings::shop_chat_items_total(u"3"_s); }, u"Итого: 3"_s,
            u"Jami: 3 ta"_s);
        both(
            "more items", [] { return ShopChatStrings::shop_chat_items_more_long(u"4"_s); }, u"ещё товаров: 4"_s,
            u"yana 4 ta mahsulot"_s);
        // The Uzbek ending must sit directly on the name: "Nurga", not "Nur ga".
        both(
            "tip minus", [] { return ShopChatStrings::shop_chat_tip_minus(u"Nur"_s); }, u"Вы должны Nur"_s,
            u"Siz Nurga qarz"_s);
        both(
            "tip plus", [] { return ShopChatStrings::shop_chat_tip_plus(u"Nur"_s); }, u"Nur должен вам"_s,
            u"Nur sizga qarz"_s);
        // Here the ending is expected apart from the code, unlike in the tip above.
        both(
            "currency", [] { return ShopChatStrings::shop_chat_switch_currency(u"USD"_s); }, u"Показать в USD"_s,
            u"USD ga o'tish"_s);
        both(
            "people", [] { return ShopChatStrings::shop_chat_people_count(3); }, u"3 чел."_s, u"3 kishi"_s);
        both(
            "record", [] { return ShopChatStrings::shop_chat_accept_existing_record(u"Ali"_s); },
            u"Будет связан с вашей записью «Ali»"_s, u"Sizdagi «Ali» yozuviga bog'lanadi"_s);
        // Covers a text joined from three parts, where a lost space would run the name or the role
        // into the sentence.
        both(
            "proposal", [] { return ShopChatStrings::shop_chat_direction_they_proposed(u"Nur"_s, u"X"_s); },
            u"Nur предлагает второе направление: X"_s, u"Nur ikkinchi yo'nalishni taklif qildi: X"_s);
        // The expected texts carry the default handle, so they fit a build that does not define
        // BEXLORA_SHOP_BOT_HANDLE.
        both(
            "telegram", [] { return ShopChatStrings::shop_chat_telegram_tooltip(u"Ali"_s); },
            u"Ali также подключён через Telegram (@bexlora_bot)"_s,
            u"Ali Telegram (@bexlora_bot) orqali ham ulangan"_s);
        // "A" and "B" differ so that exchanged roles would be noticed.
        both(
            "roles", [] { return ShopChatStrings::shop_chat_opening_roles(u"A"_s, u"B"_s); },
            u"Поставщик: A · Клиент: B"_s, u"Ta'minotchi: A · Mijoz: B"_s);
        // The long Uzbek text is split over several literals in the source; comparing it whole
        // checks the spaces at the joints.
        both(
            "open hint", [] { return ShopChatStrings::shop_chat_accept_shop_chat_open_hint(u"Nur"_s); },
            u"Этот магазин уже в чате с Nur. Тот чат остаётся как есть; это приглашение можно отклонить."_s,
            u"Bu do'koningiz Nur bilan allaqachon chatda. O'sha chat o'z holicha qoladi; bu taklifni rad etishingiz mumkin."_s);
        both(
            "after sale", [] { return ShopChatStrings::shop_chat_after_sale(u"9"_s); }, u"После продажи — 9"_s,
            u"Sotuvdan keyin — 9"_s);
        // The chip rows go through chipLabel(), so the state's name and its text are checked
        // together.
        both(
            "chip active", [] { return ShopChatStrings::chipLabel(u"active"_s); }, u"Чат"_s, u"Chat"_s);
        both(
            "chip invite", [] { return ShopChatStrings::chipLabel(u"available"_s); }, u"Добавить в чат"_s,
            u"Chatga ulash"_s);
        both(
            "chip sent", [] { return ShopChatStrings::chipLabel(u"invited"_s); }, u"Приглашение отправлено"_s,
            u"Taklif yuborildi"_s);
        both(
            "chip incoming", [] { return ShopChatStrings::chipLabel(u"incoming"_s); }, u"Посмотреть приглашение"_s,
            u"Taklifni ko'rish"_s);
        both(
            "chip ended", [] { return ShopChatStrings::chipLabel(u"ended"_s); }, u"История чата"_s, u"Chat tarixi"_s);
        // A state without a label gives an empty text in both languages. QCOMPARE takes a null and
        // an empty QString as equal, so the row does not tell them apart.
        both(
            "chip none", [] { return ShopChatStrings::chipLabel(u"ineligible"_s); }, QString(), QString());
    }
    // Runs once for each row. The text was made when the row was added, so the language set at
    // this point does not matter.
    void texts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BEXLORA_TEST(ShopChatTextsTest)
#include "shop_chat_texts_test.moc"
