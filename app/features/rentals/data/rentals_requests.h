#pragma once
// The bodies the rental writes send. Multipart text fields go in the order the service reads
// them, attachments after every text field; a missing attachment is an empty text field.
#include "core/network/api_result.h"
#include "core/network/request_types.h"
#include "features/rentals/data/rentals_models.h"
#include "shared/models/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// A Failure naming an attachment that can no longer be read; then nothing may be sent.
ApiResult<MultipartForm> rentalCreateForm(const NewRental& rental, qint64 clientId, qint64 shopId);
ApiResult<MultipartForm> rentalPaymentForm(const NewRentalPayment& payment);

// {"returned_on": day}
Json rentalReturnBody(const QString& returnedOn);
// {"reason": reason} untrimmed when it is not blank, else {}.
Json rentalCancelBody(const QString& reason);
// {"document_id": id}
Json rentalDocumentIdBody(const QString& documentId);

// The content type of an attachment by its name's extension; application/octet-stream when
// the extension is unknown.
QByteArray rentalAttachmentType(const QString& fileName);
