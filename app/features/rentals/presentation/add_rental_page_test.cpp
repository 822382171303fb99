/*
 * Drives the rental form the way a user does, by typing, clicking and picking, against scripted
 * service replies. The outcome is read from the requests that went out, the toasts and the
 * recorded navigation calls, next to the page's own getters. Each test function builds its own
 * Rig, so nothing typed or sent carries over; the interface language is the one setting shared
 * between tests. Replies are scripted before the page is shown, and sending runs as a coroutine,
 * so a test calls settle() or until() after an action before it reads the result.
 */
#include "features/rentals/presentation/add_rental_page.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "features/rentals/presentation/rental_forms_test_support.h"
#include "features/rentals/rentals_feature.h"
#include "features/rentals/rentals_routes.h"
#include "router/route.h"
#include "router/router.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

// Inside the rig's namespace: a unity batch holds other test files with rigs of their own.
namespace rentalformtest {

namespace {

// Fills the required fields of a fixed-term agreement.
void addRentalFill(AddRentalPage* page, const QString& rate, const QString& periods) {
    // The customer is left alone because showAddPage() without arguments opens the page with a
    // client name already in that field. The callers stay on a fixed term, where the number of
    // periods is required and sent.
    typeInto(page->propertyField()->edit(), u"Ombor 2"_s);
    typeInto(page->rateField()->edit(), rate);
    typeInto(page->periodsField()->edit(), periods);
}

// The create's text fields by name.
QHash<QString, QString> addRentalFields(const QList<SentPart>& parts) {
    // Parts with a file name are skipped, so a picked photo or PDF never shows up as text. The
    // hash loses the order of the parts, and a repeated name would keep its last value, so checks
    // of order work on the list itself.
    QHash<QString, QString> out;
    for (const SentPart& p : parts)
        if (p.fileName.isEmpty()) out.insert(p.name, QString::fromUtf8(p.data));
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test, and one with a _data partner once per row. QVERIFY and
// QCOMPARE return from the function they stand in when they fail, so checks that guard a pointer
// or an index come before its use.
class AddRentalPageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, also when a check failed
    // halfway. The expected texts are Uzbek except in the Russian test, whose language would
    // otherwise stay on for whatever runs next in the process.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The client's name, monthly, at the beginning, from today, with the focus on the property.
    void theFormOpensOnItsDefaults() {
        Rig rig;
        AddRentalPage* page = rig.showAddPage();
        QCOMPARE(page->customerField()->text(), u"Aziz Karimov"_s);
        QCOMPARE(page->period(), u"monthly"_s);
        QCOMPARE(page->periodBox()->currentText(), u"Oylik"_s);
        QCOMPARE(page->reminderTiming(), u"beginning"_s);
        QCOMPARE(page->reminderBox()->currentText(), u"Muddat boshida"_s);
        // Compared with the rig's day and not the computer's, since the page takes today from the
        // clock the tests control.
        QCOMPARE(page->startDate(), rig.today());
        QVERIFY(page->propertyField()->edit()->hasFocus());
        // Nothing was chosen in the dropdown yet, so id 1 is the fallback that effectiveCurrency()
        // takes from the shop.
        QCOMPARE(page->currencyDropdown()->selectedId(), std::optional<qint64>(1));
        // The customer is filled in, but the property, the rate and the number of periods are
        // still empty.
        QVERIFY(!page->createButton()->isEnabled());
        // The number of periods carries the chosen period as its suffix.
        page->periodBox()->setCurrentIndex(1);
        QCOMPARE(page->period(), u"weekly"_s);
        QVERIFY(page->periodsField()->prefixEdit()->findChildren<QLabel*>().size() > 0);
        // The suffix is a label inside the line edit, which may hold other labels too, so one
        // match among them is enough.
        bool suffixShown = false;
        for (QLabel* l : page->periodsField()->prefixEdit()->findChildren<QLabel*>())
            suffixShown = suffixShown || l->text() == u"Haftalik"_s;
        QVERIFY(suffixShown);
    }

    // The create button follows the form at every keystroke: both names, the rate, and the number
    // of periods unless open-ended; spaces count as nothing, 0 periods is accepted.
    void theButtonFollowsTheForm_data() {
        // The order and types of these columns must match the values streamed into each row below,
        // and QFETCH finds them by these names.
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("periods");
        QTest::addColumn<bool>("openEnded");
        QTest::addColumn<bool>("enabled");
        // The valid starting point: the rows after it change one or two of these values, so a
        // different result points at the changed field.
        QTest::newRow("complete") << "Aziz"
                                  << "Ombor"
                                  << "100"
                                  << "12" << false << true;
        QTest::newRow("zero periods") << "Aziz"
                                      << "Ombor"
                                      << "100"
                                      << "0" << false << true;
        QTest::newRow("no periods") << "Aziz"
                                    << "Ombor"
                                    << "100"
                                    << "" << false << false;
        // The counterpart of the row above: the same empty number of periods becomes acceptable
        // once the agreement is open-ended.
        QTest::newRow("open-ended without periods") << "Aziz"
                                                    << "Ombor"
                                                    << "100"
                                                    << "" << true << true;
        QTest::newRow("blank customer") << "   "
                                        << "Ombor"
                                        << "100"
                                        << "12" << false << false;
        // Open-ended with a property missing: the switch lifts the demand for a number of periods
        // and nothing else. The next row shows the same for the rate.
        QTest::newRow("no property") << "Aziz"
                                     << ""
                                     << "100"
                                     << "12" << true << false;
        QTest::newRow("no rate") << "Aziz"
                                 << "Ombor"
                                 << ""
                                 << "12" << true << false;
        // What is no number as typed stays so: it is neither stripped nor saved.
        QTest::newRow("rate with a decimal comma") << "Aziz"
                                                   << "Ombor"
                                                   << "1 500,5"
                                                   << "12" << false << true;
        // 1e308 still fits a double, so a plain conversion to a number would accept it; the form
        // has to refuse the notation itself.
        QTest::newRow("rate in exponent form") << "Aziz"
                                               << "Ombor"
                                               << "1e308"
                                               << "12" << false << false;
        QTest::newRow("negative rate") << "Aziz"
                                       << "Ombor"
                                       << "-5"
                                       << "12" << false << false;
        // As a floating-point number 1e3 is a whole 1000, so checking for a whole value would not
        // be enough to refuse it.
        QTest::newRow("periods in exponent form") << "Aziz"
                                                  << "Ombor"
                                                  << "100"
                                                  << "1e3" << false << false;
        QTest::newRow("a fraction of a period") << "Aziz"
                                                << "Ombor"
                                                << "100"
                                                << "1.5" << false << false;
        QTest::newRow("rate with letters, signs and two points") << "Aziz"
                                                                 << "Ombor"
                                                                 << "1 5a0,0.-5e"
                                                                 << "12" << false << false;
        // One comma may stand for the decimal point, as in "1 500,5", but together with a point
        // the text is refused: turning the comma into a point would give 1.500.25, which is no
        // number.
        QTest::newRow("rate with a comma and a point") << "Aziz"
                                                       << "Ombor"
                                                       << "1,500.25"
                                                       << "12" << false << false;
        QTest::newRow("periods with separators") << "Aziz"
                                                 << "Ombor"
                                                 << "100"
                                                 << "1,2.3 4" << false << false;
        // A space between digits only groups them, so "1 200" counts as 1200 periods, while the
        // comma and the point in the row above are refused.
        QTest::newRow("grouped periods") << "Aziz"
                                         << "Ombor"
                                         << "100"
                                         << "1 200" << false << true;
    }
    void theButtonFollowsTheForm() {
        QFETCH(QString, customer);
        QFETCH(QString, property);
        QFETCH(QString, rate);
        QFETCH(QString, periods);
        QFETCH(bool, openEnded);
        QFETCH(bool, enabled);
        Rig rig;
        // Opened without a client name, so the customer field starts empty and the row decides
        // what it holds, blanks included.
        AddRentalPage* page = rig.showAddPage(5, std::nullopt);
        typeInto(page->customerField()->edit(), customer);
        typeInto(page->propertyField()->edit(), property);
        typeInto(page->rateField()->edit(), rate);
        typeInto(page->periodsField()->edit(), periods);
        // Clicked after the typing because switching to open-ended hides the periods field, as the
        // visibility check below shows.
        if (openEnded) QTest::mouseClick(page->openEndedSwitch(), Qt::LeftButton);
        QCOMPARE(page->isOpenEnded(), openEnded);
        QCOMPARE(page->periodsField()->isVisibleTo(page), !openEnded);
        QCOMPARE(page->createButton()->isEnabled(), enabled);
        // The texts must come back exactly as typed, refused characters included: a field that
        // quietly dropped the "e" of "1e3" would turn it into 13 and pass it as valid.
        QCOMPARE(page->rateField()->edit()->text(), rate);
        QCOMPARE(page->periodsField()->edit()->text(), periods);
        if (!enabled) {
            // A save that starts anyway says what is missing and sends nothing.
            page->save();
            // Calling save() directly gets past the disabled button. Settling first gives a
            // request started by mistake the time to show up before the count of 0 is read.
            rig.settle();
            QCOMPARE(rig.toasts(), QStringList{u"Barcha majburiy maydonlarni to'ldiring"_s});
            QCOMPARE(rig.count("POST", createRoute), 0);
        }
    }

    // An open-ended agreement typed "15 00,5": every field in order, no total_periods, empty image
    // and file fields; then the success toast and the page leaves with true.
    void anOpenEndedCreateSendsItsFieldsInOrder() {
        Rig rig;
        AddRentalPage* page = rig.showAddPage();
        // The outer spaces are there to be trimmed: the request below carries "Ombor 2".
        typeInto(page->propertyField()->edit(), u"  Ombor 2 "_s);
        // The space sits where no thousands group would end, yet the rate goes out as 1500.5:
        // spaces are dropped wherever they stand and the comma becomes a point. The field itself
        // keeps the typed text.
        typeInto(page->rateField()->edit(), u"15 00,5"_s);
        QCOMPARE(page->rateField()->text(), u"15 00,5"_s);
        // Filled in on purpose before the switch goes on: the 12 must stay in the field but be
        // missing from the request.
        typeInto(page->periodsField()->edit(), u"12"_s);
        QTest::mouseClick(page->openEndedSwitch(), Qt::LeftButton);
        QCOMPARE(page->openEndedSwitch()->subtitleLabel()->text(),
                 u"Qaytarilgan kun ham qo‘shiladi. Har bir boshlangan davr to‘liq hisoblanadi."_s);
        // Off again, the number of periods is back with what it held; on once more for the create.
        QTest::mouseClick(page->openEndedSwitch(), Qt::LeftButton);
        QVERIFY(page->periodsField()->isVisibleTo(page));
        QCOMPARE(page->periodsField()->text(), u"12"_s);
        QTest::mouseClick(page->openEndedSwitch(), Qt::LeftButton);
        page->reminderBox()->setCurrentIndex(1);
        page->createButton()->click();
        // Checked straight after the click, before the test waits for anything: saving has to
        // begin within save() itself, or a second press could slip in before the button is
        // disabled.
        QVERIFY(page->isSaving());
        QVERIFY(!page->createButton()->isEnabled());
        // A second save while the first runs sends nothing more.
        page->save();
        // Leaving the page is the last step of a successful create, so once a navigation call is
        // recorded the request and the toast can be read.
        rig.until([&] { return !rig.nav.calls.empty(); });
        QCOMPARE(rig.count("POST", createRoute), 1);
        const auto sent = rig.last("POST", createRoute);
        QVERIFY(sent);
        // The path carries the shop, 12, and then the client, 5; the same two ids are repeated in
        // the fields as shop_id and client_id.
        QCOMPARE(sent->path, u"api/mobile/12/rentals/5"_s);
        const QStringList expected{u"rental_frequency=monthly"_s,
                                   u"rate_per_period=1500.5"_s,
                                   u"shop_id=12"_s,
                                   u"currency_id=1"_s,
                                   u"start_date="_s + rig.today().toString(u"yyyy-MM-dd"),
                                   u"customer_name=Aziz Karimov"_s,
                                   u"client_id=5"_s,
                                   u"property_name=Ombor 2"_s,
                                   u"reminder_timing=end"_s,
                                   u"is_open_ended=1"_s,
                                   u"image="_s,
                                   u"file="_s};
        // The whole list is compared, so an extra field such as total_periods fails here just as a
        // missing or moved one does.
        QCOMPARE(partLines(partsOf(*sent)), expected);
        QCOMPARE(rig.toasts(), QStringList{u"So'rov muvoqiyatli bajarildi."_s});
        QCOMPARE(rig.nav.calls.back().kind, u"pop"_s);
        QCOMPARE(rig.nav.calls.back().extra, QVariant(true));
    }

    // A fixed term sends its number of periods (0 too) and the picked files as file parts after
    // every text field; the currency chosen in the dropdown wins over the shop's.
    void aFixedTermSendsPeriodsFilesAndTheChosenCurrency() {
        Rig rig;
        QTemporaryDir dir;
        const QString image = dir.filePath(u"shartnoma.jpg"_s);
        const QString pdf = dir.filePath(u"shartnoma.pdf"_s);
        // The files have to exist on disk because the create reads them when it sends; a path
        // alone would end in the unreadable file toast.
        for (const QString& path : {image, pdf}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("bytes");
        }
        // Two images come back from the picker but the form holds one photo. The first is taken,
        // and other.jpg is never created.
        rig.pickedImages = {image, dir.filePath(u"other.jpg"_s)};
        rig.pickedFile = pdf;
        AddRentalPage* page = rig.showAddPage();
        addRentalFill(page, u"250"_s, u"0"_s);
        page->attachments()->addImageButton()->click();
        rig.settle();
        page->attachments()->addFileButton()->click();
        rig.settle();
        // One entry after both pickers were used: the file picker asks for PDFs only, and picking
        // the photo records no extension here.
        QCOMPARE(rig.askedExtensions, QStringList{u"pdf"_s});
        QCOMPARE(page->imagePath(), std::optional<QString>(image));
        QCOMPARE(page->attachments()->imageName()->text(), u"shartnoma.jpg"_s);
        QCOMPARE(page->attachments()->fileName()->text(), u"shartnoma.pdf"_s);
        // With a photo chosen its add button is hidden, so a second one cannot be added beside it.
        QVERIFY(!page->attachments()->addImageButton()->isVisibleTo(page));
        QComboBox* combo = page->currencyDropdown()->combo();
        const int usd = combo->findText(u"USD"_s, Qt::MatchContains);
        QVERIFY(usd >= 0);
        combo->setCurrentIndex(usd);
        // QComboBox emits activated only when a user picks an entry, not when code sets the index,
        // so the test emits it to make the choice count.
        emit combo->activated(usd);
        QCOMPARE(page->effectiveCurrency(), std::optional<qint64>(2));
        page->createButton()->click();
        rig.until([&] { return !rig.nav.calls.empty(); });
        const QList<SentPart> parts = partsOf(*rig.last("POST", createRoute));
        const QHash<QString, QString> fields = addRentalFields(parts);
        // Zero is a real value and must be sent as "0", not left out as if the field were empty.
        QCOMPARE(fields.value(u"total_periods"_s), u"0"_s);
        QCOMPARE(fields.value(u"is_open_ended"_s), u"0"_s);
        QCOMPARE(fields.value(u"currency_id"_s), u"2"_s);
        QStringList names;
        for (const SentPart& p : parts) names << p.name;
        QCOMPARE(names.mid(names.size() - 4),
                 (QStringList{u"total_periods"_s, u"is_open_ended"_s, u"image"_s, u"file"_s}));
        // The photo is second to last and the PDF last, each under its bare file name, without the
        // temporary folder it came from.
        QCOMPARE(parts.at(parts.size() - 2).fileName, u"shartnoma.jpg"_s);
        QCOMPARE(parts.back().fileName, u"shartnoma.pdf"_s);
    }

    // The service refuses "1 500,25" (sent as "1500.25"): its message shows, every value stays as
    // typed and the button works again.
    void aRefusalKeepsEveryValue() {
        Rig rig;
        // The status 422 carries the service's own message, and the toast below has to show that
        // text rather than a general one.
        rig.service.reply("POST", createRoute,
                          Reply::json(422, Json{{"message", "Summa noto'g'ri"},
                                                {"errors", {{"rate_per_period", {"Summa noto'g'ri"}}}}}));
        AddRentalPage* page = rig.showAddPage();
        addRentalFill(page, u"1 500,25"_s, u"6"_s);
        page->periodBox()->setCurrentIndex(3);
        page->createButton()->click();
        // A refusal records no navigation to wait for, so the end of saving marks the moment the
        // answer has been handled.
        rig.until([&] { return !page->isSaving(); });
        QCOMPARE(addRentalFields(partsOf(*rig.last("POST", createRoute))).value(u"rate_per_period"_s), u"1500.25"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Summa noto'g'ri"_s});
        QVERIFY(rig.nav.calls.empty());
        QCOMPARE(page->rateField()->text(), u"1 500,25"_s);
        QCOMPARE(page->periodsField()->text(), u"6"_s);
        QCOMPARE(page->propertyField()->text(), u"Ombor 2"_s);
        QCOMPARE(page->period(), u"yearly"_s);
        QVERIFY(page->createButton()->isEnabled());
    }

    // A photo deleted after it was picked: the failure names it, nothing goes out, the form and
    // the chosen file stay.
    void aVanishedAttachmentIsNotSent() {
        Rig rig;
        QTemporaryDir dir;
        const QString image = dir.filePath(u"rasm.jpg"_s);
        {
            // The inner block closes the file before the page picks it and before it is removed;
            // Windows would refuse to delete a file that is still open.
            QFile f(image);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        rig.pickedImages = {image};
        AddRentalPage* page = rig.showAddPage();
        addRentalFill(page, u"100"_s, u"3"_s);
        page->pickImage();
        rig.settle();
        // Removed between the pick and the create, so the path the page holds is good when chosen
        // and dead when the file is read.
        QVERIFY(QFile::remove(image));
        page->createButton()->click();
        rig.until([&] { return !page->isSaving(); });
        // Zero requests means the files are read before anything is sent, so no agreement is
        // created without its photo.
        QCOMPARE(rig.count("POST", createRoute), 0);
        QCOMPARE(rig.toasts(), QStringList{u"Faylni o'qib bo'lmadi: rasm.jpg"_s});
        QCOMPARE(page->imagePath(), std::optional<QString>(image));
        QCOMPARE(page->rateField()->text(), u"100"_s);
        QVERIFY(page->createButton()->isEnabled());
    }

    // The start picker offers today to today + 1 825 days on the manual clock, and opens on a day
    // already chosen ahead.
    void theStartPickerOffersTodayToFiveYears() {
        Rig rig;
        AddRentalPage* page = rig.showAddPage();
        const QDate today = rig.today();
        QTest::mouseClick(page->startDateField(), Qt::LeftButton);
        rig.settle();
        QCalendarWidget* calendar = rig.calendar();
        QVERIFY(calendar);
        QCOMPARE(calendar->minimumDate(), today);
        // 1825 is 5 × 365, so leap days are not counted and the last day falls slightly short of
        // the same date five years on.
        QCOMPARE(calendar->maximumDate(), today.addDays(1825));
        QCOMPARE(calendar->selectedDate(), today);
        calendar->setSelectedDate(today.addDays(40));
        // The date is checked after OK; closing the dialog without it, as at the end of this test,
        // leaves the chosen day alone.
        QTest::mouseClick(overlaytest::button(rig.dialog(), u"datePickerOk"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->startDate(), today.addDays(40));
        QCOMPARE(page->startDateField()->shownText(), today.addDays(40).toString(u"dd.MM.yyyy"));
        // A day later the range moves with the clock; the chosen day is where it opens.
        rig.tc->advance(24 * 3600 * 1000);
        page->pickStartDate();
        rig.settle();
        // The earliest day has moved on by one, so the range is worked out at each opening. The
        // chosen day, now 39 days ahead, is still inside it.
        QCOMPARE(rig.calendar()->minimumDate(), today.addDays(1));
        QCOMPARE(rig.calendar()->selectedDate(), today.addDays(40));
        rig.dialog()->dismiss();
        rig.settle();
        QCOMPARE(page->startDate(), today.addDays(40));
    }

    // Without a shop currency and no currency on the selected shop the create does nothing;
    // without a selected shop as well.
    void withoutACurrencyOrShopTheCreateDoesNothing_data() {
        QTest::addColumn<bool>("withShop");
        QTest::newRow("no currency") << true;
        QTest::newRow("no shop") << false;
    }
    void withoutACurrencyOrShopTheCreateDoesNothing() {
        QFETCH(bool, withShop);
        Rig rig(false);
        // The shop's details carry no currency, and neither does its entry in the shop list below.
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s,
                          Reply::json(200, Json{{"data", {{"id", 12}, {"user_type", "OWNER"}}}}));
        // After the shop route, which would answer the list too.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 12}, {"name", "Bir"}, {"user_type", "OWNER"}}}}}));
        // With the currency list empty as well and nothing chosen in the dropdown,
        // effectiveCurrency() finds no value in any of its three sources.
        rig.service.reply("GET", u"api/mobile/currencies"_s, Reply::json(200, Json{{"data", Json::array()}}));
        if (withShop) rig.enterShop(12);
        AddRentalPage* page = rig.showAddPage();
        addRentalFill(page, u"100"_s, u"3"_s);
        QCOMPARE(page->effectiveCurrency(), std::nullopt);
        // The button looks only at the filled fields, not at the currency or the shop, so the
        // click does reach save() and it is save() that has to stop.
        QVERIFY(page->createButton()->isEnabled());
        page->createButton()->click();
        rig.settle();
        QVERIFY(!page->isSaving());
        QCOMPARE(rig.count("POST", createRoute), 0);
        // No toast either: the message about required fields would be misleading, as all of them
        // are filled in.
        QVERIFY(rig.toasts().isEmpty());
    }

    // A page closed while its create runs drops the answer: no toast, no move, no crash.
    void aPageClosedWhileSavingStaysQuiet() {
        Rig rig;
        // The answer is held back for 5000 ms on the service's clock, which leaves time to close
        // the page while the create waits.
        rig.service.reply("POST", createRoute, Reply::json(200, Json{{"data", {{"id", 99}}}}).after(5000));
        AddRentalPage* page = rig.showAddPage();
        addRentalFill(page, u"100"_s, u"3"_s);
        page->createButton()->click();
        rig.settle();
        // The coroutine is still waiting for its answer here, so whatever resumes later must not
        // touch the deleted page.
        delete page;
        // 6000 ms is past the 5000 ms delay, so the answer does arrive, after the page is gone.
        rig.serviceClock.advance(6000);
        rig.until([&] { return rig.count("POST", createRoute) == 1; });
        rig.tc->advance(1000);
        rig.settle();
        QVERIFY(rig.toasts().isEmpty());
        QVERIFY(rig.nav.calls.empty());
    }

    // "/clients/5/rentals/new" is the add page (never a rental "new"); the name comes only from a
    // map's "name".
    void theRouteOpensTheAddPage_data() {
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("name");
        // Only this shape yields a name. The rows below hold nothing, a bare string and a list,
        // and each must open the page with an empty customer field instead of failing.
        QTest::newRow("map") << QVariant(QVariantMap{{u"name"_s, u"Aziz"_s}}) << u"Aziz"_s;
        QTest::newRow("no extra") << QVariant() << QString();
        QTest::newRow("not a map") << QVariant(u"Aziz"_s) << QString();
        QTest::newRow("list") << QVariant(QVariantList{u"Aziz"_s}) << QString();
    }
    void theRouteOpensTheAddPage() {
        QFETCH(QVariant, extra);
        QFETCH(QString, name);
        Rig rig;
        Router router(rig.container(), Routing{.table = {{}, rentalsRoutes()}});
        std::optional<RouteMatch> match = router.match(u"/clients/5/rentals/new"_s);
        QVERIFY(match);
        // The word "new" stands where a rental's id would, so this check makes sure that the add
        // pattern wins the match.
        QCOMPARE(match->pattern, QStringView(RentalsRoutes::addPattern).toString());
        match->extra = extra;
        PageBuilder build;
        // The builder is looked up in the feature's own route table by the matched pattern, so the
        // test opens the page that the route is really tied to.
        for (const RouteDef& def : rentalsRoutes())
            if (def.pattern == match->pattern) build = def.build;
        // Builders return a plain QWidget, and the cast gives null for any other page, which the
        // next check catches.
        auto* page = dynamic_cast<AddRentalPage*>(rig.place(build(rig.container(), *match)));
        QVERIFY(page);
        QCOMPARE(page->clientId(), 5);
        // A null QString equals an empty one, so the rows without a name expect an empty field.
        QCOMPARE(page->customerField()->text(), name);
    }

    // In Russian the page speaks Russian.
    void thePageSpeaksRussian() {
        Rig rig;
        // Set before the page is built, so this covers the texts it opens with, not a change of
        // language while it is on screen.
        l10n::setLanguage(u"ru");
        AddRentalPage* page = rig.showAddPage();
        QCOMPARE(page->titleLabel()->text(), u"Создать договор аренды"_s);
        QCOMPARE(page->periodBox()->currentText(), u"Ежемесячно"_s);
        QCOMPARE(page->reminderBox()->itemText(1), u"В конце срока"_s);
        QCOMPARE(page->attachments()->addImageButton()->text(), u"Добавить изображение"_s);
    }
};

BEXLORA_TEST(AddRentalPageTest)

}  // namespace rentalformtest

#include "add_rental_page_test.moc"
