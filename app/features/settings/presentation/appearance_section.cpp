/*
 * Draws three rows of cards that pick the language, the colour theme and the text size, with a
 * sample line below at the chosen size. A click or key on a card only starts a write to a settings
 * notifier; the card does not select itself. The provider listeners then call markSelected(),
 * which reads the state back, checks the cards that match it and resizes the preview. Object names
 * tie the parts together: the constructor builds them, and markSelected() and retranslate() match
 * against them, so a change to a name has to be made in all three.
 */
#include "features/settings/presentation/appearance_section.h"

#include "core/settings/app_settings.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace settings {
namespace {

namespace glyph {
inline constexpr char16_t lightMode = 0xe518;
inline constexpr char16_t darkMode = 0xe51c;
inline constexpr char16_t brightnessAuto = 0xe1ab;
}  // namespace glyph

// 200 wide: a leading picture, glyph or "Aa", the label, and the check mark when selected.
class ChoiceCard final : public QAbstractButton {
public:
    enum class Lead { picture, glyph, sample };

    ChoiceCard(QString objectName, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(std::move(objectName));
        setCheckable(true);
        // Qt does not let the checked button of an auto-exclusive group be unchecked, which would
        // stop setSelected(false) from working.
        setAutoExclusive(false);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(200);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setPicture(const QString& resource) {
        lead_ = Lead::picture;
        picture_ = resource;
    }
    void setGlyph(char16_t g) {
        lead_ = Lead::glyph;
        glyph_ = g;
    }
    // "Aa" at the preset's own size, whatever the program's factor.
    void setSample(double scale) {
        lead_ = Lead::sample;
        sampleScale_ = scale;
    }
    // Selection is the state's, never the click's.
    void setSelected(bool on) {
        setChecked(on);
        update();
    }
    void setOnChoose(std::function<void()> f) { onChoose_ = std::move(f); }

    // The size policy is fixed, so this hint decides the card's size. The label is measured in the
    // bolder selected font and the 28 px of the check mark are counted even when it is not shown,
    // so selecting a card does not change its width. With a picture and a 150 px label the width
    // is 14 + 28 + 10 + 150 + 12 + 28 + 4 = 246; paintEvent then leaves 246 - 52 - 12 - 28 = 154
    // px for the text.
    QSize sizeHint() const override {
        const int textHeight = QFontMetrics(theme::uiFont(14, QFont::Medium)).height();
        int lead = 20;
        if (lead_ == Lead::sample) lead = QFontMetrics(sampleFont()).height();
        if (lead_ == Lead::glyph) lead = theme::scaledPixels(22);
        // 200 wide; wider only when a large text size would cut the label.
        const int labelWidth = QFontMetrics(theme::uiFont(14, QFont::DemiBold)).horizontalAdvance(text());
        const int width = std::max(200, 14 + leadWidth() + 10 + labelWidth + 12 + 28 + 4);
        return {width, std::max(textHeight, lead) + 28};
    }

protected:
    // The base class toggles a checkable button here on each click, so a second click on the
    // chosen card would uncheck it.
    void nextCheckState() override {}  // the state decides
    void checkStateSet() override { update(); }
    void changeEvent(QEvent* e) override {
        // The program's text size moved: the label's height with it.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::ApplicationFontChange) updateGeometry();
        QAbstractButton::changeEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Read before the base class handles the release, because that clears the down state.
        // Letting go outside the card therefore chooses nothing.
        const bool inside = rect().contains(e->position().toPoint()) && isDown();
        QAbstractButton::mouseReleaseEvent(e);
        if (inside && onChoose_) onChoose_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // The keys act on the press and do not reach the base class, so they run onChoose_ without
        // a clicked() signal. Code that needs to hear of a choice made by key has to use
        // setOnChoose().
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
            if (onChoose_) onChoose_();
            e->accept();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Space) {
            e->accept();
            return;
        }
        QAbstractButton::keyReleaseEvent(e);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = AppColors::primaryColor();
        const bool selected = isChecked();
        // The 2 px pen is centred on the outline, 1 px to each side, so the 1 px inset keeps the
        // whole border inside the widget.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (selected) {
            p.setBrush(withAlpha(primary, 0.06));
            p.setPen(QPen(primary, 2));
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(hasFocus() ? primary : palette().color(QPalette::Midlight), 1));
        }
        p.drawRoundedRect(box, 12, 12);

