// An entry's detail with its edit and delete, and the delete flow the page's rows share.
#include "core/network/api_result.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/kassa_dialogs.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kassaDetailWidth = 460;
// Spinner and error views share this height, so the dialog does not jump when loading turns into
// an error or a retry.
constexpr int kassaDetailAreaHeight = 220;
constexpr int kassaDetailLabelWidth = 130;
constexpr QRgb kassaDetailBlue = 0xFF2F80ED;

// Identifies one entry for the provider family. The kind belongs to the key because getDetail()
// needs it along with the id. A field added here must go into qHash() too, or the hash no longer
// tells such keys apart.
struct KassaDetailKey {
    qint64 id = 0;
    bool income = false;
    bool operator==(const KassaDetailKey&) const = default;
};
size_t qHash(const KassaDetailKey& k, size_t seed = 0) { return qHashMulti(seed, k.id, k.income); }

// One entry as the service holds it; none without a shop or when the answer held no entry.
const FutureProviderFamily<std::optional<KassaDetail>, KassaDetailKey> kassaDetailProvider(
    AutoDispose, [](Ref ref, KassaDetailKey key) -> QCoro::Task<ApiResult<std::optional<KassaDetail>>> {
        // Watched, not just read, so a change of shop loads the entry anew for that shop.
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        // Zero means no shop is chosen: the answer is a success without an entry, and no request
        // is sent.
        if (shopId == 0) co_return std::optional<KassaDetail>();
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        auto loading = repository.getDetail(key.id, key.income, shopId);
        co_return co_await std::move(loading);
    });

// Missing, empty and blank texts all become a dash; other text is returned as it is, with its
// outer spaces.
QString kassaDash(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty() ? *text : u"—"_s; }

// The body of the detail dialog. The entry is not stored here: refresh() rebuilds the body from
// the provider whenever the load, the rights or the language change. Edit and delete run as
// coroutines that may outlast the dialog, so they check a QPointer after each wait. What they
// changed is reported through changed_, which showKassaEntryDetail() reads once the dialog is
// over.
class KassaDetailContent final : public DialogContent {
public:
    KassaDetailContent(ProviderContainer& container, bool income, qint64 id, std::shared_ptr<bool> changed)
        : container_(container), key_{id, income}, changed_(std::move(changed)) {
        setObjectName(u"kassaDetailDialog"_s);
        setFixedWidth(kassaDetailWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title_ = wrappedTextLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"kassaDetailTitle"_s);
        column->addWidget(title_);
        body_ = new QWidget(this);
        // The layout attaches itself to body_ through its parent argument, which is why the result
        // is not kept; clearBody() later removes widgets but leaves this layout.
        new QVBoxLayout(body_);
        body_->layout()->setContentsMargins(0, 0, 0, 0);
        column->addWidget(body_);

        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        delete_ = new AppButton(AppButton::Variant::Text, this);
        delete_->setObjectName(u"kassaDeleteButton"_s);
        setTone(delete_, u"danger"_s);
        delete_->setIcon(glyphIcon(icons::deleteOutline, AppColors::errorColor()));
        connect(delete_, &QPushButton::clicked, this, [this] { spawn(runDelete(), this); });
        actions->addWidget(delete_);
        actions->addStretch(1);
        edit_ = new AppButton(AppButton::Variant::Outlined, this);
        edit_->setObjectName(u"kassaEditButton"_s);
        edit_->setIcon(glyphIcon(icons::edit, AppColors::primaryColor()));
        connect(edit_, &QPushButton::clicked, this, [this] { spawn(runEdit(), this); });
        actions->addWidget(edit_);
        close_ = new AppButton(AppButton::Variant::Text, this);
        close_->setObjectName(u"kassaCloseButton"_s);
        connect(close_, &QPushButton::clicked, this, [this] { closeDialog(*changed_); });
        actions->addWidget(close_);
        column->addLayout(actions);

        // Both listeners end in refresh(): the first brings the loaded entry or its failure, the
        // second shows or hides the buttons when the rights change.
        subscriptions_ += container_.listen(kassaDetailProvider(key_), [this] { refresh(); });
        subscriptions_ += container_.listen(kassaPermsProvider, [this] { refresh(); });
        // Sets the texts and, through refresh(), draws the first state, so it must come after all
        // the widgets exist.
        retranslate();
    }

