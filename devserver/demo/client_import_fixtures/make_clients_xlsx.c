// Writes clients.xlsx with libxlsxwriter (Debian: libxlsxwriter-dev), a writer independent of
// the readers the demo service uses. Run again only to change the fixture:
//   cc make_clients_xlsx.c -lxlsxwriter -o make && ./make clients.xlsx
#include <xlsxwriter.h>

// Builds a one-sheet workbook of a header row and three client rows whose values the import tests
// expect, so a change here needs the same change there.
int main(int argc, char** argv) {
    lxw_workbook* book = workbook_new(argc > 1 ? argv[1] : "clients.xlsx");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Mijozlar");
    lxw_format* dates = workbook_add_format(book);
    format_set_num_format(dates, "yyyy-mm-dd");
    const char* head[] = {"Mijoz", "Izoh", "Telefon", "Qarz", "Manzil", "Muddat"};
    for (int c = 0; c < 6; ++c) worksheet_write_string(sheet, 0, c, head[c], NULL);
    worksheet_write_string(sheet, 1, 0, "Aziza Karimova", NULL);
    worksheet_write_string(sheet, 1, 1, "doimiy", NULL);
    worksheet_write_string(sheet, 1, 2, "90 111 22 33", NULL);
    worksheet_write_number(sheet, 1, 3, 150000, NULL);
    worksheet_write_string(sheet, 1, 4, "Chilonzor", NULL);
    // Stored in the cell as a day number; the dates format is what makes it show as a date, and a
    // reader that ignores formats gets the bare number.
    lxw_datetime first = {2026, 3, 1, 0, 0, 0};
    worksheet_write_datetime(sheet, 1, 5, &first, dates);
    // The note, address and due date stay unwritten, so a reader meets a gap between filled cells,
    // and the debt is a real zero.
    worksheet_write_string(sheet, 2, 0, "Bobur Toshmatov", NULL);
    worksheet_write_string(sheet, 2, 2, "+998 91 222 33 44", NULL);
    worksheet_write_number(sheet, 2, 3, 0, NULL);
    worksheet_write_string(sheet, 3, 0, "Сергей Ким", NULL);
    worksheet_write_string(sheet, 3, 1, "новый", NULL);
    worksheet_write_string(sheet, 3, 2, "998933334455", NULL);
    worksheet_write_number(sheet, 3, 3, 2500.5, NULL);
    worksheet_write_string(sheet, 3, 4, "Юнусабад", NULL);
    lxw_datetime second = {2026, 4, 15, 0, 0, 0};
    worksheet_write_datetime(sheet, 3, 5, &second, dates);
    // libxlsxwriter writes the file on close, so an unwritable path shows up here.
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
