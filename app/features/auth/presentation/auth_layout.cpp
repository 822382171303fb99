/*
 * Lays out an auth page in two halves: a brand panel with silhouette and welcome line, and a form
 * side with the page's own widget in a scrolling column. When the window is narrow the brand panel
 * goes and a logo above the form takes its place. The language menu and the back button float over
 * the form side outside its layout, so an event filter places them when that side is resized or
 * shown. Choosing a language only writes the setting; the menu listens to that setting, and the
 * other texts are renewed on LanguageChange.
 */
#include "features/auth/presentation/auth_layout.h"

#include "core/settings/app_settings.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/auth/presentation/auth_art.h"
#include "features/auth/presentation/auth_form.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QRandomGenerator>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t expandLessGlyph = 0xe5ce;
// The service's web address under the welcome line.
const QString webAddress = u"bexlora.uz"_s;

// The brand half: the primary colour behind everything. In the dark theme the primary colour
// is a pale tint that white text does not read on, so the filled-button colour (the primary of
// the light theme, shared by both) is taken there.
class BrandPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::colors().filledButton);
    }
};
// The form half: the page background of the theme in force.
class FormSide : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The colour is read at each paint, so a change of theme needs no more than a repaint.
        p.fillRect(rect(), AppTheme::colors().background);
    }
};
}  // namespace

// ---- AuthLogo ----------------------------------------------------------------------------

AuthLogo::AuthLogo(Kind kind, int height, QWidget* parent) : QWidget(parent), kind_(kind), height_(height) {
    setFixedHeight(height);
    // Clicks on the logo go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The width is rounded up and two pixels are added, so that the end of the word is not cut off:
// 151.2 becomes 154.
QSize AuthLogo::sizeHint() const { return {qCeil(authart::logoWidth(height_)) + 2, height_}; }

void AuthLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area(0, 0, width(), height_);
    // On the brand panel the letter takes the panel's own colour, which makes it look cut out of
    // the white tile. On the page the word follows the theme's text colour, and the logo is
    // centred because it is given the whole width of the column.
    if (kind_ == Kind::OnBrand)
        authart::paintLogo(p, area, Qt::white, Qt::white, AppTheme::colors().filledButton, false);
    else
        authart::paintLogo(p, area, AppTheme::colors().onSurface, AppColors::primaryColor(), Qt::white, true);
}

// ---- AuthAnimalSilhouette ----------------------------------------------------------------

AuthAnimalSilhouette::AuthAnimalSilhouette(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AuthAnimalSilhouette::paintEvent(QPaintEvent*) {
    // Chosen at the first paint and then kept, so resizing does not swap the animal. bounded(8)
    // gives 0 to 7, which is always a valid index into eight names.
    if (animal_.isEmpty()) {
        QRandomGenerator fresh = QRandomGenerator::securelySeeded();
        animal_ = authart::animalNames().at(fresh.bounded(static_cast<int>(authart::animalNames().size())));
    }
    QSvgRenderer svg(authart::animalSvg(animal_, Qt::white));
    if (!svg.isValid()) return;
    // Drawn whole first, then faded, so that overlapping parts do not show through each other.
    const int side = width();
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The inner block ends this painter before the picture is drawn to the widget.
        QPainter ip(&picture);
        ip.setRenderHint(QPainter::Antialiasing);
        svg.render(&ip, QRectF(0, 0, side, side));
    }
    QPainter p(this);
    p.setOpacity(0.10);
    // At the full width, a tenth of the half-height above the centre.
    const qreal centreY = height() / 2.0 - height() / 20.0;
    // With a panel 600 wide and 800 high the centre lies at 400 - 40 = 360 and the picture runs
    // from 60 to 660. On a panel wider than it is high the picture overruns top and bottom and is
    // clipped there.
    p.drawImage(QPointF(0, centreY - side / 2.0), picture);
}

// ---- AuthLanguageMenu --------------------------------------------------------------------

