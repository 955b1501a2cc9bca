#!/usr/bin/env python3
"""Prints a list written by the list export, as an independent reader sees it.

    read_list_table.py FILE.csv   the csv module, UTF-8 with a byte-order mark, ";"
    read_list_table.py FILE.xlsx  openpyxl; fails when a non-empty cell is not text

One line per row, cells separated by a tab; backslash, tab, CR and LF inside a cell are
written as \\\\, \\t, \\r, \\n. An xlsx file adds a last line "widths:" with the column widths.
"""
import csv
import sys


def escaped(cell):
    text = "" if cell is None else str(cell)
    return (text.replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\r", "\\r").replace("\n", "\\n"))


def main(path):
    out = sys.stdout
    if path.lower().endswith(".csv"):
        with open(path, "rb") as raw:
            if raw.read(3) != b"\xef\xbb\xbf":
                sys.exit("no byte-order mark")
        with open(path, encoding="utf-8-sig", newline="") as f:
            for row in csv.reader(f, delimiter=";"):
                out.write("\t".join(escaped(c) for c in row) + "\n")
        return
    import openpyxl
    from openpyxl.utils import get_column_letter
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None and cell.data_type != "s":
                sys.exit(f"cell {cell.coordinate} is not text: {cell.value!r}")
        out.write("\t".join(escaped(c.value) for c in row) + "\n")
    widths = [sheet.column_dimensions[get_column_letter(i)].width
              for i in range(1, sheet.max_column + 1)]
    out.write("widths:" + " ".join(str(int(w)) for w in widths) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
