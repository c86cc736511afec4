// A whole conversion once for every system call it makes and every fault that
// call can meet, written in line and by a writer thread: interrupted calls and
// short counts end as a normal run with the same bytes; a failure is reported
// with its number and message, leaves the source as it was and the output a
// true prefix of the converted source (or the old output, if it was not cut
// yet), exactly the conversion of what was read when a read fails, and never
// passes for success. Each run ends through the program's own
// closing steps, and with two faults the first is the one reported.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>

#include "app/closing_steps.hpp"
#include "convert/convert_stream.hpp"
#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/host/host_files.hpp"
#include "tests/faulty_system_calls.hpp"
#include "tests/reference_conversion.hpp"
#include "tests/scripted_keys.hpp"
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
  int exit_code = 0;
  std::string report;  // what standard output got
  std::string source;  // as it is afterwards
  std::string output;
};

// As the program runs: open both, convert, and end through the program's own
// closing steps.
Outcome run(const FaultySystemCalls& calls, BlockWriting writing, const std::string& source) {
  testing::TempFolder folder;
  folder.write("SRC.CSV", source);
  folder.write("OUT.TXT", old_output);
  Outcome o;
  {
    FileTable files(HostFolder(folder.path().string(), calls), writing);
    Console con;
    NoDisplay display;
    ScriptedKeys keys;
    Session session{con, files, keys, display};
    const Caught end = run_to_end([&] {
      files.open_file("SRC.CSV", 1, FileMode::sequential_input);
      files.open_file("OUT.TXT", 2, FileMode::sequential_output);
      convert_stream(con, files, display);
      end_program();
    });
    ClosingOutlets outlets;
    outlets.write_stdout = [&o](std::string_view bytes) { o.report += bytes; };
    o.exit_code = terminate_run(session, end, outlets);
  }
  o.source = folder.read("SRC.CSV");
  o.output = folder.read("OUT.TXT");
  return o;
}

bool reports(const Outcome& o, std::pair<ErrorNumber, std::string_view> expected) {
  return o.exit_code == expected.first &&
         o.report.starts_with("\r\n" + std::string(expected.second));
}

// What the user is told: a refused length request is a bad record number
// whatever the cause; elsewhere no memory is that, an I/O error is one, and no
// room is a full disk.
std::pair<ErrorNumber, std::string_view> expected_report(CallKind kind, Fault fault) {
  if (kind == CallKind::fstat) return {63, "Bad record number"};
  if (fault == Fault::enomem) return {7, "Out of memory"};
  if (fault == Fault::eio) return {57, "Device I/O error"};
  return {61, "Disk full"};
}

bool retried(Fault f) {
  return f == Fault::eintr || f == Fault::short_read || f == Fault::short_write ||
         f == Fault::one_byte_read;
}

class FaultAtEveryCall : public ::testing::TestWithParam<BlockWriting> {};

TEST_P(FaultAtEveryCall, EndsAsANormalRunOrAsItsReport) {
  const std::string source = export_text();
  const std::string converted = testing::converted_by_reference(source);
  const FaultySystemCalls clean(0, Fault::eio);
  const Outcome normal = run(clean, GetParam(), source);
  ASSERT_EQ(normal.exit_code, 0);
  ASSERT_TRUE(normal.output == converted);
  const int calls = clean.calls_made();
  ASSERT_GE(calls, 13);  // opens, locks, reads, lengths, a cut, writes, closes
  const int cut_at = clean.first_cut_at();
  ASSERT_GT(cut_at, 0);

  for (Fault fault : {Fault::eio, Fault::enospc, Fault::efbig, Fault::enomem, Fault::eintr,
                      Fault::short_read, Fault::short_write, Fault::one_byte_read}) {
    for (int at = 1; at <= calls; ++at) {
      const FaultySystemCalls faulty(at, fault);
      const Outcome o = run(faulty, GetParam(), source);
      const auto kind = faulty.struck();
      SCOPED_TRACE(std::string(testing::name_of(fault)) + " at call " + std::to_string(at) +
                   (kind ? " (" + std::string(testing::name_of(*kind)) + ")" : " (not met)"));
      EXPECT_TRUE(o.source == source);
      if (!kind || retried(fault)) {
        ASSERT_EQ(o.exit_code, 0) << o.report;
        EXPECT_TRUE(o.output == converted);
        continue;
      }
      ASSERT_NE(o.exit_code, 0) << "a failure passed for success";
      EXPECT_TRUE(reports(o, expected_report(*kind, fault))) << o.exit_code << o.report;
      // Before its cut the old output is untouched, whatever the close does.
      // Only in line do the calls keep the clean run's order.
      const bool before_cut =
          GetParam() == BlockWriting::in_line ? at < cut_at : faulty.first_cut_at() == 0;
      if (*kind == CallKind::read) {
        // Everything read before the failure was converted: once the old output
        // is cut, all of it stays, the bytes still buffered too.
        const std::string read = source.substr(0, faulty.bytes_read());
        const std::string expected =
            faulty.first_cut_at() == 0 ? old_output : testing::converted_by_reference(read);
        EXPECT_TRUE(o.output == expected)
            << "the output holds " << o.output.size() << " bytes, the conversion of the "
            << read.size() << " bytes read " << expected.size();
      } else if (before_cut) {
        EXPECT_TRUE(o.output == old_output) << "the old output was cut by a run that failed";
      } else if (o.output != old_output) {
        EXPECT_TRUE(converted.compare(0, o.output.size(), o.output) == 0)
            << "the output is no prefix of the converted source";
      }
    }
  }
}

