/*
 * Shows one product's price changes in an overlay dialog and loads them page by page. Choosing a
 * filter stores an optional value and starts again from page 1, while scrolling near the end of
 * the list asks for the next page. Both ways lead into one coroutine, which numbers its requests
 * and ignores an answer that a newer request has overtaken. An accepted answer updates the rows,
 * the last page and the filter choices, and the dialog then shows one of four stacked views:
 * spinner, error, empty notice or list.
 */
#include "features/sklad/presentation/detail/price_history_dialog.h"

#include "core/network/parse_error.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/presentation/detail/card_widgets.h"
#include "features/sklad/presentation/detail/price_history_row_delegate.h"
#include "features/sklad/presentation/sklad_dialog_title.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_theme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<double> historyNumber(const Json& o, const char* key) {
    const std::optional<QString> text = skladjson::text(o, key);
    if (!text) return std::nullopt;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

// The id is only checked, not stored; it is the one field that can reject a row here, as the
// others fall back to a default or to none. load() catches the error and treats the whole page as
// failed.
PriceHistoryItem PriceHistoryItem::fromJson(const Json& o) {
    const auto id = o.find("id");
    if (id == o.end() || !id->is_number()) throw ParseError("price history \"id\" must be a number");
    PriceHistoryItem item;
    item.priceType = skladjson::text(o, "price_type").value_or(u"sale"_s);
    item.oldPrice = historyNumber(o, "old_price");
    item.oldPriceExact = skladjson::text(o, "old_price_exact");
    // Without a separate exact field the plain one serves as the exact text: an old_price of
    // "1200.50" yields the number 1200.5 and keeps "1200.50" with its trailing zero.
    if (!item.oldPriceExact) item.oldPriceExact = skladjson::text(o, "old_price");
    item.newPrice = historyNumber(o, "new_price");
    item.newPriceExact = skladjson::text(o, "new_price_exact");
    if (!item.newPriceExact) item.newPriceExact = skladjson::text(o, "new_price");
    item.currencyCode = skladjson::text(o, "currency_code");
    item.unitName = skladjson::text(o, "unit_name_snapshot");
    item.changedBy = skladjson::text(o, "changed_by");
    item.createdAt = cardDate(o, "created_at");
    return item;
}

// The number decides whether there is a value at all, and the exact text only supplies the digits.
// An exact text whose number is missing therefore still shows the dash. Trimming removes the blank
// that is left over when there is no currency code.
QString priceHistoryValue(const std::optional<double>& number, const std::optional<QString>& exact,
                          const std::optional<QString>& code) {
    if (!number) return u"\u2014"_s;
    const QString c = code.value_or(QString());
    const QString amount =
        exact ? format::formatTradeMoney(*exact, c) : format::formatTradeMoney(format::TradeValue(*number), c);
    return (amount + u' ' + c).trimmed();
}

namespace {

class PriceHistoryContent : public DialogContent {
public:
    // The container is kept by reference and used for each page request, so it must outlive the
    // dialog.
    PriceHistoryContent(ProviderContainer& container, qint64 productId, QString subtitle, bool creditEnabled)
        : container_(container), productId_(productId), subtitle_(std::move(subtitle)), credit_(creditEnabled) {
        setObjectName(u"priceHistoryDialog"_s);
        setMinimumWidth(520);
        setMaximumWidth(620);
        setMinimumHeight(520);
        setMaximumHeight(640);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);
        auto* filters = new QHBoxLayout();
        filters->setSpacing(16);
        type_ = new QComboBox(this);
        type_->setObjectName(u"typeFilter"_s);
        currency_ = new QComboBox(this);
        currency_->setObjectName(u"currencyFilter"_s);
        unit_ = new QComboBox(this);
        unit_->setObjectName(u"unitFilter"_s);
        for (QComboBox* c : {type_, currency_, unit_}) filters->addWidget(c, 1);
        column->addLayout(filters);
        // activated fires only for a choice made by the user, so setting the index from code does
        // not start a reload. The "all" entry carries an empty string, which is turned into no
        // filter.
        connect(type_, &QComboBox::activated, this, [this](int i) {
            const QString v = type_->itemData(i).toString();
            typeFilter_ = v.isEmpty() ? std::nullopt : std::optional<QString>(v);
            reload();
        });
        // Entry 0 is the box's caption and has no id, so the position rather than the data tells
        // whether a filter is set.
        connect(currency_, &QComboBox::activated, this, [this](int i) {
            currencyFilter_ = i > 0 ? std::optional<qint64>(currency_->itemData(i).toLongLong()) : std::nullopt;
            reload();
        });
        connect(unit_, &QComboBox::activated, this, [this](int i) {
            unitFilter_ = i > 0 ? std::optional<qint64>(unit_->itemData(i).toLongLong()) : std::nullopt;
            reload();
        });

