/*
 * Builds the dialogs for sharing a shopping list, as widgets driven by state changes of a
 * ShoppingListShareBloc. A button press adds an event to the bloc, and the dialog's onState reads
 * the resulting status and closes, shows an error or redraws. The outer dialog makes a public
 * link, to copy or open, or opens the shop dialog on top, which in turn opens the supplier picker;
 * these share one bloc. Since its status does not say whose request it answers, each dialog keeps
 * flags for what it is waiting for. Dialogs are awaited as coroutines, so members must be checked
 * again after each wait.
 */
#include "features/shopping_list/presentation/share_dialogs.h"

#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shopping_list/bloc/share_bloc.h"
#include "features/shopping_list/presentation/share_row_delegate.h"
#include "features/shopping_list/presentation/share_rows_model.h"
#include "features/shopping_list/presentation/shopping_list_dialogs.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/debouncer.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/row_list_view.h"
#include "theme/app_colors.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace shoppinglist {

QString shareMessage(const Share& share) {
    // The test is for presence, so an smsText that is set but empty is returned as it is and the
    // template is not used.
    if (share.smsText) return *share.smsText;
    return SlText().shareTemplate().replace(u"$link"_s, share.url);
}

namespace {

// Widths go to openSlDialog, while the two heights are applied by the contents themselves less 48:
// 460 gives 412 and 380 gives 332.
constexpr int shareWidth = 520;
constexpr int shareHeight = 460;
constexpr int bexloraWidth = 460;
constexpr int pickerWidth = 420;
constexpr int pickerHeight = 380;
constexpr int phoneDebounceMs = 500;

// The delegate is owned by the view, but setModel takes no ownership, so callers parent the model
// to their dialog content.
QListView* shareListView(QWidget* parent, const QString& name, ShareRowsModel* model,
                         ShareRowDelegate::Leading leading) {
    QListView* view = rowListView(parent, name);
    view->setModel(model);
    view->setItemDelegate(new ShareRowDelegate(leading, view));
    // Qt then measures one row and reuses its size, so the delegate must give the rows of a list
    // equal height.
    view->setUniformItemSizes(true);
    return view;
}

// ---- the recipient picker

class SupplierPickerContent final : public DialogContent {
public:
    explicit SupplierPickerContent(ShoppingListShareBloc& share) : share_(&share) {
        setObjectName(u"supplierPickerDialog"_s);
        setFixedHeight(pickerHeight - 48);
        QVBoxLayout* c = slDialogColumn(this);
        title_ = plainLabel(u"dialogTitle"_s, this);
        c->addWidget(title_);
        empty_ = plainLabel(u"secondary"_s, this);
        empty_->setObjectName(u"pickerEmpty"_s);
        empty_->setAlignment(Qt::AlignCenter);
        c->addWidget(empty_, 1);
        model_ = new ShareRowsModel(this);
        view_ = shareListView(this, u"supplierList"_s, model_, ShareRowDelegate::Leading::initial);
        c->addWidget(view_, 1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"cancelButton"_s);
        c->addWidget(cancel_, 0, Qt::AlignRight);
        // Closes with no value. Row 0 is a real choice, so the caller tells cancel apart by the
        // validity of the result and not by its truth.
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(view_, &QListView::clicked, this, [this](const QModelIndex& i) { closeDialog(i.row()); });
        // The suppliers may still be loading when the picker opens, so the rows are filled again
        // on each state change.
        connect(&share, &EventHolderBase::stateChanged, this, [this] { refill(); });
        // Comes last because it writes to the widgets created above and ends in refill.
        retranslate();
    }

private:
    void retranslate() override {
        const SlText t;
        title_->setText(t.recipient());
        cancel_->setText(t.cancel());
        refill();
    }
    void refill() {
        // The bloc is not owned here; the pointer turns null if it is destroyed while the picker
        // is still up.
        if (!share_ || hasClosed()) return;
        const ShareState& s = share_->state();
        model_->setRows(shareRowsOf(s.suppliers));
        const bool none = s.suppliers.isEmpty();
        view_->setVisible(!none);
        empty_->setVisible(none);
        // An empty list has two meanings: still loading, shown as an ellipsis, or loaded with
        // nothing in it. With rows present the label is hidden and its text does not matter.
        empty_->setText(none && s.status == ShareStatus::loading ? u"…"_s : SlText().noItems());
    }

