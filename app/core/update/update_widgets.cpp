/*
 * Shows the state of the update service in three places: a compact pill, a settings card and a
 * layer that blocks the shell while the running version is below the required minimum. Each of
 * them listens to updateServiceProvider and calls its render() at construction and on
 * notifications; render() works from a freshly read UpdateState, so the widgets keep no copy that
 * could go stale. Clicks go back to the service as check(true) or installAndRestart(). The pill
 * and the card ask through confirmInstallUpdate before installing, while the blocking layer
 * installs at once.
 */
#include "core/update/update_widgets.h"

#include "shared/widgets/labels.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/update/update_service.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

// Rounds to the nearest whole percent, so 0.426 gives 43, and 0.996 already gives 100 before the
// download has ended.
int update::percentOf(double progress) { return static_cast<int>(std::lround(progress * 100.0)); }

QString update::installByHandText(const QString& version) {
    return l10n::isRussian()
               ? u"Доступна версия "_s + version +
                     u". Здесь программа не обновляется сама: установите новую версию так же, как устанавливали "
                     u"эту (пакетом или из архива)."_s
               : version +
                     u" versiyasi mavjud. Bu tizimda dastur o'zini o'zi yangilamaydi: yangi versiyani "
                     u"joriysini qanday o'rnatgan bo'lsangiz, shunday o'rnating (paket yoki arxivdan)."_s;
}

namespace {

QString versionOf(const UpdateState& s) { return s.manifest ? s.manifest->version : QString(); }

// The phase alone is not enough; the path must be present as well. The settings card and the
// mandatory gate both decide by this whether to offer the install.
bool hasReadyInstaller(const UpdateState& s) { return s.phase == UpdatePhase::ready && s.installerPath.has_value(); }

void setRole(QLabel* label, const char* role) {
    // Qt does not re-evaluate style sheet rules when a dynamic property changes, hence the
    // repolish below. Leaving early for an unchanged role spares that work, as render() comes here
    // on every state change.
    if (label->property("role").toString() == QLatin1String(role)) return;
    label->setProperty("role", QString::fromLatin1(role));
    repolish(label);
}

// Starts the dialog without waiting for its answer. The context widget is used only before the
// first co_await, but the container is used again after the answer and so must outlive the dialog.
void startInstall(QWidget* context, ProviderContainer* container) { spawn(confirmInstallUpdate(context, container)); }

}  // namespace

// ---- ProgressRing ----

ProgressRing::ProgressRing(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
    setFixedSize(diameter, diameter);
}

