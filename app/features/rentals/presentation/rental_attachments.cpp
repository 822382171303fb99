/*
 * Turns a stored picture path into a web address, shows it in the image viewer over the context
 * widget and finishes when that viewer closes.
 */
#include "features/rentals/presentation/rental_attachments.h"

#include "core/state/container.h"
#include "features/rentals/rental_files.h"
#include "features/rentals/rentals_texts.h"
#include "shared/widgets/image_viewer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

QCoro::Task<void> showRentalImage(QWidget* context, ProviderContainer& container, QString path) {
    const std::optional<QUrl> url = rentalFileUrl(container, path);
    ImageViewer::Options options;
    options.openTooltip = rentals_texts::openFile();
    // The page may be gone while the viewer is still open: a failure then toasts nowhere.
    QPointer<QWidget> caller(context);
    // The button passes on the raw path, so it works the same when no URL came out and the viewer
    // got an empty one.
    options.onOpenOutside = [&container, path, caller] { openRentalFile(container, path, caller.data()); };
    auto viewing = showImageViewer(context, container.clock(), url.value_or(QUrl()), std::move(options));
    co_await std::move(viewing);
}
