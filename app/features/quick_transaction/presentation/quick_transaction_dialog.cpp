/*
 * Runs the quick transaction dialog: first a client is picked, then a form takes kind, amount,
 * currency, comment and files and records the transaction. client_ decides the step: picked()
 * fills it and shows the form, changeClient() empties it and brings the picker back. Handlers
 * change the fields and call refresh(), which brings the widgets in line with them. Uploads and
 * the save finish later; round counters let an answer for an earlier client or photo be dropped,
 * and saving_ locks the form meanwhile. The caller gets true only once the transaction is saved.
 */
#include "features/quick_transaction/presentation/quick_transaction_dialog.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/network/api_result.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "core/uploads/upload_repository.h"
#include "features/quick_transaction/data/quick_transaction_repository.h"
#include "features/quick_transaction/presentation/client_picker.h"
#include "features/quick_transaction/presentation/client_picker_list_model.h"
#include "features/quick_transaction/quick_transaction_controller.h"
#include "shared/format/amount_input.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/format/number_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/money_input.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_lines.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t quickAudioGlyph = 0xeb82;
constexpr char16_t quickRepaymentGlyph = 0xe0b5;  // an arrow down and to the left
constexpr char16_t quickDebtGlyph = 0xe0b2;       // an arrow up and to the right

// Writes 50000.0 as "50000" and leaves fractions to doubleText(). Below 9e15 a double holds whole
// numbers exactly and the cast to qint64 cannot overflow; infinity and NaN fail the test and take
// the second path.
QString quickWholeOrDecimal(double amount) {
    if (amount == std::trunc(amount) && std::fabs(amount) < 9e15) return QString::number(qint64(amount));
    return format::doubleText(amount);
}

// A number the service cannot hold is named as such; any other refused text is "Summa noto'g'ri".
QString quickRangeError(const QString& text) {
    const format::AmountRefusal why = format::readTypedAmount(text, format::moneyAmount).refusal;
    // An empty result means the text is fine or refused for some other reason. submit() then falls
    // back to its general message.
    const bool outOfRange = why == format::AmountRefusal::tooLarge || why == format::AmountRefusal::tooManyDecimals;
    return outOfRange ? format::amountRefusalText(why) : QString();
}

// The client's round letter, as the picker's rows show it.
class QuickAvatar final : public QWidget {
public:
    explicit QuickAvatar(QWidget* parent) : QWidget(parent) { setFixedSize(40, 40); }
    void setLetter(const QString& letter) {
        letter_ = letter;
        update();
    }
    QString letter() const { return letter_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(AppColors::primaryColor(), 0.15));
        // One pixel in from the edge, so the smoothed outline is not cut off by the widget.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QFont f = font();
        f.setPixelSize(16);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(AppColors::primaryColor());
        p.drawText(rect(), Qt::AlignCenter, letter_);
    }

private:
    QString letter_;
};

// Both steps of the dialog in one widget. Its rule is that client_ has a value exactly while the
// form is the current step.
class QuickTransactionContent final : public DialogContent {
public:
    QuickTransactionContent(ProviderContainer& container) : container_(container) {
        setObjectName(u"quickTransaction"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);

        auto* header = new QHBoxLayout();
        header->setSpacing(6);
        back_ = iconButton(u"quickBack"_s, icons::arrowBack);
        header->addWidget(back_);
        title_ = plainLabel(u"dialogTitle"_s, this);
        header->addWidget(title_, 1);
        close_ = iconButton(u"quickClose"_s, icons::close);
        header->addWidget(close_);
        column->addLayout(header);

        steps_ = new QStackedWidget(this);
        // The page order matters: the picker's page is index 0 and the form's scroll area index 1,
        // the number picked() switches to.
        choosing_ = new QWidget(steps_);
        auto* choosingColumn = new QVBoxLayout(choosing_);
        choosingColumn->setContentsMargins(0, 0, 0, 0);
        steps_->addWidget(choosing_);
        auto* scroll = new QScrollArea(steps_);
        scroll->setObjectName(u"quickForm"_s);
        scroll->setProperty("role", u"clearScroll"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Must run before the footer is filled, because buildForm() also creates save_.
        form_ = buildForm();
        scroll->setWidget(form_);
        steps_->addWidget(scroll);
        column->addWidget(steps_, 1);
        auto* footer = new QHBoxLayout();
        footer->setContentsMargins(0, 0, 4, 0);  // the form's edge, beside its scroll bar
        footer->addWidget(save_);
        column->addLayout(footer);

        connect(back_, &QPushButton::clicked, this, [this] { changeClient(); });
        connect(close_, &QPushButton::clicked, this, [this] {
            // The dialog stays open while a save runs, so that its outcome still has a place to be
            // shown.
            if (!saving_) closeDialog(false);
        });
        // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut of its
        // own. The context covers child widgets, which lets the keys work from the comment field,
        // where plain Return starts a new line.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] { submit(); });
        }
        // Rights and the default currency can change while the dialog is open. refresh() then
        // corrects the kind, the enabled buttons and the currency shown.
        subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { refresh(); });
        subscriptions_ += container_.listen(quickTxDefaultCurrencyIdProvider, [this] { refresh(); });
        showPicker();
        // Comes last because it sets texts on widgets from all the steps above and ends in
        // refresh().
        retranslate();
    }

    // Null once a client is picked, as the picker is gone by then.
    QWidget* initialFocus() const { return picker_ ? picker_->searchEdit() : nullptr; }

    // The form takes the whole height the dialog may have; the picker only what it needs.
    QSize sizeHint() const override {
        if (!client_) return DialogContent::sizeHint();
        // The 12 added here and to the footer is the spacing of the outer column.
        const int header = back_->sizeHint().height() + 12;
        const int footer = save_->sizeHint().height() + 12;
        // At the dialog's width: the balances may wrap onto a second line.
        const int form = form_->hasHeightForWidth() ? form_->heightForWidth(472) : form_->sizeHint().height();
        // A header of 52, a form of 400 and a footer of 56 give 516 with the 8 to spare. A form of
        // 600 would need 716 and is held at 672; the scroll area takes up the difference.
        return {472, std::min(720 - 48, header + form + footer + 8)};
    }