AuthLanguageMenu::AuthLanguageMenu(ProviderContainer& container, QWidget* parent)
    : QPushButton(parent), container_(container) {
    setObjectName(u"languageMenu"_s);
    setCursor(Qt::PointingHandCursor);
    setProperty("role", u"pill"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 8, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setFont(theme::iconFont(18));
    icon->setText(QString(QChar(icons::language)));
    codeLabel_ = plainLabel(u"emphasis"_s, this);
    arrow_ = new QLabel(this);
    arrow_->setFont(theme::iconFont(18));
    for (QLabel* l : {icon, codeLabel_, arrow_}) {
        // The labels cover the button, so they must let the mouse through for the click to reach
        // it.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(l);
    }
    setMinimumWidth(96);

    menu_ = new QMenu(this);
    menu_->setObjectName(u"languageChoices"_s);
    connect(menu_, &QMenu::aboutToHide, this, [this] { arrow_->setText(QString(QChar(icons::expandMore))); });
    // The signal comes before the menu is visible, so the arrow is set directly here; refresh()
    // would ask isVisible() and still get the old state.
    connect(menu_, &QMenu::aboutToShow, this, [this] { arrow_->setText(QString(expandLessGlyph)); });
    connect(this, &QPushButton::clicked, this, &AuthLanguageMenu::toggle);

    // The listener fires at once, inside this constructor, and refresh() uses the labels and the
    // menu, so this has to stay after they are made.
    subs_ += container_.listen(
        appSettingsProvider,
        [this](const AppSettings& s) {
            code_ = l10n::resolveLanguage(s.locale);
            refresh();
        },
        ListenOptions{.fireImmediately = true});
}

AuthLanguageMenu::~AuthLanguageMenu() = default;

bool AuthLanguageMenu::isOpen() const { return menu_->isVisible(); }

void AuthLanguageMenu::toggle() {
    if (menu_->isVisible()) {
        menu_->hide();
        return;
    }
    // Opens four pixels below the button's lower left corner. popup() returns at once and does not
    // wait for a choice.
    menu_->popup(mapToGlobal(QPoint(0, height() + 4)));
}

void AuthLanguageMenu::refresh() {
    codeLabel_->setText(code_.toUpper());
    arrow_->setText(QString(QChar(menu_->isVisible() ? expandLessGlyph : icons::expandMore)));
    setToolTip(l10n::tr(u"Язык", u"Ilova tili"));
    // Clearing deletes the actions the menu owns together with their connections, so repeated
    // refreshes do not pile up entries.
    menu_->clear();
    for (const QString& code : {u"uz"_s, u"ru"_s}) {
        // The language in force is left out: with "ru" only the Uzbek entry is offered.
        if (code == code_) continue;
        QAction* a = menu_->addAction(code == u"ru" ? u"Русский язык"_s : u"O'zbek tili"_s);
        a->setData(code);
        // The handler leaves code_ alone; the listener in the constructor sets it once the setting
        // has changed.
        connect(a, &QAction::triggered, this,
                [this, code] { spawn(container_.notifier(appSettingsProvider).setLocale(code), this); });
    }
}

void AuthLanguageMenu::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refresh();
    QPushButton::changeEvent(event);
}

// ---- AuthSplitLayout ---------------------------------------------------------------------

