/*
 * Shows the quiz that its controller holds, one view per step. A tap goes to the controller, and
 * the state that comes back reaches onState(), which rebuilds the view if viewKey() has changed
 * and otherwise refreshes the widgets in place. Whatever decides which widgets a view has must
 * therefore be part of the key, or be followed by a direct call of rebuild(). The page itself
 * keeps the loaded texts, the typed answer and whether its input is open. Widgets are looked up by
 * object name inside the current view, so those names tie the build functions to refresh() and the
 * accessors.
 */
#include "features/onboarding/presentation/onboarding_quiz_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/onboarding/data/onboarding_quiz_controller.h"
#include "features/onboarding/data/onboarding_quiz_repository.h"
#include "features/onboarding/onboarding_gate.h"
#include "features/onboarding/onboarding_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_widget.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Wraps content, which the scroll area then owns. The content follows the width of the area, so
// long texts wrap and grow downwards instead of sideways.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // setWidget() turns on the content's own background, so both fills are switched off after it,
    // to let the page's background show through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

// Equal minimum and maximum fix the height and leave the width to the layout. continueButton()
// finds the button by this object name, so a view may hold one at most.
AppButton* fullWidthButton(const QString& text, int height, QWidget* parent) {
    auto* b = new AppButton(text, AppButton::Variant::Filled, parent);
    b->setObjectName(u"quiz_continue"_s);
    b->setMinimumHeight(height);
    b->setMaximumHeight(height);
    return b;
}

}  // namespace

// The selected look is settled at construction: neutral colours with a thin outline, or a primary
// tint with an opaque 1.5 px border. Another selection takes a new tile, which is why the page
// rebuilds for it.
QuizOptionTile::QuizOptionTile(const QString& emoji, const QString& label, const QString& helper, bool selected,
                               QWidget* parent)
    : TintedPanel(0.4, 0, 1, 14, parent), emoji_(emoji), label_(label), helper_(helper), selected_(selected) {
    setNeutral(!selected);
    if (selected) setTint(0.10, 1.0, 1.5);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(0);
    QLabel* e = emojiLabel(26, this);
    e->setText(emoji);
    // The minimum width lines the labels up down the column, also where an option has no emoji.
    e->setMinimumWidth(36);
    row->addWidget(e);
    row->addSpacing(14);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel* l = onboardingLabel(16, QFont::DemiBold, false, Qt::AlignLeft | Qt::AlignVCenter, this);
    l->setText(label);
    texts->addWidget(l);
    // Without a helper no label is added, so the option's name stays centred in the tile.
    if (!helper.isEmpty()) {
        QLabel* h = onboardingLabel(13, QFont::Normal, true, Qt::AlignLeft | Qt::AlignVCenter, this);
        h->setText(helper);
        texts->addWidget(h);
    }
    row->addLayout(texts, 1);
    row->addWidget(new IconWidget(
        icons::chevronRight, 22, [] { return AppTheme::colors().secondaryText; }, this));
}

void QuizOptionTile::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on the release inside the tile, so a press can be called off by sliding away. The
    // handler may replace the whole view, tile included; the base call after it works because
    // rebuild() deletes the old view later and not at once.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    TintedPanel::mouseReleaseEvent(event);
}

void QuizOptionTile::keyPressEvent(QKeyEvent* event) {
    // The tile is no button, so the keys that press a button are handled here to make it usable
    // without a mouse.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    TintedPanel::keyPressEvent(event);
}

// Picks the closing view's texts and target, first match first. An existing user gets the general
// action whatever the answers. For a business the first value answered with false decides: if that
// is supplier_debts, the result is the paper action and /clients, even if net_profit is false too.
// A business without a gap falls through to the default.
QuizAction quizActionFor(const OnboardingQuizState& s) {
    if (s.isExistingUser) return {u"quizActionExisting"_s, u"/home"_s};
    if (s.accountType == quiz::biznes) {
        QString firstGap;
        for (const QString& v : quiz::awarenessValues())
            if (s.awareness(v) == false) {
                firstGap = v;
                break;
            }
        if (firstGap == u"customer_debts" || firstGap == u"receivables_total")
            return {u"quizActionB2bSmsReminders"_s, u"/clients"_s};
        if (firstGap == u"supplier_debts") return {u"quizActionB2bPaper"_s, u"/clients"_s};
        if (firstGap == u"net_profit") return {u"quizActionB2bCashFlow"_s, u"/kassa"_s};
    }
    if (s.accountType == quiz::mijoz) return {u"quizActionB2cLender"_s, u"/clients"_s};
    return {u"quizActionDefault"_s, u"/home"_s};
}

