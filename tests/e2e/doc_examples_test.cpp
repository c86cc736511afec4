// Every example of a run in README.md and doc/tavrel.1, run against the built
// binary, so that the documents cannot drift from what the program does.
//
// How an example is written, in either document:
// - README.md: a code block indented by four spaces, whose lines that begin
//   with "$ " are commands. doc/tavrel.1: a .nf/.fi block whose lines begin,
//   after their indent, with "$ "; its lines are read as roff shows them
//   (\e is a backslash).
// - The lines after a command, up to the next command or the end of the block,
//   are its standard output, blank lines included. A document cannot show line
//   ends, so CR LF compares as LF and the last line end is not compared.
// - Each command must end with status 0. A tavrel exit code is shown by ending
//   the command with `; echo "exit $?"`, whose line is then output like any other.
// - The commands of one block run in turn, by sh, in one fresh folder laid out
//   as a checkout (samples/, build/app/tavrel) and holding the fixtures below;
//   the built tavrel is first on PATH.
// A report line ("... in module TAVREL4 ...") anywhere but in the output of
// such an example fails the test: a report is never shown unchecked.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/child_process.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// The files examples name besides the samples.
struct Fixture {
  const char* name;
  const char* bytes;
};

constexpr Fixture fixtures[] = {
    {"data.csv", "id,\"name\"\r\n1,\"Smith, Ann\"\r\n"},
    {"sales.csv", "\"Smith, J.\",1200,\"north\"\n\"Lee\",980,\"south\"\n"},
};

constexpr std::string_view report_mark = " in module TAVREL4 ";

struct Command {
  int line = 0;  // in its document, from 1
  std::string text;
  std::vector<std::string> output;
};

struct Example {
  std::vector<Command> commands;
};

struct Document {
  std::vector<Example> examples;
  std::set<int> output_lines;  // the lines that are some command's output
  std::vector<std::string> faults;
};

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::size_t indent_of(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  return first == std::string::npos ? line.size() : first;
}

bool blank(const std::string& line) { return indent_of(line) == line.size(); }

// Adds an output line to the last command, the blank lines held back before it.
void add_output(Document& doc, int& blanks_held, int line_number, std::string text) {
  Command& command = doc.examples.back().commands.back();
  for (; blanks_held > 0; --blanks_held) command.output.emplace_back();
  command.output.push_back(std::move(text));
  doc.output_lines.insert(line_number);
}

Document readme_examples(const std::vector<std::string>& lines) {
  constexpr std::string_view code_indent = "    ";
  Document doc;
  bool in_example = false;
  int blanks_held = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[i];
    const bool code = line.starts_with(code_indent);
    if (code && line.substr(code_indent.size()).starts_with("$ ")) {
      if (!in_example) doc.examples.emplace_back();
      in_example = true;
      blanks_held = 0;
      doc.examples.back().commands.push_back({i + 1, line.substr(code_indent.size() + 2), {}});
    } else if (in_example && code && !blank(line)) {
      add_output(doc, blanks_held, i + 1, line.substr(code_indent.size()));
    } else if (in_example && blank(line)) {
      ++blanks_held;
    } else {
      in_example = false;
    }
  }
  return doc;
}

// What roff shows for the escapes examples use; nothing for any other.
std::optional<std::string> roff_shown(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      out += line[i];
    } else if (line.compare(i, 2, "\\e") == 0 || line.compare(i, 2, "\\-") == 0) {
      out += line[i + 1] == 'e' ? '\\' : '-';
      ++i;
    } else if (line.compare(i, 4, "\\(aq") == 0) {
      out += '\'';
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

Document manual_examples(const std::vector<std::string>& lines) {
  Document doc;
  bool in_block = false;
  bool in_example = false;
  std::size_t indent = 0;
  int blanks_held = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[i];
    if (line == ".nf" || line == ".fi") {
      in_block = line == ".nf";
      in_example = false;
      continue;
    }
    const bool command = line.substr(indent_of(line)).starts_with("$ ");
    if (!in_block || (!command && !in_example)) continue;
    const auto shown = roff_shown(line);
    if (!shown) {
      doc.faults.push_back("line " + std::to_string(i + 1) + ": an escape the test cannot read");
      continue;
    }
    if (command) {
      if (!in_example) doc.examples.emplace_back();
      in_example = true;
      indent = indent_of(*shown);
      blanks_held = 0;
      doc.examples.back().commands.push_back({i + 1, shown->substr(indent + 2), {}});
    } else if (in_example && blank(*shown)) {
      ++blanks_held;
    } else if (in_example) {
      add_output(doc, blanks_held, i + 1, shown->substr(std::min(indent, indent_of(*shown))));
    }
  }
  return doc;
}

// The folder an example runs in, and the one that puts tavrel first on PATH.
struct Workplace {
  TempFolder folder;
  TempFolder bin;

  Workplace() {
    const fs::path samples = fs::path(TAVREL_SOURCE_DIR) / "samples";
    fs::copy(samples, folder / "samples", fs::copy_options::recursive);
    fs::create_directories(folder / "build/app");
    fs::create_symlink(tavrel_binary(), folder / "build/app/tavrel");
    fs::create_symlink(tavrel_binary(), bin / "tavrel");
    for (const auto& f : fixtures) folder.write(f.name, f.bytes);
  }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

std::string as_shown(std::string out) {
  for (auto at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at)) {
    out.erase(at, 1);
  }
  if (out.ends_with('\n')) out.pop_back();
  return out;
}

void run_examples(const std::string& name, const Document& doc) {
  for (const auto& fault : doc.faults) ADD_FAILURE() << name << " " << fault;
  const char* path = std::getenv("PATH");
  for (const auto& example : doc.examples) {
    Workplace place;
    for (const auto& command : example.commands) {
      SCOPED_TRACE(name + ":" + std::to_string(command.line) + ": $ " + command.text);
      ChildOptions o;
      o.binary = "/bin/sh";
      o.arguments = {"-c", command.text};
      o.folder = place.folder.path();
      o.environment = {"PATH=" + place.bin.path().string() + ":" + (path ? path : "/usr/bin:/bin"),
                       "LC_ALL=C.UTF-8"};
      const ChildResult r = run_tavrel(o);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(as_shown(r.out), joined(command.output)) << r.err;
    }
  }
}

void expect_no_unchecked_report(const std::string& name, const std::vector<std::string>& lines,
                                const Document& doc) {
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (lines[i].find(report_mark) != std::string::npos && !doc.output_lines.contains(i + 1)) {
      ADD_FAILURE() << name << ":" << i + 1 << " shows a report outside a checked example";
    }
  }
}

TEST(DocumentExamples, TheReadmeRunsAsItShows) {
  const auto lines = lines_of(fs::path(TAVREL_SOURCE_DIR) / "README.md");
  const Document doc = readme_examples(lines);
  EXPECT_GE(doc.examples.size(), 2u) << "the README's examples were not found";
  run_examples("README.md", doc);
  expect_no_unchecked_report("README.md", lines, doc);
}

TEST(DocumentExamples, TheManualRunsAsItShows) {
  const auto lines = lines_of(fs::path(TAVREL_SOURCE_DIR) / "doc/tavrel.1");
  const Document doc = manual_examples(lines);
  EXPECT_GE(doc.examples.size(), 2u) << "the manual's examples were not found";
  run_examples("doc/tavrel.1", doc);
  expect_no_unchecked_report("doc/tavrel.1", lines, doc);
}

}  // namespace
}  // namespace tavrel::testing
