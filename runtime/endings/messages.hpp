// The message table (messages.cpp): every text the program says, keyed by
// message number, 1000h + n for the failure numbered n.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/endings/error_numbers.hpp"

namespace tavrel {

std::string_view message_text(std::uint16_t message_number);

// The numbers of the texts that are no failure's own.
namespace message {
inline constexpr std::uint16_t unprintable_error = 0x10FF;  // for a failure with no text
inline constexpr std::uint16_t key_prompt = 0x8007;
// The report's fixed pieces, in the order they are written.
inline constexpr std::uint16_t report_in = 0x8008;
inline constexpr std::uint16_t report_module = 0x800B;
inline constexpr std::uint16_t report_at_address = 0x800C;
}  // namespace message

// The message a failure number is reported with ("Unprintable error" when it has none).
std::string_view error_message(ErrorNumber number);
// The key prompt's text, without its line ends.
std::string_view key_prompt_text();

}  // namespace tavrel