// Builds the header that stays for the whole quiz, then subscribes to the state and starts two
// loads. The page is usable at once; content and user kind are worked in when they arrive.
OnboardingQuizPage::OnboardingQuizPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), nav_(container.read(navigatorProvider)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new OnboardingFrame(560, this);
    outer->addWidget(frame);

    auto* header = new QWidget(frame);
    header->setFixedHeight(48);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    left_ = new QWidget(header);
    // Both sides are fixed to the same width, so the dots stay centred even while a side's button
    // is hidden.
    left_->setFixedWidth(120);
    auto* ll = new QHBoxLayout(left_);
    ll->setContentsMargins(0, 0, 0, 0);
    back_ = new QPushButton(QString(QChar(icons::arrowBack)), left_);
    back_->setObjectName(u"quiz_back"_s);
    back_->setFont(theme::iconFont(24));
    back_->setFixedSize(44, 44);
    back_->setProperty("role", u"bareRound"_s);
    back_->setCursor(Qt::PointingHandCursor);
    // The typed answer is dropped here and in the controller before going back, so it does not
    // turn up again when step 4 is reached later.
    connect(back_, &QPushButton::clicked, this, [this] {
        otherText_.clear();
        controller().typeAcqSourceOther(QString());
        controller().goBack();
    });
    ll->addWidget(back_);
    ll->addStretch(1);
    // Four dots for the four questions; the closing step has none.
    dots_ = new ProgressDots(4, 0, header);
    right_ = new QWidget(header);
    right_->setFixedWidth(120);
    auto* rl = new QHBoxLayout(right_);
    rl->setContentsMargins(0, 0, 0, 0);
    skip_ = new AppButton(AppButton::Variant::Text, right_);
    skip_->setObjectName(u"quiz_skip"_s);
    connect(skip_, &QPushButton::clicked, this, [this] { controller().skipCurrentStep(); });
    rl->addStretch(1);
    rl->addWidget(skip_);
    hl->addWidget(left_);
    hl->addWidget(dots_, 1);
    hl->addWidget(right_);
    frame->header()->addWidget(header);
    body_ = frame->body();

    // Fires at once, so onState() builds the first view inside this call. The header widgets and
    // body_ must be set before it.
    subs_ += container_.listen(onboardingQuizProvider, [this](const OnboardingQuizState& s) { onState(s); },
                               {.fireImmediately = true});

    OnboardingQuizRepository& repo = container_.read(onboardingQuizRepositoryProvider);
    // Until the content arrives the view is built from the texts at hand. The content is not part
    // of viewKey(), so no later state would bring it on screen; the view is rebuilt directly.
    spawn(repo.loadContent(), this, [this](OnboardingQuizContent c) {
        content_ = std::move(c);
        shownKey_.clear();  // the texts change in place
        rebuild();
    });
    // The container is passed as a parameter, not captured. Captures live in the lambda object,
    // which is gone after this statement, while the coroutine may still be suspended; its
    // parameters live on in the coroutine itself.
    QCoro::Task<ApiResult<OnboardingGateInfo>> gate =
        [](ProviderContainer& c) -> QCoro::Task<ApiResult<OnboardingGateInfo>> {
        co_return co_await c.future(onboardingGateProvider);
    }(container_);
    spawn(std::move(gate), this, [this](ApiResult<OnboardingGateInfo> g) {
        // On a failure the flag stays as it is. On success the change comes back through
        // onState(), where step 1 gets another key and so the other title and subtitle.
        if (g.isSuccess()) controller().setExistingUser(g.data().isExistingUser);
    });
}

OnboardingQuizPage::~OnboardingQuizPage() = default;

OnboardingQuizController& OnboardingQuizPage::controller() { return container_.notifier(onboardingQuizProvider); }

void OnboardingQuizPage::onState(const OnboardingQuizState& next) {
    // Needs the old state for comparison, so it must stand before the assignment.
    if (next.currentStep != state_.currentStep) otherOpen_ = false;  // the input closes with its step
    state_ = next;
    // A rebuild loses scroll position and focus, so changes within a step, such as an awareness
    // answer or a typed letter, go to refresh() instead.
    if (viewKey() != shownKey_)
        rebuild();
    else
        refresh();
}

