#include "features/sms_mailings/presentation/sms_mailings_page.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/spawn.h"
#include "features/sms_mailings/data/sms_failure.h"
#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"
#include "features/sms_mailings/presentation/mailing_widgets.h"
#include "features/sms_mailings/presentation/sms_mailing_rows.h"
#include "features/sms_mailings/presentation/sms_template_editor_dialog.h"
#include "features/sms_mailings/sms_mailings_controller.h"
#include "features/sms_mailings/sms_mailings_routes.h"
#include "router/navigator.h"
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

QColor smsPageGreen() { return QColor::fromRgba(0xFF17B26Au); }

QString smsPageFailureMessage(const ApiFailure& f) { return f.message; }

QListView* smsPageList(QWidget* parent, const QString& name) {
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->setResizeMode(QListView::Adjust);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::StrongFocus);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    return list;
}

bool smsPageActivates(QEvent* event, QListView* list, int* row) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
    if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    const QModelIndex current = list->currentIndex();
    if (!current.isValid()) return false;
    *row = current.row();
    return true;
}

struct SmsHistoryChip {
    const char16_t* status;  // null: all
    const char16_t* ru;
    const char16_t* uz;
};
constexpr SmsHistoryChip smsHistoryChips[] = {
    {nullptr, u"Все", u"Hammasi"},
    {u"scheduled", u"Запланировано", u"Rejalashtirilgan"},
    {u"sent", u"Отправлено", u"Yuborilgan"},
    {u"delivered", u"Доставлено", u"Yetkazildi"},
    {u"failed", u"Ошибка", u"Muvaffaqiyatsiz"},
    {u"cancelled", u"Отменен", u"Bekor qilingan"},
};

std::optional<QString> smsChipStatus(const SmsHistoryChip& c) {
    return c.status ? std::optional<QString>(QString::fromUtf16(c.status)) : std::nullopt;
}

}  // namespace

// ---- vocabularies

QString smsJobStatusLabel(const SmsMailingJob& job) {
    const QString s = job.status.value_or(QString());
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
    return mutedColor();
}

QString smsTemplateStatusLabel(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"ready") return l10n::tr(u"Готово", u"Tayyor");
    if (s == u"declined") return l10n::tr(u"Отклонено", u"Rad etildi");
    if (s == u"moderating") return l10n::tr(u"На модерации", u"Tekshiruvda");
    if (s == u"queued") return l10n::tr(u"В очереди", u"Navbatda");
    return s;
}

QColor smsTemplateStatusColor(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"ready") return smsPageGreen();
    if (s == u"declined") return AppColors::errorColor();
    if (s == u"moderating" || s == u"queued") return AppColors::primaryColor();
    return mutedColor();
}

// ---- the paged table

SmsPagedTable::SmsPagedTable(TableHeaderRow* head, QListView* list, QString emptyText, std::function<void()> onRetry,
                             std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent), list_(list) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    card->setPadding(0);
    card->body()->setSpacing(0);
    outer->addWidget(card);
    head->setParent(card);
    card->body()->addWidget(head);
    card->body()->addWidget(dividerLine(card));
    // The reload strip keeps its 2 px whether it runs or not, so the rows never jump.
    auto* slot = new QWidget(card);
    slot->setFixedHeight(2);
    auto* slotRow = new QVBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    strip_ = new ::ProgressLine(2, slot);
    strip_->setObjectName(u"smsReloadStrip"_s);
    slotRow->addWidget(strip_);
    card->body()->addWidget(slot);

    stack_ = new QStackedWidget(card);
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(32, 3, {}, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    error_ = new ErrorView(QString(), std::move(onRetry), stack_);
    stack_->addWidget(error_);
    empty_ = new EmptyText(std::move(emptyText), icons::inbox, stack_);
    stack_->addWidget(empty_);
    list_->setParent(stack_);
    stack_->addWidget(list_);
    card->body()->addWidget(stack_, 1);
    pagerDivider_ = dividerLine(card);
    card->body()->addWidget(pagerDivider_);
    pager_ = new MailingPager(1, 1, std::move(onPage), card);
    pager_->setContentsMargins(12, 6, 12, 6);
    card->body()->addWidget(pager_);
    show(Body::loading, false, 1, 1);
}