    QPointer<ShoppingListShareBloc> share_;
    QLabel* title_ = nullptr;
    QLabel* empty_ = nullptr;
    ShareRowsModel* model_ = nullptr;
    QListView* view_ = nullptr;
    AppButton* cancel_ = nullptr;
};

// ---- the service share

class BexloraShareContent final : public DialogContent {
public:
    BexloraShareContent(ProviderContainer& container, ShoppingListShareBloc& share, qint64 listId,
                        QList<qint64> itemIds)
        : share_(&share),
          listId_(listId),
          itemIds_(std::move(itemIds)),
          debounce_(container.read(clockProvider), phoneDebounceMs) {
        setObjectName(u"bexloraShareDialog"_s);
        QVBoxLayout* c = slDialogColumn(this);
        title_ = plainLabel(u"dialogTitle"_s, this);
        c->addWidget(title_);
        recipientLabel_ = plainLabel(u"inputLabel"_s, this);
        c->addWidget(recipientLabel_);
        auto* pickRow = new QHBoxLayout;
        picker_ = new QPushButton(this);
        picker_->setObjectName(u"supplierPicker"_s);
        pickRow->addWidget(picker_, 1);
        pickerClear_ = new QPushButton(u"✕"_s, this);
        pickerClear_->setObjectName(u"clearSupplier"_s);
        pickRow->addWidget(pickerClear_);
        c->addLayout(pickRow);
        orPhone_ = plainLabel(u"secondary"_s, this);
        orPhone_->setAlignment(Qt::AlignCenter);
        c->addWidget(orPhone_);
        auto* phoneRow = new QHBoxLayout;
        phone_ = new PrefixLineEdit(this);
        phone_->setObjectName(u"phoneField"_s);
        phone_->setPrefix(u"+998 "_s);
        phone_->setPlaceholderText(u"90 123 45 67"_s);
        // The field's text is the nine local digits without the prefix; phoneSettled puts +998 in
        // front again. The spaces in the placeholder are for reading only, as the validator takes
        // digits alone.
        phone_->setMaxLength(9);
        phone_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), phone_));
        phoneRow->addWidget(phone_, 1);
        phoneClear_ = new QPushButton(u"✕"_s, this);
        phoneClear_->setObjectName(u"clearPhone"_s);
        phoneRow->addWidget(phoneClear_);
        c->addLayout(phoneRow);
        busy_ = plainLabel(u"secondary"_s, this);
        busy_->setObjectName(u"lookupBusy"_s);
        busy_->setText(u"…"_s);
        c->addWidget(busy_);
        shopsLabel_ = plainLabel(u"inputLabel"_s, this);
        c->addWidget(shopsLabel_);
        shopsModel_ = new ShareRowsModel(this);
        shops_ = shareListView(this, u"shopList"_s, shopsModel_, ShareRowDelegate::Leading::shop);
        shops_->setMaximumHeight(200);
        c->addWidget(shops_);
        const DialogActionRow actions = dialogActionRow(this, u"sendButton"_s);
        cancel_ = actions.cancel;
        send_ = actions.primary;
        c->addSpacing(8);
        c->addLayout(actions.row);

        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(false); });
        connect(send_, &QPushButton::clicked, this, [this] { send(); });
        connect(picker_, &QPushButton::clicked, this, [this] { spawn(pickSupplier(), this); });
        connect(pickerClear_, &QPushButton::clicked, this, [this] { clear(); });
        // Both clear buttons run the same reset, because supplier and phone are alternatives and
        // only one of them is filled in at a time.
        connect(phoneClear_, &QPushButton::clicked, this, [this] { clear(); });
        connect(phone_, &QLineEdit::textChanged, this, [this](const QString& text) { onPhoneChanged(text); });
        connect(shops_, &QListView::clicked, this, [this](const QModelIndex& i) {
            // Rows are built from found_ in its order, so a row number indexes it directly. The
            // range check covers a click that no longer matches the list.
            if (i.row() >= 0 && i.row() < found_.size()) chosen_ = found_[i.row()];
            refresh();
        });
        connect(&share, &EventHolderBase::stateChanged, this, [this] { onState(); });
        retranslate();
        // Sent after the connection and the first refresh, so that a state change raised at once
        // already finds a complete dialog.
        share.add(LoadSuppliers{});
    }
    // Passed to openSlDialog by the code that opens this dialog.
    QWidget* firstField() const { return phone_; }

