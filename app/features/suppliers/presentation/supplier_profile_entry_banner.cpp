/*
 * Shows two notes under a supplier's header, the pending request with its two buttons and the note
 * on refused records, and hides itself when neither applies. The widgets are built once; render()
 * sets their texts and visibility from the supplier's detail and the user's capabilities, on every
 * change of either. answer() sends the choice, and busy_ keeps both buttons disabled from the
 * click until the outcome is in.
 */
#include "features/suppliers/presentation/supplier_profile_entry_banner.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/supplier_profile_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Sets the refused note apart from the request note, which takes the theme's primary color.
const QColor bannerOrange(0xFF, 0x98, 0x00);
}  // namespace

SupplierEntryRequestBanner::SupplierEntryRequestBanner(ProviderContainer& container, qint64 supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(supplierId) {
    setObjectName(u"supplierEntryBanner"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* inner = new QWidget(this);
    auto* lines = new QVBoxLayout(inner);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    title_ = plainLabel(u"strong"_s, inner, true);
    values_ = plainLabel(u"body"_s, inner, true);
    values_->setObjectName(u"entryRequestValues"_s);
    lines->addWidget(title_);
    lines->addWidget(values_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    reject_ = new AppButton(AppButton::Variant::Outlined, inner);
    reject_->setObjectName(u"entryRequestReject"_s);
    accept_ = new AppButton(AppButton::Variant::Filled, inner);
    accept_->setObjectName(u"entryRequestAccept"_s);
    buttons->addWidget(reject_);
    buttons->addWidget(accept_);
    lines->addLayout(buttons);
    request_ = new NoteBox(inner, AppColors::primaryColor(), icons::swapVert, this);
    request_->setObjectName(u"entryRequestNote"_s);
    column->addWidget(request_);
    connect(accept_, &AppButton::clicked, this, [this] { answer(true); });
    connect(reject_, &AppButton::clicked, this, [this] { answer(false); });

    refused_ = NoteBox::text(QString(), bannerOrange, icons::info, this);
    refused_->setObjectName(u"entryRefusedNote"_s);
    // The cast is unchecked: it relies on NoteBox::text() having a QLabel as the box's child. If
    // that changes, refusedText_ points to the wrong type and render() writes through it.
    refusedText_ = static_cast<QLabel*>(refused_->child());
    column->addWidget(refused_);

    subscriptions_ += container_.listen(supplierDetailProvider(supplierId_), [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    render();
}

SupplierEntryRequestBanner::~SupplierEntryRequestBanner() = default;

// Both notes need a loaded detail and a user who may record; a missing detail therefore hides the
// whole banner.
void SupplierEntryRequestBanner::render() {
    const AsyncValue<SupplierDetail> value = container_.read(supplierDetailProvider(supplierId_));
    const SupplierDetail* detail = value.valueIf();
    const bool allowed = canRecordAnySupplierTransaction(container_.read(currentCapabilitiesProvider));
    const bool request = detail && allowed && detail->pendingEntryRequest;
    const QString refused = detail && allowed ? suppliers_texts::profileRefusedNote(detail->clientIncomeEnabled,
                                                                                    detail->clientExpenseEnabled)
                                              : QString();
    // The flag already includes the detail and the pending request, which is why the block below
    // can use both without another test.
    request_->setVisible(request);
    if (request) {
        title_->setText(suppliers_texts::profileRequestTitle());
        values_->setText(suppliers_texts::profileRequestValues(detail->pendingEntryRequest->clientIncomeEnabled,
                                                               detail->pendingEntryRequest->clientExpenseEnabled));
    }
    reject_->setText(suppliers_texts::profileRequestReject());
    accept_->setText(suppliers_texts::profileRequestAccept());
    reject_->setEnabled(!busy_);
    accept_->setEnabled(!busy_);
    // An empty note text means that there is nothing to report, so the text itself decides whether
    // the box shows.
    refused_->setVisible(!refused.isEmpty());
    refusedText_->setText(refused);
    // Hiding the banner as a whole takes it out of the page's layout, so no gap is left where it
    // would stand.
    setVisible(request || !refused.isEmpty());
}

// Sends one answer at a time. A click is ignored while another answer is under way, or when the
// request has gone from the detail in the meantime.
void SupplierEntryRequestBanner::answer(bool accept) {
    const AsyncValue<SupplierDetail> value = container_.read(supplierDetailProvider(supplierId_));
    const SupplierDetail* detail = value.valueIf();
    if (busy_ || !detail || !detail->pendingEntryRequest) return;
    busy_ = true;
    // Drawn at once so that both buttons are disabled before the write starts. The detail read
    // above is held in a local, so the request's id can still be taken from it afterwards.
    render();
    spawn(answerSupplierEntryRequest(container_, supplierId_, detail->pendingEntryRequest->id, accept), this,
          [this](const SupplierProfileOutcome& outcome) {
              // Cleared before render(), which would otherwise leave the buttons disabled. The
              // request note itself goes away when the detail no longer holds a pending request,
              // not because an answer was sent.
              busy_ = false;
              if (!outcome.done() && outcome.failure) showError(this, outcome.failure->message);
              render();
          });
}

void SupplierEntryRequestBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}