void ProgressRing::setValue(double value) {
    // The value is limited first, so the comparison below works on what is really drawn: going
    // from 1.0 to 1.3 stays at 1.0 and causes no repaint.
    value = std::clamp(value, 0.0, 1.0);
    if (value == value_) return;
    value_ = value;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 2.5;
    // A pen is centred on its path, so the circle is drawn half a stroke inside the edge;
    // otherwise the outer half of the line would be cut off. A diameter of 18 loses 1.25 on each
    // side, which leaves a circle of 15.5.
    const QRectF r = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor track = AppColors::primaryColor();
    track.setAlphaF(0.2);
    p.setPen(QPen(track, stroke));
    p.drawEllipse(r);
    p.setPen(QPen(AppColors::primaryColor(), stroke, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock: 90 * 16
    // starts at the top, and the negative span runs clockwise. A value of 0.25 gives -1440, a
    // quarter turn.
    p.drawArc(r, 90 * 16, -static_cast<int>(std::lround(value_ * 360 * 16)));
}

// ---- UpdatePill ----

UpdatePill::UpdatePill(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    progressRow_ = new QWidget(this);
    auto* progress = new QHBoxLayout(progressRow_);
    progress->setContentsMargins(8, 0, 8, 0);
    progress->setSpacing(8);
    ring_ = new ProgressRing(18, progressRow_);
    ringSpinner_ = new Spinner(18, 2.5, {}, progressRow_);
    progressLabel_ = plainLabel({}, progressRow_);
    progressLabel_->setProperty("role", u"secondary"_s);
    progress->addWidget(ring_);
    progress->addWidget(ringSpinner_);
    progress->addWidget(progressLabel_);
    row->addWidget(progressRow_);

    button_ = new AppButton(AppButton::Variant::Filled, this);
    button_->setFixedHeight(36);
    button_->setProperty("role", u"compactButton"_s);
    buttonSpinner_ = new Spinner(
        16, 2, [] { return QColor(Qt::white); }, button_);
    // The spinner lies on the button outside any layout, so it is placed by hand: (36 - 16) / 2 =
    // 10 centres it vertically. render() works this out again from the actual heights.
    buttonSpinner_->move(16, 10);
    buttonSpinner_->hide();
    connect(button_, &QPushButton::clicked, this, [this] { startInstall(this, &container_); });
    row->addWidget(button_);

    available_ = plainLabel(u"secondary"_s, this);
    available_->setObjectName(u"updateAvailable"_s);
    available_->setContentsMargins(8, 0, 8, 0);
    row->addWidget(available_);

    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Listening starts after the child widgets exist, because render() uses them without null
    // checks. The direct call that follows draws the current state without waiting for a change.
    subs_ += container_.listen(updateServiceProvider, [this] { render(); });
    render();
}

UpdatePill::~UpdatePill() = default;

void UpdatePill::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

// Shows at most one of three parts, chosen by phase: the progress row, the install button or the
// note about installing by hand. In idle, checking, upToDate and error all three are hidden, and
// so is the pill itself.
void UpdatePill::render() {
    const UpdateState s = container_.read(updateServiceProvider);
    const bool downloading = s.phase == UpdatePhase::downloading;
    const bool installable = s.phase == UpdatePhase::ready || s.phase == UpdatePhase::installing;
    const QString v = versionOf(s);

    progressRow_->setVisible(downloading);
    if (downloading) {
        // Progress 0 is taken as not known yet: the spinner turns in place of the ring while the
        // label reads 0%. At 0.42 the ring takes over and the label ends in 42%.
        const bool known = s.progress > 0;
        ring_->setValue(s.progress);
        ring_->setVisible(known);
        ringSpinner_->setVisible(!known);
        progressLabel_->setText(u"v"_s + v + u"  "_s + QString::number(update::percentOf(s.progress)) + u"%"_s);
        progressRow_->setToolTip(l10n::tr(u"Загружается новая версия", u"Yangi versiya yuklanmoqda"));
    }

    button_->setVisible(installable);
    if (installable) {
        const bool installing = s.phase == UpdatePhase::installing;
        button_->setText(l10n::tr(u"Обновить (v", u"Yangilash (v") + v +
                         l10n::tr(u") — перезапустить", u") — qayta ishga tushirish"));
        // While installing the spinner stands where the icon was; the label keeps its place.
        button_->setIcon(installing ? glyphIcon(u' ', Qt::transparent, 18)
                                    : glyphIcon(update::updateGlyph, Qt::white, 18));
        buttonSpinner_->setVisible(installing);
        buttonSpinner_->move(16, (button_->height() - buttonSpinner_->height()) / 2);
        button_->setEnabled(!installing);
    }
    const bool byHand = s.phase == UpdatePhase::available;
    available_->setVisible(byHand);
    if (byHand) {
        available_->setText(l10n::isRussian() ? u"Доступна v"_s + v + u" — установите вручную"_s
                                              : u"v"_s + v + u" mavjud — qo'lda o'rnating"_s);
        available_->setToolTip(update::installByHandText(v));
    }
    setVisible(downloading || installable || byHand);
    progressLabel_->updateGeometry();
    updateGeometry();
    // Without a parent layout nothing would act on updateGeometry(), so the pill resizes itself to
    // its new content.
    if (!parentWidget() || !parentWidget()->layout()) adjustSize();
}

// ---- UpdateSettingsCard ----

UpdateSettingsCard::UpdateSettingsCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    card->setObjectName(u"updateCard"_s);
    outer->addWidget(card);

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    card->body()->addLayout(row);
    auto* icon = new IconWidget(
        update::updateGlyph, 28, [] { return AppColors::primaryColor(); }, card);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setSpacing(4);
    title_ = plainLabel({}, card);
    title_->setFont(theme::uiFont(15, QFont::DemiBold));
    title_->setText(u"Bexlora Desktop "_s + QString::fromLatin1(update::runningVersionText));
    status_ = plainLabel({}, card);
    status_->setWordWrap(true);
    lastChecked_ = plainLabel({}, card);
    lastChecked_->setProperty("role", u"caption"_s);
    column->addWidget(title_);
    column->addWidget(status_);
    column->addWidget(lastChecked_);
    row->addLayout(column, 1);

    button_ = new AppButton(AppButton::Variant::Outlined, card);
    // The state is read at the click, not captured earlier. The test is the one render() uses for
    // the label, so a button that offers the install opens the dialog, and in other states the
    // click asks the service for a check.
    connect(button_, &QPushButton::clicked, this, [this] {
        const UpdateState s = container_.read(updateServiceProvider);
        if (hasReadyInstaller(s))
            startInstall(this, &container_);
        else
            spawn(container_.notifier(updateServiceProvider).check(true));
    });
    row->addWidget(button_, 0, Qt::AlignVCenter);

    subs_ += container_.listen(updateServiceProvider, [this] { render(); });
    render();
}

UpdateSettingsCard::~UpdateSettingsCard() = default;

void UpdateSettingsCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The error colour is read anew after a theme change.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange) render();
}

