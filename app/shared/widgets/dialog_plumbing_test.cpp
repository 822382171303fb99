/*
 * Checks dialog content in the three situations it can meet: held by an open dialog, standing
 * alone, and receiving change events. The first uses a real overlay host, while the other two need
 * only the widget itself.
 */
#include "shared/widgets/dialog_plumbing.h"

#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

using namespace Qt::StringLiterals;

namespace {
class CountingContent final : public DialogContent {
public:
    // Called here because a base class constructor cannot reach an override in a subclass. This
    // makes the count 1 before any event arrives.
    CountingContent() { retranslate(); }
    int retranslated = 0;

private:
    void retranslate() override { ++retranslated; }
};
}  // namespace

class DialogPlumbingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void contentFindsAndClosesItsDialog() {
        widgettest::HostFixture host;
        auto* content = new CountingContent();
        OverlayDialog* dialog = host.host->open(content);
        testkit::settle();
        QCOMPARE(content->dialog(), dialog);
        QCOMPARE(content->anchor(), dialog->parentWidget());
        QVERIFY(content->anchor());

        // The result is checked on the dialog at once, but its leaving the host only after
        // settling.
        content->closeDialog(42);
        QVERIFY(dialog->isFinished());
        QCOMPARE(dialog->resultValue(), QVariant(42));
        testkit::settle();
        QVERIFY(!overlaytest::topDialog(*host.host));
    }

    void outsideADialogNothingIsFound() {
        CountingContent loose;
        QVERIFY(!loose.dialog());
        QVERIFY(!loose.anchor());
        loose.closeDialog(1);  // nothing to close, and no crash
    }

    void aLanguageChangeSetsTheTextsAgain() {
        CountingContent content;
        QCOMPARE(content.retranslated, 1);
        // sendEvent delivers before it returns, so the count can be read straight away.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&content, &change);
        QCOMPARE(content.retranslated, 2);
        // Also reaches changeEvent, but must not set the texts again.
        QEvent other(QEvent::FontChange);
        QCoreApplication::sendEvent(&content, &other);
        QCOMPARE(content.retranslated, 2);
    }
};

BEXLORA_TEST(DialogPlumbingTest)
#include "dialog_plumbing_test.moc"