        int x = 14;
        const int h = height();
        switch (lead_) {
        case Lead::picture: {
            QSvgRenderer svg(picture_);
            svg.render(&p, QRectF(x, (h - 20) / 2.0, 28, 20));
            x += 28 + 10;
            break;
        }
        case Lead::glyph: {
            p.setPen(selected ? primary : palette().color(QPalette::WindowText));
            const int px = theme::scaledPixels(22);
            p.setFont(theme::iconFont(px));
            p.drawText(QRect(x, 0, px, h), Qt::AlignCenter, QString(QChar(glyph_)));
            x += px + 10;
            break;
        }
        case Lead::sample: {
            p.setPen(selected ? primary : palette().color(QPalette::WindowText));
            p.setFont(sampleFont());
            const int w = QFontMetrics(sampleFont()).horizontalAdvance(u"Aa"_s);
            p.drawText(QRect(x, 0, w, h), Qt::AlignVCenter | Qt::AlignLeft, u"Aa"_s);
            x += w + 10;
            break;
        }
        }
        // Keeps the label clear of the check mark. In a selected card 200 px wide the text ends at
        // 200 - 12 - 28 = 160 and the mark takes 166 to 188.
        const int checkWidth = selected ? 28 : 0;
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(theme::uiFont(14, selected ? QFont::DemiBold : QFont::Medium));
        const QRect textRect(x, 0, width() - x - 12 - checkWidth, h);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        if (selected) {
            p.setPen(primary);
            p.setFont(theme::iconFont(20));
            p.drawText(QRect(width() - 12 - 22, 0, 22, h), Qt::AlignCenter, QString(QChar(icons::checkCircle)));
        }
    }

private:
    // Has to agree with the steps paintEvent adds to x for each kind of lead, since sizeHint()
    // builds the width from it. The final return is reached only by a value outside the enum.
    int leadWidth() const {
        switch (lead_) {
        case Lead::picture: return 28;
        case Lead::glyph: return theme::scaledPixels(22);
        case Lead::sample: return QFontMetrics(sampleFont()).horizontalAdvance(u"Aa"_s);
        }
        return 0;
    }
    QFont sampleFont() const { return theme::uiFontUnscaled(int(std::lround(18 * sampleScale_)), QFont::DemiBold); }

    Lead lead_ = Lead::glyph;
    QString picture_;
    char16_t glyph_ = 0;
    double sampleScale_ = 1.0;
    std::function<void()> onChoose_;
};

}  // namespace

// The sample drawn at the chosen preset's own size, whatever the program's factor; painted, so
// no style sheet puts its own size on it.
class PreviewText final : public QWidget {
public:
    explicit PreviewText(QWidget* parent) : QWidget(parent) {
        setObjectName(u"fontScalePreview"_s);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void set(const QString& text, int pixelSize) {
        if (text == text_ && pixelSize == px_) return;
        text_ = text;
        px_ = pixelSize;
        updateGeometry();
        update();
    }
    QString text() const { return text_; }
    int pixelSize() const { return px_; }
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text_), m.height()};
    }
    // Hides the non-virtual QWidget::font(): inside this class the name means the unscaled font,
    // while a call through a QWidget pointer still gets the widget's own one.
    QFont font() const { return theme::uiFontUnscaled(px_); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text_);
    }

private:
    QString text_;
    int px_ = 14;
};

