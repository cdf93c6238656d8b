// Records as CSV for spreadsheets and scripts (RFC 4180).
#pragma once

#include <string>
#include <string_view>

#include "common/forms.h"
#include "common/kinds.h"
#include "common/textsink.h"
#include "common/walk.h"
#include "vdump/cells.h"

namespace varnook {

// Gives out the whole records of bytes as CSV in a form: a header row of the field names, then a
// row for each record with the fields as cells gives them; a cell is quoted when it holds the
// separator, a quote or a line end, its quotes doubled. Every row ends in CR LF.
walked csv(const kind& k, recordbytes& bytes, textsink& out, csvform form = csvform::plain);

// s as one CSV cell between cells parted by sep: quoted when it holds sep, a quote or a line
// end, its quotes doubled; told in one scan of s.
std::string csvcell(std::string_view s, char sep = ',');
void putcsvcell(std::string& out, std::string_view s, char sep);  // appends it to out

// Appends a cell as a form of CSV writes it: a number with a decimal comma in the semicolon
// form, else quoted as csvcell quotes.
void putcsvcell(std::string& out, std::string_view s, bool number, csvform form);

// The separator of the cells of a form of CSV, and what comes before its first row: the UTF-8
// byte order mark but in the plain form.
char csvsep(csvform form);
std::string_view csvstart(csvform form);

// A cell as a form of CSV writes it: a number with a decimal comma in the semicolon form, and
// quoted as csvcell quotes.
std::string csvcell(const cell& c, csvform form);

}  // namespace varnook
