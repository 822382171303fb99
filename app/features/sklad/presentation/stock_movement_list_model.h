#pragma once
// One product's stock movements as read from the service, the texts a movement row shows, and
// the model of a tab's list.
#include "features/sklad/data/sklad_models.h"
#include "features/sklad/presentation/sklad_paged_list.h"

#include <QtCore/QDateTime>
#include <QtGui/QColor>

#include <optional>

struct StockMovementEdit {
    QString field;
    std::optional<QString> oldValue;
    std::optional<QString> newValue;
    std::optional<QDateTime> editedAt;
};

struct StockMovementItem {
    double quantity = 0;
    std::optional<QString> note;
    std::optional<QDateTime> createdAt;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<double> unitPrice;
    bool isCancelled = false;
    std::optional<double> profit;
    QList<StockMovementEdit> edits;

    // Throws ParseError for an entry the page cannot read (a non-number where one belongs).
    static StockMovementItem fromJson(const Json& o);
};

// "Foyda: 1 500" / "Zarar: 1 500" without the code; none without a profit or when cancelled.
std::optional<QString> stockMovementProfitText(const StockMovementItem& item, const SkladProduct& product);
// One line per edit: "Tahrirlangan <when>: miqdor <old> → <new>" (tan narx for the cost).
QString stockMovementEditLine(const StockMovementEdit& edit, const SkladProduct& product);

// What one movement row shows, worked out once for painting and for tests.
struct StockMovementRowView {
    enum class Tone { negative, positive, neutral };

    bool incoming = true;
    QString when;
    QString client;  // name · phone; empty: no line
    bool cancelled = false;
    QString note;
    QStringList edits;
    QString quantity;
    QString unitPrice;  // empty: no line
    QString profit;     // empty: no line
    Tone profitTone = Tone::neutral;

    // The direction colour: green in, the error colour out.
    QColor colour() const;
    QColor profitColour() const;
};
StockMovementRowView stockMovementRowView(const StockMovementItem& item, const SkladProduct& product);

class StockMovementListModel : public SkladPagedRows<StockMovementItem> {
    Q_OBJECT
public:
    explicit StockMovementListModel(SkladProduct product, QObject* parent = nullptr);
    const SkladProduct& product() const { return product_; }
    // Null for the "more" row.
    std::optional<StockMovementRowView> rowView(int row) const;

protected:
    QVariant itemData(const StockMovementItem& item, int role) const override;

private:
    SkladProduct product_;
};
