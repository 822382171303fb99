/*
 * Checks the two lines of the error box: when the code line appears, which reason is chosen, and
 * that both follow a change of language while the box is on screen.
 */
#include "features/sms_mailings/presentation/sms_error_box.h"

#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace mailings;

class SmsErrorBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test, also a failed one, so Russian does not leak into later tests.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The code line only with a code; the reason follows the language.
    void linesAndLanguage() {
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* coded = new SmsErrorBox(u"NO_CREDITS"_s, std::nullopt, &host);
        // Outer spaces are expected to go, while the tags must stay as literal characters.
        auto* plain = new SmsErrorBox(std::nullopt, u"  <b>Nimadir</b> "_s, &host);
        column->addWidget(coded);
        column->addWidget(plain);
        host.resize(360, 200);
        host.show();
        QCOMPARE(coded->codeLine(), u"Xato kodi: NO_CREDITS"_s);
        QCOMPARE(coded->reasonLine(), u"SMS balansi yetarli emas."_s);
        QVERIFY(plain->codeLine().isEmpty());
        QVERIFY(!plain->findChild<QLabel*>(u"smsErrorCode"_s)->isVisible());
        QCOMPARE(plain->reasonLine(), u"<b>Nimadir</b>"_s);
        QCOMPARE(plain->findChild<QLabel*>(u"smsErrorReason"_s)->textFormat(), Qt::PlainText);

        l10n::setLanguage(u"ru");
        // Lets a queued change event reach the boxes before their texts are read.
        QCoreApplication::processEvents();
        QCOMPARE(coded->codeLine(), u"Код ошибки: NO_CREDITS"_s);
        QCOMPARE(coded->reasonLine(), u"Недостаточно SMS-кредитов."_s);
        testkit::saveScreenshot(&host, u"sms_error_box_ru"_s);

        // An unfamiliar code without a message falls back to the general reason, and the hidden
        // code line comes back.
        plain->setError(u"X1"_s, std::nullopt);
        QCOMPARE(plain->codeLine(), u"Код ошибки: X1"_s);
        QCOMPARE(plain->reasonLine(), u"Не удалось отправить."_s);
    }
};

BEXLORA_TEST(SmsErrorBoxTest)
#include "sms_error_box_test.moc"
