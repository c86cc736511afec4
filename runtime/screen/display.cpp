// The rules every display draws by.
#include "runtime/screen/display.hpp"

namespace tavrel {

CursorLook look_of(CursorShape shape) {
  return shape.start <= shape.stop / 2 ? CursorLook::block : CursorLook::underline;
}

}  // namespace tavrel