private:
    void retranslate() override {
        const SlText t;
        title_->setText(t.sendToWhom());
        recipientLabel_->setText(t.recipient());
        orPhone_->setText(t.orByPhone());
        shopsLabel_->setText(t.chooseBusiness());
        cancel_->setText(t.cancel());
        send_->setText(t.send());
        refresh();
    }
    // A lookup still waiting for its delay has no use once the dialog is closed.
    void dialogClosed() override { debounce_.dispose(); }

    // The status is shared by supplier loading, shop lookup and sending, so this is true during
    // any of them.
    bool loading() const { return share_ && share_->state().status == ShareStatus::loading; }

    // Recomputes the widgets from the members and can be called at any time. With nothing entered,
    // both the picker and the phone field show; after typing 90 the picker goes and the phone's
    // clear button appears; with a supplier picked the phone field goes and the picker shows the
    // name.
    void refresh() {
        const bool phoneEmpty = phone_->text().isEmpty();
        recipientLabel_->setVisible(phoneEmpty);
        picker_->setVisible(phoneEmpty);
        picker_->setText(picked_ ? picked_->name : SlText().choose());
        pickerClear_->setVisible(phoneEmpty && picked_.has_value());
        orPhone_->setVisible(phoneEmpty && !picked_);
        phone_->setVisible(!picked_);
        phoneClear_->setVisible(!picked_ && !phoneEmpty);
        const bool area = lookedUp_.has_value() || loading();
        busy_->setVisible(area && loading());
        // Shops appear only when a lookup was started, nothing is loading and the result is not
        // empty, so old rows are hidden while a new answer is awaited.
        const bool showShops = area && !loading() && !found_.isEmpty();
        shopsLabel_->setVisible(showShops);
        shops_->setVisible(showShops);
        shopsModel_->setRows(shareRowsOf(found_, chosen_ ? std::optional<qint64>(chosen_->id) : std::nullopt));
        // A picked supplier is not enough to send: a shop must be chosen too.
        send_->setEnabled(chosen_.has_value() && !loading());
        send_->setBusy(sending_);
    }

    void onPhoneChanged(const QString& text) {
        // The callback runs later, when this object may be gone or closed, so it holds a guarded
        // pointer and its own copy of the text.
        QPointer<BexloraShareContent> self(this);
        debounce_.run([self, text] {
            if (!self || self->hasClosed()) return;
            self->phoneSettled(text);
        });
        // Runs without waiting for the delay, so the picker hides on the first digit.
        refresh();
    }

    // Called when typing has paused. Nine digits start a lookup, for example 901234567 becomes
    // +998901234567; an empty field drops the earlier lookup and its results; other lengths start
    // nothing.
    void phoneSettled(const QString& text) {
        QString digits = text;
        digits.remove(QRegularExpression(u"\\D"_s));
        if (digits.size() == 9) {
            const QString phone = u"+998"_s + digits;
            lookedUp_ = phone;
            picked_.reset();
            // Set before the event is added, so that onState recognises the answer even if it
            // comes during the add call.
            searching_ = true;
            if (share_) share_->add(SearchUserShops{phone});
        } else if (text.isEmpty()) {
            lookedUp_.reset();
            found_.clear();
            chosen_.reset();
            searching_ = false;
        }
        refresh();
    }

    // Opens the picker and turns its row number into a supplier. Cancel, or a row outside the
    // list, leaves the current choice as it was.
    QCoro::Task<void> pickSupplier() {
        QPointer<BexloraShareContent> self(this);
        if (!share_) co_return;
        auto* content = new SupplierPickerContent(*share_);
        OverlayDialog* dialog = openSlDialog(this, content, pickerWidth, nullptr);
        if (!dialog) co_return;
        const QVariant result = co_await dialog->result();
        // This dialog or the bloc may have gone while the picker was open, so both are checked
        // before any member is used.
        if (!self || self->hasClosed() || !result.isValid() || !self->share_) co_return;
        const QList<Supplier>& all = self->share_->state().suppliers;
        const int row = result.toInt();
        if (row < 0 || row >= all.size()) co_return;
        self->onSupplierSelected(all[row]);
    }

    // A supplier with a phone number starts a lookup at once. One without is shown as picked, but
    // no shop is searched for, so chosen_ stays empty and Send disabled.
    void onSupplierSelected(const Supplier& supplier) {
        picked_ = supplier;
        const bool hasPhone = supplier.phoneNumber && !supplier.phoneNumber->isEmpty();
        lookedUp_ = hasPhone ? supplier.phoneNumber : std::nullopt;
        searching_ = hasPhone;
        {
            // Without the blocker, clearing would raise textChanged, and after the delay
            // phoneSettled would get an empty text and wipe the lookup started below.
            QSignalBlocker block(phone_);
            phone_->clear();
        }
        // Digits typed just before the pick may still be waiting here; if they settled,
        // phoneSettled would reset picked_.
        debounce_.dispose();
        found_.clear();
        chosen_.reset();
        // Only spaces are removed: +998 90 123 45 67 becomes +998901234567. The supplier reference
        // points into the bloc's state, which the event may replace, so do not read it after this
        // line.
        if (hasPhone && share_) share_->add(SearchUserShops{QString(*supplier.phoneNumber).remove(u' ')});
        refresh();
    }

    // Resetting searching_ makes onState ignore the answer to a lookup still under way.
    void clear() {
        picked_.reset();
        chosen_.reset();
        lookedUp_.reset();
        found_.clear();
        searching_ = false;
        // The members are reset first, as this may raise textChanged and so a refresh. With a
        // supplier picked the field is already empty and raises nothing, hence the explicit
        // refresh below.
        phone_->clear();
        refresh();
    }

    void send() {
        // The sending_ check stops a second click from creating a second share.
        if (!chosen_ || sending_ || !share_) return;
        sending_ = true;
        // A supplier picked by the user takes precedence; after a phone lookup the id comes from
        // the found shop and may be absent.
        const std::optional<qint64> supplierId = picked_ ? std::optional<qint64>(picked_->id) : chosen_->supplierId;
        share_->add(CreateShareLinkEvent{listId_, itemIds_, supplierId, ShareType::bexlora, chosen_->id});
        refresh();
    }

    // Matches the shared status to the request in progress. An error with neither flag set, such
    // as one from loading suppliers, shows no message here.
    void onState() {
        if (!share_ || hasClosed()) return;
        const ShareState& s = share_->state();
        if (s.status == ShareStatus::shareCreated && sending_) {
            sending_ = false;
            closeDialog(true);
            return;
        }
        if (s.status == ShareStatus::success && searching_) {
            found_ = s.userShops;
            // A single match is chosen for the user; with two or more they must click one, and
            // with none Send stays disabled.
            chosen_ = found_.size() == 1 ? std::optional<LookupShop>(found_.front()) : std::nullopt;
            searching_ = false;
            if (found_.isEmpty()) showError(this, SlText().shopNotFound());
        } else if (s.status == ShareStatus::error && searching_) {
            found_.clear();
            chosen_.reset();
            searching_ = false;
            // Status 404 means that no shop has this number, so it gets the same message as an
            // empty result.
            showError(this, s.errorStatusCode == 404 ? SlText().shopNotFound() : s.message);
        } else if (s.status == ShareStatus::error && sending_) {
            sending_ = false;
            showError(this, s.message);
        }
        refresh();
    }

    QPointer<ShoppingListShareBloc> share_;
    qint64 listId_;
    QList<qint64> itemIds_;
    Debouncer debounce_;
    std::optional<Supplier> picked_;
    std::optional<LookupShop> chosen_;
    // Only its presence is read, as a sign that a lookup was started; the text may hold spaces
    // when it comes from a supplier.
    std::optional<QString> lookedUp_;
    QList<LookupShop> found_;
    bool searching_ = false;
    bool sending_ = false;
    QLabel* title_ = nullptr;
    QLabel* recipientLabel_ = nullptr;
    QPushButton* picker_ = nullptr;
    QPushButton* pickerClear_ = nullptr;
    QLabel* orPhone_ = nullptr;
    PrefixLineEdit* phone_ = nullptr;
    QPushButton* phoneClear_ = nullptr;
    QLabel* busy_ = nullptr;
    QLabel* shopsLabel_ = nullptr;
    ShareRowsModel* shopsModel_ = nullptr;
    QListView* shops_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* send_ = nullptr;
};