        // The order of adding matters: present() addresses the spinner as index 0 and the empty
        // notice as index 2.
        stack_ = new QStackedWidget(this);
        column->addWidget(stack_, 1);
        auto* spinnerBox = new QWidget(stack_);
        (new QVBoxLayout(spinnerBox))->addWidget(new Spinner(32, 3.5, {}, spinnerBox), 0, Qt::AlignCenter);
        stack_->addWidget(spinnerBox);
        error_ = plainLabel(u"alert"_s, stack_, true);
        error_->setObjectName(u"historyError"_s);
        error_->setAlignment(Qt::AlignCenter);
        stack_->addWidget(error_);
        auto* empty = new QWidget(stack_);
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->addStretch(1);
        emptyLayout->addWidget(new IconWidget(
                                   cardglyph::timeline, 44, [] { return AppTheme::colors().secondaryText; }, empty),
                               0, Qt::AlignCenter);
        empty_ = plainLabel(u"secondary"_s, empty);
        empty_->setObjectName(u"historyEmpty"_s);
        emptyLayout->addWidget(empty_, 0, Qt::AlignCenter);
        emptyLayout->addStretch(1);
        stack_->addWidget(empty);
        model_ = new PriceHistoryListModel(this);
        list_ = new SkladPagedList(stack_);
        list_->setObjectName(u"historyList"_s);
        list_->setModel(model_);
        list_->setItemDelegate(new PriceHistoryRowDelegate(list_));
        stack_->addWidget(list_);
        connect(list_, &SkladPagedList::nearEnd, this, [this] { maybeMore(); });
        // Both calls need all the widgets above to exist. retranslate() fills the captions and the
        // filter boxes, and reload() then shows the spinner and requests page 1.
        retranslate();
        reload();
    }

    bool isLoadingMore() const { return loadingMore_; }
    PriceHistoryListModel* model() const { return model_; }
    SkladPagedList* list() const { return list_; }

protected:
    // Filter entries hold translated texts, so the boxes are rebuilt as well; the user's choices
    // survive because they are kept in the filter members and not in the boxes.
    void retranslate() override {
        title_->setTexts(l10n::uzRu(u"Narx tarixi", u"История цен"), subtitle_);
        empty_->setText(l10n::uzRu(u"Narx o'zgarishlari hali yo'q", u"Изменений цен пока нет"));
        fillFilters();
    }

private:
    // Rebuilds the three boxes from the stored filters and the latest facets. It runs on a change
    // of language and after each accepted page, so it must not alter the filters themselves.
    void fillFilters() {
        {
            // Clearing and refilling moves the current index; the blocker keeps those steps from
            // reaching listeners of the box.
            const QSignalBlocker block(type_);
            type_->clear();
            type_->addItem(l10n::uzRu(u"Barchasi", u"Все"), QString());
            type_->addItem(l10n::uzRu(u"Tan narx", u"Себестоимость"), u"cost"_s);
            type_->addItem(l10n::uzRu(u"Sotuv narxi", u"Цена продажи"), u"sale"_s);
            if (credit_) type_->addItem(l10n::uzRu(u"Nasiya narxi", u"Цена в кредит"), u"credit"_s);
            // With no filter set, the search is for the empty string of the first entry.
            // findData() returns -1 when nothing matches, and max() turns that into entry 0.
            type_->setCurrentIndex(std::max(0, type_->findData(typeFilter_.value_or(QString()))));
            type_->setToolTip(l10n::uzRu(u"Narx turi", u"Тип цены"));
        }
        const auto facet = [this](QComboBox* box, const char* key, const QString& first,
                                  const std::optional<qint64>& selected) {
            const QSignalBlocker block(box);
            box->clear();
            box->addItem(first);
            box->setToolTip(first);
            // Facets come with a page, so before the first answer the box holds just its caption.
            // A missing key or a value that is not an array has the same result.
            const Json* list = facets_ && facets_->is_object() && facets_->contains(key) ? &(*facets_)[key] : nullptr;
            if (list && list->is_array())
                for (const Json& e : *list) {
                    if (!e.is_object()) continue;
                    const auto id = e.find("id");
                    // An entry without a numeric id could not be used as a filter and is left out,
                    // whereas one without a name is kept and shown as a dash.
                    if (id == e.end() || !id->is_number()) continue;
                    box->addItem(format::displayText(skladjson::text(e, "name").value_or(u"\u2014"_s)),
                                 QVariant::fromValue(id->get<qint64>()));
                }
            // The search starts at 1 because the caption has no data: it would read as 0 and could
            // match an id of 0.
            int index = 0;
            if (selected)
                for (int i = 1; i < box->count(); ++i)
                    if (box->itemData(i).toLongLong() == *selected) index = i;
            box->setCurrentIndex(index);
        };
        facet(currency_, "currencies", l10n::uzRu(u"Valyuta", u"Валюта"), currencyFilter_);
        facet(unit_, "units", l10n::uzRu(u"Birlik", u"Единица"), unitFilter_);
    }

