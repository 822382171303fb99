#pragma once
// The sales calculator's settings in the main local store, and the marks of the sheets sold
// from it so that a sheet shows its sale after the service forgot it.
#include "features/sales/data/sales_calc_models.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <utility>

class LocalStorage;

namespace sales {

// Sheet id to mark, oldest sale first.
struct SalesCalcSoldMarks {
    QList<std::pair<qint64, SalesCalcSoldMark>> entries;

    const SalesCalcSoldMark* find(qint64 listId) const;
    // A sheet sold again goes last, so it is the last to be dropped.
    void put(qint64 listId, SalesCalcSoldMark mark);
    bool operator==(const SalesCalcSoldMarks&) const = default;
};

class SalesCalcPrefs {
public:
    static inline const QString showLabelsKey = QStringLiteral("sales.calc_show_labels");
    static inline const QString deductStockKey = QStringLiteral("sales.calc_deduct_stock");
    static inline const QString listDaysKey = QStringLiteral("sales.calc_list_days");
    static inline const QString soldMarksKey = QStringLiteral("sales.calc_sold_marks");
    static constexpr qsizetype maxSoldMarks = 200;

    // A value of another kind reads as the default.
    static bool showLabels(const LocalStorage& store);  // true
    static QCoro::Task<bool> setShowLabels(LocalStorage& store, bool value);
    static bool deductStock(const LocalStorage& store);  // true
    static QCoro::Task<bool> setDeductStock(LocalStorage& store, bool value);
    static int listDays(const LocalStorage& store);  // 30; 0 means every sheet
    static QCoro::Task<bool> setListDays(LocalStorage& store, int days);

    // Entries whose key is not an integer or whose value is no mark are skipped; anything else
    // unreadable gives no marks.
    static SalesCalcSoldMarks soldMarks(const LocalStorage& store);
    // Keeps only the last maxSoldMarks entries, as one JSON text.
    static QCoro::Task<bool> setSoldMarks(LocalStorage& store, SalesCalcSoldMarks marks);
};

}  // namespace sales