void SmsPagedTable::show(Body body, bool reloading, int page, int lastPage, const QString& error) {
    body_ = body;
    stack_->setCurrentIndex(int(body));
    if (body == Body::error) error_->setMessage(error);
    strip_->setVisible(reloading && body == Body::rows);
    const bool paged = body != Body::loading && body != Body::error && lastPage > 1;
    pagerDivider_->setVisible(paged);
    pager_->setVisible(paged);
    if (paged) pager_->setPage(page, lastPage);
}

// ---- mailings tab

SmsMailingsTab::SmsMailingsTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : QWidget(parent), container_(container), shopId_(shopId) {
    setObjectName(u"smsMailingsTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new TableHeaderRow({{l10n::tr(u"Шаблон", u"Shablon"), 4},
                                     {l10n::tr(u"Статус", u"Holat"), 2},
                                     {l10n::tr(u"Прогресс", u"Jarayon"), 3},
                                     {l10n::tr(u"Дата", u"Sana"), 2, true}});
    QListView* list = smsPageList(this, u"smsMailingsList"_s);
    model_ = new SmsMailingsListModel(list);
    list->setModel(model_);
    list->setItemDelegate(new SmsMailingRowDelegate(list, model_));
    list->installEventFilter(this);
    connect(list, &QListView::clicked, this, [this](const QModelIndex& i) { openRow(i.row()); });
    table_ = new SmsPagedTable(
        head, list, l10n::tr(u"Данных пока нет", u"Hozircha ma'lumot yo'q"),
        [this] { container_.invalidate(smsMailingsPageProvider); }, [this](int p) { setPage(p); }, this);
    column->addWidget(table_);
    listen();
}

SmsMailingsTab::~SmsMailingsTab() = default;

void SmsMailingsTab::setShopId(qint64 shopId) {
    if (shopId == shopId_) return;
    shopId_ = shopId;
    page_ = 1;
    listen();
}

void SmsMailingsTab::setPage(int page) {
    if (page == page_) return;
    page_ = page;
    listen();
}

void SmsMailingsTab::listen() {
    watch_.clear();
    watch_ += container_.listen(smsMailingsPageProvider({page_, shopId_}),
                                [this](const AsyncValue<MailingPage<SmsMailing>>&) { render(); });
    render();
}

void SmsMailingsTab::render() {
    const AsyncValue<MailingPage<SmsMailing>> v = container_.read(smsMailingsPageProvider({page_, shopId_}));
    const MailingPage<SmsMailing>* page = v.valueIf();
    model_->setMailings(page ? page->items : QList<SmsMailing>());
    using Body = SmsPagedTable::Body;
    if (!page && !v.hasError())
        table_->show(Body::loading, false, page_, 1);
    else if (!page)
        table_->show(Body::error, false, page_, 1, smsPageFailureMessage(v.error()));
    else
        table_->show(page->items.isEmpty() ? Body::empty : Body::rows, v.isLoading(), page_, page->lastPage);
}

void SmsMailingsTab::openRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    container_.read(navigatorProvider).push(SmsMailingsPaths::detail(model_->at(row).id));
}

