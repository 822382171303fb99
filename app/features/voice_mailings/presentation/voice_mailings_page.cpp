#include "features/voice_mailings/presentation/voice_mailings_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sms_mailings/sms_mailings_feature.h"
#include "features/voice_mailings/presentation/create_voice_mailing_dialog.h"
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"
#include "features/voice_mailings/voice_mailings_controller.h"
#include "features/voice_mailings/voice_mailings_routes.h"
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
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {

QColor voicePageGreen() { return QColor::fromRgba(0xFF17B26Au); }

struct VoiceHistoryChip {
    const char16_t* status;  // null: all
    const char16_t* ru;
    const char16_t* uz;
};
constexpr VoiceHistoryChip voiceHistoryChips[] = {
    {nullptr, u"Все", u"Hammasi"},
    {u"scheduled", u"Запланировано", u"Rejalashtirilgan"},
    {u"sent", u"Отправлено", u"Yuborilgan"},
    {u"delivered", u"Доставлено", u"Yetkazildi"},
    {u"failed", u"Ошибка", u"Muvaffaqiyatsiz"},
    {u"cancelled", u"Отменен", u"Bekor qilingan"},
};

std::optional<QString> voiceChipStatus(const VoiceHistoryChip& c) {
    return c.status ? std::optional<QString>(QString::fromUtf16(c.status)) : std::nullopt;
}

QList<TableHeaderRow::Column> voiceCallColumns() {
    return {{l10n::tr(u"Клиент", u"Mijoz"), 3},
            {l10n::tr(u"Текст", u"Matn"), 6},
            {l10n::tr(u"Статус", u"Holat"), 2},
            {l10n::tr(u"Дата", u"Sana"), 2, true},
            {QString(), 1, true}};
}

QLabel* voiceMutedLabel(QWidget* parent, int size = 12) {
    QLabel* label = plainLabel(u"mutedText"_s, parent);
    label->setFont(theme::uiFont(size));
    label->setStyleSheet(u"color: %1;"_s.arg(mutedColor().name()));
    return label;
}

// Coroutines take their inputs as parameters: a capturing lambda's closure would die before
// they resume.
QCoro::Task<void> voiceRowCancel(QPointer<VoiceCallRow> self, ProviderContainer* container, qint64 callId,
                                 qint64 shopId, std::function<void()> afterCancel) {
    QCoro::Task<bool> cancelling = cancelVoiceCall(self.data(), *container, callId, shopId);
    const bool cancelled = co_await std::move(cancelling);
    if (cancelled && self && afterCancel) afterCancel();
}

QCoro::Task<void> voicePagesRunEditor(QPointer<VoiceTemplatesTab> self, ProviderContainer* container, qint64 shopId,
                                      std::optional<VoiceTemplate> copyFrom, std::optional<VoiceTemplate> existing) {
    QCoro::Task<bool> editing = showVoiceTemplateEditorDialog(self.data(), *container, existing, copyFrom);
    const bool saved = co_await std::move(editing);
    if (!self || !saved) co_return;
    container->invalidate(voiceTemplatesProvider(shopId));
}

QCoro::Task<void> voicePagesDelete(QPointer<VoiceTemplatesTab> self, ProviderContainer* container, qint64 shopId,
                                   qint64 templateId) {
    QCoro::Task<bool> asking = confirm(
        self.data(), l10n::tr(u"Удалить шаблон", u"Shablonni o'chirish"),
        l10n::tr(u"Вы уверены, что хотите удалить этот шаблон?", u"Bu shablonni o'chirishga ishonchingiz komilmi?"),
        l10n::tr(u"Удалить", u"O'chirish"), true);
    const bool yes = co_await std::move(asking);
    if (!yes || !self || !self->isVisible()) co_return;
    QCoro::Task<ApiResult<Unit>> deleting =
        withLoading(self.data(), container->read(voiceMailingsRepositoryProvider).deleteTemplate(shopId, templateId));
    const ApiResult<Unit> result = co_await std::move(deleting);
    if (!self || !self->isVisible()) co_return;
    if (result.isFailure()) {
        showError(self.data(), result.failure().message);
        co_return;
    }
    showSuccess(self.data(), l10n::tr(u"Шаблон удалён", u"Shablon o'chirildi"));
    container->invalidate(voiceTemplatesProvider(shopId));
}

}  // namespace

// ---- vocabulary

