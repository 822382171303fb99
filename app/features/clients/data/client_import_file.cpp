#include "features/clients/data/client_import_file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <xlsxwriter.h>

namespace ClientImportFile {

std::optional<QByteArray> buildTemplate() {
    // This writer only writes to a file: it is made in a folder of its own and read back.
    QTemporaryDir dir;
    if (!dir.isValid()) return std::nullopt;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("template.xlsx")));
    lxw_workbook* book = workbook_new(path.constData());
    if (!book) return std::nullopt;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet) {
        workbook_close(book);
        return std::nullopt;
    }
    const char* header[] = {"name", "phone_number", "debt_amount", "due_date"};
    for (lxw_col_t col = 0; col < 4; ++col) worksheet_write_string(sheet, 0, col, header[col], nullptr);
    worksheet_write_string(sheet, 1, 0, "Namuna Mijoz", nullptr);
    worksheet_write_string(sheet, 1, 1, "+998901234567", nullptr);
    if (workbook_close(book) != LXW_NO_ERROR) return std::nullopt;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace ClientImportFile
