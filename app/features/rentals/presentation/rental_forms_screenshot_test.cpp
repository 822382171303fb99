// The add page and the rental dialogs at the smallest and a wide window in both languages: the
// page empty and filled (open-ended, with a photo and a PDF), the payment dialog, the return and
// document-id dialogs (the latter with a failure) and the cancel question. Nothing is cut and
// no text runs over another (build/screenshots/rental_*.png).
#include "core/state/spawn.h"
#include "features/rentals/presentation/add_rental_page.h"
#include "features/rentals/presentation/rental_forms_test_support.h"
#include "features/rentals/presentation/rental_lifecycle_dialogs.h"
#include "features/rentals/presentation/rental_payment_dialog.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

// Inside the rig's namespace: a unity batch holds other test files with rigs of their own.
namespace rentalformtest {

namespace {

QCoro::Task<void> rentalShotCancel(QWidget* context, ProviderContainer& container) {
    auto asking = confirmCancelRental(context, container, runningRental());
    (void)co_await std::move(asking);
}

}  // namespace

class RentalFormsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void theFormsAsAShopOwnerSeesThem_data() {
        testkit::addWindowRows({u"page"_s, u"pageFilled"_s, u"payment"_s, u"return"_s, u"documentId"_s, u"cancel"_s});
    }
    void theFormsAsAShopOwnerSeesThem() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        Rig rig;
        l10n::setLanguage(language);
        rig.pickedImages = {u"/home/ali/Rasmlar/ijara_shartnomasi_2024_mart_imzolangan.jpg"_s};
        rig.pickedFile = u"C:\\Hujjatlar\\shartnoma.pdf"_s;
        AddRentalPage* page = rig.showAddPage(5, u"Aziz Karimov"_s, testkit::pageSizeIn(window));
        QWidget* checked = page;
        if (view == u"pageFilled") {
            typeInto(page->propertyField()->edit(), u"Ombor 2, Chilonzor 9-kvartal"_s);
            typeInto(page->rateField()->edit(), u"1500000"_s);
            QTest::mouseClick(page->openEndedSwitch(), Qt::LeftButton);
            page->pickImage();
            page->pickFile();
            rig.settle();
        } else if (view == u"payment") {
            openRentalPaymentDialog(page, rig.container(), runningRental());
        } else if (view == u"return") {
            openRentalLifecycleDialog(page, rig.container(), true, runningRental());
        } else if (view == u"documentId") {
            rig.service.reply("PATCH", documentRoute, Reply::json(422, Json::object()));
            auto* dialog = openRentalLifecycleDialog(page, rig.container(), false, runningRental());
            dialog->saveButton()->click();
            rig.until([&] { return !dialog->isSaving(); });
        } else if (view == u"cancel") {
            spawn(rentalShotCancel(page, rig.container()), page);
        }
        rig.settle();
        if (rig.dialog()) checked = rig.dialog()->frame();
        const QStringList problems = testkit::textFitProblems(checked) + testkit::squeezedButtons(checked) +
                                     testkit::widerThanTheirView(checked);
        QVERIFY(!testkit::saveScreenshot(rig.window.get(),
                                         u"rental_%1_%2_%3"_s.arg(view, QString::number(window.width()), language))
                     .isEmpty());
        if (!problems.isEmpty()) qWarning() << problems;
        QVERIFY(problems.isEmpty());
    }
};

BEXLORA_TEST(RentalFormsScreenshotTest)

}  // namespace rentalformtest

#include "rental_forms_screenshot_test.moc"
