/*
 * Resolves each text by handing l10n::tr() a pair, Russian first and Uzbek second, at the moment
 * of the call. Nothing is cached, so a widget that keeps a returned string must ask again after
 * the language changes. Texts with a number or an amount pick the language first and fill %1
 * afterwards, so both halves of such a pair need the placeholder. reason() and reportReason() turn
 * the service's keys into these texts and give an empty string for a key they don't list.
 */
#include "features/engagement/ugc/ugc_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace ugc {

QString UgcText::programTitle() const { return l10n::tr(u"Программа амбассадоров", u"Ambassador dasturi"); }
QString UgcText::newVideoTab() const { return l10n::tr(u"Новое видео", u"Yangi video"); }
QString UgcText::mySubmissions() const { return l10n::tr(u"Ваши видео", u"Sizning videolaringiz"); }
QString UgcText::showcaseTab() const { return l10n::tr(u"Другие", u"Boshqalar"); }
QString UgcText::programSubtitle() const {
    return l10n::tr(u"Поделитесь коротким видео и получите бонус на баланс",
                    u"Qisqa video ulashing, balansingizga mukofot oling");
}
// The 2x is part of the wording here, in shareApproved() and in shareDoubleCta(). Another bonus
// means editing all three, in both languages.
QString UgcText::shareBonusBadge() const { return l10n::tr(u"+2x за сторис", u"+2x story bonus"); }
QString UgcText::chooserTitle() const { return l10n::tr(u"В каком стиле снимете?", u"Qaysi uslubda yozasiz?"); }
QString UgcText::selectToContinue() const {
    return l10n::tr(u"Выберите стиль, чтобы продолжить", u"Davom etish uchun uslubni tanlang");
}
QString UgcText::pickVideo() const { return l10n::tr(u"Выбрать видео", u"Video tanlash"); }
QString UgcText::videoDuration() const { return l10n::tr(u"Длительность", u"Davomiyligi"); }
QString UgcText::consent18() const { return l10n::tr(u"Мне есть 18 лет", u"Men 18 yoshdan kattaman"); }
// Adjacent literals are joined as they stand: the space that ends each first half keeps the words
// apart.
QString UgcText::consentShowcase() const {
    return l10n::tr(
        u"Я даю согласие на публикацию моего видео, названия моего магазина и других представленных "
        u"данных в социальных сетях от имени команды Bexlora в рекламных целях.",
        u"Mening videoim va do'konim nomi, va boshqa yuborilgan ma'lumotlarni reklama maqsadida "
        u"ijtimoiy tarmoqda Bexlora ilovasi jamoasi nomidan joylanishiga rozilik bildiraman.");
}
// Both languages say "both", which matches the two consents above; a third consent would need new
// wording here.
QString UgcText::consentRequired() const {
    return l10n::tr(u"Для продолжения подтвердите оба пункта", u"Davom etish uchun ikkalasiga ham rozilik bering");
}
QString UgcText::submit() const { return l10n::tr(u"Отправить", u"Yuborish"); }
QString UgcText::noCampaign() const {
    return l10n::tr(u"Сейчас нет активной кампании.", u"Hozircha faol kampaniya yo'q.");
}
QString UgcText::tooNew() const {
    return l10n::tr(u"Ваш аккаунт слишком новый — попробуйте через несколько дней.",
                    u"Hisobingiz hali yangi — bir necha kundan keyin urinib ko'ring.");
}
// The Russian text abbreviates the word for days, so one form fits 1, 3 and 5 and no plural has to
// be chosen. The number is printed without group separators.
QString UgcText::tooNewDays(qint64 days) const {
    const QString n = QString::number(days);
    return l10n::tr(u"Ваш аккаунт слишком новый — отправка будет доступна через %1 дн.",
                    u"Hisobingiz hali yangi — %1 kundan keyin yuborishingiz mumkin.")
        .arg(n);
}
QString UgcText::pendingExists() const {
    return l10n::tr(u"Ваше видео уже на проверке.", u"Sizning videongiz allaqachon ko'rib chiqilmoqda.");
}
// Prints the count as given, with no special case for zero: 4 gives "через 4 дн." and 0 gives
// "через 0 дн.".
QString UgcText::cooldown(qint64 days) const {
    return l10n::tr(u"Следующее видео можно отправить через %1 дн.",
                    u"Keyingi videongizni %1 kundan keyin yuborishingiz mumkin.")
        .arg(QString::number(days));
}
QString UgcText::postSubmitTitle() const { return l10n::tr(u"Видео отправлено! 🎉", u"Videongiz yuborildi! 🎉"); }
// The amount goes in exactly as passed, so the caller does the grouping: "50 000" reads "50 000
// UZS". The currency and the span of 1–3 working days are fixed wording.
QString UgcText::postSubmitBody(const QString& amount) const {
    return l10n::tr(u"После одобрения на ваш баланс будет зачислено %1 UZS. Проверка занимает 1–3 рабочих дня.",
                    u"Tasdiqlangach balansingizga %1 UZS qo'shiladi. Tekshiruv 1–3 ish kuni ichida tugaydi.")
        .arg(amount);
}
QString UgcText::understood() const { return l10n::tr(u"Понятно", u"Tushunarli"); }
QString UgcText::withFaceTitle() const { return l10n::tr(u"С вашим лицом", u"Yuzingiz bilan"); }
QString UgcText::withoutFaceTitle() const { return l10n::tr(u"Без лица", u"Yuzsiz"); }
QString UgcText::withFaceDesc() const { return l10n::tr(u"Вы говорите в камеру", u"Siz kameraga gapirasiz"); }
QString UgcText::withoutFaceDesc() const {
    return l10n::tr(u"Вы показываете магазин или товары", u"Siz do'koningizni yoki mahsulotlaringizni ko'rsatasiz");
}
QString UgcText::watchExample() const { return l10n::tr(u"Смотреть пример", u"Namuna ko'rish"); }
QString UgcText::videoNotFound() const {
    return l10n::tr(u"Видео не найдено. Выберите файл ещё раз.", u"Video topilmadi. Faylni qaytadan tanlang.");
}

