/*
 * Makes each chat text at the moment it is asked for, in the language then set, so a text made
 * earlier does not follow a later switch. Every pair gives l10n::tr() the Russian first and the
 * Uzbek second. Where a value stands at the start or end in both languages it is simply joined on;
 * where its place differs or lies inside the sentence the text has a numbered placeholder.
 * Amounts, roles and names arrive as finished strings and go in unchanged.
 */
#include "features/shop_chat/shop_chat_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

#ifndef BEXLORA_SHOP_BOT_HANDLE
// The build may define its own handle. It must be a quoted string, because telegramBotHandle()
// puts it into QStringLiteral.
#define BEXLORA_SHOP_BOT_HANDLE "@bexlora_bot"
#endif

// Asks l10n each time and keeps no copy, so it cannot fall out of step with the texts below.
bool ShopChatStrings::isRussian() { return l10n::isRussian(); }

// The prefix carries its own dash and closing space, so the caller passes the bare value: "9"
// gives "После продажи — 9".
QString ShopChatStrings::shop_chat_after_sale(const QString& s) {
    return l10n::tr(u"После продажи — ", u"Sotuvdan keyin — ") + s;
}
QString ShopChatStrings::shop_chat_after_purchase(const QString& s) {
    return l10n::tr(u"После покупки — ", u"Xariddan keyin — ") + s;
}
QString ShopChatStrings::shop_chat_after_record(const QString& s) {
    return l10n::tr(u"После этого — ", u"Shundan keyin — ") + s;
}
QString ShopChatStrings::shop_chat_date_label(const QString& s) { return l10n::tr(u"Дата: ", u"Sana: ") + s; }

// One arg() call with both values fills the places in a single pass. Two chained calls would
// search the first value too, and a "%2" inside it would be replaced.
QString ShopChatStrings::shop_chat_books_line(const QString& mine, const QString& theirs) {
    return l10n::tr(u"У вас: %1 · У них: %2", u"Sizda: %1 · Ularda: %2").arg(mine, theirs);
}

// The Uzbek puts the counting word "ta" after the number and the Russian has none, hence the
// placeholder: "3" gives "Итого: 3" and "Jami: 3 ta".
QString ShopChatStrings::shop_chat_items_total(const QString& n) {
    return l10n::tr(u"Итого: %1", u"Jami: %1 ta").arg(n);
}
QString ShopChatStrings::shop_chat_items_more_long(const QString& n) {
    return l10n::tr(u"ещё товаров: %1", u"yana %1 ta mahsulot").arg(n);
}

// The name is free text, so it is filled in together with the handle in one arg() call and a
// percent sign in it does no harm.
QString ShopChatStrings::shop_chat_telegram_tooltip(const QString& name) {
    return l10n::tr(u"%1 также подключён через Telegram (%2)", u"%1 Telegram (%2) orqali ham ulangan")
        .arg(name, telegramBotHandle());
}

// Unlike the item counts this takes a number and formats it here, without group separators.
QString ShopChatStrings::shop_chat_people_count(int n) { return QString::number(n) + l10n::tr(u" чел.", u" kishi"); }

QString ShopChatStrings::shop_chat_tip_plus(const QString& name) {
    return name + l10n::tr(u" должен вам", u" sizga qarz");
}
// The Uzbek ending "ga" is attached to the name, so there must be no space after the placeholder:
// "Nur" gives "Siz Nurga qarz". In the opposite tip the name leads in both languages and is joined
// on.
QString ShopChatStrings::shop_chat_tip_minus(const QString& name) {
    return l10n::tr(u"Вы должны %1", u"Siz %1ga qarz").arg(name);
}

// Here "ga" stands apart from the code, as in "USD ga o'tish".
QString ShopChatStrings::shop_chat_switch_currency(const QString& code) {
    return l10n::tr(u"Показать в %1", u"%1 ga o'tish").arg(code);
}

// The name opens and the role closes the sentence in both languages, so only the middle is
// translated. Its outer spaces are what keeps the three parts apart.
QString ShopChatStrings::shop_chat_direction_they_proposed(const QString& name, const QString& role) {
    return name + l10n::tr(u" предлагает второе направление: ", u" ikkinchi yo'nalishni taklif qildi: ") + role;
}
QString ShopChatStrings::shop_chat_direction_you_proposed(const QString& role) {
    return l10n::tr(u"Вы предложили второе направление: ", u"Siz ikkinchi yo'nalishni taklif qildingiz: ") + role;
}
QString ShopChatStrings::shop_chat_direction_declined(const QString& role) {
    return l10n::tr(u"Второе направление отклонено: ", u"Ikkinchi yo'nalish rad etildi: ") + role;
}

