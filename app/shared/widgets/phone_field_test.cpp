/*
 * Checks the phone field by typing into it, and the room the line edit under it keeps for its
 * prefix.
 */
#include "shared/widgets/phone_field.h"

#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace {
// Types text into a line edit as the user would (key by key).
void typeInto(QLineEdit* edit, const QString& text) {
    // The field groups its text after each key, so the digits are sent one at a time rather than
    // set as a whole.
    edit->setFocus();
    QTest::keyClicks(edit, text);
}
}  // namespace

class PhoneFieldTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void uzbekOnlyFieldKeepsGroupedNationalDigits() {
        widgettest::HostFixture host;
        auto* f = host.setContent(new PhoneField());
        QCOMPARE(f->edit()->placeholderText(), u"90 123 45 67"_s);
        typeInto(f->edit(), u"9012345"_s);
        // Seven digits are two short of a whole number.
        QVERIFY(!f->validate());
        QVERIFY(overlaytest::labelTexts(f).contains(u"Telefon"_s));
        // Typing goes on where it stopped, which works because regrouping leaves the cursor at the
        // end.
        QTest::keyClicks(f->edit(), u"6789"_s);
        QCOMPARE(f->text(), u"90 123 45 67"_s);
        QVERIFY(f->validate());
    }

    void thePrefixKeepsTypedTextClearOfIt() {
        widgettest::HostFixture host;
        auto* edit = host.setContent(new PrefixLineEdit());
        edit->setPrefix(u"+998 "_s);
        auto* prefix = edit->findChild<QLabel*>();
        // The label is tested for null first, since the checks below use it.
        QVERIFY(prefix && prefix->isVisible());
        QVERIFY(prefix->width() > 0);
        // The text starts past the prefix, not a whole label's width further on.
        QVERIFY(edit->textMargins().left() > 0 && edit->textMargins().left() < prefix->width());
        QVERIFY(prefix->geometry().bottom() < edit->height() && prefix->y() > 0);  // centred in the edit

        // Removing the prefix must also give back its margin, or the text would stay indented
        // beside nothing.
        edit->setPrefix({});
        QVERIFY(!prefix->isVisible());
        QCOMPARE(edit->textMargins().left(), 0);
    }
};

BEXLORA_TEST(PhoneFieldTest)
#include "phone_field_test.moc"
