/*
 * Gives each text by handing a Russian and an Uzbek literal to l10n::tr, which picks one at the
 * time of the call. TasksText holds no state, so one object follows a change of language, but a
 * string already taken from it does not. The colour and the glyph of a task both come from kindOf,
 * so the two always belong to the same kind.
 */
#include "features/engagement/social_tasks/social_tasks_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace socialtasks {

// Russian comes first and Uzbek second, here and in the calls below. Both are plain literals, so a
// swapped pair still compiles and shows only on screen or in a test.
QString TasksText::title() const { return l10n::tr(u"Задания", u"Vazifalar"); }
QString TasksText::subtitle() const {
    return l10n::tr(u"Выполняйте простые задания в соцсетях и получайте вознаграждение на баланс",
                    u"Oddiy ijtimoiy tarmoq vazifalarini bajaring va balansingizga pul oling");
}
QString TasksText::mySubmissions() const { return l10n::tr(u"Мои отправки", u"Mening yuborganlarim"); }
QString TasksText::mySubmissionsEmpty() const {
    return l10n::tr(u"Вы ещё не отправляли задания", u"Hali vazifa yubormagansiz");
}
QString TasksText::empty() const { return l10n::tr(u"Пока заданий нет", u"Hozircha vazifalar yo'q"); }
QString TasksText::pending() const { return l10n::tr(u"На проверке", u"Ko'rib chiqilmoqda"); }
QString TasksText::approved() const { return l10n::tr(u"Подтверждено", u"Tasdiqlangan"); }
QString TasksText::rejected() const { return l10n::tr(u"Отклонено", u"Rad etilgan"); }
QString TasksText::completed() const { return l10n::tr(u"Выполнено", u"Bajarildi"); }
QString TasksText::stepsTitle() const { return l10n::tr(u"Как выполнить:", u"Qanday bajariladi:"); }
QString TasksText::doAction() const { return l10n::tr(u"Выполнить", u"Bajarish"); }
QString TasksText::howToVideo() const { return l10n::tr(u"Как выполнить (видео)", u"Qanday bajariladi (video)"); }
QString TasksText::submit() const { return l10n::tr(u"Отправить", u"Yuborish"); }
// The two languages differ in wording: the Russian says the task was sent for review, the Uzbek
// that it is under review, close to pending().
QString TasksText::submitted() const {
    return l10n::tr(u"Задание отправлено на проверку", u"Vazifa ko'rib chiqilmoqda");
}
QString TasksText::addImage() const { return l10n::tr(u"Добавить изображение", u"Rasm qo'shish"); }
QString TasksText::noteLabel() const { return l10n::tr(u"Комментарий (необязательно)", u"Izoh (ixtiyoriy)"); }
QString TasksText::noteHint() const { return l10n::tr(u"Короткий комментарий к заданию", u"Vazifa haqida qisqa izoh"); }
// One text serves both languages, so it does not go through l10n::tr.
QString TasksText::usernameLabel() const { return u"Username (Telegram/Instagram)"_s; }
QString TasksText::usernameHelper() const {
    return l10n::tr(u"Нужен, чтобы найти и проверить вашу сторис", u"Story'ingizni topib tekshirishimiz uchun kerak");
}
QString TasksText::usernameRequired() const {
    return l10n::tr(u"Введите username (например @username)", u"Username kiriting (masalan @username)");
}
QString TasksText::proofsRequired() const {
    return l10n::tr(u"Выберите хотя бы одно изображение", u"Kamida bitta rasm tanlang");
}
// The 5 is written out in both literals, so a new limit has to be changed in each.
QString TasksText::maxImages() const {
    return l10n::tr(u"Можно загрузить не более 5 изображений", u"Ko'pi bilan 5 ta rasm yuklash mumkin");
}
QString TasksText::columnTask() const { return l10n::tr(u"Задание", u"Vazifa"); }
QString TasksText::columnStatus() const { return l10n::tr(u"Статус", u"Holat"); }
QString TasksText::columnReward() const { return l10n::tr(u"Награда, UZS", u"Mukofot, UZS"); }
QString TasksText::columnDate() const { return l10n::tr(u"Дата", u"Sana"); }
QString TasksText::linkFailed() const { return l10n::tr(u"Не удалось открыть ссылку", u"Havolani ochib bo'lmadi"); }
// The amount goes in as it is: grouping digits is the caller's work, and a sign in the text would
// stay, so "-5" gives "+-5 UZS".
QString TasksText::reward(const QString& amount) const { return u'+' + amount + u" UZS"_s; }
// In the order the user carries them out, from opening the task to sending the proof. The list is
// built anew on each call, in the language of that moment.
QStringList TasksText::defaultSteps() const {
    return {l10n::tr(u"Откройте задание (перейдите к посту или каналу)", u"Vazifani oching (post yoki kanalga o'ting)"),
            l10n::tr(u"Выполните задание (подписка / репост в сторис / лайк)",
                     u"Vazifani bajaring (obuna / story'ga joylash / like)"),
            l10n::tr(u"Сделайте скриншот, подтверждающий выполнение", u"Bajarganingizni ko'rsatuvchi skrinshot oling"),
            l10n::tr(u"Введите свой username — чтобы мы могли проверить",
                     u"Username'ingizni kiriting — tekshirishimiz uchun"),
            l10n::tr(u"Отправьте скриншот и username", u"Skrinshot va username'ni yuboring")};
}

namespace {
// The colour is 0xAARRGGBB, and its leading FF makes it opaque. The glyph has to fit one UTF-16
// unit, as the private use codes below do.
struct Kind {
    QRgb color;
    char16_t icon;
};
// Material glyphs: send, photo camera, play circle, heart outline, repeat, share, task done.
Kind kindOf(const QString& slug) {
    // A network's slug and the slug of its usual action share a row, so "telegram" and
    // "join_channel" look the same.
    if (slug == u"telegram" || slug == u"join_channel") return {0xFF229ED9, 0xe163};
    if (slug == u"instagram" || slug == u"follow") return {0xFFE1306C, 0xe412};
    if (slug == u"youtube" || slug == u"subscribe") return {0xFFE53935, 0xe039};
    if (slug == u"like_post") return {0xFFEC407A, 0xe87e};
    if (slug == u"repost") return {0xFF6A1B9A, 0xe040};
    if (slug == u"share_to_story") return {0xFF7C3AED, 0xe80d};
    // An empty slug, an unknown one or one in other case, such as "Telegram", ends here. The
    // violet is that of share_to_story; only the glyph tells them apart.
    return {0xFF7C3AED, 0xe2e6};
}
}  // namespace

// fromRgba keeps the alpha byte of the table, while the QColor constructor that takes a QRgb
// ignores it.
QColor socialTaskColor(const QString& iconSlug) { return QColor::fromRgba(kindOf(iconSlug).color); }
char16_t socialTaskIcon(const QString& iconSlug) { return kindOf(iconSlug).icon; }
QColor rewardGreen() { return QColor::fromRgba(0xFF17B26A); }

}  // namespace socialtasks
