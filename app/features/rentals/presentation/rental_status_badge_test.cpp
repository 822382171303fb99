/*
 * Checks that a status gives the badge its text in two languages and its colour, and that the size
 * hint leaves room for the text. One body runs for each data row: it compares under uz first, then
 * switches the same badge to ru.
 */
#include "features/rentals/presentation/rental_status_badge.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class RentalStatusBadgeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Only "cancelled" and "completed" have looks of their own: anything else, none too, is active.
    void theStatusPicksTextAndColour_data() {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("tone");
        QTest::newRow("cancelled") << QVariant(u"cancelled"_s) << u"Bekor qilingan"_s << u"Отменено"_s << u"error"_s;
        QTest::newRow("completed") << QVariant(u"completed"_s) << u"Yakunlangan"_s << u"Завершён"_s << u"green"_s;
        QTest::newRow("active") << QVariant(u"active"_s) << u"Faol"_s << u"Активный"_s << u"primary"_s;
        // The match is case-sensitive, so a capital C falls through to active.
        QTest::newRow("other case") << QVariant(u"Cancelled"_s) << u"Faol"_s << u"Активный"_s << u"primary"_s;
        QTest::newRow("none") << QVariant() << u"Faol"_s << u"Активный"_s << u"primary"_s;
    }
    void theStatusPicksTextAndColour() {
        QFETCH(QVariant, status);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        QFETCH(QString, tone);
        // An invalid QVariant stands for no status at all, which is not the same as an empty
        // string.
        const std::optional<QString> value =
            status.isValid() ? std::optional<QString>(status.toString()) : std::nullopt;
        const QColor colour = tone == u"error"_s   ? AppColors::errorColor()
                              : tone == u"green"_s ? QColor(0xFF17B26A)
                                                   : AppColors::primaryColor();
        RentalStatusBadge badge(value);
        QCOMPARE(badge.text(), uz);
        QCOMPARE(badge.color(), colour);
        const int uzWidth = badge.sizeHint().width();
        QVERIFY(uzWidth >= QFontMetrics(theme::uiFont(12, QFont::DemiBold)).horizontalAdvance(uz));
        l10n::setLanguage(u"ru"_s);
        // Runs also when a check below fails and returns early, so that the next row does not
        // start in ru.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"_s); });
        // The badge was built under uz: this passes because text() looks the words up at the call.
        QCOMPARE(badge.text(), ru);
        QVERIFY(badge.sizeHint().width() >= QFontMetrics(theme::uiFont(12, QFont::DemiBold)).horizontalAdvance(ru));
        // grab() renders the widget, so paintEvent runs here too.
        QVERIFY(!badge.grab().isNull());
    }
};

BEXLORA_TEST(RentalStatusBadgeTest)
#include "rental_status_badge_test.moc"
