#pragma once
// Client and shop QR codes scanned or typed on the debtors home: the code becomes a client of
// the selected shop, whose page then opens with the add-debt dialog.
#include <qcoro/qcorotask.h>

#include <QtCore/QString>

#include <optional>

class ProviderContainer;
class QWidget;

// The token of a client QR link ("…/c/<token>"); none when the text is not one.
std::optional<QString> clientQrToken(const QString& text);
// The token of a business QR link ("…/sh/<token>") or a bare token; none otherwise.
std::optional<QString> shopQrToken(const QString& text);
// The whole flow for one scanned text; reports through toasts and navigation only.
QCoro::Task<void> handleScannedQr(QWidget* context, ProviderContainer& container, QString scanned);
// Asks for a link or token and hands it to handleScannedQr.
QCoro::Task<void> showEnterQrDialog(QWidget* context, ProviderContainer& container);
