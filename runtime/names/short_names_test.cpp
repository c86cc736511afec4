// Short aliases as tables: one host name alone in its folder, then folders where
// names share a basis, shadow one another or cannot be reached.
#include "runtime/names/short_names.hpp"

#include <gtest/gtest.h>

#include "runtime/text/name_hash.hpp"

#include <map>
#include <set>

namespace tavrel {
namespace {

// A name's 8.3 name when it stands alone in its folder, "-" for none.
std::string alone(const std::string& host_name) {
  const FolderEntry entry{host_name};
  const auto listed = short_names({&entry, 1});
  if (listed.front().reach != Reach::own_name && listed.front().reach != Reach::alias) return "-";
  return listed.front().short_name;
}

TEST(ShortNames, OneNameAloneInItsFolder) {
  const std::pair<std::string, std::string> cases[] = {
      // Eight-plus-three names are their own upper-cased spelling.
      {"data.csv", "DATA.CSV"},
      {"Data.Csv", "DATA.CSV"},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT"},
      {"x", "X"},
      {"caf\u00e9.csv", "CAF\x82.CSV"},
      {"my file.csv", "MY FILE.CSV"},
      {"~tmp.x", "~TMP.X"},
      // Too long, a second dot, a leading dot, a refused byte: the alias.
      {"country-codes.csv", "COUNTR~1.CSV"},
      {"comma_in_quotes.csv", "COMMA_~1.CSV"},
      {"dataWithComma", "DATAWI~1"},
      {"large-dataset.csv", "LARGE-~1.CSV"},
      {"a+b.csv", "A_B~1.CSV"},
      {".profile", "PROFIL~1"},
      {"..x.y", "X~1.Y"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},
      {"report.xlsx", "REPORT~1.XLS"},
      {"long name.csv", "LONGNA~1.CSV"},
      {"[1];x=2.t|t", "_1__X_~1.T_T"},
      {"x.t\x01t", "X~1.T_T"},
      {"a\\b", "A_B~1"},
      {"notes.", "NOTES."},
      {"notes..", "NOTES~1"},
      {"ninechars", "NINECH~1"},
      {"abcdefghi.tx", "ABCDEF~1.TX"},
      // A character that code page 437 lacks needs an alias, and becomes "_".
      {"\u20ac.csv", "_~1.CSV"},
      {"\u263a.csv", "_~1.CSV"},
      {"\u00e9t\u00e9 2024.csv", "\x82T\x82 2024.CSV"},
      {"\u00e9t\u00e9 2024x.csv",
       "\x82T\x82"
       "202~1.CSV"},
      // A byte no key types into a field: FFh (a no-break space), DEL.
      {"a\u00a0b.txt", "A_B~1.TXT"},
      {"a\x7f"
       "b",
       "A_B~1"},
      {"\u00ff.txt", "\x98.TXT"},
      // Nothing left to make an alias from, or no UTF-8 at all.
      {"...", "-"},
      {"   ", "-"},
      // The field drops trailing spaces, so such a name is never typed.
      {"data.csv ", "DATA~1.CSV"},
      {"caf\xe9.csv", "-"},
      {"\xc0\xae.csv", "-"},
  };
  for (const auto& [host_name, expected] : cases) {
    EXPECT_EQ(alone(host_name), expected) << host_name;
  }
}

TEST(ShortNames, TheHashIsFixed) {
  // An alias typed today opens the same file tomorrow, on every host.
  EXPECT_EQ(name_hash(""), 0x1cd9);
  EXPECT_EQ(name_hash("country-codes.csv"), name_hash("country-codes.csv"));
  EXPECT_NE(name_hash("country-codes.csv"), name_hash("country-codes2.csv"));
  const AliasBasis basis{"COUNTR", "CSV"};
  EXPECT_EQ(hashed_alias(basis, "a"), "COCD20~1.CSV");
}

struct Listed {
  std::string short_name;
  std::string host_name;
  Reach reach;
  friend bool operator==(const Listed&, const Listed&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Listed& l) {
    return out << l.short_name << " " << l.host_name << " " << static_cast<int>(l.reach);
  }
};

std::vector<Listed> folder(std::initializer_list<std::string> host_names) {
  std::vector<FolderEntry> entries;
  for (const auto& name : host_names) entries.push_back({name});
  std::vector<Listed> listed;
  for (const auto& e : short_names(entries)) listed.push_back({e.short_name, e.host_name, e.reach});
  return listed;
}

std::optional<std::string> lookup(const std::vector<std::string>& host_names,
                                  std::string_view component) {
  std::vector<FolderEntry> entries;
  for (const auto& name : host_names) entries.push_back({name});
  return find_host_name(entries, component);
}

std::string hashed(const std::string& host_name) {
  return hashed_alias(*alias_basis(host_name), host_name);
}

TEST(ShortNames, NamesSharingABasisTakeTheHashedForm) {
  const auto listed = folder({"country-codes.csv", "country-names.csv", "countries.csv"});
  ASSERT_EQ(listed.size(), 3u);
  // countries.csv is COUNTR too: all three share the basis.
  for (const auto& entry : listed) {
    EXPECT_EQ(entry.short_name, hashed(entry.host_name));
    EXPECT_EQ(entry.short_name.substr(0, 2), "CO");
    EXPECT_EQ(entry.reach, Reach::alias);
  }
  // An eight-plus-three name with the same letters has no alias and shares nothing.
  EXPECT_EQ(folder({"country-codes.csv", "countr.csv"}),
            (std::vector<Listed>{{"COUNTR.CSV", "countr.csv", Reach::own_name},
                                 {"COUNTR~1.CSV", "country-codes.csv", Reach::alias}}));
}

TEST(ShortNames, OwnNamesWinOverAliasesAndOverEachOther) {
  EXPECT_EQ(folder({"country-codes.csv", "COUNTR~1.CSV"}),
            (std::vector<Listed>{{"COUNTR~1.CSV", "COUNTR~1.CSV", Reach::own_name},
                                 {"COUNTR~1.CSV", "country-codes.csv", Reach::shadowed}}));
  // The exact spelling wins, else the first in byte order.
  EXPECT_EQ(folder({"data.csv", "Data.csv", "DATA.CSV"}),
            (std::vector<Listed>{{"DATA.CSV", "DATA.CSV", Reach::own_name},
                                 {"DATA.CSV", "Data.csv", Reach::shadowed},
                                 {"DATA.CSV", "data.csv", Reach::shadowed}}));
  EXPECT_EQ(folder({"data.csv", "Data.csv"}),
            (std::vector<Listed>{{"DATA.CSV", "Data.csv", Reach::own_name},
                                 {"DATA.CSV", "data.csv", Reach::shadowed}}));
}

// Where the volume keeps short names, a file's own is its alias, and a
// computed one never takes a name the volume has given to another file.
TEST(ShortNames, TheVolumesShortNamesComeBeforeComputedOnes) {
  const std::vector<FolderEntry> entries{{"country-codes.csv", false, "COUNTR~1.CSV"},
                                         {"country-names.csv"},
                                         {"longer name.txt", false, "LONGER~2.TXT"}};
  std::vector<Listed> listed;
  for (const auto& e : short_names(entries)) listed.push_back({e.short_name, e.host_name, e.reach});
  EXPECT_EQ(listed, (std::vector<Listed>{{"COUNTR~1.CSV", "country-codes.csv", Reach::alias},
                                         {"COUNTR~1.CSV", "country-names.csv", Reach::shadowed},
                                         {"LONGER~2.TXT", "longer name.txt", Reach::alias}}));
  EXPECT_EQ(find_host_name(entries, "COUNTR~1.CSV"), "country-codes.csv");
  EXPECT_EQ(find_host_name(entries, "LONGER~2.TXT"), "longer name.txt");
  EXPECT_EQ(find_host_name(entries, "LONGER~1.TXT"), std::nullopt);
  // A short name the volume was given by hand need not hold a tilde.
  const std::vector<FolderEntry> by_hand{{"quarterly report.csv", false, "QREPORT.CSV"}};
  EXPECT_EQ(find_host_name(by_hand, "QREPORT.CSV"), "quarterly report.csv");
}

TEST(ShortNames, NamesNothingReachesAreListedLast) {
  const auto listed = folder({"caf\xe9.csv", "...", "zz.csv"});
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0], (Listed{"ZZ.CSV", "zz.csv", Reach::own_name}));
  EXPECT_EQ(listed[1].reach, Reach::no_alias);
  EXPECT_EQ(listed[2].reach, Reach::not_utf8);
}