QString voiceCallStatusLabel(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"delivered" || s == u"completed") return l10n::tr(u"Выполнен", u"Bajarildi");
    if (s == u"sent") return l10n::tr(u"Отправлено", u"Yuborilgan");
    if (s == u"calling" || s == u"processing") return l10n::tr(u"В процессе", u"Jarayonda");
    if (s == u"failed") return l10n::tr(u"Ошибка", u"Muvaffaqiyatsiz");
    if (s == u"cancelled") return l10n::tr(u"Отменен", u"Bekor qilingan");
    if (s == u"scheduled") return l10n::tr(u"Запланировано", u"Rejalashtirilgan");
    if (s == u"no_answer" || s == u"busy") return l10n::tr(u"Нет ответа", u"Javob berilmadi");
    return l10n::tr(u"Ожидает", u"Kutilmoqda");
}

QColor voiceCallStatusColor(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"delivered" || s == u"completed") return voicePageGreen();
    if (s == u"sent" || s == u"calling" || s == u"processing") return AppColors::primaryColor();
    if (s == u"failed") return AppColors::errorColor();
    return mutedColor();
}

QCoro::Task<bool> cancelVoiceCall(QWidget* context, ProviderContainer& container, qint64 callId, qint64 shopId) {
    QPointer<QWidget> self(context);
    QCoro::Task<bool> asking = confirm(context, l10n::tr(u"Отменить звонок", u"Qo'ng'iroqni bekor qilish"),
                                       l10n::tr(u"Отменить этот звонок?", u"Ushbu qo'ng'iroqni bekor qilmoqchimisiz?"),
                                       l10n::tr(u"Да, отменить", u"Ha, bekor qilish"), true);
    const bool yes = co_await std::move(asking);
    if (!yes || !self || !self->isVisible()) co_return false;
    QCoro::Task<ApiResult<Unit>> cancelling =
        withLoading(self.data(), container.read(voiceMailingsRepositoryProvider).cancelCall(callId, shopId));
    const ApiResult<Unit> result = co_await std::move(cancelling);
    if (!self || !self->isVisible()) co_return false;
    if (result.isFailure()) {
        showError(self.data(), result.failure().message);
        co_return false;
    }
    showSuccess(self.data(), l10n::tr(u"Звонок отменён", u"Qo'ng'iroq bekor qilindi"));
    refreshVoiceMailings(container);
    co_return true;
}

// ---- VoiceCallRow

VoiceCallRow::VoiceCallRow(ProviderContainer& container, qint64 shopId, VoiceCall call,
                           std::function<void()> afterCancel, QWidget* parent)
    : QWidget(parent),
      container_(container),
      shopId_(shopId),
      call_(std::move(call)),
      afterCancel_(std::move(afterCancel)) {
    setObjectName(u"voiceCallRow%1"_s.arg(call_.id));
    setCursor(Qt::PointingHandCursor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 16, 10);
    outer->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);

    auto* clientBox = new QWidget(this);
    auto* clientColumn = new QVBoxLayout(clientBox);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    clientColumn->setSpacing(2);
    client_ = plainLabel(u"voiceCallClient"_s, clientBox);
    client_->setFont(theme::uiFont(14, QFont::DemiBold));
    clientColumn->addWidget(client_);
    phone_ = voiceMutedLabel(clientBox);
    clientColumn->addWidget(phone_);
    row->addWidget(clientBox, 3, Qt::AlignTop);

    text_ = plainLabel(u"voiceCallText"_s, this, true);
    text_->setMinimumWidth(0);
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text_, 6, Qt::AlignTop);

    auto* pillBox = new QWidget(this);
    auto* pillRow = new QHBoxLayout(pillBox);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pill_ = new StatusPill(QString(), mutedColor(), pillBox);
    pillRow->addWidget(pill_);
    pillRow->addStretch(1);
    row->addWidget(pillBox, 2, Qt::AlignTop);

    date_ = voiceMutedLabel(this, 13);
    date_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(date_, 2, Qt::AlignTop);

    auto* actions = new QWidget(this);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(2);
    actionRow->addStretch(1);
    if (call_.audioUrl && !call_.audioUrl->isEmpty()) {
        audio_ = iconButton(icons::volumeUp, u"voiceCallAudio"_s, actions, IconButtonTone::normal, 20);
        connect(audio_, &QToolButton::clicked, this, [this] { openAudioUrl(this, container_, *call_.audioUrl); });
        actionRow->addWidget(audio_);
    }
    if (call_.isCancellable()) {
        cancel_ = iconButton(icons::cancel, u"voiceCallCancel"_s, actions, IconButtonTone::destructive, 20);
        connect(cancel_, &QToolButton::clicked, this, [this] { cancelCall(); });
        actionRow->addWidget(cancel_);
    }
    row->addWidget(actions, 1, Qt::AlignTop);
    outer->addLayout(row);

    errorBox_ = plainLabel(u"voiceCallError"_s, this, true);
    errorBox_->setObjectName(u"voiceCallErrorBox"_s);
    errorBox_->setFont(theme::uiFont(12));
    errorBox_->setContentsMargins(10, 8, 10, 8);
    errorBox_->setStyleSheet(u"#voiceCallErrorBox { color: %1; background: %2; border-radius: 8px; }"_s.arg(
        AppColors::errorColor().name(), withAlpha(AppColors::errorColor(), 0.08).name(QColor::HexArgb)));
    outer->addWidget(errorBox_);
    render();
}

