/*
 * Drives the phone field with simulated key presses and mouse clicks on a test page, and compares
 * its text, its outer number and the countries it reports. FieldRig builds the page, waits for the
 * country list and records the reported ISO codes, while pick() goes through the dialog as a user
 * would. The completeness and search rules are checked by calling their functions directly,
 * without a page. Texts expected on screen are the Uzbek ones.
 */
#include "features/auth/presentation/phone_input.h"

#include "features/auth/presentation/auth_page_test_support.h"
#include "shared/widgets/spinner.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

Q_DECLARE_METATYPE(BusinessCountry)

namespace {

// The name equals the ISO code, so a search by either finds the same entry until a test sets
// another name.
BusinessCountry country(const char* iso2, const char* code, qint64 id = 9) {
    BusinessCountry c;
    c.id = id;
    c.iso2 = QString::fromLatin1(iso2);
    c.name = QString::fromLatin1(iso2);
    c.callingCodes = {QString::fromLatin1(code)};
    return c;
}

// A field on its own page, with the countries the demo serves (or the ones scripted).
struct FieldRig : authpagetest::PageRig {
    // The callback can be set after construction because the field queues its first report. The
    // spinner goes only once a non-empty list has come, so a scripted reply must be in place
    // before open() and hold at least one country. Settling then lets the queued report arrive.
    CountryPhoneField* open(QString initial = {}) {
        field = new CountryPhoneField(rig.container(), true, initial);
        field->setOnCountryChanged([this](const BusinessCountry& c) { reported << c.iso2; });
        host.setContent(field);
        waitFor([this] { return !field->countryButton()->findChild<Spinner*>()->isVisible(); });
        testkit::settle();
        return field;
    }

    // Opens the picker, searches and clicks the first row.
    void pick(const QString& query) {
        QTest::mouseClick(field->countryButton(), Qt::LeftButton);
        testkit::settle();
        OverlayDialog* d = overlaytest::topDialog(*host.host);
        // A failed check in here leaves pick() only, and the calling test goes on.
        QVERIFY(d);
        authpagetest::type(d->findChild<QLineEdit*>(u"countrySearch"_s), query);
        auto* list = d->findChild<QListWidget*>(u"countryList"_s);
        QVERIFY(list->count() > 0);
        // The first match is taken, so the query must put the wanted country on top. The click
        // goes to the viewport because visualItemRect() answers in its coordinates.
        QListWidgetItem* first = list->item(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(first).center());
        testkit::settle();
        QVERIFY(!overlaytest::topDialog(*host.host));
    }

    CountryPhoneField* field = nullptr;
    QStringList reported;
};

}  // namespace

class PhoneInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void uzbekDigitsAreGroupedAndCappedAtNine() {
        FieldRig r;
        CountryPhoneField* f = r.open();
        QCOMPARE(r.reported, QStringList{u"UZ"_s});  // the service's own entry, reported once
        QCOMPARE(f->numberEdit()->placeholderText(), u"90 123 45 67"_s);

        // Ten digits are typed and the tenth is dropped, which leaves 901234567 in groups of 2, 3,
        // 2 and 2.
        authpagetest::type(f->numberEdit(), u"9012345678"_s);
        QCOMPARE(f->numberEdit()->text(), u"90 123 45 67"_s);
        QCOMPARE(f->text(), u"+998901234567"_s);
        QVERIFY(f->validate());

