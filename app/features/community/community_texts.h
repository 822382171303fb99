#pragma once
// The community chat's texts: Russian when the interface is Russian, else Uzbek.
#include <QtCore/QString>

namespace community {

struct CommunityStrings {
    bool isRu = false;

    QString pick(QStringView ru, QStringView uz) const { return (isRu ? ru : uz).toString(); }

    QString inputHint() const { return pick(u"Напишите сообщение…", u"Xabar yozing…"); }
    QString reply() const { return pick(u"Ответить", u"Javob berish"); }
    QString report() const { return pick(u"Пожаловаться", u"Shikoyat qilish"); }
    QString block() const { return pick(u"Заблокировать", u"Bloklash"); }
    QString blockMessage() const {
        return pick(u"Заблокировать этого пользователя? Вы больше не увидите его сообщения.",
                    u"Bu foydalanuvchini bloklaysizmi? Uning xabarlarini boshqa ko'rmaysiz.");
    }
    QString somethingWrong() const { return pick(u"Что-то пошло не так", u"Nimadir xato ketdi"); }
    QString retry() const { return pick(u"Повторить попытку", u"Qayta urinib ko'rish"); }
    QString emptyRoom() const {
        return pick(u"Пока нет сообщений. Напишите первым.", u"Hozircha xabar yo'q. Birinchi bo'lib yozing.");
    }
    QString quoteUnavailable() const { return pick(u"Сообщение недоступно", u"Xabar mavjud emas"); }
    QString userBlocked() const { return pick(u"Пользователь заблокирован", u"Foydalanuvchi bloklandi"); }
    QString reportTitle() const { return pick(u"Почему вы жалуетесь?", u"Nega shikoyat qilyapsiz?"); }
    QString reportFailed() const {
        return pick(u"Не удалось отправить жалобу. Попробуйте ещё раз", u"Shikoyat yuborilmadi. Qayta urinib ko'ring");
    }
    QString reportHidden() const { return pick(u"Сообщение скрыто", u"Xabar yashirildi"); }
    QString reportAccepted() const {
        return pick(u"Спасибо, ваша жалоба принята", u"Rahmat, shikoyatingiz qabul qilindi");
    }
    // The label of a report reason's key; the key itself for one the chat does not offer.
    QString reason(QStringView key) const;
};

// The texts in the interface's language now.
CommunityStrings comL();

// The report reasons in the order the dialog lists them.
inline constexpr const char16_t* communityReportReasons[] = {u"inappropriate", u"spam", u"harassment", u"other"};

}  // namespace community
