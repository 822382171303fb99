/*
 * Reads and writes the calculator's settings and sold marks under fixed keys of a LocalStorage
 * passed in by the caller, keeping no state of its own. Readers fall back to a default where the
 * store gives no value of the asked type; writers hand back the store's own task, whose bool is
 * its result. The marks travel as one JSON text, and their order, oldest sale first, decides which
 * are dropped.
 */
#include "features/sales/sales_calc_prefs.h"

#include "core/storage/local_storage.h"

#include "shared/models/json_io.h"
#include "shared/models/json_parse.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

namespace sales {

// The pointer leads into entries, so it holds only until the list is next changed.
const SalesCalcSoldMark* SalesCalcSoldMarks::find(qint64 listId) const {
    for (const auto& [id, mark] : entries)
        if (id == listId) return &mark;
    return nullptr;
}

void SalesCalcSoldMarks::put(qint64 listId, SalesCalcSoldMark mark) {
    // Removing the old entry first keeps one mark per sheet and lets append move it to the end.
    entries.removeIf([listId](const auto& e) { return e.first == listId; });
    entries.append({listId, std::move(mark)});
}

bool SalesCalcPrefs::showLabels(const LocalStorage& store) { return store.read<bool>(showLabelsKey).value_or(true); }

QCoro::Task<bool> SalesCalcPrefs::setShowLabels(LocalStorage& store, bool value) {
    return store.write(showLabelsKey, value);
}

bool SalesCalcPrefs::deductStock(const LocalStorage& store) { return store.read<bool>(deductStockKey).value_or(true); }

QCoro::Task<bool> SalesCalcPrefs::setDeductStock(LocalStorage& store, bool value) {
    return store.write(deductStockKey, value);
}

// Only a missing value becomes 30; a stored 0 is returned as 0.
int SalesCalcPrefs::listDays(const LocalStorage& store) { return store.read<int>(listDaysKey).value_or(30); }

QCoro::Task<bool> SalesCalcPrefs::setListDays(LocalStorage& store, int days) { return store.write(listDaysKey, days); }

SalesCalcSoldMarks SalesCalcPrefs::soldMarks(const LocalStorage& store) {
    const QString text = store.read<QString>(soldMarksKey).value_or(QString());
    if (text.isEmpty()) return {};
    try {
        const std::string bytes = text.toStdString();
        const std::optional<Json> root = parseJson(bytes);
        if (!root || !root->is_object()) return {};
        SalesCalcSoldMarks marks;
        for (const auto& [key, value] : root->items()) {
            bool ok = false;
            const qint64 id = QString::fromStdString(key).toLongLong(&ok);
            if (!ok) continue;
            if (std::optional<SalesCalcSoldMark> mark = SalesCalcSoldMark::fromJson(value)) marks.put(id, *mark);
        }
        return marks;
    } catch (const std::exception&) {
        return {};
    }
}

QCoro::Task<bool> SalesCalcPrefs::setSoldMarks(LocalStorage& store, SalesCalcSoldMarks marks) {
    Json root = Json::object();
    // With 250 marks it starts at 50 and drops the oldest 50; with 200 or fewer it starts at 0.
    const qsizetype from = std::max<qsizetype>(0, marks.entries.size() - maxSoldMarks);
    for (qsizetype i = from; i < marks.entries.size(); ++i) {
        const auto& [id, mark] = marks.entries[i];
        // Json keeps keys in the order they were added, so the order of sales survives a restart;
        // sorted keys would put "100" before "2".
        root[std::to_string(id)] = mark.toJson();
    }
    return store.write(soldMarksKey, QString::fromStdString(root.dump()));
}

}  // namespace sales
