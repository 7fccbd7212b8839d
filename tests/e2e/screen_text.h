// Whether a control shows the whole of its text, read off the screen: the text as the driver draws it in the
// program's font (the system's GUI font at the DPI, or a little smaller, as the program makes it for a caption
// that would not fit otherwise) must appear among the control's pixels. A text that the control cuts at its
// edge is not there whole.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

// The DPI the driver's display runs at (the prefix's LogPixels).
UINT DisplayDpi();

// `text` (in the ANSI code page) as `control` shows it; `disabled`: in the system's gray text colour.
bool ShowsWholeText(HWND control, const std::string& text, UINT dpi, bool disabled = false);

}  // namespace e2e
