#pragma once
// Files attached to agreements and payments: a path the service keeps is joined to the base URL
// in use; a full address stays as it is. Only http and https addresses are ever opened.
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

class ProviderContainer;
class QWidget;

// The address of a stored file: a path is joined to baseUrl with exactly one "/"; none for an
// empty path or an address that is not http or https.
std::optional<QUrl> rentalFileUrl(const QString& path, const QString& baseUrl);
// The same on the container's base URL.
std::optional<QUrl> rentalFileUrl(ProviderContainer& container, const QString& path);

// Hands the address to the system's opener. When it cannot be opened and toastContext is given,
// toasts that the file could not be opened. True when the system took it.
bool openRentalFile(ProviderContainer& container, const QString& path, QWidget* toastContext = nullptr);
