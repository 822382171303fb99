/*
 * Draws the two-label switch and swaps the page beneath it. A left click on the unselected label
 * emits changed; the page queues showTab, which moves the index, deletes the old content and
 * builds the new one around the same switch. Label widths, hit areas and the size hint are
 * recomputed from font, language and index on each call, so a change to one of these needs
 * updateGeometry as well as update.
 */
#include "features/debtors/presentation/home_tabs_page.h"

#include "features/debtors/presentation/debtors_page.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/l10n/l10n.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int homeTabGap = 28;
constexpr int homeTabBar = 3;
}  // namespace

// The weight depends on selection, so a label's width changes when its tab is picked. Measuring
// and painting both go through here to stay in step.
QFont HomeTabSwitch::tabFont(bool selected) const {
    return theme::uiFont(compact_ ? 18 : 22, selected ? QFont::Bold : QFont::Medium);
}

void HomeTabSwitch::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    updateGeometry();
    update();
}

HomeTabSwitch::HomeTabSwitch(int index, QWidget* parent) : QWidget(parent), index_(index) {
    setObjectName(u"homeTabSwitch"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Emits no signal, so showTab can call it without starting another swap.
void HomeTabSwitch::setIndex(int index) {
    if (index == index_) return;
    index_ = index;
    updateGeometry();
    update();
}

QString HomeTabSwitch::label(int tab) const {
    return tab == 0 ? l10n::tr(u"Клиенты", u"Mijozlar") : l10n::tr(u"Поставщики", u"Ta'minotchilar");
}

// Walks the labels from the left. With widths 100 and 130 the second tab starts at 128, and the
// 28-pixel gap belongs to neither. An index other than 0 or 1 gives an empty rectangle, which
// contains no point.
QRect HomeTabSwitch::tabRect(int tab) const {
    int x = 0;
    for (int i = 0; i < 2; ++i) {
        const int w = QFontMetrics(tabFont(i == index_)).horizontalAdvance(label(i));
        if (i == tab) return QRect(x, 0, w, height());
        x += w + homeTabGap;
    }
    return {};
}

QSize HomeTabSwitch::sizeHint() const {
    const int w = QFontMetrics(tabFont(index_ == 0)).horizontalAdvance(label(0)) + homeTabGap +
                  QFontMetrics(tabFont(index_ == 1)).horizontalAdvance(label(1));
    return {w, QFontMetrics(tabFont(true)).height() + 10 + homeTabBar};
}

void HomeTabSwitch::paintEvent(QPaintEvent*) {
    const ThemeColors& colors = AppTheme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        const bool selected = i == index_;
        const QRect r = tabRect(i);
        p.setFont(tabFont(selected));
        p.setPen(selected ? colors.onSurface : colors.secondaryText);
        p.drawText(r.adjusted(0, 0, 0, -(homeTabBar + 6)), Qt::AlignLeft | Qt::AlignBottom, label(i));
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(colors.primary);
            // QRect::bottom() is the last row inside the rectangle, hence the + 1: at height 40
            // the bar starts at 37 and fills rows 37 to 39.
            p.drawRoundedRect(QRect(r.left(), r.bottom() - homeTabBar + 1, r.width(), homeTabBar), 1.5, 1.5);
        }
    }
}

void HomeTabSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int other = 1 - index_;
    if (tabRect(other).contains(event->position().toPoint())) emit changed(other);
}

void HomeTabSwitch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
}

HomeTabsPage::HomeTabsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), switch_(new HomeTabSwitch(0, this)) {
    setObjectName(u"homeTabsPage"_s);
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    connect(switch_, &HomeTabSwitch::changed, this, [this](int index) {
        // The switch lives inside the page it replaces: swap once this click is done.
        QMetaObject::invokeMethod(
            this, [this, index] { showTab(index); }, Qt::QueuedConnection);
    });
    showTab(0);
}

void HomeTabsPage::showTab(int index) {
    // The switch already holds 0 when the constructor calls this, so the null check on current_ is
    // what lets the first page be built.
    if (current_ && switch_->index() == index) return;
    switch_->setIndex(index);
    // Must come before the delete: had the old page taken the switch as its child, it would
    // destroy the switch with itself.
    switch_->setParent(this);
    delete current_;
    current_ = index == 0 ? static_cast<QWidget*>(new DebtorsPage(container_, switch_, this))
                          : makeSuppliersPage(container_, switch_, this);
    // setParent hides a widget, so the switch has to be shown again.
    switch_->show();
    box_->addWidget(current_);
}
