// The refund dialog with a second payout currency, its reason form, the reason dialog and a
// summary of two currencies at the smallest and a wide window in both languages: nothing is cut,
// the buttons stay inside the window (build/screenshots/return_*.png).
#include "core/state/spawn.h"
#include "features/returns/presentation/return_summary.h"
#include "features/returns/presentation/return_widgets.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Turns the dialog's task into one without a result, since the pictures need only the open dialog
// and not its body. The task is taken by value, so it lives in this coroutine's own frame for as
// long as the dialog is awaited.
QCoro::Task<void> shotAwait(QCoro::Task<std::optional<Json>> task) { (void)co_await std::move(task); }

// The dialog's frame inside the window, its buttons inside the frame, and every text whole.
QStringList shotProblems(OverlayDialog* dialog, QWidget* window) {
    QStringList problems =
        testkit::textFitProblems(dialog) + testkit::squeezedButtons(dialog) + testkit::widerThanTheirView(dialog);
    // The frame's geometry is read as dialog coordinates here and as window coordinates in the
    // next check, so both rest on the overlay starting at the window's top left corner.
    const QRect frame = dialog->frame()->geometry();
    if (!window->rect().contains(frame)) problems << u"the dialog leaves the window"_s;
    for (auto* button : dialog->findChildren<AppButton*>()) {
        // A button's own geometry is relative to its direct parent, so its corner is mapped up to
        // the dialog before it can be compared with the frame.
        const QRect r(button->mapTo(dialog, QPoint(0, 0)), button->size());
        // A hidden button may keep a stale position, so only visible ones count.
        if (button->isVisible() && !frame.contains(r)) problems << button->objectName() + u" leaves the dialog"_s;
    }
    return problems;
}

// Two lines and two totals whose numbers agree with each other. The damaged line leaves the stock
// at 120, while the second one adds 3 to 4.5 and gives 7.5. The balances fall by the refunds: 0 -
// 114000 = -114000 and 1250.4 - 7.5 = 1242.9. Quantities come both as text and as numbers.
Json shotSummary() {
    Json items = Json::array();
    items.push_back(Json{{"product_name", "Coca-Cola 1.5L, shisha idishda, 6 donali blok"},
                         {"quantity", "2"},
                         {"base_quantity", "12"},
                         {"unit_mode", "unit"},
                         {"unit_name", "blok"},
                         {"base_unit_name", "dona"},
                         {"condition", "damaged"},
                         {"current_stock", "120"},
                         {"stock_after", "120"},
                         {"amount", "114000"},
                         {"currency_code", "UZS"}});
    items.push_back(Json{{"product_name", "Choy Ahmad 100g"},
                         {"quantity", 3},
                         {"base_quantity", 3},
                         {"unit_mode", "base"},
                         {"base_unit_name", "dona"},
                         {"current_stock", "4.5"},
                         {"stock_after", "7.5"},
                         {"amount", "7.5"},
                         {"currency_code", "USD"}});
    Json totals = Json::array();
    totals.push_back(
        Json{{"amount", "114000"}, {"currency_code", "UZS"}, {"balance_before", "0"}, {"balance_after", "-114000"}});
    totals.push_back(
        Json{{"amount", "7.5"}, {"currency_code", "USD"}, {"balance_before", "1250.4"}, {"balance_after", "1242.9"}});
    return Json{{"kind", "customer_return"}, {"items", items}, {"totals", totals}};
}

}  // namespace

