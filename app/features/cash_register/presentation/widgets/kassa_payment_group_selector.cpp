/*
 * Shows the payment group held by kassaFilterProvider as checkable chips and writes a chosen one
 * back. The filter is the only record of the choice: choose() changes it, the subscription calls
 * render(), and render() sets the chips from it, so a change made elsewhere shows here too. The
 * container is kept by reference and has to outlive the widget.
 */
#include "features/cash_register/presentation/widgets/kassa_payment_group_selector.h"

#include "core/state/container.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/cash_register_texts.h"
#include "shared/widgets/app_button.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The segments' groups; none is all.
std::optional<QString> kassaSegmentGroup(int segment) {
    if (segment == 1) return u"cash"_s;
    if (segment == 2) return u"other"_s;
    return std::nullopt;
}
}  // namespace

KassaPaymentGroupSelector::KassaPaymentGroupSelector(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"kassaPaymentGroup"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const char16_t* names[] = {u"group_all", u"group_cash", u"group_other"};
    for (int i = 0; i < 3; ++i) {
        auto* segment = new AppButton(QString(), AppButton::Variant::Chip, this);
        segment->setObjectName(QString::fromUtf16(names[i]));
        segment->setCheckable(true);
        connect(segment, &QPushButton::clicked, this, [this, i] { choose(i); });
        row->addWidget(segment);
        segments_ << segment;
    }
    subscriptions_ += container_.listen(kassaFilterProvider, [this] { render(); });
    // Both calls go by the index in segments_, so they come after the loop that fills it.
    retranslate();
    render();
}

KassaPaymentGroupSelector::~KassaPaymentGroupSelector() = default;

void KassaPaymentGroupSelector::choose(int segment) {
    const std::optional<QString> group = kassaSegmentGroup(segment);
    if (group != container_.read(kassaFilterProvider).paymentGroup)
        container_.notifier(kassaFilterProvider).setPaymentGroup(group);
    // A checkable button flips itself when clicked, so a click on the chosen chip would leave it
    // unchecked. The filter does not change in that case, so the chips are set again here.
    render();
}

void KassaPaymentGroupSelector::render() {
    const std::optional<QString> group = container_.read(kassaFilterProvider).paymentGroup;
    // Without a group, std::nullopt matches the first segment and checks it; a group that no
    // segment stands for leaves them all unchecked.
    for (int i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(kassaSegmentGroup(i) == group);
}

void KassaPaymentGroupSelector::retranslate() {
    segments_[0]->setText(cash_register_texts::groupAll());
    segments_[1]->setText(cash_register_texts::groupCash());
    segments_[2]->setText(cash_register_texts::groupOther());
}

void KassaPaymentGroupSelector::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
