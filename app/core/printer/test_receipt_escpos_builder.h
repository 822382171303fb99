#pragma once
// The short text-mode test page: heading, paper width, time, three fixed rows and a total, in
// the printer's code page 866.
#include "core/printer/escpos_generator.h"
#include "core/printer/printer_texts.h"

#include <QtCore/QDateTime>

namespace TestReceiptEscposBuilder {

PrintBytes build(int paperWidthMm, const TestReceiptTexts& texts, const QDateTime& now);

}  // namespace TestReceiptEscposBuilder