// Host names whose hashed aliases collide, found by search so the case stays
// true whatever the names: both are reached by neither alias.
TEST(ShortNames, TwoNamesWithOneAliasAreBothUnreachable) {
  std::map<std::uint16_t, std::string> seen;
  std::pair<std::string, std::string> pair;
  for (int i = 0; pair.first.empty(); ++i) {
    const std::string name = "collide-" + std::to_string(i) + ".csv";
    const auto [at, fresh] = seen.emplace(name_hash(name), name);
    if (!fresh) pair = {at->second, name};
  }
  const std::vector<std::string> names{pair.first, pair.second, "collide-last.csv"};
  std::vector<FolderEntry> entries;
  for (const auto& name : names) entries.push_back({name});
  for (const auto& entry : short_names(entries)) {
    EXPECT_EQ(entry.reach, entry.host_name == "collide-last.csv" ? Reach::alias : Reach::ambiguous)
        << entry.host_name;
  }
  EXPECT_EQ(lookup(names, hashed(pair.first)), std::nullopt);
  EXPECT_EQ(lookup(names, hashed("collide-last.csv")), "collide-last.csv");
}

// A name whose hashed alias is spelled as its basis's short alias has none,
// and the reason given is that one, not another file's alias.
TEST(ShortNames, AHashedAliasSpelledAsTheShortOneIsWithheld) {
  std::string withheld;
  for (unsigned hash = 0; withheld.empty() && hash < 0x10000; ++hash) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name = "ab";
    for (int shift = 12; shift >= 0; shift -= 4) name += hex[(hash >> shift) & 0xF];
    name += "-long.csv";
    if (name_hash(name) == hash) withheld = name;
  }
  ASSERT_FALSE(withheld.empty());
  const auto listed = folder({withheld, withheld.substr(0, 6) + "-other.csv"});
  ASSERT_EQ(listed.size(), 2u);
  for (const auto& entry : listed) {
    EXPECT_EQ(entry.reach, entry.host_name == withheld ? Reach::withheld : Reach::alias)
        << entry.host_name;
  }
}

