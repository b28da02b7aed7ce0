#pragma once

// The journal of the simulated system in words: one line an entry, as the script's "journal" step
// prints them.

#include <cstdint>
#include <string>

#include "sim/journal.h"

namespace zoral::worlds {

// The entry in words, without its time.
std::string journalLine(const sim::JournalEntry& entry);
// A number in hexadecimal as the journal writes flags and masks ("0x100").
std::string hexText(std::uint64_t value);

}  // namespace zoral::worlds
