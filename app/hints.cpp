// The hints after a run, from one table keyed by error number and step.
#include "app/hints.hpp"

#include <algorithm>
#include <array>

#include "app/screen_texts.hpp"
#include "app/termination.hpp"
#include "runtime/host_name.hpp"
#include "runtime/inert_text.hpp"

namespace tavrel {
namespace {

using Step = RunRecord::Step;

constexpr std::size_t name_width = screen::name_field.last - screen::name_field.first + 1;
constexpr std::size_t path_width = screen::path_field.last - screen::path_field.first + 1;
constexpr std::size_t most_names_offered = 3;

// Code page 437 text as the user typed it, printed safely. A separator stays
// one: escaped are the pieces between them.
std::string typed(std::string_view cp437) {
  std::string said;
  for (std::size_t at = 0; at <= cp437.size();) {
    const std::size_t end = std::min(cp437.find_first_of("\\/", at), cp437.size());
    said += inert_text(host_spelling(cp437.substr(at, end - at)));
    if (end < cp437.size()) said += cp437[end];
    at = end + 1;
  }
  return said;
}

std::string line(std::string_view text) {
  return std::string(program_name) + std::string(text) + "\n";
}

// The full name of a text, or nothing where the name rules refuse it. An
// empty component names nothing on a host, so a doubled separator is shown as
// one, and a folder without the separator after it.
std::optional<std::string> full_of(const std::string& text, const DriveLook& drive) {
  std::string full;
  const RunEnd end = run_to_end([&] {
    full = full_name(text, drive.current());
    end_program();
  });
  if (end.fault || end.ending.reason != Ending::Reason::normal_end) return std::nullopt;
  std::string tidy;
  for (const char c : full) {
    if (c == '\\' && !tidy.empty() && tidy.back() == '\\') continue;
    tidy += c;
  }
  if (tidy.size() > 3 && tidy.back() == '\\') tidy.pop_back();
  return tidy;
}

// What a hint is about: the file field of the step, and the names it gave.
struct Facts {
  const RunRecord& run;
  const DriveLook& drive;
  const HostTexts& host;
  bool output;         // the Output File field's name, else Source File's
  std::string name;    // the field's text
  std::string opened;  // path, backslash, name
};

std::string_view field_title(bool output) { return output ? "Output File" : "Source File"; }

std::string folder_of(const Facts& f) {
  return full_of(composed(f.run.path_text, "."), f.drive).value_or(f.run.path_text);
}

// Names of the folder that begin with what was typed (or are it), each with
// the 8.3 name to type for it: "country-codes.csv is COUNTR~1.CSV".
std::string names_offered(const Facts& f) {
  if (f.name.empty() || f.name.find_first_of("\\/") != std::string::npos) return {};
  // Only the start folder is listed: it is the one --names shows.
  if (!f.drive.start_entries || folder_of(f) != full_of(".", f.drive)) return {};
  const auto entries = f.drive.start_entries();
  if (!entries) return {};
  const std::string start = upper_cased(host_spelling(f.name));
  std::string offered;
  std::size_t count = 0;
  for (const ShortEntry& entry : short_names(*entries)) {
    const bool reachable = entry.reach == Reach::own_name || entry.reach == Reach::alias;
    if (!reachable || entry.folder || !upper_cased(entry.host_name).starts_with(start)) continue;
    if (matches_ignoring_case(entry.host_name, host_spelling(entry.short_name))) continue;
    if (count++ == most_names_offered) break;
    offered += offered.empty() ? "" : ", ";
    offered += inert_text(entry.host_name) + " is " + typed(entry.short_name);
  }
  return offered;
}

std::string names_to_type(const Facts& f) {
  const std::string offered = names_offered(f);
  return offered.empty() ? offered : line(offered + ": type that name");
}

std::string full_or_opened(const Facts& f) {
  return typed(full_of(f.opened, f.drive).value_or(f.opened));
}

// What was looked for, where, and what to type instead: two lines at most,
// so that the final picture above them keeps its place as far as it can.
std::string not_found(const Facts& f) {
  std::string looked = full_or_opened(f) + " is not in " + typed(folder_of(f));
  if (f.name.size() >= name_width) {
    looked +=
        " (the field takes " + std::to_string(name_width) + " characters: " + typed(f.name) + ")";
  }
  const std::string offered = names_offered(f);
  const std::string listing = std::string(f.host.command) + " --names lists the names to type";
  if (offered.empty()) return line(looked + "; " + listing);
  return line(looked) + line(offered + ": type that name (" + listing + ")");
}

// The first refused byte, else the rule of the shape that was broken.
std::string broken_rule(const std::string& text) {
  const bool drive_typed = text.size() >= 2 && text[1] == ':';
  for (std::size_t at = drive_typed ? 2 : 0; at < text.size(); ++at) {
    if (text[at] == '\\' || text[at] == '/' || !forbidden_in_name(text[at])) continue;
    return "the character " + typed(text.substr(at, 1)) +
           " is in no name (nor are \"+,:;<=>[]|*? and control characters)";
  }
  int depth = 0;
  // A separator in front makes any text a path: an empty piece names nothing.
  std::string path(1, '\\');
  path.append(text, drive_typed ? 2 : 0);
  for (const PathPart& part : path_parts(path)) {
    const std::string_view component = part.text;
    if (component == "..") {
      if (--depth < 0) return ".. goes above the root of the drive";
    } else if (!component.empty() && component != ".") {
      if (component.front() == '.') return typed(component) + " begins with a dot";
      if (std::count(component.begin(), component.end(), '.') > 1) {
        return typed(component) + " has a second dot: a name is 8 characters, a dot and 3";
      }
      ++depth;
    }
  }
  return "the full name is longer than " + std::to_string(longest_full_name) + " characters";
}

std::string bad_name(const Facts& f) {
  const bool in_name = full_of(composed(f.run.path_text, "."), f.drive).has_value();
  const std::string& at_fault = in_name ? f.name : f.run.path_text;
  const std::string_view field = in_name ? field_title(f.output) : "Path";
  std::string said =
      line(std::string(field) + " " + typed(at_fault) + ": " + broken_rule(at_fault));
  return said + (in_name ? names_to_type(f) : std::string());
}

// The first folder on the way that is not there.
std::string missing_folder(const Facts& f) {
  const auto full = full_of(f.opened, f.drive);
  if (full && f.drive.probe) {
    for (std::size_t at = full->find('\\', 3); at != std::string::npos;
         at = full->find('\\', at + 1)) {
      const std::string folder = full->substr(0, at);
      if (f.drive.probe(folder) == file_not_found) {
        return line("the folder " + typed(folder) +
                    " is not there (Path: " + typed(f.run.path_text) + ")");
      }
    }
  }
  return line("a folder on the way to " + typed(full.value_or(f.opened)) + " is not there");
}

std::string unavailable(const Facts& f) {
  if (!f.name.empty()) {
    return line(full_or_opened(f) + " is no file: a folder, a device or a pipe is not opened");
  }
  std::string said = line("the " + std::string(field_title(f.output)) + " field was left empty");
  const std::string& before = f.output ? f.run.source_name : f.run.path_text;
  const std::size_t width = f.output ? name_width : path_width;
  if (before.size() >= width) {
    said += line("a name of " + std::to_string(width) +
                 " characters ends its field by itself, so the Enter after it ended this one: "
                 "type the next name right after it");
  }
  return said;
}

std::string same_file(const Facts& f) {
  return line("the output " + full_or_opened(f) +
              " is the source by another road (a spelling, an alias or a link): "
              "type another output name");
}

std::string locked(const Facts& f) {
  return line(full_or_opened(f) + " is locked by another program, or its disk is write-protected");
}

std::string not_allowed(const Facts& f) {
  return line(full_or_opened(f) + " " + std::string(f.host.refused));
}

std::string full_disk(const Facts& f) {
  const auto full = full_of(f.opened, f.drive);
  const auto kept = full && f.drive.length ? f.drive.length(*full) : std::nullopt;
  std::string said = "the disk that holds " + typed(full.value_or(f.opened)) + " is full";
  if (kept) said += "; " + std::to_string(*kept) + " bytes of the output were kept";
  return line(said);
}

std::string folder_full(const Facts& f) {
  return line("the folder " + typed(folder_of(f)) + " (or its disk) has no room for " +
              full_or_opened(f) + ", or too many files are open");
}

struct Hint {
  ErrorNumber number;
  Step step;
  std::string (*say)(const Facts&);
};

// Only what a user can mend; every other ending says nothing more.
constexpr std::array<Hint, 17> hints{{
    {file_not_found, Step::source_open, not_found},
    {file_not_found, Step::output_open, not_found},
    {bad_file_name, Step::source_open, bad_name},
    {bad_file_name, Step::output_open, bad_name},
    {path_not_found, Step::source_open, missing_folder},
    {path_not_found, Step::output_open, missing_folder},
    {device_unavailable, Step::source_open, unavailable},
    {device_unavailable, Step::output_open, unavailable},
    {file_already_open, Step::output_open, same_file},
    {permission_denied, Step::source_open, locked},
    {permission_denied, Step::output_open, locked},
    {path_file_access_error, Step::source_open, not_allowed},
    {path_file_access_error, Step::output_open, not_allowed},
    {path_file_access_error, Step::conversion, not_allowed},
    {disk_full, Step::conversion, full_disk},
    {too_many_files, Step::output_open, folder_full},
    {too_many_files, Step::conversion, folder_full},
}};

bool is_output_step(Step step) { return step == Step::output_open || step == Step::conversion; }

}  // namespace

std::string hint_for(const Ending& ending, const RunRecord& run, const DriveLook& drive,
                     const HostTexts& host) {
  if (ending.reason != Ending::Reason::failure) return {};
  for (const Hint& hint : hints) {
    if (hint.number != ending.number || hint.step != run.step) continue;
    const bool output = is_output_step(run.step);
    const std::string& name = output ? run.output_name : run.source_name;
    return hint.say(Facts{run, drive, host, output, name, composed(run.path_text, name)});
  }
  return {};
}

std::string unread_keys_note(const UnreadKeys& unread, const RunRecord& run,
                             const DriveLook& drive) {
  if (unread.count == 0) return {};
  std::string said = line(std::to_string(unread.count) + (unread.count == 1 ? " key" : " keys") +
                          " left unread: " + typed(unread.first) +
                          (unread.count > unread.first.size() ? "..." : ""));
  const auto first = static_cast<unsigned char>(unread.first.front());
  const bool typing_followed = first >= 0x20 && first != 0x7F;
  if (run.step == Step::conversion && run.output_name.size() >= name_width && typing_followed) {
    const std::string opened = composed(run.path_text, run.output_name);
    said += line("the Output File field holds " + std::to_string(name_width) +
                 " characters, so the name typed was cut: the output is " +
                 typed(full_of(opened, drive).value_or(opened)));
  }
  return said;
}

std::string arguments_note(std::span<const std::string_view> arguments, const HostTexts& host) {
  if (arguments.empty()) return {};
  const std::string program(host.command);
  return line(program + " reads no arguments (" + inert_text(arguments.front()) +
              (arguments.size() > 1 ? " ..." : "") + " was not read); " + program +
              " --help says how to use it");
}

}  // namespace tavrel
