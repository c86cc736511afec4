// The hints after a run, from one table keyed by error number and step.
#include "app/hints.hpp"

#include <algorithm>
#include <array>

#include "app/screen_texts.hpp"
#include "runtime/endings/caught.hpp"
#include "runtime/endings/error_line.hpp"
#include "runtime/keys/key_codes.hpp"
#include "runtime/names/host_name.hpp"
#include "runtime/text/inert_text.hpp"

namespace tavrel {
namespace {

using Step = Progress::Step;

constexpr std::size_t name_width = screen::name_field.last - screen::name_field.first + 1;
constexpr std::size_t path_width = screen::path_field.last - screen::path_field.first + 1;
constexpr std::size_t most_names_offered = 3;

// Code page 437 text as the user typed it, printed safely. A separator stays
// one: escaped are the pieces between them.
std::string typed(std::string_view cp437) {
  std::string said;
  std::string piece;
  for (const char c : cp437) {
    if (!is_separator(c)) {
      piece += c;
      continue;
    }
    said += inert_text(host_spelling(piece)) + c;
    piece.clear();
  }
  return said + inert_text(host_spelling(piece));
}

std::string line(std::string_view text) { return said_line(text); }

// The verdict of the name rules on a text, as the open gave it.
NameVerdict verdict_of(const std::string& text, const DriveLook& drive) {
  NameVerdict verdict;  // set only when the rules come back with one
  attempt([&] { verdict = name_verdict(text, drive.current()); });
  return verdict;
}

// The full name of a text, or nothing where the name rules refuse it. An
// empty component names nothing on a host, so a doubled separator is shown as
// one, and a folder without the separator after it.
std::optional<std::string> full_of(const std::string& text, const DriveLook& drive) {
  const NameVerdict verdict = verdict_of(text, drive);
  if (verdict.refused || verdict.full.empty()) return std::nullopt;
  std::string tidy;
  for (const char c : verdict.full) {
    if (c == '\\' && !tidy.empty() && tidy.back() == '\\') continue;
    tidy += c;
  }
  if (tidy.size() > 3 && tidy.back() == '\\') tidy.pop_back();
  return tidy;
}

// What a hint is about: the file field of the step, and the names it gave.
struct Facts {
  const Progress& run;
  const DriveLook& drive;
  const HostTexts& texts;
  bool output;         // the Output File field's name, else Source File's
  std::string name;    // the field's text
  std::string opened;  // path, backslash, name
};

std::string_view field_title(bool output) { return output ? "Output File" : "Source File"; }

std::string folder_of(const Facts& f) {
  return full_of(composed(f.run.path_text, "."), f.drive).value_or(f.run.path_text);
}

// The names offered, as one text, and whether one of them fills its field.
struct Offered {
  std::string names;
  bool fills_field = false;  // a name to type fills the field, which then ends by itself
};

// Names of the folder that begin with what was typed (or are it), each with
// the 8.3 name to type for it: "country-codes.csv is COUNTR~1.CSV".
Offered names_offered(const Facts& f) {
  if (f.name.empty() || std::any_of(f.name.begin(), f.name.end(), is_separator)) return {};
  // Only the start folder is listed: it is the one --names shows.
  if (!f.drive.start_entries || folder_of(f) != full_of(".", f.drive)) return {};
  const auto entries = f.drive.start_entries();
  if (!entries) return {};
  const std::string start = upper_cased(host_spelling(f.name));
  Offered offered;
  std::size_t count = 0;
  for (const ShortEntry& entry : short_names(*entries)) {
    const bool reachable = entry.reach == Reach::own_name || entry.reach == Reach::alias;
    if (!reachable || entry.folder || !upper_cased(entry.host_name).starts_with(start)) continue;
    if (matches_ignoring_case(entry.host_name, host_spelling(entry.short_name))) continue;
    if (count++ == most_names_offered) break;
    offered.names += offered.names.empty() ? "" : ", ";
    offered.names += inert_text(entry.host_name) + " is " + typed(entry.short_name);
    offered.fills_field = offered.fills_field || entry.short_name.size() >= name_width;
  }
  return offered;
}

// Why the Enter after a name that filled its field ended the next field.
std::string ends_its_field(std::size_t width) {
  return "a name of " + std::to_string(width) + " characters ends its field by itself";
}

// What to type: the name, and where it fills the Source File field, that the
// Enter after it would end the Output File field empty.
std::string type_that(const Facts& f, const Offered& offered) {
  std::string said = offered.names + ": type that name";
  if (offered.fills_field && !f.output) {
    said += " and the output name right after it, with no Enter: " + ends_its_field(name_width);
  }
  return said;
}

std::string names_to_type(const Facts& f) {
  const Offered offered = names_offered(f);
  return offered.names.empty() ? std::string() : line(type_that(f, offered));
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
  const Offered offered = names_offered(f);
  const std::string listing = std::string(f.texts.command) + " --names lists the names to type";
  if (offered.names.empty()) return line(looked + "; " + listing);
  return line(looked) + line(type_that(f, offered) + " (" + listing + ")");
}

// The rule a field's text broke, in words, with the piece of it at fault.
std::string broken_rule(const NameRefusal& refused, std::string_view text) {
  const std::string piece = typed(text.substr(std::min(refused.at, text.size()), refused.length));
  switch (refused.rule) {
    case NameRule::refused_byte:
      return "the character " + piece +
             " is in no name (nor are \"+,:;<=>[]|*? and control characters)";
    case NameRule::above_root: return ".. goes above the root of the drive";
    case NameRule::leading_dot: return piece + " begins with a dot";
    case NameRule::second_dot:
      return piece + " has a second dot: a name is 8 characters, a dot and 3";
    case NameRule::dot_after_ninth:
      return piece +
             " has a second dot: a name is 8 characters, a dot and 3, and a ninth character "
             "before the dot opens the extension with a dot of its own";
    case NameRule::too_long:
      return "the full name is longer than " + std::to_string(longest_full_name) + " characters";
    case NameRule::device_name:
    case NameRule::host_folder: break;
  }
  return {};
}

// The field at fault is the Path when the path alone is refused; the rule is
// the one the open's own verdict gives.
std::string bad_name(const Facts& f) {
  const NameVerdict path = verdict_of(composed(f.run.path_text, "."), f.drive);
  const bool in_name = !path.refused;
  const NameVerdict verdict = in_name ? verdict_of(f.opened, f.drive) : path;
  if (!verdict.refused || error_number_of(verdict.refused->rule) != bad_file_name) return {};
  NameRefusal refused = *verdict.refused;
  // Counted from the start of the name in "path\name".
  if (in_name) refused.at -= std::min(refused.at, f.run.path_text.size() + 1);
  const std::string& at_fault = in_name ? f.name : f.run.path_text;
  const std::string_view field = in_name ? field_title(f.output) : "Path";
  std::string said =
      line(std::string(field) + " " + typed(at_fault) + ": " + broken_rule(refused, at_fault));
  return said + (in_name ? names_to_type(f) : std::string());
}

// A host text with its places filled in.
std::string filled(std::string_view text,
                   const std::vector<std::pair<std::string_view, std::string>>& places) {
  std::string said(text);
  for (const auto& [place, value] : places) {
    for (std::size_t at = said.find(place); at != std::string::npos;
         at = said.find(place, at + value.size())) {
      said.replace(at, place.size(), value);
    }
  }
  return said;
}

// A Path that filled its field may have been cut there: from the last folder
// on the way that is there, the rest of it fits.
std::string path_field_full(const Facts& f, const std::string& there) {
  if (f.run.path_text.size() < path_width) return {};
  const std::string width = std::to_string(path_width);
  const auto host = f.drive.host_path ? f.drive.host_path(there) : std::nullopt;
  if (there.size() <= 3 || !host || host->empty() || f.texts.start_further_down.empty()) {
    return line("the Path field holds " + width +
                " characters, so the path typed may have been cut there");
  }
  return line(
      filled(f.texts.start_further_down,
             {{"{width}", width}, {"{folder}", inert_text(*host)}, {"{full}", typed(there)}}));
}

// Drive C: is the only drive where the host has no drives of its own: a Path
// on another, or one of the host's own paths, is said to be outside it.
std::string outside_drive_c(const Facts& f, const std::optional<std::string>& full) {
  const std::string& path = f.run.path_text;
  // A host path cut by its field is no folder to start in.
  const bool host_path = !path.empty() && (path.front() == '/' || path.front() == '~');
  const bool whole = path.size() < path_width;
  const bool other_drive = full && !full->empty() && full->front() != current_drive;
  const std::string_view text = other_drive || (host_path && !whole) ? f.texts.another_drive
                                : host_path                          ? f.texts.host_path
                                                                     : std::string_view{};
  if (text.empty()) return {};
  return line(filled(text, {{"{path}", typed(path)}}));
}

// The first folder on the way that is not there, and how to reach it.
std::string missing_folder(const Facts& f) {
  const auto full = full_of(f.opened, f.drive);
  const std::string outside = outside_drive_c(f, full);
  if (full && f.drive.probe) {
    std::size_t there = 3;  // the end of what is there: "C:\" at least
    for (std::size_t at = full->find('\\', 3); at != std::string::npos;
         at = full->find('\\', at + 1)) {
      const std::string folder = full->substr(0, at);
      if (f.drive.probe(folder) == file_not_found) {
        const std::string said = line("the folder " + typed(folder) +
                                      " is not there (Path: " + typed(f.run.path_text) + ")");
        if (!outside.empty()) return said + outside;
        return said + path_field_full(f, full->substr(0, there));
      }
      there = at;
    }
  }
  return line("a folder on the way to " + typed(full.value_or(f.opened)) + " is not there") +
         outside;
}

std::string unavailable(const Facts& f) {
  if (!f.name.empty()) {
    return line(full_or_opened(f) + " is no file: a folder, a device or a pipe is not opened");
  }
  std::string said = line("the " + std::string(field_title(f.output)) + " field was left empty");
  const std::string& before = f.output ? f.run.source_name : f.run.path_text;
  const std::size_t width = f.output ? name_width : path_width;
  if (before.size() >= width) {
    said += line(ends_its_field(width) +
                 ", so the Enter after it ended this one: type the next name right after it");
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
  return line(full_or_opened(f) + " " + std::string(f.texts.refused));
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

std::string hint_for(const Ending& ending, const Progress& run, const DriveLook& drive,
                     const HostTexts& texts) {
  if (ending.reason == Ending::Reason::keys_ran_out && run.step == Step::path_field) {
    return line("keys come on standard input, each character a key and CR for Enter: " +
                std::string(texts.piped_keys));
  }
  if (ending.reason != Ending::Reason::failure) return {};
  for (const Hint& hint : hints) {
    if (hint.number != ending.number || hint.step != run.step) continue;
    const bool output = is_output_step(run.step);
    const std::string& name = output ? run.output_name : run.source_name;
    return hint.say(Facts{run, drive, texts, output, name, composed(run.path_text, name)});
  }
  return {};
}

std::string unread_keys_note(const UnreadKeys& unread, const Progress& run,
                             const DriveLook& drive) {
  if (unread.count == 0) return {};
  std::string said = line((unread.more ? "more than " : "") + std::to_string(unread.count) +
                          (unread.count == 1 && !unread.more ? " key" : " keys") +
                          " left unread: " + typed(unread.first) +
                          (unread.count > unread.first.size() || unread.more ? "..." : ""));
  const bool typing_followed = typable_in_name(unread.first.front());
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
