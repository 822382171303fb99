# Writes clients.xls with xlwt (Debian: python3-xlwt, run by /usr/bin/python3), a writer independent of the program and of the
# readers the demo service uses. Run again only to change the fixture.
import datetime
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Mijozlar")
rows = [
    ["Mijoz", "Izoh", "Telefon", "Qarz", "Manzil", "Muddat"],
    ["Aziza Karimova", "doimiy", "90 111 22 33", 150000, "Chilonzor", datetime.date(2026, 3, 1)],
    ["Bobur Toshmatov", "", "+998 91 222 33 44", 0, "", ""],
    ["Сергей Ким", "новый", "998933334455", 2500.5, "Юнусабад", datetime.date(2026, 4, 15)],
]
dates = xlwt.easyxf(num_format_str="YYYY-MM-DD")
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        if isinstance(value, datetime.date):
            sheet.write(r, c, value, dates)
        else:
            sheet.write(r, c, value)
book.save(sys.argv[1] if len(sys.argv) > 1 else "clients.xls")
