// What the rules of the check share to build their findings, and the rules themselves, each
// file of them one sort of line: rules.cpp holds the table that orders them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/pass.h"
#include "vcheck/outbox.h"
#include "vcheck/rules.h"

namespace varnook::rulekit {

// The keys of the causes that gather, one range of each rule.
enum : std::uint64_t {
  utf8key = 1,
  cp1252key,
  lackskey = 1ull << 32,    // and the code point
  numberkey = 2ull << 32,   // and the slot, and whether a number was read
  toolongkey = 3ull << 32,  // and the slot, and whether its characters are too many
};

// A finding of kind lvl on the line that s sees, about its item.
finding at(const seen& s, std::size_t col, std::string what, level lvl = level::warning);

// f, with the value that the line's slot holds in the record.
finding about(const seen& s, finding f);

// The field of slot of s's kind, as messages name it; what one of its items is called.
std::string name(const seen& s, std::size_t slot);
std::string entry(const seen& s);

// The slot that s's line fills.
const target& slotof(const seen& s);

// The text of s's line as the file holds it, a byte-order mark on line 1 left out.
std::string_view linetext(const seen& s);

// Record bytes in code page 437, and UTF-8 text, in quotes as a message shows them.
std::string quoted(std::string_view bytes);
std::string quotedutf8(std::string_view text);

// The value of slot t in rec as a message shows it: a text in quotes.
std::string valuetext(const unsigned char* rec, const target& t);

// The index of the first byte beyond ASCII in s, when s is valid UTF-8 holding such bytes.
std::size_t utf8at(std::string_view s);

// The rules, each giving out what it finds; true when the line needs no later rule of its
// scope. Of every line, and of data lines (linerules.cpp):
bool carriagereturns(const seen& s, outbox& out);
bool overlong(const seen& s, outbox& out);
bool blankedpast(const seen& s, outbox& out);
bool blankopens(const seen& s, outbox& out);
bool byteordermark(const seen& s, outbox& out);
bool blanksbefore(const seen& s, outbox& out);
bool hashopens(const seen& s, outbox& out);
bool nulbyte(const seen& s, outbox& out);
// Of number lines (numberrules.cpp):
bool longline(const seen& s, outbox& out);
bool blanknumber(const seen& s, outbox& out);
bool notwhole(const seen& s, outbox& out);
bool outofrange(const seen& s, outbox& out);
// Of text lines (textrules.cpp):
bool toolong(const seen& s, outbox& out);
bool encoding(const seen& s, outbox& out);
bool lacks(const seen& s, outbox& out);
// Of items and the file (itemrules.cpp):
bool missing(const seen& s, outbox& out);
bool left(const seen& s, outbox& out);
bool unended(const seen& s, outbox& out);
bool ctrlz(const seen& s, outbox& out);
bool noitem(const seen& s, outbox& out);

}  // namespace varnook::rulekit
