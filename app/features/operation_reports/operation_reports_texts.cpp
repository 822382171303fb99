/*
 * Supplies the wording of the report screens, in Uzbek or Russian. The functions go through
 * pick(), which takes the Uzbek text first and swaps the pair for l10n::tr(), so new texts must
 * keep the Uzbek-first order. The language is looked up at the call and nothing is cached, so a
 * widget has to ask again after the language changes. Report types, periods and payment keys are
 * mapped to texts here too, partly by reusing the plain texts.
 */
#include "features/operation_reports/operation_reports_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace operation_reports_texts {

namespace {
// Uzbek first, as the reports' texts are kept.
QString pick(QStringView uz, QStringView ru) { return l10n::tr(ru, uz); }
}  // namespace

QString pageTitle() { return pick(u"Operatsiya hisobotlari", u"Отчёты по операциям"); }
QString salesHistoryTitle() { return pick(u"Sotuv tarixi", u"История продаж"); }
// Serves the page's lock and also the message of a report that the service refuses with 403.
QString noAccess() {
    return pick(u"Bu hisobotlarni ko‘rish uchun ruxsat yo‘q. Do‘kon egasiga murojaat qiling.",
                u"Нет доступа к этим отчётам. Обратитесь к владельцу магазина.");
}
QString salesTitle() { return pick(u"Sotuvlar", u"Продажи"); }
QString returnsTitle() { return pick(u"Qaytarishlar", u"Возвраты"); }
QString writeOffsTitle() { return pick(u"Spisaniyelar", u"Списания"); }
// The two segment texts are the short forms of the return titles in typeTitle().
QString customerSegment() { return pick(u"Mijozdan", u"От клиента"); }
QString supplierSegment() { return pick(u"Ta’minotchiga", u"Поставщику"); }
QString periodSummary() { return pick(u"Davr bo‘yicha xulosa", u"Итоги за период"); }
QString currency() { return pick(u"Valyuta", u"Валюта"); }
QString refresh() { return pick(u"Yangilash", u"Обновить"); }
QString client() { return pick(u"Mijoz", u"Клиент"); }
QString products() { return pick(u"Mahsulotlar", u"Товары"); }
QString amount() { return pick(u"Summa", u"Сумма"); }
QString quantity() { return pick(u"Miqdor", u"Количество"); }
QString date() { return pick(u"Sana", u"Дата"); }
QString status() { return pick(u"Holat", u"Статус"); }
// Same Uzbek text as cancelledSale(), but another Russian form, so the two can't be merged.
QString cancelled() { return pick(u"Bekor qilingan", u"Отменено"); }
// Follows a number, as in "3 birlik".
QString unit() { return pick(u"birlik", u"ед."); }
QString total() { return pick(u"Jami", u"Итого"); }
QString documents() { return pick(u"Hujjatlar", u"Документы"); }
QString cash() { return pick(u"Naqd", u"Наличные"); }
QString card() { return pick(u"Karta", u"Карта"); }
QString terminal() { return pick(u"Terminal", u"Терминал"); }
QString bankAccount() { return pick(u"Bank hisob", u"Банковский счёт"); }
QString credit() { return pick(u"Nasiya / Qarz", u"В долг"); }
QString other() { return pick(u"Boshqa", u"Другое"); }
QString empty() { return pick(u"Bu davrda ma’lumot yo‘q", u"За этот период данных нет"); }
// The service's own message may follow on the next line, so this text has no closing full stop.
QString loadError() { return pick(u"Hisobotni yuklab bo‘lmadi", u"Не удалось загрузить отчёт"); }
QString loadMore() { return pick(u"Yana ko‘rsatish", u"Показать ещё"); }
QString close() { return pick(u"Yopish", u"Закрыть"); }
QString payment() { return pick(u"To‘lov", u"Оплата"); }
QString cancelledSale() { return pick(u"Bekor qilingan", u"Отменен"); }

// Compares the key exactly, case included: "cash" gives Naqd, while "Cash", an empty key or an
// unknown one falls through to Boshqa.
QString paymentMethod(QStringView key) {
    if (key == u"cash") return cash();
    if (key == u"card") return card();
    if (key == u"terminal") return terminal();
    if (key == u"bank_account") return bankAccount();
    if (key == u"credit") return credit();
    return other();
}

QString typeTitle(opreports::OperationReportType type) {
    using opreports::OperationReportType;
    // Without a default case a compiler can warn when a new report type has no title here.
    switch (type) {
    case OperationReportType::sales: return salesTitle();
    case OperationReportType::customerReturn: return pick(u"Mijozdan qaytarish", u"Возврат от клиента");
    case OperationReportType::supplierReturn: return pick(u"Ta’minotchiga qaytarish", u"Возврат поставщику");
    case OperationReportType::writeOff: return writeOffsTitle();
    }
    // Reached just for a value outside the enum, and gives a null string.
    return {};
}

// The parameter hides the function's own name inside the body.
QString period(feed::FeedPeriod period) {
    using feed::FeedPeriod;
    switch (period) {
    case FeedPeriod::allTime: return pick(u"Barcha vaqt", u"За всё время");
    case FeedPeriod::today: return pick(u"Bugun", u"Сегодня");
    case FeedPeriod::thisWeek: return pick(u"Shu hafta", u"Эта неделя");
    case FeedPeriod::last14d: return pick(u"Oxirgi 14 kun", u"Последние 14 дней");
    case FeedPeriod::thisMonth: return pick(u"Shu oy", u"Этот месяц");
    case FeedPeriod::last60d: return pick(u"Oxirgi 60 kun", u"Последние 60 дней");
    // Names the act of choosing, not the days chosen; a caller that knows the range has to write
    // it itself.
    case FeedPeriod::custom: return pick(u"Davrni tanlash", u"Выбрать период");
    }
    return {};
}

}  // namespace operation_reports_texts