protected:
    void retranslate() override {
        title_->setText(l10n::tr(u"Быстрая транзакция", u"Tezkor tranzaksiya"));
        change_->setText(l10n::tr(u"Изменить", u"O'zgartirish"));
        repayment_->setText(l10n::tr(u"Оплата", u"To'lov"));
        debt_->setText(l10n::tr(u"Долг", u"Qarz"));
        amount_->setLabel(l10n::tr(u"Сумма", u"Summa"));
        commentLabel_->setText(l10n::tr(u"Комментарий", u"Izoh"));
        comment_->setPlaceholderText(l10n::tr(u"Описание (необязательно)", u"Tavsif (ixtiyoriy)"));
        photo_->setText(l10n::tr(u"Прикрепить фото", u"Rasm biriktirish"));
        voice_->setText(l10n::tr(u"Аудиофайл", u"Ovozli fayl"));
        save_->setText(l10n::tr(u"Сохранить", u"Saqlash") + u"  (Ctrl+Enter)"_s);
        // The texts are set first and the state after them, so what refresh() writes is also in
        // the new language, such as the client's formatted name.
        refresh();
    }

private:
    AppButton* iconButton(const QString& name, char16_t glyph) {
        auto* b = new AppButton(AppButton::Variant::Text, this);
        b->setObjectName(name);
        b->setProperty("role", u"roundIcon"_s);
        b->setFixedWidth(40);
        b->setIcon(glyphIcon(glyph, AppTheme::colors().onSurface));
        return b;
    }

    // Builds the form without a parent; the scroll area takes it over in setWidget(). The save
    // button is made here too, but as a child of the dialog, since it belongs in the footer.
    QWidget* buildForm() {
        auto* form = new QWidget();
        auto* column = new QVBoxLayout(form);
        column->setContentsMargins(0, 0, 4, 0);
        column->setSpacing(12);

        card_ = new CardFrame(form);
        card_->setObjectName(u"quickClientCard"_s);
        card_->setClickable(true);
        card_->setPadding(12);
        connect(card_, &CardFrame::clicked, this, [this] { changeClient(); });
        auto* cardRow = new QHBoxLayout();
        cardRow->setSpacing(12);
        card_->body()->addLayout(cardRow);
        avatar_ = new QuickAvatar(card_);
        avatar_->setObjectName(u"quickAvatar"_s);
        cardRow->addWidget(avatar_);
        auto* who = new QVBoxLayout();
        who->setSpacing(2);
        // A long name ends in "…" and the balances wrap: the form never grows wider than the dialog.
        name_ = elidedLabel(u"emphasis"_s, card_);
        name_->setObjectName(u"quickClientName"_s);
        balance_ = wrappedTextLabel(u"body"_s, card_);
        balance_->setObjectName(u"quickClientBalance"_s);
        who->addWidget(name_);
        who->addWidget(balance_);
        cardRow->addLayout(who, 1);
        change_ = plainLabel(u"action"_s, card_);
        cardRow->addWidget(change_);
        column->addWidget(card_);

        auto* kinds = new QHBoxLayout();
        kinds->setSpacing(8);
        repayment_ = new AppButton(AppButton::Variant::Chip, form);
        repayment_->setMinimumHeight(40);
        repayment_->setObjectName(u"quickRepayment"_s);
        repayment_->setCheckable(true);
        repayment_->setIcon(glyphIcon(quickRepaymentGlyph, AppColors::positive()));
        debt_ = new AppButton(AppButton::Variant::Chip, form);
        debt_->setMinimumHeight(40);
        debt_->setObjectName(u"quickDebt"_s);
        debt_->setCheckable(true);
        debt_->setIcon(glyphIcon(quickDebtGlyph, AppColors::errorColor()));
        kinds->addWidget(repayment_, 1);
        kinds->addWidget(debt_, 1);
        column->addLayout(kinds);
        // A click toggles a checkable button by itself. setType() ends in refresh(), which sets
        // both checks from type_, so clicking the chosen kind again does not switch it off.
        connect(repayment_, &QPushButton::clicked, this, [this] { setType(QuickTxType::repayment); });
        connect(debt_, &QPushButton::clicked, this, [this] { setType(QuickTxType::debt); });

        auto* amountRow = new QHBoxLayout();
        amountRow->setSpacing(10);
        amount_ = new TextField(form);
        amount_->edit()->setObjectName(u"quickAmount"_s);
        amount_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        MoneyInputFormatter{}.attach(amount_->edit());
        amountRow->addWidget(amount_, 1);
        currency_ = new CurrencyDropdown(
            container_, std::nullopt,
            [this](const CurrencyInfo& c) {
                // From the first choice on, currencyId_ holds the currency. Until then it is empty
                // and the default is looked up each time it is needed.
                currencyId_ = c.id;
                refresh();
            },
            std::nullopt, QString(), true, 150, form);
        amountRow->addWidget(currency_, 0, Qt::AlignBottom);
        column->addLayout(amountRow);
        // Each change of the text replaces error_, so a message left by an earlier submit()
        // disappears with the next key unless the new text is out of range.
        connect(amount_->edit(), &QLineEdit::textChanged, this, [this] {
            // Too large an amount says so at once: the save button stays off for it.
            error_ = quickRangeError(amount_->edit()->text());
            refresh();
        });
        connect(amount_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });

        chips_ = new QWidget(form);
        chips_->setObjectName(u"quickChips"_s);
        // The chips wrap: in Russian three of them are wider than the dialog, and a row held
        // whole would widen the form past its scroll area's edge.
        auto* chipRow = new FlowLayout(chips_, 8, 8);
        chipRow->setContentsMargins(0, 0, 0, 0);
        column->addWidget(chips_);

        commentLabel_ = plainLabel(u"inputLabel"_s, form);
        column->addWidget(commentLabel_);
        comment_ = new QPlainTextEdit(form);
        comment_->setObjectName(u"quickComment"_s);
        // Tab moves on to the next field instead of typing a tab into the comment.
        comment_->setTabChangesFocus(true);
        fitTextLines(comment_, 3);
        column->addWidget(comment_);

        auto* attachments = new QHBoxLayout();
        attachments->setSpacing(8);
        photo_ = new AppButton(AppButton::Variant::Outlined, form);
        photo_->setObjectName(u"quickPhoto"_s);
        photo_->setIcon(glyphIcon(icons::image, AppColors::primaryColor()));
        voice_ = new AppButton(AppButton::Variant::Outlined, form);
        voice_->setObjectName(u"quickVoice"_s);
        attachments->addWidget(photo_);
        attachments->addWidget(voice_);
        photoSpinner_ = new Spinner(16, 2, {}, form);
        photoSpinner_->setObjectName(u"quickPhotoSpinner"_s);
        voiceSpinner_ = new Spinner(16, 2, {}, form);
        voiceSpinner_->setObjectName(u"quickVoiceSpinner"_s);
        attachments->addWidget(photoSpinner_);
        attachments->addWidget(voiceSpinner_);
        attachments->addStretch(1);
        column->addLayout(attachments);
        connect(photo_, &QPushButton::clicked, this, [this] { attachPhoto(); });
        connect(voice_, &QPushButton::clicked, this, [this] { attachVoice(); });

        imageChip_ = new QFrame(form);
        imageChip_->setObjectName(u"quickImageChip"_s);
        imageChip_->setProperty("role", u"card"_s);
        auto* chipLayout = new QHBoxLayout(imageChip_);
        chipLayout->setContentsMargins(6, 4, 4, 4);
        chipLayout->setSpacing(8);
        thumb_ = new QLabel(imageChip_);
        thumb_->setObjectName(u"quickImageThumb"_s);
        thumb_->setFixedSize(32, 32);
        chipLayout->addWidget(thumb_);
        imageName_ = plainLabel(u"body"_s, imageChip_);
        imageName_->setObjectName(u"quickImageName"_s);
        chipLayout->addWidget(imageName_, 1);
        removeImage_ = new AppButton(AppButton::Variant::Text, imageChip_);
        removeImage_->setObjectName(u"quickRemoveImage"_s);
        removeImage_->setProperty("role", u"roundSmall"_s);
        removeImage_->setFixedWidth(36);
        removeImage_->setIcon(glyphIcon(icons::cancel, AppTheme::colors().secondaryText));
        chipLayout->addWidget(removeImage_);
        column->addWidget(imageChip_, 0, Qt::AlignLeft);
        connect(removeImage_, &QPushButton::clicked, this, [this] { removePhoto(); });

        errorLabel_ = plainLabel(u"error"_s, form, true);
        errorLabel_->setObjectName(u"quickError"_s);
        column->addWidget(errorLabel_);

        // Below the scrolled form, so that a small window never hides it.
        save_ = new AppButton(AppButton::Variant::Filled, this);
        save_->setObjectName(u"quickSave"_s);
        save_->setMinimumHeight(44);
        connect(save_, &QPushButton::clicked, this, [this] { submit(); });
        column->addStretch(1);
        return form;
    }

    // ---- steps ----

    void showPicker() {
        // picker_ is null on the first call and after picked(), and deleting null does nothing.
        delete picker_;
        picker_ = new ClientPickerView(
            container_, [this](const RecentClient& c) { picked(c); }, true, 360, choosing_);
        choosing_->layout()->addWidget(picker_);
        steps_->setCurrentWidget(choosing_);
        picker_->searchEdit()->setFocus(Qt::OtherFocusReason);
    }

    // Moves from the picker to the form. client_ is set first because sizeHint() and refresh(),
    // both reached from here, read the step from it.
    void picked(const RecentClient& client) {
        client_ = client;
        error_.clear();
        // The picker calls from inside its own handlers: it goes on the next turn.
        if (picker_) {
            picker_->hide();
            picker_->deleteLater();
            // Cleared at once, because the object now dies on its own. Otherwise the next
            // showPicker() would delete it a second time.
            picker_ = nullptr;
        }
        // An empty list of enabled currencies is passed on as no list at all, the same as when the
        // client has none.
        currency_->setPartyIds(client.enabledCurrencyIds && !client.enabledCurrencyIds->isEmpty()
                                   ? client.enabledCurrencyIds
                                   : std::nullopt);
        steps_->setCurrentIndex(1);
        updateGeometry();
        refresh();
        // The focus waits one turn, until the picker's handler has returned and the form is the
        // current page. The timer is a member, so it lasts beyond this call.
        focusTimer_ = container_.clock().after(0, this, [this] { amount_->edit()->setFocus(Qt::OtherFocusReason); });
    }

    // Takes the form back to an empty state for the next client. The chosen kind and currency
    // stay, since they do not belong to the client left behind.
    void changeClient() {
        if (saving_ || !client_) return;
        client_.reset();
        // Clearing the field fires textChanged and with it refresh(). client_ is already empty by
        // then, so that pass sees the picker step.
        amount_->edit()->clear();
        comment_->clear();
        // Uploads for the client left behind change nothing once they finish.
        ++photoRound_;
        ++voiceRound_;
        // Both flags are reset by hand: an answer from an old round returns before it would clear
        // them, and the buttons would stay disabled.
        uploadingImage_ = false;
        uploadingVoice_ = false;
        imageId_.reset();
        imagePath_.reset();
        voiceId_.reset();
        error_.clear();
        showPicker();
        updateGeometry();
        refresh();
    }

    // ---- rights and kind ----

    Capabilities rights() const { return container_.read(currentCapabilitiesProvider); }
    // An owner may record both kinds, whatever the single permissions say.
    static bool mayDebt(const Capabilities& c) { return c.isOwner || c.permissions.addDebt; }
    static bool mayRepay(const Capabilities& c) { return c.isOwner || c.permissions.addRepayment; }

    void setType(QuickTxType type) {
        if (saving_) return;
        type_ = type;
        refresh();
    }

    // Switches to the other kind only when that one is allowed, so the second line cannot undo the
    // first. With neither right the kind stays as it is and submit() refuses it.
    void correctType() {
        const Capabilities c = rights();
        if (type_ == QuickTxType::repayment && !mayRepay(c) && mayDebt(c)) type_ = QuickTxType::debt;
        if (type_ == QuickTxType::debt && !mayDebt(c) && mayRepay(c)) type_ = QuickTxType::repayment;
    }

    // ---- chips ----

    void rebuildChips() {
        // Replaces the chip buttons when the suggestions for the client and kind have changed.
        QList<QuickTxChip> chips;
        if (client_) chips = quickTxChips(*client_, type_);
        // refresh() runs on every key, so unchanged chips keep their buttons. It also runs inside
        // a chip's own click handler, which changes neither client nor kind, and the button must
        // survive that.
        if (chips == shownChips_) return;
        shownChips_ = chips;
        QLayout* row = chips_->layout();
        // takeAt() only hands the item out of the layout, so the button and its item are both
        // deleted here.
        while (QLayoutItem* item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QuickTxChip& chip : chips) {
            auto* b = new AppButton(quickTxChipText(chip), AppButton::Variant::Chip, chips_);
            b->setObjectName(u"quickChip"_s);
            const double amount = chip.amount;
            connect(b, &QPushButton::clicked, this, [this, amount] {
                if (saving_) return;
                amount_->edit()->setText(quickWholeOrDecimal(amount));
                // Asks the field for its text again instead of measuring the string just set, as
                // the attached formatter may have changed its length.
                amount_->edit()->setCursorPosition(int(amount_->edit()->text().size()));
                refresh();
            });
            row->addWidget(b);
            // A child added to a parent already on screen starts hidden.
            b->show();
        }
        chips_->setVisible(!chips.isEmpty());
    }

    // ---- submit ----

    void submit() {
        // The button, Return in the amount and Ctrl+Enter all lead here. The two key paths do not
        // depend on the save button being enabled, so every condition is checked again.
        if (!client_ || saving_) return;
        const std::optional<double> amount = parseQuickAmount(amount_->edit()->text());
        if (!amount) {
            // An amount that is too large or has too many decimals gets its own message; empty
            // text, zero and anything unreadable get the general one.
            const QString range = quickRangeError(amount_->edit()->text());
            showErrorLine(!range.isEmpty() ? range : l10n::tr(u"Неверная сумма", u"Summa noto'g'ri"));
            return;
        }
        const Capabilities c = rights();
        // Needed beside correctType(), which leaves a forbidden kind in place when the other is
        // forbidden too.
        if ((type_ == QuickTxType::debt && !mayDebt(c)) || (type_ == QuickTxType::repayment && !mayRepay(c))) {
            showErrorLine(l10n::tr(u"Нет разрешения на это действие", u"Bu amal uchun ruxsat yo'q"));
            return;
        }
        // A transaction never goes without a file still on its way.
        if (uploadingImage_ || uploadingVoice_) {
            showErrorLine(l10n::tr(u"Дождитесь загрузки файлов или удалите незагруженные",
                                   u"Fayllar yuklanishini kuting yoki yuklanmaganini olib tashlang"));
            return;
        }
        QuickTxRecord record;
        record.clientId = client_->id;
        // With no currency chosen, the default is read now, the same fallback refresh() uses for
        // the one on screen.
        record.currencyId = currencyId_.value_or(container_.read(quickTxDefaultCurrencyIdProvider));
        const QString description = comment_->toPlainText().trimmed();
        // A comment of nothing but blanks leaves the description unset.
        if (!description.isEmpty()) record.description = description;
        record.imageId = imageId_;
        // Shop 0 stands for no selected shop, here and in the photo upload.
        record.shopId = selectedShopId(container_.read(selectedShopProvider)).value_or(0);
        record.amount = *amount;
        record.voiceId = voiceId_;
        // Set before the task starts, so a second press of any save key returns at the top of
        // submit().
        saving_ = true;
        error_.clear();
        refresh();
        spawn(recordQuickTransaction(container_, type_, std::move(record)), this,
              [this](QuickTxOutcome outcome) { saved(outcome); });
    }

    // Handles three endings. An uncertain save closes the dialog, a plain failure keeps it open
    // with the fields as they were, and success closes it with true. The first two both read
    // outcome.failure.
    void saved(const QuickTxOutcome& outcome) {
        if (outcome.uncertain()) {
            // Saving again could record it twice: the client's history shows whether it went in.
            QWidget* at = anchor();
            // The anchor was fetched before this call, while the dialog was still open to be asked
            // for it.
            closeDialog(false);
            showError(at, localizedMessage(*outcome.failure));
            return;
        }
        if (!outcome.saved()) {
            // Unlocks the form again, so the user can correct the entry and retry.
            saving_ = false;
            showErrorLine(localizedMessage(*outcome.failure));
            return;
        }
        showSuccess(anchor(), l10n::tr(u"Транзакция сохранена", u"Tranzaksiya saqlandi"));
        closeDialog(true);
    }

    // The line stays until the amount is edited, another message replaces it or one of the steps
    // clears it.
    void showErrorLine(const QString& text) {
        error_ = text;
        refresh();
    }

    // ---- attachments ----

    void attachPhoto() {
        if (!client_ || uploadingImage_ || saving_) return;
        const QuickTxFilePickers pickers = container_.read(quickTxFilePickersProvider);
        spawn(pickers.image(this), this, [this](QStringList paths) {
            // Choosing a file takes time. The list is empty when nothing was chosen, and the
            // client may have been left meanwhile, so client_ is checked again before it is used
            // below.
            if (paths.isEmpty() || !client_) return;
            const QString path = paths.first();
            // A new photo replaces the earlier one at once: its id is never sent with this one.
            const int round = ++photoRound_;
            uploadingImage_ = true;
            imageId_.reset();
            imagePath_ = path;
            refresh();
            // The shop is read when the upload starts, after the file has been chosen.
            const qint64 shopId = selectedShopId(container_.read(selectedShopProvider)).value_or(0);
            UploadRepository& uploads = container_.read(uploadRepositoryProvider);
            spawn(uploads.uploadImage(client_->id, u"debts"_s, path, shopId), this,
                  [this, round](ApiResult<qint64> result) { photoUploaded(result, round); });
        });
    }

    // Accepts the answer only for the current round. If an upload starts in round 1 and
    // changeClient() moves on to 2, the answer still carries 1 and touches neither flag nor id.
    void photoUploaded(const ApiResult<qint64>& result, int round) {
        if (round != photoRound_) return;  // removed or replaced meanwhile
        uploadingImage_ = false;
        if (result.isSuccess()) {
            imageId_ = result.data();
        } else {
            // Dropping the path hides the image chip. No id is left either, so the transaction can
            // go out without a photo.
            imagePath_.reset();
            imageId_.reset();
            showError(anchor(), localizedMessage(result.failure()));
        }
        refresh();
    }

    void removePhoto() {
        // Waits for a running upload to end; the remove button is disabled for the same time.
        if (saving_ || uploadingImage_) return;
        ++photoRound_;
        imageId_.reset();
        imagePath_.reset();
        refresh();
    }

    void attachVoice() {
        if (!client_ || uploadingVoice_ || saving_) return;
        const QuickTxFilePickers pickers = container_.read(quickTxFilePickersProvider);
        spawn(pickers.audio(this), this, [this](std::optional<QString> path) {
            // The same second look as for a photo: nothing chosen, or the client left while the
            // file was being picked.
            if (!path || !client_) return;
            uploadingVoice_ = true;
            refresh();
            const qint64 clientId = client_->id;
            const qint64 userId = container_.read(sessionProvider).id;
            UploadRepository& uploads = container_.read(uploadRepositoryProvider);
            // Unlike the photo's, this round is only read here. changeClient() alone moves it on,
            // so a voice answer goes stale just by leaving the client.
            const int round = voiceRound_;
            spawn(uploads.uploadVoice(clientId, *path, userId), this,
                  [this, round](ApiResult<VoiceUpload> result) { voiceUploaded(result, round); });
        });
    }

    void voiceUploaded(const ApiResult<VoiceUpload>& result, int round) {
        if (round != voiceRound_) return;
        uploadingVoice_ = false;
        if (result.isSuccess()) {
            voiceId_ = result.data().id;
            // Text that comes back with the recording replaces the whole comment; an empty one
            // leaves the comment as it is. A failed upload keeps an earlier voiceId_.
            if (!result.data().text.isEmpty()) comment_->setPlainText(result.data().text);
        } else {
            showError(anchor(), localizedMessage(result.failure()));
        }
        refresh();
    }

    // ---- drawing ----

    void refresh() {
        // Has to come first: the checks, the chips and the save button's look are all taken from
        // type_ below.
        correctType();
        const Capabilities c = rights();
        const bool choosing = !client_;
        // Back and save belong to the form, so the picker step hides both.
        back_->setVisible(!choosing);
        save_->setVisible(!choosing);
        back_->setEnabled(!saving_);
        close_->setEnabled(!saving_);
        if (client_) {
            avatar_->setLetter(client_->name.isEmpty() ? u"?"_s : client_->name.left(1).toUpper());
            name_->setText(format::displayText(client_->name));
            // Every currency the client has a balance in, as the picker's tile shows them.
            QStringList amounts;
            bool owes = false;
            bool ahead = false;
            for (const ClientTileAmount& a : clientTileAmounts(*client_)) {
                // A wrapped line breaks between currencies, never inside "+50 000 RUB".
                amounts << QString(a.text).replace(u' ', QChar::Nbsp);
                owes = owes || a.sign < 0;
                ahead = ahead || a.sign > 0;
            }
            // Debt in one currency outweighs credit in another: -50 000 UZS beside +20 USD gives
            // the danger tone. Only when nothing is owed can the line turn positive.
            const int sign = owes ? -1 : ahead ? 1 : 0;
            balance_->setText(amounts.join(u"  ·  "_s));
            setTone(balance_, sign > 0 ? u"positive"_s : sign < 0 ? u"danger"_s : u"secondary"_s);
        }
        repayment_->setChecked(type_ == QuickTxType::repayment);
        debt_->setChecked(type_ == QuickTxType::debt);
        repayment_->setEnabled(mayRepay(c) && !saving_);
        debt_->setEnabled(mayDebt(c) && !saving_);
        // Follows the default until the user chooses, so a change of the default shows up here as
        // well.
        const qint64 shownCurrency = currencyId_.value_or(container_.read(quickTxDefaultCurrencyIdProvider));
        if (currency_->selectedId() != shownCurrency) currency_->setSelectedId(shownCurrency);
        currency_->setEditable(!saving_);
        amount_->setEnabled(!saving_);
        comment_->setEnabled(!saving_);
        rebuildChips();
        photo_->setEnabled(!saving_ && !uploadingImage_);
        voice_->setEnabled(!saving_ && !uploadingVoice_);
        // A voice file has no chip of its own, so the check mark on the button is the sign that
        // one is attached.
        voice_->setIcon(glyphIcon(voiceId_ ? icons::check : quickAudioGlyph, AppColors::primaryColor()));
        photoSpinner_->setVisible(uploadingImage_);
        voiceSpinner_->setVisible(uploadingVoice_);
        imageChip_->setVisible(imagePath_.has_value());
        // Read once per photo, not on every key of the amount.
        if (imagePath_ && imagePath_ != thumbPath_) {
            // Remembered before loading, so a file that cannot be read as an image is not tried
            // again on each refresh.
            thumbPath_ = imagePath_;
            imageName_->setText(fileNameOf(*imagePath_));
            const QPixmap pixmap(*imagePath_);
            // Scaled to cover the 32 by 32 square, not to fit inside it: a picture of 64 by 128
            // becomes 32 by 64. An unreadable file leaves the thumbnail blank.
            thumb_->setPixmap(pixmap.isNull()
                                  ? QPixmap()
                                  : pixmap.scaled(32, 32, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        }
        // Forgotten along with the photo, so choosing the same path again reads the file afresh.
        if (!imagePath_) thumbPath_.reset();
        removeImage_->setEnabled(!saving_ && !uploadingImage_);
        errorLabel_->setText(error_);
        errorLabel_->setVisible(!error_.isEmpty());
        save_->setVariant(type_ == QuickTxType::debt ? AppButton::Variant::Danger : AppButton::Variant::Filled);
        // Variant and tone are both set before setBusy(), whose restyling then picks them up.
        save_->setProperty("tone", type_ == QuickTxType::debt ? u"debt"_s : u"repayment"_s);
        // The sheet paints a repayment green; the danger variant serves a debt. setBusy restyles.
        save_->setBusy(saving_);
        // The amount must parse and be above zero. A running voice upload does not disable the
        // button; submit() answers that case with a message.
        save_->setEnabled(!saving_ && !uploadingImage_ && parseQuickAmount(amount_->edit()->text()).has_value());
        // The error line and the chips change what the form needs.
        if (client_) updateGeometry();
    }

    // Held by reference, so the container must outlive the dialog.
    ProviderContainer& container_;
    Subscriptions subscriptions_;
    // Empty during the picker step, set during the form step.
    std::optional<RecentClient> client_;
    QuickTxType type_ = QuickTxType::repayment;
    std::optional<qint64> currencyId_;
    std::optional<qint64> imageId_;
    // Set when an upload starts, while imageId_ follows when it succeeds. A path without an id
    // therefore means the photo is still on its way.
    std::optional<QString> imagePath_;
    std::optional<qint64> voiceId_;
    bool uploadingImage_ = false;
    bool uploadingVoice_ = false;
    // Only a plain failure resets this. In the other endings the dialog closes with the form still
    // locked.
    bool saving_ = false;
    QString error_;
    int photoRound_ = 0;  // a photo upload's answer counts only in its own round
    int voiceRound_ = 0;
    // What the buttons in chips_ currently stand for, compared in rebuildChips().
    QList<QuickTxChip> shownChips_;
    Timer focusTimer_;

    AppButton* back_;
    QLabel* title_;
    AppButton* close_;
    QStackedWidget* steps_;
    QWidget* choosing_;
    QWidget* form_;
    // The one widget that comes and goes: null while the form is shown, and initialised because
    // showPicker() deletes whatever it finds here.
    ClientPickerView* picker_ = nullptr;
    CardFrame* card_;
    QuickAvatar* avatar_;
    QLabel* name_;
    QLabel* balance_;
    QLabel* change_;
    AppButton* repayment_;
    AppButton* debt_;
    TextField* amount_;
    CurrencyDropdown* currency_;
    QWidget* chips_;
    QLabel* commentLabel_;
    QPlainTextEdit* comment_;
    AppButton* photo_;
    AppButton* voice_;
    Spinner* photoSpinner_;
    Spinner* voiceSpinner_;
    QFrame* imageChip_;
    QLabel* thumb_;
    std::optional<QString> thumbPath_;  // the photo the thumbnail shows
    QLabel* imageName_;
    AppButton* removeImage_;
    QLabel* errorLabel_;
    AppButton* save_;
};

}  // namespace

