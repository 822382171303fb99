#include "features/sklad/presentation/detail/price_history_dialog.h"

#include "core/network/parse_error.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/data/sklad_repository.h"
#include "features/sklad/presentation/detail/card_widgets.h"
#include "features/sklad/presentation/sklad_text.h"
#include "shared/format/date_format.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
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

PriceHistoryItem PriceHistoryItem::fromJson(const Json& o) {
    const auto id = o.find("id");
    if (id == o.end() || !id->is_number()) throw ParseError("price history \"id\" must be a number");
    PriceHistoryItem item;
    item.priceType = skladjson::text(o, "price_type").value_or(u"sale"_s);
    item.oldPrice = historyNumber(o, "old_price");
    item.oldPriceExact = skladjson::text(o, "old_price_exact");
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

QString priceHistoryValue(const std::optional<double>& number, const std::optional<QString>& exact,
                          const std::optional<QString>& code) {
    if (!number) return u"\u2014"_s;
    const QString c = code.value_or(QString());
    const QString amount =
        exact ? format::formatTradeMoney(*exact, c) : format::formatTradeMoney(format::TradeValue(*number), c);
    return (amount + u' ' + c).trimmed();
}

namespace {

QString historyTypeLabel(const QString& type) {
    const SkladText t = SkladText::of();
    if (type == u"cost") return t.pick(u"Tan narx", u"Себестоимость");
    if (type == u"credit") return t.pick(u"Nasiya narxi", u"Цена в кредит");
    return t.pick(u"Sotuv narxi", u"Цена продажи");
}

// The type label on its own colour at 12 %.
class HistoryTypeChip : public QLabel {
public:
    HistoryTypeChip(const QString& type, QWidget* parent) : QLabel(parent), cost_(type == u"cost") {
        setTextFormat(Qt::PlainText);
        setText(historyTypeLabel(type));
        setAlignment(Qt::AlignCenter);
        setFixedWidth(110);
        setMinimumHeight(26);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        setFont(f);
    }
    QColor colour() const { return cost_ ? QColor(0xFFFE813A) : AppColors::primaryColor(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colour(), 0.12));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setPen(colour());
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool cost_;
};

class PriceHistoryContent : public DialogContent {
public:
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
        connect(type_, &QComboBox::activated, this, [this](int i) {
            const QString v = type_->itemData(i).toString();
            typeFilter_ = v.isEmpty() ? std::nullopt : std::optional<QString>(v);
            reload();
        });
        connect(currency_, &QComboBox::activated, this, [this](int i) {
            currencyFilter_ = i > 0 ? std::optional<qint64>(currency_->itemData(i).toLongLong()) : std::nullopt;
            reload();
        });
        connect(unit_, &QComboBox::activated, this, [this](int i) {
            unitFilter_ = i > 0 ? std::optional<qint64>(unit_->itemData(i).toLongLong()) : std::nullopt;
            reload();
        });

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
        scroll_ = new QScrollArea(stack_);
        scroll_->setObjectName(u"historyScroll"_s);
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        rows_ = new QWidget(scroll_);
        rowsLayout_ = new QVBoxLayout(rows_);
        rowsLayout_->setContentsMargins(0, 0, 0, 0);
        rowsLayout_->setSpacing(0);
        rowsLayout_->addStretch(1);
        scroll_->setWidget(rows_);
        stack_->addWidget(scroll_);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeMore(); });
        connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { maybeMore(); });
        retranslate();
        reload();
    }

    bool isLoadingMore() const { return loadingMore_; }

protected:
    void retranslate() override {
        const SkladText t = SkladText::of();
        title_->setTexts(t.pick(u"Narx tarixi", u"История цен"), subtitle_);
        empty_->setText(t.pick(u"Narx o'zgarishlari hali yo'q", u"Изменений цен пока нет"));
        fillFilters();
    }

