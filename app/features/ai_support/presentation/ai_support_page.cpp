/*
 * Builds the assistant's chat page and keeps it in step with the chat state in the container.
 * State changes arrive through one subscription, pass through onState and render, and reach
 * updateThread, which makes rows of the messages and decides where the view scrolls. In the other
 * direction the composer gathers text, an attachment and a voice id in members, and send hands
 * them to the notifier. Picking, uploading, transcribing and rating are coroutines that check
 * after each wait that the page still exists. The scroll position is held by a pin, applied again
 * whenever the scroll range changes.
 */
#include "features/ai_support/presentation/ai_support_page.h"

#include "core/config/telegram_bot.h"
#include "core/desktop/freed_memory.h"
#include "core/desktop/url_opener.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/uploads/file_pickers.h"
#include "features/ai_support/ai_support_texts.h"
#include "features/ai_support/presentation/ai_action_launcher.h"
#include "features/ai_support/presentation/ai_chat_bubble.h"
#include "features/ai_support/presentation/ai_support_bot_image.h"
#include "features/ai_support/presentation/ai_support_glyphs.h"
#include "features/ai_support/presentation/ai_typing_indicator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chat_input_field.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "shared/models/uuid_v4.h"

using namespace Qt::StringLiterals;

namespace ai_support {

// ---- rules ----

const QStringList AiSupportFileRules::documentExtensions{u"xlsx"_s, u"xls"_s, u"csv"_s, u"txt"_s, u"pdf"_s};
// Besides being accepted by check, these extensions decide in attach whether the composer shows a
// preview or a document icon.
const QStringList AiSupportFileRules::imageExtensions{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"heic"_s, u"heif"_s};

// Takes what follows the last dot, in lower case: "Report.Final.XLSX" gives "xlsx". A name without
// a dot, or ending in one, gives an empty string, which is in neither list, so check refuses it as
// an unsupported type.
QString AiSupportFileRules::extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1) return {};
    return name.mid(dot + 1).toLower();
}

bool AiSupportFileRules::isImageName(const QString& name) { return imageExtensions.contains(extensionOf(name)); }

// The type is judged before the size, so a huge file of an unknown type is reported as
// unsupported. A file of exactly maxBytes passes, and a size of zero or less counts as empty. No
// value means the file may be uploaded.
std::optional<AiSupportFileProblem> AiSupportFileRules::check(const QString& name, qint64 size) {
    const QString ext = extensionOf(name);
    if (!documentExtensions.contains(ext) && !imageExtensions.contains(ext))
        return AiSupportFileProblem::unsupportedType;
    if (size > maxBytes) return AiSupportFileProblem::tooLarge;
    if (size <= 0) return AiSupportFileProblem::empty;
    return std::nullopt;
}

// Kilobytes are rounded up: 1 byte and 1024 bytes both read "1 KB", 1025 bytes read "2 KB", and
// zero is raised to 1 KB. From 1'048'576 bytes on it shows megabytes, with one decimal below ten:
// 1'572'864 bytes read "1.5 MB" and 12'582'912 read "12 MB".
QString AiSupportFileRules::formatSize(qint64 bytes) {
    constexpr qint64 mb = 1'048'576;
    if (bytes < mb) return QString::number(std::max<qint64>(1, (bytes + 1023) / 1024)) + u" KB"_s;
    const double m = double(bytes) / double(mb);
    return (m < 10 ? QString::number(m, 'f', 1) : QString::number(m, 'f', 0)) + u" MB"_s;
}

// The interaction id is made here and not at sending, so a second press after a failed save, with
// no new answer in between, goes out under the same id.
AiSupportRating AiSupportRating::fresh(const AiSupportCompletion& c) {
    return {uuidV4(), c.ratingToken, c.userMessageId};
}

// The page takes its pickers from this provider instead of calling uploads itself, so the dialogs
// can be replaced without touching the page's code.
const Provider<AiSupportPickers> aiSupportPickersProvider([](Ref) {
    AiSupportPickers p;
    p.file = [](QWidget* parent, QStringList extensions) { return uploads::pickFile(parent, std::move(extensions)); };
    p.image = [](QWidget* parent) { return uploads::pickImages(parent, false); };
    p.audio = [](QWidget* parent) { return uploads::pickAudio(parent); };
    return p;
});

QUrl aiSupportTelegramUrl() { return QUrl(telegrambot::webHost() + u'/' + telegrambot::supportBotUsername()); }