void VoiceCallRow::toggle() {
    expanded_ = !expanded_;
    render();
}

void VoiceCallRow::cancelCall() {
    spawn(voiceRowCancel(QPointer<VoiceCallRow>(this), &container_, call_.id, shopId_, afterCancel_), this);
}

void VoiceCallRow::render() {
    const auto nonEmpty = [](const std::optional<QString>& s) { return s && !s->trimmed().isEmpty(); };
    QString client = u"—"_s;
    if (nonEmpty(call_.clientName))
        client = *call_.clientName;
    else if (call_.clientPhone && !call_.clientPhone->isEmpty())
        client = *call_.clientPhone;
    else if (call_.phoneNumber && !call_.phoneNumber->isEmpty())
        client = *call_.phoneNumber;
    client_->setText(client);
    const QString phone =
        call_.phoneNumber && !call_.phoneNumber->isEmpty() ? *call_.phoneNumber : call_.clientPhone.value_or(QString());
    phone_->setText(phone);
    phone_->setVisible(!phone.isEmpty());
    const QString text = call_.text.value_or(QString());
    if (expanded_) {
        text_->setText(text);
    } else {
        // Two lines at most, the rest cut with an ellipsis.
        const QFontMetrics fm(text_->font());
        const int width = std::max(80, text_->width());
        QString flat = QString(text).replace(u'\n', u' ');
        QString first = flat;
        int cut = int(first.size());
        while (cut > 1 && fm.horizontalAdvance(first.left(cut)) > width) --cut;
        if (cut < first.size()) {
            const int space = int(first.lastIndexOf(u' ', cut - 1));
            if (space > 0) cut = space;
            text_->setText(first.left(cut) + u'\n' + fm.elidedText(flat.mid(cut).trimmed(), Qt::ElideRight, width));
        } else {
            text_->setText(flat);
        }
    }
    pill_->setStatus(voiceCallStatusLabel(call_.status), voiceCallStatusColor(call_.status));
    const std::optional<QDateTime> when = call_.answeredAt ? call_.answeredAt
                                          : call_.calledAt ? call_.calledAt
                                          : call_.endedAt  ? call_.endedAt
                                                           : call_.scheduledAt;
    date_->setText(when ? format::formatDateTime(*when) : QString());
    if (audio_) audio_->setToolTip(l10n::tr(u"Открыть аудио", u"Audioni ochish"));
    if (cancel_) cancel_->setToolTip(l10n::tr(u"Отменить звонок", u"Qo'ng'iroqni bekor qilish"));
    const bool hasError = call_.errorMessage && !call_.errorMessage->isEmpty();
    if (hasError) {
        QString box;
        if (call_.errorCode) box = l10n::tr(u"Код ошибки", u"Xato kodi") + u": "_s + *call_.errorCode + u'\n';
        errorBox_->setText(box + *call_.errorMessage);
    }
    errorBox_->setVisible(hasError && (expanded_ || afterCancel_));
}

void VoiceCallRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
    QWidget::mouseReleaseEvent(event);
}

void VoiceCallRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The two collapsed lines are cut for the width the text has now.
    if (!expanded_) render();
}

void VoiceCallRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

// ---- VoiceRowsList

VoiceRowsList::VoiceRowsList(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setProperty("role", u"clearScroll"_s);
    auto* box = new QWidget(scroll_);
    column_ = new QVBoxLayout(box);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addStretch(1);
    scroll_->setWidget(box);
    outer->addWidget(scroll_);
}