private:
    void fillFilters() {
        const SkladText t = SkladText::of();
        {
            const QSignalBlocker block(type_);
            type_->clear();
            type_->addItem(t.pick(u"Barchasi", u"Все"), QString());
            type_->addItem(t.pick(u"Tan narx", u"Себестоимость"), u"cost"_s);
            type_->addItem(t.pick(u"Sotuv narxi", u"Цена продажи"), u"sale"_s);
            if (credit_) type_->addItem(t.pick(u"Nasiya narxi", u"Цена в кредит"), u"credit"_s);
            type_->setCurrentIndex(std::max(0, type_->findData(typeFilter_.value_or(QString()))));
            type_->setToolTip(t.pick(u"Narx turi", u"Тип цены"));
        }
        const auto facet = [this](QComboBox* box, const char* key, const QString& first,
                                  const std::optional<qint64>& selected) {
            const QSignalBlocker block(box);
            box->clear();
            box->addItem(first);
            box->setToolTip(first);
            const Json* list = facets_ && facets_->is_object() && facets_->contains(key) ? &(*facets_)[key] : nullptr;
            if (list && list->is_array())
                for (const Json& e : *list) {
                    if (!e.is_object()) continue;
                    const auto id = e.find("id");
                    if (id == e.end() || !id->is_number()) continue;
                    box->addItem(skladjson::text(e, "name").value_or(u"\u2014"_s),
                                 QVariant::fromValue(id->get<qint64>()));
                }
            int index = 0;
            if (selected)
                for (int i = 1; i < box->count(); ++i)
                    if (box->itemData(i).toLongLong() == *selected) index = i;
            box->setCurrentIndex(index);
        };
        facet(currency_, "currencies", t.pick(u"Valyuta", u"Валюта"), currencyFilter_);
        facet(unit_, "units", t.pick(u"Birlik", u"Единица"), unitFilter_);
    }

    void reload() {
        page_ = 1;
        loading_ = true;
        error_->clear();
        present();
        spawn(load(true), this);
    }

    void maybeMore() {
        if (loading_ || loadingMore_ || page_ >= lastPage_ || stack_->currentWidget() != scroll_) return;
        QScrollBar* bar = scroll_->verticalScrollBar();
        if (bar->value() < bar->maximum() - 200) return;
        loadingMore_ = true;
        ++page_;
        spawn(load(false), this);
    }

    QCoro::Task<> load(bool reset) {
        const int seq = ++requests_;
        const int page = page_;
        QPointer<PriceHistoryContent> self(this);
        ApiResult<PriceHistoryPage> result =
            co_await container_.read(skladRepositoryProvider)
                .fetchPriceHistory(currencyFilter_, page, productId_, typeFilter_, unitFilter_);
        if (!self || seq != requests_) co_return;
        QList<PriceHistoryItem> items;
        std::optional<QString> failure;
        if (result.isSuccess()) {
            try {
                for (const std::shared_ptr<const Json>& e : result.data().items)
                    items << PriceHistoryItem::fromJson(*e);
            } catch (const ParseError&) {
                failure = cardSomethingWrong();
            }
        } else {
            failure = result.failure().message;
        }
        if (!failure) {
            if (reset) items_.clear();
            items_ += items;
            facets_ = result.data().facets;
            lastPage_ = result.data().lastPage;
            fillFilters();
        } else if (reset) {
            error_->setText(*failure);
        } else {
            page_ = std::max(1, page - 1);
        }
        loading_ = false;
        loadingMore_ = false;
        present();
        // A fresh first page starts at the top, so its end is not taken for a request of more.
        if (reset) scroll_->verticalScrollBar()->setValue(0);
    }

    void present() {
        if (loading_) {
            stack_->setCurrentIndex(0);
            return;
        }
        if (!error_->text().isEmpty()) {
            stack_->setCurrentWidget(error_);
            return;
        }
        if (items_.isEmpty()) {
            stack_->setCurrentIndex(2);
            return;
        }
        while (rowsLayout_->count() > 1) {
            QLayoutItem* item = rowsLayout_->takeAt(0);
            delete item->widget();
            delete item;
        }
        int index = 0;
        for (const PriceHistoryItem& item : items_) {
            if (index++) {
                auto* line = new QFrame(rows_);
                line->setFrameShape(QFrame::HLine);
                line->setProperty("role", u"divider"_s);
                rowsLayout_->insertWidget(rowsLayout_->count() - 1, line);
            }
            rowsLayout_->insertWidget(rowsLayout_->count() - 1, row(item));
        }
        if (page_ < lastPage_) {
            auto* more = new QWidget(rows_);
            more->setObjectName(u"historyMore"_s);
            (new QHBoxLayout(more))->addWidget(new Spinner(20, 2.5, {}, more), 0, Qt::AlignCenter);
            rowsLayout_->insertWidget(rowsLayout_->count() - 1, more);
        }
        stack_->setCurrentWidget(scroll_);
    }

    QWidget* row(const PriceHistoryItem& item) {
        const SkladText t = SkladText::of();
        auto* w = new QWidget(rows_);
        w->setObjectName(u"historyRow"_s);
        auto* layout = new QHBoxLayout(w);
        layout->setContentsMargins(0, 10, 0, 10);
        layout->setSpacing(12);
        layout->addWidget(new HistoryTypeChip(item.priceType, w), 0, Qt::AlignTop);
        auto* middle = new QVBoxLayout();
        auto* values = new QHBoxLayout();
        QLabel* oldValue = plainLabel(u"secondary"_s, w);
        oldValue->setObjectName(u"oldValue"_s);
        oldValue->setText(priceHistoryValue(item.oldPrice, item.oldPriceExact, item.currencyCode));
        QLabel* arrow = plainLabel(u"secondary"_s, w);
        arrow->setText(u"→"_s);
        QLabel* newValue = plainLabel(u"strong"_s, w);
        newValue->setObjectName(u"newValue"_s);
        newValue->setText(priceHistoryValue(item.newPrice, item.newPriceExact, item.currencyCode));
        values->addWidget(oldValue);
        values->addWidget(arrow);
        values->addWidget(newValue);
        values->addStretch(1);
        middle->addLayout(values);
        QLabel* second = plainLabel(u"caption"_s, w, true);
        second->setObjectName(u"unitLine"_s);
        QString text = item.unitName && !item.unitName->isEmpty()
                           ? *item.unitName
                           : t.pick(u"Birlik: eski yozuvda ko‘rsatilmagan", u"Единица не указана в старой записи");
        if (!item.changedBy.value_or(QString()).isEmpty()) text += u" · "_s + *item.changedBy;
        second->setText(text);
        middle->addWidget(second);
        layout->addLayout(middle, 1);
        QLabel* when = plainLabel(u"caption"_s, w);
        when->setText(item.createdAt ? format::formatDateTime(*item.createdAt) : u"\u2014"_s);
        layout->addWidget(when, 0, Qt::AlignTop);
        return w;
    }

    ProviderContainer& container_;
    qint64 productId_;
    QString subtitle_;
    bool credit_;
    QList<PriceHistoryItem> items_;
    int page_ = 1;
    int lastPage_ = 1;
    bool loading_ = true;
    bool loadingMore_ = false;
    int requests_ = 0;
    std::optional<QString> typeFilter_;
    std::optional<qint64> currencyFilter_;
    std::optional<qint64> unitFilter_;
    std::shared_ptr<const Json> facets_;
    SkladDialogTitle* title_;
    QComboBox* type_;
    QComboBox* currency_;
    QComboBox* unit_;
    QStackedWidget* stack_;
    QLabel* error_;
    QLabel* empty_;
    QScrollArea* scroll_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
};

}  // namespace

QCoro::Task<> showPriceHistoryDialog(ProviderContainer& container, QWidget* context, qint64 productId, QString subtitle,
                                     bool creditEnabled) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    OverlayDialog* dialog =
        host->open(new PriceHistoryContent(container, productId, std::move(subtitle), creditEnabled),
                   {.width = 620, .maxWidth = 668});
    co_await dialog->result();
}