// Names the view that the state calls for: "1uzn" is step 1 in Uzbek for a new user, "4uzo" step 4
// with the input open. Equal keys mean that the widgets on screen can stay.
QString OnboardingQuizPage::viewKey() const {
    QString key = QString::number(state_.currentStep) + l10n::language();
    if (state_.currentStep == 1) key += state_.isExistingUser ? u"e"_s : u"n"_s;
    if (state_.currentStep == 2 || state_.currentStep == 3) key += state_.isB2B() ? u"b"_s : u"m"_s;
    if (state_.currentStep == 4) key += otherOpen_ ? u"o"_s : u"c"_s;
    return key;
}

void OnboardingQuizPage::changeEvent(QEvent* event) {
    // The event can come before a first view exists. The texts are set while building, so a new
    // language needs a rebuild.
    if (event->type() == QEvent::LanguageChange && view_) {
        shownKey_.clear();
        rebuild();
    }
    QWidget::changeEvent(event);
}

// Replaces the view by the one for the current step. Steps 2 and 3 differ between business and
// other accounts; a step beyond the four questions gets the closing view.
void OnboardingQuizPage::rebuild() {
    if (view_) {
        view_->hide();
        // The rebuild often starts in a signal of a tile in this very view, so deleting it at once
        // would destroy the sender while it is still running. Hiding it first keeps two views from
        // showing together.
        view_->deleteLater();
        view_ = nullptr;
    }
    const int step = state_.currentStep;
    if (step == 1) {
        view_ = buildQuestion(onboarding_texts::q1Title(content_, state_.isExistingUser),
                              onboarding_texts::q1Subtitle(content_, state_.isExistingUser),
                              quiz::accountTypeSlug.toString(), quiz::accountTypes(),
                              [this](const QString& v) { controller().selectAccountType(v); });
    } else if (step == 2 && state_.isB2B()) {
        view_ = buildQuestion(onboarding_texts::title(content_, quiz::teamSizeSlug, u"quizQ2BiznesTitle"), QString(),
                              quiz::teamSizeSlug.toString(), quiz::teamSizes(),
                              [this](const QString& v) { controller().selectTeamSize(v); });
    } else if (step == 2) {
        view_ = buildQuestion(onboarding_texts::title(content_, quiz::usageScaleSlug, u"quizQ2MijozTitle"), QString(),
                              quiz::usageScaleSlug.toString(), quiz::usageScales(),
                              [this](const QString& v) { controller().selectUsageScale(v); });
    } else if (step == 3 && state_.isB2B()) {
        view_ = buildAwareness();
    } else if (step == 3) {
        view_ = buildQuestion(onboarding_texts::title(content_, quiz::painSlug, u"quizQ3Title"), QString(),
                              quiz::painSlug.toString(), quiz::pains(),
                              [this](const QString& v) { controller().selectPrimaryPain(v); });
    } else if (step == 4) {
        view_ = buildAcquisition();
    } else {
        view_ = buildClosing();
    }
    body_->addWidget(view_, 1);
    view_->show();
    shownKey_ = viewKey();
    skip_->setText(onboarding_texts::builtIn(u"skip"));
    // Both sides stay as wide as each other, and wide enough for the skip label.
    const int side = std::max(120, skip_->sizeHint().width());
    // Both sides take the larger of 120 px and the skip label's width, so a label that needs 150
    // px widens the left side to 150 as well.
    left_->setFixedWidth(side);
    right_->setFixedWidth(side);
    // The new buttons come up unchecked and enabled; this brings them in line with the answers
    // given so far.
    refresh();
    // The former field went with the old view, so the keyboard focus has to be given to the new
    // one. In views without the input the lookup is null.
    if (QLineEdit* field = otherField()) field->setFocus();
}

// Brings header and buttons in line with the state without creating widgets, so it can run after
// each small change.
void OnboardingQuizPage::refresh() {
    const int step = state_.currentStep;
    // Step 1 has nothing before it, and the closing step offers no way back.
    back_->setVisible(step >= 2 && step <= 4);
    dots_->setVisible(step <= 4);
    // Steps count from 1 and dots from 0. In step 5 this gives 4, past the last dot, but the dots
    // are hidden then.
    dots_->setCurrent(step - 1);
    skip_->setVisible(step <= 4);
    if (step == 3 && state_.isB2B()) {
        int answered = 0;
        for (const QString& v : quiz::awarenessValues()) {
            const std::optional<bool> a = state_.awareness(v);
            if (a) ++answered;
            // An answer has three states. An empty one equals neither true nor false, so both
            // parts stay unchecked and Continue stays disabled.
            if (QPushButton* know = awarenessPart(v, true)) know->setChecked(a == true);
            if (QPushButton* gap = awarenessPart(v, false)) gap->setChecked(a == false);
        }
        if (AppButton* b = continueButton()) b->setEnabled(answered == int(quiz::awarenessValues().size()));
    }
    if (step == 4 && otherOpen_)
        if (AppButton* b = continueButton()) b->setEnabled(otherText_.trimmed().size() >= 2);
}

