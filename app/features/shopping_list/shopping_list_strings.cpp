/*
 * Holds the feature's texts in Russian and Uzbek and returns the one for the current language. The
 * language is read once, when an SlText is made, and pick() then chooses between two literals on
 * each call. Code that shows texts therefore makes a new SlText whenever it fills its labels, and
 * a new text needs both languages side by side.
 */
#include "features/shopping_list/shopping_list_strings.h"

#include "shared/l10n/l10n.h"

namespace shoppinglist {

// An object kept across a language change goes on answering in the old language, so it is meant
// for short use, as in the quote page's retranslate() and render().
SlText::SlText() : ru_(l10n::isRussian()) {}

// There is no third case: whenever the language is not Russian, the Uzbek text is returned.
// toString() copies the characters, so the result does not depend on the views passed in.
QString SlText::pick(QStringView ru, QStringView uz) const { return (ru_ ? ru : uz).toString(); }

QString SlText::noShopSelected() const { return pick(u"Магазин не выбран", u"Do'kon tanlanmagan"); }
// Used for a share that failed to load without a message and for a path id that is no integer, so
// the wording has to suit both.
QString SlText::listNotFound() const { return pick(u"Список покупок не найден", u"Bozorlik topilmadi"); }
QString SlText::cancel() const { return pick(u"Отмена", u"Bekor qilish"); }
QString SlText::save() const { return pick(u"Сохранить", u"Saqlash"); }
// The same in both languages, so it skips pick().
QString SlText::ok() const { return QStringLiteral("OK"); }
QString SlText::notes() const { return pick(u"Заметки", u"Eslatmalar"); }

QString SlText::createList() const { return pick(u"Создать список покупок", u"Bozorlik yaratish"); }
QString SlText::editList() const { return pick(u"Редактировать", u"Tahrirlash"); }
QString SlText::listName() const { return pick(u"Название списка покупок", u"Bozorlik nomi"); }
QString SlText::enterListName() const { return pick(u"Введите название списка покупок", u"Bozorlik nomini kiriting"); }
QString SlText::listCreated() const {
    return pick(u"Список покупок успешно создан", u"Bozorlik muvaffaqiyatli yaratildi");
}

QString SlText::addItem() const { return pick(u"Добавить товар", u"Mahsulot qo'shish"); }
// The Russian text names the product while the Uzbek one says just "change", so the Uzbek reader
// depends on the surroundings to know what is edited.
QString SlText::editItem() const { return pick(u"Редактировать товар", u"O'zgartirish"); }
QString SlText::itemName() const { return pick(u"Название товара", u"Mahsulot nomi"); }
QString SlText::quantity() const { return pick(u"Количество", u"Miqdor"); }
QString SlText::unit() const { return pick(u"Единица измерения", u"O'lchov birligi"); }
QString SlText::newUnit() const { return pick(u"Новый +", u"Yangi +"); }
// This and the next two are instructions to the user; itemName(), quantity() and unit() are the
// plain captions for the same three values.
QString SlText::enterItemName() const { return pick(u"Введите название товара", u"Mahsulot nomini kiriting"); }
QString SlText::enterQuantity() const { return pick(u"Введите количество", u"Miqdorni kiriting"); }
QString SlText::chooseUnit() const { return pick(u"Выберите единицу", u"Birlikni tanlang"); }

QString SlText::unitName() const { return pick(u"Название единицы измерения", u"O'lchov birligi nomi"); }
QString SlText::unitShortName() const { return pick(u"Краткое название", u"Qisqa nom"); }
QString SlText::unitDefault() const { return pick(u"По умолчанию", u"Standart"); }

QString SlText::infoTitle() const {
    return pick(u"Вы можете использовать это как список покупок.",
                u"Bu закупка(bozorlik) ro'yxat sifatida foydalanishiz mumkin.");
}
// Read with infoTitle() and infoClose(), this explains the cycle: enter what is running low each
// day, close the list once all goods have arrived, then start a new one. A change to one of the
// three should keep that sequence.
QString SlText::infoDaily() const {
    return pick(u"Вы ежедневно вводите оставшиеся товары/продукты",
                u"Kunlik kam qolgan mahsulot/tovarlarni kiritib borasiz");
}
QString SlText::infoClose() const {
    return pick(u"После поступления всех товаров закрываете список и создаете новый.",
                u"Barcha tovarlar kelgandan keyin ro'yxatni yopib yangi ro'yxat yaratasiz.");
}

// Uzbek uses the one word "bozorlik" here and for the list itself in createList() and listName(),
// where Russian has two different terms.
QString SlText::purchases() const { return pick(u"Покупки", u"Bozorlik"); }
QString SlText::giveQuote() const { return pick(u"Дать ценовое предложение", u"Narx taklifi berish"); }
QString SlText::price() const { return pick(u"Цена", u"Narxi"); }
QString SlText::noteHint() const { return pick(u"Можно оставить комментарий...", u"Izoh kiritishingiz mumkin..."); }
QString SlText::totalSum() const { return pick(u"Общая сумма", u"Jami summa"); }
QString SlText::sendOffer() const { return pick(u"Отправить предложение", u"Taklifni yuborish"); }
// The quote page shows this just before it closes, so it has to make sense without the form behind
// it.
QString SlText::offerSent() const {
    return pick(u"Ваше предложение успешно отправлено!", u"Taklifingiz muvaffaqiyatli yuborildi!");
}
// Longer than listNotFound() because it speaks of a link: the list may be missing or may have been
// deleted, and the text names both.
QString SlText::linkNotFound() const {
    return pick(u"Список покупок по этой ссылке не найден или был удален.",
                u"Ushbu havolaga tegishli bozorlik ro'yxati topilmadi yoki u o'chirilgan bo'lishi mumkin.");
}
// Has no leading space. The quote page adds its own, both in the price suffix and after the total.
QString SlText::currency() const { return pick(u"сум", u"so'm"); }
QString SlText::refresh() const { return pick(u"Обновить", u"Yangilash"); }
QString SlText::somethingWrong() const { return pick(u"Произошла ошибка", u"Xatolik yuz berdi"); }

QString SlText::shareTitle() const { return pick(u"Поделиться списком", u"Ro'yxatni ulashish"); }
QString SlText::selectAll() const { return pick(u"Выбрать все", u"Barchasini tanlash"); }
QString SlText::deselectAll() const { return pick(u"Снять выделение", u"Tanlovni bekor qilish"); }
QString SlText::shareHint() const {
    return pick(u"Ссылка будет скопирована — её можно отправить через любой мессенджер.",
                u"Havola nusxalanadi — uni istalgan messenjer orqali yuborishingiz mumkin.");
}
QString SlText::openInBrowser() const { return pick(u"Открыть список в браузере", u"Ro'yxatni brauzerda ochish"); }
QString SlText::copy() const { return pick(u"Копировать", u"Nusxa olish"); }
// The name comes last in Russian and first in Uzbek, so the phrase is kept whole for each language
// instead of being joined from parts.
QString SlText::viaBexlora() const { return pick(u"Через Bexlora", u"Bexlora orqali"); }
QString SlText::sentOk() const { return pick(u"Успешно отправлено", u"Muvaffaqiyatli yuborildi"); }
QString SlText::linkCopied() const { return pick(u"Ссылка скопирована", u"Havola nusxalandi"); }
// "$link" is ordinary text here and pick() does not replace it, so whoever uses the template must
// put the address in. Both languages need the same spelling of it, as one replacement has to work
// for either.
QString SlText::shareTemplate() const {
    return pick(u"Пожалуйста, уточните для меня цены на этот список.\n\nОткройте, чтобы просмотреть список:\n$link",
                u"Menga shu ro'yxatni narxlarini aniqlashtirib bering.\n\nRo'yxatni ko'rish uchun oching:\n$link");
}
// Ends with a colon and a space so that a detail can be appended directly; trimming it would run
// the two together.
QString SlText::cannotOpenLink() const { return pick(u"Не удалось открыть ссылку: ", u"Havolani ochib bo'lmadi: "); }
QString SlText::sendToWhom() const {
    return pick(u"Кому вы хотите отправить список?", u"Ro'yxatni kimga yubormoqchisiz?");
}
QString SlText::recipient() const { return pick(u"Получатель", u"Qabul qiluvchi"); }
QString SlText::choose() const { return pick(u"Выбрать", u"Tanlash"); }
QString SlText::orByPhone() const { return pick(u"Или по номеру телефона", u"Yoki telefon raqam orqali"); }
QString SlText::chooseBusiness() const { return pick(u"Выберите бизнес", u"Biznesni tanlang"); }
QString SlText::send() const { return pick(u"Отправить", u"Yuborish"); }
QString SlText::noItems() const { return pick(u"Нет товаров", u"Mahsulotlar yo'q"); }
// Concerns a phone number that matches no shop, unlike noShopSelected(), which says that no shop
// is chosen.
QString SlText::shopNotFound() const {
    return pick(u"Магазин для этого номера не найден", u"Bu raqamga mos do'kon topilmadi");
}

}  // namespace shoppinglist
