#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Dates as the directory tables and forms write them: "dd.mm.yyyy" on screen, "yyyymmdd"
// in tables.
namespace toolkit {

using Date = std::chrono::year_month_day;

int YearOfDate(const Date& date);

// The date of a "dd.mm.yyyy" text (only its first 10 characters count). An empty day,
// month or year counts as 1, so the empty mask "  .  .    " gives 1 January of year 1. On
// a format error or an impossible date shows "Неверный формат даты " + the whole text as
// an error and gives 1 January of the current year.
Date DateFromText(std::string_view text);

std::string DateToText(const Date& date);  // "dd.mm.yyyy"
std::string DateToKey(const Date& date);   // "yyyymmdd"

// Today in the local time of the machine.
Date today();

}  // namespace toolkit