void VoiceRowsList::setRows(const QList<QWidget*>& rows) {
    while (QLayoutItem* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_ = rows;
    QWidget* box = scroll_->widget();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) column_->addWidget(dividerLine(box));
        rows[i]->setParent(box);
        column_->addWidget(rows[i]);
    }
    column_->addStretch(1);
}

// ---- VoicePagedTable

VoicePagedTable::VoicePagedTable(TableHeaderRow* head, QString emptyText, std::function<void()> onRetry,
                                 std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent) {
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
    strip_->setObjectName(u"voiceReloadStrip"_s);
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
    list_ = new VoiceRowsList(stack_);
    stack_->addWidget(list_);
    card->body()->addWidget(stack_, 1);
    pagerDivider_ = dividerLine(card);
    card->body()->addWidget(pagerDivider_);
    pager_ = new MailingPager(1, 1, std::move(onPage), card);
    pager_->setContentsMargins(12, 6, 12, 6);
    card->body()->addWidget(pager_);
    show(Body::loading, false, 1, 1);
}

void VoicePagedTable::show(Body body, bool reloading, int page, int lastPage, const QString& error) {
    body_ = body;
    stack_->setCurrentIndex(int(body));
    if (body == Body::error) error_->setMessage(error);
    strip_->setVisible(reloading && body == Body::rows);
    const bool paged = body != Body::loading && body != Body::error && lastPage > 1;
    pagerDivider_->setVisible(paged);
    pager_->setVisible(paged);
    if (paged) pager_->setPage(page, lastPage);
}

// ---- VoiceMailingRow

VoiceMailingRow::VoiceMailingRow(VoiceMailing mailing, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), mailing_(std::move(mailing)), onOpen_(std::move(onOpen)) {
    setObjectName(u"voiceMailingRow%1"_s.arg(mailing_.id));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    title_ = plainLabel(u"voiceMailingTitle"_s, this);
    title_->setFont(theme::uiFont(14, QFont::DemiBold));
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString title = mailing_.title();
    title_->setText(QFontMetrics(title_->font()).elidedText(title, Qt::ElideRight, 240));
    title_->setToolTip(title);
    row->addWidget(title_, 4);
    auto* pillBox = new QWidget(this);
    auto* pillRow = new QHBoxLayout(pillBox);
    pillRow->setContentsMargins(0, 0, 0, 0);
    const QColor color = batchStatusColor(mailing_.status);
    pill_ = new StatusPill(batchStatusLabel(mailing_.status), color, pillBox);
    pillRow->addWidget(pill_);
    pillRow->addStretch(1);
    row->addWidget(pillBox, 2);
    auto* progressBox = new QWidget(this);
    auto* progressColumn = new QVBoxLayout(progressBox);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(4);
    const qint64 total = mailing_.totalCalls.value_or(0);
    const qint64 done = mailing_.completedCalls.value_or(0) + mailing_.failedCalls.value_or(0);
    progressColumn->addWidget(
        new mailings::ProgressLine(total > 0 ? double(done) / double(total) : 0, color, progressBox));
    counts_ = voiceMutedLabel(progressBox);
    counts_->setText(QString::number(done) + u" / "_s + QString::number(total));
    progressColumn->addWidget(counts_);
    row->addWidget(progressBox, 3);
    QLabel* date = voiceMutedLabel(this, 13);
    date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    date->setText(format::formatDateTime(mailing_.createdAt));
    row->addWidget(date, 2);
}

void VoiceMailingRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) onOpen_();
    QWidget::mouseReleaseEvent(event);
}

void VoiceMailingRow::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onOpen_)
        return onOpen_();
    QWidget::keyPressEvent(event);
}

// ---- mailings tab

VoiceMailingsTab::VoiceMailingsTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : QWidget(parent), container_(container), shopId_(shopId) {
    setObjectName(u"voiceMailingsTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new TableHeaderRow({{l10n::tr(u"Шаблон", u"Shablon"), 4},
                                     {l10n::tr(u"Статус", u"Holat"), 2},
                                     {l10n::tr(u"Прогресс", u"Jarayon"), 3},
                                     {l10n::tr(u"Дата", u"Sana"), 2, true}});
    table_ = new VoicePagedTable(
        head, l10n::tr(u"Данных пока нет", u"Hozircha ma'lumot yo'q"),
        [this] { container_.invalidate(voiceMailingsPageProvider); }, [this](int p) { setPage(p); }, this);
    column->addWidget(table_);
    listen();
}

VoiceMailingsTab::~VoiceMailingsTab() = default;

