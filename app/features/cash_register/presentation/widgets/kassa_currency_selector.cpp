/*
 * Ties a combo box to the currency in kassaFilterProvider. The user's choice is written to the
 * filter, and a change of the filter or of the currency list calls render(), which rebuilds the
 * items from both. The combo box thus follows the provider and holds no choice of its own.
 */
#include "features/cash_register/presentation/widgets/kassa_currency_selector.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "shared/widgets/labels.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

KassaCurrencySelector::KassaCurrencySelector(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"kassaCurrencySelector"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel* icon = plainLabel(u"hint"_s, this);
    icon->setFont(theme::iconFont(20));
    icon->setText(QString(QChar(kassaglyphs::currencyExchange)));
    row->addWidget(icon);
    caption_ = plainLabel(u"hint"_s, this);
    row->addWidget(caption_);
    combo_ = new QComboBox(this);
    combo_->setObjectName(u"kassaCurrency"_s);
    combo_->setMinimumWidth(96);
    row->addWidget(combo_);
    // activated comes from the user's choice, not from setCurrentIndex(), so render() does not
    // write back to the filter. Choosing the currency already set is dropped by the comparison of
    // ids.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (rendering_ || index < 0) return;
        const qint64 id = combo_->itemData(index).toLongLong();
        if (id != container_.read(kassaFilterProvider).currencyId)
            container_.notifier(kassaFilterProvider).setCurrency(id);
    });
    subscriptions_ += container_.listen(currenciesProvider, [this] { render(); });
    subscriptions_ += container_.listen(kassaFilterProvider, [this] { render(); });
    retranslate();
    render();
}

KassaCurrencySelector::~KassaCurrencySelector() = default;

void KassaCurrencySelector::render() {
    const AsyncValue<QList<Currency>> loaded = container_.read(currenciesProvider);
    // Without a loaded value the list is empty, which hides the whole selector.
    const QList<Currency> currencies = loaded.valueIf() ? *loaded.valueIf() : QList<Currency>();
    setVisible(!currencies.isEmpty());
    const qint64 selected = container_.read(kassaFilterProvider).currencyId;
    // Held while the items are rebuilt, so the handler ignores a signal sent in between.
    rendering_ = true;
    combo_->clear();
    int current = -1;
    for (const Currency& c : currencies) {
        // The code is preferred, then the name, then the number: a currency with id 7 and neither
        // text shows as "7".
        const QString text = c.code && !c.code->isEmpty()   ? *c.code
                             : c.name && !c.name->isEmpty() ? *c.name
                                                            : QString::number(c.id);
        // Taken before addItem(), the count is the index this item will get: 2 for the third
        // currency.
        if (c.id == selected) current = combo_->count();
        combo_->addItem(text, c.id);
    }
    // Adding to an empty combo box selects its first item. Setting -1 undoes that when the
    // filter's id is not in the list, so no wrong currency appears chosen.
    combo_->setCurrentIndex(current);
    rendering_ = false;
}

void KassaCurrencySelector::retranslate() {
    caption_->setText(cash_register_texts::currency());
    combo_->setAccessibleName(cash_register_texts::currency());
}

void KassaCurrencySelector::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
