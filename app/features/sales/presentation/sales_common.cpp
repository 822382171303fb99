/*
 * Supplies the currency codes by id, the filter and readers for typed amounts, and a dialog that
 * resolves to a chosen client. Amounts pass two stages: the validator keeps foreign characters out
 * of a field, then parseDecimalInput and decimalInputError judge the text, both by
 * format::tradeAmount. The dialog's content and the waiting coroutine share one optional, which
 * the content fills before it closes.
 */
#include "features/sales/presentation/sales_common.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "features/quick_transaction/quick_transaction_feature.h"
#include "features/sales/sales_texts.h"
#include "shared/format/amount_input.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/icons.h"

#include <QtGui/QValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace sales {

// The shop's list is walked second and insert overwrites, so id 2 as "USD" and then as "US$" ends
// as "US$".
const Provider<QMap<qint64, QString>> salesCurrencyCodesProvider([](Ref ref) {
    QMap<qint64, QString> codes;
    for (const auto* provider : {&allCurrenciesProvider, &shopCurrenciesProvider}) {
        // Watched before the check for a value, so a list that is still loading rebuilds the map
        // once it arrives.
        const AsyncValue<QList<CurrencyInfo>> list = ref.watch(*provider);
        if (!list.hasValue()) continue;
        for (const CurrencyInfo& c : list.value())
            if (c.code) codes.insert(c.id, *c.code);
    }
    return codes;
});

// A single read: the map returned does not follow later changes.
QMap<qint64, QString> currencyCodesOf(ProviderContainer& container) {
    return container.read(salesCurrencyCodesProvider);
}

namespace {
// Refuses a whole edit with anything but digits, points, commas and spaces (a letter, a sign,
// an exponent, a line break): dropping those would turn a pasted "1e308" into 1308. A second
// point stays as typed, for the form to refuse.
class DecimalInputFilter : public QValidator {
public:
    // Never answers Intermediate, so an empty field or "1.2.3" counts as acceptable and QLineEdit
    // still reports Enter for it. The no-break space is let through because copied amounts may be
    // grouped with it.
    State validate(QString& input, int&) const override {
        for (const QChar c : input)
            if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u' ' || c == u'\u00a0')) return Invalid;
        return Acceptable;
    }
};
}  // namespace

QValidator* decimalInputFormatter() {
    // Shared by every field and never parented: it outlives them all.
    static QValidator* const filter = new DecimalInputFilter;
    return filter;
}

// Drops the reason for a refusal; decimalInputError gives it for the same text.
std::optional<double> parseDecimalInput(QStringView text) {
    return format::readTypedAmount(text, format::tradeAmount).value;
}

QString decimalInputError(QStringView text) { return format::typedAmountError(text, format::tradeAmount); }

namespace {

class PickClientContent final : public DialogContent {
public:
    PickClientContent(ProviderContainer& container, std::shared_ptr<std::optional<RecentClient>> picked)
        : picked_(std::move(picked)) {
        setObjectName(u"pickClientDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* header = new QHBoxLayout();
        title_ = plainLabel(u"dialogTitle"_s, this);
        header->addWidget(title_, 1);
        QToolButton* close = iconButton(icons::close, u"pickClientClose"_s, this);
        header->addWidget(close);
        column->addLayout(header);
        auto* scroll = new QScrollArea(this);
        scroll->setProperty("role", u"clearScroll"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The client is stored before closeDialog, because closing lets the waiting coroutine go
        // on and read it.
        picker_ = makeClientPicker(
            container,
            [this](const RecentClient& client) {
                *picked_ = client;
                closeDialog(true);
            },
            true, 360);
        scroll->setWidget(picker_.view);
        // A scroll area asks for little room: without a floor the dialog opens two rows high.
        scroll->setMinimumHeight(420);
        column->addWidget(scroll, 1);
        // Leaves the shared optional empty, which the caller receives as no choice.
        connect(close, &QToolButton::clicked, this, [this] { closeDialog(); });
        retranslate();
    }

    const ClientPicker& picker() const { return picker_; }

protected:
    void retranslate() override { title_->setText(sales_texts::changeClient()); }

private:
    std::shared_ptr<std::optional<RecentClient>> picked_;
    QLabel* title_ = nullptr;
    ClientPicker picker_{};
};

}  // namespace

// Without an overlay host around context nothing opens, and the answer is the same as for a closed
// dialog.
QCoro::Task<std::optional<RecentClient>> showPickClientDialog(ProviderContainer& container, QWidget* context) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto picked = std::make_shared<std::optional<RecentClient>>();
    auto* content = new PickClientContent(container, picked);
    DialogOptions options;
    options.width = 520;
    options.maxWidth = 520;
    options.initialFocus = content->picker().search;
    OverlayDialog* dialog = host->open(content, options);
    // Takes the padding on both sides off 640, so a padding of 24 would leave the content 592.
    content->setMaximumHeight(640 - 2 * options.padding);
    co_await dialog->result();
    // Read from the shared optional and not from content, which may be gone once the dialog has
    // finished.
    co_return std::optional<RecentClient>(*picked);
}

}  // namespace sales