// Builds a scrolling question with one tile per value, in the order given. If tail is set, it
// receives the layout of the column, so that the caller can add widgets below the tiles.
QWidget* OnboardingQuizPage::buildQuestion(const QString& title, const QString& subtitle, const QString& slug,
                                           const QStringList& values, std::function<void(const QString&)> onTap,
                                           QVBoxLayout** tail) {
    auto* content = new QWidget();
    auto* l = new QVBoxLayout(content);
    // The 8 px on the right keep the tiles clear of the scroll bar.
    l->setContentsMargins(0, 0, 8, 0);
    l->setSpacing(0);
    l->addSpacing(24);
    QLabel* t = onboardingLabel(24, QFont::Bold, false, Qt::AlignLeft, content);
    t->setObjectName(u"quiz_title"_s);
    t->setText(title);
    l->addWidget(t);
    if (!subtitle.isEmpty()) {
        l->addSpacing(8);
        QLabel* st = onboardingLabel(14, QFont::Normal, true, Qt::AlignLeft, content);
        st->setObjectName(u"quiz_subtitle"_s);
        st->setText(subtitle);
        l->addWidget(st);
    }
    l->addSpacing(24);
    for (const QString& v : values) {
        // A tile is drawn selected just for the open text input; the other answers lead on to the
        // next step instead.
        const bool selected = state_.currentStep == 4 && v == quiz::acqOther && otherOpen_;
        auto* tile = new QuizOptionTile(
            onboarding_texts::optionEmoji(content_, slug, v, onboarding_texts::builtInQuizEmoji(slug, v)),
            onboarding_texts::optionLabel(content_, slug, v), onboarding_texts::optionHelper(content_, slug, v),
            selected, content);
        tile->setObjectName(u"tile_"_s + v);
        // The value and the callback are copied into the connection, since both the loop variable
        // and the parameter are gone by the time of a tap.
        connect(tile, &QuizOptionTile::clicked, this, [onTap, v] { onTap(v); });
        l->addWidget(tile);
        l->addSpacing(12);
    }
    if (tail) *tail = l;
    // The stretch must stay the last item, because buildAcquisition() counts back from it.
    l->addStretch(1);
    // The holder adds a layout around the scroll area, where a button can be placed that stays in
    // view while the tiles scroll.
    auto* holder = new QWidget(this);
    auto* hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(scrolling(content, holder), 1);
    return holder;
}