void UpdateSettingsCard::render() {
    const UpdateState s = container_.read(updateServiceProvider);
    const QString v = versionOf(s);
    const QString p = QString::number(update::percentOf(s.progress));
    QString status;
    switch (s.phase) {
    // The status stays empty here, which hides its label below, so an idle card has no blank line
    // under the title.
    case UpdatePhase::idle: break;
    case UpdatePhase::checking: status = l10n::tr(u"Проверка…", u"Tekshirilmoqda…"); break;
    case UpdatePhase::upToDate: status = l10n::tr(u"У вас последняя версия", u"Sizda eng so'nggi versiya"); break;
    case UpdatePhase::downloading:
        status = l10n::isRussian() ? u"Загрузка v"_s + v + u" — "_s + p + u"%"_s
                                   : u"v"_s + v + u" yuklanmoqda — "_s + p + u"%"_s;
        break;
    case UpdatePhase::ready: status = u"v"_s + v + l10n::tr(u" готова к установке", u" o'rnatishga tayyor"); break;
    case UpdatePhase::installing: status = l10n::tr(u"Установка…", u"O'rnatilmoqda…"); break;
    case UpdatePhase::available: status = update::installByHandText(v); break;
    case UpdatePhase::error:
        status = l10n::tr(u"Не удалось проверить: ", u"Tekshirib bo'lmadi: ") + s.error.value_or(QString());
        break;
    }
    status_->setText(status);
    status_->setVisible(!status.isEmpty());
    setRole(status_, s.phase == UpdatePhase::error ? "danger" : "secondary");

    lastChecked_->setVisible(s.lastChecked.has_value());
    if (s.lastChecked)
        lastChecked_->setText(l10n::tr(u"Последняя проверка", u"Oxirgi tekshiruv") + u": "_s +
                              format::formatDateTime(*s.lastChecked));

    // Both branches set variant, text and enabled state, since one button serves both purposes and
    // would otherwise keep what an earlier state left on it.
    if (hasReadyInstaller(s)) {
        button_->setVariant(AppButton::Variant::Filled);
        button_->setText(l10n::tr(u"Обновить", u"Yangilash"));
        button_->setEnabled(true);
    } else {
        button_->setVariant(AppButton::Variant::Outlined);
        button_->setText(l10n::tr(u"Проверить обновления", u"Yangilanishni tekshirish"));
        button_->setEnabled(s.phase != UpdatePhase::checking && s.phase != UpdatePhase::downloading);
    }
}

// ---- MandatoryUpdateGate ----

namespace {
// Black at 60 % over the shell; it takes every pointer event.
class GateLayer : public QWidget {
public:
    // Without this attribute a mouse event that the layer does not accept, such as a move, would
    // be passed on to its parent, the gate.
    explicit GateLayer(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoMousePropagation); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 153));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
};
}  // namespace

// Takes a finished widget, which init() moves under the gate. It must not be null, as init() uses
// it at once.
MandatoryUpdateGate::MandatoryUpdateGate(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), container_(container) {
    init(child);
}

MandatoryUpdateGate::MandatoryUpdateGate(ProviderContainer& container,
                                         const std::function<QWidget*(QWidget*)>& makeChild, QWidget* parent)
    : QWidget(parent), container_(container) {
    // The factory gets the gate as parent, so the child can be built in place. At this point
    // child_ and layer_ are not set up, so the factory must not depend on them, and it must not
    // return null.
    init(makeChild(this));
}

