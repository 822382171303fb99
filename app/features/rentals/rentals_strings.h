#pragma once
// The texts of the rental screens. A RentalText takes the interface's language once, when it is
// made: make one per retranslate, never keep one across a change of language.
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

class RentalText {
public:
    explicit RentalText(bool russian) : russian_(russian) {}
    // In the interface's language now.
    static RentalText of();
    bool isRussian() const { return russian_; }

    // The add page.
    QString createAgreement() const;  // also the section's create button
    QString customerName() const;
    QString customerNameHint() const;
    QString propertyName() const;  // label, hint and column heading
    QString documentIdAutoNote() const;
    QString rentAmount() const;  // label, column heading, detail row
    QString amountHint() const;
    QString currency() const;
    QString periodChoice() const;  // "Muddati": the add page's period dropdown
    QString openEnded() const;
    QString openEndedNote() const;  // also the return dialog's note
    QString periodsCount() const;
    QString startDate() const;
    QString reminderTime() const;
    QString attachmentsNote() const;
    QString addImage() const;
    QString addFile() const;
    QString fillRequired() const;
    QString requestDone() const;
    QString reminderBeginning() const;
    QString reminderEnd() const;
    QString daily() const;
    QString weekly() const;
    QString monthly() const;
    QString yearly() const;

    // The payment dialog.
    QString addPayment() const;
    QString paymentAmount() const;
    QString paymentDate() const;
    QString paymentMethod() const;
    QString cash() const;
    QString card() const;
    QString bankTransfer() const;
    QString notes() const;
    QString dismiss() const;  // "Bekor qilish" on a dialog: "Отмена"

    // The lifecycle and cancel dialogs.
    QString takeBack() const;
    QString editDocumentId() const;
    QString returnDate() const;
    QString documentId() const;
    QString save() const;
    QString notSaved() const;
    QString cancelRentalTitle() const;
    QString cancelRentalText() const;
    QString reasonOptional() const;
    QString proceed() const;
    QString cancelled() const;  // the cancel's success, the status badge, the cancellation line
    QString errorOccurred() const;

    // The client's section.
    QString clearSearch() const;
    QString searchByDocumentId() const;
    QString period() const;  // "Muddat": headings and detail rows
    QString totalPaid() const;
    QString date() const;
    QString noAgreements() const;

    // The details page.
    QString detailsTitle() const;  // followed by " №" and the rental id
    // "Ijara tafsilotlari №17": the route's rental id, since the document id may be missing.
    QString detailsTitleFor(qint64 rentalId) const;
    QString cancelAgreement() const;  // "Bekor qilish" on the details page: "Отменить аренду"
    QString settledTotal() const;
    QString image() const;
    QString openFile() const;  // also the image viewer's tooltip
    QString completed() const;
    QString active() const;
    QString payments() const;
    QString amount() const;
    QString noPayments() const;

private:
    QString pick(QStringView uz, QStringView ru) const;
    bool russian_ = false;
};

// Labels of the wire values: the empty text for none, an unknown value as it is.
QString rentalFrequencyText(const std::optional<QString>& value);
QString rentalPaymentMethodText(const std::optional<QString>& value);
QString rentalReminderText(const std::optional<QString>& value);  // "start" counts as "beginning"
// The status badge's text: cancelled, completed, else active.
QString rentalStatusText(const std::optional<QString>& status);
