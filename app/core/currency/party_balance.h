#pragma once
// The second balance shown under a debtor's main one: another currency the party sees,
// preferably one that is not zero.
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

// Whether a decimal text reads as a number other than zero; unreadable text counts as zero.
// Read digit by digit, so no amount is ever rounded to look like zero.
bool isNonZeroAmountText(QStringView text);

// code(b) -> std::optional<QString>, id(b) -> std::optional<qint64>, amount(b) -> QString.
template <class B, class Code, class Id, class Amount>
std::optional<B> secondaryPartyBalance(const std::optional<QString>& mainCode,
                                       const std::optional<QList<qint64>>& visibleIds, const QList<B>& balances,
                                       Code code, Id id, Amount amount) {
    if (balances.size() < 2) return std::nullopt;
    const std::optional<QString> main = mainCode ? std::optional<QString>(mainCode->trimmed().toUpper()) : std::nullopt;
    std::optional<QSet<qint64>> visible;
    if (visibleIds && !visibleIds->isEmpty()) visible = QSet<qint64>(visibleIds->begin(), visibleIds->end());
    QList<B> candidates;
    for (const B& b : balances) {
        const QString c = code(b).value_or(QString()).toUpper();
        if (main && c == *main) continue;
        if (visible) {
            const std::optional<qint64> currency = id(b);
            if (!currency || !visible->contains(*currency)) continue;
        }
        candidates.push_back(b);
    }
    if (candidates.isEmpty()) return std::nullopt;
    for (const B& b : candidates)
        if (isNonZeroAmountText(amount(b))) return b;
    return candidates.first();
}
