/*
 * Gives rentals their own entry to the shared service-file functions, adding the container's base
 * URL to the address and an optional toast to an opening that fails.
 */
#include "features/rentals/rental_files.h"

#include "core/config/env_provider.h"
#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "shared/widgets/feedback.h"

std::optional<QUrl> rentalFileUrl(const QString& path, const QString& baseUrl) { return serviceFileUrl(path, baseUrl); }

std::optional<QUrl> rentalFileUrl(ProviderContainer& container, const QString& path) {
    return rentalFileUrl(path, container.read(envProvider).baseUrl());
}

bool openRentalFile(ProviderContainer& container, const QString& path, QWidget* toastContext) {
    if (openServiceFile(container, path)) return true;
    if (toastContext) showError(toastContext, fileOpenFailedText());
    return false;
}
