/*
 * Exercises the theme and the fonts against the running application and reads the outcome back
 * from palettes, resolved widget fonts and grabbed pixels. The theme, the text factor and the
 * loaded font families are process-wide, so one test can affect the next. The two theme suites
 * therefore return to the light theme after each test, and the text scale suite also puts the
 * factor back to 1.0. Loaded font families have no such reset, which makes the place of the font
 * suite matter. Data-driven tests pair a _data slot, which fills rows, with a slot of the same
 * name that runs once per row.
 */
#include "theme/app_theme.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Compares channel by channel and ignores alpha, so a caller that cares about transparency must
// check it separately. The default tolerance is tight enough to tell the light page colour
// 0xF9FAFB from white: red differs by 6 and green by 5, both above 4.
bool near(const QColor& a, const QColor& b, int tolerance = 4) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
QString describe(const QColor& c) { return c.name(); }
}  // namespace

// Runs first: before anything loaded the fonts, a folder without them must leave the program
// running on the platform's fonts.
class FontsTest : public QObject {
    Q_OBJECT
private slots:
    // loadFonts stores only families it managed to load, so this failed attempt leaves the state
    // empty and a later call searches again. The family reported is then the one uiFontFamily()
    // takes from the application font.
    void missingFontFilesFallBack() {
        QTemporaryDir empty;
        const theme::LoadedFonts fonts = theme::loadFonts({empty.path()});
        QVERIFY(fonts.iconFamily.isEmpty());
        QVERIFY(!theme::hasIconFont());
        QCOMPARE(fonts.uiFamily, QApplication::font().family());
        // uiFont multiplies by the text factor, so 15 comes back as 15 only while the factor is
        // 1.0. iconFont does not scale, so its 20 holds at any factor.
        QCOMPARE(theme::uiFont(15, QFont::DemiBold).pixelSize(), 15);
        QCOMPARE(theme::iconFont(20).pixelSize(), 20);
    }

    void installedFontsLoad() {
        if (!QFileInfo::exists(u"/usr/share/fonts/opentype/inter/Inter-Regular.otf"_s))
            QSKIP("fonts-inter is not installed (scripts/setup installs it)");
        const theme::LoadedFonts fonts = theme::loadFonts();
        QCOMPARE(fonts.uiFamily, u"Inter"_s);
        QCOMPARE(fonts.iconFamily, u"Material Icons"_s);
        // The style name comes from the font file, so both spellings of the semi-bold face are
        // accepted.
        QVERIFY(QFontDatabase::styles(u"Inter"_s).contains(u"Semi Bold"_s) ||
                QFontDatabase::styles(u"Inter"_s).contains(u"SemiBold"_s));
        // The code point lies in Unicode's private use area, and iconFont turns font merging off,
        // so the glyph has to come from the icon font itself and not from a fallback.
        QVERIFY(QFontMetrics(theme::iconFont(36)).inFont(QChar(0xe001)));
    }
};

class AppThemeTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row.
    // aLiveSwitchKeepsWhatWasTyped depends on it, because it expects a light start without
    // applying a theme itself.
    void cleanup() { AppTheme::apply(Brightness::Light); }

    void applyingAThemeSetsColoursPaletteAndSheet_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("primary");
        // Red and error need separate columns: in light they differ, 0xB42318 against 0xF04438,
        // while in dark both are 0xFF7B72. Only the light row can reveal that the two were
        // swapped.
        QTest::addColumn<QColor>("red");
        QTest::addColumn<QColor>("error");
        QTest::newRow("light") << false << QColor(0xF9FAFB) << QColor(Qt::white) << QColor(0x1D1D1D) << QColor(0x6938EF)
                               << QColor(0xB42318) << QColor(0xF04438);
        QTest::newRow("dark") << true << QColor(0x15202B) << QColor(0x202932) << QColor(Qt::white) << QColor(0xB9A8FF)
                              << QColor(0xFF7B72) << QColor(0xFF7B72);
    }
    void applyingAThemeSetsColoursPaletteAndSheet() {
        QFETCH(bool, dark);
        QFETCH(QColor, window);
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QFETCH(QColor, primary);
        QFETCH(QColor, red);
        QFETCH(QColor, error);
        const Brightness b = dark ? Brightness::Dark : Brightness::Light;
        // Starts from the opposite theme, because applying the brightness already in force redoes
        // nothing. The light row would otherwise begin in the light theme left by cleanup() and
        // prove no change; it also gives "before" a sheet that must differ.
        AppTheme::apply(dark ? Brightness::Light : Brightness::Dark);
        const QString before = qApp->styleSheet();
        AppTheme::apply(b);

        QCOMPARE(AppTheme::brightness(), b);
        QCOMPARE(AppColors::primaryColor(), primary);
        QCOMPARE(AppColors::red(), red);
        QCOMPARE(AppColors::errorColor(), error);
        const QPalette p = QApplication::palette();
        QCOMPARE(p.color(QPalette::Window), window);
        QCOMPARE(p.color(QPalette::Base), base);
        QCOMPARE(p.color(QPalette::Text), text);
        QCOMPARE(p.color(QPalette::PlaceholderText), QColor(0x98A2B3));
        // Building the same theme a second time must give an identical sheet, as long as the fonts
        // and the text factor have not changed in between.
        QCOMPARE(qApp->styleSheet(), AppTheme::of(b).styleSheet);
        QVERIFY(qApp->styleSheet() != before);
        QCOMPARE(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    }

    // Tones painted widgets read; they must not follow the brightness.
    void fixedTonesKeepTheirValuesInBothThemes() {
        for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
            AppTheme::apply(b);
            QCOMPARE(AppColors::muted(), QColor(0x868686));
            QCOMPARE(AppColors::telegram(), QColor(0x0088CC));
            QCOMPARE(AppColors::caution(), QColor(0xFB8C00));
        }
    }

    // What the sheet does to real widgets, read back from their pixels.
    void theSheetStylesTheWidgets_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theSheetStylesTheWidgets() {
        QFETCH(bool, dark);
        AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
        // Expected colours are taken from the theme's own roles, so this test checks which role
        // the sheet uses in which place, while the colour values are pinned by the palette test
        // above.
        const ThemeColors c = ThemeColors::of(dark ? Brightness::Dark : Brightness::Light);
        QWidget window;
        window.resize(600, 500);
        auto* column = new QVBoxLayout(&window);
        auto* card = new CardFrame();
        // The fixed size makes (100, 50) the centre of the card and (100, 0) the middle of its top
        // border, well away from the rounded corners.
        card->setFixedSize(200, 100);
        auto* field = new QLineEdit();
        auto* filled = new AppButton(u"Saqlash"_s, AppButton::Variant::Filled);
        auto* outlined = new AppButton(u"Bekor"_s, AppButton::Variant::Outlined);
        // Adding a widget to the layout makes the window its parent, so the window on the stack
        // deletes them all at the end of the test.
        for (QWidget* w : QList<QWidget*>{card, field, filled, outlined}) column->addWidget(w);
        window.show();
        // Waits for an active window, not just a visible one, since a widget gets keyboard focus
        // only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Moves focus away from the input, which would otherwise be able to hold it and show the
        // focus border where the enabled border is checked.
        outlined->setFocus();

        const QImage cardImage = card->grab().toImage();
        QVERIFY2(near(cardImage.pixelColor(100, 50), c.surface), qPrintable(describe(cardImage.pixelColor(100, 50))));
        QVERIFY(near(cardImage.pixelColor(100, 0), c.outline));
        // Rounded: the very corner is not the card.
        const QColor corner = cardImage.pixelColor(0, 0);
        // Two outcomes count as rounded: a corner that is at least partly transparent in the grab,
        // or an opaque one in a colour other than the outline.
        QVERIFY(corner.alpha() < 255 || !near(corner, c.outline));

        const QImage fieldImage = field->grab().toImage();
        QVERIFY(near(fieldImage.pixelColor(fieldImage.width() / 2, fieldImage.height() / 2), c.surface));
        QVERIFY2(near(fieldImage.pixelColor(fieldImage.width() / 2, 0), c.inputBorder),
                 qPrintable(describe(fieldImage.pixelColor(fieldImage.width() / 2, 0)) + u" "_s +
                            describe(fieldImage.pixelColor(fieldImage.width() / 2, 1))));
        QVERIFY(field->height() >= 44);  // 14 px padding around a line of text

        // The fill is the same in both themes and does not follow the primary colour, which is
        // 0xB9A8FF in dark. Sampling 6 px from the left edge keeps the caption out of the reading.
        QVERIFY(near(filled->grab().toImage().pixelColor(6, filled->height() / 2), QColor(0x6938EF)));
        QCOMPARE(filled->height(), 44);
        QCOMPARE(outlined->height(), 44);

        // Focus turns the input border to the focus colour.
        field->setFocus();
        // Focus may arrive only after events are processed, so the grab has to wait for it or it
        // could still show the enabled border.
        QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
        const QImage focused = field->grab().toImage();
        QVERIFY(near(focused.pixelColor(focused.width() / 2, 0), c.focusBorder));
    }

    // A role names its look in the sheet; a widget carrying it gets the size, weight and colour.
    void rolesStyleTheWidgetsThatCarryThem_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("pixelSize");  // -1: not set by the role
        QTest::addColumn<int>("weight");
        QTest::addColumn<QColor>("colour");  // invalid: not set by the role
        // Rows are built from the light roles because the test applies the light theme; rows with
        // a literal colour pin a value directly.
        const ThemeColors c = ThemeColors::light();
        // A default-constructed QColor is invalid, which makes the test skip the colour check for
        // that row.
        const QColor none;
        QTest::newRow("page title") << u"label"_s << u"pageTitle"_s << QString() << 28 << 600 << none;
        QTest::newRow("bold title") << u"label"_s << u"boldTitle"_s << QString() << 18 << 700 << none;
        QTest::newRow("greeting") << u"label"_s << u"greeting"_s << QString() << 16 << 500 << none;
        QTest::newRow("secondary body") << u"label"_s << u"secondaryBody"_s << QString() << 14 << -1 << c.secondaryText;
        QTest::newRow("secondary small") << u"label"_s << u"secondarySmall"_s << QString() << 13 << -1
                                         << c.secondaryText;
        QTest::newRow("hint") << u"label"_s << u"hint"_s << QString() << 14 << -1 << c.hint;
        QTest::newRow("action") << u"label"_s << u"action"_s << QString() << -1 << 500 << c.primary;
        QTest::newRow("badge") << u"label"_s << u"badge"_s << QString() << 11 << 600 << c.primary;
        QTest::newRow("alert") << u"label"_s << u"alert"_s << QString() << -1 << -1 << c.error;
        QTest::newRow("danger") << u"label"_s << u"danger"_s << QString() << -1 << -1 << QColor(0xF04438);
        QTest::newRow("group title") << u"label"_s << u"groupTitle"_s << QString() << 11 << 600 << c.secondaryText;
        QTest::newRow("countdown") << u"label"_s << u"countdown"_s << QString() << 14 << 500 << none;
        QTest::newRow("destructive icon button")
            << u"tool"_s << u"iconButton"_s << u"destructive"_s << -1 << -1 << QColor(0xF04438);
        QTest::newRow("password eye") << u"tool"_s << u"inputEye"_s << QString() << -1 << -1 << c.secondaryText;
        // A tone wins over the colour of the label's role.
        QTest::newRow("muted tone") << u"label"_s << u"body"_s << u"muted"_s << 14 << -1 << QColor(0x868686);
        QTest::newRow("warning tone") << u"label"_s << u"caption"_s << u"warning"_s << 12 << -1 << QColor(0xF79009);
        QTest::newRow("secondary tone") << u"label"_s << u"heading"_s << u"secondary"_s << 16 << 600 << c.secondaryText;
        // No role is given here, so the tone alone must colour the label.
        QTest::newRow("telegram tone") << u"label"_s << QString() << u"telegram"_s << -1 << -1 << QColor(0x0088CC);
        QTest::newRow("round action") << u"tool"_s << u"roundAction"_s << u"danger"_s << -1 << -1 << QColor(0xF04438);
    }
    void rolesStyleTheWidgetsThatCarryThem() {
        QFETCH(QString, kind);
        QFETCH(QString, role);
        QFETCH(QString, tone);
        QFETCH(int, pixelSize);
        QFETCH(int, weight);
        QFETCH(QColor, colour);
        AppTheme::apply(Brightness::Light);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // The cast gives both branches a common type; QToolButton* and QLabel* do not convert to
        // each other.
        QWidget* w = kind == u"tool" ? static_cast<QWidget*>(new QToolButton()) : new QLabel(u"12:00"_s);
        // Role and tone are set before the window is shown because Qt matches property selectors
        // when a widget is polished; a later change would not restyle it by itself.
        w->setProperty("role", role);
        if (!tone.isEmpty()) w->setProperty("tone", tone);
        column->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (pixelSize > 0) QCOMPARE(w->font().pixelSize(), pixelSize);
        if (weight > 0) QCOMPARE(int(w->font().weight()), weight);
        if (colour.isValid()) {
            // Reads the palette role each kind of widget draws its text with, ButtonText for the
            // tool button and WindowText for the label.
            const QPalette::ColorRole fg = kind == u"tool" ? QPalette::ButtonText : QPalette::WindowText;
            QCOMPARE(w->palette().color(fg), colour);
        }
    }

    // Filled buttons that take a tone's colour in place of the variant's, read back from pixels.
    void fillTonesPaintFilledButtons_data() {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("text");
        QTest::newRow("danger") << QByteArray("tone") << u"dangerFill"_s << QColor(0xF04438) << QColor(Qt::white);
        QTest::newRow("telegram") << QByteArray("tone") << u"telegramFill"_s << QColor(0x0088CC) << QColor(Qt::white);
        QTest::newRow("repayment") << QByteArray("tone") << u"repayment"_s << QColor(0x17B26A) << QColor(Qt::white);
        QTest::newRow("muted") << QByteArray("muted") << u"true"_s << QColor(0x5C3B8D) << QColor(0xB5B5B5);
    }
    void fillTonesPaintFilledButtons() {
        QFETCH(QByteArray, property);
        QFETCH(QString, value);
        QFETCH(QColor, fill);
        QFETCH(QColor, text);
        AppTheme::apply(Brightness::Light);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* button = new AppButton(u"Saqlash"_s, AppButton::Variant::Filled);
        // The value column holds text, so "true" is turned into a real boolean here. Only the
        // muted row needs that, as it sets a property of its own instead of a tone.
        button->setProperty(property.constData(), value == u"true" ? QVariant(true) : QVariant(value));
        column->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(near(button->grab().toImage().pixelColor(6, button->height() / 2), fill));
        // The text colour is read from the palette because antialiased glyph pixels blend with the
        // fill and would not match exactly.
        QCOMPARE(button->palette().color(QPalette::ButtonText), text);
    }

    void aLiveSwitchKeepsWhatWasTyped() {
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(&field, u"Alisher"_s);
        // Samples the centre, which the short word typed from the left edge does not reach.
        const QColor lightBase = field.grab().toImage().pixelColor(field.width() / 2, field.height() / 2);
        AppTheme::apply(Brightness::Dark);
        testkit::settle();
        QCOMPARE(field.text(), u"Alisher"_s);
        const QColor darkBase = field.grab().toImage().pixelColor(field.width() / 2, field.height() / 2);
        QVERIFY(near(lightBase, QColor(Qt::white)));
        QVERIFY(near(darkBase, QColor(0x202932)));
    }
};

