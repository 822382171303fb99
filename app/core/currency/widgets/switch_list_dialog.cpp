/*
 * Builds the dialog's content and runs its two asynchronous jobs, loading the list and saving one
 * switch. openCurrencySwitchDialog() creates the content, puts it in an overlay and starts load(),
 * whose answer reaches loaded() and becomes rows. A click goes through onToggled() to the
 * configured toggle and comes back in toggled(). The state lives in on_ and savingId_, and
 * refreshRows() makes the switches mirror it. A shared flag carries the news of a saved change out
 * to the handle, where it can be read after the content is gone.
 */
#include "core/currency/widgets/switch_list_dialog.h"

#include "shared/widgets/labels.h"

#include "core/state/spawn.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_toggle.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int dialogWidth = 480;
constexpr int dialogHeight = 520;
constexpr int dialogPadding = 24;

// One currency's row. It decides nothing about on or off: the content sets the switch and handles
// its clicks.
class SwitchRow final : public QWidget {
public:
    SwitchRow(const CurrencySwitchItem& item, std::function<QString()> pinnedLabel, QWidget* parent)
        : QWidget(parent), item_(item), pinnedLabel_(std::move(pinnedLabel)) {
        setObjectName(u"currencyRow_"_s + QString::number(item.id));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 6, 4, 6);
        row->setSpacing(10);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        title_ = plainLabel({}, this, true);
        title_->setObjectName(u"rowTitle"_s);
        title_->setWordWrap(false);
        subtitle_ = plainLabel(u"caption"_s, this, true);
        subtitle_->setObjectName(u"rowSubtitle"_s);
        subtitle_->setWordWrap(false);
        texts->addWidget(title_);
        texts->addWidget(subtitle_);
        row->addLayout(texts, 1);
        progress_ = new Spinner(18, 2, {}, this);
        progress_->hide();
        row->addWidget(progress_, 0, Qt::AlignVCenter);
        toggle_ = new SwitchToggle(this);
        toggle_->setObjectName(u"rowSwitch"_s);
        row->addWidget(toggle_, 0, Qt::AlignVCenter);
        retranslate();
    }

    const CurrencySwitchItem& item() const { return item_; }
    SwitchToggle* toggle() const { return toggle_; }
    void setSaving(bool saving) { progress_->setVisible(saving); }

    void retranslate() {
        title_->setText(item_.flag.isEmpty() ? item_.code : item_.flag + u' ' + item_.code);
        // Asked anew on each language change, which a fixed text could not follow. An item named
        // "Dollar" with the label "main" reads "Dollar · main" when pinned.
        const QString pinned = pinnedLabel_ ? pinnedLabel_() : l10n::tr(u"основная", u"asosiy");
        subtitle_->setText(item_.pinned ? item_.name + u" · "_s + pinned : item_.name);
    }
    // Expects the query trimmed and in lower case, as applySearch() passes it, because only the
    // item's texts are lowered here. The flag is not searched.
    bool matches(const QString& query) const {
        return query.isEmpty() || item_.code.toLower().contains(query) || item_.name.toLower().contains(query);
    }

private:
    CurrencySwitchItem item_;
    std::function<QString()> pinnedLabel_;
    QLabel* title_;
    QLabel* subtitle_;
    Spinner* progress_;
    SwitchToggle* toggle_;
};