TEST(ShortNames, ALinkThatLeadsOutKeepsItsNameAndReachesNothing) {
  const std::vector<FolderEntry> entries{{"outside-link", false, "", true}, {"outside.txt"}};
  std::vector<Listed> listed;
  for (const auto& e : short_names(entries)) listed.push_back({e.short_name, e.host_name, e.reach});
  EXPECT_EQ(listed, (std::vector<Listed>{{"OUTSIDE.TXT", "outside.txt", Reach::own_name},
                                         {"OUTSID~1", "outside-link", Reach::leads_out}}));
}

TEST(ShortNames, ANameTheHostOpensAsADeviceKeepsItsNameAndReachesNothing) {
  FolderEntry device{"CON.csv"};
  device.opens_as_device = true;
  const std::vector<FolderEntry> entries{device, {"con2.csv"}};
  std::vector<Listed> listed;
  for (const auto& e : short_names(entries)) listed.push_back({e.short_name, e.host_name, e.reach});
  EXPECT_EQ(listed, (std::vector<Listed>{{"CON.CSV", "CON.csv", Reach::device},
                                         {"CON2.CSV", "con2.csv", Reach::own_name}}));
  EXPECT_EQ(find_host_name(entries, "CON2.CSV"), "con2.csv");
}

TEST(ShortNames, ANameLeadsToOneHostNameOrNone) {
  const std::vector<std::string> names{"country-codes.csv", "data.csv", "Data.csv",
                                       "caf\u00e9.csv",     "notes",    "a+b.csv"};
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"COUNTR~1.CSV", "country-codes.csv"},
      {"DATA.CSV", "Data.csv"},
      {"CAF\x82.CSV", "caf\u00e9.csv"},
      {"NOTES", "notes"},
      {"A_B~1.CSV", "a+b.csv"},
      {"COUNTR~2.CSV", std::nullopt},
      {"COUNTRY-.CSV", std::nullopt},
      {"NOTES~1", std::nullopt},
  };
  for (const auto& [component, expected] : cases) {
    EXPECT_EQ(lookup(names, component), expected) << component;
  }
}