QString ShopChatStrings::shop_chat_accept_basis_mine(const QString& figures) {
    return l10n::tr(u"Верна моя: ", u"Meniki to'g'ri: ") + figures;
}
QString ShopChatStrings::shop_chat_accept_basis_theirs(const QString& figures) {
    return l10n::tr(u"Верна их: ", u"Ularniki to'g'ri: ") + figures;
}
QString ShopChatStrings::shop_chat_accept_gap(const QString& amount) {
    return l10n::tr(u"Разница: ", u"Farq: ") + amount;
}

QString ShopChatStrings::shop_chat_accept_existing_record(const QString& name) {
    return l10n::tr(u"Будет связан с вашей записью «%1»", u"Sizdagi «%1» yozuviga bog'lanadi").arg(name);
}

// The neighbouring Uzbek literals are joined into one string before tr() gets them, so the space
// at the end of each broken piece is needed to keep the words apart.
QString ShopChatStrings::shop_chat_accept_shop_chat_open_hint(const QString& host) {
    return l10n::tr(u"Этот магазин уже в чате с %1. Тот чат остаётся как есть; это приглашение можно отклонить.",
                    u"Bu do'koningiz %1 bilan allaqachon chatda. O'sha chat o'z holicha qoladi; bu taklifni rad "
                    u"etishingiz mumkin.")
        .arg(host);
}

QString ShopChatStrings::shop_chat_invitation_from(const QString& host) {
    return host + l10n::tr(u" приглашает вас в чат", u" sizni chatga taklif qildi");
}

// Says whose book received the entry; the amount follows as given, with any sign or currency
// already in it.
QString ShopChatStrings::shop_chat_opening_adjusted_mine(const QString& amount) {
    return l10n::tr(u"В вашу книгу добавлена запись-выравнивание: ",
                    u"Daftaringizga tenglashtirish yozuvi qo'shildi: ") +
           amount;
}
QString ShopChatStrings::shop_chat_opening_adjusted_theirs(const QString& amount) {
    return l10n::tr(u"В их книгу добавлена запись-выравнивание: ",
                    u"Ularning daftariga tenglashtirish yozuvi qo'shildi: ") +
           amount;
}

// The supplier comes first in both languages. Both parameters are plain strings, so swapped
// arguments would compile and reverse the roles.
QString ShopChatStrings::shop_chat_opening_roles(const QString& supplier, const QString& client) {
    return l10n::tr(u"Поставщик: %1 · Клиент: %2", u"Ta'minotchi: %1 · Mijoz: %2").arg(supplier, client);
}

QString ShopChatStrings::chatStarted() { return l10n::tr(u"Чат начат", u"Chat boshlandi"); }
QString ShopChatStrings::messageChanged() {
    return l10n::tr(u"Сообщение изменилось. Посмотрите новое состояние.",
                    u"Bu xabar o'zgardi. Yangi holatini ko'ring.");
}
// ShopChatNavigator::openForm() shows this as its error toast, and the routes test compares the
// Russian wording letter for letter.
QString ShopChatStrings::supplierRefusesEntries() {
    return l10n::tr(u"Этот поставщик не принимает от вас такие записи",
                    u"Bu ta'minotchi sizdan bunday yozuvni qabul qilmaydi");
}

QString ShopChatStrings::chipChat() { return l10n::tr(u"Чат", u"Chat"); }
QString ShopChatStrings::chipInvite() { return l10n::tr(u"Добавить в чат", u"Chatga ulash"); }
QString ShopChatStrings::chipInvited() { return l10n::tr(u"Приглашение отправлено", u"Taklif yuborildi"); }
QString ShopChatStrings::chipViewInvitation() { return l10n::tr(u"Посмотреть приглашение", u"Taklifni ko'rish"); }
QString ShopChatStrings::chipHistory() { return l10n::tr(u"История чата", u"Chat tarixi"); }

// The comparison is exact and minds the case, so "Active" would get no label. A new state needs
// its own line here, or its chip text comes out empty.
QString ShopChatStrings::chipLabel(const QString& state) {
    if (state == u"active") return chipChat();
    if (state == u"available") return chipInvite();
    if (state == u"invited") return chipInvited();
    if (state == u"incoming") return chipViewInvitation();
    if (state == u"ended") return chipHistory();
    return {};
}

// The literal is built in at compile time, so another handle takes a rebuild.
QString ShopChatStrings::telegramBotHandle() { return QStringLiteral(BEXLORA_SHOP_BOT_HANDLE); }
