/*
 * Checks the panel by its tone, its visible lines and its button signals, for outcomes that failed
 * partly, wholly or not at all, in Russian and in Uzbek. The panels are never shown: lines() reads
 * the texts straight from the labels.
 */
#include "features/ai_import/presentation/ai_import_result_panel.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ai_import;

namespace {
// Skipped comes last here, with a default, although the outcome holds it before failed. The row
// errors are numbered from 2 and need not match the failed count.
AiImportOutcome outcome(qint64 created, qint64 updated, qint64 failed, int rowErrors, qint64 skipped = 0) {
    AiImportOutcome o{created, updated, skipped, failed, {}};
    for (int i = 0; i < rowErrors; ++i) o.rowErrors.push_back({i + 2, u"Неверный телефон"_s});
    return o;
}
}  // namespace

class AiImportResultPanelTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before and cleanup after each test function, so a language set inside one
    // test does not reach the next.
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void partlyFailed() {
        AiImportResultPanel panel(outcome(3, 0, 2, 2));
        QCOMPARE(panel.tone(), AiImportResultPanel::Tone::orange);
        // Updated and skipped are 0, so their lines are missing from the list.
        QCOMPARE(panel.lines(), (QStringList{u"Импорт завершён, но некоторые строки не импортированы"_s,
                                             u"Добавлено: 3"_s, u"С ошибкой: 2"_s, u"• Строка 2: Неверный телефон"_s,
                                             u"• Строка 3: Неверный телефон"_s}));
        QVERIFY(panel.openButton());
        QCOMPARE(panel.openButton()->text(), u"Открыть"_s);
        QSignalSpy open(&panel, &AiImportResultPanel::openRequested);
        panel.openButton()->click();
        QCOMPARE(open.count(), 1);
    }

    void allFailed() {
        AiImportResultPanel panel(outcome(0, 0, 7, 7));
        QCOMPARE(panel.tone(), AiImportResultPanel::Tone::red);
        const QStringList lines = panel.lines();
        // The heading, the one count above zero, five listed errors and the line for the other two
        // make 8.
        QCOMPARE(lines.size(), 1 + 1 + 5 + 1);
        QCOMPARE(lines[1], u"С ошибкой: 7"_s);
        QCOMPARE(lines.last(), u"Ещё ошибок в строках: 2"_s);
        QVERIFY(!panel.openButton());
        QCOMPARE(panel.closeButton()->text(), u"Закрыть"_s);
        QSignalSpy close(&panel, &AiImportResultPanel::closeRequested);
        panel.closeButton()->click();
        QCOMPARE(close.count(), 1);
    }

    void allImportedInUzbek() {
        l10n::setLanguage(u"uz");
        // Four updated and one skipped: skipped rows do not affect the tone, so it stays green.
        AiImportResultPanel panel(outcome(0, 4, 0, 0, 1));
        QCOMPARE(panel.tone(), AiImportResultPanel::Tone::green);
        QCOMPARE(panel.lines(), (QStringList{u"Import yakunlandi"_s, u"Yangilandi: 4"_s, u"O'tkazildi: 1"_s}));
        QCOMPARE(panel.openButton()->text(), u"Ochish"_s);
        // No row errors listed: no "more" line even when more rows failed.
        AiImportResultPanel bare(outcome(1, 0, 9, 0));
        QCOMPARE(bare.lines(), (QStringList{u"Import tugadi, lekin ba'zi qatorlar import qilinmadi"_s,
                                            u"Qo'shildi: 1"_s, u"Xato: 9"_s}));
        AiImportResultPanel uzMore(outcome(0, 0, 6, 6));
        // Index 0 is the heading and 1 the failed count, so 2 is the first error. The message
        // stays Russian because it is data of the outcome; only the text around it is translated.
        QCOMPARE(uzMore.lines()[2], u"• 2-qator: Неверный телефон"_s);
        // Six errors with five listed leave one.
        QCOMPARE(uzMore.lines().last(), u"Yana 1 ta qatorda xato bor"_s);
    }
};

BEXLORA_TEST(AiImportResultPanelTest)
#include "ai_import_result_panel_test.moc"
