/*
 * Turns the rental models into the bodies of the write requests: multipart forms for a new rental
 * and a payment, small JSON objects for the rest. Both forms add their text fields and then pass
 * through withRentalAttachments(), which adds the image and the file or returns a failure in place
 * of the form. The content type of an attachment is worked out from its name alone.
 */
#include "features/rentals/data/rentals_requests.h"

#include "core/uploads/upload_repository.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The attachment as a file part, or an empty text field without one. False when it cannot be read.
bool addRentalAttachment(MultipartForm& form, const QString& name, const std::optional<QString>& path,
                         std::optional<ApiFailure>& failure) {
    // A path that is present but empty counts as no attachment.
    if (!path || path->isEmpty()) {
        form.add(name, QString());
        return true;
    }
    // The assignment is intended: an empty optional means the file can be read, and a filled one
    // is handed to the caller through failure.
    if ((failure = unreadableFileFailure(*path))) return false;
    const QString fileName = fileNameOf(*path);
    form.addFilePath(name, *path, fileName, rentalAttachmentType(fileName));
    return true;
}

// Adds the image, then the file, and stops at the first that cannot be read, so only one file is
// reported even if both are gone. failure is filled whenever addRentalAttachment() returns false,
// which makes reading it here valid.
ApiResult<MultipartForm> withRentalAttachments(MultipartForm form, const std::optional<QString>& imagePath,
                                               const std::optional<QString>& filePath) {
    std::optional<ApiFailure> failure;
    if (!addRentalAttachment(form, u"image"_s, imagePath, failure)) return *failure;
    if (!addRentalAttachment(form, u"file"_s, filePath, failure)) return *failure;
    return form;
}

}  // namespace

QByteArray rentalAttachmentType(const QString& fileName) {
    // Checked first because the database may also match whole names, not just extensions.
    if (QFileInfo(fileName).suffix().isEmpty()) return "application/octet-stream";
    // Built once, on the first call, and shared by later ones. MatchExtension looks at the name
    // only, so the file is not opened.
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return "application/octet-stream";
    return type.name().toLatin1();
}

ApiResult<MultipartForm> rentalCreateForm(const NewRental& rental, qint64 clientId, qint64 shopId) {
    MultipartForm form;
    form.add(u"rental_frequency"_s, rental.rentalFrequency);
    form.add(u"rate_per_period"_s, rental.ratePerPeriod);
    form.add(u"shop_id"_s, QString::number(shopId));
    form.add(u"currency_id"_s, QString::number(rental.currencyId));
    form.add(u"start_date"_s, rental.startDate);
    form.add(u"customer_name"_s, rental.customerName);
    form.add(u"client_id"_s, QString::number(clientId));
    form.add(u"property_name"_s, rental.propertyName);
    form.add(u"reminder_timing"_s, rental.reminderTiming);
    // An open-ended rental omits the field rather than sending it empty, whatever totalPeriods
    // holds.
    if (!rental.isOpenEnded) form.add(u"total_periods"_s, QString::number(rental.totalPeriods));
    form.add(u"is_open_ended"_s, rental.isOpenEnded ? u"1"_s : u"0"_s);
    return withRentalAttachments(std::move(form), rental.imagePath, rental.filePath);
}

ApiResult<MultipartForm> rentalPaymentForm(const NewRentalPayment& payment) {
    MultipartForm form;
    form.add(u"amount"_s, payment.amount);
    form.add(u"currency_id"_s, QString::number(payment.currencyId));
    form.add(u"payment_method"_s, payment.paymentMethod);
    form.add(u"payment_date"_s, payment.paymentDate);
    // Missing notes become an empty field, so the form has the same seven parts with or without
    // them.
    form.add(u"notes"_s, payment.notes.value_or(QString()));
    return withRentalAttachments(std::move(form), payment.imagePath, payment.filePath);
}

Json rentalReturnBody(const QString& returnedOn) { return Json{{"returned_on", returnedOn.toStdString()}}; }

Json rentalCancelBody(const QString& reason) {
    // Trimming serves the test for blank only; the reason itself goes out with its spaces.
    if (reason.trimmed().isEmpty()) return Json::object();
    return Json{{"reason", reason.toStdString()}};
}

Json rentalDocumentIdBody(const QString& documentId) { return Json{{"document_id", documentId.toStdString()}}; }
