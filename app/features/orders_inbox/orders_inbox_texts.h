/*
 * Plain functions and not constants, since the language can change while the program runs: each
 * call gives the text for the language of that moment. Callers should therefore not keep the
 * result beyond a change of language.
 */
#pragma once
// The incoming-orders screens' texts, in the language of the interface.
#include <QtCore/QString>

namespace orders_inbox_texts {

QString title();
QString catalogSettings();
QString refresh();
QString filterNew();
QString filterPending();
QString filterAccepted();
QString filterFulfilled();
QString filterAll();
QString columnBuyer();
QString columnDate();
QString columnDelivery();
QString columnSum();
QString columnStatus();
QString selectAll();
// "3 ta tanlandi" / "Выбрано: 3".
QString selectedCount(int n);
QString sheetLabel();
QString cancel();
QString empty();
// "2 ta mahsulot" / "2 товаров".
QString itemsCount(int n);
QString reject();
QString accept();
QString done();
QString guest();
QString buyerShop();
QString accepted();
QString rejected();
QString fulfilled();
QString rejectTitle();
QString total();
QString rejectWarning();
QString details();
QString sheetTitle();
QString fileSaved();

// From here on the texts belong to the catalog order settings dialog, which sets them in its
// retranslate().
QString settingsTitle();
QString requireStockTitle();
QString requireStockSubtitle();
QString outOfStockTitle();
QString hideOption();
QString hideSubtitle();
QString unavailableOption();
QString unavailableSubtitle();
QString checksOff();
QString close();

}  // namespace orders_inbox_texts