// ---- the share

enum class ShareAction { none, copy, browser };

// Lets the user tick items and share them. Copy and browser both create a link first and finish in
// onState, while the service share runs in a nested dialog that uses this dialog's bloc.
class ShareContent final : public DialogContent {
public:
    ShareContent(ProviderContainer& container, ShoppingListRepository& repository, QList<ShoppingListItem> items,
                 qint64 listId, qint64 shopId)
        : container_(container),
          share_(new ShoppingListShareBloc(repository, shopId, this)),
          items_(std::move(items)),
          listId_(listId),
          shopId_(shopId) {
        setObjectName(u"shareDialog"_s);
        setFixedHeight(shareHeight - 48);
        // Everything starts ticked.
        for (const ShoppingListItem& item : items_) selected_ << item.id;
        QVBoxLayout* c = slDialogColumn(this);
        title_ = plainLabel(u"dialogTitle"_s, this);
        c->addWidget(title_);
        auto* selectRow = new QHBoxLayout;
        selectAll_ = new AppButton(AppButton::Variant::Text, this);
        selectAll_->setObjectName(u"selectAll"_s);
        deselectAll_ = new AppButton(AppButton::Variant::Text, this);
        deselectAll_->setObjectName(u"deselectAll"_s);
        count_ = plainLabel(u"secondary"_s, this);
        count_->setObjectName(u"selectedCount"_s);
        selectRow->addWidget(selectAll_);
        selectRow->addWidget(deselectAll_);
        selectRow->addStretch(1);
        selectRow->addWidget(count_);
        c->addLayout(selectRow);
        model_ = new ShareRowsModel(this);
        view_ = shareListView(this, u"shareItems"_s, model_, ShareRowDelegate::Leading::tick);
        c->addWidget(view_, 1);
        hint_ = wrappedTextLabel(u"secondary"_s, this);
        c->addWidget(hint_);
        auto* buttons = new QHBoxLayout;
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"cancelButton"_s);
        browser_ = new AppButton(AppButton::Variant::Outlined, this);
        browser_->setObjectName(u"browserButton"_s);
        copy_ = new AppButton(AppButton::Variant::Outlined, this);
        copy_->setObjectName(u"copyButton"_s);
        bexlora_ = new AppButton(AppButton::Variant::Filled, this);
        bexlora_->setObjectName(u"bexloraButton"_s);
        // Four labels do not fit one 520 px row in either language: the two link actions share
        // the first row, cancel and the service share the second; tab order stays as read.
        auto* lastRow = new QHBoxLayout;
        buttons->addWidget(browser_, 1);
        buttons->addWidget(copy_, 1);
        lastRow->addWidget(cancel_);
        lastRow->addStretch(1);
        lastRow->addWidget(bexlora_);
        c->addLayout(buttons);
        c->addLayout(lastRow);
        setTabOrder(cancel_, browser_);
        setTabOrder(browser_, copy_);
        setTabOrder(copy_, bexlora_);

        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(selectAll_, &QPushButton::clicked, this, [this] {
            selected_.clear();
            for (const ShoppingListItem& item : items_) selected_ << item.id;
            refill();
        });
        connect(deselectAll_, &QPushButton::clicked, this, [this] {
            selected_.clear();
            refill();
        });
        connect(browser_, &QPushButton::clicked, this, [this] { handle(Pressed::browser); });
        connect(copy_, &QPushButton::clicked, this, [this] { handle(Pressed::copy); });
        connect(bexlora_, &QPushButton::clicked, this, [this] { handle(Pressed::bexlora); });
        connect(view_, &QListView::clicked, this, [this](const QModelIndex& i) {
            if (!i.isValid()) return;
            // The model gives the item's id, which is what selected_ stores, so ticks survive a
            // rebuild of the rows.
            const qint64 id = model_->row(i.row()).id;
            // A removed id that is ticked again goes to the end: 1, 2, 3 becomes 2, 3, 1 after
            // toggling 1 twice. The event gets the ids in that order.
            if (!selected_.removeOne(id)) selected_ << id;
            refill();
        });
        connect(share_, &EventHolderBase::stateChanged, this, [this] { onState(); });
        retranslate();
    }