namespace {

namespace txt {
// These texts are functions and not constants, so that retranslate can call them again and get the
// wording of the new language.
QString refresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
QString telegram() { return l10n::tr(u"Написать в Telegram", u"Telegram orqali yozish"); }
QString historyFailed() {
    return l10n::tr(u"Не удалось загрузить переписку. Попробуйте ещё раз.",
                    u"Yozishmalar yuklanmadi. Qaytadan urinib ko‘ring.");
}
QString tryAgain() { return l10n::tr(u"Попробуйте снова", u"Qaytadan urinib ko'ring"); }
QString serviceDown() {
    return l10n::tr(u"Сервис ИИ временно недоступен, попробуйте позже",
                    u"AI xizmati vaqtincha ishlamayapti, keyinroq urinib ko'ring");
}
QString emptyTitle() { return l10n::tr(u"Напишите свой вопрос", u"Savolingizni yozing"); }
QString emptySubtitle() {
    return l10n::tr(u"Отвечу на ваши вопросы о Bexlora.", u"Bexlora bo'yicha savollaringizga javob beraman.");
}
QString chipWhat() { return l10n::tr(u"Что такое Bexlora?", u"Bexlora nima?"); }
QString chipDebt() { return l10n::tr(u"Как записать долг?", u"Qarzni qanday yozaman?"); }
QString newMessages() { return l10n::tr(u"Новые сообщения", u"Yangi xabarlar"); }
QString hint() { return l10n::tr(u"Напишите свой вопрос...", u"Savolingizni yozing..."); }
QString attachFiles() { return l10n::tr(u"Excel, CSV, TXT или PDF", u"Excel, CSV, TXT yoki PDF"); }
QString attachImage() { return l10n::tr(u"Прикрепить изображение", u"Rasm biriktirish"); }
QString voice() {
    return l10n::tr(u"Текст из аудиофайла (m4a, mp3, wav, ogg)", u"Ovoz faylidan matn (m4a, mp3, wav, ogg)");
}
QString send() { return l10n::tr(u"Отправить", u"Yuborish"); }
QString remove() { return l10n::tr(u"Убрать", u"Olib tashlash"); }
QString rateLimited() {
    return l10n::tr(u"Слишком много запросов. Попробуйте через минуту.",
                    u"Juda ko'p so'rov yuborildi. Bir daqiqadan so'ng urinib ko'ring.");
}
QString failedAnswer() {
    return l10n::tr(u"Ответ не получен. Попробуйте снова.", u"Javob olinmadi. Qaytadan urinib ko'ring.");
}
// The limit is written out in both languages, so a change of maxQuestionLength has to be repeated
// here.
QString tooLong() { return l10n::tr(u"Вопрос не длиннее 1000 символов", u"Savol 1000 belgidan oshmasin"); }
QString unsupported() {
    return l10n::tr(u"Этот тип файла не поддерживается. Отправьте Excel, CSV, TXT, PDF или фото",
                    u"Bu turdagi fayl qo'llab-quvvatlanmaydi. Excel, CSV, TXT, PDF yoki rasm yuboring");
}
// The size is part of the wording too and has to follow AiSupportFileRules::maxBytes.
QString tooLarge() { return l10n::tr(u"Файл должен быть не больше 10 МБ", u"Fayl 10 MB dan katta bo'lmasligi kerak"); }
QString emptyFile() { return l10n::tr(u"Файл пустой", u"Fayl bo'sh"); }
QString fileFailed() {
    return l10n::tr(u"Файл не загрузился. Попробуйте ещё раз.", u"Fayl yuklanmadi. Qaytadan urinib ko'ring.");
}
QString imageFailed() {
    return l10n::tr(u"Не удалось загрузить изображение. Попробуйте снова.",
                    u"Rasm yuklanmadi. Qaytadan urinib ko'ring.");
}
QString voiceFailed() {
    return l10n::tr(u"Не удалось распознать голос. Попробуйте ещё раз.",
                    u"Ovozni matnga o'girib bo'lmadi. Qaytadan urinib ko'ring.");
}
QString rateQuestion() { return l10n::tr(u"Помог ли вам AI-помощник?", u"AI yordamchi sizga yordam berdimi?"); }
QString helped() { return l10n::tr(u"Помог", u"Yordam berdi"); }
QString notHelped() { return l10n::tr(u"Не помог", u"Yordam bermadi"); }
QString skip() { return l10n::tr(u"Пропустить", u"O‘tkazib yuborish"); }
QString thanks() { return l10n::tr(u"Спасибо!", u"Rahmat!"); }
QString rateFailed() {
    return l10n::tr(u"Не удалось сохранить оценку. Повторите попытку или пропустите.",
                    u"Bahoni saqlab bo‘lmadi. Qaytadan urinib ko‘ring yoki o‘tkazib yuboring.");
}
QString telegramFailed() {
    return l10n::tr(u"Не удалось открыть Telegram. Повторите попытку.",
                    u"Telegram ochilmadi. Qaytadan urinib ko‘ring.");
}
}  // namespace txt

constexpr char16_t sparkle = 0xe65f;
constexpr char16_t thumbUp = 0xe8dc;
constexpr char16_t thumbDown = 0xe8db;

QToolButton* glyphButton(char16_t glyph, const QString& name, int px, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(34, 34);
    // Without the icon font the button gets no text, and its tooltip and accessible name, set in
    // retranslate or render, tell what it does.
    if (theme::hasIconFont()) {
        b->setFont(theme::iconFont(px));
        b->setText(QString(QChar(glyph)));
    }
    return b;
}

QLabel* textLabel(int px, int weight, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(parent);
    // These labels also show file names. QLabel would otherwise guess the format and could render
    // a name that holds tags as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(theme::uiFont(px, QFont::Weight(weight)));
    l->setWordWrap(wrap);
    return l;
}

void setTextColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    // Both roles are set so that one helper serves labels, which paint with WindowText, and
    // buttons, which paint with ButtonText.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

void tint(QWidget* w, const QColor& c) {
    // A child widget does not paint its Window colour by itself, so without this the colour set
    // below would not show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

QFrame* line(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Plain);
    f->setForegroundRole(QPalette::Mid);
    return f;
}

}  // namespace

// ---- empty state ----

AiSupportEmptyState::AiSupportEmptyState(QWidget* parent) : QScrollArea(parent) {
    setObjectName(u"ai_support_empty"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(this);
    inner->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    column->addStretch(1);
    auto* badge = new QLabel(inner);
    badge->setFixedSize(56, 56);
    badge->setAlignment(Qt::AlignCenter);
    if (theme::hasIconFont()) {
        badge->setFont(theme::iconFont(28));
        badge->setText(QString(QChar(sparkle)));
    }
    // HexArgb keeps the alpha, which a plain name() would drop, leaving a solid disc. The radius
    // of 28 is half of the fixed 56 px side and makes the square a circle.
    badge->setStyleSheet(u"QLabel { border-radius: 28px; background: %1; color: %2; }"_s.arg(
        withAlpha(AppColors::primaryColor(), 0.12).name(QColor::HexArgb), AppColors::primaryColor().name()));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    title_ = textLabel(16, 600, inner);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    subtitle_ = textLabel(13, 400, inner, true);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(subtitle_);
    auto* chips = new QWidget(inner);
    auto* flow = new FlowLayout(chips, 8, 8);
    // The order matters: retranslate fills chips_[0] and chips_[1] by index, while the object
    // names are given here.
    for (int i = 0; i < 2; ++i) {
        auto* chip = new QPushButton(chips);
        chip->setObjectName(i == 0 ? u"ai_support_chip_what"_s : u"ai_support_chip_debt"_s);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            u"QPushButton { border: 1px solid %1; border-radius: 16px; padding: 6px 12px; color: %2; "
            u"background: transparent; } QPushButton:focus { border-width: 2px; }"_s.arg(
                withAlpha(AppColors::primaryColor(), 0.3).name(QColor::HexArgb), AppColors::primaryColor().name()));
        // The text is read at the click, so the question goes out in the language the chip shows
        // at that moment.
        connect(chip, &QPushButton::clicked, this, [this, chip] { emit ask(chip->text()); });
        flow->addWidget(chip);
        chips_ << chip;
    }
    column->addWidget(chips, 0, Qt::AlignHCenter);
    // The spare height is split one part above and two below, which puts the content somewhat over
    // the middle.
    column->addStretch(2);
    setWidget(inner);
    // Comes last because it writes to the title, the subtitle and both chips, which must exist by
    // now.
    retranslate();
}

void AiSupportEmptyState::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QScrollArea::changeEvent(event);
}

void AiSupportEmptyState::retranslate() {
    title_->setText(txt::emptyTitle());
    subtitle_->setText(txt::emptySubtitle());
    chips_[0]->setText(txt::chipWhat());
    chips_[1]->setText(txt::chipDebt());
}

// ---- thread view ----

