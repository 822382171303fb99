/*
 * Builds the words and one source colour of the goods-receipt screens, handing l10n::tr a Russian
 * and an Uzbek wording at each call. Nothing is cached here, so a widget that has already shown a
 * text must ask for it again after a language change, as the banner does in retranslate().
 */
#include "features/kirim/presentation/kirim_page_texts.h"

#include "shared/l10n/l10n.h"
#include "theme/app_colors.h"

using namespace Qt::StringLiterals;

namespace kirim::pagetexts {

QString title() { return l10n::tr(u"Приход", u"Kirim"); }
QString aiScan() { return l10n::tr(u"Приход по накладной (AI)", u"Nakladnoydan kirim (AI)"); }
QString nakladnoy() { return l10n::tr(u"Накладная Bexlora", u"Bexlora nakladnoy"); }
QString newReceipt() { return l10n::tr(u"Приёмка товаров", u"Mahsulot kirim qilish"); }
QString historyTab() { return l10n::tr(u"История приходов", u"Kirimlar tarixi"); }
// Zero and negative counts give the bare label, so a tab never reads "(0)"; 3 gives "Tugallanmagan
// kirimlar (3)" in Uzbek.
QString draftsTab(int unfinished) {
    if (unfinished < 1) return l10n::tr(u"Незавершённые приходы", u"Tugallanmagan kirimlar");
    const QString n = QString::number(unfinished);
    return l10n::tr(u"Незавершённые приходы ("_s + n + u')', u"Tugallanmagan kirimlar ("_s + n + u')');
}
QString refresh() { return l10n::tr(u"Обновить", u"Yangilash"); }

QString supplierHead() { return l10n::tr(u"Поставщик", u"Ta'minotchi"); }
QString dateHead() { return l10n::tr(u"Дата", u"Sana"); }
QString goodsHead() { return l10n::tr(u"Товары", u"Mahsulotlar"); }
QString amountHead() { return l10n::tr(u"Сумма", u"Summa"); }
QString statusHead() { return l10n::tr(u"Статус", u"Holat"); }
QString sourceHead() { return l10n::tr(u"Источник", u"Manba"); }
QString linesHead() { return l10n::tr(u"Строк", u"Qatorlar"); }
QString updatedHead() { return l10n::tr(u"Обновлён", u"Yangilangan"); }

QString historyEmpty() { return l10n::tr(u"Приходов нет", u"Kirimlar topilmadi"); }
QString draftsEmpty() { return l10n::tr(u"Незавершённых приходов нет", u"Tugallanmagan kirimlar yo'q"); }
QString goodsCount(qint64 lines) {
    const QString n = QString::number(lines);
    return l10n::tr(n + u" шт."_s, n + u" ta"_s);
}
QString cancelled() { return l10n::tr(u"Отменён", u"Bekor qilingan"); }
QString owing() { return l10n::tr(u"Долг", u"Qarz"); }
QString paid() { return l10n::tr(u"Оплачено", u"To'langan"); }

QString createdBy(const QString& name) { return l10n::tr(u"Создал: "_s + name, u"Kiritdi: "_s + name); }
// The match is exact and case-sensitive, so an empty or unfamiliar source reads as entered by
// hand. The QR label is the same in both languages and skips l10n::tr.
QString sourceLabel(QStringView source) {
    if (source == u"ai_scan") return l10n::tr(u"AI-скан", u"AI skan");
    if (source == u"qr_import") return u"Bexlora QR"_s;
    return l10n::tr(u"Вручную", u"Qo'lda");
}
// QR imports share the grey of manual entries although their labels differ; only a scan takes the
// primary colour.
QColor sourceColor(QStringView source) { return source == u"ai_scan" ? AppColors::primaryColor() : greyColor(); }
QString resume() { return l10n::tr(u"Продолжить", u"Davom ettirish"); }
QString remove() { return l10n::tr(u"Удалить", u"O'chirish"); }
QString deleteDraftTitle() { return l10n::tr(u"Удалить черновик", u"Qoralamani o'chirish"); }

QString bannerText(int count) {
    const QString n = QString::number(count);
    // The Russian wording puts the number last, after a colon, so its noun keeps one form for 1
    // and for 5; the Uzbek one places it mid-sentence before "ta".
    return l10n::tr(u"Незавершённые приходы, отсканированные с телефона: "_s + n,
                    u"Telefondan skanerlangan "_s + n + u" ta tugallanmagan kirim"_s);
}
QString noDraftShop() {
    return l10n::tr(u"У вас нет доступа к магазину этого черновика", u"Bu qoralamaning do'koni sizda yo'q");
}

}  // namespace kirim::pagetexts