private:
    enum class Pressed { copy, browser, bexlora };

    void retranslate() override {
        const SlText t;
        title_->setText(t.shareTitle());
        selectAll_->setText(t.selectAll());
        deselectAll_->setText(t.deselectAll());
        hint_->setText(t.shareHint());
        cancel_->setText(t.cancel());
        browser_->setText(t.openInBrowser());
        copy_->setText(t.copy());
        bexlora_->setText(t.viaBexlora());
        refill();
    }

    // Must follow each change of selected_, since rows and counter are not bound to it. Three of
    // five ticked reads 3 / 5.
    void refill() {
        model_->setRows(shareRowsOf(items_, selected_));
        count_->setText(QString::number(selected_.size()) + u" / "_s + QString::number(items_.size()));
    }

    void handle(Pressed pressed) {
        if (selected_.isEmpty()) {
            showError(this, SlText().selectAll());
            return;
        }
        // One request at a time: while a link is being created, the service share is refused as
        // well.
        if (running_ != ShareAction::none) return;
        if (pressed == Pressed::bexlora) {
            // running_ stays none on this path, so this dialog's onState ignores the state changes
            // that the nested dialog causes on the shared bloc.
            spawn(viaBexlora(), this);
            return;
        }
        running_ = pressed == Pressed::copy ? ShareAction::copy : ShareAction::browser;
        (running_ == ShareAction::copy ? copy_ : browser_)->setBusy(true);
        // running_ is set before this, because onState drops state changes while it is none. A
        // public link names no supplier and carries this dialog's own shop id.
        share_->add(CreateShareLinkEvent{listId_, selected_, std::nullopt, ShareType::link, shopId_});
    }

    QCoro::Task<void> viaBexlora() {
        QPointer<ShareContent> self(this);
        auto* content = new BexloraShareContent(container_, *share_, listId_, selected_);
        OverlayDialog* dialog = openSlDialog(this, content, bexloraWidth, content->firstField());
        if (!dialog) co_return;
        const QVariant result = co_await dialog->result();
        // Cancelling the nested dialog gives false, and this one stays open with its ticks kept.
        if (!self || self->hasClosed() || !result.toBool()) co_return;
        // Shown on the anchor and not on this content, which closes on the next line.
        showSuccess(self->anchor(), SlText().sentOk());
        self->closeDialog();
    }

    void idle() {
        running_ = ShareAction::none;
        copy_->setBusy(false);
        browser_->setBusy(false);
    }

    void onState() {
        // Also keeps out changes that arrive after the link was already handled, as idle has set
        // running_ back to none.
        if (hasClosed() || running_ == ShareAction::none) return;
        const ShareState& s = share_->state();
        if (s.status == ShareStatus::error) {
            idle();
            // The dialog stays open and its buttons are usable again, so the user can retry.
            showError(this, s.message);
            return;
        }
        if (s.status != ShareStatus::shareCreated || !s.createdShare) return;
        const Share share = *s.createdShare;
        // Taken before idle, which resets running_; the share is copied because s refers to the
        // bloc's state.
        const ShareAction action = running_;
        idle();
        if (action == ShareAction::copy) {
            QGuiApplication::clipboard()->setText(shareMessage(share));
            showSuccess(anchor(), SlText().linkCopied());
        } else {
            // Only a web address goes to the system opener: the link comes from the service.
            const QUrl url(share.url, QUrl::StrictMode);
            // A file or mailto address fails on the scheme. QUrl lowercases schemes, so HTTPS in
            // capitals passes.
            const bool web =
                url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) && !url.host().isEmpty();
            const UrlOpener& open = container_.read(urlOpenerProvider);
            // The order matters: the opener is not called for a refused address, and an unset one
            // is caught before the call. On failure the dialog stays open and the message includes
            // the link.
            if (!web || !open || !open(url)) {
                showError(this, SlText().cannotOpenLink() + share.url);
                return;
            }
        }
        closeDialog();
    }

    ProviderContainer& container_;
    // Created with this content as its parent; the nested dialog keeps only a guarded pointer to
    // it.
    ShoppingListShareBloc* share_;
    QList<ShoppingListItem> items_;
    qint64 listId_;
    qint64 shopId_;
    QList<qint64> selected_;
    // none means that no link is awaited; otherwise it records what to do with the link when it
    // arrives.
    ShareAction running_ = ShareAction::none;
    QLabel* title_ = nullptr;
    AppButton* selectAll_ = nullptr;
    AppButton* deselectAll_ = nullptr;
    QLabel* count_ = nullptr;
    ShareRowsModel* model_ = nullptr;
    QListView* view_ = nullptr;
    QLabel* hint_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* browser_ = nullptr;
    AppButton* copy_ = nullptr;
    AppButton* bexlora_ = nullptr;
};

}  // namespace

