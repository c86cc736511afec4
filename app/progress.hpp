// What a run was given and how far it got: the three fields as typed and the
// step it was at. The flow keeps it up to date, so that what is said after
// the run can name what the user typed.
#pragma once

#include <string>

namespace tavrel {

struct Progress {
  enum class Step {
    path_field,
    source_field,
    source_open,
    output_field,
    output_open,
    conversion,  // from the output's open to the thank-you line
  };
  Step step = Step::path_field;
  std::string path_text;  // each as the field handed it back, code page 437
  std::string source_name;
  std::string output_name;
};

// The name a file field's text is opened by: the path, a backslash, the name.
// The separator always goes in, also after a path that ends in one: the name
// rules keep the empty component that makes.
inline std::string composed(const std::string& path_text, const std::string& name) {
  return path_text + "\\" + name;
}

}  // namespace tavrel
