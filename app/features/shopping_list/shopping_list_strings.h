/*
 * Gives the shopping-list screens their texts from one small object that carries nothing but a
 * language flag. The flag has no setter and the text getters are const, so an object keeps the
 * language it was built with until another is assigned over it. Code that holds one across a
 * language change has to build it again to get the new language. Texts are returned by value, so
 * they stay valid after the object is gone.
 */
#pragma once
// The texts of the shopping-list screens: Russian when the language is Russian, else Uzbek.
#include <QtCore/QString>

namespace shoppinglist {

class SlText {
public:
    SlText();
    bool isRussian() const { return ru_; }
    // The Russian text or the Uzbek one.
    QString pick(QStringView ru, QStringView uz) const;

    QString noShopSelected() const;
    QString listNotFound() const;
    QString cancel() const;
    QString save() const;
    QString ok() const;
    QString notes() const;

    QString createList() const;
    QString editList() const;
    QString listName() const;
    QString enterListName() const;
    QString listCreated() const;

    QString addItem() const;
    QString editItem() const;
    QString itemName() const;
    QString quantity() const;
    QString unit() const;
    QString newUnit() const;
    QString enterItemName() const;
    QString enterQuantity() const;
    QString chooseUnit() const;

    QString unitName() const;
    QString unitShortName() const;
    QString unitDefault() const;

    QString infoTitle() const;
    QString infoDaily() const;
    QString infoClose() const;

    QString purchases() const;
    QString giveQuote() const;
    QString price() const;
    QString noteHint() const;
    QString totalSum() const;
    QString sendOffer() const;
    QString offerSent() const;
    QString linkNotFound() const;
    QString currency() const;
    QString refresh() const;
    QString somethingWrong() const;

    QString shareTitle() const;
    QString selectAll() const;
    QString deselectAll() const;
    QString shareHint() const;
    QString openInBrowser() const;
    QString copy() const;
    QString viaBexlora() const;
    QString sentOk() const;
    QString linkCopied() const;
    QString shareTemplate() const;
    QString cannotOpenLink() const;
    QString sendToWhom() const;
    QString recipient() const;
    QString choose() const;
    QString orByPhone() const;
    QString chooseBusiness() const;
    QString send() const;
    QString noItems() const;
    QString shopNotFound() const;

private:
    // It has no default here, so the constructor must set it before isRussian can be asked.
    bool ru_;
};

}  // namespace shoppinglist