// A second fault after the first, often in the closing steps (the output's last
// write, a close): the first is the one reported. Written in line, so that the
// calls come in the order the program makes them; a writer thread's failure
// is only raised at the next hand-off.
TEST(TwoFaults, TheFirstIsTheOneReported) {
  const std::string source = export_text();
  const FaultySystemCalls clean(0, Fault::eio);
  run(clean, BlockWriting::in_line, source);
  const int calls = clean.calls_made();
  int second_faults_met = 0;
  for (int at = 1; at < calls; ++at) {
    for (int then = at + 1; then <= calls; ++then) {
      const FaultySystemCalls faulty(at, Fault::eio, then, Fault::enospc);
      const Outcome o = run(faulty, BlockWriting::in_line, source);
      const auto kind = faulty.struck();
      if (!kind) continue;
      SCOPED_TRACE("EIO at call " + std::to_string(at) + " (" +
                   std::string(testing::name_of(*kind)) + "), ENOSPC at call " +
                   std::to_string(then));
      EXPECT_TRUE(reports(o, expected_report(*kind, Fault::eio))) << o.exit_code << o.report;
      if (faulty.calls_made() >= then) ++second_faults_met;
    }
  }
  EXPECT_GT(second_faults_met, 0) << "no second fault was ever met";
}

// A short read (a third of what was asked) ends a block at an odd place: in a
// UTF-16 source it cuts a unit in two, here a quote after the first read and
// the 001A unit after the second, whichever read comes short. Each is put
// together from both blocks.
TEST(ShortRead, CutsAUnitOfAUtf16SourceInTwo) {
  const std::size_t first_cut = block_size / 3;  // odd: a third of the first full read
  const std::size_t second_cut = block_size + first_cut;
  std::string text = export_text().substr(0, 3 * block_size / 4);
  text[(first_cut - 3) / 2] = '"';  // the unit that starts a byte before the cut
  text[(second_cut - 3) / 2] = '\x1A';
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    const std::string source = testing::utf16_of(text, big);
    const std::string converted = testing::converted_by_reference(source);
    ASSERT_LT(converted.size(), second_cut);
    const FaultySystemCalls clean(0, Fault::eio);
    ASSERT_TRUE(run(clean, BlockWriting::in_line, source).output == converted);
    int short_reads = 0;
    for (int at = 1; at <= clean.calls_made(); ++at) {
      const FaultySystemCalls faulty(at, Fault::short_read);
      const Outcome o = run(faulty, BlockWriting::in_line, source);
      if (faulty.struck() != CallKind::read) continue;
      ++short_reads;
      EXPECT_EQ(o.exit_code, 0) << o.report;
      EXPECT_TRUE(o.output == converted) << "short read at call " << at;
    }
    EXPECT_GE(short_reads, 2);
  }
}

// The rule is chosen from the first two bytes, also when the first read brings
// only one of them: each of these sources converts the same, whichever read
// comes back with a single byte.
TEST(OneByteRead, TheUnitRuleIsChosenFromTheFirstTwoBytesHoweverTheyArrive) {
  const std::string sources[] = {
      std::string("\xFF\xFE"
                  "A\0,\0\"\0,\0",
                  10),                           // little-endian, as A,", in units
      std::string("\xFE\xFF\0A\0,\0\"\0,", 10),  // big-endian
      std::string("\xFF\xFE\x41\x2C\x22\x00\x2C\x00", 8),
      std::string("\xFF"),        // one byte, then the end
      std::string("\xFF,\"", 3),  // a lone FFh is no mark
  };
  for (const std::string& source : sources) {
    const std::string converted = testing::converted_by_reference(source);
    const FaultySystemCalls clean(0, Fault::eio);
    ASSERT_TRUE(run(clean, BlockWriting::in_line, source).output == converted);
    int one_byte_reads = 0;
    for (int at = 1; at <= clean.calls_made(); ++at) {
      const FaultySystemCalls faulty(at, Fault::one_byte_read);
      const Outcome o = run(faulty, BlockWriting::in_line, source);
      if (faulty.struck() != CallKind::read) continue;
      ++one_byte_reads;
      EXPECT_EQ(o.exit_code, 0) << o.report;
      EXPECT_TRUE(o.output == converted)
          << "one-byte read at call " << at << " of a source of " << source.size() << " bytes";
    }
    EXPECT_GE(one_byte_reads, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(BothWaysOfWriting, FaultAtEveryCall,
                         ::testing::Values(BlockWriting::in_line, BlockWriting::overlapped),
                         [](const auto& info) {
                           return info.param == BlockWriting::in_line ? "InLine" : "Overlapped";
                         });

}  // namespace
}  // namespace tavrel
