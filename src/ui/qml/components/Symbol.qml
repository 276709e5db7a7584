import QtQuick
import Vocelle

// A bundled symbol, drawn in one colour. `symbol` is the symbol's name
// (resources/symbols.tsv); `size` its edge in points.
Image {
    id: root
    property string symbol
    property color color: ThemeManager.palette.ink
    property real size: 16

    width: size
    height: size
    source: symbol.length > 0 ? "image://symbol/" + symbol + "/" + color.toString().slice(-6) : ""
    sourceSize: Qt.size(Math.ceil(size * 2), Math.ceil(size * 2))
    fillMode: Image.PreserveAspectFit
    smooth: true
    Accessible.ignored: true
}
