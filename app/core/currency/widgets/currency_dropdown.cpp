/*
 * Shows a combo box of currencies, or a placeholder page when there are none, as two pages of one
 * stacked widget. A single function, rebuild(), computes the list from three providers, the
 * party's ids and the selected id, fills the combo box and picks the page. It runs at
 * construction, when one of those providers notifies, and when the selected id or the party ids
 * are set from outside. A choice made by the user takes the other direction: it is stored first
 * and then reported through the callback.
 */
#include "core/currency/widgets/currency_dropdown.h"

#include "core/currency/currency_providers.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A thin indeterminate bar: a segment sliding along the track, on the window's clock.
class ThinProgressBar final : public QWidget {
public:
    explicit ThinProgressBar(QWidget* parent) : QWidget(parent) {
        setObjectName(u"currencyLoading"_s);
        setFixedHeight(3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        clock_ = &OverlayHost::clockFor(this);
        // With a ManualClock no repaint timer is started, so the bar moves only when something
        // else repaints it. Otherwise it repaints about every 16 ms while shown.
        if (!dynamic_cast<ManualClock*>(clock_)) frames_ = clock_->every(16, this, [this] { update(); });
    }
    void hideEvent(QHideEvent* e) override {
        frames_.cancel();
        QWidget::hideEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor track = AppColors::primaryColor();
        track.setAlphaF(0.18);
        p.fillRect(rect(), track);
        // The clock is known only after the first showEvent; a paint before that falls back to the
        // system clock.
        const qint64 now = (clock_ ? clock_ : &Clock::system())->nowMs();
        const double t = double(now % 1400) / 1400.0;
        const int w = std::max(1, width() / 3);
        // The segment starts and ends outside the track, so the wrap every 1400 ms is not seen. At
        // width 240 the segment is 80 wide: x is -80 at 0 ms, 80 at 700 ms and approaches 240 at
        // the end.
        const int x = int((width() + w) * t) - w;
        p.fillRect(QRect(x, 0, w, height()), AppColors::primaryColor());
    }

private:
    Clock* clock_ = nullptr;
    Timer frames_;
};

// The decorated field shown while there is nothing to choose from.
class EmptyField final : public QWidget {
public:
    explicit EmptyField(QWidget* parent) : QWidget(parent) { setObjectName(u"currencyEmpty"_s); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTheme::colors().inputBorder, 1));
        p.setBrush(AppTheme::colors().surface);
        // The half-pixel inset centres the 1-pixel pen on whole pixels and keeps the outline
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

}  // namespace

CurrencyDropdown::CurrencyDropdown(ProviderContainer& container, std::optional<qint64> selectedId, ChangeFn onChanged,
                                   std::optional<QList<qint64>> partyIds, QString label, bool enabled, int width,
                                   QWidget* parent)
    : QWidget(parent),
      container_(container),
      selectedId_(selectedId),
      onChanged_(std::move(onChanged)),
      partyIds_(std::move(partyIds)),
      editable_(enabled) {
    setObjectName(u"currencyDropdown"_s);
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!label.isEmpty()) {
        label_ = plainLabel(u"inputLabel"_s, this);
        label_->setText(label);
        column->addWidget(label_);
    }
    stack_ = new QStackedWidget(this);
    empty_ = new EmptyField(stack_);
    empty_->setFixedHeight(44);
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setContentsMargins(14, 0, 14, 0);
    dash_ = new QLabel(u"\u2014"_s, empty_);
    dash_->setTextFormat(Qt::PlainText);
    bar_ = new ThinProgressBar(empty_);
    emptyLayout->addWidget(dash_, 0, Qt::AlignVCenter);
    emptyLayout->addWidget(bar_, 0, Qt::AlignVCenter);
    combo_ = new QComboBox(stack_);
    combo_->setObjectName(u"currencyCombo"_s);
    // The size hint follows the minimum length set below instead of the longest label, so a long
    // currency name does not push against the fixed width.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(4);
    stack_->addWidget(empty_);
    stack_->addWidget(combo_);
    column->addWidget(stack_);

    // QComboBox emits activated for user choices only, so the setCurrentIndex call in rebuild()
    // does not reach onChanged_.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= items_.size()) return;
        // This must be a copy: the callback may call setSelectedId(), and the rebuild that follows
        // replaces items_ while the callback still uses its argument.
        const CurrencyInfo chosen = items_[index];
        selectedId_ = chosen.id;
        if (onChanged_) onChanged_(chosen);
    });

    const auto again = [this] { rebuild(); };
    subscriptions_ += container_.listen(allCurrenciesProvider, again);
    subscriptions_ += container_.listen(shopCurrenciesProvider, again);
    subscriptions_ += container_.listen(currentShopInfoProvider, again);
    rebuild();
}