// Keys are compared exactly, case included. For a new account the day count is used only from 1
// up: 3 gives the text with "3 дн.", while 0, a negative number or no value gives the general
// text, so the user is never told to wait 0 days. cooldownDays matters for "cooldown" alone and is
// passed on unchecked.
QString UgcText::reason(const QString& reason, std::optional<qint64> daysUntilEligible, qint64 cooldownDays) const {
    if (reason == u"account_too_new")
        return daysUntilEligible && *daysUntilEligible >= 1 ? tooNewDays(*daysUntilEligible) : tooNew();
    if (reason == u"pending_exists") return pendingExists();
    if (reason == u"cooldown") return cooldown(cooldownDays);
    if (reason == u"no_active_campaign") return noCampaign();
    return {};
}

QString UgcText::mySubmissionsEmpty() const {
    return l10n::tr(u"Вы ещё не отправляли видео", u"Hali video yubormagansiz");
}
QString UgcText::approved() const { return l10n::tr(u"Одобрено", u"Tasdiqlangan"); }
QString UgcText::rejected() const { return l10n::tr(u"Отклонено", u"Rad etilgan"); }
QString UgcText::pending() const { return l10n::tr(u"На модерации", u"Ko'rib chiqilmoqda"); }
QString UgcText::sharePending() const { return l10n::tr(u"Публикация на проверке", u"Sharing tekshirilmoqda"); }
QString UgcText::shareApproved() const { return l10n::tr(u"Бонус 2x начислен", u"2x mukofot olindi"); }
QString UgcText::shareRejected() const { return l10n::tr(u"Публикация отклонена", u"Sharing rad etildi"); }
QString UgcText::play() const { return l10n::tr(u"Воспроизвести", u"Ijro etish"); }
QString UgcText::removeFromShowcase() const { return l10n::tr(u"Убрать из витрины", u"Showcasedan olib tashlash"); }
QString UgcText::shareDoubleCta() const { return l10n::tr(u"Получите 2x за публикацию", u"Sharing bilan 2x oling"); }
// The sentence is built around the handle because it continues after it in Uzbek, while Russian
// only adds a full stop. The space ending the first half and the one starting the Uzbek second
// half are needed: "@x" gives "… отметьте @x." and "… va @x ni belgilang.". Joining instead of
// using arg() also leaves a percent sign in the handle untouched.
QString UgcText::shareInstructionsTelegram(const QString& handle) const {
    return l10n::tr(u"Опубликуйте ваше видео в Telegram-сторис и отметьте ",
                    u"Videongizni Telegram storyiga joylashtiring va ") +
           handle + l10n::tr(u".", u" ni belgilang.");
}
// Built in the same two halves as the Telegram text, with the same spaces around the handle; a
// change of sentence order has to be made in both methods.
QString UgcText::shareInstructionsInstagram(const QString& handle) const {
    return l10n::tr(u"Опубликуйте ваше видео в Instagram-сторис и отметьте ",
                    u"Videongizni Instagram storyiga joylashtiring va ") +
           handle + l10n::tr(u".", u" ni belgilang.");
}
QString UgcText::copy() const { return l10n::tr(u"Копировать", u"Nusxa olish"); }
QString UgcText::copied() const { return l10n::tr(u"Скопировано", u"Nusxa olindi"); }
QString UgcText::pasteLink() const { return l10n::tr(u"Вставьте ссылку на сторис", u"Story havolasini joylashtiring"); }
QString UgcText::linkInvalid() const { return l10n::tr(u"Неверный формат ссылки", u"Havola noto'g'ri formatda"); }
QString UgcText::shareSubmitSuccess() const {
    return l10n::tr(u"Ваша публикация отправлена на проверку", u"Sharingiz yuborildi, ko'rib chiqilmoqda");
}
// Has the same wording as programTitle(), held separately, so a renamed programme has to be
// changed in both.
QString UgcText::ambassadorProgram() const { return l10n::tr(u"Программа амбассадоров", u"Ambassador dasturi"); }
QString UgcText::openVideo() const { return l10n::tr(u"Открыть видео", u"Videoni ochish"); }
// Same wording as submit(); the two are independent and can be changed apart.
QString UgcText::send() const { return l10n::tr(u"Отправить", u"Yuborish"); }
QString UgcText::cancel() const { return l10n::tr(u"Отмена", u"Bekor qilish"); }
QString UgcText::showcaseEmpty() const { return l10n::tr(u"Пока нет примеров", u"Hali namunalar yo'q"); }
QString UgcText::views() const { return l10n::tr(u"Просмотры", u"Ko'rishlar"); }
QString UgcText::useful() const { return l10n::tr(u"Полезно", u"Foydali"); }
QString UgcText::report() const { return l10n::tr(u"Пожаловаться", u"Shikoyat qilish"); }
QString UgcText::reportTitle() const { return l10n::tr(u"Почему вы жалуетесь?", u"Nega shikoyat qilyapsiz?"); }
QString UgcText::reportSuccess() const {
    return l10n::tr(u"Спасибо, ваша жалоба принята", u"Rahmat, shikoyatingiz qabul qilindi");
}
// The keys don't depend on the language, which is why no object is needed. Each one must also have
// a branch in reportReason(), or its text comes out empty.
QStringList UgcText::reportReasonKeys() {
    return {u"inappropriate"_s, u"spam"_s, u"misleading"_s, u"offensive"_s, u"other"_s};
}
// Matches the key exactly. The keys stay as the service knows them and only the text shown is
// translated, so switching language does not alter what is sent.
QString UgcText::reportReason(const QString& key) const {
    if (key == u"inappropriate") return l10n::tr(u"Неприемлемый контент", u"Nomaqbul kontent");
    if (key == u"spam") return l10n::tr(u"Спам или реклама", u"Spam yoki reklama");
    if (key == u"misleading") return l10n::tr(u"Вводит в заблуждение", u"Chalg'ituvchi ma'lumot");
    if (key == u"offensive") return l10n::tr(u"Оскорбительное", u"Haqoratli");
    if (key == u"other") return l10n::tr(u"Другое", u"Boshqa");
    return {};
}

}  // namespace ugc
