/*
 * Declares free functions that look the text up at the time of the call, so a string already
 * fetched keeps the language it was fetched in.
 */
#pragma once
// The AI import review's texts, in the language of the interface.
#include <QtCore/QString>

namespace ai_import::texts {

QString title(const QString& target);
QString backToChat();
QString stale();
QString priceChanged();
QString insufficientBalance();
QString saveFailed();
QString importFailed();
QString expired();
QString loadFailed();
QString tryAgain();
QString extracting();
QString confirming();
QString noRows();
QString needSupplier();
QString saving();
QString price();
QString extractButton();
QString confirmButton();
QString extractTitle();
// price: ready-made text, placed at the start of the question.
QString extractQuestion(const QString& price);
QString extractNoQuote();
QString extractConfirmLabel();
QString doneHeading(bool withFailures);
QString added();
QString updated();
QString skipped();
QString failed();
// row is printed as given; message is added untranslated.
QString rowError(qint64 row, const QString& message);
QString moreErrors(qint64 count);
QString open();
QString close();

}  // namespace ai_import::texts