class SwitchListContent final : public QWidget {
public:
    SwitchListContent(CurrencySwitchConfig config, std::shared_ptr<bool> changed)
        : config_(std::move(config)), changed_(std::move(changed)) {
        setObjectName(u"currencySwitchDialog"_s);
        // The overlay's padding is taken off at the top and the bottom: 520 - 2 * 24 = 472.
        setFixedHeight(dialogHeight - 2 * dialogPadding);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        title_ = plainLabel(u"dialogTitle"_s, this, true);
        title_->setText(config_.title);
        column->addWidget(title_);
        column->addSpacing(6);
        subtitle_ = plainLabel(u"secondarySmall"_s, this, true);
        subtitle_->setText(config_.subtitle);
        column->addWidget(subtitle_);
        column->addSpacing(12);

        search_ = new QLineEdit(this);
        search_->setObjectName(u"currencySearch"_s);
        search_->setTextMargins(26, 0, 0, 0);
        search_->setProperty("role", u"compact"_s);
        auto* searchIcon = new IconWidget(
            icons::search, 18, [] { return AppTheme::colors().hint; }, search_);
        searchIcon->move(10, 10);
        search_->hide();
        connect(search_, &QLineEdit::textChanged, this, [this] { applySearch(); });
        column->addWidget(search_);
        // The gap is a widget, not a layout spacing, so that it can be hidden together with the
        // field.
        searchGap_ = new QWidget(this);
        searchGap_->setFixedHeight(8);
        searchGap_->hide();
        column->addWidget(searchGap_);

        stack_ = new QStackedWidget(this);
        auto* loading = new QWidget(stack_);
        auto* loadingLayout = new QVBoxLayout(loading);
        loadingLayout->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
        auto* failed = new QWidget(stack_);
        auto* failedLayout = new QVBoxLayout(failed);
        retry_ = new AppButton(AppButton::Variant::Text, failed);
        retry_->setObjectName(u"retryButton"_s);
        connect(retry_, &QPushButton::clicked, this, [this] { load(); });
        failedLayout->addWidget(retry_, 0, Qt::AlignCenter);
        scroll_ = new QScrollArea(stack_);
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->viewport()->setAutoFillBackground(false);
        // The order fixes the indexes that load() and loaded() use: 0 spinner, 1 retry, 2 list.
        stack_->addWidget(loading);
        stack_->addWidget(failed);
        stack_->addWidget(scroll_);
        column->addWidget(stack_, 1);

        note_ = plainLabel(u"secondarySmall"_s, this, true);
        note_->setObjectName(u"noteText"_s);
        note_->setText(config_.note);
        note_->setVisible(!config_.note.isEmpty());
        column->addWidget(note_);
        error_ = plainLabel(u"error"_s, this, true);
        error_->setObjectName(u"errorText"_s);
        error_->hide();
        column->addWidget(error_);
        if (config_.footer)
            if (QWidget* footer = config_.footer(this)) {
                // From here the content owns the footer, whatever parent the callback gave it. A
                // null answer leaves the footer out.
                footer->setParent(this);
                column->addWidget(footer, 0, Qt::AlignLeft);
            }
        column->addSpacing(8);
        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        close_ = new AppButton(AppButton::Variant::Text, this);
        close_->setObjectName(u"closeButton"_s);
        actions->addWidget(close_);
        column->addLayout(actions);
        // Has to follow the creation of the search field and both buttons, whose texts it sets.
        retranslate();
    }

    AppButton* closeButton() const { return close_; }
    QLineEdit* searchField() const { return search_; }

    // Serves the first load and the retry button alike, so it first returns to the spinner and
    // hides the search until loaded() knows the size of the list.
    void load() {
        stack_->setCurrentIndex(0);
        search_->hide();
        searchGap_->hide();
        if (!config_.load) return;
        QPointer<SwitchListContent> self(this);
        CurrencySwitchConfig::Load loadFn = config_.load;
        // The coroutine takes everything as parameters, which are kept in its frame. Captures
        // would live in this local lambda, which is gone once load() returns, while the coroutine
        // may still be waiting.
        auto run = [](QPointer<SwitchListContent> self, CurrencySwitchConfig::Load loadFn) -> QCoro::Task<void> {
            QCoro::Task<ApiResult<CurrencySwitchLoad>> pending = loadFn();
            ApiResult<CurrencySwitchLoad> result = co_await std::move(pending);
            // The content may have been destroyed during the wait; self is null then and the
            // answer is dropped.
            if (self) self->loaded(std::move(result));
        };
        spawn(run(self, std::move(loadFn)), this);
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(event);
    }

private:
    void retranslate() {
        search_->setPlaceholderText(l10n::tr(u"Поиск", u"Qidirish"));
        retry_->setText(l10n::tr(u"Повторить", u"Qayta urinish"));
        close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
        for (SwitchRow* row : rows_) row->retranslate();
    }

    // Smaller ranks come first. A pinned item gets 0 even when its id is missing from the ids
    // switched on.
    static int rank(const CurrencySwitchItem& item, const QList<qint64>& on) {
        if (item.pinned) return 0;
        return on.contains(item.id) ? 1 : 2;
    }

