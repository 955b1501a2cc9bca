#!/usr/bin/python3
"""Writes an .xls workbook with xlwt, a spreadsheet writer independent of our reader.

Usage: make_xls.py DESCRIPTION.json WORKBOOK.xls

The description is a JSON list of worksheets; a worksheet is a list of rows, a row a list
of cells (from column 1). A cell is null (left empty), a number (written as a number cell)
or a string (written as a text cell).
"""
import json
import sys

import xlwt


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        sheets = json.load(source)
    book = xlwt.Workbook(encoding="utf-8")
    for number, rows in enumerate(sheets, start=1):
        sheet = book.add_sheet("Лист%d" % number)
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if value is not None:
                    sheet.write(r, c, value)
    book.save(sys.argv[2])


if __name__ == "__main__":
    main()
