/*
 * Lets the user pick one of two languages and then moves on to the quiz or to sign-in. choose()
 * stores the choice, restyles the rows and applies the locale at once; the resulting
 * LanguageChange event brings the new texts in through retranslate(). proceed() starts
 * runProceed(), which sets the locale, marks the device, asks whether the quiz is due and
 * navigates. selected_, busy_ and started_ together decide which input still has an effect.
 */
#include "features/onboarding/presentation/select_language_page.h"

#include "core/settings/app_settings.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/onboarding/onboarding_gate.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The steps of the button; they stop once the page is gone.
QCoro::Task<void> runProceed(QPointer<SelectLanguagePage> page, ProviderContainer& container, QString code,
                             Navigator& nav, std::function<void()> clearBusy) {
    // choose() has already set this locale but did not wait for it. Setting it again here and
    // waiting makes sure the step is over before the device is marked.
    QCoro::Task<void> setting = container.notifier(appSettingsProvider).setLocale(code);
    co_await std::move(setting);
    co_await markLanguageSelected(container);
    // The page can be deleted during any wait, so it is checked again before going on; container
    // and nav are references and have to outlive the whole task.
    if (!page) co_return;
    clearBusy();
    const ApiResult<bool> due = co_await container.future(shouldShowPreAuthQuizProvider);
    if (!page) co_return;
    // A failed lookup counts as no quiz and goes to sign-in; data() is read only after success.
    nav.go(due.isSuccess() && due.data() ? u"/pre-auth-quiz"_s : u"/sign-in"_s);
}

// The whole row takes the click, not only the radio mark and its text.
class LanguageRow : public TintedPanel {
public:
    explicit LanguageRow(QWidget* parent) : TintedPanel(0.4, 0, 1, 12, parent) { setCursor(Qt::PointingHandCursor); }
    QRadioButton* radio = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // click() takes the same path as a press on the radio itself and so ends in choose().
        // Releasing the button outside the row selects nothing.
        if (radio && rect().contains(event->position().toPoint())) radio->click();
        TintedPanel::mouseReleaseEvent(event);
    }
};

}  // namespace

SelectLanguagePage::SelectLanguagePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), nav_(container.read(navigatorProvider)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new OnboardingFrame(460, this);
    outer->addWidget(frame);
    QVBoxLayout* body = frame->body();
    body->addStretch(1);

    auto* wordmark = new PrimaryLabel(frame);
    wordmark->setText(u"Bexlora"_s);
    wordmark->setAlignment(Qt::AlignCenter);
    wordmark->setFont(theme::uiFont(32, QFont::ExtraBold));
    wordmark->setMinimumHeight(44);
    body->addWidget(wordmark);
    body->addSpacing(40);

    heading_ = onboardingLabel(24, QFont::DemiBold, false, Qt::AlignLeft, frame);
    body->addWidget(heading_);
    body->addSpacing(4);
    subtitle_ = onboardingLabel(14, QFont::Normal, true, Qt::AlignLeft, frame);
    body->addWidget(subtitle_);
    body->addSpacing(16);

    // The two radios sit in different panels, so Qt would not make them exclude each other by
    // parent; the group does.
    auto* group = new QButtonGroup(this);
    const auto row = [&](const QString& code, const QString& label) {
        auto* panel = new LanguageRow(frame);
        panel->setNeutral(true);
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(16, 4, 16, 4);
        auto* radio = new QRadioButton(label, panel);
        radio->setObjectName(u"language_"_s + code);
        radio->setFont(theme::uiFont(16, QFont::Medium));
        radio->setMinimumHeight(48);
        radio->setCursor(Qt::PointingHandCursor);
        l->addWidget(radio, 0, Qt::AlignLeft);
        panel->radio = radio;
        group->addButton(radio);
        // clicked, unlike toggled, is not sent by setChecked(), so choose() can put a radio back
        // without calling itself again.
        connect(radio, &QRadioButton::clicked, this, [this, code] { choose(code); });
        body->addWidget(panel);
        return radio;
    };
    uz_ = row(u"uz"_s, u"O'zbek tili"_s);
    body->addSpacing(10);
    ru_ = row(u"ru"_s, u"Русский язык"_s);
    body->addSpacing(24);

    continueButton_ = new AppButton(AppButton::Variant::Filled, frame);
    continueButton_->setMinimumHeight(50);
    continueButton_->setMaximumHeight(50);
    connect(continueButton_, &QPushButton::clicked, this, [this] { proceed(); });
    body->addWidget(continueButton_);
    body->addStretch(1);

    // The heading, subtitle and button have no text until here. With nothing selected yet,
    // updateButton() then leaves the button disabled.
    retranslate();
    updateButton();
}

SelectLanguagePage::~SelectLanguagePage() = default;

QRadioButton* SelectLanguagePage::languageRow(const QString& code) const {
    // Any other code gives null, and choose() uses the result without a check, so selected_ may
    // hold only "ru" or "uz".
    return code == u"ru" ? ru_ : code == u"uz" ? uz_ : nullptr;
}

void SelectLanguagePage::changeEvent(QEvent* event) {
    // The language names on the rows are fixed and stay the same in either language.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SelectLanguagePage::retranslate() {
    heading_->setText(l10n::tr(u"Выберете язык", u"Tilni tanlang"));
    subtitle_->setText(l10n::tr(u"Язык использования интерфейса", u"Interfeysdan foydalanish tili"));
    continueButton_->setText(l10n::tr(u"Продолжать", u"Davom etish"));
}

void SelectLanguagePage::choose(const QString& code) {
    // The radio has already checked itself by the time its click arrives, so returning alone would
    // leave the mark on the wrong row.
    if (busy_) {
        // A busy page keeps its choice: put the radio back.
        if (selected_) languageRow(*selected_)->setChecked(true);
        return;
    }
    selected_ = code;
    // Each radio's parent is its row panel. The row not chosen goes back to the values it was
    // built with: neutral, 0.4, 0 and 1.
    for (QRadioButton* r : {uz_, ru_})
        if (auto* panel = qobject_cast<TintedPanel*>(r->parentWidget())) {
            const bool on = r == languageRow(code);
            panel->setNeutral(!on);
            panel->setTint(on ? 0.08 : 0.4, on ? 0.6 : 0, on ? 1.5 : 1);
        }
    spawn(container_.notifier(appSettingsProvider).setLocale(code), this);
    updateButton();
}

void SelectLanguagePage::updateButton() { continueButton_->setEnabled(selected_.has_value() && !busy_); }

void SelectLanguagePage::proceed() {
    // One pass only: busy clears before the last wait, a second press must not navigate again.
    if (busy_ || started_ || !selected_) return;
    // Nothing sets this back, so a page navigates once at most, even after busy_ is cleared and
    // the button is enabled again.
    started_ = true;
    busy_ = true;
    continueButton_->setBusy(true);
    updateButton();
    QPointer<SelectLanguagePage> self(this);
    // Holds a guarded pointer and checks it itself, so a call after the page is gone does nothing.
    auto clearBusy = [self] {
        if (!self) return;
        self->busy_ = false;
        self->continueButton_->setBusy(false);
        self->updateButton();
    };
    // The code is passed by value: once busy_ clears the user may choose again, and that must not
    // change the pass already running.
    spawn(runProceed(self, container_, *selected_, nav_, std::move(clearBusy)), this);
}