namespace {

QString presetName(FontScalePreset p) {
    switch (p) {
    case FontScalePreset::small: return u"small"_s;
    case FontScalePreset::regular: return u"regular"_s;
    case FontScalePreset::large: return u"large"_s;
    case FontScalePreset::extraLarge: return u"extraLarge"_s;
    }
    return {};
}

// "Крупный (115%)"
QString presetLabel(FontScalePreset p) {
    // Rounded rather than cut: 1.15 * 100 comes out just under 115 in binary floating point, and a
    // plain cast to int would show 114.
    return labelOf(p) + u" ("_s + QString::number(std::lround(scaleOf(p) * 100)) + u"%)"_s;
}

QLabel* heading(QWidget* parent) {
    QLabel* l = plainLabel(u"heading"_s, parent);
    return l;
}

}  // namespace

AppearanceSection::AppearanceSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"appearanceSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // cards_ is filled only here, so a card that is not passed to addRow() is out of reach for
    // card(), markSelected() and retranslate().
    auto addRow = [&](std::initializer_list<ChoiceCard*> cards) {
        auto* row = new QWidget(this);
        auto* flow = new FlowLayout(row, 12, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        for (ChoiceCard* c : cards) {
            c->setParent(row);
            flow->addWidget(c);
            cards_ << c;
        }
        column->addWidget(row);
    };

    languageHeading_ = heading(this);
    column->addWidget(languageHeading_);
    auto* uz = new ChoiceCard(u"languageCard_uz"_s, this);
    uz->setPicture(u":/bexlora/icons/svg/flag-uz.svg"_s);
    uz->setText(u"O'zbekcha"_s);
    auto* ru = new ChoiceCard(u"languageCard_ru"_s, this);
    ru->setPicture(u":/bexlora/icons/svg/flag-ru.svg"_s);
    ru->setText(u"Русский"_s);
    for (auto [card, code] : {std::pair{uz, u"uz"_s}, std::pair{ru, u"ru"_s}})
        card->setOnChoose([this, code] { spawn(container_.notifier(appSettingsProvider).setLocale(code), this); });
    addRow({uz, ru});

    column->addSpacing(8);
    themeHeading_ = heading(this);
    column->addWidget(themeHeading_);
    const std::pair<ThemeMode, char16_t> themes[] = {{ThemeMode::light, glyph::lightMode},
                                                     {ThemeMode::dark, glyph::darkMode},
                                                     {ThemeMode::system, glyph::brightnessAuto}};
    QList<ChoiceCard*> themeCards;
    for (auto [mode, g] : themes) {
        // retranslate() looks these cards up by the fixed names themeCard_light, themeCard_dark
        // and themeCard_system, so themeModeName() has to go on giving those suffixes or the
        // labels stay empty.
        auto* c = new ChoiceCard(u"themeCard_"_s + themeModeName(mode), this);
        c->setGlyph(g);
        c->setOnChoose([this, mode] { spawn(container_.notifier(appSettingsProvider).setThemeMode(mode), this); });
        themeCards << c;
    }
    addRow({themeCards[0], themeCards[1], themeCards[2]});

    column->addSpacing(8);
    sizeHeading_ = heading(this);
    column->addWidget(sizeHeading_);
    QList<ChoiceCard*> sizeCards;
    for (FontScalePreset preset : fontScalePresets) {
        auto* c = new ChoiceCard(u"fontScaleCard_"_s + presetName(preset), this);
        c->setSample(scaleOf(preset));
        // The state is given the number, not the preset; markSelected() turns it back into a
        // preset with fromScale().
        const double scale = scaleOf(preset);
        c->setOnChoose([this, scale] { spawn(container_.notifier(textScaleProvider).set(scale), this); });
        sizeCards << c;
    }
    // Needs at least four entries in fontScalePresets. A fifth card would be created above but
    // would reach neither the row nor cards_.
    addRow({sizeCards[0], sizeCards[1], sizeCards[2], sizeCards[3]});

    auto* previewBox = new QFrame(this);
    previewBox->setObjectName(u"fontScalePreviewBox"_s);
    previewBox->setProperty("role", u"outlinedBox"_s);
    previewBox->setMaximumWidth(640);
    auto* previewColumn = new QVBoxLayout(previewBox);
    previewColumn->setContentsMargins(16, 14, 16, 14);
    preview_ = new PreviewText(previewBox);
    previewColumn->addWidget(preview_);
    column->addWidget(previewBox);
    column->addStretch(1);

    subscriptions_ += container_.listen(appSettingsProvider, [this](const AppSettings&) { markSelected(); });
    subscriptions_ += container_.listen(textScaleProvider, [this](const double&) { markSelected(); });
    retranslate();
    markSelected();
}

