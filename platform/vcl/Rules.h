// Rules the shared part's files hand each other; not for the backends, which
// see only Driver.h, nor for the window unit.
#pragma once

#include "Controls.h"

namespace vclrules {

// An element that goes (hidden or disabled) while it has the focus hands it
// on first (Keyboard.cpp).
void HandFocusOn(TControl& leaving);

}  // namespace vclrules