void VoiceMailingsTab::setShopId(qint64 shopId) {
    if (shopId == shopId_) return;
    shopId_ = shopId;
    page_ = 1;
    listen();
}

void VoiceMailingsTab::setPage(int page) {
    if (page == page_) return;
    page_ = page;
    listen();
}

void VoiceMailingsTab::listen() {
    watch_.clear();
    shown_.reset();
    watch_ += container_.listen(voiceMailingsPageProvider({page_, shopId_}), [this] { render(); });
    render();
}

void VoiceMailingsTab::render() {
    const AsyncValue<MailingPage<VoiceMailing>> v = container_.read(voiceMailingsPageProvider({page_, shopId_}));
    const MailingPage<VoiceMailing>* page = v.valueIf();
    using Body = VoicePagedTable::Body;
    if (!page && !v.hasError()) return table_->show(Body::loading, false, page_, 1);
    if (!page) return table_->show(Body::error, false, page_, 1, v.error().message);
    if (shown_ != *page) {
        shown_ = *page;
        QList<QWidget*> rows;
        for (const VoiceMailing& m : page->items) {
            const qint64 id = m.id;
            rows << new VoiceMailingRow(
                m, [this, id] { container_.read(navigatorProvider).push(VoiceMailingsPaths::detail(id)); });
        }
        table_->list()->setRows(rows);
    }
    table_->show(page->items.isEmpty() ? Body::empty : Body::rows, v.isLoading(), page_, int(page->lastPage));
}

// ---- history tab

