import QtQuick
import QtQuick.Controls
import Vocelle

// The own-words step: names and terms typed freely, added to the Dictionary
// when the user presses Finish.
Column {
    id: root
    required property OnboardingViewModel vm
    // Where the keyboard goes when the step opens.
    readonly property Item firstField: editor
    spacing: 14

    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Any words of your own?")
        font: ThemeManager.typography.display(22, Font.DemiBold)
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    ZText {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(440, parent.width)
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Products, clients, brands, or names you say a lot — separate with commas or new lines.")
        font: ThemeManager.typography.display(13.5, Font.Normal)
        color: ThemeManager.palette.ink2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(460, root.width)
        height: 150 + 16
        radius: 10
        color: ThemeManager.palette.cardHi
        border.width: editor.activeFocus ? 2 : 1
        border.color: editor.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
        ScrollView {
            anchors.fill: parent
            anchors.margins: 8
            TextArea {
                id: editor
                objectName: "wordsEditor"
                text: root.vm.words
                font: ThemeManager.typography.display(14, Font.Normal)
                color: ThemeManager.palette.ink
                selectionColor: ThemeManager.alpha(ThemeManager.palette.accent, 0.35)
                selectedTextColor: ThemeManager.palette.ink
                wrapMode: TextEdit.Wrap
                padding: 0
                background: null
                Accessible.name: qsTr("Your own words")
                onTextChanged: root.vm.words = text
            }
        }
    }
    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("e.g.  Kubernetes, Salesforce, your client and product names")
        font: ThemeManager.typography.mono(11, Font.Medium)
        color: ThemeManager.palette.ink3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