// Title and Continue stand outside the scroll area and stay visible; the cards alone scroll.
QWidget* OnboardingQuizPage::buildAwareness() {
    const QString slug = quiz::awarenessSlug.toString();
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addSpacing(16);
    QLabel* t = onboardingLabel(24, QFont::Bold, false, Qt::AlignLeft, w);
    t->setObjectName(u"quiz_title"_s);
    t->setText(onboarding_texts::title(content_, quiz::awarenessSlug, u"quizQ3BiznesAwarenessTitle"));
    l->addWidget(t);
    l->addSpacing(6);
    QLabel* st = onboardingLabel(14, QFont::Normal, true, Qt::AlignLeft, w);
    st->setObjectName(u"quiz_subtitle"_s);
    st->setText(onboarding_texts::subtitle(content_));
    l->addWidget(st);
    l->addSpacing(16);

    auto* list = new QWidget();
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 8, 0);
    ll->setSpacing(10);
    for (const QString& v : quiz::awarenessValues()) {
        // A fill opacity of 0 in neutral mode leaves a clear card with a 1 px outline.
        auto* card = new TintedPanel(0, 0, 1, 14, list);
        card->setNeutral(true);
        card->setObjectName(u"awareness_"_s + v);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(0);
        QLabel* e = emojiLabel(24, card);
        e->setText(onboarding_texts::optionEmoji(content_, slug, v, onboarding_texts::builtInQuizEmoji(slug, v)));
        e->setMinimumWidth(32);
        row->addWidget(e);
        row->addSpacing(12);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        QLabel* label = onboardingLabel(15, QFont::DemiBold, false, Qt::AlignLeft | Qt::AlignVCenter, card);
        label->setText(onboarding_texts::optionLabel(content_, slug, v));
        texts->addWidget(label);
        const QString helper = onboarding_texts::optionHelper(content_, slug, v);
        if (!helper.isEmpty()) {
            QLabel* h = onboardingLabel(13, QFont::Normal, true, Qt::AlignLeft | Qt::AlignVCenter, card);
            h->setText(helper);
            texts->addWidget(h);
        }
        row->addLayout(texts, 1);
        row->addSpacing(8);
        auto* toggle = new QHBoxLayout();
        toggle->setSpacing(0);
        for (const bool knows : {true, false}) {
            auto* part = new AppButton(onboarding_texts::builtIn(knows ? u"quizAwarenessKnow" : u"quizAwarenessGap"),
                                       AppButton::Variant::Chip, card);
            // awarenessPart() puts together the same name, so both must change together.
            part->setObjectName(u"awareness_"_s + v + (knows ? u"_know"_s : u"_gap"_s));
            part->setCheckable(true);
            connect(part, &QPushButton::clicked, this, [this, v, knows] {
                // A checkable button flips before it reports the click, so a second tap on the
                // chosen part has just unchecked it; refresh() checks it again. For a new answer
                // the state coming back unchecks the other part.
                if (state_.awareness(v) == knows) {
                    refresh();  // the chosen part stays chosen
                    return;
                }
                controller().toggleAwareness(v, knows);
            });
            toggle->addWidget(part);
        }
        row->addLayout(toggle);
        ll->addWidget(card);
    }
    ll->addStretch(1);
    l->addWidget(scrolling(list, w), 1);
    l->addSpacing(8);
    AppButton* go = fullWidthButton(onboarding_texts::builtIn(u"quizContinue"), 50, w);
    // No check of the answers is needed here, as refresh() keeps the button disabled until every
    // value has one.
    connect(go, &QPushButton::clicked, this, [this] { controller().confirmAwareness(); });
    l->addWidget(go);
    return w;
}

// The source question, with a text field, a hint and a Continue button added while the free answer
// is open.
QWidget* OnboardingQuizPage::buildAcquisition() {
    QVBoxLayout* tail = nullptr;
    QWidget* w = buildQuestion(
        onboarding_texts::title(content_, quiz::acqSourceSlug, u"quizQ4Title"), QString(),
        quiz::acqSourceSlug.toString(), quiz::acqSources(),
        [this](const QString& v) {
            // Opening the input is a matter of this page and not of the controller, so no new
            // state will come and the view is rebuilt by hand. Tapping the tile again keeps the
            // typed text, which is held in otherText_.
            if (v == quiz::acqOther) {
                otherOpen_ = true;
                rebuild();
                return;
            }
            // A listed source replaces the typed one, so the text is emptied in both places before
            // the choice is made.
            otherText_.clear();
            controller().typeAcqSourceOther(QString());
            controller().selectAcqSource(v);
        },
        &tail);
    if (!otherOpen_) return w;
    // The layout belongs to the scrolled content, so its parent is the right owner for widgets
    // placed among the tiles.
    QWidget* content = tail->parentWidget();
    auto* field = new QLineEdit(content);
    field->setObjectName(u"quiz_other"_s);
    field->setPlaceholderText(onboarding_texts::builtIn(u"quizAcqOtherPlaceholder"));
    field->setMaxLength(50);
    // Brings the typed text back after a rebuild, such as a language change. It is set before
    // textChanged is connected, so restoring it does not report an edit.
    field->setText(otherText_);
    // Under the tiles, above the stretch that ends the column.
    int at = tail->count() - 1;
    // With 12 items the stretch is at 11: the field takes 11, the gap 12, the hint 13 and the last
    // gap 14, which pushes the stretch to 15.
    tail->insertWidget(at++, field);
    tail->insertSpacing(at++, 4);
    QLabel* hint = onboardingLabel(12, QFont::Normal, true, Qt::AlignLeft, content);
    hint->setText(onboarding_texts::builtIn(u"quizAcqOtherHint"));
    tail->insertWidget(at++, hint);
    tail->insertSpacing(at, 12);
    AppButton* go = fullWidthButton(onboarding_texts::builtIn(u"quizContinue"), 50, w);
    // Serves the button and the Return key. Return does not go through the disabled button, so the
    // length is checked here too.
    const auto submitOther = [this] {
        if (otherText_.trimmed().size() < 2) return;
        controller().selectAcqSource(quiz::acqOther.toString());
    };
    connect(go, &QPushButton::clicked, this, submitOther);
    connect(field, &QLineEdit::returnPressed, this, submitOther);
    // Keeps the page's copy and the controller's in step on each edit. The view key does not
    // contain the text, so the state that follows leads to refresh() and the field keeps its
    // cursor.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        otherText_ = text;
        controller().typeAcqSourceOther(text);
    });
    // Added to the holder's layout, under the scroll area, so the button does not scroll away with
    // the tiles.
    w->layout()->addWidget(go);
    return w;
}