VoiceHistoryTab::VoiceHistoryTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : QWidget(parent), container_(container), shopId_(shopId) {
    setObjectName(u"voiceHistoryTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* chipBox = new QWidget(this);
    auto* flow = new FlowLayout(chipBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const VoiceHistoryChip& c : voiceHistoryChips) {
        auto* chip = new AppButton(QString(), AppButton::Variant::Chip, chipBox);
        chip->setObjectName(u"voiceHistoryChip_"_s + (c.status ? QString::fromUtf16(c.status) : u"all"_s));
        const std::optional<QString> status = voiceChipStatus(c);
        connect(chip, &QAbstractButton::clicked, this, [this, status] { chooseStatus(status); });
        flow->addWidget(chip);
        chips_ << chip;
    }
    column->addWidget(chipBox);
    table_ = new VoicePagedTable(
        new TableHeaderRow(voiceCallColumns()), l10n::tr(u"Пока нет звонков", u"Hozircha qo'ng'iroqlar yo'q"),
        [this] { container_.invalidate(voiceHistoryPageProvider); }, [this](int p) { setPage(p); }, this);
    column->addWidget(table_, 1);
    retranslate();
    listen();
}

VoiceHistoryTab::~VoiceHistoryTab() = default;

QList<VoiceCallRow*> VoiceHistoryTab::rows() const {
    QList<VoiceCallRow*> out;
    for (QWidget* w : table_->list()->rows())
        if (auto* r = qobject_cast<VoiceCallRow*>(w)) out << r;
    return out;
}

void VoiceHistoryTab::setShopId(qint64 shopId) {
    if (shopId == shopId_) return;
    shopId_ = shopId;
    page_ = 1;
    listen();
}

void VoiceHistoryTab::setPage(int page) {
    if (page == page_) return;
    page_ = page;
    listen();
}

void VoiceHistoryTab::chooseStatus(std::optional<QString> status) {
    status_ = std::move(status);
    page_ = 1;
    listen();
}

void VoiceHistoryTab::listen() {
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(voiceChipStatus(voiceHistoryChips[i]) == status_);
    watch_.clear();
    shown_.reset();
    watch_ += container_.listen(voiceHistoryPageProvider({page_, shopId_, status_}), [this] { render(); });
    render();
}

void VoiceHistoryTab::render() {
    const AsyncValue<MailingPage<VoiceCall>> v = container_.read(voiceHistoryPageProvider({page_, shopId_, status_}));
    const MailingPage<VoiceCall>* page = v.valueIf();
    using Body = VoicePagedTable::Body;
    if (!page && !v.hasError()) return table_->show(Body::loading, false, page_, 1);
    if (!page) return table_->show(Body::error, false, page_, 1, v.error().message);
    if (shown_ != *page) {
        shown_ = *page;
        QList<QWidget*> rows;
        for (const VoiceCall& c : page->items) rows << new VoiceCallRow(container_, shopId_, c);
        table_->list()->setRows(rows);
    }
    table_->show(page->items.isEmpty() ? Body::empty : Body::rows, v.isLoading(), page_, int(page->lastPage));
}

void VoiceHistoryTab::retranslate() {
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setText(l10n::tr(voiceHistoryChips[i].ru, voiceHistoryChips[i].uz));
}

void VoiceHistoryTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- VoiceTemplateTile

VoiceTemplateTile::VoiceTemplateTile(ProviderContainer& container, qint64 shopId, const VoiceTemplate& t,
                                     const QString& language, Actions actions, QWidget* parent)
    : QFrame(parent), template_(t), actions_(std::move(actions)) {
    setObjectName(u"voiceTemplateTile%1"_s.arg(t.id));
    setProperty("role", u"card"_s);
    setFrameShape(QFrame::StyledPanel);
    if (actions_.copy) setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* title = plainLabel(u"voiceTemplateTitle"_s, this);
    title->setFont(theme::uiFont(15, QFont::Bold));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString titleText = t.displayTitle(language);
    title->setText(QFontMetrics(title->font()).elidedText(titleText, Qt::ElideRight, 360));
    title->setToolTip(titleText);
    top->addWidget(title, 1);
    pill_ = new StatusPill(t.isActive ? l10n::tr(u"Активен", u"Faol") : l10n::tr(u"Неактивен", u"Faol emas"),
                           t.isActive ? voicePageGreen() : mutedColor(), this);
    top->addWidget(pill_);
    column->addLayout(top);
    text_ = plainLabel(u"voiceTemplateText"_s, this, true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    const QString text = t.contentFor(language).value_or(QString());
    // Four lines at most: the label is as tall as four lines and cut there.
    text_->setMaximumHeight(4 * QFontMetrics(text_->font()).lineSpacing());
    text_->setText(text);
    column->addWidget(text_, 1);
    if (t.isActive) {
        preview_ = new VoiceTemplateAudioPreview(container, shopId, t, this);
        column->addWidget(preview_);
    }
    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(4);
    if (actions_.edit) {
        edit_ = iconButton(icons::edit, u"voiceTemplateEdit"_s, this, IconButtonTone::normal, 20);
        edit_->setToolTip(l10n::tr(u"Редактировать", u"Tahrirlash"));
        connect(edit_, &QToolButton::clicked, this, [this] { actions_.edit(); });
        actionRow->addWidget(edit_);
    }
    if (actions_.remove) {
        delete_ = iconButton(icons::deleteOutline, u"voiceTemplateDelete"_s, this, IconButtonTone::destructive, 20);
        delete_->setToolTip(l10n::tr(u"Удалить", u"O'chirish"));
        connect(delete_, &QToolButton::clicked, this, [this] { actions_.remove(); });
        actionRow->addWidget(delete_);
    }
    if (actions_.copy) {
        copy_ = new AppButton(l10n::tr(u"Создать из шаблона", u"Shablondan yangi yaratish"), AppButton::Variant::Text,
                              this);
        copy_->setObjectName(u"voiceTemplateCopy"_s);
        copy_->setIcon(glyphIcon(icons::copy, AppColors::primaryColor(), 18));
        connect(copy_, &QAbstractButton::clicked, this, [this] { actions_.copy(); });
        actionRow->addWidget(copy_);
    }
    actionRow->addStretch(1);
    if (actions_.send) {
        send_ = new AppButton(l10n::tr(u"Отправить", u"Yuborish"), AppButton::Variant::Text, this);
        send_->setObjectName(u"voiceTemplateSend"_s);
        send_->setIcon(glyphIcon(icons::send, AppColors::primaryColor(), 18));
        connect(send_, &QAbstractButton::clicked, this, [this] { actions_.send(); });
        actionRow->addWidget(send_);
    }
    column->addLayout(actionRow);
}

void VoiceTemplateTile::mouseReleaseEvent(QMouseEvent* event) {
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
    connect(new_, &QAbstractButton::clicked, this, [this] { openEditor(std::nullopt, std::nullopt); });
    column->addWidget(new_, 0, Qt::AlignLeft);
    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(32, 3, {}, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    error_ = new ErrorView(
        QString(), [this] { container_.invalidate(voiceTemplatesProvider(shopId_)); }, stack_);
    stack_->addWidget(error_);
    empty_ = new EmptyText(l10n::tr(u"Шаблонов нет", u"Shablonlar yo'q"), icons::inbox, stack_);
    stack_->addWidget(empty_);
    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName(u"voiceTemplateGrid"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setProperty("role", u"clearScroll"_s);
    grid_ = new QWidget(scroll_);
    scroll_->setWidget(grid_);
    stack_->addWidget(scroll_);
    column->addWidget(stack_, 1);
    listen();
}

VoiceTemplatesTab::~VoiceTemplatesTab() = default;

void VoiceTemplatesTab::setShopId(qint64 shopId) {
    if (shopId == shopId_) return;
    shopId_ = shopId;
    listen();
}

void VoiceTemplatesTab::listen() {
    watch_.clear();
    shown_.reset();
    watch_ += container_.listen(voiceTemplatesProvider(shopId_), [this] { render(); });
    render();
}

void VoiceTemplatesTab::render() {
    const AsyncValue<QList<VoiceTemplate>> v = container_.read(voiceTemplatesProvider(shopId_));
    const QList<VoiceTemplate>* list = v.valueIf();
    if (!list && !v.hasError()) {
        stack_->setCurrentIndex(0);
    } else if (!list) {
        error_->setMessage(v.error().message);
        stack_->setCurrentIndex(1);
    } else if (list->isEmpty()) {
        stack_->setCurrentIndex(2);
    } else {
        stack_->setCurrentIndex(3);
    }
    const QList<VoiceTemplate> now = list ? *list : QList<VoiceTemplate>();
    if (shown_ == now) return;
    shown_ = now;
    qDeleteAll(cards_);
    cards_.clear();
    const QString language = localeOf(this);
    for (const VoiceTemplate& t : now) {
        VoiceTemplateTile::Actions a;
        if (t.isActive) a.send = [this, t] { spawn(showCreateVoiceMailingDialog(this, container_, t), this); };
        if (t.isSystem) {
            a.copy = [this, t] { openEditor(t, std::nullopt); };
        } else {
            a.edit = [this, t] { openEditor(std::nullopt, t); };
            a.remove = [this, t] { deleteTemplate(t); };
        }
        auto* card = new VoiceTemplateTile(container_, shopId_, t, language, std::move(a), grid_);
        card->show();
        cards_ << card;
    }
    layCards();
}

void VoiceTemplatesTab::layCards() {
    // As many columns of at most 520 px as fit, 12 px apart, each card 230 high.
    constexpr int gap = 12;
    constexpr int maxWidth = 520;
    constexpr int h = VoiceTemplateTile::cardHeight;
    const int width = std::max(200, scroll_->viewport()->width());
    const int columns = std::max(1, (width + gap) / (maxWidth + gap) + ((width + gap) % (maxWidth + gap) ? 1 : 0));
    const int cardWidth = std::min(maxWidth, (width - gap * (columns - 1)) / columns);
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const int r = int(i) / columns;
        const int c = int(i) % columns;
        cards_[i]->setGeometry(c * (cardWidth + gap), r * (h + gap), cardWidth, h);
    }
    const int rows = int((cards_.size() + columns - 1) / columns);
    grid_->setMinimumHeight(rows > 0 ? rows * (h + gap) - gap : 0);
}

void VoiceTemplatesTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layCards();
}

void VoiceTemplatesTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        new_->setText(l10n::tr(u"Новый шаблон", u"Yangi shablon"));
        empty_->setText(l10n::tr(u"Шаблонов нет", u"Shablonlar yo'q"));
        shown_.reset();
        render();
    }
}