void MandatoryUpdateGate::init(QWidget* child) {
    child_ = child;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_->parentWidget() != this) child_->setParent(this);
    layout->addWidget(child_);

    // The layer is a sibling of the child and stays out of the layout, so it covers the child
    // instead of sharing the space with it. Its size therefore has to be kept in step by
    // resizeEvent() and render().
    layer_ = new GateLayer(this);
    auto* center = new QVBoxLayout(layer_);
    center->setContentsMargins(24, 24, 24, 24);
    auto* card = new QFrame(layer_);
    card->setObjectName(u"mandatoryUpdateCard"_s);
    card->setProperty("role", u"gateCard"_s);
    card->setFixedWidth(420);
    card_ = card;
    center->addWidget(card, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);
    auto* icon = new IconWidget(
        update::updateGlyph, 44, [] { return AppColors::primaryColor(); }, card);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    title_ = plainLabel({}, card);
    title_->setFont(theme::uiFont(20, QFont::DemiBold));
    title_->setAlignment(Qt::AlignHCenter);
    column->addWidget(title_);
    text_ = plainLabel({}, card);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignHCenter);
    column->addWidget(text_);
    error_ = plainLabel({}, card);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignHCenter);
    error_->setProperty("role", u"error"_s);
    column->addWidget(error_);
    column->addSpacing(4);
    bar_ = new QProgressBar(card);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    column->addWidget(bar_);
    install_ = new AppButton(AppButton::Variant::Filled, card);
    install_->setIcon(glyphIcon(icons::refresh, Qt::white, 18));
    // Goes straight to the service without confirmInstallUpdate, so here the user sees neither the
    // release notes nor a button to put the update off.
    connect(install_, &QPushButton::clicked, this,
            [this] { spawn(container_.notifier(updateServiceProvider).installAndRestart()); });
    column->addWidget(install_);
    retry_ = new AppButton(AppButton::Variant::Outlined, card);
    connect(retry_, &QPushButton::clicked, this,
            [this] { spawn(container_.notifier(updateServiceProvider).check(true)); });
    column->addWidget(retry_);

    subs_ += container_.listen(updateServiceProvider, [this] { render(); });
    render();
}

MandatoryUpdateGate::~MandatoryUpdateGate() = default;

void MandatoryUpdateGate::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange) render();
}

void MandatoryUpdateGate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layer_->setGeometry(rect());
}

void MandatoryUpdateGate::render() {
    const UpdateState s = container_.read(updateServiceProvider);
    const bool mandatory = s.isMandatory();
    layer_->setVisible(mandatory);
    // Keys and shortcuts must not reach the shell underneath either.
    child_->setEnabled(!mandatory);
    // isMandatory() is false without a manifest, so past this point there is one, and the version
    // in the texts comes from it.
    if (!mandatory) return;
    layer_->setGeometry(rect());
    layer_->raise();

    const QString v = versionOf(s);
    const QString running = QString::fromLatin1(update::runningVersionText);
    title_->setText(l10n::tr(u"Обязательное обновление", u"Majburiy yangilanish"));
    text_->setText(l10n::isRussian()
                       ? u"Эта версия ("_s + running + u") больше не поддерживается. Обновитесь до "_s + v + u"."_s
                       : u"Bu versiya ("_s + running + u") endi qo'llab-quvvatlanmaydi. Bexlora "_s + v +
                             u" ga yangilang."_s);
    install_->setText(l10n::tr(u"Обновить и перезапустить", u"Yangilash va qayta ochish"));
    retry_->setText(l10n::tr(u"Проверить снова", u"Qayta tekshirish"));

    const bool busy = s.phase == UpdatePhase::checking || s.phase == UpdatePhase::downloading;
    // An idle phase that carries an error text counts as a failure too. Reading *s.error below
    // relies on the has_value() tested here.
    const bool failed = (s.phase == UpdatePhase::error || s.phase == UpdatePhase::idle) && s.error.has_value();
    // With 1.0 running, 1.4 offered and 1.5 required, installing 1.4 would leave the gate up, so
    // this outranks a ready installer. During a check or a download it is held back and the bar is
    // shown instead.
    const bool unavailable = s.minimumUnavailable() && !busy && s.phase != UpdatePhase::installing;
    QString problem;
    // The order decides which text wins: first that the update must be installed by hand, then
    // that the required version is not on offer, then the last error.
    if (s.phase == UpdatePhase::available)
        problem = update::installByHandText(v);
    else if (unavailable)
        problem = l10n::tr(u"Требуемая версия пока недоступна для загрузки. Попробуйте позже.",
                           u"Talab qilingan versiya hali yuklab olish uchun mavjud emas. Keyinroq urinib ko'ring.");
    else if (failed)
        problem = l10n::tr(u"Не удалось загрузить обновление: ", u"Yangilanishni yuklab bo'lmadi: ") + *s.error;

    // From here exactly one of three things is shown: the problem with the retry button, the
    // install button, or the bar. A ready installer counts only when there is no problem text.
    const bool installable = hasReadyInstaller(s) && problem.isEmpty();
    error_->setText(problem);
    error_->setVisible(!problem.isEmpty());
    retry_->setVisible(!problem.isEmpty());
    install_->setVisible(installable);
    bar_->setVisible(!installable && problem.isEmpty());
    // The two branches with a value set the range first, because a range of 0 to 0 left by an
    // earlier state would keep the busy animation going. A progress of 0.4256 becomes 426 of 1000.
    if (s.phase == UpdatePhase::installing) {
        bar_->setRange(0, 100);
        bar_->setValue(100);
    } else if (s.progress > 0 && s.phase == UpdatePhase::downloading) {
        bar_->setRange(0, 1000);
        bar_->setValue(static_cast<int>(std::lround(s.progress * 1000)));
    } else {
        bar_->setRange(0, 0);  // moves on its own
    }
}

