// controls.cpp: the layer's control classes, registered when the layer starts, usable by
// every instance and never shared between copies. Their background is the dialog grey.
#include "user.h"

namespace w16 {

void register_controls() {
    HBRUSH grey = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    layer_class("button", button_proc, grey);
    layer_class("static", static_proc, grey);
}

}  // namespace w16
