/*
 * Shows a shop's voice mailings, call history and templates as three tabs under a row of totals.
 * Each tab subscribes to a provider keyed by its shop, and the two paged ones also by page, then
 * redraws from what it reads back. The value last drawn is kept in shown_, so an equal result does
 * not rebuild rows or cards, and resetting it forces a redraw. Changes run as spawned coroutines
 * that finish by invalidating the templates provider instead of touching the cards themselves. The
 * page feeds the totals and moves the living tab to another shop.
 */
#include "features/voice_mailings/presentation/voice_mailings_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/presentation/create_voice_mailing_dialog.h"
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"
#include "features/voice_mailings/voice_mailings_controller.h"
#include "features/voice_mailings/voice_mailings_routes.h"
#include "router/navigator.h"
#include "shared/format/bold_spans.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {

// Coroutines take their inputs as parameters: a capturing lambda's closure would die before
// they resume.
QCoro::Task<void> voicePagesRunEditor(QPointer<VoiceTemplatesTab> self, ProviderContainer* container, qint64 shopId,
                                      std::optional<VoiceTemplate> copyFrom, std::optional<VoiceTemplate> existing) {
    // The dialog takes existing before copyFrom, the reverse of this function's own order. Both
    // are optionals of the same type, so swapping them would still compile and would turn an edit
    // into a copy.
    QCoro::Task<bool> editing = showVoiceTemplateEditorDialog(self.data(), *container, existing, copyFrom);
    const bool saved = co_await std::move(editing);
    // The tab may be destroyed while the dialog is open, which leaves self null. A dialog closed
    // without saving changes nothing, so the list is not reloaded. The container is a plain
    // pointer and has to outlive the wait.
    if (!self || !saved) co_return;
    container->invalidate(voiceTemplatesProvider(shopId));
}

// Each co_await is a point where the tab can vanish or be hidden, so self is tested again after
// both of them. The shop and template ids are copies taken when the deletion was asked for, so a
// later change of shop cannot redirect it.
QCoro::Task<void> voicePagesDelete(QPointer<VoiceTemplatesTab> self, ProviderContainer* container, qint64 shopId,
                                   qint64 templateId) {
    QCoro::Task<bool> asking = confirm(
        self.data(), l10n::tr(u"Удалить шаблон", u"Shablonni o'chirish"),
        l10n::tr(u"Вы уверены, что хотите удалить этот шаблон?", u"Bu shablonni o'chirishga ishonchingiz komilmi?"),
        l10n::tr(u"Удалить", u"O'chirish"), true);
    const bool yes = co_await std::move(asking);
    // A tab that was hidden while the question stood open sends no request, even if the answer was
    // yes.
    if (!yes || !self || !self->isVisible()) co_return;
    QCoro::Task<ApiResult<Unit>> deleting =
        withLoading(self.data(), container->read(voiceMailingsRepositoryProvider).deleteTemplate(shopId, templateId));
    const ApiResult<Unit> result = co_await std::move(deleting);
    if (!self || !self->isVisible()) co_return;
    // A failure shows the message carried by the result and leaves the list alone, since nothing
    // is invalidated on this path.
    if (result.isFailure()) {
        showError(self.data(), result.failure().message);
        co_return;
    }
    showSuccess(self.data(), l10n::tr(u"Шаблон удалён", u"Shablon o'chirildi"));
    container->invalidate(voiceTemplatesProvider(shopId));
}

}  // namespace

// ---- mailings tab