// The action's prefix is the stem of three text keys: quizActionDefault gives
// quizActionDefaultTitle, quizActionDefaultBody and quizActionDefaultCta. A new action needs a
// built-in text for each of them.
QWidget* OnboardingQuizPage::buildClosing() {
    const QuizAction action = quizActionFor(state_);
    auto* w = new QWidget(this);
    w->setObjectName(u"closing_"_s + action.prefix);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addStretch(1);
    auto* circle = new TintCircle(96, 0.12, w);
    auto* cl = new QVBoxLayout(circle);
    cl->setContentsMargins(0, 0, 0, 0);
    QLabel* party = emojiLabel(42, circle);
    party->setText(u"🎉"_s);
    cl->addWidget(party);
    l->addWidget(circle, 0, Qt::AlignHCenter);
    l->addSpacing(24);
    QLabel* t = onboardingLabel(24, QFont::Bold, false, Qt::AlignCenter, w);
    t->setObjectName(u"quiz_title"_s);
    t->setText(onboarding_texts::builtIn(action.prefix + u"Title"_s));
    l->addWidget(t);
    l->addSpacing(12);
    QLabel* body = onboardingLabel(15, QFont::Normal, true, Qt::AlignCenter, w);
    body->setObjectName(u"quiz_subtitle"_s);
    body->setText(onboarding_texts::builtIn(action.prefix + u"Body"_s));
    l->addWidget(body);
    l->addStretch(1);
    AppButton* go = fullWidthButton(onboarding_texts::builtIn(action.prefix + u"Cta"_s), 52, w);
    // action ends with this function, so the click handler gets its own copy of the target.
    const QString destination = action.destination;
    connect(go, &QPushButton::clicked, this, [this, destination] {
        controller().finish();
        nav_.go(destination);
    });
    l->addWidget(go);
    l->addSpacing(8);
    return w;
}

// Searches the current view and not the page: after a rebuild the old view still exists for a
// while with the same object names.
QString OnboardingQuizPage::titleText() const {
    auto* l = view_ ? view_->findChild<QLabel*>(u"quiz_title"_s) : nullptr;
    return l ? l->text() : QString();
}

QString OnboardingQuizPage::subtitleText() const {
    auto* l = view_ ? view_->findChild<QLabel*>(u"quiz_subtitle"_s) : nullptr;
    return l ? l->text() : QString();
}

QList<QuizOptionTile*> OnboardingQuizPage::tiles() const {
    return view_ ? view_->findChildren<QuizOptionTile*>() : QList<QuizOptionTile*>();
}

// Null if the current step has no option of this value, so callers have to check.
QuizOptionTile* OnboardingQuizPage::tile(const QString& value) const {
    return view_ ? view_->findChild<QuizOptionTile*>(u"tile_"_s + value) : nullptr;
}

// Null outside the awareness view, whose build function gives the parts their names.
QPushButton* OnboardingQuizPage::awarenessPart(const QString& value, bool knows) const {
    if (!view_) return nullptr;
    return view_->findChild<QPushButton*>(u"awareness_"_s + value + (knows ? u"_know"_s : u"_gap"_s));
}

AppButton* OnboardingQuizPage::continueButton() const {
    return view_ ? view_->findChild<AppButton*>(u"quiz_continue"_s) : nullptr;
}

// Null unless step 4 is shown with its input open; rebuild() uses that to decide about the focus.
QLineEdit* OnboardingQuizPage::otherField() const {
    return view_ ? view_->findChild<QLineEdit*>(u"quiz_other"_s) : nullptr;
}
