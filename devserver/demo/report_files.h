#pragma once
// The files behind the demo's client reports: a PDF of one A4 page or more (the demo's PDF
// helper), and a workbook of one sheet, a small writer of our own: the demo needs no spreadsheet
// library for a table of a few hundred lines.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace devserver {

struct DemoReportLine {
    QString date;
    QString kind;  // "Chiqim", "Kirim"
    QString note;
    QString amount;
};

struct DemoReportContent {
    QString title;
    QString period;
    QString currency;
    QList<DemoReportLine> lines;
    qint64 debts = 0;  // hundredths
    qint64 repayments = 0;
    QString debtsText;
    QString repaymentsText;
    QString balanceText;
};

QByteArray demoReportPdf(const DemoReportContent& content);
QByteArray demoReportXlsx(const DemoReportContent& content);

// One cell of a sheet: text, or a number written as its digits; an empty one is left out.
struct DemoCell {
    QString text;
    bool number = false;
};
// A workbook of one sheet, rows from the top and cells from column A.
QByteArray demoSheetXlsx(const QString& sheetName, const QList<QList<DemoCell>>& rows);

}  // namespace devserver
