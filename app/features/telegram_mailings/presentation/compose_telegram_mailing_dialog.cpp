/*
 * Lets the user pick clients, a template or an own text and an optional time, and sends them as
 * one Telegram mailing of the selected shop. The choices live in the dialog's own members; the
 * client list and the templates are read from providers keyed by shop (and search text), and each
 * change runs through the render methods, which rebuild the widgets from that state. A change of
 * shop or search swaps the provider listeners first and then renders. While a send is running the
 * fields are locked, and the coroutine checks that the dialog is still there and open before it
 * touches it again. The dialog closes with true after a send and with false when it is cancelled.
 */
#include "features/telegram_mailings/presentation/compose_telegram_mailing_dialog.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/telegram_mailings/presentation/telegram_client_row_delegate.h"
#include "features/telegram_mailings/presentation/telegram_clients_model.h"
#include "features/telegram_mailings/telegram_mailings_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QTextCursor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
QColor tgComposeBlue() { return QColor::fromRgba(0xFF0088CCu); }

QLabel* tgHeading(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::uiFont(14, QFont::DemiBold));
    return label;
}

// The message field's visible lines: at least min, at most max, as the text grows.
void tgFitLines(QPlainTextEdit* edit, int minLines, int maxLines) {
    // QPlainTextEdit reports its document height in lines, wrapped ones included, and not in
    // pixels. It can therefore be clamped directly: 2 lines give a field of 4, and 12 lines give 8
    // and a scrolling field.
    const int line = edit->fontMetrics().lineSpacing();
    const int lines = std::clamp(int(edit->document()->size().height()), minLines, maxLines);
    const QMargins m = edit->contentsMargins();
    // Now in pixels: the lines, the document margin above and below, the widget's own margins and
    // 4 spare pixels.
    edit->setFixedHeight(lines * line + int(edit->document()->documentMargin() * 2) + m.top() + m.bottom() + 4);
}
}  // namespace

