// How a numbered file is opened: the one word the file table and the host seam share.
#pragma once

namespace tavrel {

enum class FileMode { sequential_input, sequential_output };

}  // namespace tavrel