AuthSplitLayout::AuthSplitLayout(ProviderContainer& container, QWidget* child, std::function<void()> back,
                                 QWidget* parent)
    : QWidget(parent), onBack_(std::move(back)) {
    setObjectName(u"authSplitLayout"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    brand_ = new BrandPanel(this);
    brand_->setObjectName(u"brandPanel"_s);
    brand_->installEventFilter(this);
    // Made before the other children of the panel, so it lies beneath them. It is in no layout and
    // gets its size from eventFilter().
    silhouette_ = new AuthAnimalSilhouette(brand_);
    auto* brandColumn = new QVBoxLayout(brand_);
    brandColumn->setContentsMargins(56, 48, 56, 56);
    brandColumn->setSpacing(0);
    brandColumn->addWidget(new AuthLogo(AuthLogo::Kind::OnBrand, 36, brand_), 0, Qt::AlignLeft);
    // Pushes the welcome line and the address to the bottom while the logo stays at the top.
    brandColumn->addStretch(1);
    welcome_ = plainLabel(u"brandHeadline"_s, brand_, true);
    welcome_->setObjectName(u"welcomeLine"_s);
    brandColumn->addWidget(welcome_);
    brandColumn->addSpacing(12);
    auto* address = plainLabel(u"brandLine"_s, brand_);
    address->setText(webAddress);
    brandColumn->addWidget(address);
    // Both halves have stretch 1 and share the width; when the brand panel is hidden the form side
    // gets all of it.
    row->addWidget(brand_, 1);

    formSide_ = new FormSide(this);
    formSide_->setObjectName(u"formSide"_s);
    formSide_->installEventFilter(this);
    auto* sideLayout = new QVBoxLayout(formSide_);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(formSide_);
    // The inner widget grows with the viewport, so the stretches above and below the column centre
    // a short form, while a tall one scrolls.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport fills itself with the theme's page colour (the palette follows the theme).
    scroll_->viewport()->setBackgroundRole(QPalette::Window);
    scroll_->viewport()->setAutoFillBackground(true);
    auto* inner = new QWidget(scroll_);
    inner->setObjectName(u"formInner"_s);
    auto* innerColumn = new QVBoxLayout(inner);
    // The top margin of 64 keeps the unscrolled form clear of the floating buttons: the back
    // button starts at 16, is 40 high and ends at 56.
    innerColumn->setContentsMargins(24, 64, 24, 32);
    innerColumn->setSpacing(0);
    innerColumn->addStretch(1);

    auto* column = new QWidget(inner);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    narrowLogo_ = new QWidget(column);
    narrowLogo_->setObjectName(u"narrowLogo"_s);
    auto* logoColumn = new QVBoxLayout(narrowLogo_);
    logoColumn->setContentsMargins(0, 0, 0, 24);
    logoColumn->addWidget(new AuthLogo(AuthLogo::Kind::App, 56, narrowLogo_));
    columnLayout->addWidget(narrowLogo_);
    // From here on the page's widget belongs to the column and is deleted with this layout.
    child->setParent(column);
    columnLayout->addWidget(child);
    innerColumn->addLayout(centredRow(column, 380));
    innerColumn->addStretch(1);
    scroll_->setWidget(inner);
    sideLayout->addWidget(scroll_);
    row->addWidget(formSide_, 1);

    language_ = new AuthLanguageMenu(container, formSide_);
    // Without a callback there is no back button, which is why the later uses of back_ check it
    // first.
    if (onBack_) {
        back_ = new AppButton(AppButton::Variant::Text, formSide_);
        back_->setObjectName(u"backButton"_s);
        back_->setProperty("role", u"roundIcon"_s);
        back_->setFont(theme::iconFont(22));
        back_->setText(QString(QChar(icons::arrowBack)));
        back_->setFixedSize(40, 40);
        // Keeps Enter in a dialog from pressing the back button.
        back_->setAutoDefault(false);
        connect(back_, &QPushButton::clicked, this, [this] {
            // A copy is called, because going back may destroy this layout and onBack_ with it
            // while the function is still running.
            if (auto fn = onBack_) fn();
        });
    }
    // Also places the overlays, so it must come after the language menu and the back button exist.
    retranslate();
    applyWidth();
}

// A width of exactly wideAbove still counts as narrow.
bool AuthSplitLayout::isWide() const { return width() > wideAbove; }

void AuthSplitLayout::applyWidth() {
    const bool wide = isWide();
    // The two are switched in opposite directions, so one logo is shown at any width.
    brand_->setVisible(wide);
    narrowLogo_->setVisible(!wide);
}

void AuthSplitLayout::placeOverlays() {
    // Sized first, because the position depends on the menu's width: 500 wide with a menu of 96
    // puts it at 500 - 16 - 96 = 388.
    language_->adjustSize();
    language_->move(formSide_->width() - 16 - language_->width(), 16);
    // Raised so that the scroll area, which fills the form side, does not cover it.
    language_->raise();
    if (back_) {
        back_->move(16, 16);
        back_->raise();
    }
}

void AuthSplitLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

// A Resize event arrives when the widget already has its new size, so width() and rect() are
// current here. The event is only observed and goes on to the widget through the base class's
// answer.
bool AuthSplitLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == formSide_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) placeOverlays();
    if (watched == brand_ && event->type() == QEvent::Resize) silhouette_->setGeometry(brand_->rect());
    return QWidget::eventFilter(watched, event);
}

void AuthSplitLayout::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void AuthSplitLayout::retranslate() {
    welcome_->setText(l10n::tr(u"Добро пожаловать в Bexlora Desktop", u"Bexlora Desktop'ga xush kelibsiz"));
    if (back_) back_->setToolTip(l10n::tr(u"Назад", u"Orqaga"));
    // Placed again because a change of text or style can alter the width the menu needs.
    placeOverlays();
}
