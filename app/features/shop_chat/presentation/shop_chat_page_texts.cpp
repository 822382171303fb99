/*
 * Supplies the user-visible words of the chat, each function passing its Russian and Uzbek wording
 * to l10n::tr and keeping nothing itself. The functions are called whenever a text is needed, as
 * the message delegate does on every paint, so no wording is stored here between calls. Most are
 * fixed phrases; inviteMessage fills in a name and kindLabel chooses by a kind string.
 */
#include "features/shop_chat/presentation/shop_chat_page_texts.h"

#include "shared/l10n/l10n.h"

namespace shop_chat_page_texts {

QString chatsTitle() { return l10n::tr(u"Чаты", u"Chatlar"); }
QString invitations() { return l10n::tr(u"Приглашения", u"Takliflar"); }
QString noChats() { return l10n::tr(u"Чатов пока нет", u"Hozircha chatlar yo'q"); }
QString noChatsHint() {
    return l10n::tr(u"Начните чат со страницы клиента или поставщика",
                    u"Chatni mijoz yoki ta'minotchi sahifasidan boshlang");
}
QString pickChat() { return l10n::tr(u"Выберите чат", u"Chatni tanlang"); }
QString messagePlaceholder() { return l10n::tr(u"Сообщение", u"Xabar"); }
QString send() { return l10n::tr(u"Отправить", u"Yuborish"); }
QString sending() { return l10n::tr(u"Отправляется…", u"Yuborilmoqda…"); }
// The message delegate joins this with retry() around a middle dot to form the line under a failed
// message, so both must read well side by side.
QString notSent() { return l10n::tr(u"Не отправлено", u"Yuborilmadi"); }
QString retry() { return l10n::tr(u"Повторить", u"Qayta yuborish"); }
QString chatEnded() { return l10n::tr(u"Чат завершён", u"Chat yakunlangan"); }
QString noMessages() { return l10n::tr(u"Сообщений пока нет", u"Hozircha xabarlar yo'q"); }
QString reconnecting() { return l10n::tr(u"Восстанавливаем соединение…", u"Aloqa tiklanmoqda…"); }
QString invitationsTitle() { return l10n::tr(u"Приглашения в чат", u"Chatga takliflar"); }
QString noInvitations() { return l10n::tr(u"Приглашений нет", u"Takliflar yo'q"); }
QString accept() { return l10n::tr(u"Принять", u"Qabul qilish"); }
QString decline() { return l10n::tr(u"Отклонить", u"Rad etish"); }
QString back() { return l10n::tr(u"Назад", u"Orqaga"); }
QString mutedTip() { return l10n::tr(u"Уведомления выключены", u"Bildirishnomalar o'chirilgan"); }

QString inviteTitle() { return l10n::tr(u"Пригласить в чат?", u"Chatga taklif qilinsinmi?"); }
// An empty name switches to a sentence about the shop in general, since filling %1 with nothing
// would leave it without a subject. With the name "Bir" the Uzbek text becomes "Bir chatga taklif
// oladi". A translation must keep its %1, or the name is lost.
QString inviteMessage(const QString& name) {
    return name.isEmpty() ? l10n::tr(u"Магазин получит приглашение в чат", u"Do'kon chatga taklif oladi")
                          : l10n::tr(u"%1 получит приглашение в чат", u"%1 chatga taklif oladi").arg(name);
}
QString inviteConfirm() { return l10n::tr(u"Пригласить", u"Taklif qilish"); }
QString inviteSent() { return l10n::tr(u"Приглашение отправлено", u"Taklif yuborildi"); }
QString openRecord() { return l10n::tr(u"Открыть карточку", u"Kartani ochish"); }
QString deletedMessage() { return l10n::tr(u"Сообщение удалено", u"Xabar o'chirildi"); }

// The kinds are compared exactly, including case, so "Sale" is not "sale". An empty or unknown
// kind falls through to the general word for a message, which means a new kind still shows
// something readable until it gets its own line here.
QString kindLabel(const QString& kind) {
    if (kind == u"sale") return l10n::tr(u"Продажа", u"Sotuv");
    if (kind == u"debt") return l10n::tr(u"Долг", u"Qarz");
    if (kind == u"repayment") return l10n::tr(u"Погашение", u"To'lov");
    if (kind == u"supplier_income") return l10n::tr(u"Приход", u"Kirim");
    if (kind == u"supplier_expense") return l10n::tr(u"Расход", u"Chiqim");
    if (kind == u"return") return l10n::tr(u"Возврат", u"Qaytarish");
    if (kind == u"refund") return l10n::tr(u"Возврат денег", u"Pul qaytarish");
    if (kind == u"photo") return l10n::tr(u"Фото", u"Rasm");
    if (kind == u"voice") return l10n::tr(u"Голосовое сообщение", u"Ovozli xabar");
    if (kind == u"chat_started") return l10n::tr(u"Чат начат", u"Chat boshlandi");
    if (kind == u"chat_ended") return l10n::tr(u"Чат завершён", u"Chat yakunlangan");
    if (kind == u"direction_proposed")
        return l10n::tr(u"Предложено второе направление", u"Ikkinchi yo'nalish taklif qilindi");
    if (kind == u"direction_declined")
        return l10n::tr(u"Второе направление отклонено", u"Ikkinchi yo'nalish rad etildi");
    if (kind == u"opening_balance") return l10n::tr(u"Начальный баланс", u"Boshlang'ich balans");
    return l10n::tr(u"Сообщение", u"Xabar");
}

}  // namespace shop_chat_page_texts
