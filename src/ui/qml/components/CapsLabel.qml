import QtQuick
import Vocelle

// The small upper-case section label: sidebar groups, card titles, eyebrows.
ZText {
    font: ThemeManager.typography.tracked(ThemeManager.typography.mono(10, Font.DemiBold), 1.6, true)
    color: ThemeManager.palette.ink3
}
