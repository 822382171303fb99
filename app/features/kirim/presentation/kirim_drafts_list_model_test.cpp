/*
 * Checks which drafts the list model keeps and what its roles return for them in both languages. A
 * helper builds small drafts, setDrafts() loads them, and the tests read the roles through model
 * indexes as a view would. Qt's model tester is attached in the first test to watch the model's
 * signals and indexes during the resets.
 */
#include "features/kirim/presentation/kirim_drafts_list_model.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using kirim::KirimDraftsListModel;

namespace {

// The line count is set to the id, so a row's LinesRole tells which draft stands there.
KirimDraftSummary kdDraft(qint64 id, QString source, std::optional<qint64> by, std::optional<QString> byName,
                          bool confirmed = false) {
    KirimDraftSummary d;
    d.id = id;
    d.source = std::move(source);
    d.createdById = by;
    d.createdByName = std::move(byName);
    if (confirmed) d.confirmedAt = QDateTime(QDate(2024, 1, 2), QTime(10, 0));
    d.lineCount = id;
    d.totalAmount = 125000;
    return d;
}

}  // namespace

class KirimDraftsListModelTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Confirmed drafts are finished and left out; only someone else's draft names who made it,
    // and a draft without an author id counts as someone else's.
    void unfinishedDraftsAndTheirAuthors() {
        KirimDraftsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The user is 5 and draft 2 is confirmed, so rows 0 to 3 hold drafts 1, 3, 4 and 5.
        model.setDrafts({kdDraft(1, u"manual"_s, 5, u"Ali"_s), kdDraft(2, u"manual"_s, 6, u"Vali"_s, true),
                         kdDraft(3, u"manual"_s, 9, u"Soli"_s), kdDraft(4, u"manual"_s, std::nullopt, u"Guli"_s),
                         kdDraft(5, u"manual"_s, 9, std::nullopt)},
                        5);
        QCOMPARE(model.rowCount(), 4);
        QStringList authors;
        for (int row = 0; row < model.rowCount(); ++row)
            authors << model.index(row).data(KirimDraftsListModel::CreatedByRole).toString();
        // Row 0 is the user's own draft. Row 3 was made by user 9 but carries no name, so it is
        // empty as well.
        QCOMPARE(authors, (QStringList{QString(), u"Kiritdi: Soli"_s, u"Kiritdi: Guli"_s, QString()}));
        // The helper sets no supplier, which gives the dash.
        QCOMPARE(model.index(0).data(KirimDraftsListModel::SupplierRole).toString(), u"\u2014"_s);
        QCOMPARE(model.index(1).data(KirimDraftsListModel::LinesRole).toString(), u"3"_s);
        QCOMPARE(model.index(1).data(KirimDraftsListModel::AmountRole).toString(), u"125 000"_s);
        l10n::setLanguage(u"ru");
        // The role is read again without retranslate(), because the text is built at the moment of
        // reading.
        QCOMPARE(model.index(1).data(KirimDraftsListModel::CreatedByRole).toString(), u"Создал: Soli"_s);

        // Goes from four rows to none, since the one draft given is confirmed.
        model.setDrafts({kdDraft(2, u"manual"_s, 6, u"Vali"_s, true)}, 5);
        QCOMPARE(model.rowCount(), 0);
    }

    void theSourceChip_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<bool>("primary");
        QTest::newRow("scan") << u"ai_scan"_s << u"AI skan"_s << u"AI-скан"_s << true;
        QTest::newRow("waybill") << u"qr_import"_s << u"Bexlora QR"_s << u"Bexlora QR"_s << false;
        QTest::newRow("by hand") << u"manual"_s << u"Qo'lda"_s << u"Вручную"_s << false;
        // A source the app does not know is shown as entered by hand, in text and in colour.
        QTest::newRow("unknown") << u"telegram"_s << u"Qo'lda"_s << u"Вручную"_s << false;
    }
    void theSourceChip() {
        QFETCH(QString, source);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        QFETCH(bool, primary);
        KirimDraftsListModel model;
        model.setDrafts({kdDraft(1, source, 1, std::nullopt)}, 1);
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(KirimDraftsListModel::SourceTextRole).toString(), uz);
        QCOMPARE(row.data(KirimDraftsListModel::SourceColorRole).value<QColor>(),
                 primary ? AppColors::primaryColor() : QColor(0x86, 0x86, 0x86));
        l10n::setLanguage(u"ru");
        QCOMPARE(row.data(KirimDraftsListModel::SourceTextRole).toString(), ru);
    }
};

BEXLORA_TEST(KirimDraftsListModelTest)
#include "kirim_drafts_list_model_test.moc"