// Builds all widgets once, mostly without texts, and only then starts listening. followShop() and
// retranslate() write into nearly every widget, so they have to stay at the end.
ComposeTelegramMailingDialog::ComposeTelegramMailingDialog(ProviderContainer& container, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      debounce_(std::make_unique<Debouncer>(container.read(clockProvider), telegramSearchDebounceMs)) {
    setObjectName(u"composeTelegramMailing"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);
    outer->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new IconWidget(
        icons::telegram, 24, [] { return tgComposeBlue(); }, content_));
    title_ = new QLabel(content_);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(theme::uiFont(18, QFont::Bold));
    header->addWidget(title_, 1);
    close_ = iconButton(icons::close, u"telegramComposeClose"_s, content_);
    connect(close_, &QToolButton::clicked, this, [this] { closeDialog(false); });
    header->addWidget(close_);
    column->addLayout(header);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    // The order of adding fixes the page numbers renderClients() uses: 0 is the banner that nobody
    // is connected, 1 is the client column.
    left_ = new QStackedWidget(content_);
    auto* bannerBox = new QWidget(left_);
    auto* bannerColumn = new QVBoxLayout(bannerBox);
    bannerColumn->setContentsMargins(0, 0, 0, 0);
    banner_ = new MailingBanner(AppColors::errorColor(), icons::info, QString(), bannerBox);
    banner_->setObjectName(u"telegramNobodyConnected"_s);
    bannerColumn->addWidget(banner_);
    bannerColumn->addStretch(1);
    left_->addWidget(bannerBox);

    clientsColumn_ = new QWidget(left_);
    auto* clients = new QVBoxLayout(clientsColumn_);
    clients->setContentsMargins(0, 0, 0, 0);
    clients->setSpacing(8);
    auto* clientsHead = new QHBoxLayout;
    clientsHeading_ = tgHeading(clientsColumn_);
    clientsHead->addWidget(clientsHeading_, 1);
    count_ = new QLabel(clientsColumn_);
    count_->setObjectName(u"telegramSelectedCount"_s);
    count_->setTextFormat(Qt::PlainText);
    QPalette mutedPalette = count_->palette();
    mutedPalette.setColor(QPalette::WindowText, mutedColor());
    count_->setPalette(mutedPalette);
    clientsHead->addWidget(count_);
    toggleAll_ = iconButton(icons::selectAll, u"telegramToggleAll"_s, clientsColumn_);
    connect(toggleAll_, &QToolButton::clicked, this, [this] { toggleAll(); });
    clientsHead->addWidget(toggleAll_);
    clients->addLayout(clientsHead);
    search_ = new QLineEdit(clientsColumn_);
    search_->setObjectName(u"telegramClientSearch"_s);
    search_->addAction(glyphIcon(icons::search, mutedColor(), 18), QLineEdit::LeadingPosition);
    // textEdited comes only from the user's typing. With textChanged, the clear() in followShop()
    // would start a search as well.
    connect(search_, &QLineEdit::textEdited, this, [this] { onSearch(); });
    clients->addWidget(search_);
    auto* frame = new QFrame(clientsColumn_);
    frame->setObjectName(u"telegramClientsBox"_s);
    frame->setProperty("role", u"outlinedBox"_s);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(1, 1, 1, 1);
    // Pages by order of adding: 0 the spinner, 1 the text for an empty list or an error, 2 the
    // list.
    box_ = new QStackedWidget(frame);
    auto* spinnerBox = new QWidget(box_);
    auto* spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addWidget(new Spinner(32, 3, {}, spinnerBox), 0, Qt::AlignCenter);
    box_->addWidget(spinnerBox);
    empty_ = new EmptyText(QString(), std::nullopt, box_);
    box_->addWidget(empty_);
    list_ = new QListView(box_);
    list_->setObjectName(u"telegramClientList"_s);
    list_->setFrameShape(QFrame::NoFrame);
    // The view keeps no selection of its own. The chosen ids are held in selected_ and handed to
    // the model, so they survive a new search that replaces the rows.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view measures one row and uses its size for all, so the delegate must give every row the
    // same height.
    list_->setUniformItemSizes(true);
    model_ = new TelegramClientsModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new TelegramClientRowDelegate(list_));
    // The theme activates on a single click, so a click and Enter both come as one activation;
    // listening to "clicked" as well would toggle a row twice.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) {
        // The row is turned into a client id at once, because row numbers change with each search.
        if (i.isValid()) toggleClient(model_->at(i.row()).id);
    });
    box_->addWidget(list_);
    frameColumn->addWidget(box_);
    clients->addWidget(frame, 1);
    left_->addWidget(clientsColumn_);
    body->addWidget(left_, 1);
    left_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* scroll = new QScrollArea(content_);
    scroll->setFixedWidth(380);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("role", u"clearScroll"_s);
    auto* right = new QWidget(scroll);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 8, 0);
    rightColumn->setSpacing(0);
    templatesHeading_ = tgHeading(right);
    rightColumn->addWidget(templatesHeading_);
    rightColumn->addSpacing(8);
    chipsBox_ = new QWidget(right);
    chipsBox_->setObjectName(u"telegramTemplateChips"_s);
    chipsFlow_ = new FlowLayout(chipsBox_, 6, 6);
    chipsFlow_->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(chipsBox_);
    rightColumn->addSpacing(16);
    textHeading_ = tgHeading(right);
    rightColumn->addWidget(textHeading_);
    rightColumn->addSpacing(6);
    message_ = new QPlainTextEdit(right);
    message_->setObjectName(u"telegramComposeMessage"_s);
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = message_->toPlainText();
        if (text.size() > telegramMessageMaxLength) {
            // The field keeps at most 4000 characters, a paste included.
            const QSignalBlocker block(message_);
            // Without the blocker this call would emit textChanged and enter this handler again.
            // The sizing and rendering that the blocked signal would have caused are done below.
            message_->setPlainText(text.left(telegramMessageMaxLength));
            // setPlainText() puts the cursor at the start, so typing at the limit would otherwise
            // go on in front of the text.
            message_->moveCursor(QTextCursor::End);
        }
        tgFitLines(message_, 4, 8);
        render();
    });
    rightColumn->addWidget(message_);
    rightColumn->addSpacing(8);
    schedule_ = new ScheduleField(
        std::nullopt, [this] { pickScheduleTime(); }, [this] { clearScheduleTime(); }, QString(), right);
    schedule_->setObjectName(u"telegramSchedule"_s);
    rightColumn->addWidget(schedule_);
    rightColumn->addStretch(1);
    scroll->setWidget(right);
    body->addWidget(scroll);
    column->addLayout(body, 1);

    note_ = plainLabel(u"secondaryBody"_s, content_, true);
    note_->setObjectName(u"telegramComposeNote"_s);
    note_->hide();
    column->addWidget(note_);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer_ = tgHeading(content_);
    footer_->setObjectName(u"telegramComposeFooter"_s);
    footer->addWidget(footer_, 1);
    cancel_ = new AppButton(QString(), AppButton::Variant::Text, content_);
    cancel_->setObjectName(u"telegramComposeCancel"_s);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { closeDialog(false); });
    footer->addWidget(cancel_);
    submit_ = new AppButton(QString(), AppButton::Variant::Filled, content_);
    submit_->setObjectName(u"telegramComposeSubmit"_s);
    submit_->setIcon(glyphIcon(icons::send, Qt::white, 18));
    connect(submit_, &QAbstractButton::clicked, this, [this] { submit(); });
    footer->addWidget(submit_);
    column->addLayout(footer);

    // The handler has not run yet for the empty field, so its first height is set here.
    tgFitLines(message_, 4, 8);
    // Listens for later changes; the direct call after it takes the shop that is selected now.
    subscriptions_ += container_.listen(selectedShopProvider, [this](const std::optional<UserShop>&) { followShop(); });
    followShop();
    retranslate();
}

