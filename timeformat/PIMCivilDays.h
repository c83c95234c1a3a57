// Day numbers of the Gregorian calendar: days since 1970-01-01 of a date (any year, the
// calendar carried back and forth), and the date of a day number. The data-access stand-in
// counts its times with them and the parts library compares and measures times by their
// fields with them.
#pragma once

long long PIMDaysFromCivil(int year, int month, int day);
void PIMCivilFromDays(long long days, int* year, int* month, int* day);
