#pragma once
// The rows of the debtor, creditor, instalment and settlement lists as one table-like list: each
// row carries its cells already formatted, so the delegate only paints them.
#include "features/statistics/data/statistics_models.h"
#include "features/statistics/presentation/stats_list_parts.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>
#include <optional>

namespace stats {

struct StatsCell {
    QString text;
    int share = 1;
    StatsTone tone = StatsTone::muted;
    bool strong = false;  // semi-bold
    bool right = false;   // right-aligned
    bool avatar = false;  // the avatar of the row's name in front
    bool clock = false;   // overdue debt: a clock after the text
    bool pill = false;    // the type label on a tint of its tone
    QString second;       // a smaller line under the text, in the error colour
    bool operator==(const StatsCell&) const = default;
};

struct StatsListRow {
    std::optional<qint64> clientId;  // none: the row ignores taps
    std::optional<QString> name;
    std::optional<QString> phone;
    QList<StatsCell> cells;
    bool operator==(const StatsListRow&) const = default;
};

StatsListRow debtorRow(const ShopDebtor& debtor);
StatsListRow installmentRow(const ShopInstallmentClient& client, const std::optional<QString>& currencyCode);
StatsListRow transactionRow(const ShopTransaction& transaction);

// The items of an answer that rows are made from when asked for.
class StatsRowSource {
public:
    virtual ~StatsRowSource() = default;
    virtual int size() const = 0;
    virtual StatsListRow row(int index) const = 0;
    virtual bool sameAs(const StatsRowSource& other) const = 0;
};

template <class T>
class StatsItemRows final : public StatsRowSource {
public:
    StatsItemRows(QList<T> items, StatsListRow (*make)(const T&)) : items_(std::move(items)), make_(make) {}
    int size() const override { return int(items_.size()); }
    StatsListRow row(int index) const override { return make_(items_[index]); }
    bool sameAs(const StatsRowSource& other) const override {
        const auto* o = dynamic_cast<const StatsItemRows*>(&other);
        return o && o->make_ == make_ && o->items_ == items_;
    }

private:
    QList<T> items_;
    StatsListRow (*make_)(const T&);
};

class StatsRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1, ClientIdRole, InitialRole };

    explicit StatsRowsModel(QObject* parent = nullptr);

    // A page replaces the rows; an equal page changes nothing.
    void setRows(QList<StatsListRow> rows);
    // Rows made from the answer's own items (shared, not copied) each time one is asked for: a
    // page of a hundred thousand clients costs what its answer does, and only painted rows are
    // formatted. An equal page keeps the rows and repaints them (their texts may have changed
    // language).
    template <class T>
    void setItems(QList<T> items, StatsListRow (*make)(const T&)) {
        setSource(std::make_unique<StatsItemRows<T>>(std::move(items), make));
    }
    std::optional<StatsListRow> rowAt(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void setSource(std::unique_ptr<StatsRowSource> source);

    QList<StatsListRow> rows_;
    std::unique_ptr<StatsRowSource> source_;
};

// Paints a StatsListRow in its cells' shares: the avatar, the clock of overdue debt, the type
// label on its tint and the tones, read from the theme at each paint so a change of theme shows.
class StatsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static constexpr int rowHeight = 56;
    // Lower rows, for a page folded on a short window.
    static constexpr int compactRowHeight = 38;
    void setCompact(bool compact) { compact_ = compact; }
    bool isCompact() const { return compact_; }

private:
    bool compact_ = false;
};

QColor statsToneColor(StatsTone tone);

}  // namespace stats

Q_DECLARE_METATYPE(stats::StatsListRow)