    void loaded(ApiResult<CurrencySwitchLoad> result) {
        if (result.isFailure()) {
            stack_->setCurrentIndex(1);
            return;
        }
        CurrencySwitchLoad data = result.takeData();
        // Set before sorting, because the comparison ranks the items by on_.
        on_ = data.on;
        QList<CurrencySwitchItem> items = data.items;
        std::stable_sort(items.begin(), items.end(), [this](const CurrencySwitchItem& a, const CurrencySwitchItem& b) {
            return rank(a, on_) < rank(b, on_);
        });
        auto* list = new QWidget();
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 8, 0);
        column->setSpacing(0);
        // The old pointers go before setWidget() below, which deletes the previous list along with
        // its rows.
        rows_.clear();
        for (const CurrencySwitchItem& item : items) {
            auto* row = new SwitchRow(item, config_.pinnedLabel, list);
            // clicked comes only from the user's action, not from setChecked(), so refreshRows()
            // can set the switches without starting a save.
            connect(row->toggle(), &QAbstractButton::clicked, this,
                    [this, row](bool checked) { onToggled(row, checked); });
            column->addWidget(row);
            rows_.push_back(row);
        }
        // The given order, which each group keeps when the rows are grouped again.
        loadedOrder_.clear();
        // Each row is taken once, so two items with the same id still get a row each.
        for (const CurrencySwitchItem& item : data.items)
            for (SwitchRow* row : rows_)
                if (row->item().id == item.id && !loadedOrder_.contains(row)) {
                    loadedOrder_.push_back(row);
                    break;
                }
        column->addStretch(1);
        column->setAlignment(Qt::AlignTop);
        // The layout is already in place here, as QScrollArea requires for the widget to show.
        scroll_->setWidget(list);
        // Must come after setWidget(), which turns the background fill on.
        list->setAutoFillBackground(false);
        stack_->setCurrentIndex(2);
        // Counts the whole list, not the matches: 7 items show the field, 6 do not, and typing
        // never hides it.
        const bool searchable = items.size() >= currencySearchFrom;
        search_->setVisible(searchable);
        searchGap_->setVisible(searchable);
        refreshRows();
        applySearch();
    }

    // Brings switches, spinners and the error line in step with the state. Call it after each
    // change of on_, savingId_ or the error text.
    void refreshRows() {
        for (SwitchRow* row : rows_) {
            const CurrencySwitchItem& item = row->item();
            row->toggle()->setChecked(item.pinned || on_.contains(item.id));
            // While any save is running, all switches are disabled, not just the one being saved.
            const bool reacts = bool(config_.toggle) && !item.pinned && !savingId_;
            row->toggle()->setEnabled(reacts);
            // An empty savingId_ equals no id, not even 0, so no spinner shows when nothing is
            // being saved.
            row->setSaving(savingId_ == item.id);
        }
        error_->setVisible(error_->text().size() > 0);
    }

    // The rows in their groups again, each group in the order it was loaded in.
    void regroup() {
        auto* column = scroll_->widget() ? qobject_cast<QVBoxLayout*>(scroll_->widget()->layout()) : nullptr;
        if (!column) return;
        // Starts from the loaded order, not the displayed one. Say 5, 3, 8 were loaded with 3
        // pinned and 8 on: the rows show 3, 8, 5. Once 5 is switched on, the result is 3, 5, 8,
        // whereas sorting the displayed rows would leave 3, 8, 5.
        QList<SwitchRow*> ordered = loadedOrder_;
        std::stable_sort(ordered.begin(), ordered.end(), [this](const SwitchRow* a, const SwitchRow* b) {
            return rank(a->item(), on_) < rank(b->item(), on_);
        });
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            // Taking a row out of the layout neither deletes nor hides it, so rows filtered out by
            // the search stay hidden. The stretch remains last, since the rows fill the places
            // from 0 up.
            column->removeWidget(ordered[i]);
            column->insertWidget(int(i), ordered[i]);
        }
        rows_ = ordered;
    }

    void applySearch() {
        const QString query = search_->text().trimmed().toLower();
        for (SwitchRow* row : rows_) row->setVisible(row->matches(query));
    }

    void onToggled(SwitchRow* row, bool checked) {
        const qint64 id = row->item().id;
        // The click has already flipped the button, so a refused one is set back from on_.
        if (!config_.toggle || row->item().pinned || savingId_) {
            refreshRows();
            return;
        }
        savingId_ = id;
        error_->clear();
        // on_ still holds the old ids, so the switch returns to its former position beside the
        // spinner and moves only when the save succeeds.
        refreshRows();
        QPointer<SwitchListContent> self(this);
        auto run = [](QPointer<SwitchListContent> self, CurrencySwitchConfig::Toggle toggle, qint64 id, bool on,
                      QList<qint64> current) -> QCoro::Task<void> {
            QCoro::Task<CurrencySwitchConfig::ToggleResult> pending = toggle(id, on, current);
            CurrencySwitchConfig::ToggleResult result = co_await std::move(pending);
            if (self) self->toggled(std::move(result));
        };
        // The coroutine gets its own copy of the ids, along with the state the click asked for.
        spawn(run(self, config_.toggle, id, checked, on_), this);
    }

    void toggled(CurrencySwitchConfig::ToggleResult result) {
        savingId_.reset();
        if (auto* ids = std::get_if<QList<qint64>>(&result)) {
            // The answer replaces the whole set of ids, and regroup() needs it in place because it
            // ranks by on_.
            on_ = *ids;
            *changed_ = true;
            if (config_.regroupOnChange) regroup();
        } else {
            // on_ is left alone, so the switch keeps its former position and refreshRows() shows
            // the message.
            error_->setText(std::get<QString>(result));
        }
        refreshRows();
    }

    CurrencySwitchConfig config_;
    std::shared_ptr<bool> changed_;
    QList<qint64> on_;
    // The id being saved, empty when idle. It is also the lock that admits one save at a time.
    std::optional<qint64> savingId_;
    // Rows as displayed; loadedOrder_ holds the same ones as loaded. The list inside scroll_ owns
    // them.
    QList<SwitchRow*> rows_;
    QList<SwitchRow*> loadedOrder_;
    QLabel* title_;
    QLabel* subtitle_;
    QLineEdit* search_;
    QWidget* searchGap_;
    QStackedWidget* stack_;
    AppButton* retry_;
    QScrollArea* scroll_;
    QLabel* note_;
    QLabel* error_;
    AppButton* close_;
};

}  // namespace