    // Takes the initial focus, so a key pressed right after opening does not land on delete.
    QWidget* closeButton() const { return close_; }

private:
    void retranslate() override {
        title_->setText(cash_register_texts::detailTitle());
        delete_->setText(cash_register_texts::deleteAction());
        edit_->setText(cash_register_texts::editAction());
        close_->setText(cash_register_texts::closeAction());
        // The rows and error texts were built in the previous language, so the body has to be
        // rebuilt too.
        refresh();
    }

    // Asked after a wait, when the dialog may have been closed by other means and must not be
    // closed a second time.
    bool isOpen() const { return !closed_ && dialog() && !dialog()->isFinished(); }

    // Dropping the subscriptions stops later loads from reaching refresh(); closed_ also stops a
    // call that comes from elsewhere, such as retranslate().
    void dialogClosed() override {
        closed_ = true;
        subscriptions_.clear();
    }

    // Empty while loading, after a failure and when the answer held no entry alike. refresh()
    // looks at the async value itself to tell these apart.
    std::optional<KassaDetail> entry() const {
        const AsyncValue<std::optional<KassaDetail>> value = container_.read(kassaDetailProvider(key_));
        return value.valueIf() ? *value.valueIf() : std::nullopt;
    }

    // deleteLater() waits for the event loop, so the old widgets are still there when the new ones
    // are added; hiding them keeps the two from sharing the space. The delay also matters for
    // retry, whose callback belongs to an ErrorView that is itself removed here. Only direct
    // children are listed, since deeper ones go with their parents.
    void clearBody() {
        for (QWidget* w : body_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->deleteLater();
        for (QWidget* w : body_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->hide();
    }

    QWidget* fixedArea() {
        auto* area = new QWidget(body_);
        area->setFixedHeight(kassaDetailAreaHeight);
        new QVBoxLayout(area);
        body_->layout()->addWidget(area);
        return area;
    }

    // Only discards the result; the listener set in the constructor redraws the body as the new
    // load proceeds.
    void retryLoad() { container_.invalidate(kassaDetailProvider(key_)); }

    // Picks one of four bodies in this order: the entry, a failure, an answer without an entry,
    // the spinner. The buttons are set first, so they are right in each of these states.
    void refresh() {
        if (closed_) return;
        clearBody();
        const AsyncValue<std::optional<KassaDetail>> value = container_.read(kassaDetailProvider(key_));
        const std::optional<KassaDetail> detail = entry();
        const KassaPermissions rights = container_.read(kassaPermsProvider);
        const bool income = key_.income;
        // An employee's payment can be neither edited nor deleted here, whatever the rights say;
        // showEntry() adds a note on it.
        const bool locked = detail && detail->isEmployeePayment;
        // Each kind has its own right: for an expense only deleteExpense counts, even if
        // deleteIncome is granted.
        delete_->setVisible(detail && !locked && (income ? rights.deleteIncome : rights.deleteExpense));
        edit_->setVisible(detail && !locked && (income ? rights.editIncome : rights.editExpense));
        // An entry at hand goes before the loading and error states, so a reload that still
        // carries the old value does not replace it with a spinner.
        if (detail) {
            showEntry(*detail);
            return;
        }
        QWidget* area = fixedArea();
        if (const ApiFailure* failure = value.errorIf()) {
            auto* error = new ErrorView(
                localizedMessage(*failure), [this] { retryLoad(); }, area);
            error->setObjectName(u"kassaDetailError"_s);
            area->layout()->addWidget(error);
        } else if (value.valueIf() && !value.isLoading()) {
            // Answered, but with no entry: a spinner would never end.
            auto* error = new ErrorView(
                cash_register_texts::noEntry(), [this] { retryLoad(); }, area);
            error->setObjectName(u"kassaDetailMissing"_s);
            area->layout()->addWidget(error);
        } else {
            auto* spinner = new Spinner(36, 4, {}, area);
            spinner->setObjectName(u"kassaDetailSpinner"_s);
            area->layout()->addWidget(spinner);
            area->layout()->setAlignment(spinner, Qt::AlignCenter);
        }
    }

    void addRow(QWidget* parent, QVBoxLayout* rows, const QString& label, const QString& value,
                std::optional<char16_t> icon = std::nullopt) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel* l = plainLabel(u"secondary"_s, parent);
        l->setText(label);
        // Each row is a separate layout, so only a common fixed label width lines the values up in
        // a column.
        l->setFixedWidth(kassaDetailLabelWidth);
        row->addWidget(l, 0, Qt::AlignTop);
        if (icon)
            row->addWidget(new IconWidget(
                               *icon, 18, [] { return AppTheme::colors().secondaryText; }, parent),
                           0, Qt::AlignTop);
        QLabel* v = wrappedTextLabel(u"medium"_s, parent);
        v->setText(value);
        v->setObjectName(u"kassaDetailValue"_s);
        // The value takes the remaining width and may wrap; aligning to the top keeps the label
        // beside its first line.
        row->addWidget(v, 1, Qt::AlignTop);
        rows->addLayout(row);
    }

    void showEntry(const KassaDetail& d) {
        auto* box = new QWidget(body_);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(10);
        const bool income = key_.income;
        QLabel* amount = plainLabel(u"displayAmount"_s, box);
        amount->setObjectName(u"kassaDetailAmount"_s);
        amount->setAlignment(Qt::AlignCenter);
        // The sign comes from the kind of entry, not from the amount: an expense of 120000 gets
        // "-" put before the formatted sum. Without a currency code the formatter receives an
        // empty one.
        amount->setText((income ? u"+"_s : u"-"_s) + format::formatMoney(d.amount, d.currencyCode.value_or(QString())));
        setTone(amount, income ? u"positive"_s : u"danger"_s);
        rows->addWidget(amount);
        addRow(box, rows, cash_register_texts::category(), kassaDash(d.categoryName));
        addRow(box, rows, cash_register_texts::paymentType(), kassaPaymentTypeLabel(d.paymentType),
               kassaPaymentTypeIcon(d.paymentType));
        addRow(box, rows, cash_register_texts::comment(), kassaDash(d.description));
        addRow(box, rows, cash_register_texts::creator(), kassaDash(d.creatorName));
        addRow(box, rows, cash_register_texts::date(), format::formatDateTime(d.createdAt));
        if (d.isEmployeePayment) {
            NoteBox* note = NoteBox::text(cash_register_texts::employeeCashLink(), QColor::fromRgba(kassaDetailBlue),
                                          icons::link, box);
            note->setObjectName(u"kassaEmployeeNote"_s);
            rows->addWidget(note);
        }
        body_->layout()->addWidget(box);
    }

    // Opens the form filled with the loaded entry. Unlike a delete, a saved edit leaves this
    // dialog open and loads the entry again, so the rows show what the service now holds.
    QCoro::Task<void> runEdit() {
        const std::optional<KassaDetail> detail = entry();
        if (!detail) co_return;
        // The content can be destroyed while the form is open, so no member may be touched after
        // the wait until self is checked.
        QPointer<KassaDetailContent> self(this);
        ProviderContainer& container = container_;
        const KassaDetailKey key = key_;
        auto editing = showKassaEntryForm(this, container, KassaEntryFormArgs{key.income, detail});
        const bool saved = co_await std::move(editing);
        if (!self || !saved) co_return;
        *self->changed_ = true;
        container.invalidate(kassaDetailProvider(key));
    }

    // Hands the loaded entry to the shared flow, which then skips its own request for it.
    // Cancelling or a refusal leaves the dialog as it was.
    QCoro::Task<void> runDelete() {
        const std::optional<KassaDetail> detail = entry();
        if (!detail) co_return;
        QPointer<KassaDetailContent> self(this);
        auto deleting = deleteKassaEntryFlow(this, container_, key_.income, key_.id, detail);
        const bool deleted = co_await std::move(deleting);
        if (!self || !deleted) co_return;
        *self->changed_ = true;
        // The dialog may have been closed while the flow was waiting, although the content still
        // exists.
        if (self->isOpen()) self->closeDialog(true);
    }

    ProviderContainer& container_;
    const KassaDetailKey key_;
    // Shared with showKassaEntryDetail(), so the flag can still be read after this content is
    // destroyed.
    std::shared_ptr<bool> changed_;
    bool closed_ = false;
    Subscriptions subscriptions_;

    QLabel* title_ = nullptr;
    QWidget* body_ = nullptr;
    AppButton* delete_ = nullptr;
    AppButton* edit_ = nullptr;
    AppButton* close_ = nullptr;
};

}  // namespace