AiThreadView::AiThreadView(AiThreadModel* model, QWidget* parent)
    : QListView(parent), model_(model), delegate_(new AiThreadDelegate(this)) {
    setObjectName(u"ai_support_thread"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-pixel scrolling makes the bar's value an offset in pixels. rowTop, applyPin and the
    // comparisons with followDistancePx depend on that; per-item scrolling would make them count
    // rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    // Row heights depend on the width, so the rows have to be laid out again when the view is
    // resized.
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not appear on hovering.
    setMouseTracking(true);
    setViewportMargins(0, 8, 0, 8);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(delegate_);
    setModel(model_);
    // The delegate keeps layouts between paints; when the model starts over they are dropped with
    // the rows they were made for.
    connect(model_, &QAbstractItemModel::modelReset, delegate_, &AiThreadDelegate::clear);
    addPaintedActionKeys(this, delegate_);
}

// visualRect counts from the viewport's top, so adding the scroll value gives the place within the
// whole content: a row seen at 40 px with the bar at 500 lies at 540. Setting the bar to that
// number brings the row to the top of the view.
int AiThreadView::rowTop(int row) const {
    return visualRect(model_->index(row, 0)).top() + verticalScrollBar()->value();
}

// The rects in the result count from the row's own top left corner, which is why the callers below
// translate them. The reference leads into what the delegate keeps, so do not hold it across a
// clear() of the delegate.
const AiBubbleLayout& AiThreadView::rowLayout(int row) const {
    const int window = this->window() ? this->window()->width() : viewport()->width();
    return delegate_->layoutFor(model_->entry(row), viewport()->width(), window);
}

// For a row without a retry button the rect is null and stays null, since moving it does not
// change its zero size.
QRect AiThreadView::retryRect(int row) const {
    return rowLayout(row).retry.translated(visualRect(model_->index(row, 0)).topLeft());
}

// An index past the row's last chip gives a null rect. Negative indexes are not expected.
QRect AiThreadView::chipRect(int row, int chip) const {
    const QList<QRect>& chips = rowLayout(row).chips;
    return chip < chips.size() ? chips[chip].translated(visualRect(model_->index(row, 0)).topLeft()) : QRect();
}

QRect AiThreadView::contentRect(int row) const {
    return rowLayout(row).content.translated(visualRect(model_->index(row, 0)).topLeft());
}

void AiThreadView::setActionsShown(bool shown) {
    // updateThread calls this on every pass, so an equal value must cost nothing. A real change
    // can alter the height of rows, and the delayed layout makes the view ask for their sizes
    // again.
    if (shown == delegate_->actionsShown()) return;
    delegate_->setActionsShown(shown);
    scheduleDelayedItemsLayout();
}

void AiThreadView::mouseMoveEvent(QMouseEvent* event) {
    // Only the pointer over a button shows it can be pressed.
    const QModelIndex index = indexAt(event->position().toPoint());
    bool hand = false;
    if (index.isValid()) {
        const AiBubbleLayout& l = rowLayout(index.row());
        // The pointer is moved into the row's own coordinates to match the layout's rects: at y
        // 250 over a row that starts at 200, the test is made at 50.
        const QPoint at = event->position().toPoint() - visualRect(index).topLeft();
        hand = (!l.retry.isNull() && l.retry.contains(at)) ||
               std::any_of(l.chips.begin(), l.chips.end(), [&](const QRect& r) { return r.contains(at); });
    }
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void AiThreadView::changeEvent(QEvent* event) {
    // Colours, fonts and wording are part of the kept layouts.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) {
        // Cleared before the layout is asked for, so that the new sizes are not taken from the old
        // layouts.
        delegate_->clear();
        scheduleDelayedItemsLayout();
    }
    QListView::changeEvent(event);
}

// ---- page ----

std::optional<int> AiSupportPage::firstUnreadIndex(const QList<ChatMessagePtr>& messages, int unread) {
    // Walks back from the newest message and counts those that are not the user's. For user,
    // reply, user, reply, reply and two unread it stops at index 3. When there are fewer replies
    // than unread it gives 0, so the divider stands above all that is loaded; an empty list gives
    // no value.
    if (unread <= 0) return std::nullopt;
    int counted = 0;
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages[i]->role == ChatRole::user) continue;
        if (++counted == unread) return int(i);
    }
    if (messages.isEmpty()) return std::nullopt;
    return 0;
}