// Each data row is one window size in one language. Four scenes run one after another in it, every
// one in its own block, so a scene's window and dialog are destroyed before the next scene builds
// its own.
class ReturnWidgetsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theDialogsAndTheSummary_data() { testkit::addWindowRows(); }
    void theDialogsAndTheSummary() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        // The language is shared by the whole process. The guard puts Uzbek back even when a
        // failed QVERIFY returns from the middle of the function.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        const QString size = QString::number(window.width());
        // Layout problems are collected over all scenes and judged at the end, so a text cut in
        // the first dialog does not prevent the later pictures. A failed QVERIFY still ends the
        // row at once.
        QStringList problems;

        {
            widgettest::HostFixture screen(window);
            // The row's currency also stands in the shop list. The dialog puts the row first and
            // then the others, so the payout entries are UZS, USD and RUB.
            const Json row{{"currency_id", 1}, {"currency_code", "UZS"}};
            const QList<Json> currencies{Json{{"currency_id", 1}, {"currency_code", "UZS"}},
                                         Json{{"currency_id", 2}, {"currency_code", "USD"}},
                                         Json{{"currency_id", 3}, {"currency_code", "RUB"}}};
            spawn(shotAwait(showReturnActionDialog(screen.window.get(), std::nullopt, row, currencies)),
                  screen.window.get());
            // The dialog is opened by a spawned coroutine, so the layer is asked for it only after
            // pending work has settled.
            testkit::settle();
            OverlayDialog* dialog = screen.host->topDialog();
            QVERIFY(dialog);
            auto* content = dynamic_cast<ReturnActionDialog*>(dialog->content());
            QVERIFY(content);
            // USD differs from the row's UZS, so the credit and rate fields appear. Confirming
            // with nothing typed then adds the error lines, which makes the form as tall as this
            // scene gets and keeps the dialog open for the picture.
            content->payoutBox()->setCurrentIndex(1);
            content->confirmButton()->click();
            testkit::settle();
            QVERIFY(!content->creditField()->error().isEmpty());
            problems << shotProblems(dialog, screen.window.get());
            QVERIFY(!testkit::saveScreenshot(screen.window.get(), u"return_refund_dialog_%1_%2"_s.arg(size, language))
                         .isEmpty());
            // Scrolled to its end on a small window, the last field is reachable.
            auto* scroll = content->findChild<QScrollArea*>();
            // This comes after the picture, which therefore shows the form unscrolled. On a window
            // where everything fits the maximum equals the minimum, nothing moves, and the check
            // below still applies.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            testkit::settle();
            // Measured in the viewport's coordinates, so the whole drop-down has to be in view and
            // not just its top edge.
            const QRect method(content->methodBox()->mapTo(scroll->viewport(), QPoint(0, 0)),
                               content->methodBox()->size());
            if (!scroll->viewport()->rect().contains(method)) problems << u"the payment method is out of reach"_s;
        }
        {
            widgettest::HostFixture screen(window);
            spawn(shotAwait(
                      showReturnReasonDialog(screen.window.get(), l10n::tr(u"Отклонить запрос", u"So‘rovni rad etish"),
                                             l10n::tr(u"Укажите, почему запрос другого бизнеса отклоняется.",
                                                      u"Boshqa biznes so‘rovi nima uchun rad etilayotganini yozing."))),
                  screen.window.get());
            testkit::settle();
            OverlayDialog* dialog = screen.host->topDialog();
            QVERIFY(dialog);
            auto* content = dynamic_cast<ReturnReasonDialog*>(dialog->content());
            // The untouched reason is refused, so the picture includes the error line.
            content->confirmButton()->click();
            testkit::settle();
            QVERIFY(!content->reasonError().isEmpty());
            problems << shotProblems(dialog, screen.window.get());
            QVERIFY(!testkit::saveScreenshot(screen.window.get(), u"return_reason_dialog_%1_%2"_s.arg(size, language))
                         .isEmpty());
        }
        {
            widgettest::HostFixture screen(window);
            // A null currency row selects reason mode, and the missing title leaves the dialog its
            // own one.
            spawn(shotAwait(showReturnActionDialog(screen.window.get(), std::nullopt, Json(), {})),
                  screen.window.get());
            testkit::settle();
            OverlayDialog* dialog = screen.host->topDialog();
            QVERIFY(dialog);
            auto* content = dynamic_cast<ReturnActionDialog*>(dialog->content());
            QVERIFY(content && !content->isRefund());
            content->confirmButton()->click();
            testkit::settle();
            QVERIFY(!content->mainError().isEmpty());
            problems << shotProblems(dialog, screen.window.get());
            QVERIFY(!testkit::saveScreenshot(screen.window.get(), u"return_cancel_dialog_%1_%2"_s.arg(size, language))
                         .isEmpty());
        }
        {
            widgettest::HostFixture screen(window);
            auto* scroll = new QScrollArea;
            // The page takes the viewport's width, so its texts have to fit the window's real
            // width.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(24, 24, 24, 24);
            // The back action is empty but present, which is enough to show the arrow. The retry
            // given to the error box below works the same way.
            column->addWidget(new ReturnPageHeader(
                l10n::tr(u"Возвраты и списания", u"Qaytarish va hisobdan chiqarish"), [] {}, nullptr));
            column->addWidget(
                new ReturnErrorBox(l10n::tr(u"Нет соединения с сервером", u"Server bilan aloqa yo‘q"), [] {}));
            column->addWidget(new ReturnSummary(shotSummary(), false));
            column->addStretch(1);
            scroll->setWidget(page);
            screen.setContent(scroll);
            testkit::settle();
            // There is no dialog frame in this scene, so only the texts are measured.
            problems << testkit::textFitProblems(page);
            QVERIFY(
                !testkit::saveScreenshot(screen.window.get(), u"return_summary_%1_%2"_s.arg(size, language)).isEmpty());
        }
        // Joining the entries puts every collected problem of this row into a single failure
        // message.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// The test class is declared in a source file, so the moc output has to be included below it to
// supply its meta-object code.
BEXLORA_TEST(ReturnWidgetsScreenshotTest)
#include "return_widgets_screenshot_test.moc"
