#pragma once

// Dates as XML property lists spell them: "YYYY-MM-DDTHH:MM:SSZ" in UTC on the
// proleptic Gregorian calendar, whole seconds of the years 1 to 9999. Other
// readers of the format take nothing else, so a date this form cannot hold
// exactly is not written in it at all: the binary format keeps every date.

#include <optional>
#include <string>
#include <string_view>

#include "platform/date.h"

namespace zoral::platform::detail {

// The years that readers of property lists take dates from, in either format:
// from 0001-01-01T00:00:00Z up to, not including, 10000-01-01T00:00:00Z.
bool isWithinReadableYears(Date date);

// "the date 1.5 s after 2001-01-01": for errors about dates that have no text.
std::string describeDate(Date date);

// Nullopt for a date that is not a whole second of the readable years.
std::optional<std::string> formatDate(Date date);

// Reads the form above and its shorter forms, which leave out smaller units
// from the right ("2001-01-01T00:00Z", "2001-01-01Z", "2001Z"). Fractions of
// a second and years beyond 1 to 9999 ("-0001-...", "12345-...") are read as
// well, so that files that hold them keep their dates. Nullopt when the text
// is no such date or names a day that does not exist.
std::optional<Date> parseDate(std::string_view text);

}  // namespace zoral::platform::detail
