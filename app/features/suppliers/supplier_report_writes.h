#pragma once
// A supplier's reports: asking the service for a new one, and the address its file is fetched
// from. The service makes the file later; nothing here waits for it.
#include "core/network/api_result.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

struct SupplierReportDraft {
    qint64 supplierId = 0;
    QDate from;
    QDate to;
    QString type = QStringLiteral("all");    // "all", "debt" or "repayment"
    QString format = QStringLiteral("pdf");  // "pdf" or "xlsx"
    qint64 currencyId = 0;
};

struct SupplierReportOutcome {
    enum class Status { done, refused };
    Status status = Status::done;
    std::optional<ApiFailure> failure;  // refused: the service's answer
    bool done() const { return status == Status::done; }
};

// In the selected shop (0 without one). Once the service took it the supplier's list goes back
// to page 1 and loads again; a refusal changes nothing.
QCoro::Task<SupplierReportOutcome> createSupplierReport(ProviderContainer& container, SupplierReportDraft draft);

// known when it is not empty; otherwise the report is asked for once more and its address taken
// when that answers. None when neither gives one.
QCoro::Task<std::optional<QString>> supplierReportDownloadUrl(ProviderContainer& container, qint64 reportId,
                                                              std::optional<QString> known);