TEST(ShortNames, ANewNameBesideAnotherNeverRedirectsItsAlias) {
  std::vector<std::string> names{"country-codes.csv"};
  EXPECT_EQ(lookup(names, "COUNTR~1.CSV"), "country-codes.csv");
  names.push_back("country-names.csv");
  EXPECT_EQ(lookup(names, "COUNTR~1.CSV"), std::nullopt);
  EXPECT_EQ(lookup(names, hashed("country-names.csv")), "country-names.csv");
  // A real name spelled like the alias takes it over.
  names.push_back("countr~1.csv");
  EXPECT_EQ(lookup(names, "COUNTR~1.CSV"), "countr~1.csv");
}

// Folders of made-up names that share bases and case: every entry the listing
// calls reachable is opened by its 8.3 name, and by no other entry's.
TEST(ShortNames, EveryReachableEntryIsFoundByItsNameAndNoOtherIs) {
  const std::string_view pieces[] = {"co", "CO",   "untry",  "-",      ".", "csv",
                                     " ",  "+",    "\u00e9", "\u20ac", "x", "codes",
                                     "~1", "\xff", "Data",   ".CSV"};
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 300; ++round) {
    std::vector<FolderEntry> entries;
    std::set<std::string> taken;
    for (unsigned count = 1 + next() % 12; entries.size() < count;) {
      std::string name;
      for (unsigned parts = 1 + next() % 5; parts > 0; --parts) name += pieces[next() % 16];
      if (taken.insert(name).second) entries.push_back({name});
    }
    std::set<std::string> reached_by;
    const auto listed = short_names(entries);
    for (const auto& entry : listed) {
      if (entry.reach != Reach::own_name && entry.reach != Reach::alias) continue;
      EXPECT_TRUE(reached_by.insert(entry.short_name).second) << entry.short_name;
      EXPECT_EQ(find_host_name(entries, entry.short_name), entry.host_name) << entry.short_name;
    }
    // The 8.3 names that no entry is reached by lead nowhere.
    for (const auto& entry : listed) {
      if (entry.short_name.empty() || reached_by.count(entry.short_name)) continue;
      EXPECT_EQ(find_host_name(entries, entry.short_name), std::nullopt) << entry.short_name;
    }
  }
}

// The entries a listing keeps for a component decide it as the whole folder
// does: over many made-up folders, every 8.3 name of the listing and aliases
// near them (another digit, another first letter) lead where the whole rule
// says, and the same through the kept entries alone.
TEST(ShortNames, TheEntriesKeptForANameLeadWhereTheWholeFolderDoes) {
  const std::string_view pieces[] = {"co", "CO", "untry", "-",  ".",      "csv",    " ",
                                     "+",  "x",  "codes", "~1", "\xff",   "Data",   ".CSV",
                                     "..", "c",  ".c",    "tx", "\u00e9", "\u20ac", "~"};
  std::uint32_t seed = 4242;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 400; ++round) {
    std::vector<FolderEntry> entries;
    std::set<std::string> taken;
    for (unsigned count = 1 + next() % 40; entries.size() < count;) {
      std::string name;
      for (unsigned parts = 1 + next() % 6; parts > 0; --parts) {
        name += pieces[next() % std::size(pieces)];
      }
      if (taken.insert(name).second) entries.push_back({name});
    }
    std::map<std::string, std::string> whole_rule;
    std::set<std::string> components;
    for (const auto& entry : short_names(entries)) {
      if (entry.reach == Reach::own_name || entry.reach == Reach::alias) {
        whole_rule[entry.short_name] = entry.host_name;
      }
      const std::string& name = entry.short_name;
      if (name.empty()) continue;
      components.insert(name);
      if (const auto tilde = name.find('~');
          tilde != std::string::npos && tilde + 1 < name.size()) {
        for (const char digit : {'1', '2', '3'}) {
          std::string near = name;
          near[tilde + 1] = digit;
          components.insert(near);
        }
      }
      for (const char first : {'C', 'D', 'X', '_'}) components.insert(first + name.substr(1));
    }
    for (const auto& component : components) {
      const NameSieve sieve(component);
      std::vector<FolderEntry> kept;
      for (const auto& entry : entries) {
        if (sieve.keeps(entry.host_name)) kept.push_back(entry);
      }
      const auto found = whole_rule.find(component);
      const auto expected =
          found == whole_rule.end() ? std::nullopt : std::optional<std::string>(found->second);
      EXPECT_EQ(find_host_name(entries, component), expected) << component;
      EXPECT_EQ(find_host_name(kept, component), expected)
          << component << " from " << kept.size() << " of " << entries.size();
    }
  }
}

}  // namespace
}  // namespace tavrel
