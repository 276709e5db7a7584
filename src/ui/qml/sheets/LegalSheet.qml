import QtQuick
import QtQuick.Controls
import Vocelle

// A legal document in a sheet: the whole text, scrollable and selectable,
// with "Done" (or Escape) and "Copy".
SheetWindow {
    id: sheet
    property string heading
    property string text

    title: heading
    width: 560
    height: 620
    minimumWidth: 560
    maximumWidth: 560
    minimumHeight: 620
    maximumHeight: 620
    onRejected: close()
    onAccepted: close()
    // It opens on "Done"; the arrow and page keys scroll the text.
    Component.onCompleted: done.forceActiveFocus()
    function scrollBy(dy) {
        const flick = scroll.contentItem
        flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY + dy))
    }
    Shortcut {
        sequences: [StandardKey.MoveToNextLine]
        onActivated: sheet.scrollBy(40)
    }
    Shortcut {
        sequences: [StandardKey.MoveToPreviousLine]
        onActivated: sheet.scrollBy(-40)
    }
    Shortcut {
        sequences: [StandardKey.MoveToNextPage]
        onActivated: sheet.scrollBy(scroll.height - 40)
    }
    Shortcut {
        sequences: [StandardKey.MoveToPreviousPage]
        onActivated: sheet.scrollBy(-(scroll.height - 40))
    }
    Shortcut {
        sequences: [StandardKey.MoveToStartOfDocument, "Home"]
        onActivated: sheet.scrollBy(-scroll.contentItem.contentHeight)
    }
    Shortcut {
        sequences: [StandardKey.MoveToEndOfDocument, "End"]
        onActivated: sheet.scrollBy(scroll.contentItem.contentHeight)
    }

    Rectangle {
        id: header
        width: parent.width
        height: headerRow.implicitHeight + 32
        color: ThemeManager.palette.bg
        Row {
            id: headerRow
            x: 16
            y: 16
            width: parent.width - 32
            ZText {
                id: headingText
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - done.width
                text: sheet.heading
                font: ThemeManager.typography.display(16, Font.DemiBold)
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            SettingsButton {
                id: done
                objectName: "doneButton"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Done")
                onClicked: sheet.close()
            }
        }
    }
    Rectangle {
        id: topLine
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: ThemeManager.palette.line
    }
    ScrollView {
        id: scroll
        anchors.top: topLine.bottom
        anchors.bottom: bottomLine.top
        width: parent.width
        contentWidth: availableWidth
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        TextEdit {
            id: documentText
            objectName: "documentText"
            x: 18
            y: 18
            width: scroll.availableWidth - 36
            height: implicitHeight + 18
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: sheet.text
            font: ThemeManager.typography.mono(11.5, Font.Medium)
            color: ThemeManager.palette.ink2
            selectionColor: ThemeManager.palette.accent
            selectedTextColor: ThemeManager.palette.accentInk
            Accessible.role: Accessible.EditableText
            Accessible.name: sheet.heading
        }
        // Three points between the lines, and the reader's own extra.
        LineSpacing {
            document: documentText.textDocument
            extra: 3 + ThemeManager.comfort.lineSpacing
        }
    }
    Rectangle {
        id: bottomLine
        anchors.bottom: footer.top
        width: parent.width
        height: 1
        color: ThemeManager.palette.line
    }
    Item {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        height: copy.implicitHeight + 32
        SettingsButton {
            id: copy
            objectName: "copyButton"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Copy")
            onClicked: Pasteboard.copy(sheet.text)
        }
    }
}
