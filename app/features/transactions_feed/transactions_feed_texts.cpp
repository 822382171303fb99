/*
 * Holds the feed screens' wording, each text as a Russian and Uzbek pair from which l10n::tr picks
 * when the function is called. Nothing is stored here, so a text fetched after a language change
 * comes in the new language, while one already shown has to be fetched again.
 */
#include "features/transactions_feed/transactions_feed_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace FeedStrings {

// The Russian text goes first and the Uzbek second, here and below. Both have the same type, so a
// swapped pair would still compile and show the wrong language.
QString title() { return l10n::tr(u"Приход и расход", u"Kirim-chiqim"); }

QString tab(feed::FeedSource source) {
    // There is no default case, which lets the compiler warn when a new source has no text. The
    // return after the switch covers a value outside the enum.
    switch (source) {
    case feed::FeedSource::client: return l10n::tr(u"Клиенты", u"Mijozlar");
    case feed::FeedSource::supplier: return l10n::tr(u"Поставщики", u"Ta'minotchilar");
    case feed::FeedSource::employee: return l10n::tr(u"Сотрудники", u"Xodimlar");
    }
    return {};
}

QString noAccess() {
    return l10n::tr(u"У вас нет доступа к этому разделу", u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q");
}

// Employees have a section of their own to ask for; clients and suppliers share the text that
// names Statistics.
QString askOwner(feed::FeedSource source) {
    if (source == feed::FeedSource::employee)
        return l10n::tr(u"Попросите владельца бизнеса дать доступ к разделу «Сотрудники».",
                        u"Iltimos, biznes egasidan Xodimlarni ko'rish ruxsatini so'rang.");
    return l10n::tr(u"Попросите владельца бизнеса дать доступ к разделу «Статистика».",
                    u"Iltimos, biznes egasidan Statistikani ko'rish ruxsatini so'rang.");
}

QString currency() { return l10n::tr(u"Валюта", u"Valyuta"); }
QString refresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
QString expenses() { return l10n::tr(u"Расходы", u"Chiqimlar"); }
QString incomes() { return l10n::tr(u"Приходы", u"Kirimlar"); }

QString period(feed::FeedPeriod period) {
    switch (period) {
    case feed::FeedPeriod::allTime: return l10n::tr(u"За всё время", u"Barcha vaqt");
    case feed::FeedPeriod::today: return l10n::tr(u"Сегодня", u"Bugun");
    case feed::FeedPeriod::thisWeek: return l10n::tr(u"Эта неделя", u"Shu hafta");
    case feed::FeedPeriod::last14d: return l10n::tr(u"Последние 14 дней", u"Oxirgi 14 kun");
    case feed::FeedPeriod::thisMonth: return l10n::tr(u"Этот месяц", u"Shu oy");
    case feed::FeedPeriod::last60d: return l10n::tr(u"Последние 60 дней", u"Oxirgi 60 kun");
    case feed::FeedPeriod::custom: return l10n::tr(u"Выбрать период", u"Davrni tanlash");
    }
    return {};
}

QString date() { return l10n::tr(u"Время", u"Sana"); }
QString name() { return l10n::tr(u"Имя", u"Ism"); }
QString createdBy() { return l10n::tr(u"Кто добавил", u"Kim kiritgan"); }
QString comment() { return l10n::tr(u"Комментарий", u"Izoh"); }
QString amount() { return l10n::tr(u"Сумма", u"Summa"); }
QString deleted() { return l10n::tr(u"удалён", u"o'chirilgan"); }
QString profit() { return l10n::tr(u"Прибыль", u"Foyda"); }

QString empty(const std::optional<QString>& direction) {
    // An absent direction equals neither name, so it falls through to the last text, which speaks
    // of both kinds. A direction that is neither "chiqim" nor "kirim" ends there too.
    if (direction == QStringView(feed::FeedDirection::chiqim))
        return l10n::tr(u"В этом периоде нет расходов", u"Bu davrda chiqim yo'q");
    if (direction == QStringView(feed::FeedDirection::kirim))
        return l10n::tr(u"В этом периоде нет приходов", u"Bu davrda kirim yo'q");
    return l10n::tr(u"В этом периоде нет операций", u"Bu davrda kirim-chiqim yo'q");
}

}  // namespace FeedStrings
