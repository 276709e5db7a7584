import QtQuick
import Vocelle

// Holds one dictionary row. The first rows of a list are made at once; the
// rest, below the first screenful, over the next frames, so a long
// dictionary opens and filters without holding up the window.
Loader {
    id: slot
    required property int index
    required property string term
    required property string variants
    required property string provenance
    required property bool auto
    property Item list: null
    signal edit(string term, string variants)
    signal remove(string term)

    asynchronous: index >= 12
    sourceComponent: TermRow {
        term: slot.term
        variants: slot.variants
        provenance: slot.provenance
        auto: slot.auto
        list: slot.list
        onEdit: (term, variants) => slot.edit(term, variants)
        onRemove: term => slot.remove(term)
    }
}