// The parts are added to one column from top to bottom, and those that come and go are hidden when
// built. They keep their place in the column, and render or renderComposer only has to switch
// their visibility.
AiSupportPage::AiSupportPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"ai_support_page"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // header
    auto* header = new QWidget(this);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(14, 8, 6, 8);
    h->setSpacing(6);
    h->addWidget(new AiSupportBotImage(30, header));
    title_ = textLabel(16, 600, header);
    title_->setObjectName(u"ai_support_title"_s);
    // Ignored lets the title become narrower than its text, so a long title cannot force the panel
    // wider.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(title_, 1);
    refresh_ = glyphButton(icons::refresh, u"ai_support_refresh"_s, 20, header);
    connect(refresh_, &QToolButton::clicked, this, [this] { spawn(chat().refresh(), this); });
    h->addWidget(refresh_);
    telegram_ = glyphButton(icons::telegram, u"ai_support_telegram"_s, 20, header);
    setTextColor(telegram_, AppColors::telegram());
    connect(telegram_, &QToolButton::clicked, this, &AiSupportPage::openTelegram);
    h->addWidget(telegram_);
    close_ = glyphButton(icons::close, u"ai_support_panel_close"_s, 20, header);
    connect(close_, &QToolButton::clicked, this, &AiSupportPage::closeRequested);
    h->addWidget(close_);
    column->addWidget(header);
    column->addWidget(line(this));

    // history strip
    strip_ = new QWidget(this);
    strip_->setObjectName(u"ai_support_history_strip"_s);
    tint(strip_, withAlpha(AppColors::errorColor(), 0.08));
    auto* sh = new QHBoxLayout(strip_);
    sh->setContentsMargins(14, 6, 8, 6);
    stripText_ = textLabel(12, 400, strip_, true);
    stripText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sh->addWidget(stripText_, 1);
    stripRetry_ = new QPushButton(strip_);
    stripRetry_->setObjectName(u"ai_support_strip_retry"_s);
    stripRetry_->setFlat(true);
    stripRetry_->setCursor(Qt::PointingHandCursor);
    connect(stripRetry_, &QPushButton::clicked, this, [this] { spawn(chat().refresh(), this); });
    sh->addWidget(stripRetry_);
    strip_->hide();
    column->addWidget(strip_);

    // body
    body_ = new QStackedWidget(this);
    serviceDown_ = new QWidget(body_);
    serviceDown_->setObjectName(u"ai_support_service_down"_s);
    auto* sd = new QVBoxLayout(serviceDown_);
    sd->setContentsMargins(24, 16, 24, 16);
    sd->setSpacing(10);
    sd->addStretch(1);
    auto* cloud = new QLabel(serviceDown_);
    cloud->setAlignment(Qt::AlignCenter);
    if (theme::hasIconFont()) {
        cloud->setFont(theme::iconFont(48));
        cloud->setText(QString(QChar(icons::cloudOff)));
    }
    cloud->setForegroundRole(QPalette::PlaceholderText);
    sd->addWidget(cloud);
    serviceDownLabel_ = textLabel(16, 600, serviceDown_, true);
    serviceDownLabel_->setAlignment(Qt::AlignCenter);
    sd->addWidget(serviceDownLabel_);
    serviceDownRetry_ = new QPushButton(serviceDown_);
    serviceDownRetry_->setObjectName(u"ai_support_service_down_retry"_s);
    serviceDownRetry_->setCursor(Qt::PointingHandCursor);
    serviceDownRetry_->setProperty("variant", u"filled"_s);
    connect(serviceDownRetry_, &QPushButton::clicked, this, [this] { spawn(chat().refresh(), this); });
    sd->addWidget(serviceDownRetry_, 0, Qt::AlignHCenter);
    sd->addStretch(2);
    body_->addWidget(serviceDown_);
    auto* loadingPage = new QWidget(body_);
    auto* lp = new QVBoxLayout(loadingPage);
    loading_ = new Spinner(32, 3, {}, loadingPage);
    lp->addWidget(loading_, 0, Qt::AlignCenter);
    // This must stay the second page added: render selects it by index 1, while the other pages
    // are selected by their members.
    body_->addWidget(loadingPage);
    empty_ = new AiSupportEmptyState(body_);
    connect(empty_, &AiSupportEmptyState::ask, this, [this](const QString& q) { send(q); });
    body_->addWidget(empty_);
    model_ = new AiThreadModel(this);
    threadView_ = new AiThreadView(model_, body_);
    connect(threadView_->bubbles(), &AiThreadDelegate::retryRequested, this, &AiSupportPage::retry);
    connect(threadView_->bubbles(), &AiThreadDelegate::actionTriggered, this,
            [this](const AiChatAction& a) { spawn(AiActionLauncher::launch(this, container_, a), this); });
    body_->addWidget(threadView_);
    column->addWidget(body_, 1);
    QScrollBar* threadBar = threadView_->verticalScrollBar();
    // The range changes when the view lays its rows out, which can be after the model was filled.
    // A position set before that was limited by the old range, so the pin is applied again with
    // the new one.
    connect(threadBar, &QScrollBar::rangeChanged, this, [this] { applyPin(); });
    // Any move the page did not make is the user's: the view stays where he put it.
    connect(threadBar, &QScrollBar::valueChanged, this, [this, threadBar](int value) {
        // applyPin holds this flag up while it moves the bar, so its own moves do not take the pin
        // away.
        if (pinning_) return;
        pin_ = Pin::none;
        // At the top of the rows shown, the older messages join them (after this scroll).
        if (value <= threadBar->minimum() + followDistancePx && olderHidden_ > 0 && !olderQueued_) {
            // One drag to the top emits many values. The flag lets a single call be queued, and
            // showOlder lowers it, so that one arrival at the top adds one portion of rows.
            olderQueued_ = true;
            QMetaObject::invokeMethod(this, &AiSupportPage::showOlder, Qt::QueuedConnection);
        }
    });

    typing_ = new AiTypingIndicator(container.clock(), std::nullopt, this);
    typing_->hide();
    column->addWidget(typing_);

    // rating bar
    ratingBar_ = new QWidget(this);
    ratingBar_->setObjectName(u"ai_support_rating"_s);
    tint(ratingBar_, withAlpha(AppColors::primaryColor(), 0.06));
    auto* rb = new QHBoxLayout(ratingBar_);
    rb->setContentsMargins(14, 4, 6, 4);
    rb->setSpacing(4);
    ratingText_ = textLabel(13, 500, ratingBar_, true);
    ratingText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rb->addWidget(ratingText_, 1);
    ratingSpinner_ = new Spinner(16, 2, {}, ratingBar_);
    ratingSpinner_->hide();
    rb->addWidget(ratingSpinner_);
    rateUp_ = glyphButton(thumbUp, u"ai_support_rate_up"_s, 18, ratingBar_);
    connect(rateUp_, &QToolButton::clicked, this, [this] { spawn(rate(true), this); });
    rb->addWidget(rateUp_);
    rateDown_ = glyphButton(thumbDown, u"ai_support_rate_down"_s, 18, ratingBar_);
    connect(rateDown_, &QToolButton::clicked, this, [this] { spawn(rate(false), this); });
    rb->addWidget(rateDown_);
    skipRating_ = glyphButton(icons::close, u"ai_support_rate_skip"_s, 18, ratingBar_);
    connect(skipRating_, &QToolButton::clicked, this, &AiSupportPage::skipRating);
    rb->addWidget(skipRating_);
    ratingBar_->hide();
    column->addWidget(ratingBar_);

    column->addWidget(line(this));

    // composer
    auto* composer = new QWidget(this);
    auto* cv = new QVBoxLayout(composer);
    cv->setContentsMargins(10, 8, 10, 10);
    cv->setSpacing(6);
    attachmentRow_ = new QWidget(composer);
    attachmentRow_->setObjectName(u"ai_support_attachment"_s);
    auto* ar = new QHBoxLayout(attachmentRow_);
    ar->setContentsMargins(0, 0, 0, 0);
    ar->setSpacing(8);
    attachmentPreview_ = new QLabel(attachmentRow_);
    attachmentPreview_->setFixedSize(44, 44);
    attachmentPreview_->setAlignment(Qt::AlignCenter);
    ar->addWidget(attachmentPreview_);
    auto* aboutColumn = new QVBoxLayout;
    aboutColumn->setSpacing(2);
    attachmentName_ = textLabel(13, 500, attachmentRow_);
    attachmentName_->setObjectName(u"ai_support_attachment_name"_s);
    attachmentName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    aboutColumn->addWidget(attachmentName_);
    attachmentStatus_ = textLabel(12, 400, attachmentRow_);
    attachmentStatus_->setObjectName(u"ai_support_attachment_status"_s);
    attachmentStatus_->setForegroundRole(QPalette::PlaceholderText);
    aboutColumn->addWidget(attachmentStatus_);
    attachmentProgress_ = new QProgressBar(attachmentRow_);
    attachmentProgress_->setTextVisible(false);
    attachmentProgress_->setFixedHeight(4);
    attachmentProgress_->setRange(0, 0);
    aboutColumn->addWidget(attachmentProgress_);
    ar->addLayout(aboutColumn, 1);
    removeAttachment_ = glyphButton(icons::close, u"ai_support_attachment_remove"_s, 18, attachmentRow_);
    connect(removeAttachment_, &QToolButton::clicked, this, [this] {
        // This also works during an upload: the raised sequence number makes attach ignore the
        // answer when it comes.
        clearAttachment();
        renderComposer();
    });
    ar->addWidget(removeAttachment_);
    attachmentRow_->hide();
    cv->addWidget(attachmentRow_);
    rateLimit_ = textLabel(12, 400, composer, true);
    rateLimit_->setObjectName(u"ai_support_rate_limit"_s);
    setTextColor(rateLimit_, AppColors::errorColor());
    rateLimit_->hide();
    cv->addWidget(rateLimit_);
    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(4);
    attach_ = glyphButton(icons::image, u"ai_support_attach"_s, 20, composer);
    connect(attach_, &QToolButton::clicked, this, [this] { spawn(attach(), this); });
    inputRow->addWidget(attach_, 0, Qt::AlignBottom);
    voice_ = glyphButton(icons::mic, u"ai_support_voice"_s, 20, composer);
    connect(voice_, &QToolButton::clicked, this, [this] { spawn(voiceFile(), this); });
    inputRow->addWidget(voice_, 0, Qt::AlignBottom);
    voiceSpinner_ = new Spinner(18, 2, {}, composer);
    voiceSpinner_->hide();
    inputRow->addWidget(voiceSpinner_, 0, Qt::AlignBottom);
    QColor fill = palette().color(QPalette::AlternateBase);
    fill.setAlphaF(0.5);
    input_ = new ChatInputField(
        {.hint = txt::hint(), .maxLength = maxQuestionLength, .fillColor = fill, .autofocus = true}, composer);
    input_->setObjectName(u"ai_support_input"_s);
    connect(input_, &ChatInputField::sendRequested, this, [this] {
        // The send key does not go through the button, so the wait for a running question has to
        // be checked here; the button itself is disabled by renderComposer.
        if (!isSending_) send();
    });
    connect(input_, &ChatInputField::textChanged, this, [this] {
        // A voice id goes only with text that still holds its transcript.
        if (input_->text().isEmpty()) voiceId_.reset();
        renderComposer();
    });
    inputRow->addWidget(input_, 1);
    send_ = glyphButton(icons::send, u"ai_support_send"_s, 18, composer);
    send_->setStyleSheet(
        u"QToolButton { background: #7C4DFF; color: white; border-radius: 17px; } "
        u"QToolButton:disabled { background: rgba(124, 77, 255, 90); }"_s);
    connect(send_, &QToolButton::clicked, this, [this] { send(); });
    inputRow->addWidget(send_, 0, Qt::AlignBottom);
    cv->addLayout(inputRow);
    column->addWidget(composer);

    // start
    AiSupportNotifier& notifier = chat();
    // What was answered before the page opened counts as dealt with. lastCompletion_ keeps onState
    // from taking the old completion for a new one, and ratedThrough_ excludes the turns up to now
    // from rating. Both have to be set before listening starts.
    lastCompletion_ = notifier.lastCompletion;
    ratedThrough_ = notifier.turnCounter;
    // The count is taken here, ahead of the enterChat call below, so the divider is placed by the
    // number of replies that were unread at opening.
    unreadAtOpen_ = container.read(aiSupportUnreadProvider);
    subscriptions_ += container.listen(aiSupportProvider, [this](const AiSupportState&) { onState(); });
    enterTimer_ =
        container.clock().after(0, this, [this] { (void)container_.notifier(aiSupportUnreadProvider).enterChat(); });
    // From here on nearly all the widgets above are written to, so this has to stay after they are
    // built.
    retranslate();
    render(container.read(aiSupportProvider));
}