// The listeners and the delayed search hold a bare this, so they are dropped before the members
// go. dialogClosed() does the same, but a dialog can also be destroyed without having been closed.
ComposeTelegramMailingDialog::~ComposeTelegramMailingDialog() {
    shopWatch_.clear();
    subscriptions_.clear();
    debounce_->dispose();
}

void ComposeTelegramMailingDialog::followShop() {
    const std::optional<qint64> shop = selectedShopId(container_.read(selectedShopProvider));
    // followed_ lets the first call through even when no shop is selected. At that moment shopId_
    // is still empty and equals the new value, and the listeners would never be set up.
    if (followed_ && shop == shopId_) return;
    const bool changed = followed_;
    followed_ = true;
    shopId_ = shop;
    if (changed) {
        // The chosen clients and template are the old shop's: they must never reach another's send.
        selected_.clear();
        // The typed message and the planned time are not tied to a shop and stay as they are.
        templateId_.reset();
        // Cleared by hand, since emptying the field from code starts no search. The old text would
        // otherwise stay part of the provider key for the new shop.
        query_.clear();
        search_->clear();
        debounce_->dispose();
        model_->setSelected(selected_);
    }
    // Without a shop nothing is shown, and submit() refuses as well.
    content_->setVisible(shopId_.has_value());
    listenClients();
}

// Must run after each change of query_ or shopId_, because both are part of the provider keys. The
// listeners of the old keys would go on reporting lists that are no longer shown.
void ComposeTelegramMailingDialog::listenClients() {
    shopWatch_.clear();
    if (shopId_) {
        shopWatch_ +=
            container_.listen(telegramEligibleClientsProvider({query_, *shopId_}), [this] { renderClients(); });
        shopWatch_ += container_.listen(telegramTemplatesProvider(*shopId_), [this] { renderTemplates(); });
    }
    // Draws what the providers hold now, a list that is already loaded or the spinner, and does
    // not wait for the next change.
    renderClients();
    renderTemplates();
}