    // The error text must be emptied before present(), which takes any text in that label as a
    // failure. An older request may still be running; load() discards its answer by number.
    void reload() {
        page_ = 1;
        loading_ = true;
        error_->clear();
        present();
        spawn(load(true), this);
    }

    // One page is fetched at a time, and only while the list is the visible view. With page_ 3 and
    // lastPage_ 3 nothing happens. page_ is raised before load() starts, because load() reads the
    // page to request from it.
    void maybeMore() {
        if (loading_ || loadingMore_ || page_ >= lastPage_ || stack_->currentWidget() != list_ || !list_->isNearEnd())
            return;
        loadingMore_ = true;
        ++page_;
        spawn(load(false), this);
    }

    // Fetches page_ with the current filters; reset tells whether the rows replace the list or
    // extend it.
    QCoro::Task<> load(bool reset) {
        // If request 4 is waiting when a filter change starts request 5, the answer to 4 finds
        // requests_ at 5 and stops. It leaves the loading flags alone, as they now belong to
        // request 5.
        const int seq = ++requests_;
        const int page = page_;
        QPointer<PriceHistoryContent> self(this);
        auto reading = fetchPriceHistory(container_, currencyFilter_, page, productId_, typeFilter_, unitFilter_);
        ApiResult<PriceHistoryPage> result = co_await std::move(reading);
        // The dialog may have been closed during the wait, so self is tested first; reading
        // requests_ already needs a living object.
        if (!self || seq != requests_) co_return;
        // Rows are collected in a local list first, so an unreadable one halfway through leaves
        // the model, the facets and the last page as they were.
        QList<PriceHistoryItem> items;
        std::optional<QString> failure;
        if (result.isSuccess()) {
            try {
                for (const std::shared_ptr<const Json>& e : result.data().items)
                    items << PriceHistoryItem::fromJson(*e);
            } catch (const ParseError&) {
                failure = ApiFailure::genericMessage();  // an unreadable row, as the REST client names it
            }
        } else {
            failure = result.failure().message;
        }
        if (!failure) {
            facets_ = result.data().facets;
            // Has to be updated before the comparisons below, which tell the model whether more
            // pages follow: true for page 1 of 3, false for page 3 of 3.
            lastPage_ = result.data().lastPage;
            if (reset) {
                model_->replace(std::move(items), page_ < lastPage_);
                list_->scrollToTop();
            } else {
                model_->append(items, page_ < lastPage_);
            }
            fillFilters();
        } else if (reset) {
            error_->setText(*failure);
        } else {
            // A failed further page shows no error and keeps the rows already loaded. Stepping
            // back lets the next approach to the end ask again: page 3 fails, page_ returns to 2,
            // and maybeMore() raises it to 3.
            page_ = std::max(1, page - 1);
        }
        // Both flags are cleared before present(), which would otherwise keep the spinner up.
        loading_ = false;
        loadingMore_ = false;
        present();
    }

    // The order of the tests is the priority. After a failed reload the model may still hold rows
    // of the earlier filter, so the error has to be checked before the rows.
    void present() {
        if (loading_)
            stack_->setCurrentIndex(0);
        else if (!error_->text().isEmpty())
            stack_->setCurrentWidget(error_);
        else if (model_->items().isEmpty())
            stack_->setCurrentIndex(2);
        else
            stack_->setCurrentWidget(list_);
    }

    ProviderContainer& container_;
    qint64 productId_;
    QString subtitle_;
    bool credit_;
    int page_ = 1;
    int lastPage_ = 1;
    bool loading_ = true;
    bool loadingMore_ = false;
    int requests_ = 0;
    std::optional<QString> typeFilter_;
    std::optional<qint64> currencyFilter_;
    std::optional<qint64> unitFilter_;
    // Kept between answers so that a change of language can refill the boxes without a new
    // request.
    std::shared_ptr<const Json> facets_;
    SkladDialogTitle* title_;
    QComboBox* type_;
    QComboBox* currency_;
    QComboBox* unit_;
    QStackedWidget* stack_;
    QLabel* error_;
    QLabel* empty_;
    PriceHistoryListModel* model_;
    SkladPagedList* list_;
};

}  // namespace

// Without an overlay host for the context widget the task finishes at once and nothing is opened.
// Otherwise it stays suspended until the dialog delivers its result, and the container has to
// remain alive for that whole time.
QCoro::Task<> showPriceHistoryDialog(ProviderContainer& container, QWidget* context, qint64 productId, QString subtitle,
                                     bool creditEnabled) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    OverlayDialog* dialog =
        host->open(new PriceHistoryContent(container, productId, std::move(subtitle), creditEnabled),
                   {.width = 620, .maxWidth = 668});
    co_await dialog->result();
}
