#pragma once
// A believable receipt made of constants, for checking a printer before any sale: the heading
// and the paper width stand where a shop's name and phone would.
#include "core/printer/receipt_models.h"

#include <QtCore/QDateTime>

#include <optional>

namespace TestReceiptSample {

// paper, when given, replaces the width text ("A4" with a width of 0).
ReceiptData build(const QDateTime& time, const QString& title, const QString& paperWidthLabel, int paperWidthMm,
                  const std::optional<QString>& paper = std::nullopt);

}  // namespace TestReceiptSample