// The text factor reaches the style sheet's sizes, the application font and the fonts set in
// code, at once and back again without drift.
class TextScaleTest : public QObject {
    Q_OBJECT

    static int shownPixels(QWidget* w) {
        // Sheet fonts are resolved when a widget is polished, so polishing is forced before the
        // size is read.
        w->ensurePolished();
        return w->font().pixelSize();
    }

private slots:
    // Without the factor reset, later size checks would read scaled values: at 1.15 a 28 px page
    // title would come out as 32.
    void cleanup() {
        AppTheme::setTextScale(1.0);
        AppTheme::apply(Brightness::Light);
    }

    // The labels cover the different sources of a text size: the sheet, a font set in code, a font
    // kept fixed, the inherited application font, and sheet and code together.
    void aChangeScalesEveryKindOfText() {
        AppTheme::setTextScale(1.0);
        AppTheme::apply(Brightness::Light);
        QWidget root;
        auto* sheet = new QLabel(u"a"_s, &root);
        sheet->setProperty("role", u"title"_s);  // 20 px in the sheet
        auto* code = new QLabel(u"b"_s, &root);
        code->setFont(theme::uiFont(15));
        auto* fixed = new QLabel(u"c"_s, &root);
        // The unscaled font leaves the factor out when it is made, and the property below keeps it
        // out when the factor changes later; the label needs both to stay at 14.
        fixed->setFont(theme::uiFontUnscaled(14));
        fixed->setProperty(theme::fixedFontProperty, true);
        auto* plain = new QLabel(u"d"_s, &root);
        // A sheet's size wins over one set in code, and is scaled once.
        auto* both = new QLabel(u"e"_s, &root);
        both->setProperty("role", u"title"_s);
        both->setFont(theme::uiFont(24));
        root.show();
        QCOMPARE(shownPixels(both), 20);
        QCOMPARE(shownPixels(sheet), 20);
        QCOMPARE(shownPixels(code), 15);
        QCOMPARE(shownPixels(plain), 14);

        AppTheme::setTextScale(1.3);
        QCOMPARE(shownPixels(sheet), 26);
        QCOMPARE(shownPixels(code), 20);  // 19.5 rounded
        // 14 × 1.3 is 18.2, rounded to 18.
        QCOMPARE(shownPixels(plain), 18);
        QCOMPARE(shownPixels(fixed), 14);
        // Only the sheet's 20 px, scaled once, gives 26. Scaling twice would give 34, and the 24
        // px set in code would give 31.
        QCOMPARE(shownPixels(both), 26);
        QCOMPARE(theme::uiFont(10).pixelSize(), 13);
        // AppTheme::of builds the dark sheet without applying it, which shows that the factor
        // belongs to the build and not just to the theme on screen.
        QVERIFY(AppTheme::of(Brightness::Dark).styleSheet.contains(u"QLabel[role=\"title\"] { font-size: 26px"_s));

        // Two changes in a row come back to the sizes asked for, not to a rounded copy.
        AppTheme::setTextScale(0.85);
        // At 0.85 the 15 px and 14 px texts become 13 and 12 after rounding, from 12.75 and 11.9;
        // going back to 1.0 must still give exactly 15 and 14.
        AppTheme::setTextScale(1.0);
        QCOMPARE(shownPixels(sheet), 20);
        QCOMPARE(shownPixels(code), 15);
        QCOMPARE(shownPixels(plain), 14);
        QCOMPARE(shownPixels(both), 20);
    }

    // The factor is set under the light theme and the label is created only after the switch, so
    // its size can come only from the dark sheet: 16 × 1.15 is 18.4, rounded to 18. A sheet built
    // without the factor would give 16.
    void aThemeSwitchKeepsTheFactor() {
        AppTheme::apply(Brightness::Light);
        AppTheme::setTextScale(1.15);
        AppTheme::apply(Brightness::Dark);
        QWidget root;
        auto* sheet = new QLabel(u"a"_s, &root);
        sheet->setProperty("role", u"heading"_s);  // 16 px
        root.show();
        QCOMPARE(shownPixels(sheet), 18);
    }
};

// Once a load has succeeded, loadFonts returns the stored families even for an empty folder, so
// the fallback test cannot pass after it. The moc include below is needed because the Q_OBJECT
// classes are defined in a source file, and it must come after them.
BEXLORA_TEST(FontsTest)
BEXLORA_TEST(TextScaleTest)
BEXLORA_TEST(AppThemeTest)
#include "app_theme_test.moc"