void ComposeTelegramMailingDialog::onSearch() {
    debounce_->run([this] {
        const QString query = search_->text().trimmed();
        // Typing a space after "ali" changes the field but not the trimmed query, so the listeners
        // stay.
        if (query == query_) return;
        query_ = query;
        listenClients();
    });
}

// Empty while loading and after an error too. Code that must tell these from a list that is really
// empty has to read the provider itself, as nobodyConnected() and renderClients() do.
QList<EligibleClient> ComposeTelegramMailingDialog::listedClients() const {
    if (!shopId_) return {};
    const AsyncValue<QList<EligibleClient>> v = container_.read(telegramEligibleClientsProvider({query_, *shopId_}));
    return v.hasValue() ? v.value() : QList<EligibleClient>();
}

bool ComposeTelegramMailingDialog::allListedSelected() const {
    const QList<EligibleClient> listed = listedClients();
    // An empty list does not count as fully chosen; otherwise the button would offer to clear the
    // selection when there is nothing to select.
    if (listed.isEmpty()) return false;
    for (const EligibleClient& c : listed)
        if (!selected_.contains(c.id)) return false;
    return true;
}

bool ComposeTelegramMailingDialog::nobodyConnected() const {
    // Only the unfiltered list can show that no client is connected. An empty result for a search
    // just means that nothing matched, and the field must stay visible so that it can be changed.
    if (!shopId_ || !query_.isEmpty()) return false;
    const AsyncValue<QList<EligibleClient>> v = container_.read(telegramEligibleClientsProvider({query_, *shopId_}));
    // A value can be present while a new one is loading, so an old empty list must not bring up
    // the banner during a refresh.
    return !v.isLoading() && v.hasValue() && v.value().isEmpty();
}

// Needs at least one client and either a template or a text with more than blanks. submitting_
// makes it false during a send, which also stops a second click.
bool ComposeTelegramMailingDialog::canSubmit() const {
    return !submitting_ && !selected_.isEmpty() &&
           (templateId_.has_value() || !message_->toPlainText().trimmed().isEmpty());
}

void ComposeTelegramMailingDialog::toggleClient(qint64 clientId) {
    // What went into a send stays as sent until it is settled.
    if (submitting_) return;
    // removeOne() returns false when the id was not there, and then it is added. An id is thus
    // held at most once, and the ids stay in the order they were chosen.
    if (!selected_.removeOne(clientId)) selected_.append(clientId);
    model_->setSelected(selected_);
    render();
}

void ComposeTelegramMailingDialog::toggleAll() {
    if (submitting_) return;
    if (allListedSelected()) {
        // Also those chosen under an earlier search and not listed now.
        selected_.clear();
    } else {
        // Adds to the selection and does not replace it: with 7 chosen under an earlier search and
        // 1 and 2 listed now, the result is 7, 1, 2. The check keeps a client from being sent the
        // message twice.
        for (const EligibleClient& c : listedClients())
            if (!selected_.contains(c.id)) selected_.append(c.id);
    }
    model_->setSelected(selected_);
    render();
}

void ComposeTelegramMailingDialog::chooseTemplate(qint64 templateId) {
    if (submitting_) return;
    // A click on the template already chosen takes the choice back, which leaves the own text as
    // the only content.
    if (templateId_ == templateId)
        templateId_.reset();
    else
        templateId_ = templateId;
    // The click has already toggled the chip itself. Rebuilding them all from templateId_ also
    // unchecks the one chosen before.
    renderTemplates();
    render();
}

