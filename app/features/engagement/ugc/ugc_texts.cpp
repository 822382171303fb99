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
QString UgcText::shareBonusBadge() const { return l10n::tr(u"+2x за сторис", u"+2x story bonus"); }
QString UgcText::chooserTitle() const { return l10n::tr(u"В каком стиле снимете?", u"Qaysi uslubda yozasiz?"); }
QString UgcText::selectToContinue() const {
    return l10n::tr(u"Выберите стиль, чтобы продолжить", u"Davom etish uchun uslubni tanlang");
}
QString UgcText::pickVideo() const { return l10n::tr(u"Выбрать видео", u"Video tanlash"); }
QString UgcText::videoDuration() const { return l10n::tr(u"Длительность", u"Davomiyligi"); }
QString UgcText::consent18() const { return l10n::tr(u"Мне есть 18 лет", u"Men 18 yoshdan kattaman"); }
QString UgcText::consentShowcase() const {
    return l10n::tr(
        u"Я даю согласие на публикацию моего видео, названия моего магазина и других представленных "
        u"данных в социальных сетях от имени команды Bexlora в рекламных целях.",
        u"Mening videoim va do'konim nomi, va boshqa yuborilgan ma'lumotlarni reklama maqsadida "
        u"ijtimoiy tarmoqda Bexlora ilovasi jamoasi nomidan joylanishiga rozilik bildiraman.");
}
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
QString UgcText::tooNewDays(qint64 days) const {
    const QString n = QString::number(days);
    return l10n::tr(u"Ваш аккаунт слишком новый — отправка будет доступна через %1 дн.",
                    u"Hisobingiz hali yangi — %1 kundan keyin yuborishingiz mumkin.")
        .arg(n);
}
QString UgcText::pendingExists() const {
    return l10n::tr(u"Ваше видео уже на проверке.", u"Sizning videongiz allaqachon ko'rib chiqilmoqda.");
}
QString UgcText::cooldown(qint64 days) const {
    return l10n::tr(u"Следующее видео можно отправить через %1 дн.",
                    u"Keyingi videongizni %1 kundan keyin yuborishingiz mumkin.")
        .arg(QString::number(days));
}
QString UgcText::postSubmitTitle() const { return l10n::tr(u"Видео отправлено! 🎉", u"Videongiz yuborildi! 🎉"); }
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

QString UgcText::reason(const QString& reason, std::optional<qint64> daysUntilEligible, qint64 cooldownDays) const {
    if (reason == u"account_too_new")
        return daysUntilEligible && *daysUntilEligible >= 1 ? tooNewDays(*daysUntilEligible) : tooNew();
    if (reason == u"pending_exists") return pendingExists();
    if (reason == u"cooldown") return cooldown(cooldownDays);
    if (reason == u"no_active_campaign") return noCampaign();
    return {};
}

}  // namespace ugc
