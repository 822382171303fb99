// The shop's two sync switches: client repayments and supplier payments booked into the cash
// register by the service, each with a backfill of the records made before.
#include "core/network/api_result.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/kassa_dialogs.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_row.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The content's fixed width; showKassaSyncSettings adds the padding of both sides to it for the
// dialog.
constexpr int kassaSyncWidth = 520;
constexpr QRgb kassaSyncBlue = 0xFF2F80ED;

// One switch's card and what the dialog holds of it.
struct KassaSyncCard {
    KassaSyncSwitch which;
    std::optional<bool> choice;  // what the user last set; none until a flip
    // True from the flip until the service answers; flip() ignores further flips meanwhile and the
    // row shows as busy.
    bool saving = false;
    // True from the confirmed question until the service answers; the spinner then takes the place
    // of the button's icon.
    bool backfilling = false;
    SwitchRow* row = nullptr;
    AppButton* backfill = nullptr;
    Spinner* backfillSpinner = nullptr;
};

// Keeps the state of both switches in cards_ and draws it through refresh(), so a handler changes
// a card first and calls refresh() after. A flip shows at once and is taken back if saving fails;
// a backfill asks first, then runs. Both are coroutines that wait while the dialog can be closed,
// so after each wait they check self and isOpen() before touching a widget.
class KassaSyncContent final : public DialogContent {
public:
    explicit KassaSyncContent(ProviderContainer& container) : container_(container) {
        setObjectName(u"kassaSyncDialog"_s);
        setFixedWidth(kassaSyncWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = wrappedTextLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"kassaSyncTitle"_s);
        column->addWidget(title_);

        cards_[0].which = KassaSyncSwitch::repayments;
        cards_[1].which = KassaSyncSwitch::supplierPayments;
        // The lambdas below keep the index and look the card up in cards_ when they run. The row's
        // texts start empty and are filled by retranslate().
        for (int i = 0; i < 2; ++i) {
            KassaSyncCard& card = cards_[i];
            const QString name = i == 0 ? u"repayments"_s : u"supplierPayments"_s;
            auto* frame = new CardFrame(this);
            frame->setObjectName(u"kassaSyncCard_"_s + name);
            card.row = new SwitchRow(
                QString(), QString(), false, [this, i](bool v) { flip(i, v); }, std::nullopt, nullptr, frame);
            card.row->setObjectName(u"kassaSyncSwitch_"_s + name);
            card.row->subtitleLabel()->setWordWrap(true);
            card.row->titleLabel()->setWordWrap(true);
            frame->body()->addWidget(card.row);
            auto* backfillRow = new QHBoxLayout;
            backfillRow->setSpacing(6);
            card.backfillSpinner = buttonSpinner(Spinner::ColorFn([] { return AppColors::primaryColor(); }), frame);
            card.backfillSpinner->setObjectName(u"kassaBackfillSpinner_"_s + name);
            card.backfillSpinner->hide();
            backfillRow->addWidget(card.backfillSpinner);
            card.backfill = new AppButton(AppButton::Variant::Text, frame);
            card.backfill->setObjectName(u"kassaBackfill_"_s + name);
            card.backfill->setIcon(glyphIcon(icons::history, AppColors::primaryColor()));
            connect(card.backfill, &QPushButton::clicked, this, [this, i] { spawn(backfill(i), this); });
            backfillRow->addWidget(card.backfill);
            backfillRow->addStretch(1);
            frame->body()->addLayout(backfillRow);
            column->addWidget(frame);
        }

        note_ = NoteBox::text(QString(), QColor::fromRgba(kassaSyncBlue), icons::info, this);
        note_->setObjectName(u"kassaSyncNote"_s);
        column->addWidget(note_);

        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        close_ = new AppButton(AppButton::Variant::Text, this);
        close_->setObjectName(u"kassaSyncClose"_s);
        connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
        actions->addWidget(close_);
        column->addLayout(actions);

        subscriptions_ += container_.listen(kassaShopInfoProvider, [this] { refresh(); });
        // Both calls need every widget above to exist. They give the first texts and switch states
        // without waiting for the provider to change.
        retranslate();
        refresh();
    }

    QWidget* closeButton() const { return close_; }

private:
    // Sets the texts anew and touches no state; cards_[0] is the repayments card and cards_[1] the
    // supplier one, as the constructor assigned them.
    void retranslate() override {
        title_->setText(cash_register_texts::settings());
        cards_[0].row->setTitle(cash_register_texts::repaymentsTitle());
        cards_[0].row->setSubtitle(cash_register_texts::repaymentsDescription());
        cards_[1].row->setTitle(cash_register_texts::supplierPaymentsTitle());
        cards_[1].row->setSubtitle(cash_register_texts::supplierPaymentsDescription());
        for (KassaSyncCard& card : cards_) card.backfill->setText(cash_register_texts::backfillAction());
        if (auto* label = qobject_cast<QLabel*>(note_->child())) label->setText(cash_register_texts::syncNote());
        close_->setText(cash_register_texts::closeAction());
    }