void ComposeTelegramMailingDialog::pickScheduleTime() {
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine. Captures would live in the local lambda object, which is gone once this method
    // returns, long before the user has picked a time.
    auto run = [](QPointer<ComposeTelegramMailingDialog> self, QString help) -> QCoro::Task<void> {
        auto picking = pickScheduleDateTime(self, std::move(help));
        const std::optional<QDateTime> picked = co_await std::move(picking);
        // The picker can stay open for long; by now this dialog may be destroyed, or closed and
        // still waiting for its deletion.
        if (!self || self->hasClosed()) co_return;
        // A cancelled or past pick sends at once.
        self->scheduledAt_ = picked;
        self->schedule_->setScheduledAt(picked);
        self->render();
    };
    spawn(run(QPointer<ComposeTelegramMailingDialog>(this), l10n::tr(u"Запланировать", u"Belgilangan vaqtda")), this);
}

void ComposeTelegramMailingDialog::clearScheduleTime() {
    scheduledAt_.reset();
    schedule_->setScheduledAt(std::nullopt);
    render();
}

void ComposeTelegramMailingDialog::submit() {
    if (!shopId_ || !canSubmit()) return;
    // Set before the send starts, so that the render below locks the fields and no other click
    // gets through.
    submitting_ = true;
    // The note of the last attempt goes away as soon as a new one begins.
    notMade_ = false;
    render();
    const QString text = message_->toPlainText().trimmed();
    // The values are handed over as copies, so the send keeps what was chosen at the click even if
    // the shop changes meanwhile. A blank text is passed as none, and the template alone is sent.
    spawn(send(*shopId_, selected_, templateId_, text.isEmpty() ? std::nullopt : std::optional(text), scheduledAt_),
          this);
}

// Runs one send to its end and brings the dialog back to an editable state if it did not go
// through. Everything needed from the dialog is gathered before the wait, since the dialog may be
// gone after it.
QCoro::Task<void> ComposeTelegramMailingDialog::send(qint64 shopId, QList<qint64> ids, std::optional<qint64> templateId,
                                                     std::optional<QString> text, std::optional<QDateTime> at) {
    QPointer<ComposeTelegramMailingDialog> self(this);
    ProviderContainer& container = container_;
    TelegramMailingSend sent{shopId, std::move(ids), templateId, std::nullopt, std::move(text), std::move(at)};
    QString title = l10n::tr(u"Своё сообщение", u"O'z matni");
    if (templateId) {
        const AsyncValue<QList<TelegramTemplateModel>> templates = container.read(telegramTemplatesProvider(shopId));
        for (const TelegramTemplateModel& t : templates.hasValue() ? templates.value() : QList<TelegramTemplateModel>())
            if (t.id == *templateId) {
                // The record sent along takes the Uzbek title whatever the language, while the
                // title shown to the user follows the dialog's language.
                sent.templateTitle = t.titleUz;
                title = t.chipTitle(localeOf(this));
            }
    }
    // Gives, for a template "Qarz" and 12 clients, "Telegram · Qarz · 12". The count has to be
    // read here, before sent is moved into the call below.
    title = u"Telegram · "_s + title + u" · "_s + QString::number(sent.clientIds.size());
    // Holds a QPointer and not this, because the write may reach this stage when the dialog is
    // already closed or destroyed.
    auto onSettling = [self] {
        if (!self || self->hasClosed()) return;
        self->settling_ = true;
        self->render();
    };
    auto sending = sendTelegramMailing(container, std::move(sent), std::move(title), onSettling);
    const SettledWrite<TelegramMailing> result = co_await std::move(sending);
    // self is tested first: hasClosed() is a call on this dialog and may not be made once it is
    // destroyed.
    if (!self || hasClosed()) co_return;
    settling_ = false;
    const std::optional<QString> left =
        finishMailingSend(this, result.state, result.failure,
                          l10n::tr(u"Рассылка запланирована", u"Jo'natma rejalashtirildi"), QVariant(true));
    // No text left to show means that the outcome has been dealt with, so submitting_ stays set
    // and the form locked. A text means that the dialog stays open and is unlocked for another
    // try.
    if (!left) co_return;
    submitting_ = false;
    // A send that was not made is told by the lasting note above the footer; other failures are
    // reported once through showError().
    notMade_ = result.state == WriteState::notMade;
    if (!notMade_) showError(this, *left);
    render();
}