AiSupportPage::~AiSupportPage() {
    // The subscription ends first, so nothing that changes while the page is torn down can call
    // onState on it.
    subscriptions_.clear();
    container_.notifier(aiSupportUnreadProvider).leaveChat();
    // The thread of a long history and its laid out rows go with the page.
    freedmemory::releaseSoon();
}

void AiSupportPage::focusQuestion() { input_->edit()->setFocus(Qt::OtherFocusReason); }

AiSupportNotifier& AiSupportPage::chat() { return container_.notifier(aiSupportProvider); }

void AiSupportPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

QString AiSupportPage::serviceDownText() const { return txt::serviceDown(); }

// Runs at construction and on a language change. The strip's text and the attach button's tooltip
// are not set here because they depend on the state; the render call at the end sets them.
void AiSupportPage::retranslate() {
    title_->setText(ai_support_texts::title());
    refresh_->setToolTip(txt::refresh());
    refresh_->setAccessibleName(txt::refresh());
    telegram_->setToolTip(txt::telegram());
    telegram_->setAccessibleName(txt::telegram());
    close_->setToolTip(ai_support_texts::close());
    close_->setAccessibleName(ai_support_texts::close());
    stripRetry_->setText(txt::tryAgain());
    serviceDownLabel_->setText(serviceDownText());
    serviceDownRetry_->setText(txt::tryAgain());
    ratingText_->setText(txt::rateQuestion());
    rateUp_->setToolTip(txt::helped());
    rateUp_->setAccessibleName(txt::helped());
    rateDown_->setToolTip(txt::notHelped());
    rateDown_->setAccessibleName(txt::notHelped());
    skipRating_->setToolTip(txt::skip());
    skipRating_->setAccessibleName(txt::skip());
    removeAttachment_->setToolTip(txt::remove());
    removeAttachment_->setAccessibleName(txt::remove());
    rateLimit_->setText(txt::rateLimited());
    voice_->setToolTip(txt::voice());
    voice_->setAccessibleName(txt::voice());
    send_->setToolTip(txt::send());
    send_->setAccessibleName(txt::send());
    input_->setHint(txt::hint());
    if (model_->dividerRow() >= 0) model_->setEntries({});  // the divider's text: built again below
    render(container_.read(aiSupportProvider));
}

void AiSupportPage::onState() {
    const AiSupportState& s = container_.read(aiSupportProvider);
    // Rating: one bar covers a run of answered questions.
    const std::optional<AiSupportCompletion>& c = chat().lastCompletion;
    // The completion stays in the notifier while other parts of the state change, so onState meets
    // the same one many times. It counts as new only if the turn, the token or the message id
    // differs.
    const bool same = c && lastCompletion_ && c->turn == lastCompletion_->turn &&
                      c->ratingToken == lastCompletion_->ratingToken &&
                      c->userMessageId == lastCompletion_->userMessageId;
    if (c && !same) {
        lastCompletion_ = c;
        // ratedThrough_ is the last turn already rated or skipped. If it is 5, a completion of
        // turn 5 adds nothing, while turn 6 with a token starts a rating or joins the one pending.
        // An answer without a token cannot be rated and is passed over.
        if (ratedThrough_ < c->turn && c->ratingToken)
            pendingRating_ = pendingRating_ ? pendingRating_->withCompletion(*c) : AiSupportRating::fresh(*c);
    }
    render(s);
}

// Sets the widgets from the whole state, not from differences, so it may be run again at will.
// Besides state changes, the language change and the rating methods rely on that.
void AiSupportPage::render(const AiSupportState& s) {
    isSending_ = s.isSending;
    const bool noMessages = s.messages.isEmpty();
    refresh_->setEnabled(!s.isLoadingHistory);
    // With no messages and the service down, the body already shows that message with its own
    // retry button, so the strip would repeat it. Once there are messages, the strip is where the
    // failure is told.
    strip_->setVisible(s.historyFailed && !(s.serviceDown && noMessages));
    stripText_->setText(s.serviceDown ? serviceDownText() : txt::historyFailed());
    stripRetry_->setEnabled(!s.isLoadingHistory);
    serviceDownRetry_->setEnabled(!s.isLoadingHistory);
    // The order of the cases matters. While serviceDown is set and there are no messages, that
    // page stays through a reload, with its button disabled, instead of giving way to the spinner.
    // With at least one message the thread is shown, whatever has failed.
    if (s.serviceDown && noMessages)
        body_->setCurrentWidget(serviceDown_);
    else if (noMessages && s.isLoadingHistory)
        body_->setCurrentIndex(1);
    else if (noMessages)
        body_->setCurrentWidget(empty_);
    else
        body_->setCurrentWidget(threadView_);
    updateThread(s);

    const bool typing = s.isSending || s.awaitingReply.has_value();
    typing_->setVisible(typing);
    // A start time is passed only for an awaited reply. While a question is being sent there is
    // none, and sending wins when both hold.
    typing_->setSince(!s.isSending && s.awaitingReply ? std::optional<QDateTime>(s.awaitingReply->since)
                                                      : std::nullopt);
    // A pending rating is hidden while a question is being sent, not dropped: the bar returns
    // afterwards and may then cover one more answer.
    ratingBar_->setVisible(pendingRating_.has_value() && !s.isSending);
    rateLimit_->setVisible(s.isRateLimited);
    // The same capability decides in attach which picker opens, so the icon and the tooltip have
    // to follow it.
    attach_->setText(theme::hasIconFont() ? QString(QChar(s.capabilities.files ? icons::attachFile : icons::image))
                                          : QString());
    attach_->setToolTip(s.capabilities.files ? txt::attachFiles() : txt::attachImage());
    attach_->setAccessibleName(attach_->toolTip());
    renderComposer();
}