    // False once dialogClosed() has run, while no dialog holds this content, or when the dialog
    // has finished but the content still exists.
    bool isOpen() const { return !closed_ && dialog() && !dialog()->isFinished(); }

    void dialogClosed() override {
        closed_ = true;
        subscriptions_.clear();
    }

    // The user's choice, else the loaded setting, else off.
    bool shown(const KassaSyncCard& card) const {
        // Nothing clears choice: after a failed save it holds the earlier value. So once a switch
        // was flipped, shop info loaded later no longer moves it.
        if (card.choice) return *card.choice;
        const AsyncValue<std::optional<KassaShopInfo>> info = container_.read(kassaShopInfoProvider);
        const std::optional<KassaShopInfo>* loaded = info.valueIf();
        // Two layers can be empty: loaded is null while there is no value, and *loaded is empty
        // when the value holds no shop info.
        if (!loaded || !*loaded) return false;
        return card.which == KassaSyncSwitch::repayments ? (*loaded)->repaymentsEnabled
                                                         : (*loaded)->supplierChiqimEnabled;
    }

    void refresh() {
        for (KassaSyncCard& card : cards_) {
            card.row->setValue(shown(card));
            card.row->setBusy(card.saving);
            card.backfill->setIcon(card.backfilling ? QIcon() : glyphIcon(icons::history, AppColors::primaryColor()));
            card.backfillSpinner->setVisible(card.backfilling);
            card.backfill->setEnabled(!card.backfilling);
        }
    }

    // Shows the new value before the service has confirmed it. For a switch loaded as off and
    // turned on, before is false and choice true; a failed save sets choice to false again.
    void flip(int i, bool value) {
        KassaSyncCard& card = cards_[i];
        if (card.saving || container_.read(kassaShopIdProvider) == 0) return;
        // Must be read before choice is overwritten, or a failed save would restore the new value.
        const bool before = shown(card);
        card.choice = value;
        card.saving = true;
        refresh();
        spawn(runFlip(i, value, before), this);
    }

    QCoro::Task<void> runFlip(int i, bool value, bool before) {
        // Turns null if the content is destroyed during the wait, where a plain pointer would
        // dangle.
        QPointer<KassaSyncContent> self(this);
        ProviderContainer& container = container_;
        auto saving = setKassaSync(container, cards_[i].which, value);
        const ApiResult<Unit> result = co_await std::move(saving);
        // Once the dialog is closed, the answer changes no card and shows no error; the request
        // itself has been made already.
        if (!self || !self->isOpen()) co_return;
        // Only this switch's answer ends its mark: the other may still be on its way.
        KassaSyncCard& card = self->cards_[i];
        card.saving = false;
        if (result.isFailure()) {
            card.choice = before;
            showError(self, cash_register_texts::somethingWentWrong());
        }
        self->refresh();
    }

    // Asks, then books the earlier records of one switch. The wait for the user and the wait for
    // the service are each followed by a check that the dialog is still open.
    QCoro::Task<void> backfill(int i) {
        if (cards_[i].backfilling) co_return;
        QPointer<KassaSyncContent> self(this);
        ProviderContainer& container = container_;
        auto asking =
            confirm(this, cash_register_texts::backfillConfirmTitle(), cash_register_texts::backfillConfirmMessage(),
                    cash_register_texts::continueAction(), false);
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self || !self->isOpen()) co_return;
        // Read after the question, so it is the shop id at the time of booking that counts, not
        // the one at the click.
        if (container.read(kassaShopIdProvider) == 0) co_return;
        self->cards_[i].backfilling = true;
        self->refresh();
        auto booking = backfillKassa(container, self->cards_[i].which);
        const ApiResult<qint64> result = co_await std::move(booking);
        if (!self || !self->isOpen()) co_return;
        self->cards_[i].backfilling = false;
        self->refresh();
        if (result.isSuccess())
            showSuccess(self, cash_register_texts::backfillDone(result.data()));
        else
            showError(self, cash_register_texts::somethingWentWrong());
    }

    ProviderContainer& container_;
    std::array<KassaSyncCard, 2> cards_;
    bool closed_ = false;
    Subscriptions subscriptions_;

    QLabel* title_ = nullptr;
    NoteBox* note_ = nullptr;
    AppButton* close_ = nullptr;
};

}  // namespace

QCoro::Task<void> showKassaSyncSettings(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    // Leaves before the content is made, so no widget is left without an owner.
    if (!host) co_return;
    auto* content = new KassaSyncContent(container);
    DialogOptions options;
    // With a padding of 24 this would be 520 + 2 * 24 = 568, just enough for the fixed-width
    // content.
    options.width = kassaSyncWidth + 2 * options.padding;
    options.maxWidth = options.width;
    options.initialFocus = content->closeButton();
    OverlayDialog* dialog = host->open(content, options);
    (void)co_await dialog->result();
}
