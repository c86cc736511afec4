// Fresh temporary folders, and files put into them and read back.
#include "tests/temp_folder.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrel::testing {

namespace {

// "tv" and six random letters or digits: a name of the program's own form, so
// that on Windows, where the program reaches the folder by its host name as
// the current folder, it can be spelt. create_directory says whether nobody had
// the name yet.
std::filesystem::path fresh_folder() {
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  const auto temp = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "tv";
    for (int i = 0; i < 6; ++i) name += letters[random() % letters.size()];
    if (std::filesystem::create_directory(temp / name)) return temp / name;
  }
  throw std::runtime_error("no fresh temporary folder");
}

}  // namespace

TempFolder::TempFolder() : path_(fresh_folder()) {
  // Tests may drop to an unprivileged user, who must still reach the folder.
  std::filesystem::permissions(path_, std::filesystem::perms::all);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Windows removes no folder that is some process's current one.
  if (std::filesystem::equivalent(std::filesystem::current_path(ignored), path_, ignored)) {
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  }
  // Give back write bits that a test took away, so everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, std::string_view bytes) const {
  std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::read(const std::string& name) const {
  std::ifstream file(path_ / name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::set<std::string> TempFolder::names(const std::string& below) const {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path_ / below)) {
    found.insert(entry.path().filename().string());
  }
  return found;
}

}  // namespace tavrel::testing
