#pragma once

// Keyboard users must see where the focus is and get everywhere with Tab:
//   - each time the focus moves to another control of a window, the
//     scrolling views around it scroll just far enough to show it whole
//     (with a little room around it), the innermost view first;
//   - a key that reflows the page around the focused control (a larger text
//     size, picked on its slider) scrolls the views so it stays in sight;
//   - Tab and Shift+Tab leave a multi-line text field for the next or the
//     previous control instead of typing a tab into it, so no field holds
//     the keyboard;
//   - Return and Enter press the focused button, as Space does.
// install() does this for every window of the application, also those made
// later.
namespace KeyboardFocus {

void install();

} // namespace KeyboardFocus
