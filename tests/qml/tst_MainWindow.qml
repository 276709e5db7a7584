import QtQuick
import QtTest
import Vocelle

TestCase {
    name: "MainWindow"

    function test_loadsAndShowsTheTitle() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = component.createObject(null)
        verify(window, "the main window was not created")
        compare(window.objectName, "main")
        compare(window.title, "Vocelle")
        tryVerify(() => window.visible)
        const texts = []
        for (let i = 0; i < window.contentItem.children.length; ++i)
            texts.push(window.contentItem.children[i].text)
        verify(texts.includes("Vocelle"), "no text shows the name: " + texts)
        window.destroy()
    }

    function test_sessionAndDelegateAreTheApplicationsObjects() {
        verify(DictationModel, "no DictationModel singleton")
        compare(DictationModel.session, DictationModel.SessionKind.idle)
        compare(typeof DictationModel.status, "string")
        verify(AppDelegate, "no AppDelegate singleton")
        compare(typeof AppDelegate.requestQuit, "function")
    }
}
