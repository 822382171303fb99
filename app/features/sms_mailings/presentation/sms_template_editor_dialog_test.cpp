/*
 * Exercises the SMS template editor through real widgets and scripted service replies, and its
 * plain helpers (type, length counter, text rules) through data tables. Each dialog test builds an
 * EditorRig, which selects a shop, shows a window and opens the dialog in a spawned coroutine
 * whose outcome ends up in the rig. A test scripts the reply first, then acts, then settles,
 * because the answer arrives only while settling. The language is shared by the whole process, so
 * it goes back to Uzbek after every test.
 */
#include "features/sms_mailings/presentation/sms_template_editor_dialog.h"

#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/sms_mailings/sms_mailings_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;
using namespace mailings;
using smsmailingstest::Reply;
using smsmailingstest::Rig;

namespace smseditortest {
namespace {

const QString phone = u"{{business_phone}}"_s;

// One owned shop and a window with its in-window layer.
struct EditorRig : Rig {
    // Dropped explicitly in the destructor; host is built on it and never deleted here, so host is
    // not to be used after that.
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    // Empty while the dialog is open, then true for a save and false for a cancel. open() does not
    // clear it, so after a second open it still holds the first outcome.
    std::optional<bool> result;

    EditorRig() {
        // The second variable leaves out is_required and the Russian description, so one reply
        // covers both a required and an optional chip.
        service.reply("GET", smsmailingstest::variablesRoute,
                      Reply::json(200, Json{{"data",
                                             {{{"variable", "{{business_phone}}"},
                                               {"is_required", true},
                                               {"description_uz", "Telefon"},
                                               {"description_ru", "Телефон"}},
                                              {{"variable", "{{client_name}}"}, {"description_uz", "Mijoz"}}}}}));
        selectOwnedShop();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        host = new OverlayHost(window.get(), tc->clock());
        // isVisible() is true only when the parents are shown too, so without this the checks on
        // labels would fail whatever the dialog did.
        window->show();
    }
    ~EditorRig() {
        // The window goes while the container and clock of the base Rig still exist; settling
        // afterwards lets work queued by its destruction run before they go as well.
        window.reset();
        settle();
    }
    void settle() {
        // The zero step lets work due at the present moment run without moving the time on; the
        // second settle takes in what that work started.
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // Static, with everything passed in: a coroutine copies its by-value parameters into its
    // frame, so the templates survive the caller's return. The context, container and rig are only
    // referred to and must outlive the dialog.
    static QCoro::Task<void> await(QWidget* context, ProviderContainer& container, std::optional<SmsTemplate> existing,
                                   std::optional<SmsTemplate> copyFrom, EditorRig* rig) {
        auto showing = showSmsTemplateEditorDialog(context, container, std::move(existing), std::move(copyFrom));
        rig->result = co_await std::move(showing);
    }
    SmsTemplateEditorDialog* open(std::optional<SmsTemplate> existing = std::nullopt,
                                  std::optional<SmsTemplate> copyFrom = std::nullopt) {
        // The task ends only when the dialog closes, so it is spawned rather than waited for;
        // settling is enough to get the dialog on screen. The result is null when nothing opened
        // or when the top dialog holds other content.
        spawn(await(window.get(), container(), std::move(existing), std::move(copyFrom), this), window.get());
        settle();
        OverlayDialog* top = host->topDialog();
        return top ? dynamic_cast<SmsTemplateEditorDialog*>(top->content()) : nullptr;
    }
};

// The name and the Uzbek title differ, so a test can tell which one fills the name field. The type
// carries a shop suffix to make its normalising visible, and the Russian text stays empty.
SmsTemplate ownTemplate() {
    SmsTemplate t;
    t.id = 21;
    t.type = u"debt_balance_mailing_shop_5"_s;
    t.name = u"Qarz"_s;
    t.titleUz = u"Qarz eslatmasi"_s;
    t.contentUz = u"Qarzingiz bor. Tel: "_s + phone;
    t.isCustom = true;
    return t;
}

// Reads the property and not the caption, since a known variable's chip is captioned with its
// translated description. The order is that of the chips.
QStringList chipPlaceholders(const SmsTemplateEditorDialog& dialog) {
    QStringList out;
    for (AppButton* chip : dialog.placeholderChips()) out << chip->property("placeholder").toString();
    return out;
}

}  // namespace

class SmsTemplateEditorDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after each data row as well, so a Russian row cannot spill into the tests
    // that compare Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theTypeIsNormalised_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("type");
        QTest::newRow("a shop's mailing type") << u"debt_balance_mailing_shop_5"_s << u"debt_balance_mailing"_s;
        // What follows the shop part does not count: "reminder_shop_mailing" is judged by
        // "reminder" and becomes custom, while "payment_mailing" below keeps its mailing and
        // becomes debt_balance_mailing.
        QTest::newRow("mailing only after the shop") << u"reminder_shop_mailing"_s << u"custom"_s;
        QTest::newRow("a plain mailing type") << u"payment_mailing"_s << u"debt_balance_mailing"_s;
        QTest::newRow("custom") << u"custom_shop_3"_s << u"custom"_s;
    }
    void theTypeIsNormalised() {
        QFETCH(QString, source);
        QFETCH(QString, type);
        QCOMPARE(editorTemplateType(source), type);
    }

