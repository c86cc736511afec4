// The report a failure is said with: CR LF, its message, where it was raised,
// CR LF.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"

namespace tavrel {

// The report exactly as written to standard output.
std::string report_text(ErrorNumber number, Location where);
// The same, handed to put piece by piece with nothing allocated, so that it can
// be said when memory has run out.
void write_report(ErrorNumber number, Location where,
                  const std::function<void(std::string_view)>& put);

}  // namespace tavrel
