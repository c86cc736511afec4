// Case variants against the listing rule: in byte order, the first variant a
// folder holds is the host name a listing finds for a name that is no alias,
// and a big folder finds such names without being listed.
#include "runtime/posix/case_variants.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "runtime/names/host_name.hpp"
#include "runtime/posix/folder.hpp"
#include "runtime/posix/handle.hpp"
#include "tests/ending_of.hpp"
#include "tests/faulty_system_calls.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

TEST(CaseVariants, ComeInByteOrderAndChangeOnlyLetters) {
  EXPECT_EQ(case_variant_count("A1.\x82"), 2u);
  EXPECT_EQ(case_variant_count("1.2"), 1u);
  std::vector<std::string> variants;
  for (unsigned long i = 0; i < case_variant_count("aB.1"); ++i) {
    variants.push_back(case_variant("aB.1", i));
  }
  EXPECT_EQ(variants, (std::vector<std::string>{"AB.1", "Ab.1", "aB.1", "ab.1"}));
  const std::string eleven = "ABCDEFGH.IJK";
  std::vector<std::string> all;
  for (unsigned long i = 0; i < case_variant_count(eleven); ++i) {
    all.push_back(case_variant(eleven, i));
  }
  EXPECT_EQ(all.size(), 2048u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
  EXPECT_EQ(all.back(), "abcdefgh.ijk");
}

// A piece of a made-up name: its host bytes and its code page 437 component.
struct Piece {
  std::string_view host;
  std::string_view component;
};

constexpr Piece pieces[] = {
    {"d", "D"}, {"a", "A"},           {"ta", "TA"},         {".csv", ".CSV"},
    {"1", "1"}, {"\xC3\xA9", "\x82"}, {"\xC3\x89", "\x90"}, {"\x82", "\x82"},
    {"-", "-"}, {"xyzw", "XYZW"},
};

// Random folders with case twins, files, folders and links to nowhere, names
// that are not UTF-8, and names that no entry has: for every component without
// a tilde, the first variant held is what the listing rule finds.
TEST(CaseVariants, TheFirstVariantHeldIsWhatTheListingFinds) {
  std::uint32_t seed = 4321;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const auto word = [&] {
    std::string host, component;
    for (unsigned parts = 1 + next() % 4; parts > 0; --parts) {
      const Piece& p = pieces[next() % std::size(pieces)];
      for (const char c : p.host) {
        host += (c >= 'a' && c <= 'z' && next() % 2) ? static_cast<char>(c - 'a' + 'A') : c;
      }
      component += p.component;
    }
    return std::pair(host, component);
  };
  for (int round = 0; round < 150; ++round) {
    testing::TempFolder top;
    std::vector<std::string> components;
    for (unsigned count = 1 + next() % 10; count > 0; --count) {
      const auto [host, component] = word();
      components.push_back(component);
      const fs::path path = top / host;
      if (fs::exists(fs::symlink_status(path))) continue;
      switch (next() % 3) {
        case 0: top.write(host, host); break;
        case 1: fs::create_directory(path); break;
        default: fs::create_symlink("nowhere", path); break;
      }
    }
    for (int fresh = 0; fresh < 4; ++fresh) components.push_back(word().second);
    const UniqueFd folder(open(top.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    std::vector<FolderEntry> entries;
    ASSERT_EQ(host_system_calls().list_folder(folder.get(), every_name, entries), 0);
    for (const auto& component : components) {
      if (may_be_alias(component) || case_variant_count(host_spelling(component)) > 2048) continue;
      const std::string spelled = host_spelling(component);
      const auto listed = find_host_name(entries, component);
      if (fs::exists(fs::symlink_status(top / spelled))) {
        EXPECT_EQ(listed, spelled);
        continue;
      }
      EXPECT_EQ(first_case_variant(host_system_calls(), folder.get(), spelled), listed)
          << component;
    }
  }
}

// In a folder big enough, a name in another case and a new one are found with
// no listing; a failed lookup of a variant is reported, not taken for absence.
TEST(CaseVariants, ABigFolderIsNotListedForANameThatIsNoAlias) {
  testing::TempFolder top;
  for (int i = 0; i < 200; ++i) top.write("PAD" + std::to_string(i), "");
  top.write("ab.C", "second");
  top.write("aB.c", "first");
  for (const char* name : {"C:\\AB.C", "C:\\NB.T"}) {
    bool failed_lookup = false;
    for (int at = 1;; ++at) {
      const testing::FaultySystemCalls calls(at, testing::Fault::eio);
      const HostFolder folder(top.path().string(), calls);
      const auto number = testing::failure_number([&] {
        folder.open(name,
                    name[3] == 'A' ? FileMode::sequential_input : FileMode::sequential_output);
      });
      const auto kind = calls.struck();
      fs::remove(top / "NB.T");
      if (!kind) break;
      EXPECT_NE(*kind, testing::CallKind::list_folder) << name;
      if (*kind == testing::CallKind::stat_at) {
        failed_lookup = true;
        EXPECT_EQ(number, device_io_error) << name << " at " << at;
      }
    }
    EXPECT_TRUE(failed_lookup) << name;
  }
  const UniqueFd descriptor(open(top.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  EXPECT_TRUE(probing_pays(host_system_calls(), descriptor.get(), "AB.C"));
  EXPECT_FALSE(probing_pays(host_system_calls(), descriptor.get(), "ABCDEFGH.IJK"));
  EXPECT_FALSE(probing_pays(host_system_calls(), descriptor.get(), std::string(70, 'A')));
  const HostFolder folder(top.path().string());
  const HostFile found = folder.open("C:\\AB.C", FileMode::sequential_input);
  char bytes[8];
  EXPECT_EQ(read(found.fd.get(), bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes, 5), "first");
  EXPECT_TRUE(folder.open("C:\\NB.T", FileMode::sequential_output).created);
  EXPECT_TRUE(fs::exists(top / "NB.T"));
}

// A folder whose size says it is big, but which holds a few names: one look
// at its listing finds the name, and no variant is probed. One that truly
// holds more than that look is still searched by its variants.
TEST(CaseVariants, AFolderThatOnlySaysItIsBigIsListedByOneLook) {
  for (const int names :
       {1, static_cast<int>(names_a_look_holds), static_cast<int>(names_a_look_holds) + 1}) {
    testing::TempFolder top;
    top.write("lower.csv", "found");
    for (int i = 1; i < names; ++i) top.write("PAD" + std::to_string(i), "");
    testing::FaultySystemCalls calls(0, testing::Fault::eio);
    calls.report_folder_size(4 << 20);
    const HostFolder folder(top.path().string(), calls);
    const HostFile found = folder.open("C:\\LOWER.CSV", FileMode::sequential_input);
    char bytes[8];
    EXPECT_EQ(read(found.fd.get(), bytes, sizeof bytes), 5) << names;
    if (names <= static_cast<int>(names_a_look_holds)) {
      EXPECT_EQ(calls.lookups(), 1) << names << " names: only the spelling typed was looked up";
    } else {
      EXPECT_EQ(calls.lookups(), 256) << names << " names: the spelling and its 255 variants";
    }
  }
}

}  // namespace
}  // namespace tavrel