VoiceMailingsTab::VoiceMailingsTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : MailingPagedTab(container, shopId, parent) {
    setObjectName(u"voiceMailingsTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    TableHeaderRow* head = mailingRowsHead();
    QListView* list = mailingList(this, u"voiceMailingsList"_s);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    model_ = new VoiceMailingsListModel(list);
    list->setModel(model_);
    list->setItemDelegate(voiceMailingRowDelegate(list, model_));
    // The reload names the provider without a key, so it is not bound to the page and shop that
    // were current at construction. The pager's callback hands the chosen page to setPage().
    auto* table = new MailingPagedTable(
        head, list, l10n::tr(u"Данных пока нет", u"Hozircha ma'lumot yo'q"),
        [this] { container_.invalidate(voiceMailingsPageProvider); }, [this](int p) { setPage(p); },
        u"voiceReloadStrip"_s, this);
    // With true the table's rows lead to activateRow(). The history tab passes false because its
    // list handles its own presses.
    setTable(table, true);
    column->addWidget(table);
    // Must stay last: it renders at once, which needs model_ and the table handed over by
    // setTable(). Called from a constructor, it runs this class's own listen().
    listen();
}

VoiceMailingsTab::~VoiceMailingsTab() = default;

// Starts over for the current page and shop. The old subscription goes first, or a change on page
// 1 would still call render() after a move to page 2. Clearing shown_ makes the next page count as
// new, even if it equals the last one.
void VoiceMailingsTab::listen() {
    watch_.clear();
    shown_.reset();
    watch_ += container_.listen(voiceMailingsPageProvider({page_, shopId_}), [this] { render(); });
    render();
}

void VoiceMailingsTab::render() {
    const AsyncValue<MailingPage<VoiceMailing>> v = container_.read(voiceMailingsPageProvider({page_, shopId_}));
    const MailingPage<VoiceMailing>* page = v.valueIf();
    // An empty shown_ differs from any page, so the first result after listen() always reaches the
    // model. Later equal results are skipped and leave the rows untouched. While there is no
    // value, page is null and the model keeps its rows, but showPage() still gets the state.
    if (page && shown_ != *page) {
        shown_ = *page;
        model_->setMailings(page->items);
    }
    showPage(v);
}

void VoiceMailingsTab::activateRow(int row) {
    // openRow() passes on whatever row it is given. With three rows, 0 to 2 open a mailing, while
    // -1 and 3 do nothing.
    if (row < 0 || row >= model_->rowCount()) return;
    container_.read(navigatorProvider).push(VoiceMailingsPaths::detail(model_->at(row).id));
}

// ---- history tab

VoiceHistoryTab::VoiceHistoryTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : MailingPagedTab(container, shopId, parent) {
    setObjectName(u"voiceHistoryTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    chips_ = new MailingStatusChips(
        u"voiceHistoryChip_"_s, [this](std::optional<QString> status) { chooseStatus(std::move(status)); }, this);
    column->addWidget(chips_);
    // Built before the table, because both the heading and the table are made from it.
    list_ = new VoiceCallList(container_, shopId_, {}, this);
    auto* table = new MailingPagedTable(
        voiceCallHead(list_), list_, l10n::tr(u"Пока нет звонков", u"Hozircha qo'ng'iroqlar yo'q"),
        [this] { container_.invalidate(voiceHistoryPageProvider); }, [this](int p) { setPage(p); },
        u"voiceReloadStrip"_s, this);
    // The calls list opens its rows and presses its buttons itself.
    setTable(table, false);
    column->addWidget(table, 1);
    listen();
}

VoiceHistoryTab::~VoiceHistoryTab() = default;

const QList<AppButton*>& VoiceHistoryTab::chips() const { return chips_->chips(); }

// The page number belongs to the old filter: page 4 of all calls may not exist among the failed
// ones. Both fields are set before listen(), which builds the provider key from them.
void VoiceHistoryTab::chooseStatus(std::optional<QString> status) {
    status_ = std::move(status);
    page_ = 1;
    listen();
}

// Puts the chips and the list in step with the current filter and shop before anything is drawn.
// Without setShopId() here the list would go on working with the shop it was built for.
void VoiceHistoryTab::listen() {
    chips_->setChosen(status_);
    watch_.clear();
    shown_.reset();
    list_->setShopId(shopId_);
    watch_ += container_.listen(voiceHistoryPageProvider({page_, shopId_, status_}), [this] { render(); });
    render();
}

void VoiceHistoryTab::render() {
    // The key has to be the same page, shop and status that listen() subscribed to. Otherwise the
    // tab would draw one result while being told about changes of another.
    const AsyncValue<MailingPage<VoiceCall>> v = container_.read(voiceHistoryPageProvider({page_, shopId_, status_}));
    const MailingPage<VoiceCall>* page = v.valueIf();
    if (page && shown_ != *page) {
        shown_ = *page;
        list_->callModel()->setCalls(page->items);
    }
    showPage(v);
}

// ---- VoiceTemplateTile

VoiceTemplateTile::VoiceTemplateTile(ProviderContainer& container, qint64 shopId, const VoiceTemplate& t,
                                     const QString& language, Actions actions, QWidget* parent)
    : QFrame(parent), template_(t), actions_(std::move(actions)) {
    setObjectName(u"voiceTemplateTile%1"_s.arg(t.id));
    setProperty("role", u"card"_s);
    setFrameShape(QFrame::StyledPanel);
    // The parameter was moved from in the initializer list, so everything from here on reads
    // actions_. The hand cursor appears only where a tap on the card does something.
    if (actions_.copy) setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* title = plainLabel(u"voiceTemplateTitle"_s, this);
    title->setFont(theme::uiFont(15, QFont::Bold));
    // With its width hint ignored, a long title cannot widen the card.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString titleText = t.displayTitle(language);
    // Measured with the font set above, so the font must come first. A title wider than 360 pixels
    // ends in an ellipsis, and the tooltip keeps it whole.
    title->setText(QFontMetrics(title->font()).elidedText(titleText, Qt::ElideRight, 360));
    title->setToolTip(titleText);
    top->addWidget(title, 1);
    pill_ = new StatusPill(t.isActive ? l10n::tr(u"Активен", u"Faol") : l10n::tr(u"Неактивен", u"Faol emas"),
                           t.isActive ? mailingGreen() : mutedColor(), this);
    top->addWidget(pill_);
    column->addLayout(top);
    text_ = plainLabel(u"voiceTemplateText"_s, this, true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // Plain: the words without the bold marks the preview applies.
    const QString text = format::withoutBoldTags(t.contentFor(language).value_or(QString()));
    // Four lines at most: the label is as tall as four lines and cut there.
    text_->setMaximumHeight(4 * QFontMetrics(text_->font()).lineSpacing());
    text_->setText(text);
    column->addWidget(text_);
    // An inactive template gets no preview, so audioPreview() is null for it and callers must
    // check.
    if (t.isActive) {
        preview_ = new VoiceTemplateAudioPreview(container, shopId, t, this);
        column->addWidget(preview_);
    }
    // The rest of the card's fixed height lies above the actions, so every card's head and text
    // stand at its top, with or without the preview.
    column->addStretch(1);
    const MailingTileButtons buttons = addMailingTileActions(this, column, actions_, u"voice"_s, 20, false);
    send_ = buttons.send;
    edit_ = buttons.edit;
    delete_ = buttons.remove;
    copy_ = buttons.copy;
}

void VoiceTemplateTile::mouseReleaseEvent(QMouseEvent* event) {
    // The tap counts on release of the left button inside the card, so dragging off the card
    // before letting go cancels it. Without a copy action the tap does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && actions_.copy)
        actions_.copy();
    QFrame::mouseReleaseEvent(event);
}

// ---- templates tab

VoiceTemplatesTab::VoiceTemplatesTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : QWidget(parent), container_(container), shopId_(shopId) {
    setObjectName(u"voiceTemplatesTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    new_ = new AppButton(l10n::tr(u"Новый шаблон", u"Yangi shablon"), AppButton::Variant::Outlined, this);
    new_->setObjectName(u"voiceNewTemplate"_s);
    new_->setIcon(glyphIcon(icons::add, AppColors::primaryColor(), 18));
    // Neither a source nor an existing template: the editor starts blank.
    connect(new_, &QAbstractButton::clicked, this, [this] { openEditor(std::nullopt, std::nullopt); });
    column->addWidget(new_, 0, Qt::AlignLeft);
    // The reload callback reads shopId_ when it runs, so it follows a later setShopId(). The stack
    // must exist before listen(), which renders into it straight away.
    stack_ = new MailingCardsStack(
        u"voiceTemplateGrid"_s, [this] { container_.invalidate(voiceTemplatesProvider(shopId_)); },
        l10n::tr(u"Шаблонов нет", u"Shablonlar yo'q"), icons::inbox, VoiceTemplateTile::cardHeight, this);
    column->addWidget(stack_, 1);
    listen();
}

VoiceTemplatesTab::~VoiceTemplatesTab() = default;

ErrorView* VoiceTemplatesTab::errorView() const { return stack_->errorView(); }
EmptyText* VoiceTemplatesTab::emptyText() const { return stack_->emptyText(); }

void VoiceTemplatesTab::setShopId(qint64 shopId) {
    // The same shop keeps its cards and subscription as they are.
    if (shopId == shopId_) return;
    shopId_ = shopId;
    listen();
}

void VoiceTemplatesTab::listen() {
    watch_.clear();
    // Two shops may have equal lists, yet each card is built with its shop's id. Without this
    // reset the equality test in render() would keep cards that belong to the previous shop.
    shown_.reset();
    watch_ += container_.listen(voiceTemplatesProvider(shopId_), [this] { render(); });
    render();
}

void VoiceTemplatesTab::render() {
    const AsyncValue<QList<VoiceTemplate>> v = container_.read(voiceTemplatesProvider(shopId_));
    // The stack picks what to show for the state and returns the list, or null when there is none
    // to lay out. Null is treated as an empty list, which removes the old cards.
    const QList<VoiceTemplate>* list = stack_->show(v);
    const QList<VoiceTemplate> now = list ? *list : QList<VoiceTemplate>();
    // For example, a first pass without a list stores an empty one, three templates arriving then
    // build three cards, and the same three arriving again stop here. Right after a reset even an
    // empty list goes through, because an unset shown_ equals no list.
    if (shown_ == now) return;
    shown_ = now;
    // Changed lists are rebuilt whole. The cards are deleted at once, so cards_ is cleared with
    // them and cards() never returns dead pointers.
    qDeleteAll(cards_);
    cards_.clear();
    const QString language = localeOf(this);
    for (const VoiceTemplate& t : now) {
        VoiceTemplateTile::Actions a;
        // Which actions are set decides what the card offers: sending needs an active template, a
        // system one can only be copied, and the shop's own can be edited or deleted. An inactive
        // system template is thus left with copy alone. The lambdas hold their own copy of t,
        // because the list it comes from ends with this call.
        if (t.isActive) a.send = [this, t] { spawn(showCreateVoiceMailingDialog(this, container_, t), this); };
        if (t.isSystem) {
            a.copy = [this, t] { openEditor(t, std::nullopt); };
        } else {
            a.edit = [this, t] { openEditor(std::nullopt, t); };
            a.remove = [this, t] { deleteTemplate(t); };
        }
        auto* card = new VoiceTemplateTile(container_, shopId_, t, language, std::move(a), stack_->grid());
        card->show();
        cards_ << card;
    }
    stack_->layCards(QList<QWidget*>(cards_.begin(), cards_.end()));
}

void VoiceTemplatesTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The cards take their words and the template's language when built, and the list itself has
    // not changed. Clearing shown_ is what makes render() rebuild them.
    if (event->type() == QEvent::LanguageChange) {
        new_->setText(l10n::tr(u"Новый шаблон", u"Yangi shablon"));
        stack_->emptyText()->setText(l10n::tr(u"Шаблонов нет", u"Shablonlar yo'q"));
        shown_.reset();
        render();
    }
}

void VoiceTemplatesTab::deleteTemplate(const VoiceTemplate& t) {
    spawn(voicePagesDelete(QPointer<VoiceTemplatesTab>(this), &container_, shopId_, t.id), this);
}

// The callers here set at most one argument: copyFrom starts a new template from a system one,
// existing edits the shop's own. The shop id is copied now, so the reload after saving goes to the
// shop the editor was opened for.
void VoiceTemplatesTab::openEditor(std::optional<VoiceTemplate> copyFrom, std::optional<VoiceTemplate> existing) {
    spawn(voicePagesRunEditor(QPointer<VoiceTemplatesTab>(this), &container_, shopId_, std::move(copyFrom),
                              std::move(existing)),
          this);
}

// ---- VoiceMailingsPage

VoiceMailingsPage::VoiceMailingsPage(ProviderContainer& container, QWidget* parent)
    : MailingsPageFrame(container, u"voice"_s,
                        {{AppColors::primaryColor(), icons::mic},
                         {mailingGreen(), icons::check},
                         {mutedColor(), icons::schedule},
                         {AppColors::errorColor(), icons::error}},
                        parent) {
    setObjectName(u"voiceMailingsPage"_s);
    // Created without text, which retranslate() sets and renews.
    settings_ = new AppButton(QString(), AppButton::Variant::Outlined, this);
    settings_->setObjectName(u"voiceSpeechSettings"_s);
    settings_->setIcon(glyphIcon(icons::settings, AppColors::primaryColor(), 18));
    connect(settings_, &QAbstractButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(QStringView(VoiceMailingsPaths::settings).toString()); });
    addHeaderButton(settings_);
    ProviderContainer& c = container_;
    // The check captures the container through c and not the page. Capturing a reference by
    // reference binds to the container itself, so it stays valid after the constructor returns.
    band_ = new UnsettledWritesBand(
        container_, voiceMailingFamily,
        [&c](UnsettledWrite write) { return checkUnsettledVoiceMailing(c, std::move(write)); }, this);
    addBand(band_);
    // Any settled state leads to a refresh, since the handler ignores which one it was.
    connect(band_, &UnsettledWritesBand::settled, this, [this](WriteState) { refresh(); });
    subscriptions_ += container_.listen(voiceStatisticsProvider, [this] { renderStats(); });
    start();
    // Fills the tiles once from the current value, without waiting for the first change.
    renderStats();
}

// Templates are invalidated on their own line and without a shop key, so the refresh is not
// limited to the shop on screen.
void VoiceMailingsPage::refresh() {
    refreshVoiceMailings(container_);
    container_.invalidate(voiceTemplatesProvider);
}

void VoiceMailingsPage::openNewMailing() { spawn(showCreateVoiceMailingDialog(this, container_, std::nullopt), this); }

void VoiceMailingsPage::retranslate() {
    // The four labels stand in the order total, completed, scheduled, failed. The icons in the
    // constructor and the values in renderStats() follow the same order, so a change in one place
    // has to be made in all three.
    setFrameTexts(l10n::tr(u"Голосовые рассылки", u"Ovozli jo'natmalar"),
                  {l10n::tr(u"Всего звонков", u"Jami qo'ng'iroqlar"), l10n::tr(u"Выполнен", u"Bajarildi"),
                   l10n::tr(u"Запланировано", u"Rejalashtirilgan"), l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz")});
    settings_->setText(l10n::tr(u"Настройки голосовых звонков", u"Ovozli qo'ng'iroq sozlamalari"));
}

void VoiceMailingsPage::renderStats() {
    const AsyncValue<VoiceMailingStatistics> v = container_.read(voiceStatisticsProvider);
    // Loading or failed: zeros, and no error.
    const VoiceMailingStatistics s = v.hasValue() ? v.value() : VoiceMailingStatistics{};
    setTileValues({s.total, s.completed, s.scheduled, s.failed});
}

// Any index other than 0 and 1 gives the templates tab.
QWidget* VoiceMailingsPage::buildTab(int index, qint64 shopId) {
    if (index == 0) return new VoiceMailingsTab(container_, shopId, this);
    if (index == 1) return new VoiceHistoryTab(container_, shopId, this);
    return new VoiceTemplatesTab(container_, shopId, this);
}

// The three classes do not derive from one another, so at most one cast succeeds, and a null tab
// passes through untouched. VoiceTemplatesTab is not a MailingPagedTab, so a single cast to that
// base would miss it.
void VoiceMailingsPage::moveTab(QWidget* tab, qint64 shopId) {
    if (auto* m = qobject_cast<VoiceMailingsTab*>(tab)) m->setShopId(shopId);
    if (auto* h = qobject_cast<VoiceHistoryTab*>(tab)) h->setShopId(shopId);
    if (auto* t = qobject_cast<VoiceTemplatesTab*>(tab)) t->setShopId(shopId);
}

}  // namespace mailings
