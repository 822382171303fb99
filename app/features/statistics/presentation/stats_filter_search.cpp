/*
 * Lets the user search for a filter option by text and pick one, in a dialog that is awaited as a
 * coroutine. pickFilterOption() opens the dialog and shares a slot for the answer with it. Typing
 * schedules run(), which awaits the search and passes its options on to render(); choose() fills
 * the slot and closes the dialog. Rows of the list and entries of options_ keep the same order, so
 * a row number is enough to find the option.
 */
#include "features/statistics/presentation/stats_filter_search.h"

#include "core/state/spawn.h"
#include "features/statistics/statistics_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "theme/app_theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

FilterSearchDialog::FilterSearchDialog(Clock& clock, QString title, Search search,
                                       std::shared_ptr<std::optional<ProductFilterOption>> picked, char16_t glyph,
                                       QWidget* parent)
    : DialogContent(parent), clock_(clock), search_(std::move(search)), glyph_(glyph), picked_(std::move(picked)) {
    setObjectName(u"filterSearchDialog"_s);
    setFixedSize(480 - 48, 420 - 48);  // the frame's padding makes up the rest
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = plainLabel(u"dialogTitle"_s, this);
    title_->setText(title);
    column->addWidget(title_);
    field_ = new QLineEdit(this);
    field_->setObjectName(u"filterSearchField"_s);
    field_->setClearButtonEnabled(true);
    column->addWidget(field_);
    // Animated on the window's clock: a style's busy bar would keep a timer of its own running.
    progress_ = new ProgressLine(3, this);
    column->addWidget(progress_);
    list_ = new QListWidget(this);
    list_->setObjectName(u"filterSearchOptions"_s);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setProperty("role", u"plainList"_s);
    // Holds because render() gives each row the same height of 40.
    list_->setUniformItemSizes(true);
    list_->setIconSize(QSize(20, 20));
    list_->setCursor(Qt::PointingHandCursor);
    column->addWidget(list_, 1);
    empty_ = plainLabel(u"secondary"_s, this, true);
    empty_->setObjectName(u"filterSearchEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"filterSearchCancel"_s);
    actions->addWidget(cancel_);
    column->addLayout(actions);

    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    // Depending on the platform a click can also activate the item, so one click may reach
    // choose() through both connections; choose() therefore tests hasClosed() first.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // textEdited reports the user's edits, not setText(). The text is read when the timer fires,
    // so the search gets what the field holds by then.
    connect(field_, &QLineEdit::textEdited, this,
            [this] { pending_ = clock_.after(debounceMs, this, [this] { spawn(run(this, field_->text()), this); }); });
    retranslate();
    // An empty search fills the list before anything is typed.
    spawn(run(this, QString()), this);
}

void FilterSearchDialog::choose(int row) {
    // QListWidget::row() gives -1 for an item it does not hold, hence the lower bound.
    if (hasClosed() || row < 0 || row >= options_.size()) return;
    *picked_ = options_[row];
    // The slot is filled before this call because pickFilterOption() reads it once the dialog has
    // ended. The value passed marks a choice; Cancel passes none.
    closeDialog(true);
}

// Static with a QPointer, since the dialog may be destroyed while the search is awaited; self is
// tested again after the wait. Each run takes a number: if "a" is run 1 and "ab" is run 2,
// requests_ is 2 and the answer to "a" is dropped, even when it arrives last. A dropped run leaves
// loading_ alone, as the newer one still needs it.
QCoro::Task<void> FilterSearchDialog::run(QPointer<FilterSearchDialog> self, QString text) {
    if (!self || self->hasClosed()) co_return;
    const int number = ++self->requests_;
    self->loading_ = true;
    self->render();
    QList<ProductFilterOption> found = co_await self->search_(text.trimmed());
    // Only the newest search of a dialog still open lands.
    if (!self || self->hasClosed() || number != self->requests_) co_return;
    self->options_ = std::move(found);
    self->loading_ = false;
    self->render();
}

// options_ is not emptied when a new search starts, so the previous options stay listed under the
// progress line until the new ones land.
void FilterSearchDialog::render() {
    progress_->setVisible(loading_);
    list_->clear();
    const QIcon icon = glyph_ ? glyphIcon(glyph_, AppTheme::colors().secondaryText, 20) : QIcon();
    for (const ProductFilterOption& option : options_) {
        auto* item = new QListWidgetItem(icon, option.name, list_);
        item->setSizeHint(QSize(0, 40));
        item->setToolTip(option.name);
    }
    // While a search runs, an empty list is not yet a result, so the message waits for the answer.
    const bool nothing = options_.isEmpty() && !loading_;
    empty_->setVisible(nothing);
    list_->setVisible(!nothing);
}

void FilterSearchDialog::retranslate() {
    field_->setPlaceholderText(StatsStrings::search());
    empty_->setText(StatsStrings::nothingFound());
    cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
}

// Closing within the 300 ms delay starts no search; one already running is dropped by run().
void FilterSearchDialog::dialogClosed() { pending_.cancel(); }

QCoro::Task<std::optional<ProductFilterOption>> pickFilterOption(QWidget* context, Clock& clock, QString title,
                                                                 FilterSearchDialog::Search search, char16_t glyph) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    // Shared ownership lets the slot be read here even if the dialog's content is already gone.
    auto picked = std::make_shared<std::optional<ProductFilterOption>>();
    auto* content = new FilterSearchDialog(clock, std::move(title), std::move(search), picked, glyph);
    OverlayDialog* dialog =
        host->open(content, {.dismissible = true, .width = 480, .maxWidth = 480, .initialFocus = content->field()});
    const QVariant answer = co_await dialog->result();
    // An invalid answer means the dialog closed without a choice.
    if (!answer.isValid()) co_return std::nullopt;
    co_return *picked;
}

}  // namespace stats
