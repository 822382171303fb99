#pragma once
// libzint's symbols for the barcodes and QR codes. Where the build names the library (Linux), it
// is opened at the first barcode rather than with the program, which shows none at start.
#include <zint.h>

#include <QtCore/QByteArray>

#include <memory>

using ZintSymbolPtr = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// A fresh symbol; null when the library cannot be opened.
ZintSymbolPtr newZintSymbol();
// Encodes the text and lays the symbol out as vectors; false when either fails.
bool encodeZintVector(zint_symbol* symbol, const QByteArray& utf8);
