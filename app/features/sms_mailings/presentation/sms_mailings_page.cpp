/*
 * Builds the SMS mailings page of a shop and its mailings, history and templates tabs from values
 * kept in a ProviderContainer. In a tab, listen() drops the old subscriptions, subscribes under
 * the present shop, page or filter and ends with render(), which reads the value again and fills a
 * list model or rebuilds cards; a change of key therefore has to be followed by listen(). Edits
 * and deletes run as coroutines that invalidate the templates at the end, and the new data comes
 * back through the same listeners. The page feeds the statistics tiles and makes or moves the
 * current tab.
 */
#include "features/sms_mailings/presentation/sms_mailings_page.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/sms_mailings/data/sms_failure.h"
#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"
#include "features/sms_mailings/presentation/sms_mailing_rows.h"
#include "features/sms_mailings/presentation/sms_template_editor_dialog.h"
#include "features/sms_mailings/sms_mailings_controller.h"
#include "features/sms_mailings/sms_mailings_routes.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/elided_label.h"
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
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {

QColor smsPageGreen() { return mailingGreen(); }

}  // namespace

// ---- vocabularies

QString smsJobStatusLabel(const SmsMailingJob& job) {
    // A missing status becomes an empty string, which matches none of the cases and so reads as
    // waiting, just like a status this list does not know.
    const QString s = job.status.value_or(QString());
    // Has to stand before the plain "failed" case, which would otherwise take these jobs too. With
    // status failed, the error "raqam faol emas" gives the inactive label, while "SMS delivery
    // failed" falls through to the general error label.
    if (s == u"failed" && isInactiveNumberFailure(job.errorMessage)) return l10n::tr(u"Неактивен", u"Faol emas");
    if (s == u"delivered") return l10n::tr(u"Доставлено", u"Yetkazildi");
    if (s == u"sent") return l10n::tr(u"Отправлено", u"Yuborilgan");
    if (s == u"failed") return l10n::tr(u"Ошибка", u"Muvaffaqiyatsiz");
    if (s == u"cancelled") return l10n::tr(u"Отменен", u"Bekor qilingan");
    if (s == u"scheduled") return l10n::tr(u"Запланировано", u"Rejalashtirilgan");
    return l10n::tr(u"Ожидает", u"Kutilmoqda");
}

QColor smsJobStatusColor(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"failed") return AppColors::errorColor();
    if (s == u"delivered") return smsPageGreen();
    if (s == u"sent") return AppColors::primaryColor();
    // Cancelled, scheduled, unknown and missing statuses all end here.
    return mutedColor();
}

QString smsTemplateStatusLabel(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"ready") return l10n::tr(u"Готово", u"Tayyor");
    if (s == u"declined") return l10n::tr(u"Отклонено", u"Rad etildi");
    if (s == u"moderating") return l10n::tr(u"На модерации", u"Tekshiruvda");
    if (s == u"queued") return l10n::tr(u"В очереди", u"Navbatda");
    // An unknown status is shown as it came, so "archived" reads "archived"; a missing one gives
    // an empty label.
    return s;
}

QColor smsTemplateStatusColor(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"ready") return smsPageGreen();
    if (s == u"declined") return AppColors::errorColor();
    if (s == u"moderating" || s == u"queued") return AppColors::primaryColor();
    return mutedColor();
}

// ---- mailings tab

