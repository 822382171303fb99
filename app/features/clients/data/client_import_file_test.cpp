/*
 * Saves the built template and lets a Python process print its rows, so that the workbook is
 * judged by a reader independent of the library that wrote it. The machine needs Python 3 with
 * openpyxl for this.
 */
#include "features/clients/data/client_import_file.h"

#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ClientImportFileTest : public QObject {
    Q_OBJECT
private slots:
    // openpyxl, a reader of its own, sees the header row and the one sample row.
    void theTemplateReadsBackInAnotherTool() {
        const std::optional<QByteArray> bytes = ClientImportFile::buildTemplate();
        // An xlsx file is a zip archive, which starts with "PK".
        QVERIFY(bytes && bytes->startsWith("PK"));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"misol.xlsx"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*bytes);
        // Closing flushes the bytes to disk before the other process opens the file.
        file.close();

        QProcess python;
        python.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
                     {u"-c"_s,
                      u"import sys, openpyxl\n"
                      "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for row in sheet.iter_rows(values_only=True): print('|'.join(str(v) for v in row))\n"_s,
                      path});
        QVERIFY(python.waitForFinished(30'000));
        QCOMPARE(python.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The sample row fills two of the four columns; openpyxl reads the empty ones as None, and
        // the script prints that as text.
        QCOMPARE(lines,
                 (QStringList{u"name|phone_number|debt_amount|due_date"_s, u"Namuna Mijoz|+998901234567|None|None"_s}));
    }
};

BEXLORA_TEST(ClientImportFileTest)
#include "client_import_file_test.moc"
