#pragma once

// What the accessibility bus hears of the Qt Quick windows, mended where Qt
// Quick 6.4 tells a screen reader something untrue:
//   - hidden items (a banner with nothing to say, a scroll bar with nothing
//     to scroll, a step of a flow not yet reached) are in every window's and
//     item's children, so a screen reader announces what is not on show:
//     items that are not visible, or fully transparent, are left out, and
//     so are scroll bars and scroll indicators, which have nothing to say;
//   - the "Press" action of a button does nothing unless its QML says what
//     it does: it now does what a click does (a checkable button toggles,
//     then it is clicked); "Toggle" does the same for a checkable button;
//     every button, a menu's items included, offers "Press";
//   - an item that is not enabled is reported enabled (and focusable): it
//     now says it is disabled, and says so when that changes;
//   - an element's first action, the one a screen reader's "activate"
//     takes, is "Press" whenever it has one;
//   - a window drawn off screen whose frames the compositor shows (the
//     pill on a layer surface) is never visible itself, and neither is
//     anything in it: while onShow() says it is on show, it and what is on
//     show in it say they are.
// install() puts an accessibility factory in front of Qt Quick's own.
class QQuickWindow;

namespace QuickAccessibility {

// Safe to call more than once.
void install();

// Whether the off-screen window is on show elsewhere; told to the
// accessibility bus.
void setOnShow(QQuickWindow* window, bool shown);

} // namespace QuickAccessibility