    void theCounter_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counter");
        // One seven-bit SMS holds 160 characters, but a split one only 153 in each part, the rest
        // going to the header that joins them. So 161 / 153 rounds up to 2, and the limit shown
        // changes from 160 to 153.
        QTest::newRow("161 seven-bit") << u"ru"_s << QString(161, u'a') << u"~2 SMS (161/153 симв.)"_s;
        // No text still counts as one SMS, not zero.
        QTest::newRow("empty") << u"ru"_s << QString() << u"~1 SMS (0/160 симв.)"_s;
        QTest::newRow("uzbek") << u"uz"_s << u"Salom"_s << u"~1 ta SMS (5/160 belgi)"_s;
    }
    void theCounter() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, counter);
        l10n::setLanguage(language);
        QCOMPARE(smsLengthCounterText(text), counter);
    }

    // The first broken rule wins; the warning line shows exactly when a business-phone rule fails.
    void theRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<bool>("mailing");
        QTest::addColumn<QString>("problem");
        // The Uzbek text is blank here too; expecting the name's message pins the order of the
        // rules.
        QTest::newRow("blank name") << u"  "_s << u" "_s << QString() << true << u"Nomi kerak"_s;
        QTest::newRow("blank uzbek") << u"Ism"_s << u"  "_s << QString() << true << u"O'zbekcha matn kerak"_s;
        QTest::newRow("uzbek without the phone")
            << u"Ism"_s << u"Salom"_s << phone << true << u"Uzbek matnda business_phone o'zgaruvchisi bo'lishi shart"_s;
        // Only a truly empty Russian text is optional. Spaces count as a text that was given, and
        // it lacks the phone; the next row, with an empty string, passes.
        QTest::newRow("russian of spaces")
            << u"Ism"_s << phone << u"   "_s << true << u"Russcha matnda business_phone o'zgaruvchisi bo'lishi shart"_s;
        QTest::newRow("no russian") << u"Ism"_s << phone << QString() << true << QString();
        QTest::newRow("custom needs no phone") << u"Ism"_s << u"Salom"_s << u"  "_s << false << QString();
    }
    void theRules() {
        QFETCH(QString, name);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        QFETCH(bool, mailing);
        QFETCH(QString, problem);
        // No problem comes back as an empty optional, which is compared as the empty string of the
        // passing rows.
        QCOMPARE(smsTemplateProblem(name, uz, ru, mailing).value_or(QString()), problem);
        const bool phoneRule = problem.contains(u"business_phone");
        // With a blank Uzbek text an earlier rule is reported, so the expected message says
        // nothing about the phone rule and the comparison is left out.
        if (!uz.trimmed().isEmpty()) QCOMPARE(smsTemplateMissingBusinessPhone(mailing, uz, ru), phoneRule);
    }

    // Without a cursor placed the placeholder goes at the end; over a selection it replaces it;
    // the chip deletes the first occurrence only.
    void placeholdersAtTheCursor() {
        EditorRig rig;
        SmsTemplateEditorDialog* dialog = rig.open();
        QVERIFY(dialog);
        QPlainTextEdit* uz = dialog->contentEdit(0);
        uz->setPlainText(u"Salom {{x}}"_s);
        // setPlainText leaves the text cursor at 0, so the property has to say that nobody placed
        // it. Otherwise the placeholder would land before "Salom" instead of at the end.
        uz->setProperty("smsSelectionValid", false);
        insertSmsPlaceholder(uz, phone);
        QCOMPARE(uz->toPlainText(), u"Salom {{x}}"_s + phone);
        QCOMPARE(uz->textCursor().position(), uz->toPlainText().size());

        QTextCursor cursor = uz->textCursor();
        // The first call moves anchor and cursor together, the second only the cursor, which
        // selects the five characters of "Salom".
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        uz->setTextCursor(cursor);
        QCOMPARE(dialog->variableChips().size(), 2);
        QTest::mouseClick(dialog->variableChips().at(1), Qt::LeftButton);
        QCOMPARE(uz->toPlainText(), u"{{client_name}} {{x}}"_s + phone);
        // "{{client_name}}" is 15 characters long, so the cursor stands right behind it. The next
        // insertion goes there and gives "{{client_name}}{{x}} {{x}}{{business_phone}}".
        QCOMPARE(uz->textCursor().position(), 15);

        insertSmsPlaceholder(uz, u"{{x}}"_s);
        // {{x}} now occurs twice but gets one chip, at the place of its first occurrence.
        QCOMPARE(chipPlaceholders(*dialog), (QStringList{u"{{client_name}}"_s, u"{{x}}"_s, phone}));
        QStringList captions;
        for (AppButton* chip : dialog->placeholderChips()) captions << chip->text();
        // A variable the service knows is captioned with its description; {{x}} is unknown and
        // shows as it is written.
        QCOMPARE(captions, (QStringList{u"Mijoz"_s, u"{{x}}"_s, u"Telefon"_s}));
        // Removes the {{x}} just inserted at 15 and leaves the later one, so the text is back to
        // what it was, and the chip stays because one occurrence remains.
        QTest::mouseClick(dialog->placeholderChips().at(1), Qt::LeftButton);
        QCOMPARE(uz->toPlainText(), u"{{client_name}} {{x}}"_s + phone);
        QCOMPARE(uz->textCursor().position(), 15);
        QCOMPARE(chipPlaceholders(*dialog), (QStringList{u"{{client_name}}"_s, u"{{x}}"_s, phone}));
        // The star marks a required variable; the tooltip gives the placeholder that the
        // description hides.
        QCOMPARE(dialog->variableChips().at(0)->text(), u"Telefon *"_s);
        QCOMPARE(dialog->variableChips().at(0)->toolTip(), phone);
    }

    // Edit mode: the type locked to its normalised form, the update sent with it, its toast.
    void editingAnOwnTemplate() {
        EditorRig rig;
        SmsTemplateEditorDialog* dialog = rig.open(ownTemplate(), std::nullopt);
        QCOMPARE(dialog->mode(), SmsTemplateEditorDialog::Mode::Edit);
        QCOMPARE(dialog->titleLabel()->text(), u"Shablonni tahrirlash"_s);
        QCOMPARE(dialog->templateType(), u"debt_balance_mailing"_s);
        QCOMPARE(dialog->typeBox()->currentData().toString(), u"debt_balance_mailing"_s);
        QVERIFY(!dialog->typeBox()->isEnabled());
        // The field is filled from the Uzbek title, not from the template's name, which is "Qarz".
        QCOMPARE(dialog->nameField()->text(), u"Qarz eslatmasi"_s);
        QVERIFY(!dialog->moderationNote()->isVisible());
        QCOMPARE(dialog->saveButton()->text(), u"Saqlash"_s);
        QVERIFY(!dialog->warningLabel()->isVisible());

        // A Russian text of spaces counts: the warning shows and the save stops.
        dialog->contentEdit(1)->setPlainText(u"  "_s);
        QVERIFY(dialog->warningLabel()->isVisible());
        // No PUT reply is scripted yet and nothing is settled: the rules stop the save before any
        // request, and the error is there at once.
        dialog->submit();
        QCOMPARE(dialog->errorText(), std::optional(u"Russcha matnda business_phone o'zgaruvchisi bo'lishi shart"_s));
        QVERIFY(dialog->errorLabel()->isVisible());
        dialog->contentEdit(1)->setPlainText(u"Qarz. "_s + phone);

        rig.service.reply("PUT", smsmailingstest::userTemplatesRoute, Reply::json(200, Json{{"data", {{"id", 21}}}}));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Checked before settling, while the answer is still outstanding; this is the only moment
        // the saving state can be seen.
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        rig.settle();
        // An update is addressed by the template's id, 21, whereas a create is addressed by the
        // shop's, 3.
        QCOMPARE(rig.pathOf("PUT", smsmailingstest::userTemplatesRoute), u"api/mobile/sms-templates/user/21"_s);
        // Compared as text, so the order of the keys counts too. The type goes out without its
        // shop suffix, and is_for_mailing is true for this mailing type.
        QCOMPARE(
            rig.bodyOf("PUT", smsmailingstest::userTemplatesRoute),
            std::string(
                R"({"name":"Qarz eslatmasi","type":"debt_balance_mailing","content_uz":"Qarzingiz bor. Tel: {{business_phone}}","content_ru":"Qarz. {{business_phone}}","is_for_mailing":true,"requires_debt_selection":false,"requires_days_input":false})"));
        QCOMPARE(rig.result, std::optional<bool>(true));
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Shablon yangilandi"_s});
    }

    // A new template: empty languages are left out; a failure keeps the input and shows the
    // message; the create toasts its moderation.
    void creatingANewOne() {
        EditorRig rig;
        SmsTemplateEditorDialog* dialog = rig.open();
        QCOMPARE(dialog->titleLabel()->text(), u"Yangi shablon"_s);
        QVERIFY(dialog->nameField()->edit()->hasFocus());
        QVERIFY(dialog->moderationNote()->isVisible());
        QCOMPARE(dialog->saveButton()->text(), u"Yaratish"_s);
        // The spaces around the name are there to be trimmed: the body below carries "Aksiya".
        dialog->nameField()->edit()->setText(u" Aksiya "_s);
        // Has no phone placeholder and still passes, because a new template starts as custom.
        dialog->contentEdit(0)->setPlainText(u"Chegirma!"_s);

        rig.service.reply("POST", smsmailingstest::userTemplatesRoute, Reply::json(422, Json{{"message", "Nom band"}}));
        dialog->submit();
        rig.settle();
        QCOMPARE(dialog->errorLabel()->text(), u"Nom band"_s);
        QVERIFY(!dialog->isSaving());
        // An empty result means that the dialog is still open after the refusal.
        QVERIFY(!rig.result);
        QCOMPARE(dialog->contentEdit(0)->toPlainText(), u"Chegirma!"_s);

        rig.service.reply("POST", smsmailingstest::userTemplatesRoute, Reply::json(201, Json{{"data", {{"id", 30}}}}));
        dialog->submit();
        // The old message goes as soon as the new attempt starts, not when its answer comes.
        QVERIFY(!dialog->errorLabel()->isVisible());
        rig.settle();
        QCOMPARE(rig.pathOf("POST", smsmailingstest::userTemplatesRoute), u"api/mobile/sms-templates/user/3"_s);
        QCOMPARE(
            rig.bodyOf("POST", smsmailingstest::userTemplatesRoute),
            std::string(
                R"({"name":"Aksiya","type":"custom","content_uz":"Chegirma!","is_for_mailing":false,"requires_debt_selection":false,"requires_days_input":false})"));
        QCOMPARE(rig.result, std::optional<bool>(true));
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Shablon yaratildi (moderatsiyada)"_s});
    }

    // Choosing the mailing type in new mode fills only the empty languages from the first
    // service template of that type; a copy keeps its texts.
    void theTypeChangePrefills() {
        EditorRig rig;
        // The first entry matches the type but is custom, so it has to be passed over: "Tizim" is
        // expected below, not "Own".
        rig.service.reply(
            "GET", smsmailingstest::serviceTemplatesRoute,
            Reply::json(
                200, Json{{"data",
                           {{{"id", 1}, {"type", "debt_balance_mailing"}, {"is_custom", true}, {"content_uz", "Own"}},
                            {{"id", 2},
                             {"type", "debt_balance_mailing"},
                             {"content_uz", "Tizim"},
                             {"content_ru", "Система"}}}}}));
        rig.service.reply("GET", smsmailingstest::userTemplatesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        Subscriptions keep;
        // The provider is disposed of when nobody listens. This subscription keeps the templates
        // loaded before the dialog opens, so changing the type can fill the texts at once.
        keep += rig.container().listen(smsTemplatesProvider(3), [] {});
        rig.settle();
        SmsTemplateEditorDialog* dialog = rig.open();
        dialog->contentEdit(1)->setPlainText(u"Mening"_s);
        dialog->setTemplateType(u"debt_balance_mailing"_s);
        QCOMPARE(dialog->contentEdit(0)->toPlainText(), u"Tizim"_s);
        QCOMPARE(dialog->contentEdit(1)->toPlainText(), u"Mening"_s);
        // The chosen template has no text for the third language, so that one stays empty.
        QCOMPARE(dialog->contentEdit(2)->toPlainText(), QString());
        // Neither "Tizim" nor "Mening" holds the phone, so the prefilled texts already break the
        // mailing rule.
        QVERIFY(dialog->warningLabel()->isVisible());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.result, std::optional<bool>(false));

        SmsTemplate source = ownTemplate();
        source.type = u"custom"_s;
        // An empty Uzbek text would be filled in new mode, and the templates are still loaded, so
        // only the copy mode can keep it empty.
        source.contentUz = QString();
        SmsTemplateEditorDialog* copy = rig.open(std::nullopt, source);
        QCOMPARE(copy->mode(), SmsTemplateEditorDialog::Mode::Copy);
        QCOMPARE(copy->titleLabel()->text(), u"Shablondan yangi yaratish"_s);
        copy->setTemplateType(u"debt_balance_mailing"_s);
        QCOMPARE(copy->contentEdit(0)->toPlainText(), QString());
    }

    // Orange from two SMS on; the counter and chips follow the tab; Ctrl+Tab changes it.
    void theCounterFollowsTheTab() {
        // Set before the dialog is built, so that its labels are made in Russian.
        l10n::setLanguage(u"ru");
        EditorRig rig;
        SmsTemplateEditorDialog* dialog = rig.open();
        QCOMPARE(dialog->counterLabel()->text(), u"~1 SMS (0/160 симв.)"_s);
        QVERIFY(dialog->counterLabel()->styleSheet().contains(mutedColor().name()));
        // Written to the tab that is not shown, so the counter must stay at 0 until the tab
        // changes.
        dialog->contentEdit(1)->setPlainText(QString(161, u'a'));
        QCOMPARE(dialog->counterLabel()->text(), u"~1 SMS (0/160 симв.)"_s);
        dialog->contentEdit(0)->setFocus();
        QTest::keyClick(dialog->contentEdit(0), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(dialog->tabs()->currentIndex(), 1);
        QCOMPARE(dialog->counterLabel()->text(), u"~2 SMS (161/153 симв.)"_s);
        QVERIFY(dialog->counterLabel()->styleSheet().contains(mailingOrange().name()));

        // Tab leaves the text for the chips; Space on one inserts its placeholder.
        QPlainTextEdit* ru = dialog->contentEdit(1);
        ru->setFocus();
        QWidget* chip = nullptr;
        // How many widgets lie between the text and the chips is left open; the limit of six ends
        // the loop if the focus never gets to a chip, and the check after it then fails.
        for (int i = 0; i < 6 && !chip; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (dialog->variableChips().contains(QApplication::focusWidget())) chip = QApplication::focusWidget();
        }
        QVERIFY(chip);
        // Shows that Tab only moved the focus and put no tab character into the text.
        QCOMPARE(ru->toPlainText(), QString(161, u'a'));
        QTest::keyClick(chip, Qt::Key_Space);
        // No cursor was placed in this text, so the placeholder goes at its end; the first chip
        // reached is the phone's.
        QCOMPARE(ru->toPlainText(), QString(161, u'a') + phone);
    }
};

// Q_OBJECT is used in a source file here, so the moc output has to be included at the end of this
// same file for the test class to link.
BEXLORA_TEST(SmsTemplateEditorDialogTest)

}  // namespace smseditortest

#include "sms_template_editor_dialog_test.moc"
