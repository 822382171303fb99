/*
 * Keeps a strip in step with the drafts provider and takes the user to the scans still open. Each
 * provider change is filtered by openScanDrafts() into open_, from which present() derives both
 * the text and the visibility. The button reads the same open_ to choose between one draft and the
 * drafts tab. The holder changes the shape through dynamic properties, which event() turns into
 * margins, wrapping and button role.
 */
#include "features/kirim/presentation/phone_kirim_drafts_banner.h"

#include "core/state/container.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/presentation/kirim_page.h"
#include "features/kirim/presentation/kirim_page_texts.h"
#include "features/kirim/presentation/kirim_row_columns.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::StringLiterals;

namespace kirim {

QList<KirimDraftSummary> openScanDrafts(const QList<KirimDraftSummary>& drafts) {
    QList<KirimDraftSummary> open;
    // Both conditions must hold: a manual draft is dropped even while open, and a scan is dropped
    // as soon as it has a confirmation time.
    for (const KirimDraftSummary& d : drafts)
        if (d.isFromScan() && !d.confirmedAt) open << d;
    return open;
}

PhoneKirimDraftsBanner::PhoneKirimDraftsBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"phoneKirimDraftsBanner"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(12);
    icon_ = new IconWidget(
        pageglyphs::smartphone, 24, [] { return AppColors::primaryColor(); }, this);
    text_ = wrappedTextLabel(u"bannerTitle"_s, this);
    text_->setObjectName(u"phoneDraftsText"_s);
    continue_ = new AppButton(AppButton::Variant::Filled, this);
    continue_->setObjectName(u"phoneDraftsContinue"_s);
    continue_->setIcon(glyphIcon(icons::play, Qt::white, 18));
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(text_, 1);
    row->addWidget(continue_, 0, Qt::AlignVCenter);
    connect(continue_, &QPushButton::clicked, this, [this] { continueDrafts(); });
    // With fireImmediately the callback can run inside this constructor, so the labels and the
    // button it touches through present() have to exist before this point. A null valueIf() counts
    // as no drafts, which hides the strip.
    subs_ += container_.listen(kirimDraftsProvider,
                               [this](const AsyncValue<QList<KirimDraftSummary>>& drafts) {
                                   const QList<KirimDraftSummary>* loaded = drafts.valueIf();
                                   open_ = openScanDrafts(loaded ? *loaded : QList<KirimDraftSummary>{});
                                   present();
                               },
                               {.fireImmediately = true});
    retranslate();
}

// The callback captures this, so the subscription ends here while open_ and the labels are still
// alive.
PhoneKirimDraftsBanner::~PhoneKirimDraftsBanner() { subs_.clear(); }

void PhoneKirimDraftsBanner::present() {
    retranslate();
    setVisible(!open_.isEmpty());
}

void PhoneKirimDraftsBanner::retranslate() {
    // With two open scans the pill shows just "2" and moves the sentence to its tooltip; the strip
    // shows the sentence and clears the tooltip.
    text_->setText(pill_ ? QString::number(count()) : pagetexts::bannerText(count()));
    setToolTip(pill_ ? pagetexts::bannerText(count()) : QString());
    continue_->setText(pagetexts::resume());
}

void PhoneKirimDraftsBanner::continueDrafts() {
    if (open_.isEmpty()) return;
    if (open_.size() == 1) {
        container_.read(navigatorProvider).push(KirimRoutes::draft(open_.first().id));
        return;
    }
    // Looks for the goods-receipt page among the ancestors, at any depth, and switches its tab in
    // place, so no navigation happens when the user is already there.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<KirimPage*>(w)) {
            page->setCurrentTab(1);
            return;
        }
    }
    container_.read(navigatorProvider).go(KirimRoutes::list.toString() + u"?tab=drafts"_s);
}

void PhoneKirimDraftsBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppColors::primaryColor();
    p.setPen(QPen(withAlpha(primary, 0.35), 1));
    p.setBrush(withAlpha(primary, 0.08));
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
    // widget: at a width of 300 the path runs from 0.5 to 299.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

bool PhoneKirimDraftsBanner::event(QEvent* event) {
    // The page that holds it asks for a thin bar on a short window.
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "compact") {
        const bool compact = property("compact").toBool();
        layout()->setContentsMargins(16, compact ? 3 : 10, 12, compact ? 3 : 10);
        // An invalid QVariant removes the dynamic property, which returns the button to its
        // ordinary role; repolish() then lets the style see the change.
        continue_->setProperty("role", compact ? QVariant(u"compactButton"_s) : QVariant());
        repolish(continue_);
    }
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "pill") {
        pill_ = property("pill").toBool();
        // The strip's vertical margin is worked out even for a pill, because leaving the pill form
        // must return to 3 px if "compact" is still set and to 10 px otherwise.
        const int strip = property("compact").toBool() ? 3 : 10;
        layout()->setContentsMargins(pill_ ? 10 : 16, pill_ ? 0 : strip, pill_ ? 0 : 12, pill_ ? 0 : strip);
        layout()->setSpacing(pill_ ? 8 : 12);
        // A pill stays on one line and keeps its hint width among the header's buttons; a strip
        // may wrap and stretch.
        text_->setWordWrap(!pill_);
        setSizePolicy(pill_ ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Preferred);
        continue_->setProperty("role", pill_ || strip == 3 ? QVariant(u"compactButton"_s) : QVariant());
        repolish(continue_);
        retranslate();
    }
    return QWidget::event(event);
}

void PhoneKirimDraftsBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

}  // namespace kirim
