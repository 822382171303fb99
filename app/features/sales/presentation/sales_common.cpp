#include "features/sales/presentation/sales_common.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "shared/format/number_text.h"

#include <QtGui/QValidator>

namespace sales {

const Provider<QMap<qint64, QString>> salesCurrencyCodesProvider([](Ref ref) {
    QMap<qint64, QString> codes;
    for (const auto* provider : {&allCurrenciesProvider, &shopCurrenciesProvider}) {
        const AsyncValue<QList<CurrencyInfo>> list = ref.watch(*provider);
        if (!list.hasValue()) continue;
        for (const CurrencyInfo& c : list.value())
            if (c.code) codes.insert(c.id, *c.code);
    }
    return codes;
});

QMap<qint64, QString> currencyCodesOf(ProviderContainer& container) {
    return container.read(salesCurrencyCodesProvider);
}

namespace {
// Drops what is not a digit, ".", "," or " ", keeping the cursor on the same character.
class DecimalInputFilter : public QValidator {
public:
    State validate(QString& input, int& pos) const override {
        QString kept;
        int cursor = pos;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u' ')
                kept += c;
            else if (i < pos)
                --cursor;
        }
        input = kept;
        pos = cursor;
        return Acceptable;
    }
};
}  // namespace

QValidator* decimalInputFormatter() {
    // Shared by every field and never parented: it outlives them all.
    static QValidator* const filter = new DecimalInputFilter;
    return filter;
}

std::optional<double> parseDecimalInput(QStringView text) {
    QString t = text.trimmed().toString();
    t.remove(u' ');
    t.replace(u',', u'.');
    if (t.isEmpty()) return std::nullopt;
    return format::parseNumberLiteral(t);
}

}  // namespace sales
