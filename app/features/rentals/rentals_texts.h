#pragma once
// The texts of the rental screens, in the interface's language at each call.
#include <QtCore/QString>

#include <optional>

namespace rentals_texts {

// The add page.
QString createAgreement();  // also the section's create button
QString customerName();
QString customerNameHint();
QString propertyName();  // label, hint and column heading
QString documentIdAutoNote();
QString rentAmount();  // label, column heading, detail row
QString amountHint();
QString currency();
QString periodChoice();  // "Muddati": the add page's period dropdown
QString openEnded();
QString openEndedNote();  // also the return dialog's note
QString periodsCount();
QString startDate();
QString reminderTime();
QString attachmentsNote();
QString addImage();
QString addFile();
QString fillRequired();
QString requestDone();
QString reminderBeginning();
QString reminderEnd();
QString daily();
QString weekly();
QString monthly();
QString yearly();

// The payment dialog.
QString addPayment();
QString paymentAmount();
QString paymentDate();
QString paymentMethod();
QString cash();
QString card();
QString bankTransfer();
QString notes();
QString dismiss();  // "Bekor qilish" on a dialog: "Отмена"

// The lifecycle and cancel dialogs.
QString takeBack();
QString editDocumentId();
QString returnDate();
QString documentId();
QString save();
QString notSaved();
QString cancelRentalTitle();
QString cancelRentalText();
QString reasonOptional();
QString proceed();
QString cancelled();  // the cancel's success, the status badge, the cancellation line
QString errorOccurred();

// The client's section.
QString clearSearch();
QString searchByDocumentId();
QString period();  // "Muddat": headings and detail rows
QString totalPaid();
QString date();
QString noAgreements();

// The details page.
QString detailsTitle();  // followed by " №" and the rental id
// "Ijara tafsilotlari №17": the route's rental id, since the document id may be missing.
QString detailsTitleFor(qint64 rentalId);
QString cancelAgreement();  // "Bekor qilish" on the details page: "Отменить аренду"
QString settledTotal();
QString image();
QString openFile();  // also the image viewer's tooltip
QString completed();
QString active();
QString payments();
QString amount();
QString noPayments();

// Labels of the wire values: the empty text for none, an unknown value as it is.
QString frequencyText(const std::optional<QString>& value);
QString paymentMethodText(const std::optional<QString>& value);
QString reminderText(const std::optional<QString>& value);  // "start" counts as "beginning"
// The status badge's text: cancelled, completed, else active.
QString statusText(const std::optional<QString>& status);

}  // namespace rentals_texts
