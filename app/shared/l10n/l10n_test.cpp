/*
 * Checks the language switch against live widgets: Page reads its text when built and again on
 * each LanguageChange event, so its counter and text show whether setLanguage reached it. The
 * language is shared by the whole process, so cleanup returns it to Uzbek after each test. Qt's
 * own texts are switched separately, through useQtTexts.
 */
#include "shared/l10n/l10n.h"
#include "shared/l10n/qt_texts.h"

#include "testkit/test_registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace {
// Counts the language changes it is told about and shows its text the way pages do.
class Page : public QWidget {
public:
    using QWidget::QWidget;
    int changes = 0;
    QString text = l10n::tr(u"Сохранить", u"Saqlash");

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) {
            ++changes;
            text = l10n::tr(u"Сохранить", u"Saqlash");
        }
        QWidget::changeEvent(e);
    }
};
}  // namespace

class L10nTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Qt's own dialogs speak Russian with the program, and English again without it.
    void qtsOwnWordsFollowTheLanguage() {
        QVERIFY(l10n::useQtTexts(true));
        // A second call succeeds without installing another translator, so the single removal
        // below is enough to bring English back.
        QVERIFY(l10n::useQtTexts(true));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), u"&Открыть"_s);
        QVERIFY(l10n::useQtTexts(false));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), u"&Open"_s);
    }

    void theLanguagePicksTheText_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("ru") << u"ru"_s << u"ru"_s << u"Да, 12"_s;
        QTest::newRow("ru with a country") << u"ru_RU"_s << u"ru"_s << u"Да, 12"_s;
        QTest::newRow("ru tagged") << u"ru-UZ"_s << u"ru"_s << u"Да, 12"_s;
        QTest::newRow("uz") << u"uz"_s << u"uz"_s << u"Ha, 12"_s;
        QTest::newRow("en falls back to uz") << u"en"_s << u"uz"_s << u"Ha, 12"_s;
        // The whole part before "_" or "-" is compared, so merely starting with "ru" is not
        // enough.
        QTest::newRow("rus is not ru") << u"rus"_s << u"uz"_s << u"Ha, 12"_s;
        QTest::newRow("empty") << u""_s << u"uz"_s << u"Ha, 12"_s;
    }
    void theLanguagePicksTheText() {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(QString, text);
        l10n::setLanguage(code);
        QCOMPARE(l10n::language(), language);
        const QString code12 = u"12"_s;
        QCOMPARE(l10n::tr(u"Да, "_s + code12, u"Ha, "_s + code12), text);
        QCOMPARE(l10n::uzRu(u"Ha, "_s + code12, u"Да, "_s + code12), text);
    }

    void aChangeReachesEveryWidgetOnce() {
        QCOMPARE(l10n::language(), u"uz"_s);
        Page window;
        auto* child = new Page(&window);
        auto* grandChild = new Page(child);
        Page hidden;  // not shown: still retranslated, it may be shown later
        window.show();
        QCOMPARE(child->text, u"Saqlash"_s);

        l10n::setLanguage(u"ru");
        // A count of exactly 1 also rules out double delivery, which would happen if child widgets
        // were sent the event directly as well as through their parent.
        for (Page* p : {&window, child, grandChild, &hidden}) {
            QCOMPARE(p->changes, 1);
            QCOMPARE(p->text, u"Сохранить"_s);
        }
        l10n::setLanguage(u"ru_RU");  // the same language: nothing to redo
        QCOMPARE(grandChild->changes, 1);
        // "en" resolves to "uz", so this flips the language back and counts as a second change.
        l10n::setLanguage(u"en");
        QCOMPARE(grandChild->changes, 2);
        QCOMPARE(grandChild->text, u"Saqlash"_s);
    }
};

BEXLORA_TEST(L10nTest)
#include "l10n_test.moc"
