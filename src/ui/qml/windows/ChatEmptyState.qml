import QtQuick
import Vocelle

// What the empty conversation explains: what the on-device assistant is good
// at, or that the model is not there.
Column {
    id: root
    property bool available: true

    spacing: available ? 14 : 8

    // Text a screen reader reads as it stands.
    component ReadText: ZText {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    component BlurbRow: Row {
        id: blurb
        property string symbol
        property color tint
        property string text
        width: root.width
        spacing: 8
        Symbol {
            y: 3
            symbol: blurb.symbol
            color: blurb.tint
            size: 13
        }
        ReadText {
            width: blurb.width - 21
            text: blurb.text
            wrapMode: Text.Wrap
            font: ThemeManager.typography.display(13, Font.Normal)
            color: ThemeManager.palette.ink2
        }
    }

    ReadText {
        width: root.width
        wrapMode: Text.Wrap
        text: root.available ? qsTr("A private, on-device assistant") : PlatformWording.chatModelMissingTitle
        font: ThemeManager.typography.display(18, Font.DemiBold)
        Accessible.role: Accessible.Heading
    }
    ReadText {
        width: root.width
        wrapMode: Text.Wrap
        text: root.available ? PlatformWording.chatRunsOnDevice : PlatformWording.chatModelMissingBody
        font: ThemeManager.typography.display(13, Font.Normal)
        color: ThemeManager.palette.ink2
    }
    Column {
        visible: root.available
        width: root.width
        spacing: 7
        CapsLabel {
            text: qsTr("Great for")
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BlurbRow {
            symbol: "checkmark.circle.fill"
            tint: ThemeManager.palette.green
            text: qsTr("Rewriting, shortening, or polishing text")
        }
        BlurbRow {
            symbol: "checkmark.circle.fill"
            tint: ThemeManager.palette.green
            text: qsTr("Summarizing something you paste in")
        }
        BlurbRow {
            symbol: "checkmark.circle.fill"
            tint: ThemeManager.palette.green
            text: qsTr("Brainstorming or drafting short things")
        }
        BlurbRow {
            symbol: "checkmark.circle.fill"
            tint: ThemeManager.palette.green
            text: qsTr("Explaining a term or passage simply")
        }
    }
    Column {
        visible: root.available
        width: root.width
        spacing: 7
        CapsLabel {
            text: qsTr("Not its strength")
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BlurbRow {
            symbol: "exclamationmark.circle.fill"
            tint: ThemeManager.palette.warn
            text: qsTr("Looking up facts, math, or code — it can make things up")
        }
        BlurbRow {
            symbol: "exclamationmark.circle.fill"
            tint: ThemeManager.palette.warn
            text: qsTr("Long documents or very long conversations")
        }
    }
    ReadText {
        visible: root.available
        width: root.width
        topPadding: 2
        wrapMode: Text.Wrap
        text: qsTr("Tip: press the mic to talk your message instead of typing.")
        font: ThemeManager.typography.display(12, Font.Normal)
        color: ThemeManager.palette.ink3
    }
}
