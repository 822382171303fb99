#pragma once
// A dialog of currency switches: a loaded list (pinned, then on, then off), a search field
// from seven rows on, one change saved at a time. However it is closed ("Закрыть", Esc, a
// click outside), it answers whether a change was saved, so the caller never shows a saved
// change stale; and whether it was closed with its button, for a caller that answers only then.
#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWidget;
class OverlayDialog;

struct CurrencySwitchItem {
    qint64 id = 0;
    QString code;
    QString name;
    QString flag;
    bool pinned = false;  // the shop's main currency: always on
};

struct CurrencySwitchLoad {
    QList<CurrencySwitchItem> items;
    QList<qint64> on;  // the ids switched on, in order
};

struct CurrencySwitchConfig {
    using Load = std::function<QCoro::Task<ApiResult<CurrencySwitchLoad>>()>;
    // The new ids on, or the text of an error.
    using ToggleResult = std::variant<QList<qint64>, QString>;
    using Toggle = std::function<QCoro::Task<ToggleResult>(qint64 id, bool on, QList<qint64> current)>;

    QString title;
    QString subtitle;
    Load load;
    Toggle toggle;  // empty: read-only
    // Builds the footer control under the list, given the dialog's content.
    std::function<QWidget*(QWidget* content)> footer;
    QString note;
    // After each saved change the rows are grouped again (pinned, on, off), not only on load.
    bool regroupOnChange = false;
    // What follows the pinned currency's name; empty: "основная" / "asosiy".
    std::function<QString()> pinnedLabel;
};

inline constexpr int currencySearchFrom = 7;

struct CurrencySwitchHandle {
    OverlayDialog* dialog = nullptr;      // null without an in-window layer
    std::shared_ptr<const bool> changed;  // whether a change was saved
};

struct CurrencySwitchOutcome {
    bool changed = false;      // a change was saved
    bool closeButton = false;  // closed with "Закрыть", not by Esc or a click outside
};

// Opens the dialog on the in-window layer of context.
CurrencySwitchHandle openCurrencySwitchDialog(QWidget* context, CurrencySwitchConfig config);
// Opens it and answers, once it has closed in any way, whether a change was saved.
QCoro::Task<bool> showCurrencySwitchDialog(QWidget* context, CurrencySwitchConfig config);
// The same, telling how it was closed.
QCoro::Task<CurrencySwitchOutcome> runCurrencySwitchDialog(QWidget* context, CurrencySwitchConfig config);