void VoiceTemplatesTab::deleteTemplate(const VoiceTemplate& t) {
    spawn(voicePagesDelete(QPointer<VoiceTemplatesTab>(this), &container_, shopId_, t.id), this);
}

void VoiceTemplatesTab::openEditor(std::optional<VoiceTemplate> copyFrom, std::optional<VoiceTemplate> existing) {
    spawn(voicePagesRunEditor(QPointer<VoiceTemplatesTab>(this), &container_, shopId_, std::move(copyFrom),
                              std::move(existing)),
          this);
}

// ---- VoiceMailingsPage

VoiceMailingsPage::VoiceMailingsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"voiceMailingsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    title_ = plainLabel(u"largeTitle"_s, this);
    header->addWidget(title_);
    header->addStretch(1);
    refresh_ = iconButton(icons::refresh, u"voiceRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    header->addWidget(refresh_);
    settings_ = new AppButton(QString(), AppButton::Variant::Outlined, this);
    settings_->setObjectName(u"voiceSpeechSettings"_s);
    settings_->setIcon(glyphIcon(icons::settings, AppColors::primaryColor(), 18));
    connect(settings_, &QAbstractButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(QStringView(VoiceMailingsPaths::settings).toString()); });
    header->addWidget(settings_);
    newMailing_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    newMailing_->setObjectName(u"voiceNewMailing"_s);
    newMailing_->setIcon(glyphIcon(icons::send, Qt::white, 18));
    connect(newMailing_, &QAbstractButton::clicked, this,
            [this] { spawn(showCreateVoiceMailingDialog(this, container_, std::nullopt), this); });
    header->addWidget(newMailing_);
    column->addLayout(header);

    stats_ = new StatsRow({new StatTile(u"0"_s, QString(), AppColors::primaryColor(), icons::mic),
                           new StatTile(u"0"_s, QString(), voicePageGreen(), icons::check),
                           new StatTile(u"0"_s, QString(), mutedColor(), icons::schedule),
                           new StatTile(u"0"_s, QString(), AppColors::errorColor(), icons::error)},
                          this);
    column->addWidget(stats_);

    tabs_ = new PageTabBar(u"voiceTabs"_s, this);
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    column->addWidget(tabs_);
    tabSlot_ = new QVBoxLayout;
    tabSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(tabSlot_, 1);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int) { renderTab(); });

    subscriptions_ += container_.listen(voiceStatisticsProvider, [this] { renderStats(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { renderTab(); });
    retranslate();
    renderStats();
    renderTab();
}

VoiceMailingsPage::~VoiceMailingsPage() {
    // The tabs' subscriptions end before the page's members go.
    subscriptions_.clear();
    delete tab_;
    tab_ = nullptr;
}

std::optional<qint64> VoiceMailingsPage::shopId() const {
    return selectedShopId(container_.read(selectedShopProvider));
}

void VoiceMailingsPage::selectTab(int index) { tabs_->setCurrentIndex(index); }

void VoiceMailingsPage::refresh() {
    refreshVoiceMailings(container_);
    container_.invalidate(voiceTemplatesProvider);
}

void VoiceMailingsPage::retranslate() {
    title_->setText(l10n::tr(u"Голосовые рассылки", u"Ovozli jo'natmalar"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    settings_->setText(l10n::tr(u"Настройки голосовых звонков", u"Ovozli qo'ng'iroq sozlamalari"));
    newMailing_->setText(l10n::tr(u"Новая рассылка", u"Yangi jo'natma"));
    tabs_->setTabText(0, l10n::tr(u"Рассылки", u"Jo'natmalar"));
    tabs_->setTabText(1, l10n::tr(u"История", u"Tarix"));
    tabs_->setTabText(2, l10n::tr(u"Шаблоны", u"Shablonlar"));
    const QList<StatTile*>& tiles = stats_->tiles();
    tiles[0]->setLabel(l10n::tr(u"Всего звонков", u"Jami qo'ng'iroqlar"));
    tiles[1]->setLabel(l10n::tr(u"Выполнен", u"Bajarildi"));
    tiles[2]->setLabel(l10n::tr(u"Запланировано", u"Rejalashtirilgan"));
    tiles[3]->setLabel(l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz"));
}

void VoiceMailingsPage::renderStats() {
    const AsyncValue<VoiceMailingStatistics> v = container_.read(voiceStatisticsProvider);
    // Loading or failed: zeros, and no error.
    const VoiceMailingStatistics s = v.hasValue() ? v.value() : VoiceMailingStatistics{};
    const QList<StatTile*>& tiles = stats_->tiles();
    tiles[0]->setValue(QString::number(s.total));
    tiles[1]->setValue(QString::number(s.completed));
    tiles[2]->setValue(QString::number(s.scheduled));
    tiles[3]->setValue(QString::number(s.failed));
}

void VoiceMailingsPage::renderTab() {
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
            if (auto* m = qobject_cast<VoiceMailingsTab*>(tab_)) m->setShopId(*shop);
            if (auto* h = qobject_cast<VoiceHistoryTab*>(tab_)) h->setShopId(*shop);
            if (auto* t = qobject_cast<VoiceTemplatesTab*>(tab_)) t->setShopId(*shop);
            tabShop_ = shop;
        }
        return;
    }
    delete tab_;
    if (index == 0)
        tab_ = new VoiceMailingsTab(container_, *shop, this);
    else if (index == 1)
        tab_ = new VoiceHistoryTab(container_, *shop, this);
    else
        tab_ = new VoiceTemplatesTab(container_, *shop, this);
    tabIndex_ = index;
    tabShop_ = shop;
    tabSlot_->addWidget(tab_);
}

void VoiceMailingsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

}  // namespace mailings
