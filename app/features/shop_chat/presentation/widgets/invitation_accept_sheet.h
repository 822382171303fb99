#pragma once
// The sheet that answers an incoming chat invitation: which of my shops joins, whether the
// partner links to an existing record, how the two books compare per currency, whose figures
// are right when they differ, and accept or decline. It closes with the new chat's id after an
// accept, 0 after a decline, the open chat's id when the user goes to the chat the shop already
// has with the host, and with nothing when dismissed.
//
// Accept and decline share one busy flag: while either request runs, neither can start and the
// chips, the basis options and the open-chat button are off, so a first success never closes
// the sheet over the other's unseen answer.
#include "features/shop_chat/data/shop_chat_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QPushButton>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class IconWidget;
class ProviderContainer;
class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;
class Spinner;

// A row differs when its gap is 0.005 or more either way, or not a number.
bool openingRowDiffers(const OpeningBalanceRow& row);
// A buyer-owes figure as the sheet shows it: negated, signed, with the currency code.
QString openingFigureText(double buyerOwes, const QString& currencyCode);
// The figures of one side over the rows that differ, joined by ", ".
QString openingBasisFigures(const QList<OpeningBalanceRow>& rows, bool theirs);

// One tappable basis option: a radio mark and its label; checked when chosen.
class BasisOptionButton : public QPushButton {
    Q_OBJECT
public:
    BasisOptionButton(QString key, QWidget* parent = nullptr);
    const QString& key() const { return key_; }
    QLabel* textLabel() const { return text_; }
    void setLabel(const QString& text);
    void setChosen(bool chosen);

private:
    QString key_;
    IconWidget* mark_ = nullptr;
    QLabel* text_ = nullptr;
};

// What both accept sheets show of a preview: the record line, the opening balance per currency
// and, when the books do not agree, the choice of whose figures are right.
class AcceptPreviewBlock : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool mineNoteAlways = false;  // the "mine" note whatever the preview asks
        bool equalisingNote = true;   // the closing note on the equalising record
    };
    struct RowView {
        QFrame* box = nullptr;
        QLabel* theirs = nullptr;
        QLabel* mine = nullptr;
        QLabel* verdict = nullptr;
        bool differs = false;
    };

    explicit AcceptPreviewBlock(Options options, QWidget* parent = nullptr);

    void setPreview(const AcceptPreview& preview);
    void setChosenBasis(std::optional<QString> basis);
    std::optional<QString> chosenBasis() const { return basis_; }
    // Options cannot be chosen while the sheet's request runs.
    void setLocked(bool locked);

    QLabel* recordLabel() const { return record_; }
    const QList<RowView>& rows() const { return rows_; }
    BasisOptionButton* option(QStringView key) const;  // null when the books agree
    QLabel* mineNote() const { return mineNote_; }
    QLabel* equalisingNote() const { return equalising_; }

signals:
    void basisChosen(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void renderBasis();

    Options options_;
    AcceptPreview preview_;
    std::optional<QString> basis_;
    bool locked_ = false;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* record_ = nullptr;
    QList<RowView> rows_;
    BasisOptionButton* theirs_ = nullptr;
    BasisOptionButton* mine_ = nullptr;
    QLabel* mineNote_ = nullptr;
    QLabel* equalising_ = nullptr;
};

class InvitationAcceptSheet : public DialogContent {
    Q_OBJECT
public:
    InvitationAcceptSheet(ProviderContainer& container, ShopChatInvitation invitation, QList<ShopRef> eligibleShops,
                          bool canAccept, QWidget* parent = nullptr);

    std::optional<qint64> selectedShop() const { return selected_; }
    // The chat the selected shop already has with the host.
    std::optional<qint64> blockedChatId() const;
    const std::optional<AcceptPreview>& preview() const { return preview_; }
    bool isLoading() const { return loading_; }
    bool isAccepting() const { return busy_ == Busy::accepting; }
    bool isBusy() const { return busy_ != Busy::idle; }
    const std::optional<QString>& errorText() const { return errorText_; }
    std::optional<QString> chosenBasis() const;

    QLabel* titleLabel() const { return title_; }
    QLabel* cannotAcceptNote() const { return cannot_; }
    QLabel* shopChoiceLabel() const { return chooseLabel_; }
    const QList<AppButton*>& chips() const { return chips_; }
    QLabel* blockedNote() const { return blockedNote_; }
    AppButton* openChatButton() const { return openChat_; }
    Spinner* spinner() const { return spinner_; }
    QLabel* errorLabel() const { return error_; }
    AcceptPreviewBlock* previewBlock() const { return block_; }
    AppButton* acceptButton() const { return accept_; }
    AppButton* declineButton() const { return decline_; }

    void chooseShop(qint64 shopId);
    void acceptInvitation();
    void declineInvitation();
    void openBlockedChat();

protected:
    void retranslate() override;

private:
    enum class Busy { idle, accepting, declining };

    void loadPreview();
    static QCoro::Task<void> runLoad(QPointer<InvitationAcceptSheet> self);
    static QCoro::Task<void> runAccept(QPointer<InvitationAcceptSheet> self);
    static QCoro::Task<void> runDecline(QPointer<InvitationAcceptSheet> self);
    bool isBlocked(qint64 shopId) const { return invitation_.blockedShops.contains(shopId); }
    bool showsChips() const;
    void render();

    ProviderContainer& container_;
    ShopChatInvitation invitation_;
    QList<ShopRef> eligible_;
    bool canAccept_;
    std::optional<qint64> selected_;
    std::optional<AcceptPreview> preview_;
    bool loading_ = false;
    Busy busy_ = Busy::idle;
    std::optional<QString> errorText_;
    int loadNumber_ = 0;

    QLabel* kicker_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* cannot_ = nullptr;
    QWidget* acceptPart_ = nullptr;
    QLabel* chooseLabel_ = nullptr;
    QWidget* chipBox_ = nullptr;
    QList<AppButton*> chips_;
    QLabel* blockedNote_ = nullptr;
    AppButton* openChat_ = nullptr;
    QWidget* spinnerBox_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* error_ = nullptr;
    AcceptPreviewBlock* block_ = nullptr;
    QGraphicsOpacityEffect* dim_ = nullptr;
    AppButton* accept_ = nullptr;
    AppButton* decline_ = nullptr;
};

// The chip of a shop: its name, and for a shop already in a chat with the host " · чат открыт".
QString invitationShopChipText(const ShopRef& shop, bool blocked);

// Shows the sheet 540 wide over context: the chat id it closed with, or nothing when dismissed
// or without an in-window layer.
QCoro::Task<std::optional<qint64>> showInvitationAcceptSheet(QWidget* context, ProviderContainer& container,
                                                             ShopChatInvitation invitation,
                                                             QList<ShopRef> eligibleShops, bool canAccept);
