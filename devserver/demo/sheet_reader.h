#pragma once
// The demo service's reading of an uploaded spreadsheet: the first sheet's cells as text, by the
// file name's ending (.xlsx and .csv through liborcus, .xls through FreeXL).
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace devserver {

struct DemoSheet {
    QList<QStringList> rows;  // trailing empty rows dropped; a row may be shorter than another
};

enum class DemoSheetError { empty, unsupported, unreadable };

struct DemoSheetRead {
    std::optional<DemoSheet> sheet;
    DemoSheetError error = DemoSheetError::unreadable;
};

DemoSheetRead readDemoSheet(const QString& fileName, const QByteArray& bytes);

// One part of a multipart/form-data body.
struct DemoFormPart {
    QString name;
    QString fileName;  // empty for a text field
    QByteArray data;
};

// The parts of a multipart/form-data body under the boundary its Content-Type names; none when
// the body is not one.
QList<DemoFormPart> demoFormParts(const QByteArray& contentType, const QByteArray& body);

}  // namespace devserver
