/*
 * Checks the review table from its smallest parts up: the text of one cell, the rows model, the
 * row delegate's geometry and pixels, the assembled table, and the dialog that edits a row.
 * Helpers turn JSON into drafts and rows, and a small record keeps what the dialog's save callback
 * received. Expected labels are Russian, so the language is set before each test and put back
 * after it. Most widgets are driven without being shown; tests of list keys, clicks and the
 * closing of a dialog use a host fixture instead.
 */
#include "features/ai_import/presentation/ai_import_review_table.h"
#include "features/ai_import/ai_import_test_support.h"
#include "features/ai_import/presentation/ai_import_row_delegate.h"
#include "features/ai_import/presentation/ai_import_rows_model.h"
#include "features/ai_import/presentation/ai_row_edit_dialog.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_import;

namespace {

// The result of the parse is dereferenced unchecked, so the JSON passed in must be a valid draft.
AiImportDraft aiTableDraft(Json j = aiimporttest::draftJson()) { return *AiImportDraft::tryParse(j); }

// The row has index 4 and names no source row, which is why the dialog's title falls back to 5.
// Rows built here share that index until a test changes it.
AiImportRow aiTableRow(Json fields, const char* status = "create", Json lowConfidence = Json::array()) {
    return *AiImportRow::tryParse(Json{
        {"index", 4}, {"status", status}, {"fields", std::move(fields)}, {"low_confidence", std::move(lowConfidence)}});
}

// The key doubles as the column's title, so tests can look fields up by key without translated
// headers.
QList<AiImportColumn> aiTableColumns(std::initializer_list<const char*> keys) {
    QList<AiImportColumn> out;
    for (const char* k : keys) out.push_back({QString::fromLatin1(k), QString::fromLatin1(k)});
    return out;
}

// What one save of the editor handed on.
struct AiTableSaved {
    // Counts the calls, since an unchanged save must not call back at all, which empty optionals
    // alone could not show.
    int calls = 0;
    std::optional<Json> fields;
    std::optional<bool> skip;
};

// The dialog has no parent, so the caller owns it. It keeps a reference to the record, which
// therefore has to outlive it: tests declare the record first, so it is destroyed last.
AiRowEditDialog* aiTableEditor(const AiImportRow& row, const QList<AiImportColumn>& columns, AiTableSaved& saved) {
    return new AiRowEditDialog(row, columns, [&saved](std::shared_ptr<const Json> f, std::optional<bool> s) {
        ++saved.calls;
        // The JSON is copied out, so the record does not depend on the shared pointer's lifetime.
        // A null pointer, meaning no field changed, becomes an empty optional.
        saved.fields = f ? std::optional<Json>(*f) : std::nullopt;
        saved.skip = s;
    });
}

}  // namespace

class AiImportReviewTableTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void init() { l10n::setLanguage(u"ru"); }
    // Runs after a failed check too, so one failure does not leave Russian set for the tests that
    // follow.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void cellTexts_data() {
        // The key decides the format: the same 1500000 is grouped as a price but left alone as a
        // phone, where digits are not an amount.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // JSON
        QTest::addColumn<QString>("shown");
        QTest::newRow("money") << u"sale_price"_s << u"1500000"_s << u"1 500 000"_s;
        QTest::newRow("money fraction") << u"debt_amount"_s << u"1500.5"_s << u"1 500.5"_s;
        QTest::newRow("plain number") << u"phone"_s << u"1500000"_s << u"1500000"_s;
        QTest::newRow("stored 12.0 elsewhere") << u"code"_s << u"12.0"_s << u"12.0"_s;
        QTest::newRow("price as text") << u"sale_price"_s << u"\" 12 000 \""_s << u"12 000"_s;
        QTest::newRow("blanks") << u"name"_s << u"\"   \""_s << u"—"_s;
        QTest::newRow("null") << u"name"_s << u"null"_s << u"—"_s;
    }
    void cellTexts() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        const Json v = Json::parse(value.toStdString());
        QCOMPARE(aiCellText(key, &v), shown);
        // A missing value (null pointer) shows the same dash as a JSON null or blank text.
        QCOMPARE(aiCellText(key, nullptr), u"—"_s);
    }

    void modelChangesOnlyTheEditedRow() {
        AiImportRowsModel model;
        // The tester listens to the model's signals and reports broken model rules as failures of
        // this test, so the later updates are checked for consistency as well as for their
        // results.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        AiImportDraft d = aiTableDraft();
        model.setRows(d.columns, d.rows);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"Телефон"_s);
        // Column 2 holds an amount, so the display role already returns grouped text and the
        // delegate need not format it.
        QCOMPARE(model.index(0, 2).data().toString(), u"1 500"_s);
        QVERIFY(model.index(0, 1).data(AiImportRowsModel::LowConfidenceRole).toBool());
        QVERIFY(!model.index(0, 0).data(AiImportRowsModel::LowConfidenceRole).toBool());
        QCOMPARE(model.index(2, 0).data(AiImportRowsModel::ErrorsRole).toStringList(),
                 QStringList{u"Имя не указано"_s});
        QCOMPARE(model.index(1, 0).data(AiImportRowsModel::SourceRowRole).toLongLong(), 3);

        // The spies are attached after the first fill, so they count just what later calls to
        // setRows emit.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const Json phone{{"phone", "+998901112233"}};
        // Changes the status and one field of the middle row; its neighbours stay equal, so the
        // model has one row to report.
        d.rows[1] = d.rows[1].copyWith(AiRowStatus::skip, &phone);
        model.setRows(d.columns, d.rows);
        // A reset would make a view drop its current row and scroll position, so an edit has to
        // arrive as a data change.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 1);
        QCOMPARE(model.index(1, 1).data().toString(), u"+998901112233"_s);
        QCOMPARE(AiRowStatus(model.index(1, 0).data(AiImportRowsModel::StatusRole).toInt()), AiRowStatus::skip);
        // The same rows again change nothing; other columns are a new table.
        model.setRows(d.columns, d.rows);
        // The count is still 1 from the edit above, so setting equal rows emitted nothing.
        QCOMPARE(changed.count(), 1);
        // Dropping the third column changes the table's shape, which a data change cannot express,
        // hence the reset.
        model.setRows(d.columns.mid(0, 2), d.rows);
        QCOMPARE(reset.count(), 1);
    }

    void rowsWithErrorsAreTaller() {
        AiImportRowsModel model;
        const AiImportDraft d = aiTableDraft();
        model.setRows(d.columns, d.rows);
        AiImportRowDelegate delegate;
        QStyleOptionViewItem opt;
        // The height of 10 is deliberately unlike a real row's: sizeHint takes the width from this
        // rectangle and works out the height itself.
        opt.rect = QRect(0, 0, 800, 10);
        QCOMPARE(delegate.sizeHint(opt, model.index(0, 0)).height(), AiImportRowDelegate::lineHeight);
        // Row 2 carries an error, so it needs at least one note line below the values; the lower
        // bound leaves room for the extra gap.
        QVERIFY(delegate.sizeHint(opt, model.index(2, 0)).height() >=
                AiImportRowDelegate::lineHeight + AiImportRowDelegate::noteHeight);
        // The cells share the line: badge, each column in equal parts, the edit icon.
        const QList<QRect> cells = AiImportRowDelegate::cells(QRect(0, 0, 824, 56), 3);
        // Three columns give five cells, as the badge comes first and the edit icon last.
        QCOMPARE(cells.size(), 5);
        QCOMPARE(cells[0].width(), AiImportRowDelegate::statusWidth);
        // The third column is left out of the comparison because it also takes the pixels left
        // over by the integer division.
        QCOMPARE(cells[1].width(), cells[2].width());
        QCOMPARE(cells[4].width(), AiImportRowDelegate::editWidth);
        // QRect::right() is inclusive: a rectangle 824 wide starting at 0 ends at 823, hence the
        // extra 1.
        QCOMPARE(cells[4].right(), 824 - 1 - AiImportRowDelegate::sidePadding);
    }

    void skippedRowsFadeAndUnsureCellsAreAmber() {
        AiImportRowsModel model;
        QList<AiImportRow> rows{aiTableRow(Json{{"name", "Bobur"}, {"phone", "901"}}, "create", Json{"phone"}),
                                aiTableRow(Json{{"name", "Bobur"}, {"phone", "901"}}, "skip")};
        // Both helper rows come with index 4, so the second gets its own.
        rows[1].index = 5;
        model.setRows(aiTableColumns({"name", "phone"}), rows);
        AiImportRowDelegate delegate;
        // Paints straight into an image, with no view. The option's state is left at its default,
        // so no hover or focus tint disturbs the pixel counts.
        auto paint = [&](int row) {
            QImage image(600, AiImportRowDelegate::lineHeight, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            QStyleOptionViewItem opt;
            opt.rect = image.rect();
            delegate.paint(&p, opt, model.index(row, 0));
            return image;
        };
        const QList<QRect> cells = AiImportRowDelegate::cells(QRect(0, 0, 600, AiImportRowDelegate::lineHeight), 2);
        // The darkest pixel stands for the text's strength: full ink goes near black, while faded
        // ink over white stays lighter however the glyphs are smoothed.
        auto darkest = [](const QImage& image, const QRect& r) {
            int least = 255;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) least = std::min(least, qGray(image.pixel(x, y)));
            return least;
        };
        auto amberPixels = [](const QImage& image, const QRect& r) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Adds 1 for a pixel that is bright but short of blue. White (255, 255, 255)
                    // fails because its red does not exceed its blue by more than 20, and grey
                    // text fails for the same reason.
                    n += c.red() > c.blue() + 20 && c.green() > c.blue() && c.red() > 200;
                }
            return n;
        };
        const QImage created = paint(0);
        const QImage skipped = paint(1);
        // The same name, faded on the skipped row.
        QVERIFY(darkest(skipped, cells[1]) > darkest(created, cells[1]) + 40);
        QVERIFY(amberPixels(created, cells[2]) > 50);
        // The skipped row was built without unsure fields, so its phone cell must have no tint at
        // all.
        QCOMPARE(amberPixels(skipped, cells[2]), 0);
    }

    void chipsInTheirOrder() {
        Json j = aiimporttest::draftJson();
        // These counts add up to six while the draft has three rows, so the chips must come from
        // the summary and not from counting rows. The zero for updates checks that an empty status
        // gets no chip.
        j["summary"] = Json{{"create", 2}, {"update", 0}, {"error", 1}, {"skip", 3}};
        AiImportReviewTable table({}, {});
        table.setDraft(aiTableDraft(j), true, u"UZS"_s);
        QCOMPARE(table.chipTexts(), (QStringList{u"Новый · 2"_s, u"Ошибка · 1"_s, u"Пропуск · 3"_s}));
        // No second setDraft follows, so the chips already built have to be rewritten by the
        // language change itself.
        l10n::setLanguage(u"uz");
        QCOMPARE(table.chipTexts(), (QStringList{u"Yangi · 2"_s, u"Xato · 1"_s, u"O'tkaziladi · 3"_s}));
    }

    void keyboardOpensTheEditorOnlyWhileEditable() {
        widgettest::HostFixture fx;
        QList<qint64> opened;
        // Records the row's own index as handed to the callback, which shows both that the editor
        // was asked for and for which row.
        auto* table = fx.setContent(new AiImportReviewTable({}, [&](const AiImportRow& r) { opened << r.index; }));
        table->setDraft(aiTableDraft(), true, u"UZS"_s);
        QListView* list = table->list();
        list->setFocus();
        list->setCurrentIndex(table->model()->index(0, 0));
        // From row 0, Down moves to row 1, so Return must open index 1. The next pair uses
        // Key_Enter, the keypad's key, which Qt reports separately from Return.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(opened, QList<qint64>{1});
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Enter);
        QCOMPARE(opened, (QList<qint64>{1, 2}));
        // A click opens it too.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(table->model()->index(0, 0)).center());
        QCOMPARE(opened, (QList<qint64>{1, 2, 0}));
        // While a confirmation runs nothing opens and the edit icons go.
        table->setDraft(aiTableDraft(), false, u"UZS"_s);
        QVERIFY(!table->delegate()->editable());
        QTest::keyClick(list, Qt::Key_Return);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(table->model()->index(1, 0)).center());
        // Still the three openings from before: neither the key nor the click added one.
        QCOMPARE(opened.size(), 3);
    }

    void readingAndEmptyDrafts() {
        AiImportReviewTable table({}, {});
        table.setDraft(aiTableDraft(aiimporttest::draftJson("needs_extraction")), false, u"UZS"_s);
        // isHidden() is asked instead of isVisible() because the table is never shown, and
        // children of an unshown parent are not visible whatever their own state.
        QVERIFY(!table.readingText()->isHidden());
        QVERIFY(table.list()->isHidden());
        QVERIFY(table.chipTexts().isEmpty());
        Json empty = aiimporttest::draftJson();
        // A draft that has been read but has no rows is a different state from one still waiting:
        // the reading text must go and the empty text take its place.
        empty["rows"] = Json::array();
        table.setDraft(aiTableDraft(empty), true, u"UZS"_s);
        QVERIFY(table.readingText()->isHidden());
        QVERIFY(!table.emptyText()->isHidden());
        QCOMPARE(table.emptyText()->text(), u"В файле не найдено строк"_s);
        QVERIFY(table.list()->isHidden());
    }

    void editorShowsAndSavesOnlyChanges() {
        const QList<AiImportColumn> columns = aiTableColumns({"name", "sale_price", "quantity", "note"});
        const AiImportRow row = aiTableRow(Json{{"name", "Choy"}, {"sale_price", 12.0}, {"quantity", 3}, {"note", "x"}},
                                           "create", Json{"sale_price"});
        {
            AiTableSaved saved;
            std::unique_ptr<AiRowEditDialog> d(aiTableEditor(row, columns, saved));
            QCOMPARE(d->title(), u"Строка 5"_s);  // no row of the file: the index plus one
            // The stored 12.0 appears as 12, so the later comparison for changes must not take
            // this difference in spelling for an edit.
            QCOMPARE(d->field(u"sale_price"_s)->text(), u"12"_s);
            QVERIFY(d->uncertainHint(u"sale_price"_s));
            QCOMPARE(d->uncertainHint(u"sale_price"_s)->text(), u"Проверьте: AI прочитал неуверенно"_s);
            QVERIFY(!d->uncertainHint(u"name"_s));
            d->field(u"name"_s)->edit()->setText(u"  Choy "_s);  // the same once trimmed
            // Saving with nothing changed must not reach the callback, so the count stays 0.
            d->save();
            QCOMPARE(saved.calls, 0);
        }
        struct Case {
            const char* key;
            QString typed;
            Json sent;
        };
        // Price text is read with spaces as grouping and a comma as the decimal mark: "1 500,5" is
        // sent as 1500.5. What does not parse, like "abc", is sent as typed.
        const Case cases[] = {
            {"sale_price", u"1 500,5"_s, 1500.5},
            {"sale_price", u"1 500"_s, 1500},
            {"sale_price", u"abc"_s, "abc"},
            {"quantity", u""_s, nullptr},   // emptied: cleared
            {"quantity", u"2,25"_s, 2.25},  // a number before, so a number again
            {"note", u"1,5"_s, "1,5"},      // text stays text
        };
        for (const Case& c : cases) {
            AiTableSaved saved;
            // A new dialog for each case, so an edit made in one cannot show up among the changes
            // of the next.
            std::unique_ptr<AiRowEditDialog> d(aiTableEditor(row, columns, saved));
            QLineEdit* edit = d->field(QString::fromLatin1(c.key))->edit();
            edit->setText(c.typed);
            QTest::keyClick(edit, Qt::Key_Return);  // Enter saves
            QCOMPARE(saved.calls, 1);
            // The whole object is compared, so sending an untouched field along with the edited
            // one would fail.
            QVERIFY2(saved.fields == (Json{{c.key, c.sent}}), c.key);
            // JSON numbers compare equal across kinds, 1500 with 1500.0, so the integer or
            // fraction kind is checked separately.
            QCOMPARE(saved.fields->at(c.key).is_number_float(), c.sent.is_number_float());
            // Tests that no skip value was passed, which is different from passing false: the
            // switch was not touched.
            QVERIFY(!saved.skip);
        }
    }

    void editorSkipSwitch() {
        const QList<AiImportColumn> columns = aiTableColumns({"name"});
        {
            AiTableSaved saved;
            std::unique_ptr<AiRowEditDialog> d(aiTableEditor(aiTableRow(Json{{"name", "A"}}), columns, saved));
            d->skipSwitch()->toggle()->click();
            QVERIFY(d->skipSwitch()->value());
            // With the switch on the fields are locked, since a skipped row's values are not being
            // edited.
            QVERIFY(!d->field(u"name"_s)->isEnabled());
            d->saveButton()->click();
            QCOMPARE(saved.calls, 1);
            // Just the skip flag is handed on; an unchanged name leaves the fields pointer null.
            QVERIFY(!saved.fields);
            QCOMPARE(saved.skip, std::optional<bool>(true));
        }
        {
            // A skipped row starts with the switch on; turning it off un-skips.
            AiTableSaved saved;
            std::unique_ptr<AiRowEditDialog> d(aiTableEditor(aiTableRow(Json{{"name", "A"}}, "skip"), columns, saved));
            QVERIFY(d->skipSwitch()->value());
            d->skipSwitch()->toggle()->click();
            d->saveButton()->click();
            // Compared with an optional holding false, because an empty one would mean the skip
            // state was left unchanged.
            QCOMPARE(saved.skip, std::optional<bool>(false));
        }
        {
            AiTableSaved saved;
            std::unique_ptr<AiRowEditDialog> d(aiTableEditor(aiTableRow(Json{{"name", "A"}}), columns, saved));
            d->field(u"name"_s)->edit()->setText(u"B"_s);
            // Cancelling after a real edit must discard it without calling back.
            d->cancelButton()->click();
            QCOMPARE(saved.calls, 0);
        }
    }

    void editorInAWindowClosesOnSave() {
        widgettest::HostFixture fx;
        AiTableSaved saved;
        OverlayDialog* dialog = openAiRowEditDialog(fx.page, aiTableRow(Json{{"name", "A"}}), aiTableColumns({"name"}),
                                                    [&](std::shared_ptr<const Json> f, std::optional<bool>) {
                                                        ++saved.calls;
                                                        // Dereferencing is valid here because the name is
                                                        // changed before saving, so the pointer is set.
                                                        saved.fields = *f;
                                                    });
        QVERIFY(dialog);
        auto* content = qobject_cast<AiRowEditDialog*>(dialog->content());
        QVERIFY(content);
        content->field(u"name"_s)->edit()->setText(u"Bobur"_s);
        content->saveButton()->click();
        // Polls while events run, as the dialog may leave the host some time after the click.
        QTRY_VERIFY(!fx.host->topDialog());
        QCOMPARE(saved.calls, 1);
        QVERIFY(saved.fields == (Json{{"name", "Bobur"}}));
    }
};

BEXLORA_TEST(AiImportReviewTableTest)
#include "ai_import_review_table_test.moc"