void ComposeTelegramMailingDialog::renderClients() {
    const AsyncValue<QList<EligibleClient>> v =
        shopId_ ? container_.read(telegramEligibleClientsProvider({query_, *shopId_}))
                : AsyncValue<QList<EligibleClient>>();
    // The rows are replaced first and the marks set again after them, so clients chosen under
    // another search show as chosen when they are listed again.
    model_->setClients(v.hasValue() ? v.value() : QList<EligibleClient>());
    model_->setSelected(selected_);
    left_->setCurrentIndex(nobodyConnected() ? 0 : 1);
    // The value is asked for before the error: if a refresh fails while an older list is at hand,
    // the list stays. Only an error with nothing to show takes its place.
    if (!v.hasValue() && v.hasError()) {
        empty_->setText(v.error().message);
        box_->setCurrentIndex(1);
    } else if (!v.hasValue()) {
        // Neither a value nor an error means still loading. The case without a shop also ends
        // here, but the content is hidden then.
        box_->setCurrentIndex(0);
    } else if (v.value().isEmpty()) {
        empty_->setText(l10n::tr(u"Данных пока нет", u"Hozircha ma'lumot yo'q"));
        box_->setCurrentIndex(1);
    } else {
        box_->setCurrentIndex(2);
    }
    render();
}

// Throws the chips away and builds new ones, so titles, language and the checked state come from
// one place. chips_ holds exactly those now in the flow layout.
void ComposeTelegramMailingDialog::renderTemplates() {
    for (AppButton* chip : chips_) {
        chipsFlow_->removeWidget(chip);
        // Deleted later and not at once, because this may run inside the clicked signal of the
        // very chip being removed.
        chip->deleteLater();
    }
    chips_.clear();
    if (!shopId_) return;
    const AsyncValue<QList<TelegramTemplateModel>> v = container_.read(telegramTemplatesProvider(*shopId_));
    const QString lang = localeOf(this);
    for (const TelegramTemplateModel& t : v.hasValue() ? v.value() : QList<TelegramTemplateModel>()) {
        auto* chip = new AppButton(t.chipTitle(lang), AppButton::Variant::Chip, chipsBox_);
        chip->setObjectName(u"telegramTemplate%1"_s.arg(t.id));
        chip->setCheckable(true);
        chip->setChecked(templateId_ == t.id);
        // The id is copied for the lambda, since t refers to an element of a list that ends with
        // the loop.
        const qint64 id = t.id;
        connect(chip, &QAbstractButton::clicked, this, [this, id] { chooseTemplate(id); });
        chipsFlow_->addWidget(chip);
        chips_ << chip;
    }
}

