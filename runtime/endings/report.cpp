// The report, piece by piece from the message table.
#include "runtime/endings/report.hpp"

#include <cstdio>

#include "runtime/endings/messages.hpp"

namespace tavrel {
namespace {

// The report always prints eight bytes of module name.
constexpr std::string_view module_name = "TAVREL4 ";
constexpr std::string_view line_end = "\r\n";

}  // namespace

void write_report(ErrorNumber number, Location where,
                  const std::function<void(std::string_view)>& put) {
  put(line_end);
  put(error_message(number));
  if (number < first_startup_error) {
    put(message_text(message::report_in));
    put(message_text(message::report_module));
    put(module_name);
    put(message_text(message::report_at_address));
    char address[10];
    std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(where.first),
                  static_cast<unsigned>(where.second));
    put(std::string_view(address, 9));
  }
  put(line_end);
}

std::string report_text(ErrorNumber number, Location where) {
  std::string report;
  write_report(number, where, [&report](std::string_view piece) { report += piece; });
  return report;
}

}  // namespace tavrel