QCoro::Task<void> showShareShoppingListDialog(QWidget* context, QList<ShoppingListItem> items, qint64 listId,
                                              qint64 shopId) {
    ShoppingListScope* scope = ShoppingListScope::of(context);
    // Container and repository come from the scope around the context widget; without one no
    // dialog opens and the task just completes.
    if (!scope) co_return;
    auto* content = new ShareContent(scope->container(), scope->repository(), std::move(items), listId, shopId);
    OverlayDialog* dialog = openSlDialog(context, content, shareWidth, nullptr);
    if (!dialog) co_return;
    co_await dialog->result();
}

// Works on the caller's bloc. A missing scope, a dialog that did not open and a close without a
// value count as false, the same as cancel.
QCoro::Task<bool> showBexloraShareDialog(QWidget* context, ShoppingListShareBloc& share, qint64 listId,
                                         QList<qint64> itemIds) {
    ShoppingListScope* scope = ShoppingListScope::of(context);
    if (!scope) co_return false;
    auto* content = new BexloraShareContent(scope->container(), share, listId, std::move(itemIds));
    OverlayDialog* dialog = openSlDialog(context, content, bexloraWidth, content->firstField());
    if (!dialog) co_return false;
    const QVariant result = co_await dialog->result();
    co_return result.toBool();
}

}  // namespace shoppinglist