AppearanceSection::~AppearanceSection() { subscriptions_.clear(); }

// Returns null for an unknown name, so callers have to check.
QAbstractButton* AppearanceSection::card(const QString& objectName) const {
    for (QAbstractButton* c : cards_)
        if (c->objectName() == objectName) return c;
    return nullptr;
}

void AppearanceSection::markSelected() {
    const AppSettings s = container_.read(appSettingsProvider);
    // Keeps the part before the first underscore or hyphen: ru_RU and ru-RU both give ru. A
    // language without a card leaves both language cards unchecked.
    const QString language = s.locale.section(u'_', 0, 0).section(u'-', 0, 0);
    // The scale need not be a preset's own: 1.2 counts as large, and the preview then uses that
    // preset's 1.15, so 14 * 1.15 = 16.1 is drawn at 16 and not at the 17 that 1.2 would give.
    const FontScalePreset current = fromScale(container_.read(textScaleProvider));
    for (QAbstractButton* b : cards_) {
        // The cast holds because addRow() puts nothing but ChoiceCard pointers into cards_; the
        // header knows them only as QAbstractButton.
        auto* c = static_cast<ChoiceCard*>(b);
        const QString name = c->objectName();
        bool on = false;
        // The offsets 13 and 10 are the lengths of the two prefixes. A name with neither prefix is
        // taken for a text size card, so a new kind of card needs its own branch before the last
        // one.
        if (name.startsWith(u"languageCard_"))
            on = name.mid(13) == language;
        else if (name.startsWith(u"themeCard_"))
            on = name.mid(10) == themeModeName(s.themeMode);
        else
            on = name == u"fontScaleCard_"_s + presetName(current);
        c->setSelected(on);
    }
    preview_->set(settings_texts::fontSizePreview(), int(std::lround(14 * scaleOf(current))));
}

void AppearanceSection::retranslate() {
    languageHeading_->setText(l10n::tr(u"Язык", u"Ilova tili"));
    themeHeading_->setText(l10n::tr(u"Темы", u"Mavzular"));
    sizeHeading_->setText(settings_texts::fontSize());
    const std::pair<const char16_t*, QString> themeLabels[] = {
        {u"themeCard_light", l10n::tr(u"Светлая", u"Yorqin")},
        {u"themeCard_dark", l10n::tr(u"Темная", u"Qorong'u")},
        {u"themeCard_system", l10n::tr(u"Системная", u"Tizim")},
    };
    for (const auto& [name, label] : themeLabels)
        if (QAbstractButton* c = card(QString::fromUtf16(name))) c->setText(label);
    for (FontScalePreset preset : fontScalePresets)
        if (QAbstractButton* c = card(u"fontScaleCard_"_s + presetName(preset))) c->setText(presetLabel(preset));
    // Passes the current size back in, because markSelected() alone decides it.
    preview_->set(settings_texts::fontSizePreview(), preview_->pixelSize());
}

QString AppearanceSection::previewText() const { return preview_->text(); }
int AppearanceSection::previewPixelSize() const { return preview_->pixelSize(); }

void AppearanceSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace settings
