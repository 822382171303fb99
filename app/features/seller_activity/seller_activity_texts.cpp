/*
 * Supplies the wording of the seller-activity screens, picking Russian or Uzbek when a function is
 * called. No result is cached, so a widget that keeps a text must fetch it again after a language
 * change, as the push tile does for its title and subtitle.
 */
#include "features/seller_activity/seller_activity_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace seller_activity::texts {

// The Russian text comes first and the Uzbek second, here and in the other calls. Both are plain
// literals of the same kind, so swapped arguments would still compile.
QString pageTitle() { return l10n::tr(u"Действия продавцов", u"Sotuvchilar amallari"); }
QString ownerOnly() {
    return l10n::tr(u"Этот раздел доступен только владельцу магазина.", u"Bu bo'lim faqat do'kon egasi uchun.");
}
QString comingSoon() {
    return l10n::tr(u"Эта возможность скоро заработает.", u"Bu imkoniyat tez orada ishga tushadi.");
}
QString loadFailed() { return l10n::tr(u"Не удалось загрузить данные", u"Ma'lumotni yuklab bo'lmadi"); }
QString retry() { return l10n::tr(u"Попробовать снова", u"Qayta urinish"); }
QString groupTitle() {
    return l10n::tr(u"Действия продавцов — Telegram-группа", u"Sotuvchilar amallari — Telegram guruh");
}
QString refresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
QString description(const QString& botUsername) {
    // The at sign is added only when it is not there: "shop_bot" and "@shop_bot" both give
    // "@shop_bot". An empty name would leave a lone "@".
    const QString bot = botUsername.startsWith(u'@') ? botUsername : u"@"_s + botUsername;
    // The bot's name falls in the middle of the sentence, so the language is chosen by hand and
    // each branch joins its own two halves. The spaces around the name belong to the literals.
    return l10n::isRussian()
               ? u"Когда продавцы записывают долг, оплату, продажу, приход, кассу или изменения склада, "_s + bot +
                     u" пишет об этом в эту группу."_s
               : u"Sotuvchilaringiz qarz, to'lov, sotuv, kirim, kassa yoki ombor amalini yozsa, "_s + bot +
                     u" shu guruhga xabar yuboradi."_s;
}
QString linkedGroup() { return l10n::tr(u"Подключённая группа", u"Ulangan guruh"); }
QString groupUnlinked() { return l10n::tr(u"Группа отключена", u"Guruh uzilgan"); }
QString groupNotLinked() { return l10n::tr(u"Группа не подключена", u"Guruh ulanmagan"); }
QString botRemovedNote() {
    return l10n::tr(u"Бота удалили из группы или у него нет права писать. Подключите группу заново.",
                    u"Bot guruhdan chiqarilgan yoki yozish huquqi yo'q. Guruhni qayta ulang.");
}
QString connectGroup() { return l10n::tr(u"Подключить Telegram-группу", u"Telegram guruhni ulash"); }
QString connectOtherGroup() { return l10n::tr(u"Подключить другую группу", u"Boshqa guruhga ulash"); }
QString unlinkGroup() { return l10n::tr(u"Отключить группу", u"Guruhni uzish"); }
// The question also names the consequence, so the user learns before confirming that messages to
// the group will stop.
QString unlinkQuestion() {
    return l10n::tr(u"Отключить группу? Действия продавцов больше не будут туда отправляться.",
                    u"Guruh uzilsinmi? Sotuvchilar amallari endi u yerga yuborilmaydi.");
}
QString hint() {
    // Two separately translated sentences are joined with one space, so neither literal needs a
    // space at its edge.
    return l10n::tr(u"Нажмите кнопку и выберите группу в Telegram — бот добавится и сообщит, что группа подключена.",
                    u"Tugmani bosing, Telegramda guruhni tanlang — bot guruhga qo'shiladi va ulanganini yozadi.") +
           u' ' +
           l10n::tr(u"Выбрав группу, вернитесь на эту страницу — статус обновится.",
                    u"Guruhni tanlagach shu sahifaga qayting — holat yangilanadi.");
}
QString telegramNotOpened() {
    return l10n::tr(u"Не удалось открыть Telegram. Попробуйте ещё раз.", u"Telegram ochilmadi. Qayta urinib ko'ring.");
}
// The push tile shows this after any failed save, and its test compares the Uzbek wording exactly.
QString somethingWentWrong() { return l10n::tr(u"Что-то пошло не так", u"Nimadir xato ketdi"); }
QString pushSubtitle() {
    return l10n::tr(u"Уведомление, когда продавец записывает долг, оплату, продажу, приход или кассу",
                    u"Sotuvchi qarz, to'lov, sotuv, kirim yoki kassa yozganda bildirishnoma");
}

}  // namespace seller_activity::texts