// The dialog reaches the file pickers through this provider. A photo choice comes as a list, empty
// when there is none, and a voice choice as an optional path.
const Provider<QuickTxFilePickers> quickTxFilePickersProvider([](Ref) {
    QuickTxFilePickers p;
    p.image = [](QWidget* parent) { return uploads::pickImages(parent, false); };
    p.audio = [](QWidget* parent) { return uploads::pickAudio(parent); };
    return p;
});

std::optional<double> parseQuickAmount(const QString& text) {
    const std::optional<double> value = format::readTypedAmount(text, format::moneyAmount).value;
    // Refuses zero and negative amounts; written with the negation, the test refuses NaN as well.
    if (!value || !(*value > 0)) return std::nullopt;
    return value;
}

// Suggests amounts for a client. A negative balance is what the client owes, so -120000 with a
// last debt of 5000 offers 120000, 60000 and 5000 for a repayment. For a debt, the last one and
// the average of recent ones are offered.
QList<QuickTxChip> quickTxChips(const RecentClient& client, QuickTxType type) {
    QList<QuickTxChip> chips;
    const double debt = -client.balance;
    // Absent, zero and negative values give no suggestion; others lose their fraction, so 5000.75
    // becomes 5000.
    const std::optional<double> last = client.lastDebtAmount && *client.lastDebtAmount > 0
                                           ? std::optional<double>(std::trunc(*client.lastDebtAmount))
                                           : std::nullopt;
    if (type == QuickTxType::repayment && debt > 0) {
        const double full = std::trunc(debt);
        chips.push_back({QuickTxChip::Kind::full, full});
        // Half is rounded to whole thousands: 2500 gives 1.25 and so 1000. A debt of 900 rounds to
        // 0 and gets no such chip, and 1000 rounds up to 1000, which equals the full amount and is
        // left out too.
        const double half = std::round(debt / 2 / 1000) * 1000;
        if (half > 0 && half != full) chips.push_back({QuickTxChip::Kind::half, half});
        if (last) chips.push_back({QuickTxChip::Kind::lastDebt, *last});
    }
    if (type == QuickTxType::debt) {
        if (last) chips.push_back({QuickTxChip::Kind::lastDebt, *last});
        const std::optional<double> average = client.averageRecentDebt();
        if (average && *average > 0) chips.push_back({QuickTxChip::Kind::average, *average});
    }
    // Keeps the first chip of each amount, so the order above decides which label wins. For a debt
    // of 5000 and a last debt of 5000, "full" stays, "half" offers 3000 and the last debt is
    // dropped.
    QList<QuickTxChip> unique;
    for (const QuickTxChip& c : chips) {
        bool seen = false;
        for (const QuickTxChip& u : unique) seen = seen || u.amount == c.amount;
        if (!seen) unique.push_back(c);
    }
    return unique;
}