// Brings counts, captions and the enabled state in line with the members. It changes none of them,
// so it can be called after each step; the client rows and chips have their own render methods.
void ComposeTelegramMailingDialog::render() {
    const QList<EligibleClient> listed = listedClients();
    // Chosen against listed, not a part of a whole: with 3 clients chosen and a search that finds
    // one, it reads "3 / 1".
    count_->setText(QString::number(selected_.size()) + u" / "_s + QString::number(listed.size()));
    const bool all = allListedSelected();
    toggleAll_->setText(QString(QChar(all ? icons::deselect : icons::selectAll)));
    toggleAll_->setToolTip(all ? l10n::tr(u"Снять выбор", u"Tanlovni bekor qilish")
                               : l10n::tr(u"Выбрать все", u"Hammasini tanlash"));
    footer_->setText(QString::number(selected_.size()) + l10n::tr(u" клиентов", u" ta mijoz"));
    submit_->setText(scheduledAt_ ? l10n::tr(u"Запланировать", u"Belgilangan vaqtda")
                                  : l10n::tr(u"Отправить сейчас", u"Hozir yuborish"));
    submit_->setBusy(submitting_);
    submit_->setEnabled(canSubmit());
    // The close and cancel buttons are not in this list, so the dialog can be left while a send is
    // running.
    for (QWidget* field :
         {static_cast<QWidget*>(search_), static_cast<QWidget*>(toggleAll_), static_cast<QWidget*>(list_),
          static_cast<QWidget*>(chipsBox_), static_cast<QWidget*>(message_), static_cast<QWidget*>(schedule_)})
        field->setEnabled(!submitting_);
    // The check of a lost answer is no fault yet: it reads in the plain secondary colour.
    note_->setVisible(settling_ || notMade_);
    // The running check goes before the result. notMade_ was reset when the send began and is set
    // again only after settling_ has been cleared.
    note_->setText(settling_  ? settlingWriteMessage()
                   : notMade_ ? settledWriteMessage(WriteState::notMade)
                              : QString());
}

// Sets the fixed captions; those that depend on state follow from the two render calls, as
// renderClients() ends in render() and renderTemplates() builds the chips with titles in the
// current language.
void ComposeTelegramMailingDialog::retranslate() {
    title_->setText(l10n::tr(u"Новая рассылка", u"Yangi jo'natma"));
    banner_->setText(l10n::tr(u"Нет клиентов с подключённым Telegram. Сначала пригласите их.",
                              u"Telegramga ulangan mijozlar yo'q. Avval mijozlarni taklif qiling."));
    clientsHeading_->setText(l10n::tr(u"Выбрать клиентов", u"Mijozlarni tanlash"));
    search_->setPlaceholderText(l10n::tr(u"Найти клиента...", u"Mijozni qidiring..."));
    templatesHeading_->setText(l10n::tr(u"Выбрать шаблон", u"Andoza tanlash"));
    textHeading_->setText(l10n::tr(u"Или свой текст", u"Yoki o'z matningiz"));
    message_->setPlaceholderText(l10n::tr(u"Введите текст сообщения", u"Xabar matnini kiriting"));
    schedule_->setPlaceholder(l10n::tr(u"Отправить сейчас", u"Hozir yuborish"));
    cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
    renderClients();
    renderTemplates();
}

// The object can live on for a while after closing, so the listeners and the delayed search stop
// here and not only in the destructor. A send already under way goes on and finds through
// hasClosed() that it has nothing to update.
void ComposeTelegramMailingDialog::dialogClosed() {
    debounce_->dispose();
    shopWatch_.clear();
    subscriptions_.clear();
}

ComposeTelegramMailingDialog* openComposeTelegramMailingDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host around the given widget there is nowhere to show the dialog, and
    // nothing has been created yet.
    if (!host) return nullptr;
    auto* content = new ComposeTelegramMailingDialog(container);
    DialogOptions options;
    options.dismissible = false;
    // All three widths are 900, so the dialog keeps one size. With margins of 20 on both sides, a
    // gap of 16 and the right column of 380, about 464 pixels are left for the clients.
    options.width = 900;
    options.minWidth = 900;
    options.maxWidth = 900;
    // The content sets its own margins, so the frame adds none.
    options.padding = 0;
    options.margin = 24;
    host->open(content, options);
    return content;
}

// Opens the dialog and waits for its result: true only when it closed after a send. It gives false
// when it was cancelled or could not be opened.
QCoro::Task<bool> showComposeTelegramMailingDialog(QWidget* context, ProviderContainer& container) {
    ComposeTelegramMailingDialog* content = openComposeTelegramMailingDialog(context, container);
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return false;
    const QVariant result = co_await dialog->result();
    // A dialog that ends without a result gives an invalid QVariant, which counts as false.
    co_return result.isValid() && result.toBool();
}

}  // namespace mailings