// Resolves when the dialog is over and tells whether the entry was edited or deleted meanwhile. It
// is false at once if the context has no overlay host.
QCoro::Task<bool> showKassaEntryDetail(QWidget* context, ProviderContainer& container, bool isIncome, qint64 id) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    auto changed = std::make_shared<bool>(false);
    auto* content = new KassaDetailContent(container, isIncome, id, changed);
    DialogOptions options;
    // The content has a fixed width, so the dialog adds its padding on both sides; a narrower one
    // would cut the content.
    options.width = kassaDetailWidth + 2 * options.padding;
    options.maxWidth = options.width;
    options.initialFocus = content->closeButton();
    OverlayDialog* dialog = host->open(content, options);
    (void)co_await dialog->result();
    // The flag is returned and the dialog's own result ignored, so a saved edit still counts when
    // the dialog is closed by some way other than its close button.
    co_return *changed;
}

// Deletes one entry after asking, for the detail dialog and for table rows alike. Pass the entry
// as known if it is loaded; otherwise it is fetched first. True comes back only after the service
// accepted the delete and the success message was shown. Refusal, cancelling, a missing shop or a
// vanished page give false.
QCoro::Task<bool> deleteKassaEntryFlow(QWidget* context, ProviderContainer& container, bool isIncome, qint64 id,
                                       std::optional<KassaDetail> known) {
    // The page can go away during any of the waits below, so it is checked after each one before a
    // message is shown on it.
    QPointer<QWidget> page(context);
    if (!known) {
        // A row does not tell an employee's pay apart: ask the service first.
        const qint64 shopId = container.read(kassaShopIdProvider);
        if (shopId == 0) co_return false;
        KassaRepository& repository = container.read(kassaRepositoryProvider);
        auto fetching = repository.getDetail(id, isIncome, shopId);
        ApiResult<std::optional<KassaDetail>> fetched = co_await withLoading(context, std::move(fetching));
        if (!page) co_return false;
        if (fetched.isFailure()) {
            showError(page, localizedMessage(fetched.failure()));
            co_return false;
        }
        known = fetched.takeData();
    }
    // Checked before the question, so the user is not asked to confirm a delete that is then
    // turned down.
    if (known && known->isEmployeePayment) {
        showError(page, cash_register_texts::employeeCashLink());
        co_return false;
    }
    auto asking = confirm(page, cash_register_texts::deleteConfirmTitle(), cash_register_texts::deleteConfirmContent(),
                          cash_register_texts::yesDelete(), true);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !page) co_return false;
    // The question may stay open for a long time, so the shop is looked up again before the
    // request; it may have been left meanwhile.
    if (container.read(kassaShopIdProvider) == 0) co_return false;
    auto deleting = deleteKassaEntry(container, id, isIncome);
    ApiResult<std::optional<QString>> result = co_await withLoading(page.data(), std::move(deleting));
    if (!page) co_return false;
    if (result.isFailure()) {
        showError(page, localizedMessage(result.failure()));
        co_return false;
    }
    const std::optional<QString> message = result.takeData();
    // The service's own message is preferred; a missing or blank one gives way to the standard
    // text.
    showSuccess(page, message && !message->trimmed().isEmpty() ? *message : cash_register_texts::deleted());
    co_return true;
}
