// A whole conversion once for every system call it makes and every fault that
// call can meet, written in line and by a writer thread: interrupted calls and
// short counts end as a normal run with the same bytes; a failure is reported
// with its number and message, leaves the source as it was and the output a
// true prefix of the converted source (or the old output, if nothing was
// written yet), and never passes for success.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>

#include "convert/convert_stream.hpp"
#include "convert/reference_conversion.hpp"
#include "runtime/fatal.hpp"
#include "tests/faulty_system_calls.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel {
namespace {

using testing::CallKind;
using testing::Fault;
using testing::FaultySystemCalls;

const std::string old_output = "the old output, which is no prefix of any conversion\r\n";

// A block and a half of export text: more than one read, length and write.
std::string export_text() {
  std::mt19937_64 rng(11);
  std::string text;
  while (text.size() < 3 * block_size / 2) {
    text += '"';
    text += std::to_string(rng() % 100000);
    text += ", north\",12.5,\"say \"\"hi\"\"\",x\r\n";
  }
  return text;
}

struct Outcome {
  std::optional<Ending> failure;  // none: the conversion ran to its end
  std::string source;             // as it is afterwards
  std::string output;
};

// As the program runs: open both, convert; on a failure every file is closed
// the way the program's end does it, keeping the first failure.
Outcome run(const FaultySystemCalls& calls, BlockWriting writing, const std::string& source) {
  testing::TempFolder folder;
  folder.write("SRC.CSV", source);
  folder.write("OUT.TXT", old_output);
  Outcome o;
  {
    FileTable files(folder.path().string(), writing, calls);
    Console con;
    NoDisplay display;
    try {
      files.open_file("SRC.CSV", 1, FileMode::sequential_input);
      files.open_file("OUT.TXT", 2, FileMode::sequential_output);
      convert_stream(con, files, display);
    } catch (const Ending& e) {
      o.failure = e;
      for (int attempt = 0; attempt < 4; ++attempt) {
        try {
          files.close_all_files();
          break;
        } catch (const Ending&) {
        }
      }
    }
  }
  o.source = folder.read("SRC.CSV");
  o.output = folder.read("OUT.TXT");
  return o;
}

// What the user is told: a refused length request is a bad record number
// whatever the cause; elsewhere an I/O error is one, and no room is a full disk.
std::pair<ErrorNumber, std::string_view> expected_report(CallKind kind, Fault fault) {
  if (kind == CallKind::fstat) return {63, "Bad record number"};
  if (fault == Fault::eio) return {57, "Device I/O error"};
  return {61, "Disk full"};
}

bool retried(Fault f) {
  return f == Fault::eintr || f == Fault::short_read || f == Fault::short_write;
}

class FaultAtEveryCall : public ::testing::TestWithParam<BlockWriting> {};

TEST_P(FaultAtEveryCall, EndsAsANormalRunOrAsItsReport) {
  const std::string source = export_text();
  const std::string converted = testing::converted_by_reference(source);
  const FaultySystemCalls clean(0, Fault::eio);
  const Outcome normal = run(clean, GetParam(), source);
  ASSERT_FALSE(normal.failure);
  ASSERT_TRUE(normal.output == converted);
  const int calls = clean.calls_made();
  ASSERT_GE(calls, 13);  // opens, locks, reads, lengths, a cut, writes, closes

  for (Fault fault : {Fault::eio, Fault::enospc, Fault::efbig, Fault::eintr, Fault::short_read,
                      Fault::short_write}) {
    for (int at = 1; at <= calls; ++at) {
      const FaultySystemCalls faulty(at, fault);
      const Outcome o = run(faulty, GetParam(), source);
      const auto kind = faulty.struck();
      SCOPED_TRACE(std::string(testing::name_of(fault)) + " at call " + std::to_string(at) +
                   (kind ? " (" + std::string(testing::name_of(*kind)) + ")" : " (not met)"));
      EXPECT_TRUE(o.source == source);
      if (!kind || retried(fault)) {
        ASSERT_FALSE(o.failure) << "failed with " << o.failure->number;
        EXPECT_TRUE(o.output == converted);
        continue;
      }
      ASSERT_TRUE(o.failure) << "a failure passed for success";
      EXPECT_EQ(o.failure->reason, Ending::Reason::failure);
      EXPECT_EQ(std::pair(o.failure->number, error_message(o.failure->number)),
                expected_report(*kind, fault));
      if (o.output != old_output) {
        EXPECT_TRUE(converted.compare(0, o.output.size(), o.output) == 0)
            << "the output is no prefix of the converted source";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothWaysOfWriting, FaultAtEveryCall,
                         ::testing::Values(BlockWriting::in_line, BlockWriting::overlapped),
                         [](const auto& info) {
                           return info.param == BlockWriting::in_line ? "InLine" : "Overlapped";
                         });

}  // namespace
}  // namespace tavrel
