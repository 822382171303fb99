#pragma once
// The debtors toolbar's filter dialog with the saved filter of each folder, and the client-list
// export dialog.
#include "core/state/provider.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QString>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;

// Completes when the dialog closes; what was chosen is in the debtors query and view.
QCoro::Task<void> showDebtorsFilterDialog(QWidget* context, ProviderContainer& container);
// Applies the filter saved on the service for the query's folder (or for no folder).
QCoro::Task<void> applySavedDebtorFilter(QWidget* context, ProviderContainer& container);
// The shop's exports: create one, follow it, download the file.
QCoro::Task<void> showExportsDialog(QWidget* context, ProviderContainer& container);

// Asks where the exported list goes: the system's save dialog, modal to parent's window, on the
// suggested name; none when cancelled. Tests bind their own.
using ExportSavePathChooser =
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString suggestedName)>;
extern const Provider<ExportSavePathChooser> exportSavePathProvider;

// How often and how long an export is waited for.
inline constexpr qint64 exportPollMs = 1000;
inline constexpr int exportMaxPolls = 60;
