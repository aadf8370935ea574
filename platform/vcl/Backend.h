// What the backend-neutral part of the toolkit layer (Common.cpp) asks of a
// backend. Private to platform/vcl: the window unit never includes it.
#pragma once

#include "Forms.h"

namespace vclbackend {

// Shows a real modal box: one OK button, owned by the main form when it is
// visible, titled `title`, the text shown literally.
void ShowMessageBox(TextView title, TextView text, TMsgBoxKind kind);

// Writes a line for the developer when even the error box failed.
void ReportToConsole(const char* line) noexcept;

}  // namespace vclbackend