bool SmsMailingsTab::eventFilter(QObject* watched, QEvent* event) {
    int row = -1;
    if (table_ && watched == table_->list() && smsPageActivates(event, table_->list(), &row)) {
        openRow(row);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- history tab

SmsHistoryTab::SmsHistoryTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : QWidget(parent), container_(container), shopId_(shopId) {
    setObjectName(u"smsHistoryTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* chipBox = new QWidget(this);
    auto* flow = new FlowLayout(chipBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const SmsHistoryChip& c : smsHistoryChips) {
        auto* chip = new AppButton(QString(), AppButton::Variant::Chip, chipBox);
        chip->setCheckable(true);
        chip->setObjectName(u"smsChip_"_s + (c.status ? QString::fromUtf16(c.status) : u"all"_s));
        const std::optional<QString> status = smsChipStatus(c);
        connect(chip, &QPushButton::clicked, this, [this, status] { chooseStatus(status); });
        flow->addWidget(chip);
        chips_ << chip;
    }
    column->addWidget(chipBox);
    auto* head = new TableHeaderRow({{l10n::tr(u"Клиент", u"Mijoz"), 3},
                                     {l10n::tr(u"Шаблон", u"Shablon"), 3},
                                     {l10n::tr(u"SMS текст", u"SMS matni"), 5},
                                     {l10n::tr(u"Статус", u"Holat"), 2},
                                     {l10n::tr(u"Дата", u"Sana"), 2, true}});
    QListView* list = smsPageList(this, u"smsHistoryList"_s);
    model_ = new SmsHistoryListModel(list);
    list->setModel(model_);
    delegate_ = new SmsHistoryRowDelegate(list, model_);
    list->setItemDelegate(delegate_);
    list->installEventFilter(this);
    connect(list, &QListView::clicked, this, [this](const QModelIndex& i) { toggleRow(i.row()); });
    table_ = new SmsPagedTable(
        head, list, l10n::tr(u"Пока нет SMS", u"Hozircha SMS yo'q"),
        [this] { container_.invalidate(smsHistoryPageProvider); }, [this](int p) { setPage(p); }, this);
    column->addWidget(table_, 1);
    retranslate();
    listen();
}

SmsHistoryTab::~SmsHistoryTab() = default;

void SmsHistoryTab::setShopId(qint64 shopId) {
    if (shopId == shopId_) return;
    shopId_ = shopId;
    page_ = 1;
    listen();
}

void SmsHistoryTab::setPage(int page) {
    if (page == page_) return;
    page_ = page;
    listen();
}

void SmsHistoryTab::chooseStatus(std::optional<QString> status) {
    status_ = std::move(status);
    page_ = 1;
    listen();
}

void SmsHistoryTab::toggleRow(int row) { model_->toggle(row); }

void SmsHistoryTab::listen() {
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(smsChipStatus(smsHistoryChips[i]) == status_);
    watch_.clear();
    watch_ += container_.listen(smsHistoryPageProvider({page_, shopId_, status_}),
                                [this](const AsyncValue<MailingPage<SmsMailingJob>>&) { render(); });
    render();
}

void SmsHistoryTab::render() {
    const AsyncValue<MailingPage<SmsMailingJob>> v = container_.read(smsHistoryPageProvider({page_, shopId_, status_}));
    const MailingPage<SmsMailingJob>* page = v.valueIf();
    model_->setJobs(page ? page->items : QList<SmsMailingJob>());
    using Body = SmsPagedTable::Body;
    if (!page && !v.hasError())
        table_->show(Body::loading, false, page_, 1);
    else if (!page)
        table_->show(Body::error, false, page_, 1, smsPageFailureMessage(v.error()));
    else
        table_->show(page->items.isEmpty() ? Body::empty : Body::rows, v.isLoading(), page_, page->lastPage);
}

void SmsHistoryTab::retranslate() {
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setText(l10n::tr(smsHistoryChips[i].ru, smsHistoryChips[i].uz));
}

void SmsHistoryTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

bool SmsHistoryTab::eventFilter(QObject* watched, QEvent* event) {
    int row = -1;
    if (table_ && watched == table_->list() && smsPageActivates(event, table_->list(), &row)) {
        toggleRow(row);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- template card

SmsTemplateTile::SmsTemplateTile(const SmsTemplate& t, const QString& language, Actions actions, QWidget* parent)
    : QFrame(parent), template_(t), actions_(std::move(actions)) {
    setObjectName(u"smsTemplateCard"_s);
    setFixedHeight(196);
    setMaximumWidth(520);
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
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QString html;
    for (const TextSpan& span : boldSpans(t.contentFor(language).value_or(QString()))) {
        const QString escaped = span.text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
        html += span.bold ? u"<b>"_s + escaped + u"</b>"_s : escaped;
    }
    text_->setText(html);
    const int lineH = text_->fontMetrics().lineSpacing();
    text_->setMaximumHeight(4 * lineH + 2);
    column->addWidget(text_, 1);

    auto* actionsRow = new QHBoxLayout;
    actionsRow->setSpacing(4);
    if (actions_.edit) {
        edit_ = iconButton(icons::edit, u"smsTemplateEdit"_s, this);
        setTone(edit_, u"primary"_s);
        edit_->setToolTip(l10n::tr(u"Редактировать", u"Tahrirlash"));
        connect(edit_, &QToolButton::clicked, this, [this] { actions_.edit(); });
        actionsRow->addWidget(edit_);
    }
    if (actions_.remove) {
        delete_ = iconButton(icons::deleteOutline, u"smsTemplateDelete"_s, this, IconButtonTone::destructive);
        delete_->setToolTip(l10n::tr(u"Удалить", u"O'chirish"));
        connect(delete_, &QToolButton::clicked, this, [this] { actions_.remove(); });
        actionsRow->addWidget(delete_);
    }
    if (actions_.copy) {
        copy_ = new AppButton(l10n::tr(u"Создать из шаблона", u"Shablondan yangi yaratish"), AppButton::Variant::Text,
                              this);
        copy_->setObjectName(u"smsTemplateCopy"_s);
        copy_->setIcon(glyphIcon(icons::copy, AppColors::primaryColor(), 18));
        connect(copy_, &QPushButton::clicked, this, [this] { actions_.copy(); });
        actionsRow->addWidget(copy_);
    }
    actionsRow->addStretch(1);
    if (actions_.send) {
        send_ = new AppButton(l10n::tr(u"Отправить", u"Yuborish"), AppButton::Variant::Text, this);
        send_->setObjectName(u"smsTemplateSend"_s);
        send_->setIcon(glyphIcon(icons::send, AppColors::primaryColor(), 18));
        connect(send_, &QPushButton::clicked, this, [this] { actions_.send(); });
        actionsRow->addWidget(send_);
    }
    column->addLayout(actionsRow);
}

void SmsTemplateTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && actions_.copy) {
        actions_.copy();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void SmsTemplateTile::keyPressEvent(QKeyEvent* event) {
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

    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    spinner_ = new Spinner(32, 3, {}, loading);
    loadingColumn->addWidget(spinner_, 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    error_ = new ErrorView(
        QString(), [this] { container_.invalidate(smsTemplatesProvider(shopId_)); }, stack_);
    stack_->addWidget(error_);
    empty_ = new EmptyText(l10n::tr(u"Нет шаблонов", u"Shablonlar yo'q"), icons::sms, stack_);
    stack_->addWidget(empty_);
    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName(u"smsTemplatesScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new QWidget;
    grid_->setObjectName(u"smsTemplatesGrid"_s);
    scroll_->setWidget(grid_);
    scroll_->viewport()->setAutoFillBackground(false);
    // The scroll bar coming or going changes the width the cards share.
    scroll_->viewport()->installEventFilter(this);
    grid_->setAutoFillBackground(false);
    stack_->addWidget(scroll_);
    column->addWidget(stack_, 1);
    listen();
}

SmsTemplatesTab::~SmsTemplatesTab() = default;

void SmsTemplatesTab::setShopId(qint64 shopId) {
    if (shopId == shopId_) return;
    shopId_ = shopId;
    listen();
}

bool SmsTemplatesTab::mayManage() const {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    return caps.isFor(shopId_) && (caps.isOwner || caps.permissions.manageSmsTemplates);
}

bool SmsTemplatesTab::isLoading() const { return stack_->currentIndex() == 0; }

void SmsTemplatesTab::listen() {
    watch_.clear();
    watch_ +=
        container_.listen(smsTemplatesProvider(shopId_), [this](const AsyncValue<QList<SmsTemplate>>&) { render(); });
    watch_ += container_.listen(currentCapabilitiesProvider, [this](const Capabilities&) { render(); });
    render();
}

void SmsTemplatesTab::render() {
    const bool manage = mayManage();
    new_->setVisible(manage);
    const AsyncValue<QList<SmsTemplate>> v = container_.read(smsTemplatesProvider(shopId_));
    const QList<SmsTemplate>* list = v.valueIf();
    if (!list && !v.hasError()) {
        stack_->setCurrentIndex(0);
    } else if (!list) {
        error_->setMessage(smsPageFailureMessage(v.error()));
        stack_->setCurrentIndex(1);
    } else if (list->isEmpty()) {
        stack_->setCurrentIndex(2);
    } else {
        stack_->setCurrentIndex(3);
    }
    const QList<SmsTemplate> now = list ? *list : QList<SmsTemplate>();
    if (now == shown_ && manage == manage_ && !cards_.isEmpty() == !now.isEmpty()) return;
    shown_ = now;
    manage_ = manage;
    qDeleteAll(cards_);
    cards_.clear();
    const QString language = localeOf(this);
    for (const SmsTemplate& t : shown_) {
        SmsTemplateTile::Actions a;
        if (t.isSendable()) a.send = [this, t] { spawn(showCreateSmsMailingDialog(this, container_, t), this); };
        if (manage && t.isCustom) {
            a.edit = [this, t] { openEditor(std::nullopt, t); };
            a.remove = [this, t] { deleteTemplate(t); };
        }
        if (manage && !t.isCustom) a.copy = [this, t] { openEditor(t, std::nullopt); };
        auto* card = new SmsTemplateTile(t, language, std::move(a), grid_);
        card->show();
        cards_ << card;
    }
    layCards();
}

void SmsTemplatesTab::layCards() {
    // As many columns of at most 520 px as fit, 12 px apart.
    constexpr int gap = 12;
    constexpr int maxWidth = 520;
    const int width = std::max(200, scroll_->viewport()->width());
    const int columns = std::max(1, (width + gap) / (maxWidth + gap) + ((width + gap) % (maxWidth + gap) ? 1 : 0));
    const int cardWidth = std::min(maxWidth, (width - gap * (columns - 1)) / columns);
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const int r = int(i) / columns;
        const int c = int(i) % columns;
        cards_[i]->setGeometry(c * (cardWidth + gap), r * (196 + gap), cardWidth, 196);
    }
    const int rows = int((cards_.size() + columns - 1) / columns);
    grid_->setMinimumHeight(rows > 0 ? rows * (196 + gap) - gap : 0);
}

void SmsTemplatesTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layCards();
}

bool SmsTemplatesTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) layCards();
    return QWidget::eventFilter(watched, event);
}

void SmsTemplatesTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        new_->setText(l10n::tr(u"Новый шаблон", u"Yangi shablon"));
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
    QCoro::Task<bool> editing = showSmsTemplateEditorDialog(context, *container, existing, copyFrom);
    const bool saved = co_await std::move(editing);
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
    if (!yes || !self) co_return;
    QCoro::Task<ApiResult<Unit>> request = deleteSmsTemplate(*container, templateId);
    const ApiResult<Unit> result = co_await withLoading(self.data(), std::move(request));
    if (!self) co_return;
    if (result.isSuccess()) {
        showSuccess(self.data(), l10n::tr(u"Шаблон удалён", u"Shablon o'chirildi"));
        invalidateSmsTemplates(*container, shopId);
    } else {
        showError(self.data(), result.failure().message);
    }
}

}  // namespace

void SmsTemplatesTab::openEditor(std::optional<SmsTemplate> copyFrom, std::optional<SmsTemplate> existing) {
    spawn(smsPagesRunEditor(QPointer<SmsTemplatesTab>(this), &container_, shopId_, std::move(copyFrom),
                            std::move(existing)),
          this);
}

void SmsTemplatesTab::deleteTemplate(const SmsTemplate& t) {
    spawn(smsPagesRunDelete(QPointer<SmsTemplatesTab>(this), &container_, shopId_, t.id), this);
}

// ---- the page

SmsMailingsPage::SmsMailingsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"smsMailingsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    title_ = plainLabel(u"largeTitle"_s, this);
    header->addWidget(title_);
    header->addStretch(1);
    refresh_ = iconButton(icons::refresh, u"smsRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    header->addWidget(refresh_);
    newMailing_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    newMailing_->setObjectName(u"smsNewMailing"_s);
    newMailing_->setIcon(glyphIcon(icons::send, Qt::white, 18));
    connect(newMailing_, &QPushButton::clicked, this,
            [this] { spawn(showCreateSmsMailingDialog(this, container_, std::nullopt), this); });
    header->addWidget(newMailing_);
    column->addLayout(header);

    stats_ = new StatsRow({new StatTile(u"0"_s, QString(), AppColors::primaryColor(), icons::sms),
                           new StatTile(u"0"_s, QString(), smsPageGreen(), icons::check),
                           new StatTile(u"0"_s, QString(), mutedColor(), icons::schedule),
                           new StatTile(u"0"_s, QString(), AppColors::errorColor(), icons::error)},
                          this);
    column->addWidget(stats_);

    tabs_ = new PageTabBar(u"smsTabs"_s, this);
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    column->addWidget(tabs_);
    tabSlot_ = new QVBoxLayout;
    tabSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(tabSlot_, 1);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int) { renderTab(); });

    subscriptions_ +=
        container_.listen(smsStatisticsProvider, [this](const AsyncValue<SmsMailingStatistics>&) { renderStats(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this](const std::optional<UserShop>&) { renderTab(); });
    retranslate();
    renderStats();
    renderTab();
}