CurrencySwitchHandle openCurrencySwitchDialog(QWidget* context, CurrencySwitchConfig config) {
    auto changed = std::make_shared<bool>(false);
    CurrencySwitchHandle handle{nullptr, changed};
    OverlayHost* host = OverlayHost::of(context);
    // Returns before the content exists, so no load starts and the handle's dialog stays null.
    if (!host) return handle;
    auto* content = new SwitchListContent(std::move(config), changed);
    DialogOptions options;
    options.width = dialogWidth;
    options.padding = dialogPadding;
    options.dismissible = true;
    OverlayDialog* dialog = host->open(content, options);
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(content->closeButton(), &QPushButton::clicked, dialog, [guard, changed] {
        // The flag is read at the click, not when connecting, so it includes saves made meanwhile.
        if (guard) guard->done(*changed);
    });
    handle.dialog = dialog;
    content->load();
    return handle;
}

QCoro::Task<bool> showCurrencySwitchDialog(QWidget* context, CurrencySwitchConfig config) {
    const CurrencySwitchOutcome outcome = co_await runCurrencySwitchDialog(context, std::move(config));
    // Esc and a click outside count like "Закрыть": a saved change is reported either way.
    co_return outcome.changed;
}

QCoro::Task<CurrencySwitchOutcome> runCurrencySwitchDialog(QWidget* context, CurrencySwitchConfig config) {
    CurrencySwitchHandle handle = openCurrencySwitchDialog(context, std::move(config));
    if (!handle.dialog) co_return CurrencySwitchOutcome{};
    // The button closes with a value; a dismissal with none.
    const QVariant result = co_await handle.dialog->result();
    // The saved change comes from the shared flag, not from the result, whose mere validity tells
    // the button from a dismissal.
    co_return CurrencySwitchOutcome{bool(*handle.changed), result.isValid()};
}