        // Letters never get in; deleting every digit leaves nothing outside.
        QTest::keyClicks(f->numberEdit(), u"ab"_s);
        QCOMPARE(f->text(), u"+998901234567"_s);
        f->numberEdit()->selectAll();
        QTest::keyClick(f->numberEdit(), Qt::Key_Backspace);
        QCOMPARE(f->text(), QString());
        QVERIFY(!f->validate());
    }

    void isComplete_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<BusinessCountry>("country");
        QTest::addColumn<bool>("complete");
        const BusinessCountry uz = BusinessCountry::defaultCountry();
        const BusinessCountry kz = country("KZ", "7");
        QTest::newRow("uz nine") << u"+998901234567"_s << uz << true;
        QTest::newRow("uz eight") << u"+99890123456"_s << uz << false;
        // Uzbek numbers need exactly nine digits, so one too many fails as well.
        QTest::newRow("uz ten") << u"+9989012345678"_s << uz << false;
        // Without the code 7 this leaves 701123, just the six digits other countries need; the
        // next row leaves 70112.
        QTest::newRow("kz six") << u"+7701123"_s << kz << true;
        QTest::newRow("kz five") << u"+770112"_s << kz << false;
    }
    void isComplete() {
        QFETCH(QString, text);
        QFETCH(BusinessCountry, country);
        QFETCH(bool, complete);
        QCOMPARE(CountryPhoneField::isComplete(text, country), complete);
    }

    void aNumberGivenBeforehandFillsTheField_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full uz") << u"+998901234567"_s << u"90 123 45 67"_s;
        // The outer blanks must go first, or the text would not start with +998.
        QTest::newRow("full uz with blanks") << u" +998 90 123 45 67 "_s << u"90 123 45 67"_s;
        QTest::newRow("local digits") << u"901234567"_s << u"90 123 45 67"_s;
        // A number with another code has no place under the default country, so the edit stays
        // empty.
        QTest::newRow("foreign") << u"+77011234567"_s << QString();
    }
    void aNumberGivenBeforehandFillsTheField() {
        QFETCH(QString, initial);
        QFETCH(QString, shown);
        FieldRig r;
        QCOMPARE(r.open(initial)->numberEdit()->text(), shown);
    }

    void anotherCountryTakesMoreDigitsWithoutGroupingAndShowsTheNote() {
        FieldRig r;
        CountryPhoneField* f = r.open();
        authpagetest::type(f->numberEdit(), u"901"_s);
        r.pick(u"kz"_s);
        QCOMPARE(f->country().iso2, u"KZ"_s);
        QCOMPARE(r.reported, (QStringList{u"UZ"_s, u"KZ"_s}));
        QCOMPARE(f->numberEdit()->text(), QString());  // picking clears what was typed
        QCOMPARE(f->numberEdit()->placeholderText(), QString());
        QVERIFY(overlaytest::labelTexts(f).contains(
            u"Bu davlat raqamiga SMS kod yuborilmaydi — kirish parol bilan bo'ladi."_s));

        // Fifteen digits are typed; 15 minus the one digit of code 7 allows 14, so the final 2 is
        // cut.
        authpagetest::type(f->numberEdit(), u"701123456789012"_s);
        QCOMPARE(f->numberEdit()->text(), u"70112345678901"_s);  // 14 for a one-digit code
        QCOMPARE(f->text(), u"+770112345678901"_s);

        // The same country again still clears the number.
        r.pick(u"kz"_s);
        // The choice isn't compared with the current country, so the 14 digits go here too.
        QCOMPARE(f->text(), QString());
    }

    void aListWithoutUzbekistanKeepsTheDefaultSilently() {
        FieldRig r;
        // The list isn't empty, so the field stops waiting, yet no entry has the ISO code UZ and
        // the built-in default stays without a report.
        r.rig.service.reply("GET", u"api/mobile/countries"_s,
                            Reply::json(200,
                                        Json{{"data", Json::array({Json{{"id", 7},
                                                                        {"iso2", "KZ"},
                                                                        {"name", "Qozogiston"},
                                                                        {"calling_codes", Json::array({"7"})}}})}}));
        CountryPhoneField* f = r.open();
        QCOMPARE(f->country(), BusinessCountry::defaultCountry());
        QVERIFY(r.reported.isEmpty());
    }

    void searchMatchesNamesCodesAndIsoInTheAppLanguage_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // Blanks alone count as an empty query and return everything in list order.
        QTest::newRow("empty") << u"  "_s << QStringList{u"UZ"_s, u"KZ"_s, u"PL"_s};
        QTest::newRow("iso") << u"Uz"_s << QStringList{u"UZ"_s};
        QTest::newRow("code without plus") << u"998"_s << QStringList{u"UZ"_s};
        QTest::newRow("plus only where the service wrote one") << u"+48"_s << QStringList{u"PL"_s};
        // The default country's code is stored without a plus, so a query with one finds nothing.
        QTest::newRow("plus against a bare code") << u"+998"_s << QStringList{};
        QTest::newRow("localized name in this language") << u"qozog"_s << QStringList{u"KZ"_s};
        // Only the label for the requested language is searched; the Russian name is set below,
        // but the call asks for uz.
        QTest::newRow("only in another language") << u"казах"_s << QStringList{};
    }
    void searchMatchesNamesCodesAndIsoInTheAppLanguage() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        BusinessCountry kz = country("KZ", "7");
        kz.name = u"Kazakhstan"_s;
        kz.localizedNames = {{u"uz"_s, u"Qozog'iston"_s}, {u"ru"_s, u"Казахстан"_s}};
        const BusinessCountries list{BusinessCountry::defaultCountry(), kz, country("PL", "+48")};
        QStringList isos;
        for (const BusinessCountry& c : filterCountries(list, query, u"uz"_s)) isos << c.iso2;
        QCOMPARE(isos, found);
    }

    void pickerShowsNothingFoundAndCancels() {
        FieldRig r;
        CountryPhoneField* f = r.open();
        QTest::mouseClick(f->countryButton(), Qt::LeftButton);
        testkit::settle();
        OverlayDialog* d = overlaytest::topDialog(*r.host.host);
        QVERIFY(d);
        authpagetest::type(d->findChild<QLineEdit*>(u"countrySearch"_s), u"zzz"_s);
        QVERIFY(overlaytest::labelTexts(d).contains(u"Hech narsa topilmadi"_s));
        QTest::mouseClick(overlaytest::button(d, u"Bekor qilish"_s), Qt::LeftButton);
        testkit::settle();
        QVERIFY(!overlaytest::topDialog(*r.host.host));
        // Cancel closes the dialog with -1, which comes back as no choice, so the country is
        // untouched.
        QCOMPARE(f->country().iso2, u"UZ"_s);
    }
};

BEXLORA_TEST(PhoneInputTest)
#include "phone_input_test.moc"