SmsMailingsPage::~SmsMailingsPage() {
    // The tabs' subscriptions end before the page's members go.
    subscriptions_.clear();
    delete tab_;
    tab_ = nullptr;
}

std::optional<qint64> SmsMailingsPage::shopId() const { return selectedShopId(container_.read(selectedShopProvider)); }

void SmsMailingsPage::selectTab(int index) { tabs_->setCurrentIndex(index); }

void SmsMailingsPage::refresh() {
    refreshSmsMailings(container_);
    container_.invalidate(smsTemplatesProvider);
}

void SmsMailingsPage::retranslate() {
    title_->setText(l10n::tr(u"SMS рассылки", u"SMS jo'natmalar"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    newMailing_->setText(l10n::tr(u"Новая рассылка", u"Yangi jo'natma"));
    tabs_->setTabText(0, l10n::tr(u"Рассылки", u"Jo'natmalar"));
    tabs_->setTabText(1, l10n::tr(u"История", u"Tarix"));
    tabs_->setTabText(2, l10n::tr(u"Шаблоны", u"Shablonlar"));
    const QList<StatTile*>& tiles = stats_->tiles();
    tiles[0]->setLabel(l10n::tr(u"Всего SMS", u"Jami SMS"));
    tiles[1]->setLabel(l10n::tr(u"Доставлено", u"Yetkazildi"));
    tiles[2]->setLabel(l10n::tr(u"Запланировано", u"Rejalashtirilgan"));
    tiles[3]->setLabel(l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz"));
}

void SmsMailingsPage::renderStats() {
    const AsyncValue<SmsMailingStatistics> v = container_.read(smsStatisticsProvider);
    // Loading or failed: zeros, and no error.
    const SmsMailingStatistics s = v.isLoading() && !v.hasValue() ? SmsMailingStatistics{}
                                   : v.hasValue()                 ? v.value()
                                                                  : SmsMailingStatistics{};
    const QList<StatTile*>& tiles = stats_->tiles();
    tiles[0]->setValue(QString::number(s.total));
    tiles[1]->setValue(QString::number(s.delivered));
    tiles[2]->setValue(QString::number(s.scheduled));
    tiles[3]->setValue(QString::number(s.failed));
}

void SmsMailingsPage::renderTab() {
    const std::optional<qint64> shop = shopId();
    const int index = tabs_->currentIndex();
    newMailing_->setVisible(index == 0 && shop.has_value());
    if (!shop) {
        delete tab_;
        tab_ = nullptr;
        tabIndex_ = -1;
        tabShop_.reset();
        return;
    }
    if (tab_ && index == tabIndex_) {
        // The same tab for another shop: it starts again at page 1 (history keeps its filter).
        if (tabShop_ != shop) {
            if (auto* m = qobject_cast<SmsMailingsTab*>(tab_)) m->setShopId(*shop);
            if (auto* h = qobject_cast<SmsHistoryTab*>(tab_)) h->setShopId(*shop);
            if (auto* t = qobject_cast<SmsTemplatesTab*>(tab_)) t->setShopId(*shop);
            tabShop_ = shop;
        }
        return;
    }
    delete tab_;
    if (index == 0)
        tab_ = new SmsMailingsTab(container_, *shop, this);
    else if (index == 1)
        tab_ = new SmsHistoryTab(container_, *shop, this);
    else
        tab_ = new SmsTemplatesTab(container_, *shop, this);
    tabIndex_ = index;
    tabShop_ = shop;
    tabSlot_->addWidget(tab_);
}

void SmsMailingsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SmsMailingsPage::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+Shift+Tab walk the tabs, round.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        tabs_->setCurrentIndex((tabs_->currentIndex() + (back ? 2 : 1)) % 3);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace mailings