SmsMailingsTab::SmsMailingsTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : MailingPagedTab(container, shopId, parent) {
    setObjectName(u"smsMailingsTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    TableHeaderRow* head = mailingRowsHead();
    QListView* list = mailingList(this, u"smsMailingsList"_s);
    model_ = new SmsMailingsListModel(list);
    list->setModel(model_);
    list->setItemDelegate(smsMailingRowDelegate(list, model_));
    // Reload names the provider without a key, so the callback stays right after the page or shop
    // has changed. The page callback goes through setPage().
    auto* table = new SmsPagedTable(
        head, list, l10n::tr(u"Данных пока нет", u"Hozircha ma'lumot yo'q"),
        [this] { container_.invalidate(smsMailingsPageProvider); }, [this](int p) { setPage(p); }, u"smsReloadStrip"_s,
        this);
    setTable(table, true);
    column->addWidget(table);
    // Comes last because listen() renders at once and needs both model_ and the table given to
    // setTable(). It is called here and not left to the base constructor, where a virtual call
    // would not reach this class's override.
    listen();
}

SmsMailingsTab::~SmsMailingsTab() = default;

void SmsMailingsTab::listen() {
    // Cleared before the new subscription is added: += only appends, so the listener of the page
    // or shop just left would otherwise stay and go on calling render().
    watch_.clear();
    watch_ += container_.listen(smsMailingsPageProvider({page_, shopId_}),
                                [this](const AsyncValue<MailingPage<SmsMailing>>&) { render(); });
    render();
}

void SmsMailingsTab::render() {
    const AsyncValue<MailingPage<SmsMailing>> v = container_.read(smsMailingsPageProvider({page_, shopId_}));
    // Null when there is no value to show, as for a page not loaded before, and then the model is
    // emptied. A reload under the same key still carries the old value, so its rows stay.
    // showPage() gets the same state to choose between rows, spinner, empty text and error.
    const MailingPage<SmsMailing>* page = v.valueIf();
    model_->setMailings(page ? page->items : QList<SmsMailing>());
    showPage(v);
}

void SmsMailingsTab::activateRow(int row) {
    // The model may have been emptied by a render since the row was picked, so the index is
    // checked before at() is called. With two rows, -1 and 2 are both dropped.
    if (row < 0 || row >= model_->rowCount()) return;
    container_.read(navigatorProvider).push(SmsMailingsPaths::detail(model_->at(row).id));
}

// ---- history tab

SmsHistoryTab::SmsHistoryTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : MailingPagedTab(container, shopId, parent) {
    setObjectName(u"smsHistoryTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    chips_ = new MailingStatusChips(
        u"smsChip_"_s, [this](std::optional<QString> status) { chooseStatus(std::move(status)); }, this);
    column->addWidget(chips_);
    auto* head = new TableHeaderRow({{l10n::tr(u"Клиент", u"Mijoz"), 3},
                                     {l10n::tr(u"Шаблон", u"Shablon"), 3},
                                     {l10n::tr(u"SMS текст", u"SMS matni"), 5},
                                     {l10n::tr(u"Статус", u"Holat"), 2},
                                     {l10n::tr(u"Дата", u"Sana"), 2, true}});
    QListView* list = mailingList(this, u"smsHistoryList"_s);
    model_ = new SmsHistoryListModel(list);
    list->setModel(model_);
    delegate_ = new SmsHistoryRowDelegate(list, model_);
    list->setItemDelegate(delegate_);
    auto* table = new SmsPagedTable(
        head, list, l10n::tr(u"Пока нет SMS", u"Hozircha SMS yo'q"),
        [this] { container_.invalidate(smsHistoryPageProvider); }, [this](int p) { setPage(p); }, u"smsReloadStrip"_s,
        this);
    setTable(table, true);
    column->addWidget(table, 1);
    // Last for the same reason as in the mailings tab, and here chips_ must exist as well, since
    // listen() marks the chosen chip.
    listen();
}

SmsHistoryTab::~SmsHistoryTab() = default;

const QList<AppButton*>& SmsHistoryTab::chips() const { return chips_->chips(); }

void SmsHistoryTab::chooseStatus(std::optional<QString> status) {
    // Filter and page are both set before the single listen(), because together they make up its
    // key. Going from page 3 of all to failed asks for page 1 of failed at once; listening between
    // the two steps would ask for page 3 of failed first.
    status_ = std::move(status);
    page_ = 1;
    listen();
}

// Rows of this tab unfold in place instead of opening another route.
void SmsHistoryTab::activateRow(int row) { model_->toggle(row); }

void SmsHistoryTab::listen() {
    // The chips are marked from status_, the field that also keys the request, so the marked chip
    // and the rows cannot drift apart whichever way listen() was reached.
    chips_->setChosen(status_);
    watch_.clear();
    watch_ += container_.listen(smsHistoryPageProvider({page_, shopId_, status_}),
                                [this](const AsyncValue<MailingPage<SmsMailingJob>>&) { render(); });
    render();
}

void SmsHistoryTab::render() {
    const AsyncValue<MailingPage<SmsMailingJob>> v = container_.read(smsHistoryPageProvider({page_, shopId_, status_}));
    const MailingPage<SmsMailingJob>* page = v.valueIf();
    model_->setJobs(page ? page->items : QList<SmsMailingJob>());
    showPage(v);
}

// ---- template card

SmsTemplateTile::SmsTemplateTile(const SmsTemplate& t, const QString& language, Actions actions, QWidget* parent)
    : QFrame(parent), template_(t), actions_(std::move(actions)) {
    setObjectName(u"smsTemplateCard"_s);
    // The same 196 is handed to the MailingCardsStack in SmsTemplatesTab, so a change of height
    // concerns both places.
    setFixedHeight(196);
    setMaximumWidth(520);
    // Reads actions_ and not the parameter, which the initializer list has moved from. Without a
    // copy action the card itself has nothing to do on a key press, so it is no stop for the Tab
    // key; its buttons keep their own focus.
    setFocusPolicy(actions_.copy ? Qt::StrongFocus : Qt::NoFocus);
    if (actions_.copy) setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* title = elidedLabel(u"boldTitle"_s, this);
    title->setText(t.displayTitle(language));
    title->setFont(theme::uiFont(15, QFont::Bold));
    top->addWidget(title, 1);
    if (t.isCustom) {
        auto* mark = new QLabel(this);
        mark->setObjectName(u"smsCustomMark"_s);
        mark->setPixmap(glyphIcon(icons::person, mutedColor(), 16).pixmap(16, 16));
        top->addWidget(mark);
    }
    pill_ = new StatusPill(smsTemplateStatusLabel(t.status), smsTemplateStatusColor(t.status), this);
    top->addWidget(pill_);
    column->addLayout(top);

    // The text with its placeholders bold, cut after four lines.
    text_ = new QLabel(this);
    text_->setObjectName(u"smsTemplateText"_s);
    text_->setTextFormat(Qt::RichText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Ignored makes the layout disregard the label's size hint, so a long text cannot widen the
    // card or claim more height; the label takes what the other rows leave, up to the maximum set
    // below.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QString html;
    for (const TextSpan& span : boldSpans(t.contentFor(language).value_or(QString()))) {
        // The label shows rich text, so the template's own characters are escaped before any tag
        // is added. The line breaks come after the escaping, or the br tags would be escaped too:
        // "a < b", a newline and "c" become "a &lt; b<br>c".
        const QString escaped = span.text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
        html += span.bold ? u"<b>"_s + escaped + u"</b>"_s : escaped;
    }
    text_->setText(html);
    const int lineH = text_->fontMetrics().lineSpacing();
    // Four lines and 2 pixels to spare: at a line spacing of 18 the limit is 74.
    text_->setMaximumHeight(4 * lineH + 2);
    column->addWidget(text_, 1);

    const MailingTileButtons buttons = addMailingTileActions(this, column, actions_, u"sms"_s, 22, true);
    // A button whose action was not given is null, so the getters can return null and their
    // callers have to check.
    send_ = buttons.send;
    edit_ = buttons.edit;
    delete_ = buttons.remove;
    copy_ = buttons.copy;
}

void SmsTemplateTile::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release, and only inside the card, so a press can be taken back by dragging off
    // before letting go. Without a copy action the event goes on to QFrame.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && actions_.copy) {
        actions_.copy();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void SmsTemplateTile::keyPressEvent(QKeyEvent* event) {
    // The keyboard's way to the tap. Key_Return is the main key and Key_Enter the one on the
    // keypad, so both are listed.
    if (actions_.copy &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        actions_.copy();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SmsTemplateTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen 1 pixel wide is centred on its path. Moving the path in by half a pixel keeps the
    // whole border inside the widget: a card 300 by 196 gets a path of 299 by 195 starting at 0.5,
    // and no side is cut.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? AppColors::primaryColor() : withAlpha(mutedColor(), 0.3), 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(r, 12, 12);
}

// ---- templates tab

SmsTemplatesTab::SmsTemplatesTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : QWidget(parent), container_(container), shopId_(shopId) {
    setObjectName(u"smsTemplatesTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    new_ = new AppButton(l10n::tr(u"Новый шаблон", u"Yangi shablon"), AppButton::Variant::Outlined, this);
    new_->setObjectName(u"smsNewTemplate"_s);
    new_->setIcon(glyphIcon(icons::add, AppColors::primaryColor(), 18));
    connect(new_, &QPushButton::clicked, this, [this] { openEditor(std::nullopt, std::nullopt); });
    auto* top = new QHBoxLayout;
    top->addWidget(new_);
    top->addStretch(1);
    column->addLayout(top);

    stack_ = new MailingCardsStack(
        u"smsTemplatesScroll"_s, [this] { container_.invalidate(smsTemplatesProvider(shopId_)); },
        l10n::tr(u"Нет шаблонов", u"Shablonlar yo'q"), icons::sms, 196, this);
    stack_->grid()->setObjectName(u"smsTemplatesGrid"_s);
    column->addWidget(stack_, 1);
    listen();
}

SmsTemplatesTab::~SmsTemplatesTab() = default;

void SmsTemplatesTab::setShopId(qint64 shopId) {
    // The same shop keeps its subscriptions and cards as they are.
    if (shopId == shopId_) return;
    shopId_ = shopId;
    listen();
}

bool SmsTemplatesTab::mayManage() const {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // The capabilities at hand may belong to another shop than this tab, for example around a shop
    // change. They then grant nothing, even to an owner, until the listener on the capabilities
    // renders again.
    return caps.isFor(shopId_) && (caps.isOwner || caps.permissions.manageSmsTemplates);
}

bool SmsTemplatesTab::isLoading() const { return stack_->isLoading(); }
ErrorView* SmsTemplatesTab::errorView() const { return stack_->errorView(); }
EmptyText* SmsTemplatesTab::emptyText() const { return stack_->emptyText(); }

void SmsTemplatesTab::listen() {
    watch_.clear();
    watch_ +=
        container_.listen(smsTemplatesProvider(shopId_), [this](const AsyncValue<QList<SmsTemplate>>&) { render(); });
    // A change of rights alters which buttons a card carries even when the templates stay the
    // same, hence a second subscription with the same render().
    watch_ += container_.listen(currentCapabilitiesProvider, [this](const Capabilities&) { render(); });
    render();
}

void SmsTemplatesTab::render() {
    const bool manage = mayManage();
    new_->setVisible(manage);
    const AsyncValue<QList<SmsTemplate>> v = container_.read(smsTemplatesProvider(shopId_));
    const QList<SmsTemplate>* list = stack_->show(v);
    const QList<SmsTemplate> now = list ? *list : QList<SmsTemplate>();
    // Cards are rebuilt only when templates or rights differ, so an unchanged reload leaves the
    // widgets, and the focus in them, alone. The last test covers shown_ having been cleared by
    // changeEvent(): an empty new list then equals it although old cards still stand, and they
    // must go.
    if (now == shown_ && manage == manage_ && !cards_.isEmpty() == !now.isEmpty()) return;
    shown_ = now;
    manage_ = manage;
    qDeleteAll(cards_);
    // qDeleteAll() frees the widgets but leaves their pointers in the list, which cards() would
    // hand out.
    cards_.clear();
    const QString language = localeOf(this);
    for (const SmsTemplate& t : shown_) {
        SmsTemplateTile::Actions a;
        // The template is captured by value, because t refers into shown_, which a later render
        // replaces. Sending depends on the template alone; editing and deleting need the right and
        // an own template, copying the right and a template that is not custom.
        if (t.isSendable()) a.send = [this, t] { spawn(showCreateSmsMailingDialog(this, container_, t), this); };
        if (manage && t.isCustom) {
            a.edit = [this, t] { openEditor(std::nullopt, t); };
            a.remove = [this, t] { deleteTemplate(t); };
        }
        if (manage && !t.isCustom) a.copy = [this, t] { openEditor(t, std::nullopt); };
        auto* card = new SmsTemplateTile(t, language, std::move(a), stack_->grid());
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        cards_ << card;
    }
    stack_->layCards(QList<QWidget*>(cards_.begin(), cards_.end()));
}

void SmsTemplatesTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        new_->setText(l10n::tr(u"Новый шаблон", u"Yangi shablon"));
        // Tiles take their texts when they are built. Emptying shown_ makes the comparison in
        // render() fail whenever there are templates, so the cards are built anew in the new
        // language.
        shown_.clear();
        render();
    }
}

namespace {

// Coroutines take their inputs as parameters: a capturing lambda's closure would die before
// they resume.
QCoro::Task<void> smsPagesRunEditor(QPointer<SmsTemplatesTab> self, ProviderContainer* container, qint64 shopId,
                                    std::optional<SmsTemplate> copyFrom, std::optional<SmsTemplate> existing) {
    QWidget* context = self.data();
    // The dialog takes existing before copyFrom, the reverse of this function's order. Both have
    // the same type, so swapping them would still compile and turn an edit into a copy.
    QCoro::Task<bool> editing = showSmsTemplateEditorDialog(context, *container, existing, copyFrom);
    const bool saved = co_await std::move(editing);
    // The tab may have been destroyed while the dialog was open; the QPointer is then null. A
    // dialog left without saving changes nothing, so no reload either.
    if (!self || !saved) co_return;
    invalidateSmsTemplates(*container, shopId);
}

QCoro::Task<void> smsPagesRunDelete(QPointer<SmsTemplatesTab> self, ProviderContainer* container, qint64 shopId,
                                    qint64 templateId) {
    const QString title = l10n::tr(u"Удалить шаблон", u"Shablonni o'chirish");
    const QString message =
        l10n::tr(u"Вы уверены, что хотите удалить этот шаблон?", u"Bu shablonni o'chirishga ishonchingiz komilmi?");
    const QString label = l10n::tr(u"Удалить", u"O'chirish");
    const bool yes = co_await confirm(self.data(), title, message, label, true);
    // The delete is sent only after a yes, and only if the tab still exists once the question is
    // answered.
    if (!yes || !self) co_return;
    QCoro::Task<ApiResult<Unit>> request = deleteSmsTemplate(*container, templateId);
    const ApiResult<Unit> result = co_await withLoading(self.data(), std::move(request));
    // Checked again, since the tab can also go while the request runs; the message and the reload
    // are then both left out.
    if (!self) co_return;
    if (result.isSuccess()) {
        showSuccess(self.data(), l10n::tr(u"Шаблон удалён", u"Shablon o'chirildi"));
        invalidateSmsTemplates(*container, shopId);
    } else {
        // The list stays as it is, because a failed delete gives no reason to reload it.
        showError(self.data(), result.failure().message);
    }
}

}  // namespace

void SmsTemplatesTab::openEditor(std::optional<SmsTemplate> copyFrom, std::optional<SmsTemplate> existing) {
    // With both templates empty the editor starts a new one; copyFrom makes a copy and existing is
    // edited in place. The shop id is passed by value, so a shop change during the dialog still
    // reloads the templates of the shop it was opened for.
    spawn(smsPagesRunEditor(QPointer<SmsTemplatesTab>(this), &container_, shopId_, std::move(copyFrom),
                            std::move(existing)),
          this);
}

void SmsTemplatesTab::deleteTemplate(const SmsTemplate& t) {
    // Only the id goes into the coroutine, so t need not outlive this call even if the cards are
    // rebuilt while the question is open.
    spawn(smsPagesRunDelete(QPointer<SmsTemplatesTab>(this), &container_, shopId_, t.id), this);
}

// ---- the page

SmsMailingsPage::SmsMailingsPage(ProviderContainer& container, QWidget* parent)
    : MailingsPageFrame(container, u"sms"_s,
                        {{AppColors::primaryColor(), icons::sms},
                         {smsPageGreen(), icons::check},
                         {mutedColor(), icons::schedule},
                         {AppColors::errorColor(), icons::error}},
                        parent) {
    setObjectName(u"smsMailingsPage"_s);
    // The check callback captures this reference instead of the page, so it depends on the
    // container's lifetime alone.
    ProviderContainer& c = container_;
    band_ = new UnsettledWritesBand(
        container_, smsMailingFamily,
        [&c](UnsettledWrite write) { return checkUnsettledSmsMailing(c, std::move(write)); }, this);
    addBand(band_);
    // However a write was settled, the lists may now differ from what is shown, so everything is
    // reloaded.
    connect(band_, &UnsettledWritesBand::settled, this, [this](WriteState) { refresh(); });
    subscriptions_ +=
        container_.listen(smsStatisticsProvider, [this](const AsyncValue<SmsMailingStatistics>&) { renderStats(); });
    start();
    // Draws the tiles once from the state of the moment, which gives four zeros before any
    // statistics have come.
    renderStats();
}

void SmsMailingsPage::refresh() {
    refreshSmsMailings(container_);
    container_.invalidate(smsTemplatesProvider);
}

void SmsMailingsPage::openNewMailing() { spawn(showCreateSmsMailingDialog(this, container_, std::nullopt), this); }

void SmsMailingsPage::retranslate() {
    // The four tile titles follow the order of the colours and icons in the constructor and of the
    // values in renderStats(): total, delivered, scheduled, failed. Changing one list means
    // changing all three.
    setFrameTexts(l10n::tr(u"SMS рассылки", u"SMS jo'natmalar"),
                  {l10n::tr(u"Всего SMS", u"Jami SMS"), l10n::tr(u"Доставлено", u"Yetkazildi"),
                   l10n::tr(u"Запланировано", u"Rejalashtirilgan"), l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz")});
}

void SmsMailingsPage::renderStats() {
    const AsyncValue<SmsMailingStatistics> v = container_.read(smsStatisticsProvider);
    // Loading or failed: zeros, and no error.
    const SmsMailingStatistics s = v.hasValue() ? v.value() : SmsMailingStatistics{};
    setTileValues({s.total, s.delivered, s.scheduled, s.failed});
}

QWidget* SmsMailingsPage::buildTab(int index, qint64 shopId) {
    if (index == 0) return new SmsMailingsTab(container_, shopId, this);
    if (index == 1) return new SmsHistoryTab(container_, shopId, this);
    // Any index but 0 and 1 gives the templates tab.
    return new SmsTemplatesTab(container_, shopId, this);
}

void SmsMailingsPage::moveTab(QWidget* tab, qint64 shopId) {
    // The three classes do not derive from one another, so at most one cast succeeds. Moving the
    // existing tab instead of building another is what lets the history keep its filter across
    // shops.
    if (auto* m = qobject_cast<SmsMailingsTab*>(tab)) m->setShopId(shopId);
    if (auto* h = qobject_cast<SmsHistoryTab*>(tab)) h->setShopId(shopId);
    if (auto* t = qobject_cast<SmsTemplatesTab*>(tab)) t->setShopId(shopId);
}

void SmsMailingsPage::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+Shift+Tab walk the tabs, round.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // Shift+Tab usually arrives as Key_Backtab, but a Key_Tab with Shift held is taken as
        // backwards too.
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        // Adding 2 modulo 3 is one step back without a negative number: from tab 0 back gives 2,
        // and from tab 2 forward gives 3 % 3 = 0. The 3 is the number of tabs buildTab() knows.
        selectTab((tabBar()->currentIndex() + (back ? 2 : 1)) % 3);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace mailings