// The listeners capture this, so they are dropped before any member or child widget is destroyed.
CurrencyDropdown::~CurrencyDropdown() { subscriptions_.clear(); }

QWidget* CurrencyDropdown::placeholder() const { return empty_; }
// isHidden() reads the bar's own flag, so the answer is right even while the window itself is not
// shown.
bool CurrencyDropdown::isShowingProgress() const { return stack_->currentWidget() == empty_ && !bar_->isHidden(); }

void CurrencyDropdown::setSelectedId(std::optional<qint64> id) {
    selectedId_ = id;
    rebuild();
}

void CurrencyDropdown::setPartyIds(std::optional<QList<qint64>> ids) {
    partyIds_ = std::move(ids);
    rebuild();
}

void CurrencyDropdown::setEditable(bool enabled) {
    editable_ = enabled;
    combo_->setEnabled(enabled);
}

void CurrencyDropdown::rebuild() {
    const QList<CurrencyInfo> catalogue = container_.read(allCurrenciesProvider).valueOr({});
    const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
    const AsyncValue<QList<CurrencyInfo>> shopCurrencies = container_.read(shopCurrenciesProvider);

    QList<CurrencyInfo> items;
    // An empty party list counts as no list. While the catalogue is empty, for example before it
    // has loaded, the shop's own currencies are used as well.
    if (partyIds_ && !partyIds_->isEmpty() && !catalogue.isEmpty()) {
        std::optional<QSet<qint64>> enabled;
        if (const auto* loaded = info.valueIf(); loaded && *loaded) {
            const auto& ids = (*loaded)->enabledCurrencyIds;
            // The set stays absent when the shop info is not loaded or enables nothing, so
            // forParty() can tell "unknown" from a real restriction.
            if (ids && !ids->isEmpty()) enabled = QSet<qint64>(ids->begin(), ids->end());
        }
        items = ShopCurrencies::forParty(catalogue, enabled, partyIds_, selectedId_);
    } else {
        items = shopCurrencies.valueOr({});
    }
    if (selectedId_) {
        const bool listed =
            std::any_of(items.begin(), items.end(), [this](const CurrencyInfo& c) { return c.id == *selectedId_; });
        // A selected id that is missing from the catalogue too is not added; the combo box then
        // shows no selection, while selectedId_ keeps its value.
        if (!listed)
            for (const CurrencyInfo& c : catalogue)
                if (c.id == *selectedId_) {
                    items.push_back(c);  // an old record keeps showing its currency
                    break;
                }
    }
    items_ = items;

    if (items_.isEmpty()) {
        // Only the shop's list decides between bar and dash; a catalogue still loading does not
        // show progress by itself.
        const bool loading = shopCurrencies.isLoading();
        bar_->setVisible(loading);
        dash_->setVisible(!loading);
        stack_->setCurrentWidget(empty_);
        return;
    }
    // Refilling changes the current index several times; the blocker keeps those steps from
    // reaching listeners of the combo box until this function returns.
    const QSignalBlocker block(combo_);
    combo_->clear();
    for (const CurrencyInfo& c : items_) combo_->addItem(c.label(), QVariant::fromValue(c.id));
    int index = -1;
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (selectedId_ && items_[i].id == *selectedId_) index = int(i);
    // Needed even for -1, because adding an item to an empty combo box selects it by itself.
    combo_->setCurrentIndex(index);
    combo_->setEnabled(editable_);
    stack_->setCurrentWidget(combo_);
}
