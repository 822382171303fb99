/*
 * Supplies the wording of the community's pages in two languages and two icon characters. Each
 * method hands its pair of texts to the inherited pick(), and pageL() builds the set from what
 * comL() returns. Nothing is cached here, so a page that must follow a language change asks
 * pageL() again and sets its labels anew, as CommunityPage::retranslate() does.
 */
#pragma once
// The texts and glyphs of the community's pages (the page, the businesses, the own profile,
// members and blocks), beside the chat's CommunityStrings.
#include "features/community/community_texts.h"

#include <QtCore/QString>

namespace community {

namespace pageglyphs {
// Both values lie in Unicode's private use area, so they draw as icons only in a font that assigns
// them. In an ordinary text font they give an empty box or something unrelated.
inline constexpr char16_t phone = 0xe0cd;
inline constexpr char16_t lockOpen = 0xe898;
}  // namespace pageglyphs

// Has no fields and no constructor, which keeps it an aggregate: pageL() can fill the base
// directly with braces. A constructor added here would break that line.
struct CommunityPageStrings : CommunityStrings {
    // Russian comes first and Uzbek second in each pair. Both have the same type, so a swapped
    // pair still compiles and shows only on screen.
    QString title() const { return pick(u"Сообщество", u"Hamjamiyat"); }
    QString chatTab() const { return pick(u"Чат", u"Suhbat"); }
    QString shopsTab() const { return pick(u"Магазины", u"Do'konlar"); }
    QString blockedUsers() const { return pick(u"Заблокированные пользователи", u"Bloklangan foydalanuvchilar"); }

    QString intro() const {
        return pick(u"Находите компании рядом и связывайтесь с ними.",
                    u"Yaqin atrofdagi bizneslarni toping va bog‘laning.");
    }
    QString myProfile() const { return pick(u"Профиль моего бизнеса", u"Biznesimni ko‘rsatish"); }
    QString activity() const { return pick(u"Вид деятельности", u"Faoliyat turi"); }
    QString allActivities() const { return pick(u"Все виды деятельности", u"Barcha faoliyat turlari"); }
    QString newest() const { return pick(u"Недавно добавленные", u"Yangi qo‘shilganlar"); }
    QString nearest() const { return pick(u"Ближайшие", u"Eng yaqin"); }
    QString locationNote() const {
        return pick(u"Укажите местоположение в настройках бизнеса для поиска по расстоянию и публикации.",
                    u"Masofa bo‘yicha izlash va biznesni ko‘rsatish uchun biznes sozlamalarida joylashuvni belgilang.");
    }
    QString myBusinesses() const { return pick(u"Мои бизнесы", u"Mening bizneslarim"); }
    // Only the label: the directory puts a colon and the value after it, as in "Расстояние (км):
    // 20 km".
    QString distance() const { return pick(u"Расстояние (км)", u"Masofa (km)"); }
    QString loadFailed() const {
        return pick(u"Не удалось загрузить данные. Повторите попытку.", u"Ma’lumot yuklanmadi. Qayta urinib ko‘ring.");
    }
    QString retryShort() const { return pick(u"Повторить", u"Qayta urinish"); }
    QString noBusinesses() const { return pick(u"Подходящих компаний пока нет.", u"Hozircha mos bizneslar yo‘q."); }
    QString call() const { return pick(u"Позвонить", u"Qo‘ng‘iroq qilish"); }
    QString showMore() const { return pick(u"Показать ещё", u"Yana ko‘rsatish"); }
    QString saved() const { return pick(u"Сохранено", u"Saqlandi"); }

    QString profileNote() const {
        // The adjacent literals are joined into one string per language, so the space at the end
        // of a piece is what separates the words across the break. The comma between the two
        // languages must stay.
        return pick(
            u"Только данные этой формы будут видны другим пользователям Bexlora. Местоположение бизнеса "
            u"используется для расчёта расстояния. Профиль можно скрыть или удалить в любое время.",
            u"Faqat shu shakldagi ma’lumotlar boshqa Bexlora foydalanuvchilariga ko‘rinadi. Biznes joylashuvi "
            u"masofani hisoblash uchun ishlatiladi. Istalgan payt yashirishingiz yoki o‘chirishingiz mumkin.");
    }
    QString businessName() const { return pick(u"Название бизнеса", u"Biznes nomi"); }
    QString about() const { return pick(u"О бизнесе", u"Biznes haqida"); }
    QString contactPhone() const { return pick(u"Телефон для связи (необязательно)", u"Aloqa raqami (ixtiyoriy)"); }
    QString address() const { return pick(u"Адрес (необязательно)", u"Manzil (ixtiyoriy)"); }
    QString published() const { return pick(u"Показывать в сообществе", u"Hamjamiyatda ko‘rsatish"); }
    QString save() const { return pick(u"Сохранить", u"Saqlash"); }
    QString deleteProfile() const { return pick(u"Удалить профиль", u"Profilni o‘chirish"); }
    QString deleteQuestion() const {
        return pick(u"Удалить профиль бизнеса из сообщества?", u"Biznes profilingiz hamjamiyatdan o‘chirilsinmi?");
    }
    QString required() const { return pick(u"Заполните это поле", u"Bu maydonni to‘ldiring"); }
    QString saveFailed() const {
        return pick(u"Не удалось сохранить изменения. Повторите попытку.",
                    u"O‘zgarishlar saqlanmadi. Qayta urinib ko‘ring.");
    }

    QString memberTitle() const { return pick(u"Профиль", u"Profil"); }
    QString unblock() const { return pick(u"Разблокировать", u"Blokdan chiqarish"); }
    // Also a label without its value; the member page shows it as "Лимит бизнесов: 3".
    QString businessLimit() const { return pick(u"Лимит бизнесов", u"Bizneslar soni"); }
    QString noBusinessData() const {
        return pick(u"Этот пользователь не открыл данные о бизнесе в сообществе.",
                    u"Bu foydalanuvchi hamjamiyatda biznes ma'lumotlarini ochmagan.");
    }
    // The toast after a successful unblock, used by the member page and the list of blocked users
    // alike. The button's own label is unblock().
    QString unblocked() const { return pick(u"Блокировка снята", u"Blok olib tashlandi"); }
    QString nobodyBlocked() const { return pick(u"Вы никого не заблокировали.", u"Siz hech kimni bloklamagansiz."); }
};

// Returns a fresh value on each call, so a caller may keep it for one round of setting texts, but
// not across a language change.
inline CommunityPageStrings pageL() { return CommunityPageStrings{comL()}; }

}  // namespace community
