/*
 * Opens the section inside a test rig and drives its cards with simulated keys and clicks. After a
 * choice the tests call settle() and then compare the container's state, the store behind it and
 * the widgets. The text size test runs once per data row, each starting from a different stored
 * scale.
 */
#include "features/settings/presentation/appearance_section.h"

#include "core/settings/app_settings.h"
#include "core/state/container.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/settings/settings_controller.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// Collects QLabel texts only, so the cards and the painted preview are not in the list; they are
// read through text() and previewText(). isVisibleTo() looks at visibility relative to root and
// works even when root itself is not on screen.
QStringList labelTexts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root)) out << l->text();
    return out;
}

}  // namespace

class AppearanceSectionTest : public QObject {
    Q_OBJECT

    static AppearanceSection* openIn(UiRig& ui) {
        ui.open(SettingsSection::appearance);
        return ui.page->findChild<AppearanceSection*>();
    }

private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every test function and data row. The language set through l10n outlasts a test,
    // and the keyboard test leaves it at ru while expecting uz at its start.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // By the keyboard alone: the Russian card switches every text of the section, while the
    // two language cards keep their own languages; a theme card changes the theme mode.
    void languageAndThemeByTheKeyboard() {
        UiRig ui;
        // What the root does with the settings.
        Subscription follow =
            ui.container().listen(appSettingsProvider, [](const AppSettings& s) { l10n::setLanguage(s.locale); });
        AppearanceSection* section = openIn(ui);
        QVERIFY(section);
        QAbstractButton* uz = section->card(u"languageCard_uz"_s);
        QAbstractButton* ru = section->card(u"languageCard_ru"_s);
        QVERIFY(uz->isChecked() && !ru->isChecked());
        QVERIFY(labelTexts(section).contains(u"Ilova tili"_s));
        QCOMPARE(section->card(u"fontScaleCard_large"_s)->text(), u"Katta (115%)"_s);

        ru->setFocus();
        // The card acts on the key press, but the setter runs as a spawned task, so settle() has
        // to come before the checks.
        QTest::keyClick(ru, Qt::Key_Space);
        ui.settle();
        QCOMPARE(ui.container().read(appSettingsProvider).locale, u"ru"_s);
        QCOMPARE(ui.rig.store().getLang(), u"ru"_s);
        QVERIFY(ru->isChecked() && !uz->isChecked());
        const QStringList texts = labelTexts(section);
        for (const QString& t : {u"Язык"_s, u"Темы"_s, u"Размер шрифта"_s}) QVERIFY2(texts.contains(t), qPrintable(t));
        QCOMPARE(section->previewText(), u"Пример текста"_s);
        QCOMPARE(uz->text(), u"O'zbekcha"_s);
        QCOMPARE(ru->text(), u"Русский"_s);
        QCOMPARE(section->card(u"fontScaleCard_large"_s)->text(), u"Крупный (115%)"_s);
        QCOMPARE(section->card(u"fontScaleCard_extraLarge"_s)->text(), u"Очень крупный (130%)"_s);
        QCOMPARE(section->card(u"themeCard_dark"_s)->text(), u"Темная"_s);
        QVERIFY(labelTexts(ui.page->sectionView()).contains(u"Внешний вид"_s));

        QAbstractButton* light = section->card(u"themeCard_light"_s);
        QAbstractButton* dark = section->card(u"themeCard_dark"_s);
        QVERIFY(light->isChecked());
        dark->setFocus();
        QTest::keyClick(dark, Qt::Key_Return);
        ui.settle();
        QCOMPARE(ui.container().read(appSettingsProvider).themeMode, ThemeMode::dark);
        QCOMPARE(ui.rig.store().getTheme(), u"dark"_s);
        QVERIFY(dark->isChecked() && !light->isChecked());
        QTest::keyClick(section->card(u"themeCard_system"_s), Qt::Key_Space);
        ui.settle();
        QCOMPARE(ui.container().read(appSettingsProvider).themeMode, ThemeMode::system);
    }

    // The picker shows the nearest preset and previews at its size; a tap chooses another.
    void theTextSizePicker_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("previewPx");
        QTest::newRow("nothing stored") << QByteArray("null") << u"regular"_s << 14;
        // A scale stored as text still counts as a number. 1.2 selects large and the preview is 14
        // * 1.15 = 16.1, so 16.
        QTest::newRow("the text 1.2") << QByteArray(R"("1.2")") << u"large"_s << 16;
        // The tie between 0.85 and 1.0 goes to the smaller preset: 14 * 0.85 = 11.9, so 12.
        QTest::newRow("half-way") << QByteArray("0.925") << u"small"_s << 12;
        // Falls back to regular, not to extraLarge as the nearest preset.
        QTest::newRow("out of range") << QByteArray("2.0") << u"regular"_s << 14;
    }
    void theTextSizePicker() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, selected);
        QFETCH(int, previewPx);
        UiRig ui;
        const Json value = Json::parse(stored.toStdString());
        if (!value.is_null()) {
            // Written before the section opens, and the provider is invalidated so that it reads
            // the store again instead of keeping a value it already has.
            QVERIFY(ui.rig.run(ui.rig.store().write<Json>(u"settings.font_scale"_s, value)).value_or(false));
            ui.container().invalidate(textScaleProvider);
        }
        AppearanceSection* section = openIn(ui);
        QStringList checked;
        for (const char* name : {"small", "regular", "large", "extraLarge"})
            if (section->card(u"fontScaleCard_"_s + QLatin1StringView(name))->isChecked())
                checked << QString::fromLatin1(name);
        // Comparing the whole list also proves that no second card is checked.
        QCOMPARE(checked, QStringList{selected});
        QCOMPARE(section->previewPixelSize(), previewPx);

        QAbstractButton* extra = section->card(u"fontScaleCard_extraLarge"_s);
        QTest::mouseClick(extra, Qt::LeftButton);
        ui.settle();
        QCOMPARE(ui.container().read(textScaleProvider), 1.3);
        QCOMPARE(ui.rig.store().read<double>(u"settings.font_scale"_s).value_or(0), 1.3);
        QVERIFY(extra->isChecked());
        QVERIFY(!section->card(u"fontScaleCard_"_s + selected)->isChecked());
        // 14 * 1.3 = 18.2, rounded to 18.
        QCOMPARE(section->previewPixelSize(), 18);
    }
};

BEXLORA_TEST(AppearanceSectionTest)
#include "appearance_section_test.moc"