QString quickTxChipText(const QuickTxChip& chip) {
    QString label;
    switch (chip.kind) {
    case QuickTxChip::Kind::full: label = l10n::tr(u"Полностью", u"To'liq"); break;
    case QuickTxChip::Kind::half: label = l10n::tr(u"Половина", u"Yarmi"); break;
    case QuickTxChip::Kind::lastDebt: label = l10n::tr(u"Последний долг", u"Oxirgi qarz"); break;
    case QuickTxChip::Kind::average: label = l10n::tr(u"Средний", u"O'rtacha"); break;
    }
    return label + u": "_s + format::formatMoney(chip.amount);
}

// Opens the dialog over the host found from context and waits for it to close. The container is
// held by reference across the wait, so it must live until the task is done. Without a host the
// answer is false at once.
QCoro::Task<bool> showQuickTransactionDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    auto* content = new QuickTransactionContent(container);
    DialogOptions options;
    options.width = 520;
    options.maxWidth = 520;
    // The content's constructor has already shown the picker, so its search field exists to take
    // the focus.
    options.initialFocus = content->initialFocus();
    OverlayDialog* dialog = host->open(content, options);
    // Leaves 720 for content and padding together; the padding counts twice, above and below.
    content->setMaximumHeight(720 - 2 * options.padding);
    const QVariant result = co_await dialog->result();
    // A dialog closed without a result gives an invalid QVariant, which counts as not saved.
    co_return result.isValid() && result.toBool();
}