// Works from the members alone and changes none of the attachment's data. Whoever changes the
// attachment, the upload or the transcription has to call it afterwards.
void AiSupportPage::renderComposer() {
    // attach fills one of the two: the path for a picture, the name for another file. With neither
    // there is no attachment, and the row is hidden.
    const bool attached = imagePath_ || fileName_;
    attachmentRow_->setVisible(attached);
    if (attached) {
        attachmentName_->setText(fileName_ ? *fileName_ : QFileInfo(*imagePath_).fileName());
        if (imagePath_) {
            QImageReader reader(*imagePath_);
            // The size is asked for before decoding, so a large photo can be read already reduced:
            // 4000 by 3000 comes out as 120 by 90. If the size is unknown, the picture is read as
            // it is.
            const QSize size = reader.size();
            if (size.isValid() && size.width() > 120)
                reader.setScaledSize(QSize(120, size.height() * 120 / size.width()));
            const QImage image = reader.read();
            if (!image.isNull())
                attachmentPreview_->setPixmap(
                    QPixmap::fromImage(image).scaled(44, 44, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            else
                attachmentPreview_->setText(theme::hasIconFont() ? QString(QChar(icons::document)) : QString());
        } else {
            attachmentPreview_->setPixmap({});
            attachmentPreview_->setFont(theme::iconFont(32));
            attachmentPreview_->setText(theme::hasIconFont() ? QString(QChar(icons::document)) : QString());
        }
        if (uploading_) {
            // Progress is a share of one, so 0.426 shows as 43 percent, and no value counts as 0.
            const int percent = int(std::lround(uploadProgress_.value_or(0) * 100));
            attachmentStatus_->setText(ai_support_texts::fileUploading(percent));
            attachmentProgress_->setVisible(true);
            if (uploadProgress_.value_or(0) > 0) {
                attachmentProgress_->setRange(0, 100);
                attachmentProgress_->setValue(percent);
            } else {
                // A range from 0 to 0 turns the bar into Qt's busy indicator, shown until the
                // first progress above zero arrives.
                attachmentProgress_->setRange(0, 0);
            }
        } else {
            attachmentStatus_->setText(fileSize_ ? AiSupportFileRules::formatSize(*fileSize_) : QString());
            attachmentProgress_->setVisible(false);
        }
    }
    attach_->setEnabled(!uploading_);
    // The spinner takes the button's place, so a second transcription cannot be started from it
    // while one is running.
    voice_->setVisible(!transcribing_);
    voiceSpinner_->setVisible(transcribing_);
    // The text is trimmed as in send, so blanks alone do not enable the button. An attachment
    // without a question is not enough either.
    send_->setEnabled(!input_->text().trimmed().isEmpty() && !isSending_ && !uploading_);
}

void AiSupportPage::updateThread(const AiSupportState& s) {
    // QList shares its data between copies, so an unchanged list is recognised by its address and
    // size without comparing messages, which matters for a long history. The address is kept for
    // comparing only and must not be read through, as that list may be gone.
    const void* list = s.messages.constData();
    const bool changed = list != lastMessages_ || s.messages.size() != lastCount_;
    // The divider is placed once, at the first arrival, above the unread replies.
    if (!dividerPlaced_ && !s.messages.isEmpty()) {
        // Set even when nothing was unread, so replies that arrive while the page is open do not
        // get a divider later.
        dividerPlaced_ = true;
        if (const std::optional<int> i = firstUnreadIndex(s.messages, unreadAtOpen_)) {
            dividerBefore_ = s.messages[*i];
            dividerBeforeId_ = dividerBefore_->id;
        }
    }
    // The id is used when there is one, so the divider keeps its place if a reload brings new
    // objects for the same messages. A message without an id can only be recognised by its
    // pointer.
    const auto isDividerMessage = [this](const ChatMessagePtr& m) {
        return (dividerBeforeId_ && m->id == dividerBeforeId_) || (!dividerBeforeId_ && m == dividerBefore_);
    };
    // Only the newest messages are rows, and the divider's message with all below it. A few
    // new ones at the end keep the rows above them.
    if (changed && lastCount_ >= 0 && s.messages.size() > lastCount_ && s.messages.size() - lastCount_ <= threadWindow)
        shownMessages_ += s.messages.size() - lastCount_;
    // Growing the window together with the list keeps the first row in place: with 200 of 1000
    // messages shown and 2 new ones, 202 of 1002 are shown and the first stays at 800. A jump
    // larger than threadWindow, such as a long history arriving at once, leaves the window as it
    // was.
    qsizetype first = std::max<qsizetype>(0, s.messages.size() - shownMessages_);
    if (dividerBefore_)
        for (qsizetype i = first - 1; i >= 0; --i)
            if (isDividerMessage(s.messages[i])) {
                // The window is widened as far back as the divider's message: if the rows would
                // start at 800 and that message is at 650, they start at 650.
                first = i;
                break;
            }
    // The index of the first row is also the number of messages left out above it, which the
    // scroll handler and showOlder test.
    olderHidden_ = first;
    QList<AiThreadEntry> entries;
    entries.reserve(s.messages.size() - first + 1);
    bool below = false;
    for (qsizetype i = first; i < s.messages.size(); ++i) {
        const ChatMessagePtr& m = s.messages[i];
        const bool here = isDividerMessage(m);
        if (dividerBefore_ && here && !below) {
            // An entry without a message is the divider row. It goes in once, right before its
            // message, and the replies from there on are marked as standing below it.
            entries.push_back({nullptr, false});
            below = true;
        }
        entries.push_back({m, below && m->role != ChatRole::user});
    }
    QString dividerText = txt::newMessages();
    // The number is added from two upwards: three unread replies give "Yangi xabarlar (3)", a
    // single one just the words.
    if (unreadAtOpen_ > 1) dividerText += u" ("_s + QString::number(unreadAtOpen_) + u')';
    // The divider's text and the visibility of actions are settled before the rows are set,
    // because both take part in how rows are measured.
    threadView_->bubbles()->setDividerText(dividerText);
    const bool actions = s.capabilities.actions || s.capabilities.files;
    threadView_->setActionsShown(actions);
    model_->setEntries(std::move(entries));
    // The entries are set even for an unchanged list, since showOlder comes with the same messages
    // and a wider window. What follows is for new content, and stopping here leaves the pin of
    // showOlder alone.
    if (!changed) return;
    lastMessages_ = list;
    lastCount_ = s.messages.size();

    // Scrolling: the first arrival after opening with unread replies stays at the divider.
    if (!s.messages.isEmpty() && !openScrollDone_ && unreadAtOpen_ > 0) {
        openScrollDone_ = true;
        // From now on later arrivals are followed only when the view is near the end; without this
        // they would fall to the last case below, which does nothing when there were unread
        // replies.
        scrolledOnce_ = true;
        pin_ = Pin::divider;
        applyPin();
        return;
    }
    if (s.messages.isEmpty()) return;
    // A view pinned to the end stays there. One that was placed before and then moved by the user
    // follows new messages only if it is closer than followDistancePx to the end, so nobody
    // reading older messages is pulled away. The last case is the first arrival with nothing
    // unread, which starts at the end.
    if (pin_ == Pin::bottom) {
        applyPin();
    } else if (scrolledOnce_) {
        QScrollBar* bar = threadView_->verticalScrollBar();
        if (bar->maximum() - bar->value() < followDistancePx) scrollToBottom();
    } else if (unreadAtOpen_ == 0) {
        scrollToBottom();
    }
}

// Adds one more portion of older messages above the rows while the user keeps looking at the same
// ones. It runs from the event queue, so the state is read afresh and there may be nothing left to
// add.
void AiSupportPage::showOlder() {
    // Lowered before the early return, or the next scroll to the top could not queue another call.
    olderQueued_ = false;
    if (olderHidden_ <= 0) return;
    QScrollBar* bar = threadView_->verticalScrollBar();
    shownMessages_ += threadWindow;
    // The pin and its distance are set before the rows change, because a range change during
    // updateThread already calls applyPin. The distance is measured from the end, as rows joining
    // above do not alter it: at value 0 of 5000 it is 5000, and when the maximum grows to 12000
    // the value becomes 7000, the same row as before.
    pin_ = Pin::fromEnd;
    pinFromEnd_ = bar->maximum() - bar->value();
    updateThread(container_.read(aiSupportProvider));
    applyPin();
}

// Sets a pin and does not just move the bar, so the view stays at the end through later layouts
// until the user scrolls.
void AiSupportPage::scrollToBottom() {
    pin_ = Pin::bottom;
    scrolledOnce_ = true;
    applyPin();
}

// The view holds its place (the divider at the top, or the end) as the rows are laid out and
// grow, until the user scrolls it himself.
void AiSupportPage::applyPin() {
    QScrollBar* bar = threadView_->verticalScrollBar();
    // setValue emits valueChanged during the call, and the handler would take the move for the
    // user's and drop the pin. The rollback restores the earlier value, so a nested call does not
    // lower the flag for the outer one.
    const QScopedValueRollback<bool> guard(pinning_, true);
    if (pin_ == Pin::divider) {
        // Without a divider row the view stays where it is. The bar limits the value to its
        // maximum, so a divider with little below it ends up lower than the top.
        if (const int row = model_->dividerRow(); row >= 0) bar->setValue(threadView_->rowTop(row));
    } else if (pin_ == Pin::bottom) {
        bar->setValue(bar->maximum());
    } else if (pin_ == Pin::fromEnd) {
        // With a distance larger than the present maximum the value is held at the bar's minimum
        // until the range has grown.
        bar->setValue(bar->maximum() - pinFromEnd_);
    }
}

void AiSupportPage::retry(const ChatMessagePtr& m) {
    // Only a failed message that kept its question can be asked again; for others the call has no
    // effect.
    if (!m->failed || !m->retryText) return;
    AiSupportNotifier::AskInput in;
    in.message = *m->retryText;
    // The wording for a failure travels with the question, so it is in the language of the moment
    // of asking.
    in.failedText = txt::failedAnswer();
    in.throttledText = txt::rateLimited();
    // The ids come from the message and not from the composer. The attachment is not uploaded
    // again, and one being prepared for the next question is left alone.
    in.fileId = m->retryFileId;
    in.imageId = m->retryImageId;
    in.attachmentName = m->attachmentName;
    in.imagePath = m->imagePath;
    spawn(chat().retry(m, std::move(in)), this);
    scrollToBottom();
}

qint64 AiSupportPage::shopId() const {
    // The shop selected in the running app comes first, and the one in local storage is used when
    // none is selected there.
    if (const std::optional<qint64> id = selectedShopId(container_.read(selectedShopProvider))) return *id;
    return container_.read(localStorageProvider).getSelectedShopId();
}

// A suggested question comes in as text, a typed one is read from the input. Both take along the
// attachment and the voice id, and both leave the composer empty. During an upload nothing is
// sent, because the attachment has no id yet.
void AiSupportPage::send(std::optional<QString> text) {
    if (uploading_) return;
    const QString question = (text ? *text : input_->text()).trimmed();
    if (question.isEmpty()) return;
    // A transcript can exceed the limit, as it is put in past the input's own check. The input is
    // kept so that the user can shorten it. size() counts UTF-16 units, so many emoji count as
    // two.
    if (question.size() > maxQuestionLength) {
        showError(this, txt::tooLong());
        return;
    }
    AiSupportNotifier::AskInput in;
    in.message = question;
    in.failedText = txt::failedAnswer();
    in.throttledText = txt::rateLimited();
    in.fileId = fileId_;
    in.imageId = imageId_;
    in.attachmentName = fileName_;
    in.imagePath = imagePath_;
    in.voiceId = voiceId_;
    // The request holds its own copies by now, so the composer can be emptied. Clearing before the
    // copies were made would send the question without its attachment.
    voiceId_.reset();
    clearAttachment();
    input_->clear();
    // Pinned ahead of the question, which reaches the thread through the state: its row is then
    // followed to the end even if the user had scrolled up.
    scrollToBottom();
    renderComposer();
    spawn(chat().ask(std::move(in)), this);
}

void AiSupportPage::clearAttachment() {
    // Raising the number disowns a running upload, whose progress and answer compare it with their
    // own and then do nothing. That is why uploading_ has to be lowered here: attach returns
    // without doing it. The callers redraw the composer.
    ++attachSeq_;
    uploading_ = false;
    uploadProgress_.reset();
    imageId_.reset();
    fileId_.reset();
    imagePath_.reset();
    fileName_.reset();
    fileSize_.reset();
}

// Picks a file, uploads it at once and keeps the returned id for the next send. At each wait the
// page may be closed, and during the upload the attachment may be removed, so both are checked
// before a member is touched again.
QCoro::Task<void> AiSupportPage::attach() {
    QPointer<AiSupportPage> self(this);
    // Read once and kept: the picker, the check, the upload call and the error text have to agree,
    // even if the capabilities change while the dialog is open.
    const bool fileMode = container_.read(aiSupportProvider).capabilities.files;
    const AiSupportPickers pickers = container_.read(aiSupportPickersProvider);
    std::optional<QString> path;
    if (fileMode) {
        QCoro::Task<std::optional<QString>> picking =
            pickers.file(this, AiSupportFileRules::documentExtensions + AiSupportFileRules::imageExtensions);
        path = co_await std::move(picking);
    } else {
        QCoro::Task<QStringList> picking = pickers.image(this);
        const QStringList paths = co_await std::move(picking);
        // Several pictures may come back, but a question carries one, so the first is taken.
        if (!paths.isEmpty()) path = paths.first();
    }
    // With nothing chosen the earlier attachment stays as it was, since no member has changed yet.
    // The same holds for a file refused below.
    if (!path || !self) co_return;
    const QString name = QFileInfo(*path).fileName();
    const qint64 size = QFileInfo(*path).size();
    if (fileMode) {
        if (const std::optional<AiSupportFileProblem> problem = AiSupportFileRules::check(name, size)) {
            showError(this, *problem == AiSupportFileProblem::unsupportedType ? txt::unsupported()
                            : *problem == AiSupportFileProblem::tooLarge      ? txt::tooLarge()
                                                                              : txt::emptyFile());
            co_return;
        }
    }
    // The number of this upload. If it is 4 and the attachment is removed, the member becomes 5,
    // and the progress and answer of number 4 are dropped.
    const int seq = ++attachSeq_;
    const bool image = AiSupportFileRules::isImageName(name);
    uploading_ = true;
    uploadProgress_ = 0;
    imageId_.reset();
    fileId_.reset();
    imagePath_ = image ? std::optional<QString>(*path) : std::nullopt;
    fileName_ = image ? std::nullopt : std::optional<QString>(name);
    fileSize_ = size;
    renderComposer();
    const QString failure = fileMode ? txt::fileFailed() : txt::imageFailed();
    // The callback holds a guarded pointer and not the page itself, since progress can still be
    // reported after the page has closed.
    AiProgress progress = [self, seq](double sent) {
        if (!self || self->attachSeq_ != seq) return;
        self->uploadProgress_ = sent;
        self->renderComposer();
    };
    AiSupportRepository& repo = container_.read(aiSupportRepositoryProvider);
    if (fileMode) {
        QCoro::Task<ApiResult<AiSupportUploadedFile>> uploading = repo.uploadFile(progress, *path, shopId());
        const ApiResult<AiSupportUploadedFile> r = co_await std::move(uploading);
        // Nothing is tidied here on purpose: a raised number means clearAttachment or a newer
        // upload has already set the members.
        if (!self || attachSeq_ != seq) co_return;
        if (r.isSuccess()) {
            uploading_ = false;
            fileId_ = r.data().fileId;
            // The name in the answer replaces the local one. A picture keeps fileName_ empty, so
            // the composer goes on naming it by its path.
            if (!image) fileName_ = r.data().name;
        } else {
            clearAttachment();
            // For a status from 400 to 499 the answer's own message is shown, as with 422. A 500,
            // or a failure without a status, which counts as 0 here, gets the general text.
            const int status = r.failure().statusCode.value_or(0);
            showError(this, status >= 400 && status <= 499 ? r.failure().message : failure);
        }
    } else {
        QCoro::Task<ApiResult<qint64>> uploading = repo.uploadImage(progress, *path, shopId());
        const ApiResult<qint64> r = co_await std::move(uploading);
        if (!self || attachSeq_ != seq) co_return;
        if (r.isSuccess()) {
            uploading_ = false;
            imageId_ = r.data();
        } else {
            clearAttachment();
            showError(this, failure);
        }
    }
    renderComposer();
}

// Turns a chosen audio file into text in the input and leaves the sending to the user, who can
// correct it first.
QCoro::Task<void> AiSupportPage::voiceFile() {
    QPointer<AiSupportPage> self(this);
    const AiSupportPickers pickers = container_.read(aiSupportPickersProvider);
    QCoro::Task<std::optional<QString>> picking = pickers.audio(this);
    const std::optional<QString> path = co_await std::move(picking);
    if (!path || !self) co_return;
    transcribing_ = true;
    renderComposer();
    QCoro::Task<ApiResult<AiTranscript>> transcribing =
        container_.read(aiSupportRepositoryProvider).transcribe(container_.read(localStorageProvider).getLang(), *path);
    const ApiResult<AiTranscript> r = co_await std::move(transcribing);
    if (!self) co_return;
    transcribing_ = false;
    if (r.isSuccess()) {
        // The transcript is joined to what is already typed, with one space between: "Salom" and
        // "qarz" give "Salom qarz". This is read after the wait, so words typed meanwhile are
        // kept.
        const QString current = input_->text().trimmed();
        // Typing stops at the limit, a transcript does not: the send then refuses the length.
        input_->edit()->setPlainText(current.isEmpty() ? r.data().text : current + u' ' + r.data().text);
        input_->edit()->moveCursor(QTextCursor::End);
        // Set after the text, because the textChanged handler drops the id whenever it finds the
        // input empty.
        voiceId_ = r.data().voiceId;
        input_->edit()->setFocus();
    } else {
        showError(this, txt::voiceFailed());
    }
    renderComposer();
}

QCoro::Task<void> AiSupportPage::rate(bool helpful) {
    QPointer<AiSupportPage> self(this);
    if (!pendingRating_ || !pendingRating_->ratingToken || ratingBusy_) {
        pendingRating_.reset();
        render(container_.read(aiSupportProvider));
        co_return;
    }
    ratingBusy_ = true;
    rateUp_->setEnabled(false);
    rateDown_->setEnabled(false);
    ratingSpinner_->show();
    // A copy is sent, because pendingRating_ can change during the wait: a new answer may join it,
    // and skipping clears it.
    const AiSupportRating rating = *pendingRating_;
    QCoro::Task<ApiResult<bool>> rating_ =
        container_.read(aiSupportRepositoryProvider)
            .rate(rating.interactionId, *rating.ratingToken, helpful, rating.firstUserMessageId);
    const ApiResult<bool> r = co_await std::move(rating_);
    if (!self) co_return;
    ratingBusy_ = false;
    rateUp_->setEnabled(true);
    rateDown_->setEnabled(true);
    ratingSpinner_->hide();
    if (r.isSuccess()) {
        // The counter is read after the wait, so turns completed while the rating was being saved
        // are covered as well and do not bring the bar back.
        ratedThrough_ = chat().turnCounter;
        pendingRating_.reset();
        showSuccess(this, txt::thanks());
    } else {
        // pendingRating_ is left as it is, so the bar stays and the user can press again or skip.
        showError(this, txt::rateFailed());
    }
    render(container_.read(aiSupportProvider));
}

void AiSupportPage::skipRating() {
    // Marks the turns so far as dealt with, without asking the service: with the counter at 7, a
    // completion of turn 8 can bring the bar back, one of turn 7 cannot.
    ratedThrough_ = chat().turnCounter;
    pendingRating_.reset();
    render(container_.read(aiSupportProvider));
}

void AiSupportPage::openTelegram() {
    const UrlOpener& opener = container_.read(urlOpenerProvider);
    // An opener that is not set counts as a failure, like one that returns false, so the user gets
    // the message in both cases.
    const bool opened = opener && opener(aiSupportTelegramUrl());
    if (!opened) showError(this, txt::telegramFailed());
}

}  // namespace ai_support
