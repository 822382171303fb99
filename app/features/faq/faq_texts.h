/*
 * Holds the language as a flag taken once by of() and picks one of two literals with it in each
 * text. A kept FaqText therefore does not follow a change of language: call of() again whenever
 * texts are set.
 */
#pragma once
// The FAQ page's texts: Russian when the interface is Russian, else Uzbek.
#include <QtCore/QString>

namespace faq {

struct FaqText {
    bool isRu = false;
    static FaqText of();

    // Russian comes first, as in every call below; swapped arguments would compile and show the
    // wrong language.
    QString pick(QStringView ru, QStringView uz) const { return (isRu ? ru : uz).toString(); }
    QString title() const { return pick(u"Часто задаваемые вопросы", u"Ko'p so'ralgan savollar"); }
    QString searchHint() const { return pick(u"Поиск по вопросам", u"Savollardan qidirish"); }
    QString refresh() const { return pick(u"Попробуйте снова", u"Qaytadan urinib ko'ring"); }
    QString empty() const {
        return pick(u"Часто задаваемые вопросы отсутствуют", u"Ko'p so'ralgan savollar mavjud emas");
    }
    QString listError() const {
        return pick(u"Произошла проблема. Повторите попытку", u"Muammo yuz berdi. Qayta urunib ko'ring");
    }
    QString views() const { return pick(u"Просмотры", u"Ko'rishlar"); }
    QString selectQuestion() const { return pick(u"Выберите вопрос", u"Savolni tanlang"); }
    QString question() const { return pick(u"Вопрос", u"Savol"); }
    QString answer() const { return pick(u"Ответ", u"Javob"); }
    // Stands in for an entry without an answer; an answer that is present but empty is shown
    // empty.
    QString noAnswer() const { return pick(u"Нет в наличии", u"Mavjud emas"); }
};

}  // namespace faq