// ---- confirmInstallUpdate ----

QCoro::Task<void> confirmInstallUpdate(QWidget* context, ProviderContainer* container) {
    // This copy is taken once: the dialog keeps its version and notes even if the service changes
    // state while it is open.
    const UpdateState s = container->read(updateServiceProvider);
    if (!s.manifest) co_return;
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    // Absent notes and notes made of blanks both end up empty here, and then the heading and the
    // body are left out of the dialog.
    const QString notes = s.manifest->notesFor(l10n::language()).value_or(QString()).trimmed();

    // Created after the early exits above, since it has no parent yet and nothing would delete it
    // if the coroutine returned there.
    auto* content = new QWidget;
    content->setObjectName(u"confirmInstallUpdate"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = plainLabel({}, content);
    title->setObjectName(u"title"_s);
    title->setProperty("role", u"dialogTitle"_s);
    title->setText(u"Bexlora "_s + s.manifest->version + l10n::tr(u" готов", u" tayyor"));
    column->addWidget(title);
    auto* text = plainLabel({}, content);
    text->setObjectName(u"text"_s);
    text->setWordWrap(true);
    text->setText(
        l10n::tr(u"Приложение закроется, обновится и откроется снова (несколько секунд). Открытая корзина и "
                 u"несохранённые данные будут потеряны.",
                 u"Ilova yopiladi, yangilanadi va o'zi qayta ochiladi (bir necha soniya). Ochiq savat va "
                 u"kiritilgan, lekin saqlanmagan ma'lumotlar yo'qoladi."));
    column->addWidget(text);
    if (!notes.isEmpty()) {
        auto* heading = plainLabel({}, content);
        heading->setObjectName(u"notesHeading"_s);
        heading->setFont(theme::uiFont(14, QFont::DemiBold));
        heading->setText(l10n::tr(u"Что нового:", u"Yangiliklar:"));
        auto* body = plainLabel({}, content);
        body->setObjectName(u"notes"_s);
        body->setWordWrap(true);
        body->setText(notes);
        column->addWidget(heading);
        column->addWidget(body);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* later = new AppButton(l10n::tr(u"Позже", u"Keyinroq"), AppButton::Variant::Text, content);
    later->setObjectName(u"later"_s);
    auto* now = new AppButton(l10n::tr(u"Обновить сейчас", u"Hozir yangilash"), AppButton::Variant::Filled, content);
    now->setObjectName(u"installNow"_s);
    buttons->addWidget(later);
    buttons->addWidget(now);
    column->addLayout(buttons);

    content->setFixedWidth(440);
    DialogOptions options;
    OverlayDialog* dialog = host->open(content, options);
    // The dialog is also the context object, so both connections end with it and the lambdas
    // cannot run on a deleted pointer. They are in place before the wait below, which gets false
    // or true from them.
    QObject::connect(later, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(now, &QPushButton::clicked, dialog, [dialog] { dialog->done(true); });
    const QVariant answer = co_await dialog->result();
    // An answer that is not valid came from neither button; it is treated like the false of the
    // later button, and nothing is installed.
    if (!answer.isValid() || !answer.toBool()) co_return;
    co_await container->notifier(updateServiceProvider).installAndRestart();
}
