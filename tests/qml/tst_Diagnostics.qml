import QtQuick
import QtTest
import Vocelle

TestCase {
    name: "Diagnostics"

    function test_reportAndMailDraft() {
        const report = Diagnostics.report()
        verify(report.startsWith("Vocelle diagnostics — "), report)
        verify(report.indexOf("\nStatus line: " + DictationModel.status + "\n") >= 0, report)
        const url = Diagnostics.mailUrl("Status line: Ready")
        verify(url.toString().startsWith("mailto:"), url.toString())
        verify(url.toString().indexOf("subject=Vocelle help&body=What went wrong") >= 0, url.toString())
    }
}
