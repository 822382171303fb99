#pragma once
// The cash register's dialogs: the entry form (a new income or expense, or an edit), an entry's
// detail with its edit and delete, the category dialog and the two sync switches of the shop.
// All open in the window's dialog layer; each answer lands only while its dialog is open.
#include "features/cash_register/data/kassa_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

struct KassaEntryFormArgs {
    bool isIncome = true;
    std::optional<KassaDetail> editing;
};

// True when the entry was saved.
QCoro::Task<bool> showKassaEntryForm(QWidget* context, ProviderContainer& container, KassaEntryFormArgs args);
// True when the entry was changed or deleted from the dialog.
QCoro::Task<bool> showKassaEntryDetail(QWidget* context, ProviderContainer& container, bool isIncome, qint64 id);
QCoro::Task<void> showKassaSyncSettings(QWidget* context, ProviderContainer& container);
// The created or saved category; none when cancelled or nothing changed.
QCoro::Task<std::optional<KassaCategory>> showKassaCategoryDialog(QWidget* context, ProviderContainer& container,
                                                                  bool isIncome,
                                                                  std::optional<KassaCategory> editing = {});

// Asks, deletes and refreshes the cash register; true when deleted. An employee's pay is
// refused without asking: it is kept where it was booked. known: the entry when the caller has
// it loaded; else it is fetched first to tell.
QCoro::Task<bool> deleteKassaEntryFlow(QWidget* context, ProviderContainer& container, bool isIncome, qint64 id,
                                       std::optional<KassaDetail> known = {});
